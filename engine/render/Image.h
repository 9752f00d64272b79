#pragma once
// A picture in memory: RGBA8, straight alpha, rows packed without padding, top row first.
// The common currency of decoders, the text rasteriser, texture uploads and read-backs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kn {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }

    // Allocates width × height pixels, all transparent black.
    static Image Blank(int w, int h) {
        Image image;
        image.width = w;
        image.height = h;
        image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0);
        return image;
    }

    // x from the left, y from the top; the caller keeps both inside the picture.
    std::array<uint8_t, 4> Pixel(int x, int y) const {
        const size_t i = Offset(x, y);
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    void SetPixel(int x, int y, std::array<uint8_t, 4> rgba) {
        const size_t i = Offset(x, y);
        for (size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    }
    size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
    }
};

}  // namespace kn
