#pragma once
// The engine's music through the sound card (SDL audio). The engine's players stay on the
// frame clock as everywhere else; once a frame the samples the listener heard during that
// frame are queued on the device (AudioFeedPlan keeps the queue short). Without a usable
// device (no audio driver, no card, SDL_AUDIODRIVER=dummy or an unknown name) the preview is
// silent and works the same; the reason is given once. Main thread only.
#include <SDL2/SDL_audio.h>

#include <string>
#include <vector>

#include "desktop/preview/AudioFeedPlan.h"

namespace kinora::desktop {

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // False, with the reason, when no device could be opened; the output then stays silent.
    bool Open(std::string& why);
    bool IsOpen() const { return device_ != 0; }
    // The name of the driver in use ("pulseaudio", "alsa", "dummy"), or empty.
    std::string DriverName() const;

    // After each frame: queues what was heard since the previous call, up to the frame clock's
    // position `clockSeconds` (unscaled seconds, as the players follow it).
    void Feed(double clockSeconds);

private:
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    AudioFeedPlan plan_;
    std::vector<float> left_, right_, interleaved_;
};

}  // namespace kinora::desktop
