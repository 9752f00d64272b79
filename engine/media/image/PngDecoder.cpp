#include "engine/media/image/PngDecoder.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kn {
namespace {

constexpr uint64_t kBestDeflateRatio = 1032;

}  // namespace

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
    // The file's own sample layout (before asking for RGBA): the fewest bits a pixel can take.
    const png_uint_32 stored = png.format;
    const uint64_t leastBitsPerPixel = (stored & PNG_FORMAT_FLAG_COLORMAP) || PNG_IMAGE_SAMPLE_CHANNELS(stored) == 1
                                           ? 1u
                                           : PNG_IMAGE_SAMPLE_CHANNELS(stored) * ((stored & PNG_FORMAT_FLAG_LINEAR) ? 16u : 8u);
    png.format = PNG_FORMAT_RGBA;
    const std::string size = std::to_string(png.width) + "x" + std::to_string(png.height);
    const uint64_t pixels = static_cast<uint64_t>(png.width) * png.height;
    if (png.width == 0 || png.height == 0 || pixels > ImageDecoder::kMaxPixels ||
        pixels * 4u > ImageDecoder::kMaxDecodeBytes) {
        result.error = "image: PNG: " + size + " is too large to decode";
        png_image_free(&png);
        return;
    }
    // The rows cannot be packed tighter than deflate's best, 1032 to 1: a file too small to hold
    // its declared picture is refused before its memory is taken.
    const uint64_t leastRowBytes = 1u + (static_cast<uint64_t>(png.width) * leastBitsPerPixel + 7u) / 8u;
    if (leastRowBytes * png.height / kBestDeflateRatio > bytes.size()) {
        result.error = "image: PNG: " + size + " cannot be held in " + std::to_string(bytes.size()) +
                       " bytes; the file is damaged or cut short";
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
