// The changing loop with transitions on the fixed clock (60 frames a second): when the triggers
// fire, what the slots show around them, the fade when no transition is selected, the
// per-image list and its clamp, the one-pass preview, and the end-of-transition copy.
#include <algorithm>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/ui/UiText.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Trigger {
    double at;  // seconds after the loop started
    std::string name;
};

class TransitionLoop : public SlideshowFixture {
protected:
    void SetUp() override {
        SlideshowFixture::SetUp();
        token = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ++raised; });
        // Three short clips that only call Copy at their end, so the tests see the loop's
        // triggers and the copy, not the look of a transition.
        auto set = std::make_shared<kn::AnimationClipSet>();
        for (const char* name : {"ta", "tb", "tc"}) {
            std::string error;
            auto clip = kn::AnimationClip::Read(std::string(R"({"name": ")") + name +
                                                    R"(", "length": 0.5, "events": [{"t": 0.5, "call": "Copy"}]})",
                                                "", error);
            ASSERT_TRUE(clip) << error;
            set->clips.push_back(clip);
        }
        slideshow.animator->clips = set;
        GamePlayerPrefs::SetString(ConstantStrings::AUD, "/music/song.mp3");
    }
    void TearDown() override {
        ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);
        SlideshowFixture::TearDown();
    }
    // n pictures of widths 10, 11, ... with records "caption 0", "caption 1", ...
    void Images(int n) {
        c->cardImageDictonary.emplace();
        c->imageListsData.emplace();
        for (int i = 0; i < n; ++i) {
            (*c->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(10 + i, 10));
            ImageList r;
            r.text = "caption " + std::to_string(i);
            r.fontColor = i % 2 ? "#FF0000" : "#00FF00";
            r.fontName = i % 2 ? "satisfy" : "exo";
            r.fontSize = std::to_string(30 + i);
            r.x = "center";
            r.y = i % 2 ? "top" : "bottom";
            c->imageListsData->push_back(r);
        }
    }
    int Shown(int slot) const { return static_cast<int>(c->SlotSprite(slot).size.x) - 10; }
    void Transitions(std::vector<std::string> list, std::string current = "ta") {
        slideshow.transitions->currentTransition = std::move(current);
        slideshow.transitions->transitionData = std::move(list);
    }
    // Steps the frames up to `seconds` on (times counted from `from`), noting every clip the player starts (it is at time 0
    // in the frame its trigger fired).
    std::vector<Trigger> Run(double seconds, double from) {
        std::vector<Trigger> out;
        const double until = engine.time().time + seconds;
        while (engine.time().time + kFrame <= until + 1e-9) {
            engine.Step();
            if (slideshow.animator->IsPlaying() && slideshow.animator->ClipTime() == 0.0)
                out.push_back({engine.time().time - from, std::string(slideshow.animator->CurrentClip())});
        }
        return out;
    }
    void StartLoop() {
        c->StartImageChanging();
        start = engine.time().time;  // between frames: the last frame's time
    }

    double start = 0.0;
    int raised = 0;
    ThemeImagesChanged::Token token = 0;
};

// A timed wait resumes in the first frame at or past its seconds; a loop started between frames
// counts from the frame before: so each trigger lands within one frame after its mark.
void ExpectAt(const Trigger& t, double at, const std::string& name) {
    EXPECT_EQ(t.name, name) << "at " << t.at;
    EXPECT_GE(t.at, at - 1e-6) << t.name;
    EXPECT_LE(t.at, at + kFrame + 1e-6) << t.name;
}

TEST_F(TransitionLoop, ThreeImagesTriggerAtD2D3DAndRestartAt4DPlusAFrame) {
    host->Answer("getDuration", "6");  // d = 2 s
    Images(3);
    Transitions({"ta", "tb", "tc"});
    StartLoop();
    EXPECT_EQ(Shown(0), 0);
    EXPECT_EQ(Shown(1), 1);
    EXPECT_EQ(slideshow.caption0->themeText->text, "caption 0");
    EXPECT_EQ(slideshow.caption1->themeText->text, "caption 1");
    EXPECT_EQ(c->currentData.value().text, "caption 1");
    EXPECT_EQ(raised, 0) << "only a copy announces a new front picture";

    std::vector<Trigger> triggers = Run(1.99, start);
    EXPECT_TRUE(triggers.empty()) << "the first image waits a whole delay first";
    triggers = Run(0.6, start);
    ASSERT_EQ(triggers.size(), 1u);
    ExpectAt(triggers[0], 2.0, "ta");
    EXPECT_EQ(Shown(0), 1) << "copied forward at the clip's end";
    EXPECT_EQ(raised, 1);

    triggers = Run(1.5, start);  // to 4.09 s
    ASSERT_EQ(triggers.size(), 1u);
    ExpectAt(triggers[0], 4.0, "tb");
    EXPECT_EQ(Shown(1), 2);
    EXPECT_EQ(c->currentData.value().text, "caption 2");

    triggers = Run(4.0, start);  // to 8.09 s
    ASSERT_EQ(triggers.size(), 1u);
    ExpectAt(triggers[0], 6.0, "tc");
    // 6 s + 2 s: the step past the last image waits a frame, then starts over at picture 0.
    EXPECT_EQ(Shown(0), 0);
    EXPECT_EQ(Shown(1), 1);
    EXPECT_EQ(slideshow.caption0->themeText->text, "caption 0");

    triggers = Run(2.2, start);  // to 10.3 s
    ASSERT_EQ(triggers.size(), 1u);
    ExpectAt(triggers[0], 10.0 + kFrame, "ta");
    EXPECT_EQ(host->CallsTo("getDuration").size(), 1u) << "the length is asked once a start";
}

TEST_F(TransitionLoop, WithoutATransitionEachImageFadesInAndIsAnnouncedOnce) {
    host->Answer("getDuration", "9");  // d = 3 s
    Images(3);
    Transitions({"ta", "tb", "tc"}, "none");
    kn::CanvasGroup* group = c->imageCanvasGroup.get();
    ASSERT_NE(group, nullptr);
    StartLoop();
    EXPECT_EQ(Shown(0), 0);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(raised, 1);
    Run(1.0, start);
    EXPECT_NEAR(group->alpha, 0.75f, 0.03f) << "out-quad at half of the 2 s";
    Run(1.05, start);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    const auto triggers = Run(6.9, start);  // to ~8.95 s: images 1 and 2
    EXPECT_TRUE(triggers.empty()) << "no trigger fires without a transition";
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(Shown(0), 2);
    Run(0.1, start);  // 9 s + a frame: picture 0 again, from transparent
    EXPECT_EQ(Shown(0), 0);
    EXPECT_LT(group->alpha, 0.1f);
    EXPECT_EQ(raised, 4);
}

TEST_F(TransitionLoop, AShortListIsClampedToItsLastEntry) {
    host->Answer("getDuration", "8");  // 4 images, d = 2 s
    Images(4);
    Transitions({"ta", "tb"});
    StartLoop();
    const auto triggers = Run(8.5, start);
    ASSERT_EQ(triggers.size(), 4u);
    ExpectAt(triggers[0], 2.0, "ta");
    ExpectAt(triggers[1], 4.0, "tb");
    ExpectAt(triggers[2], 6.0, "tb");
    ExpectAt(triggers[3], 8.0, "tb");
}

TEST_F(TransitionLoop, WhileAVideoBackgroundShowsTheLoopEndsAtOnceAndTouchesNothing) {
    host->Answer("getDuration", "6");
    Images(3);
    Transitions({"ta", "tb", "tc"});
    kn::GameObject* video = scene.CreateObject("VideoPlayer");
    c->videoPlayerObject = video;
    const kn::Sprite before = c->SlotSprite(0);
    StartLoop();
    EXPECT_FALSE(c->imageRoutine.IsRunning());
    EXPECT_EQ(c->SlotSprite(0).texture, before.texture);
    EXPECT_EQ(c->SlotSprite(0).size, before.size);
    EXPECT_TRUE(host->CallsTo("getDuration").empty());
    video->SetActive(false);  // hidden again: the loop runs
    StartLoop();
    EXPECT_TRUE(c->imageRoutine.IsRunning());
}

TEST_F(TransitionLoop, CopyAfterPictureTwoToThreeLeavesThreeInBothSlotsWithItsCaption) {
    host->Answer("getDuration", "8");  // 4 images, d = 2 s
    Images(4);
    Transitions({"ta", "tb", "tc", "ta"});
    StartLoop();
    Run(5.9, start);  // picture 2 in front since the copy after 4 s
    ASSERT_EQ(Shown(0), 1 + 1);
    const int before = raised;
    auto triggers = Run(0.2, start);  // 6 s: slot 1 gets picture 3, the trigger fires
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(Shown(1), 3);
    EXPECT_EQ(raised, before) << "not yet";
    Run(0.5, start);  // the clip's end
    EXPECT_EQ(raised, before + 1) << "once, by the copy";
    EXPECT_EQ(Shown(0), 3);
    EXPECT_EQ(Shown(1), 3);
    const kn::UiText& caption = *slideshow.caption0->themeText;
    EXPECT_EQ(caption.text, "caption 3");
    const kn::UiText& styled = *slideshow.caption1->themeText;  // styled from record 3 by the loop
    EXPECT_EQ(caption.fontName, "satisfy");
    EXPECT_FLOAT_EQ(caption.fontSize, styled.fontSize);
    EXPECT_NE(caption.fontSize, 0.0f);
    EXPECT_EQ(caption.color.r, 1.0f);
    EXPECT_EQ(caption.color.g, 0.0f);
}

TEST_F(TransitionLoop, ThePreviewFiresAt246AndShowsThePlayButtonAFrameAfter8) {
    Images(3);
    Transitions({"ta", "tb", "tc"});
    kn::GameObject* button = scene.CreateObject("PlayButton");
    button->SetActive(false);
    c->transitionPlayButton = button;
    c->StartSingleImageLoop();
    start = engine.time().time;
    EXPECT_EQ(Shown(0), 0);
    EXPECT_EQ(Shown(1), 1);
    std::vector<Trigger> triggers = Run(7.9, start);
    ASSERT_EQ(triggers.size(), 3u);
    ExpectAt(triggers[0], 2.0, "ta");
    ExpectAt(triggers[1], 4.0, "tb");
    ExpectAt(triggers[2], 6.0, "tc");
    EXPECT_EQ(Shown(1), 0) << "after the last image comes picture 0";
    EXPECT_FALSE(button->activeSelf());
    Run(0.1, start);  // 8 s: the last wait ends
    EXPECT_FALSE(button->activeSelf()) << "one frame later";
    engine.Step();
    EXPECT_TRUE(button->activeSelf());
    EXPECT_FALSE(c->singleImageTransition.IsRunning());
    EXPECT_TRUE(host->CallsTo("getDuration").empty()) << "the preview has its own pace";
}

TEST_F(TransitionLoop, TriggerNamesAreReadAsKeysAndAnUnknownOneIsLoggedOnce) {
    host->Answer("getDuration", "4");  // 2 images, d = 2 s
    Images(2);
    Transitions({"TA", "nosuch"});
    kn::LogCapture log;
    StartLoop();
    auto triggers = Run(8.5, start);
    ASSERT_FALSE(triggers.empty());
    EXPECT_EQ(triggers[0].name, "ta");
    const auto lines = log.Texts(kn::LogLevel::Warning);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("\"nosuch\"") != std::string::npos; }),
              1);
    EXPECT_TRUE(c->imageRoutine.IsRunning()) << "the loop goes on; the picture changes at the next step";
}

}  // namespace
}  // namespace kinora::test
