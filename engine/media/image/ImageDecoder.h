#pragma once
// Decoding of picture files (JPEG, PNG) into RGBA8 pixels, top row first. The format is told
// by the content, never by the file name. Failures come back as a result with a readable
// reason; nothing is logged here, so each caller reports in its own words. Pure CPU work:
// safe on any thread, one call at a time per result.
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/Image.h"

namespace kn {

enum class ImageFormat { Unknown, Jpeg, Png };

struct DecodeOptions {
    // The smallest picture the caller needs, after orientation. A JPEG larger than this is
    // decoded at a reduced scale (n/8) as long as the result stays at least this large in each
    // dimension. 0 = full size.
    int minWidth = 0;
    int minHeight = 0;
    bool ignoreOrientation = false;  // default: a JPEG's EXIF orientation is applied
    // The size the picture is shown at. When both are set and the picture is larger, it comes
    // out shrunk to it (after orientation): with cropToFill, its centred part of that shape
    // (what a slot filling itself at the picture's proportions shows) at exactly fitWidth ×
    // fitHeight; without, whole, at its own proportions, just covering that size. A picture
    // not larger stays as it is (the GPU scales it up as well as anything would). A JPEG is
    // first decoded at the smallest n/8 scale that covers this size.
    int fitWidth = 0;
    int fitHeight = 0;
    bool cropToFill = false;
    // Set by Decode for the JPEG decoder (callers leave it): with cropToFill, an upright JPEG
    // decodes only the columns around that centred part (a landscape photo in a portrait slot
    // spares more than half its decoding and memory).
    bool jpegColumnsOnly = false;
};

struct DecodeResult {
    Image image;
    ImageFormat format = ImageFormat::Unknown;
    int sourceWidth = 0;   // the file's own size, before scaling and orientation
    int sourceHeight = 0;
    int orientation = 1;   // EXIF orientation found (1 = upright, also when absent)
    // When only some columns were decoded (jpegColumnsOnly): the picture holds the columns from
    // cropLeft of a decode uncroppedWidth wide. 0: the whole width.
    int cropLeft = 0;
    int uncroppedWidth = 0;
    std::string error;     // empty on success
    bool unreadable = false;  // DecodeFile: the file could not be opened or read

    bool Ok() const { return error.empty(); }
};

// Every decode is bounded before it starts, from what the file declares: a file may claim any
// size in a few bytes, so its claim is checked before memory is taken or work is done.
class ImageDecoder {
public:
    // Pictures with more pixels than this (512 MB of RGBA) fail instead of exhausting memory.
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 27;
    // The most a file may declare (a 200-megapixel camera's picture fits); larger claims fail
    // before decoding, whatever scale the caller asks for.
    static constexpr uint64_t kMaxSourcePixels = uint64_t{1} << 28;
    // The most memory one decode may take: the picture, its turned copy and the decoder's own
    // buffers (a progressive JPEG keeps every coefficient of the full-size picture).
    static constexpr uint64_t kMaxDecodeBytes = uint64_t{512} << 20;
    // A progressive JPEG is read scan by scan, each over the whole picture; encoders write a
    // dozen or two. More fail, so a file of thousands of empty scans cannot take minutes.
    static constexpr int kMaxJpegScans = 100;

    static ImageFormat Sniff(std::span<const uint8_t> bytes);
    static DecodeResult Decode(std::span<const uint8_t> bytes, const DecodeOptions& options = {});
    static DecodeResult DecodeFile(const std::string& path, const DecodeOptions& options = {});
};

}  // namespace kn
