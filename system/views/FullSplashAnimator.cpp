/*
 * Switches the splash object and its animation player on or off together; either reference may be
 * null, and the other is still switched.
 */
#include "system/views/FullSplashAnimator.h"

namespace kinora {

void FullSplashAnimator::ShowFullSplash() {
    if (kn::AnimationPlayer* a = animator.get()) a->SetEnabled(true);
    if (kn::GameObject* splash = fullSplash.get()) splash->SetActive(true);
}

void FullSplashAnimator::HideFullSplash() {
    if (kn::AnimationPlayer* a = animator.get()) a->SetEnabled(false);
    if (kn::GameObject* splash = fullSplash.get()) splash->SetActive(false);
}

}  // namespace kinora
