#pragma once
// Spins its object clockwise about z at a rate that follows the music: `speed` turns a
// second, from 0.1 in silence up to 0.1 + 4.9 × initSpeed at full level.
#include "system/audio/AudioLevelMeter.h"

namespace kinora {

class AudioRoate : public kn::ComponentBase<AudioRoate, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "AudioRoate"; }

    float speed = 0.1f;  // authored gain before the first frame; the turn rate afterwards
    float initSpeed = 0.0f;

protected:
    void StartMeter() override;
    void Update() override;
};

}  // namespace kinora
