#pragma once
// The menu holding the effect panels, sliding in and out. Its state also bounds how far effect
// objects may be dragged (MouseDragBehaviour). Single instance, reached through `instance`.
//
// The "Open"/"Closed" triggers of its two animated parts are realised as value animations:
// `slideAnimator` moves to `openPosition` or `closedPosition`, `frameAnimator` (the frame
// around it) follows with its own two positions. When the scene starts the state is set to
// Closed and toggled, so the menu starts open.
#include <string>

#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

enum class SideMenuState : int { Open = 0, Closed = 1 };

class SlideMenu : public kn::ComponentBase<SlideMenu> {
public:
    std::string TypeName() const override { return "SlideMenu"; }
    static inline kn::Ref<SlideMenu> instance;

    SideMenuState slideMenuState = SideMenuState::Closed;
    kn::Ref<kn::RectTransform> slideAnimator, frameAnimator;
    kn::Vec2 openPosition, closedPosition;            // of slideAnimator (anchored positions)
    kn::Vec2 frameOpenPosition, frameClosedPosition;  // of frameAnimator
    kn::Ref<kn::GameObject> openButton, closedButton;
    double slideSeconds = 0.25;

    void Show();
    void Hide();
    void Toggle();
    void InitSlider();
    void ResetSlider();

    // The last trigger each animated part received ("Open" or "Closed"; empty before any).
    const std::string& lastSlideTrigger() const { return slideTrigger_; }
    const std::string& lastFrameTrigger() const { return frameTrigger_; }

protected:
    void Awake() override;
    void Start() override { InitSlider(); }
    void OnCloned(const kn::CloneMap& map) override;

private:
    void Trigger(bool open, bool frameToo);
    void Buttons(bool open);
    std::string slideTrigger_, frameTrigger_;
};

}  // namespace kinora
