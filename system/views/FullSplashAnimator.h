#pragma once
// The full-screen splash: shown with its animation controller running, hidden with it stopped.
// Single instance.
#include <string>

#include "engine/animation/AnimationPlayer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kinora {

class FullSplashAnimator : public kn::ComponentBase<FullSplashAnimator> {
public:
    std::string TypeName() const override { return "FullSplashAnimator"; }

    static inline kn::Ref<FullSplashAnimator> instance;
    kn::Ref<kn::AnimationPlayer> animator;
    kn::Ref<kn::GameObject> fullSplash;

    void ShowFullSplash();
    void HideFullSplash();

protected:
    void Awake() override { instance = this; }
    void OnCloned(const kn::CloneMap& map) override {
        animator = map.Remap(animator);
        fullSplash = map.Remap(fullSplash);
    }
};

}  // namespace kinora
