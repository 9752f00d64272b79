/*
 * Puts the menu on the controller's stack before making it visible.
 */
#include "system/views/ViewMenu.h"

#include "system/views/ViewController.h"

namespace kinora {

void ViewMenu::Show() {
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    UIView::Show();
}

}  // namespace kinora
