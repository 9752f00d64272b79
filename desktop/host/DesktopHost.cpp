/*
 * Connects one DesktopBridge to an engine by registering it, redirecting toasts to it and
 * delivering its answers from a render hook, and disconnects it again in the destructor.
 */
#include "desktop/host/DesktopHost.h"

#include "engine/bridge/Bridge.h"
#include "engine/scene/Engine.h"

namespace kinora::desktop {

DesktopHost::DesktopHost(kn::Engine& engine, DesktopBridgeConfig config, DesktopBridge::PixelReader reader)
    : engine_(engine) {
    bridge_ = std::make_shared<DesktopBridge>(
        std::move(config), std::move(reader),
        [&engine](std::string receiver, std::string method, std::string argument) {
            engine.SendMessage(std::move(receiver), std::move(method), std::move(argument));
        });
    kn::Bridge::SetCurrentActivity(kn::ActivityObject{1});
    kn::Bridge::Register(bridge_->Config().className, bridge_);
    DesktopBridge* bridge = bridge_.get();
    // The toast sink and the hook hold a raw pointer, so the destructor must detach both while
    // bridge_ still keeps the bridge alive.
    previousToast_ = kn::Toast::SetSink([bridge](const std::string& text) { bridge->ShowToast(text); });
    hookId_ = engine_.AddHook(kn::FramePhase::Render, [bridge] { bridge->DeliverMessages(); });
}

DesktopHost::~DesktopHost() {
    engine_.RemoveHook(hookId_);
    kn::Toast::SetSink(std::move(previousToast_));
    kn::Bridge::Unregister(bridge_->Config().className, *bridge_);
}

}  // namespace kinora::desktop
