#pragma once
// PNG through libpng's simplified reader: any colour type and depth becomes RGBA8.
#include <span>

#include "engine/media/image/ImageDecoder.h"

namespace kn {

class PngDecoder {
public:
    // Fills result.image, sizes and error (result.format is set by the caller).
    static void Decode(std::span<const uint8_t> bytes, DecodeResult& result);
};

}  // namespace kn
