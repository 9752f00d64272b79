/*
 * Plays a clip at the start, after a delay or repeatedly, with Start making the first play and
 * Update counting down to later ones. When looping is off, the component removes itself after its
 * play.
 */
#include "system/views/SoundPlayTime.h"

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/FrameTime.h"

namespace kinora {

void SoundPlayTime::PlayFromStart() {
    kn::AudioPlayer* player = audioSource.get();
    if (!player) {
        kn::Log::Error("ABC SoundPlayTime: no audio player on " + gameObject()->name());
        return;
    }
    player->Stop();
    player->SetClip(sound01);
    player->Play();
    ++plays_;
}

void SoundPlayTime::Start() {
    loopTime = loopWaitTime;
    audioSource = gameObject()->GetComponent<kn::AudioPlayer>();
    if (!playOnAwake) {
        // With the countdown at 0, only waitTime holds back the first play in Update.
        loopTime = 0.0f;
        return;
    }
    PlayFromStart();
    if (!loopCheck && engine()) {
        removed_ = true;
        engine()->Destroy(this);
    }
}

void SoundPlayTime::Update() {
    if (removed_) return;  // removal takes effect at the end of the frame
    const float dt = static_cast<float>(kn::Time::deltaTime());
    loopTime -= dt;
    timer += dt;
    // The timer is not reset after a play, so waitTime delays only the first one here; after that
    // loopWaitTime sets the spacing.
    if (timer >= waitTime && !flag && loopTime <= 0.0f) {
        PlayFromStart();
        flag = false;
        loopTime = loopWaitTime;
        if (!loopCheck && engine()) {
            removed_ = true;
            engine()->Destroy(this);
        }
    }
}

}  // namespace kinora
