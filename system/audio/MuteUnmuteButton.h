#pragma once
// The speaker button of the editing screen. It keeps the user's sound-off choice in the
// preference store (SND_STATE) and hands it to the host, which applies it; the system's own
// music player is not muted for this choice. Single instance.
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace kinora {

enum class SoundState { on = 0, off = 1 };

class MuteUnmuteButton : public kn::ComponentBase<MuteUnmuteButton> {
public:
    std::string TypeName() const override { return "MuteUnmuteButton"; }

    static inline kn::Ref<MuteUnmuteButton> instance;

    SoundState soundState = SoundState::on;
    kn::Ref<kn::UiImage> soundButtonImage;
    kn::Sprite soundOn;
    kn::Sprite soundOff;

    // The host's volume report: true → sound off, false → on. Stores SND_STATE and updates
    // the picture; tells the host nothing (it reported the change itself).
    void OnUserVolumeUpDown(bool volumeStatus);
    void SetUI();
    // The user's tap: toggles, stores, shows, then tells the host ("setSoundMuteUnMute").
    void OnButtonClick();
    void SetSound();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace kinora
