// Pictures decoded at the size they are shown: scaling keeps colours and places, the part a
// filling slot shows is what is kept, and the decode queue hands results over in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

#include "engine/media/image/ImageDecodeQueue.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/media/image/ImageResample.h"
#include "engine/media/image/PictureStash.h"
#include "tests/engine/media/image/TestImages.h"

namespace {

using Px = std::array<uint8_t, 4>;

// Left half red, right half blue, with a green column at x = width / 4.
kn::Image Halves(int width, int height) {
    kn::Image image = kn::Image::Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, x < width / 2 ? Px{255, 0, 0, 255} : Px{0, 0, 255, 255});
    return image;
}

struct ScaleCase {
    int fromW, fromH, toW, toH;
};

class Scaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scaling, KeepsTheColoursAndWhereTheyAre) {
    const ScaleCase c = GetParam();
    const kn::Image out = kn::ImageResample::Scale(Halves(c.fromW, c.fromH), c.toW, c.toH);
    ASSERT_EQ(out.width, c.toW);
    ASSERT_EQ(out.height, c.toH);
    EXPECT_EQ(out.Pixel(0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(out.Pixel(c.toW - 1, c.toH - 1), (Px{0, 0, 255, 255}));
    EXPECT_EQ(out.Pixel(c.toW / 4, c.toH / 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(out.Pixel(c.toW * 3 / 4, c.toH / 2), (Px{0, 0, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Scaling,
                         ::testing::Values(ScaleCase{400, 300, 72, 128}, ScaleCase{100, 100, 30, 7},
                                           ScaleCase{16, 8, 64, 32}, ScaleCase{40, 40, 40, 40}));

TEST(PictureSize, ShrinkingAveragesEveryPixelItCovers) {
    // A fine checkerboard of black and white becomes even grey, not a pattern of either.
    kn::Image board = kn::Image::Blank(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = ((x + y) % 2) ? 255 : 0;
            board.SetPixel(x, y, {v, v, v, 255});
        }
    const kn::Image out = kn::ImageResample::Scale(board, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_NEAR(out.Pixel(x, y)[0], 128, 12) << x << "," << y;
}

TEST(PictureSize, TransparentPixelsLeaveNoDarkFringe) {
    kn::Image image = kn::Image::Blank(4, 1);  // transparent black
    image.SetPixel(0, 0, {255, 255, 255, 255});
    image.SetPixel(1, 0, {255, 255, 255, 255});
    const kn::Image out = kn::ImageResample::Scale(image, 1, 1);
    EXPECT_EQ(out.Pixel(0, 0)[0], 255) << "colour weighted by alpha";
    EXPECT_NEAR(out.Pixel(0, 0)[3], 128, 1);
}

// Two pixels averaged into one: a result that falls on a half rounds away from zero, a result
// just under a half rounds down, and the ends stay inside 0 … 255 (colour and coverage alike).
TEST(PictureSize, AveragesRoundHalvesUpAndStayInsideTheByte) {
    struct Case {
        Px left, right, want;
    } cases[] = {
        {{10, 0, 254, 255}, {11, 1, 255, 255}, {11, 1, 255, 255}},   // 10.5, 0.5, 254.5
        {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {{200, 100, 7, 1}, {200, 100, 7, 2}, {200, 100, 7, 2}},      // coverage 1.5
        {{200, 100, 7, 0}, {9, 9, 9, 1}, {9, 9, 9, 1}},              // coverage 0.5: the visible one's colour
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},                  // nothing covered: transparent black
        {{3, 3, 3, 255}, {4, 4, 4, 254}, {3, 3, 3, 255}},            // 3.498: down; 254.5: up
    };
    for (const Case& c : cases) {
        kn::Image pair = kn::Image::Blank(2, 1);
        pair.SetPixel(0, 0, c.left);
        pair.SetPixel(1, 0, c.right);
        const kn::Image out = kn::ImageResample::Scale(pair, 1, 1);
        EXPECT_EQ(out.Pixel(0, 0), c.want) << int(c.left[0]) << "," << int(c.right[0]) << " / " << int(c.left[3])
                                           << "," << int(c.right[3]);
    }
}

TEST(PictureSize, TheCoverPartIsTheCentreOfTheSlotsShape) {
    EXPECT_EQ(kn::ImageResample::CoverPart(4000, 3000, 720, 1280).width, 1688);
    EXPECT_EQ(kn::ImageResample::CoverPart(4000, 3000, 720, 1280).x, 1156);
    EXPECT_EQ(kn::ImageResample::CoverPart(4000, 3000, 720, 1280).height, 3000);
    EXPECT_EQ(kn::ImageResample::CoverPart(720, 2560, 720, 1280).y, 640);
    EXPECT_EQ(kn::ImageResample::CoverPart(720, 2560, 720, 1280).height, 1280);
}

class DecodeToSlot : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("kinora-picture-size-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    static void Write(const std::string& path, const kn::Image& image) {
        const std::vector<uint8_t> bytes = kn::test::EncodePng(image);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path folder_;
};

TEST_F(DecodeToSlot, APngComesOutAtTheSlotsSizeShowingWhatTheSlotShows) {
    // 400 x 100: red, blue; a 100 x 100 slot that fills itself shows the middle: the edge.
    const kn::Image wide = Halves(400, 100);
    const std::string path = (folder_ / "wide.png").string();
    Write(path, wide);
    kn::DecodeOptions options;
    options.fitWidth = 50;
    options.fitHeight = 50;
    options.cropToFill = true;
    kn::DecodeResult r = kn::ImageDecoder::DecodeFile(path, options);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.image.width, 50);
    EXPECT_EQ(r.image.height, 50);
    EXPECT_EQ(r.sourceWidth, 400);
    EXPECT_EQ(r.image.Pixel(5, 25), (Px{255, 0, 0, 255}));
    EXPECT_EQ(r.image.Pixel(45, 25), (Px{0, 0, 255, 255}));
    options.cropToFill = false;  // the whole picture, at its proportions, just covering the slot
    r = kn::ImageDecoder::DecodeFile(path, options);
    EXPECT_EQ(r.image.width, 200);
    EXPECT_EQ(r.image.height, 50);
    EXPECT_EQ(r.image.Pixel(95, 25), (Px{255, 0, 0, 255}));
    EXPECT_EQ(r.image.Pixel(105, 25), (Px{0, 0, 255, 255}));
    options.fitWidth = 800;  // not larger than the slot: left as it is
    options.fitHeight = 800;
    options.cropToFill = true;
    r = kn::ImageDecoder::DecodeFile(path, options);
    EXPECT_EQ(r.image.width, 400);
    EXPECT_EQ(r.image.height, 100);
}

// A landscape JPEG for a portrait slot decodes only the columns around the part the slot shows;
// the picture must be the one the whole decode, shrunk the same way, gives (progressive files
// and plain ones, a turned one decoded whole).
struct JpegSlotCase {
    const char* name;
    int orientation;
    bool progressive;
    bool columnsOnly;  // expected: fewer columns decoded
};

class JpegToSlot : public DecodeToSlot, public ::testing::WithParamInterface<JpegSlotCase> {};

TEST_P(JpegToSlot, GivesTheWholeDecodesPicture) {
    const JpegSlotCase& c = GetParam();
    kn::Image detail = kn::Image::Blank(960, 544);
    for (int y = 0; y < detail.height; ++y)
        for (int x = 0; x < detail.width; ++x)
            detail.SetPixel(x, y, {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x / 4), 255});
    const std::string path = (folder_ / "wide.jpg").string();
    const std::vector<uint8_t> bytes = kn::test::EncodeJpeg(detail, {.orientation = c.orientation, .progressive = c.progressive});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    kn::DecodeOptions slot;
    slot.fitWidth = 90;
    slot.fitHeight = 160;
    slot.cropToFill = true;
    const kn::DecodeResult got = kn::ImageDecoder::DecodeFile(path, slot);
    ASSERT_TRUE(got.Ok()) << got.error;
    EXPECT_EQ(got.cropLeft > 0, c.columnsOnly);

    kn::DecodeOptions whole;  // the same n/8 scale, every column, then the slot's part
    whole.minWidth = slot.fitWidth;
    whole.minHeight = slot.fitHeight;
    const kn::DecodeResult full = kn::ImageDecoder::DecodeFile(path, whole);
    ASSERT_TRUE(full.Ok()) << full.error;
    const kn::Image expected = kn::ImageResample::Scale(
        full.image, 90, 160, kn::ImageResample::CoverPart(full.image.width, full.image.height, 90, 160));
    ASSERT_EQ(got.image.width, expected.width);
    ASSERT_EQ(got.image.height, expected.height);
    int worst = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{got.image.pixels[i]} - int{expected.pixels[i]}));
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(DecodeToSlot, JpegToSlot,
                         ::testing::Values(JpegSlotCase{"Upright", 0, false, true},
                                           JpegSlotCase{"UprightProgressive", 0, true, true},
                                           JpegSlotCase{"MirroredDecodedWhole", 2, false, false}),
                         [](const ::testing::TestParamInfo<JpegSlotCase>& slotCase) { return std::string(slotCase.param.name); });

TEST_F(DecodeToSlot, TheQueueHandsOverEveryResultInAnyOrder) {
    const std::string good = (folder_ / "good.png").string();
    Write(good, Halves(64, 32));
    std::ofstream(folder_ / "bad.png") << "not a picture";
    kn::ImageDecodeQueue queue(2);
    kn::DecodeOptions options;
    options.fitWidth = 16;
    options.fitHeight = 8;
    const int a = queue.Add(good, options);
    const int b = queue.Add((folder_ / "bad.png").string(), options);
    const int c = queue.Add((folder_ / "missing.png").string(), options);
    EXPECT_FALSE(queue.Take(c).Ok());
    EXPECT_FALSE(queue.Take(b).Ok());
    kn::DecodeResult first = queue.Take(a);
    ASSERT_TRUE(first.Ok()) << first.error;
    EXPECT_EQ(first.image.width, 16);
    EXPECT_FALSE(queue.Take(a).Ok()) << "a result is handed over once";
}

// What a decode made ahead leaves is taken by the first request for the same file and options,
// once, and only while the file is as it was.
struct StashCase {
    const char* name;
    bool sameOptions;     // the request's options are the stashed ones
    bool otherSpelling;   // the request names the file by another path
    bool fileChanged;     // the file is rewritten (another size) between the decode and the request
    bool failedDecode;    // what was put is a failed result
    bool cleared;         // Clear runs before the request
    bool taken;           // expected
};

class PictureStashCases : public DecodeToSlot, public ::testing::WithParamInterface<StashCase> {};

TEST_P(PictureStashCases, HandsAResultOverOnlyForTheSameFileAndOptions) {
    const StashCase& c = GetParam();
    kn::PictureStash& stash = kn::PictureStash::Shared();
    stash.Clear();
    const std::string path = (folder_ / "photo.png").string();
    Write(path, Halves(64, 32));
    kn::DecodeOptions options;
    options.fitWidth = 16;
    options.fitHeight = 16;
    options.cropToFill = true;
    kn::DecodeResult early = kn::ImageDecoder::DecodeFile(path, options);
    ASSERT_TRUE(early.Ok()) << early.error;
    // A mark the file's own decode cannot give, so a taken result is told from a fresh one.
    early.image.SetPixel(0, 0, {1, 2, 3, 4});
    if (c.failedDecode) early.error = "broken";
    stash.Put(path, options, early);
    EXPECT_EQ(stash.Kept(), c.failedDecode ? 0u : 1u);
    if (c.fileChanged) Write(path, Halves(66, 32));
    if (c.cleared) stash.Clear();
    kn::DecodeOptions asked = options;
    if (!c.sameOptions) asked.cropToFill = false;
    const std::string named = c.otherSpelling ? (folder_ / "." / ".." / folder_.filename() / "photo.png").string() : path;
    const int64_t before = stash.TakenCount();
    std::optional<kn::DecodeResult> got = stash.Take(named, asked);
    ASSERT_EQ(got.has_value(), c.taken);
    EXPECT_EQ(stash.TakenCount() - before, c.taken ? 1 : 0);
    if (got) {
        EXPECT_EQ(got->image.Pixel(0, 0), (Px{1, 2, 3, 4}));
        EXPECT_EQ(got->image.width, 16);
        EXPECT_FALSE(stash.Take(named, asked).has_value()) << "a result is handed over once";
    }
    // A request that missed leaves nothing stale for a later one of the same file either.
    if (c.fileChanged) {
        EXPECT_EQ(stash.Kept(), 0u);
    }
    stash.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PictureStashCases,
    ::testing::Values(StashCase{"Same", true, false, false, false, false, true},
                      StashCase{"SameFileOtherPath", true, true, false, false, false, true},
                      StashCase{"OtherOptions", false, false, false, false, false, false},
                      StashCase{"FileChangedSince", true, false, true, false, false, false},
                      StashCase{"FailedDecodeNotKept", true, false, false, true, false, false},
                      StashCase{"Cleared", true, false, false, false, true, false}),
    [](const ::testing::TestParamInfo<StashCase>& p) { return std::string(p.param.name); });

TEST_F(DecodeToSlot, TheQueueTakesAStashedResultInsteadOfDecodingTheFileAgain) {
    kn::PictureStash& stash = kn::PictureStash::Shared();
    stash.Clear();
    const std::string path = (folder_ / "photo.png").string();
    Write(path, Halves(64, 32));
    kn::DecodeOptions options;
    options.fitWidth = 16;
    options.fitHeight = 8;
    kn::DecodeResult early = kn::ImageDecoder::DecodeFile(path, options);
    ASSERT_TRUE(early.Ok()) << early.error;
    early.image.SetPixel(0, 0, {1, 2, 3, 4});
    stash.Put(path, options, early);
    kn::ImageDecodeQueue queue(1);
    const int a = queue.Add(path, options);
    const int b = queue.Add(path, options);  // the stashed result went to the first
    kn::DecodeResult first = queue.Take(a), second = queue.Take(b);
    ASSERT_TRUE(first.Ok() && second.Ok());
    EXPECT_EQ(first.image.Pixel(0, 0), (Px{1, 2, 3, 4}));
    EXPECT_EQ(second.image.Pixel(0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(stash.Kept(), 0u);
}

// A decode announced before it is done: a request for it waits, and then takes the result once it
// is put, or goes on with nothing (and decodes the file itself) when the announcement is given
// up in any of the ways it can be.
enum class Settle { Put, PutFailed, Withdraw, Clear };
struct PendingCase {
    const char* name;
    Settle settle;
    bool taken;
};

class PendingStash : public DecodeToSlot, public ::testing::WithParamInterface<PendingCase> {
protected:
    // Until the stash counts `n` waiting requests; false after a generous bound (the request
    // did not wait at all).
    static bool UntilWaiting(int n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kn::PictureStash::Shared().Waiting() != n) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_P(PendingStash, ARequestWaitsForTheAnnouncedDecode) {
    const PendingCase& c = GetParam();
    kn::PictureStash& stash = kn::PictureStash::Shared();
    stash.Clear();
    const std::string path = (folder_ / "photo.png").string();
    Write(path, Halves(64, 32));
    kn::DecodeOptions options;
    options.fitWidth = 16;
    options.fitHeight = 8;
    stash.Expect(path, options);
    EXPECT_EQ(stash.Pending(), 1u);
    EXPECT_EQ(stash.Kept(), 0u);
    std::optional<kn::DecodeResult> got;
    std::thread asker([&] { got = stash.Take(path, options); });
    const bool waited = UntilWaiting(1);
    kn::DecodeResult early = kn::ImageDecoder::DecodeFile(path, options);
    ASSERT_TRUE(early.Ok()) << early.error;
    early.image.SetPixel(0, 0, {1, 2, 3, 4});
    if (c.settle == Settle::PutFailed) early.error = "broken";
    switch (c.settle) {
        case Settle::Put:
        case Settle::PutFailed: stash.Put(path, options, early); break;
        case Settle::Withdraw: stash.Withdraw(path, options); break;
        case Settle::Clear: stash.Clear(); break;
    }
    asker.join();
    EXPECT_TRUE(waited) << "the request did not wait for the announced decode";
    ASSERT_EQ(got.has_value(), c.taken);
    if (got) {
        ASSERT_TRUE(got->Ok()) << "what was taken is not the result put";
        EXPECT_EQ(got->image.Pixel(0, 0), (Px{1, 2, 3, 4}));
    }
    EXPECT_EQ(stash.Pending(), 0u);
    EXPECT_EQ(stash.Kept(), 0u);
    EXPECT_EQ(stash.Waiting(), 0);
    stash.Clear();
}

INSTANTIATE_TEST_SUITE_P(Settled, PendingStash,
                         ::testing::Values(PendingCase{"Put", Settle::Put, true},
                                           PendingCase{"PutFailed", Settle::PutFailed, false},
                                           PendingCase{"Withdrawn", Settle::Withdraw, false},
                                           PendingCase{"Cleared", Settle::Clear, false}),
                         [](const ::testing::TestParamInfo<PendingCase>& p) { return std::string(p.param.name); });

TEST_F(DecodeToSlot, AnAnnouncementForOtherOptionsOrAnotherFileHoldsNothingUp) {
    kn::PictureStash& stash = kn::PictureStash::Shared();
    stash.Clear();
    const std::string path = (folder_ / "photo.png").string(), other = (folder_ / "other.png").string();
    Write(path, Halves(64, 32));
    Write(other, Halves(32, 32));
    kn::DecodeOptions options;
    options.fitWidth = 16;
    options.fitHeight = 8;
    kn::DecodeOptions wider = options;
    wider.fitWidth = 32;
    stash.Expect(path, wider);
    stash.Expect(other, options);
    stash.Expect((folder_ / "missing.png").string(), options);  // nothing to look at: not announced
    EXPECT_EQ(stash.Pending(), 2u);
    EXPECT_FALSE(stash.Take(path, options).has_value());  // returns at once
    // The queue's worker waits for the announced file and takes what is put.
    kn::ImageDecodeQueue queue(1);
    const int ticket = queue.Add(other, options);
    kn::DecodeResult early = kn::ImageDecoder::DecodeFile(other, options);
    early.image.SetPixel(0, 0, {9, 8, 7, 6});
    stash.Put(other, options, early);
    kn::DecodeResult result = queue.Take(ticket);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.image.Pixel(0, 0), (Px{9, 8, 7, 6}));
    stash.Withdraw(path, wider);
    EXPECT_EQ(stash.Pending(), 0u);
    stash.Clear();
}

}  // namespace
