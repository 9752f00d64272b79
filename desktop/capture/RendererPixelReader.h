#pragma once
// The desktop bridge's pixel reader on the engine's renderer: "renderFrame" hands over a
// texture's GL name, and this reads that texture of the renderer back, top row first.
// After the first frame of a size nothing allocates: the read-back buffer and the bridge's
// buffer are exchanged rather than copied.
// Thread: the thread whose GL context is current (the engine's main thread).
#include "desktop/host/DesktopBridge.h"
#include "engine/render/Image.h"

#include <vector>

namespace kn {
class Renderer;
}

namespace kinora::desktop {

class RendererPixelReader {
public:
    explicit RendererPixelReader(kn::Renderer& renderer);

    // False (nothing read) when no valid texture of the renderer has that GL name.
    bool Read(uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba);

    // For DesktopBridge / DesktopHost; the reader must outlive the bridge.
    DesktopBridge::PixelReader AsPixelReader();

private:
    kn::Renderer& renderer_;
    kn::Image scratch_;
};

}  // namespace kinora::desktop
