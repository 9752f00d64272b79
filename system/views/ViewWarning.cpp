/*
 * Offers to load the current theme again, as a popup that pushes itself when shown. Reloading
 * closes the popup, then feeds the description held by PluginInterface back through the handler
 * for the host's theme message. That way a reload takes the same path as a first load.
 */
#include "system/views/ViewWarning.h"

#include "engine/log/Log.h"
#include "system/host/PluginInterface.h"
#include "system/views/ViewController.h"

namespace kinora {

void ViewWarning::Init() {
    instance = this;
    RegisterControlHandler("OnNoButton", [this] { OnNoButton(); });
    RegisterControlHandler("ReloadTheme", [this] { ReloadTheme(); });
}

void ViewWarning::Show() {
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    FadeEffectShow();
    UIView::Show();
}

void ViewWarning::OnNoButton() {
    if (ViewController* views = ViewController::instance.get()) views->Pop();
    Hide();
}

void ViewWarning::ReloadTheme() {
    OnNoButton();
    PluginInterface* plugin = PluginInterface::instance.get();
    if (!plugin) return;
    // The theme message's own entry point, as the host would deliver the description again.
    const kn::Component::MessageHandler* load = plugin->FindMessageHandler("OnAssetDownload");
    if (!load) {
        kn::Log::Error("ABC ViewWarning: no OnAssetDownload to reload the theme with");
        return;
    }
    // Copied so that the callable survives a change to the handler table during the load.
    kn::Component::MessageHandler run = *load;
    // The description is turned into JSON before the handler starts, so the handler works from a
    // finished message.
    run(plugin->pluginResponse.ToJson());
}

}  // namespace kinora
