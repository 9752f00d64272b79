/*
 * Keeps the menu's state, its two buttons and its two sliding parts in step. Show and Hide set the
 * state first, then the buttons, then start the moves through Trigger; Toggle picks between them
 * from the state. Opening also resets the category slider, while closing hides the effect panels.
 */
#include "system/views/SlideMenu.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

void SlideMenu::Awake() {
    instance = this;
    RegisterControlHandler("Toggle", [this] { Toggle(); });
}

// Exactly one of the two buttons is active at a time: openButton while the menu is open,
// closedButton while it is closed.
void SlideMenu::Buttons(bool open) {
    if (kn::GameObject* b = openButton.get()) b->SetActive(open);
    if (kn::GameObject* b = closedButton.get()) b->SetActive(!open);
}

void SlideMenu::Trigger(bool open, bool frameToo) {
    const char* name = open ? "Open" : "Closed";
    // Recorded even when there is no rectangle to move, so the last trigger can still be read.
    slideTrigger_ = name;
    if (kn::RectTransform* r = slideAnimator.get()) {
        // Ends a slide still under way, so that a quick second toggle does not leave two moves
        // pulling the same rectangle to different places.
        kn::Tweens::Kill(*r);
        kn::Tweens::Move(*r, open ? openPosition : closedPosition, slideSeconds);
    }
    if (!frameToo) return;
    frameTrigger_ = name;
    if (kn::RectTransform* r = frameAnimator.get()) {
        kn::Tweens::Kill(*r);
        kn::Tweens::Move(*r, open ? frameOpenPosition : frameClosedPosition, slideSeconds);
    }
}

void SlideMenu::Show() {
    slideMenuState = SideMenuState::Open;
    Buttons(true);
    Trigger(true, true);
    if (CategoriesSelectionUI* categories = CategoriesSelectionUI::instance.get()) categories->ResetSliderPossion();
}

void SlideMenu::Hide() {
    slideMenuState = SideMenuState::Closed;
    Buttons(false);
    Trigger(false, true);
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->HighLightGUIButtons(screen->particleGUI.get());
    if (FilterSelectionUI* p = FilterSelectionUI::instance.get()) p->HideUI();
    if (EqulizerSelectionUI* p = EqulizerSelectionUI::instance.get()) p->HideUI();
    if (FrameSelectionUI* p = FrameSelectionUI::instance.get()) p->HideUI();
    if (TransitionSelectionUI* p = TransitionSelectionUI::instance.get()) p->HideUI();
    if (OverlaySelectionUI* p = OverlaySelectionUI::instance.get()) p->HideUI();
}

void SlideMenu::Toggle() {
    if (slideMenuState == SideMenuState::Closed) Show();
    else Hide();
}

void SlideMenu::InitSlider() {
    // Closed is set only so that Toggle takes the Show branch; the menu ends up open whatever its
    // state was.
    slideMenuState = SideMenuState::Closed;
    Toggle();
}

// Opens the menu without moving the frame or resetting the category slider, unlike Show.
void SlideMenu::ResetSlider() {
    slideMenuState = SideMenuState::Open;
    Buttons(true);
    Trigger(true, false);
}

void SlideMenu::OnCloned(const kn::CloneMap& map) {
    slideAnimator = map.Remap(slideAnimator);
    frameAnimator = map.Remap(frameAnimator);
    openButton = map.Remap(openButton);
    closedButton = map.Remap(closedButton);
}

}  // namespace kinora
