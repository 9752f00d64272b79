#pragma once
// The EXIF orientation tag (1 … 8) of a JPEG's APP1 segment, and turning pixels upright.
#include <cstddef>
#include <cstdint>

#include "engine/render/Image.h"

namespace kn {

class ExifOrientation {
public:
    // data/size: the APP1 payload (starting "Exif\0\0"). 1 when absent or unreadable.
    static int Parse(const uint8_t* data, size_t size);
    // Orientations 5 … 8 swap width and height.
    static bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }
    // Returns the picture as it is meant to be seen; 1 or an unknown value returns it as is.
    static Image Apply(Image image, int orientation);
};

}  // namespace kn
