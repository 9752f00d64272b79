/*
 * Turns a picture file or its bytes into RGBA pixels, shrunk to the size they are shown at. The
 * leading bytes pick the JPEG or PNG decoder, which fills a shared result with either an image or
 * an error. Only a successful decode goes on to the shrinking step, which relies on the column
 * offset the JPEG decoder may have left in that result. Reading from disk ends in the same
 * in-memory path, so both entries fail alike on bad data.
 */
#include "engine/media/image/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/media/image/ImageResample.h"
#include "engine/media/image/JpegDecoder.h"
#include "engine/media/image/PngDecoder.h"

namespace kn {

ImageFormat ImageDecoder::Sniff(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) return ImageFormat::Png;
    return ImageFormat::Unknown;
}

DecodeResult ImageDecoder::Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) {
    DecodeResult result;
    if (bytes.empty()) {
        result.error = "image: no data (empty file)";
        return result;
    }
    result.format = Sniff(bytes);
    const bool fit = options.fitWidth > 0 && options.fitHeight > 0;
    DecodeOptions jpeg = options;
    if (fit) {
        // Raising the minimum to the fit size keeps the reduced JPEG decode from falling below
        // what the shrink needs.
        jpeg.minWidth = std::max(jpeg.minWidth, options.fitWidth);
        jpeg.minHeight = std::max(jpeg.minHeight, options.fitHeight);
        jpeg.jpegColumnsOnly = options.cropToFill;
    }
    switch (result.format) {
        case ImageFormat::Jpeg: JpegDecoder::Decode(bytes, jpeg, result); break;
        case ImageFormat::Png: PngDecoder::Decode(bytes, result); break;
        case ImageFormat::Unknown: result.error = "image: not a JPEG or PNG picture"; break;
    }
    if (!result.Ok()) {
        result.image = Image{};
    } else if (fit) {
        const int w = result.image.width, h = result.image.height;
        if (options.cropToFill) {
            // The part of the whole decode, moved into the columns that were decoded.
            ResampleRect part = ImageResample::CoverPart(result.uncroppedWidth > 0 ? result.uncroppedWidth : w, h,
                                                         options.fitWidth, options.fitHeight);
            // For a 1000 × 500 decode and a 200 × 400 fit, the part is 250 wide at x = 375; if the
            // decoded columns start at 368, it begins at 7.
            part.x -= result.cropLeft;
            // JpegDecoder crops columns under this same test; if the two differed, a picture
            // missing its sides could be returned unscaled.
            if (part.width > options.fitWidth && part.height > options.fitHeight)
                result.image = ImageResample::Scale(result.image, options.fitWidth, options.fitHeight, part);
        } else {
            // The larger ratio makes both sides cover the fit: 4000 × 3000 into 400 × 400 gives
            // 533 × 400.
            const double s = std::max(static_cast<double>(options.fitWidth) / w, static_cast<double>(options.fitHeight) / h);
            if (s < 1.0)
                result.image = ImageResample::Scale(result.image, std::max(1, static_cast<int>(std::lround(w * s))),
                                                    std::max(1, static_cast<int>(std::lround(h * s))));
        }
    }
    return result;
}

DecodeResult ImageDecoder::DecodeFile(const std::string& path, const DecodeOptions& options) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        DecodeResult result;
        result.error = "image: cannot open " + path;
        result.unreadable = true;
        return result;
    }
    // One buffer of the file's size, read at once: several decodes run side by side, and a
    // buffer grown byte by byte would reach twice the file's size and be slow to fill.
    const std::streamoff size = file.tellg();
    std::vector<uint8_t> bytes;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        file.seekg(0);
        file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        // A short read sets failbit but not badbit, so it passes the check below and only the
        // bytes that arrived are decoded.
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
    } else if (size < 0) {  // not seekable (a pipe): read to the end
        file.clear();
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (file.bad()) {
        DecodeResult result;
        result.error = "image: cannot read " + path;
        result.unreadable = true;
        return result;
    }
    return Decode(bytes, options);
}

}  // namespace kn
