#include "system/audio/SoundManager.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"

namespace kinora {

void SoundManager::Awake() {
    if (instance && instance.get() != this) {
        // Destruction waits for the end of the frame (or the next one): until then this copy
        // does nothing.
        duplicate_ = true;
        engine()->Destroy(gameObject());
        return;
    }
    instance = this;
}

void SoundManager::Start() {
    if (duplicate_) return;
    kn::EngineSettings& settings = engine()->settings();
    settings.screenNeverSleeps = true;
    settings.multiTouchEnabled = false;
}

void SoundManager::MuteUnMuteBackGround() {
    const bool music = GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, true);
    if (kn::AudioPlayer* player = audioSourceBackground.get()) player->SetMute(!music);
}

}  // namespace kinora
