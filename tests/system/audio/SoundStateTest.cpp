/*
 * Runs the mute button and the sound manager in a stepped scene with a bridge that records calls
 * to the host. A change of sound state shows in the stored flag and in the button's picture, and a
 * tap also sends the host a call. Start-up and volume reports coming from the host update the
 * state without calling back. The stored flag has the opposite sense to the sound: true means off.
 * Further tests cover the rule that a second button or manager does not replace the first, and the
 * screen, touch and music settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/ui/Graphic.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "tests/support/RecordingBridge.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

const std::string kBridge = "test.kinora.SoundBridge";
// Appears as activity#7 in the printed calls that the tap test compares, so a change here has to
// be made there too.
constexpr int kActivity = 7;

// The trailing underscore keeps the fixture's name apart from the SoundState enum, which the test
// bodies use for on and off.
class SoundState_ : public test::AudioSceneFixture {
protected:
    void SetUp() override {
        AudioSceneFixture::SetUp();
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{kActivity});
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        // The tests create their RecordingBridge under this same class name, so the calls made
        // through PluginInterface are recorded there.
        settings.pluginClassName = kBridge;
        scene_->CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
    }
    void TearDown() override {
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{});
        AudioSceneFixture::TearDown();
    }
    // The two pictures get different ids, 11 for on and 22 for off, so Picture() tells which one
    // is shown. The fields are filled in after AddComponent, and the tests step the engine once
    // before they check the starting state. image_ follows the newest button: after a second call
    // Picture() no longer reads the first one.
    MuteUnmuteButton* MakeButton() {
        kn::GameObject* object = scene_->CreateObject("MuteButton");
        image_ = object->AddComponent<kn::UiImage>();
        auto* button = object->AddComponent<MuteUnmuteButton>();
        button->soundButtonImage = image_;
        button->soundOn.texture = kn::TextureId{11};
        button->soundOff.texture = kn::TextureId{22};
        return button;
    }
    kn::TextureId Picture() const { return image_->sprite.texture; }
    kn::UiImage* image_ = nullptr;
};

TEST_F(SoundState_, FreshInstallStartsWithSoundOn) {
    kn::RecordingBridge host(kBridge);
    MuteUnmuteButton* button = MakeButton();
    engine_.Step();
    EXPECT_EQ(MuteUnmuteButton::instance.get(), button);
    EXPECT_EQ(button->soundState, SoundState::on);
    EXPECT_TRUE(GamePlayerPrefs::HasKey(ConstantStrings::SND_STATE));
    // The default passed is true, so a false answer has to come from the stored value.
    EXPECT_FALSE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE, true));
    EXPECT_EQ(Picture(), kn::TextureId{11});
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(SoundState_, AStoredVolumeReportStartsWithSoundOffWithoutTellingTheHost) {
    // This key alone decides the starting state here: SND_STATE has not been written yet and is
    // derived from it during the first step.
    GamePlayerPrefs::SetBool("tikvol", true);
    kn::RecordingBridge host(kBridge);
    MuteUnmuteButton* button = MakeButton();
    engine_.Step();
    EXPECT_EQ(button->soundState, SoundState::off);
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE));
    EXPECT_EQ(Picture(), kn::TextureId{22});
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(SoundState_, TapsToggleStoreShowAndTellTheHost) {
    GamePlayerPrefs::SetBool("tikvol", true);
    kn::RecordingBridge host(kBridge);
    MuteUnmuteButton* button = MakeButton();
    engine_.Step();
    button->OnButtonClick();
    EXPECT_EQ(button->soundState, SoundState::on);
    EXPECT_FALSE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE));
    EXPECT_EQ(Picture(), kn::TextureId{11});
    ASSERT_TRUE(engine_.PressControl("MuteButton", "OnButtonClick"));  // the tap, as a script sends it
    EXPECT_EQ(button->soundState, SoundState::off);
    EXPECT_EQ(Picture(), kn::TextureId{22});
    std::vector<std::string> calls;
    for (const auto& call : host.Calls()) calls.push_back(call.Printable());
    // The argument tells whether the sound is muted, not whether it is on. Starting from off, the
    // first tap switches to on and sends False, the second switches back and sends True.
    EXPECT_EQ(calls, (std::vector<std::string>{"setSoundMuteUnMute(activity#7, \"False\")",
                                               "setSoundMuteUnMute(activity#7, \"True\")"}));
}

TEST_F(SoundState_, HostVolumeReportsChangeStateButCallNothing) {
    kn::RecordingBridge host(kBridge);
    MuteUnmuteButton* button = MakeButton();
    engine_.Step();
    // true means sound off, the same sense as the stored flag. The report comes from the host, so
    // a call back would only echo it.
    button->OnUserVolumeUpDown(true);
    EXPECT_EQ(button->soundState, SoundState::off);
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE));
    button->OnUserVolumeUpDown(false);
    EXPECT_EQ(button->soundState, SoundState::on);
    EXPECT_EQ(Picture(), kn::TextureId{11});
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(SoundState_, AFailingHostCallBecomesAToast) {
    kn::RecordingBridge host(kBridge);
    host.Fail("setSoundMuteUnMute", "no audio service");
    MuteUnmuteButton* button = MakeButton();
    engine_.Step();
    button->OnButtonClick();  // must not throw
    EXPECT_EQ(host.Toasts(), std::vector<std::string>{"no audio service"});
    // The sound was on before the tap, so the new state stays in place although the host call
    // failed; it is not rolled back.
    EXPECT_EQ(button->soundState, SoundState::off);
}

TEST_F(SoundState_, ASecondButtonLeavesTheFirstAsInstance) {
    MuteUnmuteButton* first = MakeButton();
    engine_.Step();
    MakeButton();
    // The second button gets its own step, so neither adding it nor starting it up may take over
    // the instance.
    engine_.Step();
    EXPECT_EQ(MuteUnmuteButton::instance.get(), first);
}

TEST_F(SoundState_, ASecondSoundManagerRemovesItself) {
    engine_.Step();
    EXPECT_EQ(SoundManager::instance.get(), sound_);
    kn::GameObject* second = scene_->CreateObject("SoundManager2");
    // The reference turns null once the object is destroyed, which the raw pointer cannot show
    // after the next step.
    kn::Ref<kn::GameObject> secondRef(second);
    second->AddComponent<SoundManager>();
    // Checked before the step as well: the newcomer must not hold the instance even for the time
    // until it is removed.
    EXPECT_EQ(SoundManager::instance.get(), sound_);
    engine_.Step();
    EXPECT_EQ(secondRef, nullptr);
    EXPECT_EQ(SoundManager::instance.get(), sound_);
    EXPECT_NE(scene_->Find("SoundManager"), nullptr);
}

// Creates a second SoundManager during its first Update, as a scene copy made in a frame would.
class Spawner : public kn::ComponentBase<Spawner> {
public:
    kn::Ref<kn::GameObject> spawned;

protected:
    void Update() override {
        if (spawned || done_) return;
        done_ = true;
        kn::GameObject* object = gameObject()->scene()->CreateObject("SoundManager3");
        spawned = object;
        object->AddComponent<SoundManager>();
    }

private:
    // Needed beside spawned, which becomes null again once the new object is destroyed: without
    // this flag each later Update would create another one.
    bool done_ = false;
};

TEST_F(SoundState_, ASecondSoundManagerMadeInAFrameIsGoneByItsEnd) {
    auto* spawner = scene_->CreateObject("spawner")->AddComponent<Spawner>();
    // A single step covers both the creation in Update and the removal, so the extra manager does
    // not last into the next frame.
    engine_.Step();
    EXPECT_EQ(spawner->spawned, nullptr);
    EXPECT_EQ(SoundManager::instance.get(), sound_);
}

TEST_F(SoundState_, SoundManagerKeepsTheScreenOnAndSingleTouch) {
    engine_.Step();
    EXPECT_TRUE(engine_.settings().screenNeverSleeps);
    EXPECT_FALSE(engine_.settings().multiTouchEnabled);
}

TEST_F(SoundState_, BackgroundMusicIsMutedExactlyWhenMusicIsSwitchedOff) {
    engine_.Step();
    sound_->MuteUnMuteBackGround();
    EXPECT_FALSE(player_->mute());  // IS_MUSIC absent: music wanted
    // Mute is the inverse of the preference, and an absent key counts as true. The method is
    // called again after each change to apply it, and the last round shows that muting can be
    // undone.
    GamePlayerPrefs::SetBool(ConstantStrings::IS_MUSIC, false);
    sound_->MuteUnMuteBackGround();
    EXPECT_TRUE(player_->mute());
    GamePlayerPrefs::SetBool(ConstantStrings::IS_MUSIC, true);
    sound_->MuteUnMuteBackGround();
    EXPECT_FALSE(player_->mute());
}

}  // namespace
}  // namespace kinora
