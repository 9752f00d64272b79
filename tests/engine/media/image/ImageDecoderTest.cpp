/*
 * Checks that JPEG and PNG bytes decode to upright RGBA pixels at a sufficient size, and that bad
 * input fails with a message instead of a picture or a huge allocation. Most tests build a small
 * picture in memory, encode it, sometimes damage the bytes, and decode them again. Pictures that
 * went through JPEG are compared by tolerance at points away from colour edges, while PNG must
 * match exactly. The memory test decodes in a forked child, which sends its result back through a
 * pipe. The file tests need a temporary folder, and one of them the ffmpeg tool.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/media/image/ExifOrientation.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/media/image/JpegDecoder.h"
#include "tests/engine/media/image/TestImages.h"

namespace kn::test {
namespace {

using Rgba = std::array<uint8_t, 4>;
// Alpha is 255 because JPEG stores none, so comparing with these also checks that decoded pixels
// come out opaque.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

::testing::AssertionResult Near(Rgba actual, Rgba expected, int tol = 12) {
    // The tolerance holds for each channel by itself, alpha included: against kRed, (245, 8, 3,
    // 255) passes with differences 10, 8, 3 and 0, while a red of 242 is 13 off and fails.
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tol)
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << "," << int(actual[1]) << ","
                                                 << int(actual[2]) << "," << int(actual[3]) << ")";
    return ::testing::AssertionSuccess();
}

// The whole buffer is compared, so the blue of the fully transparent pixel and the colour under
// alpha 40 must survive. A decoder that multiplied colour by alpha would fail here. Pixel (1, 1)
// is not set and keeps what Blank gave it.
TEST(ImageDecoderTest, PngKeepsEveryPixelAndItsAlpha) {
    Image image = Image::Blank(3, 2);
    image.SetPixel(0, 0, {255, 0, 0, 255});
    image.SetPixel(1, 0, {0, 255, 0, 128});
    image.SetPixel(2, 0, {0, 0, 255, 0});
    image.SetPixel(0, 1, {10, 20, 30, 40});
    image.SetPixel(2, 1, {255, 255, 255, 255});
    const auto bytes = EncodePng(image);
    const DecodeResult result = ImageDecoder::Decode(bytes);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.format, ImageFormat::Png);
    EXPECT_EQ(result.image.width, 3);
    EXPECT_EQ(result.image.height, 2);
    EXPECT_EQ(result.image.pixels, image.pixels);
}

TEST(ImageDecoderTest, JpegDecodesToOpaqueRgbaTopRowFirst) {
    Image image = SplitImage(64, 48, 32, kRed, kBlue);
    // The band covers rows 0 to 7 over both halves. If rows came out bottom first, the sample at
    // (30, 2) would show stored row 45, which is red, and the test would fail.
    for (int x = 0; x < 64; ++x) image.SetPixel(x, 0, kGreen);  // a green top row band
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 64; ++x) image.SetPixel(x, y, kGreen);
    const DecodeResult result = ImageDecoder::Decode(EncodeJpeg(image));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.format, ImageFormat::Jpeg);
    ASSERT_EQ(result.image.width, 64);
    ASSERT_EQ(result.image.height, 48);
    EXPECT_TRUE(Near(result.image.Pixel(30, 2), kGreen));
    EXPECT_TRUE(Near(result.image.Pixel(8, 30), kRed));
    EXPECT_TRUE(Near(result.image.Pixel(56, 30), kBlue));
}

TEST(ImageDecoderTest, ScaleIsTheSmallestEighthThatStillCoversTheMinimum) {
    struct Case { int w, h, minW, minH, expected; };
    // The expected value is n in n/8, and both sides must reach their minimum. For 800×800, 1/8
    // gives exactly 100, enough for 100 but not for 101, which moves on to 2/8. A minimum of 0
    // leaves that side free: for 720×0 the width alone decides, as 1/8 of 4000 is 500 and 2/8 is
    // 1000.
    const Case cases[] = {
        {4000, 3000, 720, 1280, 4},  // 2000×1500 covers 720×1280; 3/8 gives 1125 rows
        {4000, 3000, 0, 0, 8},       // no minimum: full size
        {3000, 4000, 720, 1280, 3},  // portrait: 1125×1500
        {800, 800, 100, 100, 1},
        {800, 800, 101, 100, 2},
        {640, 480, 720, 1280, 8},    // smaller than the minimum: never below full size
        {4000, 3000, 720, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegDecoder::ScaleEighths(c.w, c.h, c.minW, c.minH), c.expected)
            << c.w << "x" << c.h << " for " << c.minW << "x" << c.minH;
}

TEST(ImageDecoderTest, LargeJpegDecodesReducedButCoveringTheMinimum) {
    const auto bytes = EncodeJpeg(SplitImage(1600, 1200, 800, kRed, kBlue), {.quality = 80});
    // 2/8 would give 400×300, short of the 400 rows asked for, so 3/8 is the first that covers.
    // The colour edge moves from column 800 to 300, and the two samples lie 200 columns to either
    // side of it.
    const DecodeResult result = ImageDecoder::Decode(bytes, {.minWidth = 300, .minHeight = 400});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.sourceWidth, 1600);
    EXPECT_EQ(result.sourceHeight, 1200);
    EXPECT_EQ(result.image.width, 600);  // 3/8
    EXPECT_EQ(result.image.height, 450);
    EXPECT_TRUE(Near(result.image.Pixel(100, 200), kRed));
    EXPECT_TRUE(Near(result.image.Pixel(500, 200), kBlue));
}

// One EXIF orientation value and what the upright picture must look like. All coordinates are in
// the turned picture, not the stored one.
struct OrientationCase {
    int orientation;
    int width, height;  // after orientation
    int redX, redY;     // where the stored picture's left (red) half ends up
    int greenX, greenY;
};

TEST(ImageDecoderTest, ExifOrientationTurnsThePictureUpright) {
    // Stored 40×20: left half red, right half green.
    const OrientationCase cases[] = {
        {1, 40, 20, 5, 10, 35, 10}, {2, 40, 20, 35, 10, 5, 10}, {3, 40, 20, 35, 10, 5, 10},
        {4, 40, 20, 5, 10, 35, 10}, {5, 20, 40, 10, 5, 10, 35}, {6, 20, 40, 10, 5, 10, 35},
        {7, 20, 40, 10, 35, 10, 5}, {8, 20, 40, 10, 35, 10, 5},
    };
    // Orientations 5 to 8 swap the sides, so 40×20 becomes 20×40 and the colour edge runs across
    // instead of down. With 6, a quarter turn clockwise, the stored left half ends on top, hence
    // red at (10, 5). A purely vertical flip (4) leaves red on the left, so it expects the same
    // points as 1.
    const Image stored = SplitImage(40, 20, 20, kRed, kGreen);
    for (const OrientationCase& c : cases) {
        const DecodeResult result = ImageDecoder::Decode(EncodeJpeg(stored, {.orientation = c.orientation}));
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(result.orientation, c.orientation);
        // Stops the test on a wrong size, because the sample points below could lie outside a
        // picture that was not turned.
        ASSERT_EQ(result.image.width, c.width) << "orientation " << c.orientation;
        ASSERT_EQ(result.image.height, c.height) << "orientation " << c.orientation;
        EXPECT_TRUE(Near(result.image.Pixel(c.redX, c.redY), kRed)) << "orientation " << c.orientation;
        EXPECT_TRUE(Near(result.image.Pixel(c.greenX, c.greenY), kGreen)) << "orientation " << c.orientation;
    }
    // With the flag set, the same tag that gave 20×40 above must leave the stored width of 40.
    const DecodeResult ignored = ImageDecoder::Decode(EncodeJpeg(stored, {.orientation = 6}), {.ignoreOrientation = true});
    EXPECT_EQ(ignored.image.width, 40);
}

TEST(ImageDecoderTest, RotatedPhotoScalesAgainstItsUprightSize) {
    // Stored 1600×800 turned a quarter: upright 800×1600. For 400×800, 4/8 is enough.
    const auto bytes = EncodeJpeg(SplitImage(1600, 800, 800, kRed, kGreen), {.quality = 70, .orientation = 6});
    // The minimum is meant for the upright picture. Held against the stored 1600×800 instead, the
    // 800 rows would demand full size and the result would be 800×1600, so the expected size tells
    // the two apart.
    const DecodeResult result = ImageDecoder::Decode(bytes, {.minWidth = 400, .minHeight = 800});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.image.width, 400);
    EXPECT_EQ(result.image.height, 800);
}

TEST(ImageDecoderTest, AdobeCmykJpegBecomesRgb) {
    // Inverted CMYK (255 = no ink): magenta and yellow ink, no black → red.
    Image cmyk = Image::Blank(16, 16);
    // The four bytes that elsewhere mean R, G, B, A carry C, M, Y, K here. Read without the
    // inversion, they would mean full cyan and full black ink, which comes out black, not red.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) cmyk.SetPixel(x, y, {255, 0, 0, 255});
    const DecodeResult result = ImageDecoder::Decode(EncodeJpeg(cmyk, {.cmyk = true}));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(Near(result.image.Pixel(8, 8), kRed));
}

TEST(ImageDecoderTest, DamagedOrForeignDataFailsWithAReason) {
    const auto jpeg = EncodeJpeg(SplitImage(64, 64, 32, kRed, kBlue));
    const auto png = EncodePng(SplitImage(64, 64, 32, kRed, kBlue));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorPrefix;
    };
    const std::string text = "this is a caption, not a picture";
    // FF D8 FF is enough to be taken for a JPEG, so the failure must come from the JPEG decoder
    // and not from the format check.
    std::vector<uint8_t> fakeJpeg = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56};
    // The prefix tells which stage refused the data: the format check for empty or unknown bytes,
    // the JPEG or PNG decoder once the signature matched. The 8 bytes of the signature-only case
    // are the whole PNG signature, with no chunk after it.
    const Case cases[] = {
        {"empty", {}, "image: no data"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "image: not a JPEG or PNG picture"},
        {"jpeg magic only", fakeJpeg, "image: JPEG: "},
        {"jpeg cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), "image: JPEG: "},
        {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200), "image: JPEG: "},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "image: PNG: "},
        {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), "image: PNG: "},
    };
    for (const Case& c : cases) {
        const DecodeResult result = ImageDecoder::Decode(c.bytes);
        EXPECT_FALSE(result.Ok()) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test. The text
        // after the prefix is left open and printed on failure.
        EXPECT_EQ(result.error.rfind(c.errorPrefix, 0), 0u) << c.name << ": " << result.error;
        // A file cut in half may have yielded good rows before the error, but none of them may be
        // handed out.
        EXPECT_TRUE(result.image.Empty()) << c.name;
    }
}

TEST(ImageDecoderTest, HugeDeclaredSizeFailsInsteadOfExhaustingMemory) {
    // A small JPEG whose frame header claims 60000×60000 pixels.
    auto bytes = EncodeJpeg(SplitImage(16, 16, 8, kRed, kBlue));
    bool patched = false;
    // Starts behind the two-byte SOI marker, and the bound keeps the last patched byte, i + 8,
    // inside the file.
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            // The marker takes 2 bytes, the length 2 and the precision 1, so height starts at i +
            // 5 and width at i + 7, high byte first: 0xEA60 is 60000.
            bytes[i + 5] = 0xEA, bytes[i + 6] = 0x60, bytes[i + 7] = 0xEA, bytes[i + 8] = 0x60;
            patched = true;
            break;
        }
    }
    // Without a patched header the decode below would be that of an ordinary 16×16 picture.
    ASSERT_TRUE(patched);
    const DecodeResult result = ImageDecoder::Decode(bytes);
    EXPECT_EQ(result.error, "image: JPEG: 60000x60000 is too large to decode");
    // The declared size is reported even though the decode was refused.
    EXPECT_EQ(result.sourceWidth, 60000);
}

// Peak memory a decode takes, measured in a child process (so the parent's own memory does not
// count), with the address space limited where no sanitizer needs it: a decode that tries to
// take gigabytes fails there instead of exhausting the machine.
struct BoundedDecode {
    // The message Decode gave in the child, or a text about the pipe or the child's wait status
    // when no report came back.
    std::string error;
    long growthKb = -1;  // the child's peak resident memory growth during the decode
};

// Forks, decodes in the child and reads its report from a pipe: the memory growth on the first
// line, the decode's error after it. ru_maxrss is a high-water mark, in kilobytes on Linux, so the
// difference counts only memory beyond the peak the child had already reached.
BoundedDecode DecodeInChild(const std::vector<uint8_t>& bytes, const DecodeOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) return {"pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // 3 GiB, set in the child alone, so the test process keeps its own limit. AddressSanitizer
        // reserves far more address space than this for its shadow memory and could not run under
        // it.
        rlimit limit{uint64_t{3} << 30, uint64_t{3} << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const DecodeResult result = ImageDecoder::Decode(bytes, options);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + result.error;
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run and be flushed twice. A failed write still counts as a normal exit,
        // but the parent then finds no newline and reports the decode as dead.
        if (write(fds[1], report.data(), report.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must close its own write end, or read would never see the end of the pipe and the
    // loop below would hang.
    close(fds[1]);
    std::string report;
    char buffer[512];
    // Reads to the end before waiting for the child. The other way round, a report larger than the
    // pipe's buffer would block the child in write and the parent in waitpid.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    BoundedDecode out;
    const size_t newline = report.find('\n');
    // Covers a child killed by a signal, such as an abort after a failed allocation, as well as
    // one that exited without a full first line. growthKb then stays at -1.
    if (!WIFEXITED(status) || newline == std::string::npos) {
        out.error = "the decode died (status " + std::to_string(status) + ")";
        return out;
    }
    out.growthKb = std::stol(report.substr(0, newline));
    // Only the first newline separates the two parts, so an error text may contain more of them.
    out.error = report.substr(newline + 1);
    return out;
}

// The file with bytes of no meaning appended after its end.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t size) {
    // The maximum makes this grow only: a file already longer than size is returned uncut.
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

// Small files that claim enormous pictures are refused from their headers, before the decoder
// takes the memory (a progressive JPEG keeps coefficients for its full declared size; a PNG's
// picture buffer is made before its rows are read).
TEST(ImageDecoderTest, SmallFilesClaimingHugePicturesAreRefusedWithinAMemoryBound) {
    const Image small = SplitImage(16, 16, 8, kRed, kBlue);
    const auto progressive = EncodeJpeg(small, {.quality = 50, .progressive = true});
    const auto baseline = EncodeJpeg(small, {.quality = 50});
    const auto png = EncodePng(small);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"progressive JPEG 65000x65000", WithJpegSize(progressive, 65000, 65000),
         "image: JPEG: 65000x65000 is too large to decode"},
        {"progressive JPEG 16000x16000", WithJpegSize(progressive, 16000, 16000),
         "image: JPEG: 16000x16000 cannot be held in"},
        // Large enough a file to hold that many blocks: its coefficients alone would take 732 MB.
        {"progressive JPEG 16000x16000 of 1 MB", Padded(WithJpegSize(progressive, 16000, 16000), 1u << 20),
         "image: JPEG: 16000x16000 progressive picture needs 749 MB to decode (at most 512 MB)"},
        {"baseline JPEG 65000x65000", WithJpegSize(baseline, 65000, 65000),
         "image: JPEG: 65000x65000 is too large to decode"},
        {"PNG 65000x65000", WithPngSize(png, 65000, 65000), "image: PNG: 65000x65000 is too large to decode"},
        {"PNG 11000x11000", WithPngSize(png, 11000, 11000), "image: PNG: 11000x11000 cannot be held in"},
    };
    for (const Case& c : cases) {
        // Guards the premise of the test: the padded case is 1 MB and the others are small
        // encodings, so a refusal cannot be put down to a big input.
        ASSERT_LT(c.bytes.size(), (1u << 20) + 1500u) << c.name << ": the bombs are small files";
        // As the slideshow asks: at least the slot's size, so a JPEG may decode at 1/8.
        const BoundedDecode result = DecodeInChild(c.bytes, {.minWidth = 720, .minHeight = 1280});
        // Compared by prefix because some messages go on after the expected text.
        EXPECT_TRUE(result.error.starts_with(c.error)) << c.name << ": " << result.error;
        // Rules out the -1 of a child that gave no measurement, which would pass the upper bound
        // below.
        EXPECT_GE(result.growthKb, 0) << c.name;
        // The bound is 64 MB. An 11000×11000 picture at four bytes a pixel would take about 462
        // MB, so a decoder that filled its buffer before refusing would go well past it.
        EXPECT_LT(result.growthKb, 64 * 1024) << c.name << ": refused before the memory is taken";
    }
}

// Thousands of scans over the whole picture would each be read in full; more than any encoder
// writes fail.
TEST(ImageDecoderTest, AProgressiveJpegOfTooManyScansFails) {
    const auto progressive = EncodeJpeg(SplitImage(16, 16, 8, kRed, kBlue), {.quality = 50, .progressive = true});
    // Repeat the file's last scan (a refinement scan: SOS up to the EOI) until there are far
    // more scans than the limit.
    size_t lastScan = 0;
    // Each match overwrites the one before, so the last SOS marker remains. Inside scan data an FF
    // byte is followed by a zero or a restart marker, so the pair FF DA does not turn up there by
    // chance.
    for (size_t i = 2; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) lastScan = i;
    ASSERT_GT(lastScan, 0u);
    // The last two bytes are the EOI marker. They are left out of both the repeated scan and the
    // copied file, because a decoder stops at the first EOI and would not see the scans added
    // after it.
    const std::vector<uint8_t> scan(progressive.begin() + static_cast<long>(lastScan), progressive.end() - 2);
    std::vector<uint8_t> bytes(progressive.begin(), progressive.end() - 2);
    // Twice the limit comes on top of the file's own scans, so the count is exceeded whatever
    // number the encoder wrote.
    for (int i = 0; i < 2 * ImageDecoder::kMaxJpegScans; ++i) bytes.insert(bytes.end(), scan.begin(), scan.end());
    // Puts the EOI marker back, so that the file is complete and only the number of scans is left
    // to fail on.
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    const DecodeResult result = ImageDecoder::Decode(bytes);
    EXPECT_EQ(result.error, "image: JPEG: more than " + std::to_string(ImageDecoder::kMaxJpegScans) + " scans");
    // Shows that the repetition causes the failure and not the progressive file it was built from.
    EXPECT_TRUE(ImageDecoder::Decode(progressive).Ok()) << "the file itself decodes";
}

// Gives each test a folder that is removed after it. The process id keeps test processes running
// at the same time apart, while tests within one process use the same path one after another.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kinora-image-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ImageFileTest, FormatComesFromTheContentNotTheName) {
    // ffmpeg writes a JPEG under a .png name and a PNG under a .jpg name.
    const auto jpegNamedPng = dir_ / "photo.png";
    const auto pngNamedJpg = dir_ / "photo.jpg";
    // The command names the muxer and the codec outright, so the file extension has no say in what
    // ffmpeg writes. One frame of the generated test picture is enough.
    const std::string base = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240 -frames:v 1 ";
    ASSERT_EQ(std::system((base + "-f image2 -c:v mjpeg '" + jpegNamedPng.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((base + "-f image2 -c:v png '" + pngNamedJpg.string() + "'").c_str()), 0);
    const DecodeResult jpeg = ImageDecoder::DecodeFile(jpegNamedPng.string());
    const DecodeResult png = ImageDecoder::DecodeFile(pngNamedJpg.string());
    ASSERT_TRUE(jpeg.Ok()) << jpeg.error;
    ASSERT_TRUE(png.Ok()) << png.error;
    EXPECT_EQ(jpeg.format, ImageFormat::Jpeg);
    EXPECT_EQ(png.format, ImageFormat::Png);
    EXPECT_EQ(jpeg.image.width, 320);
    EXPECT_EQ(png.image.height, 240);
    // Same test picture through both codecs: the same colours, within JPEG's loss.
    EXPECT_TRUE(Near(jpeg.image.Pixel(40, 40), png.image.Pixel(40, 40), 24));
}

TEST_F(ImageFileTest, MissingAndEmptyFilesFail) {
    const auto missing = (dir_ / "nothing.jpg").string();
    // The message must carry the path as it was passed in.
    EXPECT_EQ(ImageDecoder::DecodeFile(missing).error, "image: cannot open " + missing);
    const auto empty = dir_ / "empty.jpg";
    // Opening the stream for writing creates the file, and closing it at once leaves it with zero
    // bytes.
    std::ofstream(empty).close();
    EXPECT_EQ(ImageDecoder::DecodeFile(empty.string()).error, "image: no data (empty file)");
}

TEST(ExifOrientationTest, MalformedSegmentsReadAsUpright) {
    // The intact segment must read as 6 first, so that each 1 below comes from the damage done to
    // a copy and not from a segment that never parsed.
    auto exif = ExifWithOrientation(6);
    EXPECT_EQ(ExifOrientation::Parse(exif.data(), exif.size()), 6);
    // The Exif prefix takes 6 bytes, the TIFF header 8 and the entry count 2, so 20 bytes leave
    // only 4 of a 12-byte entry.
    EXPECT_EQ(ExifOrientation::Parse(exif.data(), 20), 1);  // entry cut off
    auto bigEndianBroken = exif;
    bigEndianBroken[6] = 'M';  // "MI": neither byte order
    EXPECT_EQ(ExifOrientation::Parse(bigEndianBroken.data(), bigEndianBroken.size()), 1);
    // Valid orientations run from 1 to 8, so a well-formed entry holding 9 also falls back to 1.
    auto outOfRange = ExifWithOrientation(9);
    EXPECT_EQ(ExifOrientation::Parse(outOfRange.data(), outOfRange.size()), 1);
    auto farIfd = exif;
    // Byte 10 is the low byte of the little-endian offset, which counts from the TIFF header at
    // byte 6, so the directory would start at least 240 bytes after that header.
    farIfd[10] = 0xF0;  // IFD offset beyond the segment
    EXPECT_EQ(ExifOrientation::Parse(farIfd.data(), farIfd.size()), 1);
}

}  // namespace
}  // namespace kn::test
