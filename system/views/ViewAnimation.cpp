/*
 * Pushes the base view first and shows the editing screen last; a missing controller or screen
 * skips just its own step.
 */
#include "system/views/ViewAnimation.h"

#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewController.h"

namespace kinora {

void ViewAnimation::Show() {
    UIView::Show();
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->Show();
}

void ViewAnimation::OnCloned(const kn::CloneMap& map) {
    UIView::OnCloned(map);
    canvasRefrence = map.Remap(canvasRefrence);
}

}  // namespace kinora
