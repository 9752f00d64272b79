#pragma once
// The music player. It produces output on demand rather than on its own clock: each frame the
// engine calls AdvanceTo with the frame clock's position in output frames (kAudioOutputRate a
// second), and the player plays exactly the frames between the previous position and that one.
// Because the position is absolute, rounding never accumulates into drift.
//
// What it played (after volume and mute) is kept per channel for GetOutputData and for the
// listener's spectrum. Everything here runs on the main thread. Pull() is the seam for a
// real audio device: a device callback may pull frames instead of the frame loop advancing,
// but it then runs on the device's thread and every other call must hold the device lock
// (SDL_LockAudioDevice) while the device is open.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/audio/AudioClip.h"

namespace kn {

class AudioListener;

class AudioSource {
public:
    // Output frames remembered per channel: enough for an 8192-bin spectrum (2 · 8192 frames).
    static constexpr int kHistoryFrames = 16384;

    AudioSource();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Replacing the clip stops playback.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }

    // Plays the clip from its first frame (restarts when already playing). The remembered
    // output is cleared, so output reads before the start are zeros. Without a clip, or with
    // an empty one, nothing plays.
    void Play();
    // Stops and rewinds; output reads are zeros until the next Play.
    void Stop();
    bool IsPlaying() const { return playing_; }

    // A muted player keeps its position but produces zeros.
    void SetMute(bool mute) { mute_ = mute; }
    bool Mute() const { return mute_; }
    // Gain applied to the samples as they are played, clamped to 0 … 1. Default 1.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    // A looping clip starts over at its end; otherwise playback stops there. Default off.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }

    // Position in the clip: seconds, and frames (0 when stopped).
    double Time() const { return static_cast<double>(playhead_) / kAudioOutputRate; }
    int64_t TimeSamples() const { return playhead_; }

    // Plays up to the clock position `clockFrame` (frames since the clock's start). The first
    // call only sets the reference; a position behind the previous one also re-references
    // (the clock was restarted) without playing.
    void AdvanceTo(int64_t clockFrame);
    // The same from clock seconds, rounded to the nearest frame.
    void AdvanceToTime(double clockSeconds);
    // Plays `frames` frames, whatever the clock says.
    void AdvanceFrames(int64_t frames);

    // Plays `frames` frames and also writes them, interleaved stereo, to `out` (zeros when
    // stopped or muted). Returns `frames`.
    int Pull(float* out, int frames);

    // The most recent `n` output samples of `channel` (0 left, 1 right), oldest first, so
    // out[n - 1] is the last one played. Zeros before the start, while stopped and for frames
    // played while muted. n is clamped to kHistoryFrames; missing values read zero.
    void GetOutputData(float* out, int n, int channel) const;
    // Changes whenever what GetOutputData returns may change (frames played into the history,
    // the history cleared, playing started or stopped); no two sources ever share a value. A
    // reader may keep what it computed from the output while this stays the same.
    uint64_t OutputSerial() const { return outputSerial_; }

private:
    friend class AudioListener;

    void Render(float* out, int64_t frames);
    void Skip(int64_t frames);
    void ReachEnd();
    void ClearHistory();

    std::shared_ptr<const AudioClip> clip_;
    bool playing_ = false;
    bool mute_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
    int64_t playhead_ = 0;
    bool hasClock_ = false;
    int64_t clockFrame_ = 0;
    std::vector<float> history_[kAudioOutputChannels];  // rings of kHistoryFrames
    int64_t written_ = 0;                               // frames ever written to the rings
    AudioListener* listener_ = nullptr;
    void OutputChanged();
    uint64_t outputSerial_ = 0;
};

}  // namespace kn
