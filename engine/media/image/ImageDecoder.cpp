#include "engine/media/image/ImageDecoder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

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
    switch (result.format) {
        case ImageFormat::Jpeg: JpegDecoder::Decode(bytes, options, result); break;
        case ImageFormat::Png: PngDecoder::Decode(bytes, result); break;
        case ImageFormat::Unknown: result.error = "image: not a JPEG or PNG picture"; break;
    }
    if (!result.Ok()) result.image = Image{};
    return result;
}

DecodeResult ImageDecoder::DecodeFile(const std::string& path, const DecodeOptions& options) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        DecodeResult result;
        result.error = "image: cannot open " + path;
        return result;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        DecodeResult result;
        result.error = "image: cannot read " + path;
        return result;
    }
    return Decode(bytes, options);
}

}  // namespace kn
