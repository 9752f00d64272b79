#include "desktop/capture/RendererPixelReader.h"

#include "engine/render/Renderer.h"

#include <algorithm>

namespace kinora::desktop {

RendererPixelReader::RendererPixelReader(kn::Renderer& renderer) : renderer_(renderer) {}

void RendererPixelReader::Track(kn::TextureId texture) {
    if (std::find(tracked_.begin(), tracked_.end(), texture) == tracked_.end()) tracked_.push_back(texture);
}

void RendererPixelReader::Untrack(kn::TextureId texture) {
    tracked_.erase(std::remove(tracked_.begin(), tracked_.end(), texture), tracked_.end());
}

bool RendererPixelReader::Read(uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba) {
    if (glName == 0) return false;
    for (const kn::TextureId texture : tracked_) {
        if (renderer_.NativeHandle(texture) != glName) continue;
        if (!renderer_.ReadPixels(texture, scratch_)) return false;
        width = scratch_.width;
        height = scratch_.height;
        // The caller's old buffer becomes the next read-back's buffer: same size, no allocation.
        rgba.swap(scratch_.pixels);
        return true;
    }
    return false;
}

DesktopBridge::PixelReader RendererPixelReader::AsPixelReader() {
    return [this](uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba) {
        return Read(glName, width, height, rgba);
    };
}

}  // namespace kinora::desktop
