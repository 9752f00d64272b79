#pragma once
// The transition manager: the selected transition, the per-image list of transition names the
// changing loop fires, and the animation player that plays them; at the end of a transition
// (`Copy`, called by the transition clips) it moves the revealed picture and its caption into
// the front slot. Its effect is a name, not an object: ApplyEffect only records it. The
// selected button is remembered like every manager's (SetButtonRefrence). Single instance,
// reached through `instance` (the first one made keeps it). Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "system/effects/BaseManager.h"

namespace kinora {

class TransitionManager : public kn::ComponentBase<TransitionManager, BaseManager> {
public:
    std::string TypeName() const override { return "TransitionManager"; }

    static inline kn::Ref<TransitionManager> instance;  // set when the object is created

    kn::Ref<kn::AnimationPlayer> transitionAnimator;  // plays a transition on a trigger of its name
    std::string currentTransition = "none";  // "none": images fade in instead of a transition
    std::string selectedTransition;
    // Entry i is the transition used when image i gives way to the next; absent until a theme
    // start or an image load fills it.
    kn::RuntimeState<std::optional<std::vector<std::string>>> transitionData;

    // currentTransition = effect; no effect object is shown (the base behaviour is not used).
    void ApplyEffect(const std::string& effect) override { currentTransition = effect; }
    // Hides the remembered button's border, then the base behaviour.
    void DeSelectPreviousEffect() override;
    // Remembers the button as the selected one.
    void SetButtonRefrence(BaseButton* button) override;
    const std::string& GetTransition() const { return currentTransition; }
    const std::string& SelectedTransition() const { return selectedTransition; }
    void SetSelectedTransition(std::string name) { selectedTransition = std::move(name); }
    // Fire the trigger named `currentTransition`, or `id`, on the animation player.
    void ApplyAnimation();
    void ApplyAnimation(const std::string& id);
    // Makes ahead, on the animation player, what the transitions of `transitionData` and
    // `currentTransition` will draw with (their materials, composed with the pictures' filter
    // as it is now, and the program variants), so that a transition's first frame compiles
    // nothing. For the theme's loading, after its filter and transitions are applied; once
    // that has run, a filter or transition chosen later (while editing) is prepared the same
    // way at the next frame's update in which no transition plays, not in the first frame of
    // the transition that needs it.
    void PrepareTransitions();
    // The end of a transition: slot 0 shows slot 1's picture, caption 0 takes caption 1's text
    // and `currentData`'s style, then ThemeImagesChanged. The clips call it by name ("Copy").
    void Copy();

protected:
    void Awake() override;
    void Update() override;

private:
    // What PrepareTransitions last prepared: the front slot's material (the filter stage) and
    // the transitions' names; compared every frame without allocating.
    bool prepared_ = false;
    kn::MaterialId preparedStage_;
    std::string preparedCurrent_;
    std::vector<std::string> preparedNames_;
    kn::MaterialId StageNow() const;
};

}  // namespace kinora
