#pragma once
// The music player as a scene component: an AudioSource that follows its engine's frame
// clock. Every call first brings the source up to the start of the current frame (unscaled
// time, since music ignores the time scale), so what it reports is the same for every reader
// in a frame, whatever order the components run in, and no per-frame driver is needed.
// Players are heard by one shared listener (what the user hears); ListenerSpectrum is its
// spectrum. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioClipLoader.h"
#include "engine/media/audio/AudioListener.h"
#include "engine/media/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace kn {

class AudioPlayer : public ComponentBase<AudioPlayer> {
public:
    AudioPlayer();
    // A copy (template instantiation) takes the clip and settings, not the playback.
    AudioPlayer(const AudioPlayer& other);
    ~AudioPlayer() override;

    std::string TypeName() const override { return "AudioSource"; }

    void SetClip(std::shared_ptr<const AudioClip> clip);
    // Loads a clip from a path or "file://" address without blocking the frame loop. Once it is
    // decoded (checked each frame) it replaces the current clip and, when `playWhenLoaded`,
    // plays from its start. A file that cannot be decoded is logged at error level and the
    // current music goes on as it was. A later load replaces one still under way.
    std::shared_ptr<AudioClipRequest> LoadClip(std::string_view address, bool playWhenLoaded = true);
    bool isLoading() const { return pending_ != nullptr; }
    const std::shared_ptr<const AudioClip>& clip() const { return source_.Clip(); }

    // Starts the clip from its beginning at the current frame's time.
    void Play();
    void Stop();
    bool isPlaying() const;
    void SetMute(bool mute);
    bool mute() const { return source_.Mute(); }
    void SetVolume(float volume) { source_.SetVolume(volume); }
    float volume() const { return source_.Volume(); }
    void SetLoop(bool loop) { source_.SetLoop(loop); }
    bool loop() const { return source_.Loop(); }
    double time() const;  // seconds into the clip

    // See AudioSource::GetOutputData and OutputSerial (the player brought up to the current
    // frame first).
    void GetOutputData(float* out, int n, int channel) const;
    uint64_t OutputSerial() const;

    // The shared listener's spectrum (see AudioListener::GetSpectrumData), every player
    // brought up to the current frame first.
    static void ListenerSpectrum(float* out, int n, int channel);
    // The most recent `n` samples of `channel` that the shared listener heard (the sum of every
    // player, see AudioListener::GetOutputData), every player brought up to the current frame
    // first: what a sound card plays.
    static void ListenerOutput(float* out, int n, int channel);
    // Makes the listener's transform for `n` bins now, so the first frame does not pay for it.
    static bool PrepareListenerSpectrum(int n) { return Listener().Prepare(n); }

    // Direct access for the desktop audio device and tests.
    AudioSource& source() { return source_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Sync() const;
    static AudioListener& Listener();
    static std::vector<AudioPlayer*>& Players();

    mutable AudioSource source_;
    std::shared_ptr<AudioClipRequest> pending_;
    bool playWhenLoaded_ = false;
};

}  // namespace kn
