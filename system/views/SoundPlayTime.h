#pragma once
// Plays a sound at the start and/or on a timer: with `playOnAwake` at once when the object
// starts; then every frame, once `waitTime` has passed since the start, whenever `loopTime`
// has run out (and `flag` does not hold it back), again from the start, every `loopWaitTime`
// seconds. Without `loopCheck` the component removes itself after its first play. Needs an
// audio player on its object. Times are the frame clock's (scaled) seconds.
#include <memory>
#include <string>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Component.h"

namespace kinora {

class SoundPlayTime : public kn::ComponentBase<SoundPlayTime> {
public:
    std::string TypeName() const override { return "SoundPlayTime"; }

    bool playOnAwake = false;
    bool loopCheck = false;
    float timer = 0.0f;         // seconds since the object started
    float waitTime = 0.0f;      // seconds before the first timed play
    float loopTime = 0.0f;      // seconds left until the next timed play
    float loopWaitTime = 0.0f;  // seconds between timed plays
    bool flag = false;          // holds timed plays back while set; only ever cleared here
    std::shared_ptr<const kn::AudioClip> sound01;
    kn::Ref<kn::AudioPlayer> audioSource;  // the object's own player, taken at the start

    int plays() const { return plays_; }  // how many times it has played the sound

protected:
    void Start() override;
    void Update() override;

private:
    void PlayFromStart();
    bool removed_ = false;
    int plays_ = 0;
};

}  // namespace kinora
