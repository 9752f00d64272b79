// Loading records into the image set: one file per frame, the transition list rebuilt to the
// image count, and what missing, empty and unreadable files do.
#include <fstream>

#include "engine/log/Log.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "tests/engine/media/image/TestImages.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

// Drives LoadLocalImage by hand on the fixture's fixed-step clock and looks at the state between
// frames. A call shows the first picture and rebuilds the transition list before it returns; the
// engine's steps then fill the picture map, raise the change event, hide the overlay and start the
// changing loop. The tests read that progress from the map's keys, the size of slot 0, the
// overlay's active flag and a counter subscribed to the event. Pictures differ in width, so a size
// tells which file landed where.
class ImageLoading : public SlideshowFixture {
protected:
    void SetUp() override {
        // The base goes first because it creates the host bridge that the next line gives an
        // answer to.
        SlideshowFixture::SetUp();
        host->Answer("getDuration", "6");
        // The event is static and outlives the test, while the callback holds this fixture, so the
        // token must be kept for TearDown.
        token = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ++raised; });
    }
    void TearDown() override {
        // Unsubscribing comes before the base teardown, so nothing raised while the scene goes
        // away can reach the counter.
        ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);
        SlideshowFixture::TearDown();
    }
    // Three files of widths 30, 40 and 50.
    std::vector<ImageList> ThreeRecords() {
        return {Record(Picture("a.png", 30, 60)), Record(Picture("b.png", 40, 60)), Record(Picture("c.png", 50, 60))};
    }

    int raised = 0;
    ThemeImagesChanged::Token token = 0;
};

TEST_F(ImageLoading, FrameExactTimelineOfThreeGoodFiles) {
    c->LoadLocalImage(ThreeRecords());
    EXPECT_EQ(c->SlotSprite(0).size.x, 30.0f) << "the first picture is on screen when the call returns";
    EXPECT_TRUE(loaderUI->activeSelf()) << "overlay up";
    // Slot 0 already has its picture, yet the map is still empty: keys arrive only with the frames
    // that follow, one for each step.
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(c->themeImagePathArray.size(), 3u);
    ASSERT_TRUE(c->imageListsData);
    EXPECT_EQ(c->imageListsData->size(), 3u);

    engine.Step();
    EXPECT_EQ(Keys(), (std::vector<int>{0}));
    engine.Step();
    EXPECT_EQ(Keys(), (std::vector<int>{0, 1}));
    engine.Step();
    EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 2}));
    // A key is the record's index, so key 2 must hold the third file, 50 wide.
    EXPECT_EQ((*c->cardImageDictonary)[2].width(), 50);
    engine.Step();
    EXPECT_EQ(raised, 0);
    engine.Step();
    EXPECT_EQ(raised, 1) << "raised two frames after the last picture";
    const double raisedAt = engine.time().time;

    // 0.1 s later (the timed wait counts from this frame's time) the overlay goes and the loop
    // starts: the first frame at or past raisedAt + 0.1.
    while (engine.time().time + 1.0 / 60.0 < raisedAt + 0.1 - 1e-9) {
        engine.Step();
        EXPECT_TRUE(loaderUI->activeSelf()) << "at " << engine.time().time;
        EXPECT_FALSE(c->imageRoutine.IsRunning());
    }
    // At 60 frames a second 0.1 s is six frames. The loop above makes five steps, since (5 + 1) /
    // 60 is no longer below the limit, and this is the sixth. The 1e-9 keeps rounding in the
    // summed time from adding one more checked step.
    engine.Step();
    engine.Step();  // one frame of slack for the rounding of 0.1 s into frames
    EXPECT_FALSE(loaderUI->activeSelf());
    EXPECT_TRUE(c->imageRoutine.IsRunning());
    EXPECT_FLOAT_EQ(c->delay, 2.0f) << "6 s of music over three pictures";
    EXPECT_FALSE(c->Loading());
}

struct RebuildCase {
    const char* name;
    // No value means there was no list at all, which is a different case from an empty list.
    std::optional<std::vector<std::string>> previous;
    // When set, the previous list is ignored even if it has entries, and each image gets "none".
    bool videoTheme;
    size_t records;
    std::vector<std::string> expected;
};

TEST_F(ImageLoading, TransitionListIsRebuiltToTheImageCount) {
    const std::vector<RebuildCase> cases = {
        {"A, B over four images", std::vector<std::string>{"A", "B"}, false, 4, {"A", "B", "A", "B"}},
        {"longer list is cut", std::vector<std::string>{"A", "B", "C"}, false, 2, {"A", "B"}},
        {"no previous list", std::nullopt, false, 3, {"none", "none", "none"}},
        {"video theme", std::vector<std::string>{"A", "B"}, true, 2, {"none", "none"}},
    };
    // One file serves every record, since only the number of records matters here.
    const std::string path = Picture("p.png", 8, 8);
    for (const RebuildCase& rc : cases) {
        // Set again for each case, because the load before it has overwritten the list.
        slideshow.transitions->transitionData = rc.previous;
        plugin->pluginResponse.videoTheme = rc.videoTheme;
        c->LoadLocalImage(std::vector<ImageList>(rc.records, Record(path)));
        // No frame runs between the load and this check, so the list has to be rebuilt inside the
        // call.
        EXPECT_EQ(slideshow.transitions->transitionData, rc.expected) << rc.name;
    }
}

TEST_F(ImageLoading, AFileThatIsNoPictureShowsBlankAndTheRestRunsToTheEnd) {
    std::vector<ImageList> records = ThreeRecords();
    // The file exists but holds text, so it gets past the check for missing files and fails only
    // in the decoder.
    const std::string bad = (dir / "notes.jpg").string();
    { std::ofstream(bad) << "this is not a picture"; }
    records[1] = Record(bad);
    kn::LogCapture log;
    c->LoadLocalImage(records);
    // 30 frames are 0.5 s: enough for three pictures, the announcement and the 0.1 s wait, but
    // short of the 2 s delay, so the loop has shown only its first picture.
    engine.RunFrames(30);
    // The decoder's refusal leaves the picture buffer as it was made: blank, at the set's size.
    EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c->GetValidSprite(1).size.x, static_cast<float>(c->imageWidth));
    EXPECT_EQ(c->GetValidSprite(1).size.y, static_cast<float>(c->imageHeight));
    EXPECT_EQ(raised, 2) << "the load's announcement, then the loop's first picture";
    EXPECT_TRUE(c->imageRoutine.IsRunning());
    EXPECT_FALSE(loaderUI->activeSelf());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Warning, "ThemeImageChange: " + bad + " is not a picture"));
}

// Small files that claim pictures of tens of thousands of pixels a side are refused from their
// headers; the theme goes on without them, every other picture in place.
TEST_F(ImageLoading, PictureBombsAreRefusedAndTheThemeGoesOnWithoutThem) {
    const kn::Image small = kn::test::SplitImage(16, 16, 8, {255, 0, 0, 255}, {0, 0, 255, 255});
    const struct {
        const char* name;
        // The real picture is 16 x 16; only the claimed size is huge. At four bytes a pixel, 16000
        // x 16000 would need about 1 GB.
        std::vector<uint8_t> bytes;
    } bombs[] = {
        {"bomb.jpg", kn::test::WithJpegSize(kn::test::EncodeJpeg(small, {.quality = 50, .progressive = true}), 16000, 16000)},
        {"bomb.png", kn::test::WithPngSize(kn::test::EncodePng(small), 11000, 11000)},
    };
    for (const auto& bomb : bombs) {
        std::vector<ImageList> records = ThreeRecords();
        const std::string path = (dir / bomb.name).string();
        {
            // Binary mode keeps the bytes as they are, and the enclosing block closes the stream,
            // so the whole file is on disk before the load reads it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bomb.bytes.data()), static_cast<std::streamsize>(bomb.bytes.size()));
        }
        // The middle record is replaced, so there is a good picture on either side to check.
        records[1] = Record(path);
        kn::LogCapture log;
        c->LoadLocalImage(records);
        engine.RunFrames(30);
        EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 2})) << bomb.name;
        EXPECT_EQ(c->GetValidSprite(0).size.x, 30.0f) << bomb.name;
        EXPECT_EQ(c->GetValidSprite(2).size.x, 50.0f) << bomb.name;
        EXPECT_LE(c->GetValidSprite(1).size.x, static_cast<float>(c->imageWidth)) << bomb.name << " shows blank";
        EXPECT_TRUE(c->imageRoutine.IsRunning()) << bomb.name;
        bool reported = false;
        // Either reason for the refusal is accepted, but the warning must name this file.
        for (const std::string& line : log.Texts(kn::LogLevel::Warning))
            reported |= line.starts_with("ThemeImageChange: " + path + " is not a picture") &&
                        (line.find("to decode") != std::string::npos || line.find("cannot be held") != std::string::npos);
        EXPECT_TRUE(reported) << bomb.name;
    }
}

TEST_F(ImageLoading, AMissingFileEndsTheLoadWithItsPath) {
    std::vector<ImageList> records = ThreeRecords();
    const std::string missing = (dir / "gone.png").string();
    records[1] = Record(missing);
    kn::LogCapture log;
    c->LoadLocalImage(records);
    engine.RunFrames(30);
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "File not found at " + missing));
    // Unlike an unreadable file, a missing one stops the load: key 0 was in before it, and the
    // good third file is not reached.
    EXPECT_EQ(Keys(), (std::vector<int>{0}));
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(c->imageRoutine.IsRunning()) << "the loop is not restarted";
    EXPECT_FALSE(loaderUI->activeSelf()) << "the overlay does not stay up over a failed load";
}

TEST_F(ImageLoading, AnEmptyFirstPathEndsTheLoadBeforeAnythingIsShown) {
    kn::LogCapture log;
    std::vector<ImageList> records = ThreeRecords();
    records[0].url.reset();
    c->LoadLocalImage(records);
    // Checked before any frame runs: the first path is read within the call itself, so its error
    // is logged there too.
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "Parameter 'imagePath' is null or empty!"));
    EXPECT_EQ(c->SlotSprite(0).size, c->uiMask.size) << "slot 0 unchanged";
    engine.RunFrames(30);
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(raised, 0);
}

TEST_F(ImageLoading, AnEmptyListLeavesAnEmptySetAndNoOverlay) {
    // Starting from a list with an entry shows that the load really empties it.
    slideshow.transitions->transitionData = std::vector<std::string>{"A"};
    kn::LogCapture log;
    c->LoadLocalImage({});
    engine.RunFrames(30);
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(slideshow.transitions->transitionData, std::vector<std::string>{});
    EXPECT_FALSE(loaderUI->activeSelf());
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ThemeImageChange: no images to load"));
}

TEST_F(ImageLoading, WhileTheThemeLoadsTheOverlayIsLeftToTheThemeLoading) {
    // The flag is read from the preference store, so it must be set before the load starts.
    GamePlayerPrefs::SetBool("assetClick", true);
    loaderUI->SetActive(true);  // the theme loading sequence put it up
    c->LoadLocalImage(ThreeRecords());
    engine.RunFrames(30);
    EXPECT_TRUE(loaderUI->activeSelf()) << "not hidden while \"assetClick\" is set";
    GamePlayerPrefs::SetBool("assetClick", false);
    // Lowered by hand, so that an overlay seen after the next load can only have been raised by
    // that load.
    loaderUI->SetActive(false);
    c->LoadLocalImage(ThreeRecords());
    EXPECT_TRUE(loaderUI->activeSelf());
}

TEST_F(ImageLoading, ANewLoadStopsTheOneRunning) {
    c->LoadLocalImage(ThreeRecords());
    // One step puts key 0 of the first load in the map. If that load kept running, keys 1 and 2
    // would follow.
    engine.Step();
    c->LoadLocalImage({Record(Picture("z.png", 70, 10))});
    engine.RunFrames(30);
    EXPECT_EQ(Keys(), (std::vector<int>{0}));
    EXPECT_EQ((*c->cardImageDictonary)[0].width(), 70);
    EXPECT_EQ(raised, 1);
}

TEST_F(ImageLoading, LoadImageTakesTheEditingScreensTextSet) {
    view->textData.imageList = std::vector<ImageList>{Record(Picture("t.png", 33, 9))};
    // The argument has no effect on the result; the records come from the view's text set, whose
    // only picture is 33 wide.
    c->LoadImage("ignored");
    EXPECT_EQ(c->SlotSprite(0).size.x, 33.0f);
    ASSERT_EQ(c->themeImagePathArray.size(), 1u);
}

TEST_F(ImageLoading, AFarLargerJpegIsDecodedAtAReducedScaleNotBelowTheSlotSize) {
    const std::string big = (dir / "big.jpg").string();
    if (!WriteJpegWithFfmpeg(big, 4000, 4000)) GTEST_SKIP() << "ffmpeg cannot make the JPEG";
    c->LoadLocalImage({Record(big)});
    // 720 x 1280 slots that fill themselves: decoded at 3/8 (1500, the smallest eighth that
    // still covers 1280), then the part the slot shows, at the slot's size.
    EXPECT_EQ(c->SlotSprite(0).size, (kn::Vec2{720.0f, 1280.0f}));
}

}  // namespace
}  // namespace kinora::test
