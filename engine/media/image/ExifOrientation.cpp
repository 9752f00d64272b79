/*
 * Reads the orientation value from an Exif block and redraws an image upright according to it.
 * Parse walks the first TIFF directory in the block's own byte order and falls back to 1, meaning
 * no change, whenever data is missing, malformed or out of range. Apply takes such a value and
 * returns values outside 2 to 8 unchanged.
 */
#include "engine/media/image/ExifOrientation.h"

#include <cstring>

namespace kn {

int ExifOrientation::Parse(const uint8_t* data, size_t size) {
    // Six bytes of signature plus the eight-byte TIFF header, so the reads up to the directory
    // offset stay inside the data.
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* tiff = data + 6;
    const size_t length = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? static_cast<uint32_t>(tiff[at] | (tiff[at + 1] << 8))
                      : static_cast<uint32_t>((tiff[at] << 8) | tiff[at + 1]);
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    };
    if (u16(2) != 42) return 1;
    // Offsets count from the TIFF header, not from the start of data, and are therefore checked
    // against length.
    const size_t ifd = u32(4);
    if (ifd + 2 > length) return 1;
    const uint32_t entries = u16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each and follow the two-byte count: entry 2 of a directory at 8
        // starts at 34.
        const size_t entry = ifd + 2 + static_cast<size_t>(i) * 12;
        if (entry + 12 > length) return 1;
        if (u16(entry) == 0x0112) {
            const uint32_t value = u16(entry + 8);  // type SHORT, count 1: value in place
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

Image ExifOrientation::Apply(Image src, int orientation) {
    if (orientation < 2 || orientation > 8) return src;
    const int w = src.width, h = src.height;
    Image dst = SwapsAxes(orientation) ? Image::Blank(h, w) : Image::Blank(w, h);
    const uint8_t* in = src.pixels.data();
    uint8_t* out = dst.pixels.data();
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            // Works backwards, finding the source pixel for each target pixel, so no target is
            // left unset. For orientation 6 with w = 4 and h = 3 the result is 3 by 4, and its (0,
            // 0) comes from (0, 2), the source's bottom-left corner.
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;          // turn 90° clockwise
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;          // turn 90° counter-clockwise
                default: break;
            }
            std::memcpy(out + dst.Offset(x, y), in + src.Offset(sx, sy), 4);
        }
    }
    return dst;
}

}  // namespace kn
