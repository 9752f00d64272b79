// The image set replaced or dropped while something walks it: the changing loop and a running
// load must neither hang nor touch a map that is gone, and a picture on screen stays alive until
// its slot shows another one.
#include "engine/log/Log.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

class ImageSetReplacement : public SlideshowFixture {
protected:
    void SetUp() override {
        SlideshowFixture::SetUp();
        host->Answer("getDuration", "6");
        token = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ++raised; });
    }
    void TearDown() override {
        ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);
        SlideshowFixture::TearDown();
    }
    // n pictures of widths 10, 11, ... and n records.
    void Images(int n) {
        c->cardImageDictonary.emplace();
        c->imageListsData.emplace();
        for (int i = 0; i < n; ++i) {
            (*c->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(10 + i, 10));
            c->imageListsData->push_back(ImageList{});
        }
    }
    float Width(int slot) const { return c->SlotSprite(slot).size.x; }

    int raised = 0;
    ThemeImagesChanged::Token token = 0;
};

// Each case changes the set 3.95 s into a 3-image loop (delay 2 s), while the loop waits to show
// image 2; the loop then must stop, or go on by key with the GetValideKey fallback.
struct ChangeCase {
    const char* name;
    void (*change)(ThemeImageChange&, const std::string& picture);
    bool stoppedAtOnce;  // the change itself stops the loop
    bool loopKeepsRunning;
    float slot0Width;  // what slot 0 shows 3 s later
    bool toast;        // "Something went wrong" for a missing key
};
void PrintTo(const ChangeCase& k, std::ostream* os) { *os << k.name; }

class LoopOverAChangedSet : public ImageSetReplacement, public ::testing::WithParamInterface<ChangeCase> {
};

TEST_P(LoopOverAChangedSet, NeverHangsNorReadsAGoneMap) {
    const ChangeCase& k = GetParam();
    Images(3);
    c->StartImageChanging();
    engine.RunFor(3.95);  // image 1 shows; the loop wakes at 4 s for image 2
    ASSERT_EQ(Width(0), 11.0f);
    const std::string picture = Picture("new.png", 70, 10);

    kn::LogCapture log;
    k.change(*c, picture);
    EXPECT_EQ(!c->imageRoutine.IsRunning(), k.stoppedAtOnce);
    engine.RunFor(3.0);  // a hang here never returns; a walk past the map's end reads garbage
    EXPECT_EQ(c->imageRoutine.IsRunning(), k.loopKeepsRunning);
    EXPECT_EQ(Width(0), k.slot0Width);
    const auto toasts = host->Toasts();
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Something went wrong") > 0, k.toast);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LoopOverAChangedSet,
    ::testing::Values(
        // A new load stops the loop and restarts it on the new set when it is done.
        ChangeCase{"LoadLocalImage",
                   [](ThemeImageChange& c, const std::string& p) {
                       ImageList record;
                       record.url = p;
                       c.LoadLocalImage({record});
                   },
                   true, false, 70.0f, false},
        ChangeCase{"ResetImagePaths",
                   [](ThemeImageChange& c, const std::string&) { c.ResetImagePaths(); }, true, false,
                   90.0f, false},  // the video placeholder
        // What the theme loading does before a new theme: the map is simply dropped.
        ChangeCase{"MapDropped",
                   [](ThemeImageChange& c, const std::string&) { c.cardImageDictonary.reset(); },
                   false, false, 11.0f, false},
        // Someone swaps in a smaller set behind the loop's back: keys 1 and 2 fall back to 0.
        ChangeCase{"MapReplacedBySmaller",
                   [](ThemeImageChange& c, const std::string&) {
                       c.cardImageDictonary.emplace();
                       (*c.cardImageDictonary)[0] = OwnedSprite::FromImage(kn::Image::Blank(99, 10));
                   },
                   false, true, 99.0f, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageSetReplacement, ResetShowsThePlaceholderThatStays) {
    Images(3);
    c->StartImageChanging();
    engine.RunFor(2.5);
    c->ResetImagePaths();
    engine.RunFor(5.0);
    EXPECT_EQ(c->SlotSprite(0).texture, c->videoDummyImage.texture);
    EXPECT_EQ(c->SlotSprite(0).size, c->videoDummyImage.size);
    EXPECT_FALSE(c->SlotPicture(0));
}

// A load running when the set is dropped ends there: it writes nothing into the gone map (under
// the sanitizers a write would be a use after free), announces nothing and starts no loop.
struct DropCase {
    const char* name;
    void (*drop)(ThemeImageChange&);
    int raised;  // ResetImagePaths announces its own placeholders once
};
void PrintTo(const DropCase& k, std::ostream* os) { *os << k.name; }

class LoadWhileDropped : public ImageSetReplacement, public ::testing::WithParamInterface<DropCase> {
};

TEST_P(LoadWhileDropped, EndsWithoutWritingOrAnnouncing) {
    c->LoadLocalImage({Record(Picture("a.png", 30, 60)), Record(Picture("b.png", 40, 60)),
                       Record(Picture("c.png", 50, 60))});
    engine.Step();  // key 0 is in
    ASSERT_EQ(Keys(), (std::vector<int>{0}));
    GetParam().drop(*c);
    engine.RunFrames(30);
    EXPECT_FALSE(c->cardImageDictonary.has_value());
    EXPECT_FALSE(c->Loading());
    EXPECT_EQ(raised, GetParam().raised) << "the load announced a set it never finished";
    EXPECT_TRUE(host->CallsTo("getDuration").empty()) << "no loop was started";
    EXPECT_FALSE(c->imageRoutine.IsRunning());
    EXPECT_FALSE(loaderUI->activeSelf()) << "the overlay does not stay up over nothing";
}

INSTANTIATE_TEST_SUITE_P(Drops, LoadWhileDropped,
                         ::testing::Values(DropCase{"MapDropped", [](ThemeImageChange& c) { c.cardImageDictonary.reset(); }, 0},
                                           DropCase{"ResetImagePaths", [](ThemeImageChange& c) { c.ResetImagePaths(); }, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

class ShownPictures : public ImageSetReplacement {
protected:
    bool WithGpu() const override { return true; }
    std::array<uint8_t, 4> Centre() {
        kn::Image frame;
        EXPECT_TRUE(ui->ReadCameraImage(*slideshow.camera, frame));
        return frame.Pixel(frame.width / 2, frame.height / 2);
    }
};

TEST_F(ShownPictures, AFailedFirstPathLeavesSlotZeroAsItWas) {
    struct Case {
        const char* name;
        std::string firstPath;
    };
    c->LoadLocalImage({Record(Picture("red.png", 9, 16, {220, 0, 0, 255})), Record(Picture("blue.png", 9, 16, {0, 0, 220, 255}))});
    engine.RunFor(2.5);  // loaded; the loop shows the red picture from the map, faded in
    ASSERT_TRUE(c->imageRoutine.IsRunning());
    const kn::TextureId red = c->SlotSprite(0).texture;
    ASSERT_NEAR(Centre()[0], 220, 2);

    for (const Case& k : {Case{"missing file", (dir / "missing.png").string()}, Case{"empty path", ""}}) {
        kn::LogCapture log;
        c->LoadLocalImage({Record(k.firstPath), Record(Picture("green.png", 9, 16, {0, 220, 0, 255}))});
        engine.RunFrames(3);
        EXPECT_EQ(c->SlotSprite(0).texture, red) << k.name;
        EXPECT_EQ(renderer->State(red), kn::ResourceState::Valid) << k.name << ": the shown texture was freed";
        const auto p = Centre();
        EXPECT_NEAR(p[0], 220, 2) << k.name << ": slot 0 no longer shows its picture";
        EXPECT_EQ(p[1], 0) << k.name;
    }
}

TEST_F(ShownPictures, APictureIsReleasedOnceNoSlotAndNoSetHoldsIt) {
    c->LoadLocalImage({Record(Picture("red.png", 9, 16, {220, 0, 0, 255})), Record(Picture("blue.png", 9, 16, {0, 0, 220, 255}))});
    engine.RunFor(2.5);
    const kn::TextureId red = c->SlotSprite(0).texture;
    c->LoadLocalImage({Record(Picture("green.png", 9, 16, {0, 220, 0, 255}))});
    // The new first picture replaced the red one on screen, and the old set is gone.
    EXPECT_NE(c->SlotSprite(0).texture, red);
    EXPECT_EQ(renderer->State(red), kn::ResourceState::Invalid);
    engine.Step();
    EXPECT_NEAR(Centre()[1], 220, 2);
}

}  // namespace
}  // namespace kinora::test
