#pragma once
// What the user hears: the sum of the attached players' output. Its spectrum is the one the
// audio-reactive effects read each frame.
//
// GetSpectrumData(out, n, channel) transforms the most recent 2·n output samples of the
// channel, windowed with Hamming w(i) = 0.54 − 0.46·cos(2πi/M), M = 2n − 1, and returns n
// linear magnitudes for the frequencies k · rate / (2n), k = 0 … n − 1 (0 up to half the
// output rate). Normalisation: out[k] = |X_k| · 2 / Σw, so a full-scale sine centred on a bin
// reads about 1 there (a constant signal of value a reads 2a in bin 0).
//
// The transform is libavutil's real FFT. Its context and window are made on the first call
// of each size and kept; after that a call allocates nothing. Main thread only.
#include <array>
#include <vector>

extern "C" {
#include <libavutil/tx.h>
}

namespace kn {

class AudioSource;

class AudioListener {
public:
    static constexpr int kMinSpectrumBins = 64;
    static constexpr int kMaxSpectrumBins = 8192;

    AudioListener();
    ~AudioListener();
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    // A source is heard by at most one listener; attaching moves it. A source detaches
    // itself when destroyed, and the listener's destruction detaches all of its sources.
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);

    // Sum of the attached sources' GetOutputData.
    void GetOutputData(float* out, int n, int channel);
    // See the header comment. `n` must be a power of two in 64 … 8192 (asserted; otherwise
    // `out` is zero-filled).
    void GetSpectrumData(float* out, int n, int channel);

    // Builds the transform for `n` bins ahead of time so the first frame does not pay for it.
    bool Prepare(int n);

private:
    struct Transform {
        AVTXContext* context = nullptr;
        av_tx_fn run = nullptr;
        std::vector<float> window;  // 2n values
        float windowSum = 0.0f;
    };
    static int SizeIndex(int n);

    std::vector<AudioSource*> sources_;
    std::array<Transform, 8> transforms_{};  // by log2(n) − 6
    float* mix_ = nullptr;                   // 2 · kMaxSpectrumBins, av_malloc'ed (aligned)
    float* scratch_ = nullptr;
    float* input_ = nullptr;
    AVComplexFloat* spectrum_ = nullptr;     // kMaxSpectrumBins + 1
};

}  // namespace kn
