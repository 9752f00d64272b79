/*
 * Keeps the sound state, its stored preference and the button picture in step. Changes come from
 * the user's tap or from OnUserVolumeUpDown, which Start also uses to set the first state; only
 * the tap goes on to notify the host through PluginInterface.
 */
#include "system/audio/MuteUnmuteButton.h"

#include "engine/log/Log.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"

namespace kinora {

void MuteUnmuteButton::Awake() {
    // The first button to wake stays the instance while it exists; a later one still works but
    // doesn't replace it.
    if (!instance) instance = this;
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void MuteUnmuteButton::Start() {
    soundState = SoundState::on;
    // True means sound off, so a missing key starts with the sound on.
    OnUserVolumeUpDown(GamePlayerPrefs::GetBool("tikvol", false));
}

void MuteUnmuteButton::OnUserVolumeUpDown(bool volumeStatus) {
    soundState = volumeStatus ? SoundState::off : SoundState::on;
    GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, volumeStatus);
    SetUI();
}

void MuteUnmuteButton::SetUI() {
    // Without an image only the picture is skipped; the state and preference have already changed.
    if (kn::UiImage* image = soundButtonImage.get()) image->sprite = soundState == SoundState::off ? soundOff : soundOn;
}

void MuteUnmuteButton::OnButtonClick() {
    if (soundState == SoundState::off) {
        soundState = SoundState::on;
        GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, false);
    } else {
        soundState = SoundState::off;
        GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, true);
    }
    SetUI();
    // Comes after the preference is stored, because the plugin call takes no argument and passes
    // on the stored value.
    SetSound();
}

void MuteUnmuteButton::SetSound() {
    // PluginInterface writes SND_STATE as "True" or "False" and shows a failure as a toast.
    if (PluginInterface* plugin = PluginInterface::instance.get()) {
        plugin->MuteUnMuteSystemSound();
    } else {
        kn::Log::Error("MuteUnmuteButton: no PluginInterface in the scene; the host was not told the sound state");
    }
}

}  // namespace kinora
