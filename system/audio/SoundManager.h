#pragma once
// Owner of the system's one music player, which plays the theme's music and which every
// audio-reactive component measures, and of the shared audio settings. Single instance: a
// second SoundManager object destroys itself when created.
#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Component.h"
#include "system/host/AudioConfigData.h"

namespace kinora {

class SoundManager : public kn::ComponentBase<SoundManager> {
public:
    std::string TypeName() const override { return "SoundManager"; }

    static inline kn::Ref<SoundManager> instance;

    kn::Ref<kn::AudioPlayer> audioSourceBackground;
    // The shared settings record (owned by the scene's settings); not a copy, so slider
    // changes reach every reader.
    AudioConfigData* audioConfigData = nullptr;

    // Mutes the music player exactly when IS_MUSIC (default true) is false.
    void MuteUnMuteBackGround();

protected:
    void Awake() override;
    void Start() override;

private:
    bool duplicate_ = false;  // created while another was the instance: removes itself
};

}  // namespace kinora
