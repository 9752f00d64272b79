#pragma once
// JPEG through libjpeg-turbo, decoded straight to RGBA (CMYK files converted here), at the
// smallest n/8 scale that still covers the caller's minimum size, EXIF orientation applied.
#include <span>

#include "engine/media/image/ImageDecoder.h"

namespace kn {

class JpegDecoder {
public:
    // Fills result.image, sizes, orientation and error (result.format is set by the caller).
    static void Decode(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodeResult& result);
    // The n in n/8 (1 … 8) for a stored size of width × height to cover minWidth × minHeight.
    static int ScaleEighths(int width, int height, int minWidth, int minHeight);
};

}  // namespace kn
