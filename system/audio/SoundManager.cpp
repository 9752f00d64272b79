#include "system/audio/SoundManager.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"

namespace kinora {

void SoundManager::Awake() {
    if (instance && instance.get() != this) {
        // Outside a frame (a scene being built) the engine destroys at once, which would pull
        // the object away from under the AddComponent still running; then it waits for Start.
        duplicate_ = true;
        if (engine()->InFrame()) engine()->Destroy(gameObject());
        return;
    }
    instance = this;
}

void SoundManager::Start() {
    if (duplicate_) {
        engine()->Destroy(gameObject());
        return;
    }
    kn::EngineSettings& settings = engine()->settings();
    settings.screenNeverSleeps = true;
    settings.multiTouchEnabled = false;
}

void SoundManager::MuteUnMuteBackGround() {
    const bool music = GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, true);
    if (kn::AudioPlayer* player = audioSourceBackground.get()) player->SetMute(!music);
}

}  // namespace kinora
