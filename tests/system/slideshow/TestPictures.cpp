/*
 * Writes test pictures to disk. Both PNG writers fill a png_image header and pass libpng a tightly
 * packed RGBA buffer, while the JPEG writer runs a shell command; a failed write comes back as
 * false.
 */
#include "tests/system/slideshow/TestPictures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kinora::test {

bool WriteSolidPng(const std::string& path, int width, int height, std::array<uint8_t, 4> rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The casts come before the multiplication so that it runs in size_t rather than int: 90 x 160
    // gives 57600 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool WritePngImage(const std::string& path, const kn::Image& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means rows follow each other without padding, so the pixels must hold
    // width x height x 4 bytes.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool WriteJpegWithFfmpeg(const std::string& path, int width, int height) {
    // The colour source is endless, so -frames:v 1 ends it after one picture; -y overwrites an
    // existing file instead of asking.
    const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=orange:s=" + std::to_string(width) + "x" +
                                std::to_string(height) + " -frames:v 1 '" + path + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace kinora::test
