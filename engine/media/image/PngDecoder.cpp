#include "engine/media/image/PngDecoder.h"

#include <png.h>

#include <cstring>
#include <string>

namespace kn {

void PngDecoder::Decode(std::span<const uint8_t> bytes, DecodeResult& result) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // libpng's simplified API catches its own errors (setjmp inside) and reports them in
    // png.message, so a damaged file cannot take the process down.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        result.error = std::string("image: PNG: ") + png.message;
        return;
    }
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 ||
        static_cast<uint64_t>(png.width) * png.height > ImageDecoder::kMaxPixels) {
        result.error = "image: PNG: " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                       " is too large to decode";
        png_image_free(&png);
        return;
    }
    result.sourceWidth = static_cast<int>(png.width);
    result.sourceHeight = static_cast<int>(png.height);
    result.image = Image::Blank(result.sourceWidth, result.sourceHeight);
    if (!png_image_finish_read(&png, nullptr, result.image.pixels.data(), 0, nullptr)) {
        result.error = std::string("image: PNG: ") + png.message;
    }
    png_image_free(&png);
}

}  // namespace kn
