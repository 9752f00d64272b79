// The animation player on the fixed 0.1 s clock: triggers, keyed values with easing, events,
// rest, and what it does with triggers and targets it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

// Answers the clips' "Copy" and "Other" calls, counting them with the frame they came in.
struct Receiver : kn::ComponentBase<Receiver> {
    // Call name paired with the engine's frame count when the handler ran, so a test can check the
    // timing as well as the number.
    std::vector<std::pair<std::string, int64_t>> calls;
    void Awake() override {
        RegisterControlHandler("Copy", [this] { calls.emplace_back("Copy", engine()->time().frameCount); });
        RegisterControlHandler("Other", [this] { calls.emplace_back("Other", engine()->time().frameCount); });
    }
};

// Reads a clip that is expected to be valid. EXPECT is used since gtest's fatal ASSERT macros need
// a function returning void; a clip that fails to read is therefore reported and still returned.
std::shared_ptr<const kn::AnimationClip> Clip(const char* json) {
    std::string error;
    auto clip = kn::AnimationClip::Read(json, "", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Builds rig with the player and a Receiver, its child Box with the animated components, and Box's
// child Layer. Clip paths start below the player's object, so "Box/Layer" reaches Layer from rig.
// Tests fire a trigger, step the engine in frames of 0.1 s and compare the targets with the pose
// left by SetUp.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        kn::GameObject* rig = scene.CreateObject("rig");
        rig->AddComponent<kn::RectTransform>();
        player = rig->AddComponent<kn::AnimationPlayer>();
        receiver = rig->AddComponent<Receiver>();
        kn::GameObject* boxObject = scene.CreateObject("Box", rig);
        box = boxObject->AddComponent<kn::RectTransform>();
        group = boxObject->AddComponent<kn::CanvasGroup>();
        image = boxObject->AddComponent<kn::UiImage>();
        layer = scene.CreateObject("Layer", boxObject);
        // Inactive is Layer's rest state, so it shows both when "move" switches it on and when
        // rest switches it off again.
        layer->SetActive(false);

        auto set = std::make_shared<kn::AnimationClipSet>();
        set->clips = {
            // Box moves right with an in-quad ease and fades; Layer shows from 0.2 s; Copy at the end.
            Clip(R"({"name": "move", "length": 1,
              "tracks": [
                {"path": "Box", "property": "position.x", "keys": [{"t": 0, "v": 0, "ease": "inQuad"}, {"t": 1, "v": 100}]},
                {"path": "Box", "property": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 0.5, "v": 0}]},
                {"path": "Box/Layer", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.2, "v": true}]},
                {"path": "Box", "property": "fillMethod", "keys": [{"t": 0, "v": "radial360"}]},
                {"path": "Box", "property": "fillAmount", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]}],
              "events": [{"t": 0.3, "call": "Other"}, {"t": 1, "call": "Copy"}]})"),
            Clip(R"({"name": "spin", "length": 0.5,
              "tracks": [{"path": "Box", "property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 90}]},
                         {"path": "Nowhere", "property": "alpha", "keys": [{"t": 0, "v": 0}]}],
              "events": [{"t": 0.5, "call": "Copy"}, {"t": 0.5, "call": "Missing"}]})"),
        };
        std::sort(set->clips.begin(), set->clips.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
        player->clips = set;
        // A rest position away from zero tells a return to rest apart from a reset to zero and
        // from the 0 at which "move" starts x.
        box->anchoredPosition = {-5, 7};
        engine.Step();
    }
    int Calls(const std::string& name) const {
        return static_cast<int>(std::count_if(receiver->calls.begin(), receiver->calls.end(),
                                              [&](const auto& c) { return c.first == name; }));
    }

    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    // Initialised from engine, so it must stay declared after it: members are built in declaration
    // order.
    kn::Scene& scene = engine.CreateScene("test");
    kn::AnimationPlayer* player = nullptr;
    Receiver* receiver = nullptr;
    kn::RectTransform* box = nullptr;
    kn::CanvasGroup* group = nullptr;
    kn::UiImage* image = nullptr;
    kn::GameObject* layer = nullptr;
};

TEST_F(Player, ATriggerPlaysItsClipFrameByFrameThenReturnsToRest) {
    ASSERT_TRUE(player->SetTrigger("move"));
    // Time 0 applies at once.
    EXPECT_FLOAT_EQ(box->anchoredPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(box->anchoredPosition.y, 7.0f) << "only x is moved";
    EXPECT_EQ(image->type, kn::ImageType::Filled);
    EXPECT_EQ(image->fillMethod, kn::FillMethod::Radial360);
    EXPECT_FALSE(layer->activeSelf());
    // Fired between frames: the next frame is the clip's first step of 0.1 s.
    const int64_t fired = engine.time().frameCount;
    struct Expect {
        float x, alpha;
        bool layer;
        int others;
    };
    // In-quad squares the progress: at 0.3 s x is 100 * 0.3 * 0.3 = 9. Alpha falls evenly over 0.5
    // s, so there it is 1 - 0.3 / 0.5 = 0.4, and it stays 0 from 0.5 s on. Layer turns on with the
    // second step, at 0.2 s, and Other arrives with the third.
    for (const Expect& e : {Expect{1, 0.8f, false, 0}, Expect{4, 0.6f, true, 0}, Expect{9, 0.4f, true, 1},
                            Expect{16, 0.2f, true, 1}, Expect{25, 0.0f, true, 1}, Expect{36, 0.0f, true, 1}}) {
        engine.Step();
        EXPECT_NEAR(box->anchoredPosition.x, e.x, 1e-3f) << "in-quad at " << player->ClipTime();
        EXPECT_NEAR(group->alpha, e.alpha, 1e-5f) << player->ClipTime();
        EXPECT_EQ(layer->activeSelf(), e.layer) << player->ClipTime();
        EXPECT_EQ(Calls("Other"), e.others) << player->ClipTime();
        EXPECT_TRUE(player->IsPlaying());
    }
    engine.RunFrames(3);  // 0.9 s
    EXPECT_EQ(Calls("Copy"), 0);
    engine.Step();  // 1.0 s: the end values, Copy, then rest, all in this frame
    EXPECT_EQ(Calls("Copy"), 1);
    EXPECT_EQ(receiver->calls.back().second, fired + 10);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(box->anchoredPosition, (kn::Vec2{-5, 7})) << "back to rest";
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(layer->activeSelf());
    // The fill tracks made the image Filled, so the type has to go back along with the amount
    // although no track names it.
    EXPECT_EQ(image->type, kn::ImageType::Simple);
    EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);
    engine.RunFrames(20);
    EXPECT_EQ(Calls("Copy"), 1) << "once";
}

TEST_F(Player, ATriggerWhileAClipPlaysStartsTheNewOneAndTheOldOnesEventsNeverFire) {
    player->SetTrigger("move");
    engine.RunFrames(6);  // 0.5 s into "move"
    ASSERT_GT(box->anchoredPosition.x, 10.0f);
    // The switch happens inside SetTrigger: with no frame stepped in between, move's targets are
    // already back at rest and spin is the current clip.
    player->SetTrigger("spin");
    EXPECT_EQ(player->CurrentClip(), "spin");
    EXPECT_EQ(box->anchoredPosition, (kn::Vec2{-5, 7})) << "what move moved is back";
    EXPECT_FALSE(layer->activeSelf());
    engine.RunFrames(3);
    // Three steps into a 0.5 s turn from 0 to 90, with no ease given: 0.3 / 0.5 * 90 = 54.
    EXPECT_NEAR(box->localRotation, 54.0f, 1e-3f);
    engine.RunFrames(20);
    // Both clips end with Copy, so a count of 2 would mean that move's event had survived the
    // switch.
    EXPECT_EQ(Calls("Copy"), 1) << "spin's, not move's";
    EXPECT_FLOAT_EQ(box->localRotation, 0.0f);

    // The same trigger again restarts its clip from the beginning.
    player->SetTrigger("move");
    engine.RunFrames(4);
    player->SetTrigger("move");
    EXPECT_NEAR(player->ClipTime(), 0.0, 1e-9);
    EXPECT_FLOAT_EQ(box->anchoredPosition.x, 0.0f);
}

TEST_F(Player, AnUnknownTriggerIsLoggedOnceAndChangesNothing) {
    kn::LogCapture log;
    EXPECT_FALSE(player->SetTrigger("nosuch"));
    EXPECT_FALSE(player->SetTrigger("nosuch"));
    EXPECT_FALSE(player->SetTrigger("none"));
    EXPECT_FALSE(player->IsPlaying());
    const auto lines = log.Texts(kn::LogLevel::Warning);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "animation: rig has no clip for the trigger \"nosuch\""), 1);
    // Two warnings for three refused triggers: one for "nosuch", whose repeat adds nothing, and
    // one for "none".
    EXPECT_EQ(lines.size(), 2u);

    // While a clip plays an unknown trigger does not stop it.
    player->SetTrigger("spin");
    player->SetTrigger("nosuch");
    EXPECT_EQ(player->CurrentClip(), "spin");
}

TEST_F(Player, MissingTargetsAndCallsAreLoggedOnceAndTheRestPlays) {
    kn::LogCapture log;
    // Seven frames run past the five that spin lasts, so the first round is over before the second
    // trigger. The second round shows that logging once holds across plays, and that Copy still
    // arrives beside a missing target and an unhandled call.
    for (int round = 0; round < 2; ++round) {
        player->SetTrigger("spin");
        engine.RunFrames(7);
    }
    EXPECT_EQ(Calls("Copy"), 2);
    const auto lines = log.Texts(kn::LogLevel::Warning);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("\"Nowhere\"") != std::string::npos; }), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("\"Missing\"") != std::string::npos; }), 1);
}

TEST_F(Player, DeactivatingThePlayerEndsTheClipAtRestWithoutItsEvents) {
    player->SetTrigger("move");
    engine.RunFrames(5);
    ASSERT_TRUE(layer->activeSelf());
    // The checks follow with no step in between, so ending the clip and restoring its targets has
    // to happen within SetActive.
    player->gameObject()->SetActive(false);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(layer->activeSelf());
    EXPECT_EQ(box->anchoredPosition, (kn::Vec2{-5, 7}));
    player->gameObject()->SetActive(true);
    // Twice the clip's length passes after reactivation, so a clip that resumed would have reached
    // Copy by now.
    engine.RunFrames(20);
    EXPECT_EQ(Calls("Copy"), 0);
}

TEST_F(Player, EventsGoToTheNamedReceiver) {
    kn::GameObject* other = scene.CreateObject("other");
    Receiver* elsewhere = other->AddComponent<Receiver>();
    player->eventReceiver = other;
    player->SetTrigger("spin");
    engine.RunFrames(7);
    // Spin calls Copy and Missing, and Receiver handles only the first, so one entry is expected.
    // In the tests that leave eventReceiver unset, the calls arrive on the player's own object.
    EXPECT_EQ(elsewhere->calls.size(), 1u);
    EXPECT_TRUE(receiver->calls.empty());
}

}  // namespace
