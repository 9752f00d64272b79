/*
 * Checks what the level-driven components do to a transform, image or particle emitter when the
 * music is silent, loud, in between or has no player. A constant signal gives a known level, the
 * components turn it into t between their MinRMS and MaxRMS, and each maps t onto its own
 * property, so the expected figures can be worked out by hand. Frames have to run after the music
 * starts, or the meters would still hold samples from before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "system/audio/AudioColor.h"
#include "system/audio/AudioRoate.h"
#include "system/audio/AudioScaleEffect.h"
#include "system/audio/FilledScaleEffect.h"
#include "system/audio/SoundPS.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

class AudioVisuals : public test::AudioSceneFixture {
protected:
    kn::GameObject* Ui(const char* name) {
        kn::GameObject* object = scene_->CreateObject(name);
        object->AddComponent<kn::RectTransform>();
        return object;
    }
    // Loud: a constant 1.0 gives level √0.1 ≈ 0.32, above MaxRMS, so t = 1.
    void Loud() { PlayConstant(1.0f, 1.0f); }
    // Silence is a playing clip of zeros, so the components still have a player to measure; a
    // missing player is a different case with other results.
    void Silent() { PlayConstant(0.0f, 0.0f); }
};

TEST_F(AudioVisuals, SilenceLeavesEveryVisualAtRest) {
    kn::GameObject* colorObject = Ui("color");
    auto* colorImage = colorObject->AddComponent<kn::UiImage>();
    colorImage->color = {0.2f, 0.3f, 0.4f, 1.0f};
    auto* color = colorObject->AddComponent<AudioColor>();
    color->gradient1 = Gradient({{kn::Color{1, 0, 0, 1}, 0}, {kn::Color{0, 0, 1, 1}, 1}}, {});
    kn::GameObject* spinObject = Ui("spin");
    spinObject->AddComponent<AudioRoate>();
    kn::GameObject* scaleObject = Ui("scale");
    auto* scale = scaleObject->AddComponent<AudioScaleEffect>();
    scale->startScale = {2, 3, 1};
    scale->initFill = 1;
    kn::GameObject* fillObject = Ui("fill");
    // Starts away from 0.1, so the 0.1 read after the silence must have been written by the
    // effect.
    fillObject->AddComponent<kn::UiImage>()->fillAmount = 0.7f;
    fillObject->AddComponent<FilledScaleEffect>();
    kn::GameObject* sparks = scene_->CreateObject("sparks");
    sparks->AddComponent<kn::ParticleSystem>();
    sparks->AddComponent<SoundPS>();

    Silent();
    engine_.RunFrames(60);
    // With t = 0 the blend towards the red-to-blue palette has not moved the image from its
    // starting colour.
    EXPECT_EQ(colorImage->color, (kn::Color{0.2f, 0.3f, 0.4f, 1.0f}));
    // 0.1 turns a second, clockwise: 60 frames of 1/60 s turn it by −36°.
    EXPECT_NEAR(spinObject->GetComponent<kn::RectTransform>()->localRotation, -36.0f, 1e-3);
    EXPECT_EQ(scaleObject->GetComponent<kn::RectTransform>()->localScale, (kn::Vec2{2, 3}));
    EXPECT_FLOAT_EQ(fillObject->GetComponent<kn::UiImage>()->fillAmount, 0.1f);
    EXPECT_FLOAT_EQ(sparks->GetComponent<kn::ParticleSystem>()->emitter().SimulationSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(sparks->GetComponent<SoundPS>()->CurrentSpeed, 0.2f);
}

TEST_F(AudioVisuals, FullLevelDrivesEachVisualToItsTop) {
    kn::GameObject* spinObject = Ui("spin");
    auto* spin = spinObject->AddComponent<AudioRoate>();
    kn::GameObject* scaleObject = Ui("scale");
    auto* scale = scaleObject->AddComponent<AudioScaleEffect>();
    scale->Axis = {1, 0, 0};
    scale->initFill = 2;
    kn::GameObject* fillObject = Ui("fill");
    fillObject->AddComponent<kn::UiImage>()->fillAmount = 1.0f;
    fillObject->AddComponent<FilledScaleEffect>();
    kn::GameObject* sparks = scene_->CreateObject("sparks");
    sparks->AddComponent<kn::ParticleSystem>();
    sparks->AddComponent<SoundPS>();

    Loud();
    Warm();
    EXPECT_FLOAT_EQ(spin->speed, 0.59f);  // 0.1 + 4.9 × initSpeed 0.1
    const float before = spinObject->GetComponent<kn::RectTransform>()->localRotation;
    engine_.Step();
    EXPECT_NEAR(spinObject->GetComponent<kn::RectTransform>()->localRotation - before, -360.0f * 0.59f / 60.0f, 1e-3);
    EXPECT_FLOAT_EQ(scale->drivenValue, 2.0f);
    // Axis picks the direction that grows: x is 1 + 1 × 2 = 3, while y keeps its 1.
    EXPECT_EQ(scaleObject->GetComponent<kn::RectTransform>()->localScale, (kn::Vec2{3, 1}));
    EXPECT_FLOAT_EQ(fillObject->GetComponent<kn::UiImage>()->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(sparks->GetComponent<kn::ParticleSystem>()->emitter().SimulationSpeed(), 3.0f);
    // The setting is read again by a running component: at t = 1 the speed goes from 3 to the new
    // 7 within one step.
    config_.particleDefaultSpeed = 7;  // the particle-speed slider
    engine_.Step();
    EXPECT_FLOAT_EQ(sparks->GetComponent<kn::ParticleSystem>()->emitter().SimulationSpeed(), 7.0f);
}

TEST_F(AudioVisuals, CurrentRmsIsWrittenOnlyWhenAskedAndNeverByAudioColor) {
    auto* spin = Ui("spin")->AddComponent<AudioRoate>();
    auto* quiet = Ui("quiet")->AddComponent<AudioRoate>();
    quiet->DebugRMS = false;
    kn::GameObject* colorObject = Ui("color");
    colorObject->AddComponent<kn::UiImage>();
    auto* color = colorObject->AddComponent<AudioColor>();
    PlayConstant(0.5f, 0.5f);
    Warm();
    // The level is about 0.158 for all three, and only the spinner whose DebugRMS was not switched
    // off records it.
    EXPECT_NEAR(spin->CurrentRMS, std::sqrt(0.025f), 1e-5);
    EXPECT_EQ(quiet->CurrentRMS, 0.0f);
    EXPECT_EQ(color->CurrentRMS, 0.0f);
}

TEST_F(AudioVisuals, AudioColorDrawsSevenOfItsEightPaletteColours) {
    kn::GameObject* object = Ui("color");
    auto* image = object->AddComponent<kn::UiImage>();
    image->color = kn::Color::Black();
    auto* color = object->AddComponent<AudioColor>();
    // Grey levels k × 0.125 in the palette, so a shown colour names its index.
    color->gradient1 = Gradient({{kn::Color{0, 0, 0, 1}, 0}, {kn::Color{1, 1, 1, 1}, 1}}, {{1.0f, 0}, {1.0f, 1}});
    Loud();
    Warm();
    std::set<int> drawn;
    // 300 frames are 5 s, within the 10 s of music, and enough that an even draw among seven would
    // almost surely show each of them. Index 7 exists in the palette, at 0.875, but is not drawn.
    for (int frame = 0; frame < 300; ++frame) {
        engine_.Step();
        EXPECT_EQ(image->color, color->randomColor);  // t = 1: the drawn colour itself
        drawn.insert(static_cast<int>(std::lround(image->color.r / 0.125f)));
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(color->color1[7].r, 0.875f);
}

TEST_F(AudioVisuals, AudioColorBlendsFromItsStartingColour) {
    kn::GameObject* object = Ui("color");
    auto* image = object->AddComponent<kn::UiImage>();
    image->color = {0, 0, 0, 0};
    auto* color = object->AddComponent<AudioColor>();
    color->MinRMS = 0.0f;
    color->MaxRMS = 0.2f;
    PlayConstant(0.5f, 0.5f);  // level √0.025 ≈ 0.158: t ≈ 0.79
    Warm();
    // The blend starts from the original colour in every frame, so the result is t itself.
    // Blending on from the current colour would compound, and two frames at 0.79 would already
    // stand near 0.96.
    const float t = std::sqrt(0.025f) / 0.2f;
    // The default gradient is white: the image is t of the way from clear black to white.
    EXPECT_NEAR(image->color.r, t, 1e-4);
    EXPECT_NEAR(image->color.a, t, 1e-4);
}

TEST_F(AudioVisuals, FilledScaleEffectWithoutAnImageDoesNothing) {
    auto* effect = Ui("fill")->AddComponent<FilledScaleEffect>();
    Loud();
    Warm();
    // The music is loud, so the zero means that not even the level is recorded when there is no
    // image to fill.
    EXPECT_EQ(effect->CurrentRMS, 0.0f);
}

TEST_F(AudioVisuals, WithoutAMusicPlayerScaleAndParticlesAreLeftAlone) {
    // Cleared before the components are added, so that they start without a player.
    sound_->audioSourceBackground = nullptr;
    kn::GameObject* scaleObject = Ui("scale");
    auto* scale = scaleObject->AddComponent<AudioScaleEffect>();
    scale->startScale = {2, 2, 2};
    kn::GameObject* sparks = scene_->CreateObject("sparks");
    auto* system = sparks->AddComponent<kn::ParticleSystem>();
    system->emitter().SetSimulationSpeed(1.5f);
    sparks->AddComponent<SoundPS>();
    engine_.RunFrames(3);
    // The scale shows startScale with no driven part added, and the emitter keeps the 1.5 set
    // above, where silence with a player would have brought it to 0.2.
    EXPECT_EQ(scaleObject->GetComponent<kn::RectTransform>()->localScale, (kn::Vec2{2, 2}));
    EXPECT_FLOAT_EQ(system->emitter().SimulationSpeed(), 1.5f);
}

}  // namespace
}  // namespace kinora
