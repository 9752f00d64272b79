#pragma once
// The desktop bridge put into an engine, as the host application embeds the system:
//  - registered as the host bridge class under `config.className` (the name the system's
//    project settings give), with activity id 1 as the current activity;
//  - the system's toasts recorded by the bridge (as calls of "toast");
//  - the bridge's answers handed to the engine's message queue once per frame, after
//    rendering, so they reach their receivers at the start of the next frame, between frames.
// Everything is undone on destruction (the previous toast sink is put back).
// Thread: the engine's main thread.
#include "desktop/host/DesktopBridge.h"

#include "engine/bridge/Toast.h"

#include <memory>

namespace kn {
class Engine;
}

namespace kinora::desktop {

class DesktopHost {
public:
    DesktopHost(kn::Engine& engine, DesktopBridgeConfig config, DesktopBridge::PixelReader reader);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    DesktopBridge& Bridge() { return *bridge_; }

private:
    kn::Engine& engine_;
    std::shared_ptr<DesktopBridge> bridge_;
    int hookId_ = 0;
    kn::Toast::Sink previousToast_;
};

}  // namespace kinora::desktop
