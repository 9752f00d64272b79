// The editing screen's toolbar handlers, sliders and transition-editing mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bridge/Toast.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "system/host/AudioConfigData.h"
#include "system/host/PluginInterface.h"
#include "system/slideshow/OwnedSprite.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

class Toolbar : public ::testing::Test {
protected:
    void SetUp() override {
        kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
        screen = s->AddComponent<ViewAniamtionUI>();
        screen->audioConfigData = &audio;
        for (kn::Ref<kn::GameObject>* o : {&screen->leftUI, &screen->rightUI, &screen->saveUI, &screen->closeButton,
                                           &screen->closeTransitionButton, &screen->playButton})
            *o = scene.CreateObject("part", s);
        screen->transitionsGUI = scene.CreateObject("transitionsIcon", s)->AddComponent<kn::UiImage>();
        screen->framesGUI = scene.CreateObject("framesIcon", s)->AddComponent<kn::UiImage>();
        speed = scene.CreateObject("speed", s)->AddComponent<kn::Slider>();
        beat = scene.CreateObject("beat", s)->AddComponent<kn::Slider>();
        beat->SetRange(0, 1);
        speed->AddHandler(screen, "SetParticleSpeed");
        beat->AddHandler(screen, "SetBeatSenisitivity");
        screen->particleSpeedSlider = speed;
        screen->beatSlider = beat;
        slideshow = scene.CreateObject("ThemeImageChange")->AddComponent<ThemeImageChange>();
        engine.Step();
    }
    void Pictures(int n) {
        slideshow->cardImageDictonary.emplace();
        for (int i = 0; i < n; ++i) (*slideshow->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(4, 4));
    }

    kn::RecordingBridge host{"test.toolbar.Bridge"};
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& scene = engine.CreateScene("Theme1");
    AudioConfigData audio;
    ViewAniamtionUI* screen = nullptr;
    kn::Slider *speed = nullptr, *beat = nullptr;
    ThemeImageChange* slideshow = nullptr;
};

TEST_F(Toolbar, TheTransitionButtonNeedsTwoImages) {
    for (int n : {0, 1}) {
        Pictures(n);
        screen->OnTransitionButtonClick();
        EXPECT_FALSE(screen->isTransitionEditView) << n;
    }
    EXPECT_EQ(host.Toasts(), (std::vector<std::string>{"Select more than one images", "Select more than one images"}));
    EXPECT_EQ(screen->transitionsGUI->color.g, screen->pinkGUI.g) << "highlighted even so";

    Pictures(2);
    screen->OnTransitionButtonClick();
    EXPECT_TRUE(screen->isTransitionEditView);
    EXPECT_TRUE(screen->playButton->activeSelf());
    EXPECT_FALSE(screen->closeButton->activeSelf());
    EXPECT_TRUE(screen->closeTransitionButton->activeSelf());
    EXPECT_FALSE(screen->saveUI->activeSelf());
    EXPECT_FALSE(screen->leftUI->activeSelf());
    EXPECT_FALSE(screen->rightUI->activeSelf());
    EXPECT_FALSE(slideshow->imageRoutine.IsRunning());

    screen->HideTransitionView();
    EXPECT_FALSE(screen->isTransitionEditView);
    EXPECT_FALSE(screen->playButton->activeSelf());
    EXPECT_TRUE(screen->closeButton->activeSelf());
    EXPECT_FALSE(screen->closeTransitionButton->activeSelf());
    EXPECT_TRUE(screen->saveUI->activeSelf() && screen->leftUI->activeSelf() && screen->rightUI->activeSelf());
}

TEST_F(Toolbar, HighlightingASecondIconReturnsTheFirstToWhite) {
    screen->OnFrameButton();
    EXPECT_EQ(screen->framesGUI->color.g, screen->pinkGUI.g);
    Pictures(0);
    screen->OnTransitionButtonClick();
    EXPECT_EQ(screen->framesGUI->color, (kn::Color{1, 1, 1, 1}));
    EXPECT_EQ(screen->transitionsGUI->color.g, screen->pinkGUI.g);
}

TEST_F(Toolbar, SlidersWriteTheSharedAudioSettingsAndTheResetTakesTheThemesValues) {
    audio.particleSpeedMinRange = 1;
    audio.particleSpeedMaxRange = 8;
    speed->SetRange(1, 8);
    speed->SetValue(6);
    EXPECT_FLOAT_EQ(audio.particleDefaultSpeed, 6.0f);
    beat->SetValue(0.25f);
    EXPECT_FLOAT_EQ(audio.audioBeatSensitivty, 0.25f);

    screen->SetUI(true, "0.75", "not a number");
    EXPECT_FLOAT_EQ(beat->value(), 0.75f);
    EXPECT_FLOAT_EQ(speed->value(), 6.0f) << "a text that is no number leaves its slider";

    PluginInterface* plugin = scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(ProjectSettingsData{});
    plugin->pluginResponse.beat = "0.75";  // the slider already reads it: no change, no report
    plugin->pluginResponse.speed = "2";
    screen->ResetAudioData();
    EXPECT_FLOAT_EQ(audio.audioBeatSensitivty, 0.5f);
    EXPECT_FLOAT_EQ(audio.particleDefaultSpeed, 2.0f) << "the slider's change overwrites the default 3";
}

}  // namespace
}  // namespace kinora
