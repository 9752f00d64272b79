#pragma once
// The desktop bridge's pixel reader on the engine's renderer: "renderFrame" hands over a
// texture's GL name, and this finds the texture with that name among the ones the host
// tracks (the cameras' target textures) and reads it back, top row first.
//
// The lookup compares GL names at each read, so a texture that is recreated or resized under
// a new name is still found. After the first frame of a size nothing allocates: the read-back
// buffer and the bridge's buffer are exchanged rather than copied.
// Thread: the thread whose GL context is current (the engine's main thread).
#include "desktop/host/DesktopBridge.h"
#include "engine/render/Handles.h"
#include "engine/render/Image.h"

#include <vector>

namespace kn {
class Renderer;
}

namespace kinora::desktop {

class RendererPixelReader {
public:
    explicit RendererPixelReader(kn::Renderer& renderer);

    // A texture whose GL name may be handed to "renderFrame". Tracking twice is harmless.
    void Track(kn::TextureId texture);
    void Untrack(kn::TextureId texture);

    // False (nothing read) when no tracked texture has that GL name or the read-back fails.
    bool Read(uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba);

    // For DesktopBridge / DesktopHost; the reader must outlive the bridge.
    DesktopBridge::PixelReader AsPixelReader();

private:
    kn::Renderer& renderer_;
    std::vector<kn::TextureId> tracked_;
    kn::Image scratch_;
};

}  // namespace kinora::desktop
