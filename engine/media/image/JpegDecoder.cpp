#include "engine/media/image/JpegDecoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/media/image/ExifOrientation.h"
#include "engine/media/image/ImageResample.h"

namespace kn {
namespace {

// libjpeg's default error handler exits the process; ours jumps back to the decode call with
// the library's message. A premature end of data is only a warning to libjpeg (it pads the
// rest grey), which we treat as the failure it is.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

void OnOutputMessage(j_common_ptr) {}

// Called by libjpeg as it reads; stops a file of more scans than any encoder writes.
void OnProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > ImageDecoder::kMaxJpegScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", ImageDecoder::kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

unsigned long long Megabytes(uint64_t bytes) { return (bytes + (uint64_t{1} << 20) - 1) >> 20; }

// The memory the decode will take, from the header alone: the output picture (twice when it is
// turned), the whole-picture coefficient buffer of a file of several scans, and row buffers.
uint64_t DecodeBytes(const jpeg_decompress_struct& cinfo, bool turned) {
    const uint64_t picture = uint64_t{cinfo.output_width} * cinfo.output_height * 4u;
    uint64_t bytes = turned ? picture * 2 : picture;
    if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) {
        for (int ci = 0; ci < cinfo.num_components; ++ci) {
            const jpeg_component_info& c = cinfo.comp_info[ci];
            const uint64_t h = static_cast<uint64_t>(c.h_samp_factor), v = static_cast<uint64_t>(c.v_samp_factor);
            const uint64_t across = (c.width_in_blocks + h - 1) / h * h;
            const uint64_t down = (c.height_in_blocks + v - 1) / v * v;
            bytes += across * down * sizeof(JBLOCK);
        }
    }
    // Rows of samples per component while upsampling and converting.
    bytes += uint64_t{cinfo.output_width} * 4u * 16u * static_cast<uint64_t>(cinfo.num_components + 1);
    return bytes;
}

int ReadOrientation(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation::Parse(m->data, m->data_length);
            if (orientation != 1) return orientation;
        }
    }
    return 1;
}

void CmykToRgba(const uint8_t* cmyk, uint8_t* rgba, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        // Adobe writes CMYK inverted (255 = no ink); others plain.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        rgba[0] = static_cast<uint8_t>(c * k / 255);
        rgba[1] = static_cast<uint8_t>(m * k / 255);
        rgba[2] = static_cast<uint8_t>(y * k / 255);
        rgba[3] = 255;
    }
}

// Everything between setjmp and a possible longjmp lives here; no local in this frame has a
// destructor, so jumping back skips nothing. `out` and `cmykRow` belong to the caller.
bool DecodeInto(jpeg_decompress_struct& cinfo, ErrorManager& errors, jpeg_progress_mgr& progress,
                std::span<const uint8_t> bytes,
                const DecodeOptions& options, DecodeResult& result, std::vector<uint8_t>& cmykRow) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);  // clears everything but the error manager
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (!options.ignoreOrientation) jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    result.sourceWidth = static_cast<int>(cinfo.image_width);
    result.sourceHeight = static_cast<int>(cinfo.image_height);
    if (uint64_t{cinfo.image_width} * cinfo.image_height > ImageDecoder::kMaxSourcePixels) {
        std::snprintf(errors.message, sizeof errors.message, "%ux%u is too large to decode",
                      static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height));
        return false;
    }
    result.orientation = options.ignoreOrientation ? 1 : ReadOrientation(&cinfo);
    // The minimum is for the upright picture; compare it with the stored axes.
    const bool swap = ExifOrientation::SwapsAxes(result.orientation);
    cinfo.scale_num = static_cast<unsigned>(JpegDecoder::ScaleEighths(
        result.sourceWidth, result.sourceHeight, swap ? options.minHeight : options.minWidth,
        swap ? options.minWidth : options.minHeight));
    cinfo.scale_denom = 8;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&cinfo);
    if (static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height > ImageDecoder::kMaxPixels) {
        std::snprintf(errors.message, sizeof errors.message, "%ux%u is too large to decode",
                      static_cast<unsigned>(cinfo.output_width), static_cast<unsigned>(cinfo.output_height));
        return false;
    }
    // Every block of every component costs at least one bit of Huffman code (a difference of
    // its DC value), so a file cannot hold more blocks than eight times its bytes: a smaller one
    // is damaged or cut short, and would fail once its data ran out, after the memory was taken.
    if (!cinfo.arith_code) {
        uint64_t blocks = 0;
        for (int ci = 0; ci < cinfo.num_components; ++ci)
            blocks += uint64_t{cinfo.comp_info[ci].width_in_blocks} * cinfo.comp_info[ci].height_in_blocks;
        if (blocks > uint64_t{8} * bytes.size()) {
            std::snprintf(errors.message, sizeof errors.message,
                          "%ux%u cannot be held in %llu bytes; the file is damaged or cut short",
                          static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height),
                          static_cast<unsigned long long>(bytes.size()));
            return false;
        }
    }
    // Checked before jpeg_start_decompress, which takes the memory and, for a progressive file,
    // reads every scan.
    if (const uint64_t needed = DecodeBytes(cinfo, result.orientation != 1); needed > ImageDecoder::kMaxDecodeBytes) {
        std::snprintf(errors.message, sizeof errors.message, "%ux%u %s picture needs %llu MB to decode (at most %llu MB)",
                      static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height),
                      jpeg_has_multiple_scans(&cinfo) ? "progressive" : "baseline", Megabytes(needed),
                      Megabytes(ImageDecoder::kMaxDecodeBytes));
        return false;
    }
    // libjpeg's own bound too: a buffer beyond it fails ("backing store not supported").
    cinfo.mem->max_memory_to_use = static_cast<long>(ImageDecoder::kMaxDecodeBytes);
    jpeg_start_decompress(&cinfo);
    if (options.jpegColumnsOnly && result.orientation == 1) {
        // Only the columns of the centred part the caller will shrink (the same test as its
        // own); libjpeg widens them to whole blocks and says where they start.
        const int fullWidth = static_cast<int>(cinfo.output_width);
        const ResampleRect part = ImageResample::CoverPart(fullWidth, static_cast<int>(cinfo.output_height),
                                                           options.fitWidth, options.fitHeight);
        if (part.width < fullWidth && part.width > options.fitWidth &&
            part.height > options.fitHeight) {
            JDIMENSION left = static_cast<JDIMENSION>(part.x), columns = static_cast<JDIMENSION>(part.width);
            jpeg_crop_scanline(&cinfo, &left, &columns);
            result.cropLeft = static_cast<int>(left);
            result.uncroppedWidth = fullWidth;
        }
    }
    const JDIMENSION width = cinfo.output_width;
    result.image = Image::Blank(static_cast<int>(width), static_cast<int>(cinfo.output_height));
    if (cmyk) cmykRow.resize(static_cast<size_t>(width) * 4u);
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = result.image.pixels.data() + result.image.Offset(0, static_cast<int>(cinfo.output_scanline));
        JSAMPROW target = cmyk ? cmykRow.data() : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) CmykToRgba(cmykRow.data(), row, width, inverted);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

int JpegDecoder::ScaleEighths(int width, int height, int minWidth, int minHeight) {
    if (minWidth <= 0 && minHeight <= 0) return 8;
    for (int n = 1; n < 8; ++n) {
        // libjpeg rounds scaled sizes up.
        const long w = (static_cast<long>(width) * n + 7) / 8;
        const long h = (static_cast<long>(height) * n + 7) / 8;
        if (w >= minWidth && h >= minHeight) return n;
    }
    return 8;
}

void JpegDecoder::Decode(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodeResult& result) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager errors;
    std::memset(&errors, 0, sizeof errors);
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = OnOutputMessage;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = OnProgress;
    std::vector<uint8_t> cmykRow;
    if (!DecodeInto(cinfo, errors, progress, bytes, options, result, cmykRow)) {
        result.error = std::string("image: JPEG: ") + errors.message;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_destroy_decompress(&cinfo);
    if (result.orientation != 1) result.image = ExifOrientation::Apply(std::move(result.image), result.orientation);
}

}  // namespace kn
