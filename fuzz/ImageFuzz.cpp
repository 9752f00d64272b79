// Picture files through our own decoding entry point, with its limits: any bytes give either
// a picture of the size the result states or a failure with a reason, within the decoder's
// memory bound. Each input is decoded at full size and at a slot's size (the reduced-scale
// path of JPEG), with and without its orientation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/media/image/ImageDecoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

void DecodeAndCheck(std::span<const uint8_t> bytes, const kn::DecodeOptions& options) {
    const kn::DecodeResult result = kn::ImageDecoder::Decode(bytes, options);
    if (!result.Ok()) {
        kinora::fuzz::Check(result.image.Empty(), "a failed decode left a picture");
        return;
    }
    const kn::Image& image = result.image;
    kinora::fuzz::Check(image.width > 0 && image.height > 0, "a decoded picture has no pixels");
    kinora::fuzz::Check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4,
                        "a decoded picture's pixels do not match its size");
    kinora::fuzz::Check(static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) <=
                            kn::ImageDecoder::kMaxPixels,
                        "a decoded picture is larger than the decoder's bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    DecodeAndCheck(bytes, {});
    DecodeAndCheck(bytes, {.minWidth = 72, .minHeight = 128, .ignoreOrientation = true});
    return 0;
}
