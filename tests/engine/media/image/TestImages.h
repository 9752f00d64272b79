#pragma once
// Pictures made in code for the decoder tests: JPEG written with libjpeg (optionally with an
// EXIF orientation or as CMYK), PNG written with libpng.
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/render/Image.h"

namespace kn::test {

// A picture whose left part (up to splitX) is `left` and the rest `right`.
inline Image SplitImage(int w, int h, int splitX, std::array<uint8_t, 4> left, std::array<uint8_t, 4> right) {
    Image image = Image::Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixel(x, y, x < splitX ? left : right);
    return image;
}

// APP1 payload with a little-endian TIFF header and one IFD entry: orientation.
inline std::vector<uint8_t> ExifWithOrientation(int orientation) {
    std::vector<uint8_t> d = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,  // header, IFD at 8
                              1, 0,                                                   // one entry
                              0x12, 0x01, 3, 0, 1, 0, 0, 0,                           // tag, SHORT, count 1
                              static_cast<uint8_t>(orientation), 0, 0, 0,             // value
                              0, 0, 0, 0};                                            // no next IFD
    return d;
}

struct JpegOptions {
    int quality = 95;
    int orientation = 0;  // 0: no EXIF segment
    bool cmyk = false;    // the picture's RGBA bytes are written as inverted CMYK (Adobe style)
    bool progressive = false;
};

inline std::vector<uint8_t> EncodeJpeg(const Image& image, const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (options.orientation > 0) {
        const auto exif = ExifWithOrientation(options.orientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4u);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = image.pixels.data() + image.Offset(0, static_cast<int>(cinfo.next_scanline));
        if (options.cmyk) {
            std::memcpy(row.data(), src, row.size());
        } else {
            for (int x = 0; x < image.width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

inline std::vector<uint8_t> EncodePng(const Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    out.resize(size);
    return out;
}

// A JPEG whose frame header (SOF0 or SOF2) is patched to claim width x height.
inline std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> bytes, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {  // length, precision, height, width
            bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    }
    throw std::runtime_error("no frame header");
}

inline uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header chunk is patched to claim width x height (its CRC made right again).
inline std::vector<uint8_t> WithPngSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
    // Signature (8), length (4), "IHDR" (4), width (4), height (4), ..., CRC over type + data.
    const auto put = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
    };
    put(16, width);
    put(20, height);
    put(29, Crc32(bytes.data() + 12, 17));
    return bytes;
}

}  // namespace kn::test
