/*
 * Plays a clip by copying its frames, scaled by volume and mute, into one ring per channel. The
 * frame clock drives it through AdvanceTo and AdvanceFrames, a device through Pull; both end in
 * Render, which moves playhead_ through the clip and written_ through the rings. GetOutputData
 * reads the rings back from written_. While playing_ is set, clip_ is non-empty and playhead_ lies
 * inside it, which Render and Skip rely on.
 */
#include "engine/media/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/media/audio/AudioListener.h"

namespace kn {
namespace {
// With a power-of-two length, masking a frame count gives its ring slot, for negative counts too.
constexpr int64_t kRingMask = AudioSource::kHistoryFrames - 1;
static_assert((AudioSource::kHistoryFrames & kRingMask) == 0, "history length must be a power of two");
// Serials are drawn from one count, so a source made where a gone one was cannot repeat its.
std::atomic<uint64_t> gOutputSerials{0};
}  // namespace

AudioSource::AudioSource() {
    for (auto& ring : history_) ring.assign(kHistoryFrames, 0.0f);
    OutputChanged();
}

void AudioSource::OutputChanged() { outputSerial_ = gOutputSerials.fetch_add(1, std::memory_order_relaxed) + 1; }

AudioSource::~AudioSource() {
    if (listener_ != nullptr) listener_->Detach(*this);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // Stopping before the swap rewinds playhead_, which could otherwise lie past the end of a
    // shorter clip.
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    ClearHistory();
    playhead_ = 0;
    playing_ = clip_ != nullptr && clip_->FrameCount() > 0;
    OutputChanged();
}

void AudioSource::Stop() {
    playing_ = false;
    playhead_ = 0;
    ClearHistory();
    OutputChanged();
}

void AudioSource::SetVolume(float volume) {
    // std::clamp would let NaN through, and it would then spread into the history and every sum
    // made from it.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::AdvanceTo(int64_t clockFrame) {
    if (!hasClock_ || clockFrame < clockFrame_) {
        hasClock_ = true;
        clockFrame_ = clockFrame;
        return;
    }
    int64_t frames = clockFrame - clockFrame_;
    // The clock moves on even while stopped, so silent time is not played back later in one burst.
    clockFrame_ = clockFrame;
    AdvanceFrames(frames);
}

void AudioSource::AdvanceToTime(double clockSeconds) {
    AdvanceTo(std::llround(clockSeconds * kAudioOutputRate));
}

void AudioSource::AdvanceFrames(int64_t frames) {
    if (frames <= 0 || !playing_) return;
    // Only the last kHistoryFrames can ever be read back; older ones just move the playhead.
    if (frames > kHistoryFrames) {
        // For a jump of 20000 frames, 3616 are skipped and 16384 rendered. The skip may reach the
        // end of a clip that does not loop, hence the second check of playing_.
        Skip(frames - kHistoryFrames);
        frames = kHistoryFrames;
        if (!playing_) return;
    }
    Render(nullptr, frames);
}

int AudioSource::Pull(float* out, int frames) {
    if (frames <= 0) return 0;
    if (!playing_) {
        std::fill(out, out + static_cast<int64_t>(frames) * kAudioOutputChannels, 0.0f);
        return frames;
    }
    Render(out, frames);
    return frames;
}

void AudioSource::Skip(int64_t frames) {
    const int64_t length = clip_->FrameCount();
    int64_t target = playhead_ + frames;
    if (target < length) {
        playhead_ = target;
    } else if (loop_) {
        // The remainder covers several loops at once: length 1000, playhead 900 and 2300 frames
        // give 3200 % 1000 = 200.
        playhead_ = target % length;
    } else {
        ReachEnd();
    }
}

void AudioSource::Render(float* out, int64_t frames) {
    float* left = history_[0].data();
    float* right = history_[1].data();
    while (frames > 0) {
        if (!playing_) {
            // The clip ended inside this block: the rest is silence.
            if (out != nullptr) std::fill(out, out + frames * kAudioOutputChannels, 0.0f);
            return;
        }
        const float gain = mute_ ? 0.0f : volume_;
        const float* samples = clip_->Data() + playhead_ * kAudioOutputChannels;
        // Each pass stops at the clip's end, so a short looping clip takes several passes. Since
        // playhead_ is below FrameCount here, run is at least 1 and the loop finishes.
        const int64_t run = std::min(frames, clip_->FrameCount() - playhead_);
        for (int64_t i = 0; i < run; ++i) {
            const float l = samples[2 * i] * gain;
            const float r = samples[2 * i + 1] * gain;
            // Wraps at the ring's end: with written_ at 16380, i = 4 lands in slot 0.
            const int64_t slot = (written_ + i) & kRingMask;
            left[slot] = l;
            right[slot] = r;
            if (out != nullptr) {
                out[2 * i] = l;
                out[2 * i + 1] = r;
            }
        }
        written_ += run;
        OutputChanged();
        playhead_ += run;
        frames -= run;
        if (out != nullptr) out += run * kAudioOutputChannels;
        if (playhead_ >= clip_->FrameCount()) {
            if (loop_) {
                playhead_ = 0;
            } else {
                // This stops playback and clears the history, so the clip's last samples are no
                // longer readable from the rings, while those already copied to out remain.
                ReachEnd();
            }
        }
    }
}

void AudioSource::ReachEnd() {
    Stop();
}

void AudioSource::ClearHistory() {
    OutputChanged();
    for (auto& ring : history_) std::fill(ring.begin(), ring.end(), 0.0f);
}

void AudioSource::GetOutputData(float* out, int n, int channel) const {
    if (out == nullptr || n <= 0) return;
    const int count = std::min(n, kHistoryFrames);
    const int pad = n - count;
    std::fill(out, out + pad, 0.0f);
    out += pad;
    if (!playing_ || channel < 0 || channel >= kAudioOutputChannels) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    // Oldest of the requested frames first; the ring holds zeros where nothing was played.
    const float* ring = history_[channel].data();
    // With written_ = 100 and count = 256, first is -156 & 16383 = 16228. The first copy takes 156
    // zeros up to the ring's end, the second the 100 played frames from slot 0.
    const int64_t first = (written_ - count) & kRingMask;
    const int64_t firstRun = std::min<int64_t>(count, kHistoryFrames - first);
    std::copy(ring + first, ring + first + firstRun, out);
    std::copy(ring, ring + (count - firstRun), out + firstRun);
}

}  // namespace kn
