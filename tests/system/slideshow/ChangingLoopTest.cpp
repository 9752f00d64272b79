// The changing loop's start step (first picture and caption,
// the music's length, the 30 s cap, one image stays) and the pictures in turn at `delay`.
#include "engine/log/Log.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

class ChangingLoop : public SlideshowFixture {
protected:
    // The event is static and the handler captures this fixture, so TearDown must unsubscribe it;
    // otherwise a later test would call into a destroyed object.
    void SetUp() override {
        SlideshowFixture::SetUp();
        token = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ++raised; });
    }
    void TearDown() override {
        ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);
        SlideshowFixture::TearDown();
    }
    // n pictures of widths 10, 11, ... with captions "caption 0", "caption 1", ...
    void Images(int n) {
        // Both containers are built anew, so a second call in the same test leaves no pictures or
        // captions from the first.
        c->cardImageDictonary.emplace();
        c->imageListsData.emplace();
        for (int i = 0; i < n; ++i) {
            (*c->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(10 + i, 10));
            ImageList r;
            r.text = "caption " + std::to_string(i);
            r.x = "center";
            r.y = "top";
            c->imageListsData->push_back(r);
        }
    }
    // Reads the picture's index back from its width: picture 2 is 12 wide, and 12 - 10 = 2.
    float Shown() const { return c->SlotSprite(0).size.x - 10.0f; }

    int raised = 0;
    ThemeImagesChanged::Token token = 0;
};

// The cap sets in above 31 s, not above 30. A length of 31 is kept, giving 31 / 2 = 15.5, while
// 31.5 is cut to 30, giving 15. Likewise 60 becomes 30, and 30 / 4 = 7.5.
TEST_F(ChangingLoop, DelayIsTheMusicLengthOverTheImagesCappedAbove31Seconds) {
    struct Case {
        const char* answer;
        int images;
        float delay;
    };
    GamePlayerPrefs::SetString(ConstantStrings::AUD, "/music/song.mp3");
    for (const Case& k : {Case{"60", 4, 7.5f}, Case{"30.5", 2, 15.25f}, Case{"31", 2, 15.5f}, Case{"31.5", 2, 15.0f},
                          Case{"12", 3, 4.0f}}) {
        host->Answer("getDuration", k.answer);
        Images(k.images);
        c->StartImageChanging();
        EXPECT_FLOAT_EQ(c->delay, k.delay) << k.answer;
    }
    ASSERT_FALSE(host->CallsTo("getDuration").empty());
    EXPECT_EQ(host->CallsTo("getDuration").back().Printable(), R"(getDuration("/music/song.mp3"))");
}

TEST_F(ChangingLoop, OneImageShowsItsPictureAndCaptionThenEnds) {
    host->Answer("getDuration", "10");
    Images(1);
    c->StartImageChanging();
    EXPECT_EQ(Shown(), 0.0f);
    EXPECT_EQ(slideshow.caption0->themeText->text, "caption 0");
    EXPECT_TRUE(slideshow.caption0->themeText->gameObject()->activeSelf());
    EXPECT_FALSE(c->imageRoutine.IsRunning());
    // Twice the music's length passes, yet the event is never raised: a single picture is shown
    // without counting as a change.
    engine.RunFor(20);
    EXPECT_EQ(raised, 0);
}

// The first picture is shown even though "unknown" gives no usable length; only the loop is given
// up, with an error logged.
TEST_F(ChangingLoop, NoLengthFromTheHostKeepsTheFirstPicture) {
    host->Answer("getDuration", "unknown");
    Images(3);
    kn::LogCapture log;
    c->StartImageChanging();
    engine.RunFor(5);
    EXPECT_EQ(Shown(), 0.0f);
    EXPECT_FALSE(c->imageRoutine.IsRunning());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "ThemeImageChange: no music length"));
}

// 6 s over 3 pictures is 2 s each. The checks fall at about 1.9, 2.1, 4.1 and 6.1 s, just before
// the first change and just after each one.
TEST_F(ChangingLoop, PicturesFollowEachOtherAtTheDelayAndWrapAround) {
    host->Answer("getDuration", "6");
    Images(3);
    c->StartImageChanging();  // between frames, at t = 1/60
    EXPECT_EQ(Shown(), 0.0f);
    EXPECT_EQ(raised, 1);
    engine.RunFor(1.9);
    EXPECT_EQ(Shown(), 0.0f);
    engine.RunFor(0.2);
    EXPECT_EQ(Shown(), 1.0f);
    EXPECT_EQ(slideshow.caption0->themeText->text, "caption 1");
    engine.RunFor(2.0);
    EXPECT_EQ(Shown(), 2.0f);
    engine.RunFor(2.0);
    EXPECT_EQ(Shown(), 0.0f) << "wrapped around";
    // One for the start and one for each of the three changes, including the wrap.
    EXPECT_EQ(raised, 4);

    c->StopImageChanging();
    // Two more changes would fall in these 4 s if the routine were still running.
    engine.RunFor(4.0);
    EXPECT_EQ(raised, 4);
}

// The caption error for record 1 is caught and logged with its index, and the picture still
// changes. With 4 / 2 = 2 s each, the loop is back at picture 0 after 4.1 s.
TEST_F(ChangingLoop, ABadFontNameInOneRecordDoesNotStopTheLoop) {
    host->Answer("getDuration", "4");
    Images(2);
    (*c->imageListsData)[1].fontName = "Exo";
    kn::LogCapture log;
    c->StartImageChanging();
    engine.RunFor(2.1);
    EXPECT_EQ(Shown(), 1.0f);
    engine.RunFor(2.0);
    EXPECT_EQ(Shown(), 0.0f);
    EXPECT_TRUE(c->imageRoutine.IsRunning());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "ThemeImageChange: caption 1: "));
}

}  // namespace
}  // namespace kinora::test
