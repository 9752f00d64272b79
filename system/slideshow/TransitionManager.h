#pragma once
// The transition manager: the selected transition and the per-image list of transition names
// the changing loop fires. Single instance, reached through `instance`.
//
// Still to come with the transition catalogue: deriving from BaseManager, the animation player
// `transitionAnimator` with its triggers (ApplyAnimation), the button references
// (SetButtonRefrence, DeSelectPreviousEffect) and the end-of-transition copy forward. What is
// here is what image loading and the changing loop read and write today.
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace kinora {

class TransitionManager : public kn::ComponentBase<TransitionManager> {
public:
    std::string TypeName() const override { return "TransitionManager"; }

    static inline kn::Ref<TransitionManager> instance;  // set when the object is created

    std::string currentTransition = "none";  // "none": images fade in instead of a transition
    std::string selectedTransition;
    // Entry i is the transition used when image i gives way to the next; absent until a theme
    // start or an image load fills it.
    std::optional<std::vector<std::string>> transitionData;

    void ApplyEffect(const std::string& effect) { currentTransition = effect; }
    const std::string& GetTransition() const { return currentTransition; }
    const std::string& SelectedTransition() const { return selectedTransition; }
    void SetSelectedTransition(std::string name) { selectedTransition = std::move(name); }
    // Fires the trigger named `id` on the transition animation player.
    void ApplyAnimation(const std::string& id);

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
