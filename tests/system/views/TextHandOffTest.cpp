// The editing screen's text button: the texts to the host's text screen, or the in-app editor
// while a background video shows; and the layout restored on leaving the theme.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiText.h"
#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "system/audio/SoundManager.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/host/PluginInterface.h"
#include "system/slideshow/OwnedSprite.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewController.h"
#include "system/views/ViewEditText.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

// Drives the editing screen's text button, and the leaving of transition editing, in a scene built
// by hand with a recording bridge in the host's place. SetUp creates the components the handlers
// reach and joins them by pointer; a test then prepares the slideshow or the video object, calls a
// handler and checks the recorded calls, the flags and the active objects. Whether the video
// object is active decides where the text button leads, so it starts inactive. The layout tests
// first attach the toolbar parts, which the fixture leaves unset, and enter the mode before they
// leave it.
class TextHandOff : public ::testing::Test {
protected:
    // The plugin settings and the recording bridge must carry the same name, or the calls made by
    // PluginInterface would not arrive where the tests look for them.
    static constexpr const char* kBridge = "test.texthandoff.Bridge";
    void SetUp() override {
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        scene.CreateObject("ViewController")->AddComponent<ViewController>();
        kn::GameObject* v = scene.CreateObject("ViewEditText");
        editor = v->AddComponent<ViewEditText>();
        editor->canvas = v->AddComponent<kn::Canvas>();
        editor->canvasGroup = v->AddComponent<kn::CanvasGroup>();
        editor->text_InputField = scene.CreateObject("field", v)->AddComponent<kn::InputField>();
        // The editor starts inactive; the video test expects the text button alone to bring it up.
        v->SetActive(false);

        kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
        screen = s->AddComponent<ViewAniamtionUI>();
        screen->textButton = scene.CreateObject("textButton", s);
        screen->textGUI = scene.CreateObject("textIcon", s)->AddComponent<kn::UiImage>();
        video = scene.CreateObject("VideoPlayer");
        video->SetActive(false);
        screen->videoPlayerObject = video;

        // The effect hangs under the manager and lists one text. That text is the equalizerText
        // the first test expects to be sent.
        kn::GameObject* m = scene.CreateObject("EqualizerManager");
        m->AddComponent<EqualizerManager>();
        kn::GameObject* effect = scene.CreateObject("eq1", m);
        sfx = effect->AddComponent<ParticleSFXUI>();
        eqText = scene.CreateObject("text", effect)->AddComponent<kn::UiText>();
        eqText->text = "Happy birthday";
        sfx->themeTextList.push_back(eqText);

        slideshow = scene.CreateObject("ThemeImageChange")->AddComponent<ThemeImageChange>();
        // One frame runs before a test calls a handler, so what the components do at their start
        // is already behind them.
        engine.Step();
    }
    // Returns the payload of the single hand-off, parsed from the call's last argument. No call,
    // or more than one, is recorded as a failure and gives a null JSON value, so calls[0] is never
    // read from an empty list.
    nlohmann::json Sent() const {
        const auto calls = host.CallsTo("navigateToTextScreen");
        if (calls.size() != 1) {
            ADD_FAILURE() << calls.size() << " calls of navigateToTextScreen";
            return {};
        }
        return nlohmann::json::parse(std::get<std::string>(calls[0].args.back()));
    }

    // Declared before the engine, so it is constructed first and destroyed after it: the bridge
    // outlasts the scene's components.
    kn::RecordingBridge host{kBridge};
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& scene = engine.CreateScene("Theme1");
    // These pointers are borrowed from objects created in the scene; the fixture never deletes
    // them.
    ViewEditText* editor = nullptr;
    ViewAniamtionUI* screen = nullptr;
    kn::GameObject* video = nullptr;
    ParticleSFXUI* sfx = nullptr;
    kn::UiText* eqText = nullptr;
    ThemeImageChange* slideshow = nullptr;
};

TEST_F(TextHandOff, TheTextsGoToTheHostWithRecordsBuiltFromThePathsWhenThereAreNone) {
    slideshow->imageListsData = std::vector<ImageList>{};  // empty counts as none
    slideshow->themeImagePathArray = std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"};
    screen->OnTextSelection();
    EXPECT_EQ(screen->textGUI->color, screen->pinkGUI);
    const nlohmann::json sent = Sent();
    EXPECT_EQ(sent["equalizerText"], "Happy birthday");
    // Asserted and not merely expected, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(sent["imageList"].size(), 2u);
    EXPECT_EQ(sent["imageList"][0]["url"], "/p/a.jpg");
    EXPECT_EQ(sent["imageList"][1]["url"], "/p/b.jpg");
    EXPECT_TRUE(sent["imageList"][1]["text"].is_null()) << "records built from paths carry only the url";
    EXPECT_TRUE(screen->isEqualizerTextEnable);
    EXPECT_EQ(*screen->textData.equalizerText, "Happy birthday") << "the screen keeps what it sent";
}

TEST_F(TextHandOff, RecordsThatExistAreSentAsTheyAreAndAnEffectWithoutTextsSendsAnEmptyText) {
    ImageList r;
    r.url = "/p/a.jpg";
    r.text = "Hello";
    r.fontName = "exo";
    slideshow->imageListsData = std::vector<ImageList>{r};
    // This path differs from the record's url on purpose: if the records were rebuilt from the
    // paths, the url checked below would be /p/other.jpg.
    slideshow->themeImagePathArray = std::vector<std::string>{"/p/other.jpg"};
    // Only the list is emptied; the text object stays in the scene. The empty string expected
    // below therefore shows that the list is what counts.
    sfx->themeTextList.clear();
    screen->OnTextSelection();
    const nlohmann::json sent = Sent();
    EXPECT_EQ(sent["equalizerText"], "");
    ASSERT_EQ(sent["imageList"].size(), 1u);
    EXPECT_EQ(sent["imageList"][0]["url"], "/p/a.jpg");
    EXPECT_EQ(sent["imageList"][0]["text"], "Hello");
    EXPECT_EQ(sent["imageList"][0]["fontName"], "exo");
    EXPECT_TRUE(screen->textButton->activeSelf()) << "no video: the button stays";
}

TEST_F(TextHandOff, WithABackgroundVideoTheInAppEditorOpensAndNothingGoesToTheHost) {
    // The one change from the fixture's state, so the different destination can only come from the
    // video object being active.
    video->SetActive(true);
    screen->OnTextSelection();
    EXPECT_TRUE(editor->IsShown());
    EXPECT_TRUE(host.CallsTo("navigateToTextScreen").empty());
    EXPECT_EQ(screen->textGUI->color, screen->pinkGUI);
}

// Leaving the theme restores the layout but leaves the mode flag, the music and the loop alone.
TEST_F(TextHandOff, HidingTheTransitionObjectsRestoresTheLayoutOnly) {
    // The mode's handlers switch these six objects on and off, so plain objects stand in for the
    // real toolbar parts.
    for (kn::Ref<kn::GameObject>* o : {&screen->leftUI, &screen->rightUI, &screen->saveUI, &screen->closeButton,
                                       &screen->closeTransitionButton, &screen->playButton})
        *o = scene.CreateObject("part", screen->gameObject());
    // The dictionary is optional: emplace makes it present but empty, and the loop fills keys 0
    // and 1. Two pictures are the fewest with which the mode opens.
    slideshow->cardImageDictonary.emplace();
    for (int i = 0; i < 2; ++i) (*slideshow->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(4, 4));
    screen->OnTransitionButtonClick();
    // If the mode had not been entered, the checks below would say nothing about leaving it.
    ASSERT_TRUE(screen->isTransitionEditView);
    screen->HideTransitionUIObjects();
    EXPECT_TRUE(screen->isTransitionEditView) << "the flag is not touched";
    EXPECT_FALSE(slideshow->imageRoutine.IsRunning()) << "the loop is not restarted";
    EXPECT_FALSE(screen->playButton->activeSelf());
    EXPECT_TRUE(screen->closeButton->activeSelf());
    EXPECT_FALSE(screen->closeTransitionButton->activeSelf());
    EXPECT_TRUE(screen->saveUI->activeSelf() && screen->leftUI->activeSelf() && screen->rightUI->activeSelf());
}

// Leaving the theme from transition-editing mode: the normal layout comes back, the music just
// stopped stays stopped, and the mode ends, so the next back key does not go to it.
TEST_F(TextHandOff, LeavingTheThemeInTransitionEditingRestoresTheLayoutAndEndsTheMode) {
    for (kn::Ref<kn::GameObject>* o : {&screen->leftUI, &screen->rightUI, &screen->saveUI, &screen->closeButton,
                                       &screen->closeTransitionButton, &screen->playButton})
        *o = scene.CreateObject("part", screen->gameObject());
    kn::GameObject* sound = scene.CreateObject("SoundManager");
    auto* music = sound->AddComponent<kn::AudioPlayer>();
    sound->AddComponent<SoundManager>()->audioSourceBackground = music;
    // The player is given a clip so that it has something it could play; without one, the check
    // that it is silent would prove nothing.
    music->SetClip(kn::AudioClip::FromMono("song", std::vector<float>(48000, 0.0f)));
    slideshow->cardImageDictonary.emplace();
    for (int i = 0; i < 2; ++i) (*slideshow->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(4, 4));
    // Gives the SoundManager added above its first frame before the mode is entered.
    engine.Step();
    screen->OnTransitionButtonClick();
    ASSERT_TRUE(screen->isTransitionEditView);
    // Hiding the transition objects alone leaves the flag set, as the previous test shows, so this
    // way out has to clear it as well.
    PluginInterface::instance->BackToMainView();
    EXPECT_FALSE(screen->isTransitionEditView);
    EXPECT_FALSE(music->isPlaying()) << "the music is not started again";
    EXPECT_FALSE(slideshow->imageRoutine.IsRunning()) << "nor the slideshow";
    EXPECT_TRUE(screen->closeButton->activeSelf() && screen->leftUI->activeSelf());
    EXPECT_FALSE(screen->playButton->activeSelf() || screen->closeTransitionButton->activeSelf());
}

}  // namespace
}  // namespace kinora
