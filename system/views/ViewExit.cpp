/*
 * Asks for confirmation before the theme is left, as a view that pushes itself when shown. Both
 * buttons close it through OnNoButton; the home button then runs the leaving handler.
 */
#include "system/views/ViewExit.h"

#include "engine/log/Log.h"
#include "system/host/PluginInterface.h"
#include "system/views/ViewController.h"

namespace kinora {

void ViewExit::Init() {
    instance = this;
    RegisterControlHandler("OnNoButton", [this] { OnNoButton(); });
    RegisterControlHandler("OnHomeButton", [this] { OnHomeButton(); });
}

void ViewExit::Show() {
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    UIView::Show();
}

void ViewExit::OnNoButton() {
    if (ViewController* views = ViewController::instance.get()) views->Pop();
    Hide();
}

void ViewExit::OnHomeButton() {
    // Closed before the lookup, so the view is off the stack when leaving starts, and also when no
    // handler is found.
    OnNoButton();
    // Leaving the theme is the loading sequence's BackToMainView, reached by its handler name.
    PluginInterface* plugin = PluginInterface::instance.get();
    const std::function<void()>* leave = plugin ? plugin->FindControlHandler("BackToMainView") : nullptr;
    if (!leave) {
        kn::Log::Error("ABC ViewExit: no BackToMainView to leave the theme with");
        return;
    }
    // The copy keeps the callable alive should the table it came from change during the call.
    std::function<void()> run = *leave;
    run();
}

}  // namespace kinora
