/*
 * Checks when a changing spectrum value counts as a beat, and what the components that react to
 * beats write to a fill, colour, scale or position afterwards. No music is played: a test writes
 * the shared spectrum value and advances a fixed clock by one step, so the expected figures follow
 * from counting frames. A syncer beats when the value crosses its bias in either direction and
 * more than timeStep has passed. The beat starts a timed move towards the beat value, and resting
 * takes over once that move has ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "system/audio/AudioMove.h"
#include "system/audio/AudioSyncColor.h"
#include "system/audio/AudioSyncFill.h"
#include "system/audio/AudioSyncScale.h"
#include "system/audio/AudioSyncer.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

// The base rule alone, counting beats.
class CountingSyncer : public kn::ComponentBase<CountingSyncer, AudioSyncer> {
public:
    int beats = 0;
    void OnBeat() override {
        // The override adds to the base handler instead of replacing it, so the base's own work at
        // a beat still happens.
        AudioSyncer::OnBeat();
        ++beats;
    }
};

// Drives the shared spectrum value frame by frame.
template <double Step>
class SyncerFixture : public test::AudioSceneFixture {
protected:
    SyncerFixture() : AudioSceneFixture(Step) {}
    // The value has to be written before the step, because the syncers read it during that step.
    // An AudioSpectrum component in the scene would publish its own figure over this one, so these
    // tests add none.
    void Frame(float spectrum) {
        AudioSpectrum::spectrumValue = spectrum;
        engine_.Step();
    }
};

using BeatRule60 = SyncerFixture<1.0 / 60.0>;
using BeatRule5 = SyncerFixture<0.2>;
using BeatMove = SyncerFixture<0.1>;

TEST_F(BeatRule60, RisingCrossingBeatsAndAFallingOneTooSoonDoesNot) {
    auto* syncer = scene_->CreateObject("s")->AddComponent<CountingSyncer>();
    syncer->bias = 0.5f;
    syncer->timeStep = 0.1f;
    for (int i = 0; i < 12; ++i) Frame(0.2f);  // the timer passes 0.1 s
    Frame(0.6f);
    EXPECT_EQ(syncer->beats, 1);
    Frame(0.3f);  // 1/60 s after the beat
    EXPECT_EQ(syncer->beats, 1);
}

// One frame here lasts 0.2 s, longer than timeStep, so the time rule is met from one frame to the
// next and the crossings alone decide.
TEST_F(BeatRule5, AFallingCrossingLongEnoughAfterBeatsToo) {
    auto* syncer = scene_->CreateObject("s")->AddComponent<CountingSyncer>();
    syncer->bias = 0.5f;
    syncer->timeStep = 0.1f;
    Frame(0.2f);
    Frame(0.6f);
    EXPECT_EQ(syncer->beats, 1);
    Frame(0.3f);  // 0.2 s after the beat
    EXPECT_EQ(syncer->beats, 2);
    Frame(0.3f);  // no crossing
    EXPECT_EQ(syncer->beats, 2);
}

TEST_F(BeatRule60, NoBeatBeforeTimeStepHasPassedSinceTheStart) {
    auto* syncer = scene_->CreateObject("s")->AddComponent<CountingSyncer>();
    syncer->bias = 0.5f;
    syncer->timeStep = 0.1f;
    Frame(0.6f);  // a crossing from the initial 0, but the timer is still 0
    Frame(0.2f);
    EXPECT_EQ(syncer->beats, 0);
}

TEST_F(BeatMove, TheMoveWritesStartThenFortyThenEightyPercentThenTheTarget) {
    kn::GameObject* object = scene_->CreateObject("fill");
    auto* image = object->AddComponent<kn::UiImage>();
    image->fillAmount = 0.0f;
    auto* fill = object->AddComponent<AudioSyncFill>();
    fill->bias = 0.5f;
    fill->timeToBeat = 0.25f;
    fill->beatValue = 1.0f;
    fill->resetVaule = 0.0f;
    fill->restSmoothTime = 2.0f;  // k = 0.2 at 0.1 s frames
    Frame(0.0f);
    std::vector<float> seen;
    // The value stays at 1.0 from here on, so no second crossing restarts the move. Each frame
    // covers 0.1 / 0.25 = 0.4 of the way, and the third, which would reach 1.2, is held at the
    // target.
    Frame(1.0f);  // the beat: the move writes its start
    seen.push_back(image->fillAmount);
    for (int i = 0; i < 5; ++i) {
        Frame(1.0f);
        seen.push_back(image->fillAmount);
    }
    // start, 40 %, 80 %, target; then the move ends (the frame after reaching it) and the
    // frame after that is the first rest step.
    const std::vector<float> expected = {0.0f, 0.4f, 0.8f, 1.0f, 1.0f, 0.8f};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6) << "frame " << i;
}

TEST_F(BeatMove, ANewBeatRestartsTheMoveFromWhereItGot) {
    kn::GameObject* object = scene_->CreateObject("fill");
    auto* image = object->AddComponent<kn::UiImage>();
    image->fillAmount = 0.0f;
    auto* fill = object->AddComponent<AudioSyncFill>();
    fill->bias = 0.5f;
    fill->timeStep = 0.15f;
    fill->timeToBeat = 0.25f;
    fill->beatValue = 1.0f;
    Frame(0.0f);
    // Two quiet frames let the timer pass 0.15 s, which a single 0.1 s frame could not do, so the
    // rise that follows is a beat.
    Frame(0.0f);
    Frame(1.0f);  // beat: 0
    Frame(1.0f);  // 0.4
    Frame(0.0f);  // falling crossing 0.2 s after: a new move from 0.4
    // The restart writes its own start, so this frame repeats 0.4 where the first move would have
    // gone on to 0.8. The next covers 0.4 of the remaining 0.6, giving 0.64.
    EXPECT_NEAR(image->fillAmount, 0.4f, 1e-6);
    Frame(0.0f);
    EXPECT_NEAR(image->fillAmount, 0.4f + 0.6f * 0.4f, 1e-6);
}

TEST_F(BeatMove, AMoveOfNoDurationJumpsToItsTarget) {
    kn::GameObject* object = scene_->CreateObject("fill");
    auto* image = object->AddComponent<kn::UiImage>();
    image->fillAmount = 0.2f;
    auto* fill = object->AddComponent<AudioSyncFill>();
    fill->bias = 0.5f;
    fill->beatValue = 0.9f;
    Frame(0.0f);
    Frame(1.0f);
    // The target shows in the very frame of the beat, whereas a move with a duration would write
    // its start value first.
    EXPECT_FLOAT_EQ(image->fillAmount, 0.9f);
}

TEST_F(BeatMove, ColourMovesToADrawnBeatColourOrWhite) {
    kn::GameObject* object = scene_->CreateObject("color");
    auto* image = object->AddComponent<kn::UiImage>();
    image->color = kn::Color::Black();
    auto* color = object->AddComponent<AudioSyncColor>();
    color->bias = 0.5f;
    color->timeToBeat = 0.1f;
    Frame(0.0f);
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_EQ(image->color, kn::Color::White());

    // Until now the list was empty, which made white the target. m_randomIndx tells which entry
    // the beat drew, so the check below holds for whichever of the three it was.
    color->beatColors = {kn::Color{1, 0, 0, 1}, kn::Color{0, 1, 0, 1}, kn::Color{0, 0, 1, 1}};
    Frame(1.0f);
    Frame(0.0f);  // falling crossing: a beat
    Frame(0.0f);
    EXPECT_EQ(image->color, color->beatColors[static_cast<size_t>(color->m_randomIndx)]);
}

TEST_F(BeatMove, ColourAndScaleSettleTowardsRest) {
    kn::GameObject* object = scene_->CreateObject("both");
    auto* rect = object->AddComponent<kn::RectTransform>();
    rect->localScale = {2.0f, 2.0f};
    auto* image = object->AddComponent<kn::UiImage>();
    image->color = kn::Color::White();
    auto* color = object->AddComponent<AudioSyncColor>();
    color->restColor = kn::Color::Clear();
    color->restSmoothTime = 5.0f;  // half the way each 0.1 s frame
    color->bias = 10.0f;           // never a beat
    auto* scale = object->AddComponent<AudioSyncScale>();
    scale->restScale = {1, 1, 1};
    scale->restSmoothTime = 5.0f;
    scale->bias = 10.0f;
    // The first frame already takes a rest step: the colour runs 1, 0.5, 0.25 towards clear and
    // the scale 2, 1.5, 1.25 towards 1.
    Frame(0.0f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    EXPECT_FLOAT_EQ(rect->localScale.x, 1.5f);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(image->color.r, 0.25f);
    EXPECT_FLOAT_EQ(rect->localScale.y, 1.25f);
}

TEST_F(BeatMove, ScaleMovesToTheBeatScale) {
    kn::GameObject* object = scene_->CreateObject("scale");
    auto* rect = object->AddComponent<kn::RectTransform>();
    auto* scale = object->AddComponent<AudioSyncScale>();
    scale->bias = 0.5f;
    scale->timeToBeat = 0.2f;
    scale->beatScale = {1.5f, 2.0f, 1.0f};
    Frame(0.0f);
    Frame(1.0f);  // start
    Frame(1.0f);  // half
    EXPECT_FLOAT_EQ(rect->localScale.x, 1.25f);
    Frame(1.0f);
    EXPECT_EQ(rect->localScale, (kn::Vec2{1.5f, 2.0f}));
}

TEST_F(BeatRule60, AudioMoveRestsAtTheSameBlendOfStartAndRestHeight) {
    kn::GameObject* object = scene_->CreateObject("move");
    auto* rect = object->AddComponent<kn::RectTransform>();
    rect->anchoredPosition = {7.0f, 0.0f};
    auto* move = object->AddComponent<AudioMove>();
    move->resetY = 100.0f;
    move->restSmoothTime = 2.0f;
    move->bias = 10.0f;
    // The blend is taken from the starting height each time and does not build up: 2/60 of the way
    // from 0 to 100 is 3.33 in each of the five frames. Easing on from the current height would
    // give about 6.56 in the second.
    for (int i = 0; i < 5; ++i) {
        Frame(0.0f);
        EXPECT_NEAR(rect->anchoredPosition.y, 100.0f * 2.0f / 60.0f, 1e-4);  // ≈ 3.3 every frame
        EXPECT_EQ(rect->anchoredPosition.x, 7.0f);
    }
}

TEST_F(BeatMove, AudioMoveJumpsToTheBeatHeightKeepingX) {
    kn::GameObject* object = scene_->CreateObject("move");
    auto* rect = object->AddComponent<kn::RectTransform>();
    rect->anchoredPosition = {5.0f, 10.0f};
    auto* move = object->AddComponent<AudioMove>();
    move->bias = 0.5f;
    move->timeToBeat = 0.1f;
    move->beatY = 50.0f;
    // The rest height equals the starting height, so resting leaves y at 10 and the change to 50
    // can only come from the beat.
    move->resetY = 10.0f;
    Frame(0.0f);
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_EQ(rect->anchoredPosition, (kn::Vec2{5.0f, 50.0f}));
}

}  // namespace
}  // namespace kinora
