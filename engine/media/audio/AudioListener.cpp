/*
 * Sums what the attached sources played and turns that sum into a magnitude spectrum. A spectrum
 * request gets its transform from Prepare, has GetOutputData mix the newest 2n samples into mix_,
 * windows them into input_ and runs the FFT into spectrum_. These buffers are members reused by
 * each call, so two calls must not overlap. Sources and listener point at each other, and Attach,
 * Detach and both destructors keep the two sides in step.
 */
#include "engine/media/audio/AudioListener.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
}

#include "engine/media/audio/AudioSource.h"

namespace kn {
namespace {
constexpr int kMaxWindow = 2 * AudioListener::kMaxSpectrumBins;
static_assert(kMaxWindow <= AudioSource::kHistoryFrames, "the spectrum reads only remembered output");
}  // namespace

AudioListener::AudioListener() {
    mix_ = static_cast<float*>(av_malloc(sizeof(float) * kMaxWindow));
    scratch_ = static_cast<float*>(av_malloc(sizeof(float) * kMaxWindow));
    input_ = static_cast<float*>(av_malloc(sizeof(float) * kMaxWindow));
    spectrum_ = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * (kMaxSpectrumBins + 1)));
    assert(mix_ && scratch_ && input_ && spectrum_ && "AudioListener: out of memory");
}

AudioListener::~AudioListener() {
    // Sources may outlive the listener; with the pointer cleared, their destructors do not call
    // Detach on a dead object.
    for (AudioSource* source : sources_) source->listener_ = nullptr;
    for (Transform& t : transforms_) av_tx_uninit(&t.context);
    av_free(spectrum_);
    av_free(input_);
    av_free(scratch_);
    av_free(mix_);
}

void AudioListener::Attach(AudioSource& source) {
    if (source.listener_ == this) return;
    // Leaves the old listener first, or its list would keep a pointer that nobody removes when the
    // source dies.
    if (source.listener_ != nullptr) source.listener_->Detach(source);
    sources_.push_back(&source);
    source.listener_ = this;
}

void AudioListener::Detach(AudioSource& source) {
    if (source.listener_ != this) return;
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
    source.listener_ = nullptr;
}

void AudioListener::GetOutputData(float* out, int n, int channel) {
    if (out == nullptr || n <= 0) return;
    std::fill(out, out + n, 0.0f);
    // Nothing older than a source's history exists: those leading values stay zero.
    const int count = std::min(n, AudioSource::kHistoryFrames);
    // Right-aligns the history: for n = 20000, count is 16384 and the first 3616 values stay zero,
    // so out[n - 1] is still the newest sample.
    float* recent = out + (n - count);
    for (AudioSource* source : sources_) {
        source->GetOutputData(scratch_, count, channel);
        for (int i = 0; i < count; ++i) recent[i] += scratch_[i];
    }
}

// Maps 64 to 0, 1024 to 4 and 8192 to 7, which fills the eight slots of transforms_; other sizes
// give -1.
int AudioListener::SizeIndex(int n) {
    if (n < kMinSpectrumBins || n > kMaxSpectrumBins || (n & (n - 1)) != 0) return -1;
    int index = 0;
    while ((kMinSpectrumBins << index) < n) ++index;
    return index;
}

bool AudioListener::Prepare(int n) {
    const int index = SizeIndex(n);
    if (index < 0) return false;
    Transform& t = transforms_[static_cast<size_t>(index)];
    if (t.context != nullptr) return true;
    const int length = 2 * n;
    const float scale = 1.0f;
    if (av_tx_init(&t.context, &t.run, AV_TX_FLOAT_RDFT, 0, length, &scale, 0) < 0) {
        // A non-null context marks the slot as ready, so it must be null after a failure for a
        // later call to try again.
        t.context = nullptr;
        return false;
    }
    t.window.resize(static_cast<size_t>(length));
    double sum = 0.0;
    const double m = length - 1;
    for (int i = 0; i < length; ++i) {
        const double w = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / m);
        t.window[static_cast<size_t>(i)] = static_cast<float>(w);
        sum += w;
    }
    t.windowSum = static_cast<float>(sum);
    return true;
}

void AudioListener::GetSpectrumData(float* out, int n, int channel) {
    if (out == nullptr || n <= 0) return;
    const int index = SizeIndex(n);
    assert(index >= 0 && "AudioListener::GetSpectrumData: n must be a power of two in 64 … 8192");
    if (index < 0 || !Prepare(n)) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    Transform& t = transforms_[static_cast<size_t>(index)];
    const int length = 2 * n;
    GetOutputData(mix_, length, channel);
    for (int i = 0; i < length; ++i) input_[i] = mix_[i] * t.window[static_cast<size_t>(i)];
    // A real transform of 2n samples yields n + 1 bins, hence the extra element in spectrum_; the
    // last one, at half the output rate, is not returned.
    t.run(t.context, spectrum_, input_, sizeof(float));
    // A unit sine centred on a bin has magnitude of about windowSum / 2 there, so this factor
    // brings it to about 1.
    const float norm = 2.0f / t.windowSum;
    for (int k = 0; k < n; ++k) {
        const float re = spectrum_[k].re;
        const float im = spectrum_[k].im;
        out[k] = std::sqrt(re * re + im * im) * norm;
    }
}

}  // namespace kn
