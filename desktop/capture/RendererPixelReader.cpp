#include "desktop/capture/RendererPixelReader.h"

#include "engine/render/Renderer.h"

namespace kinora::desktop {

RendererPixelReader::RendererPixelReader(kn::Renderer& renderer) : renderer_(renderer) {}

bool RendererPixelReader::Read(uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba) {
    if (glName == 0 || !renderer_.ReadNativeTexture(glName, scratch_)) return false;
    width = scratch_.width;
    height = scratch_.height;
    // The caller's old buffer becomes the next read-back's buffer: same size, no allocation.
    rgba.swap(scratch_.pixels);
    return true;
}

DesktopBridge::PixelReader RendererPixelReader::AsPixelReader() {
    return [this](uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba) {
        return Read(glName, width, height, rgba);
    };
}

}  // namespace kinora::desktop
