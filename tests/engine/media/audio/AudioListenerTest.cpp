/*
 * Checks what a listener reports for the sources attached to it: summed output per channel and a
 * magnitude spectrum. Most tests go through a helper that plays a mono signal for a fixed number
 * of frames and then reads the spectrum. The expected values come from tones placed at known bins,
 * from constants, and from a direct transform of the same samples. The remaining tests cover
 * silence, detaching, and sources and listeners destroyed in either order.
 */
#include "engine/media/audio/AudioListener.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "engine/media/audio/AudioSource.h"
#include "tests/engine/media/audio/TestSignals.h"

namespace kn {
namespace {

// A player on a listener, fed `frames` frames of a mono clip.
struct Heard {
    // The signal has to be longer than the frames played, because the source does not loop and
    // falls silent at the end. The default of 20000 also fills the largest window, 2 * 8192 =
    // 16384 samples.
    explicit Heard(const std::vector<float>& mono, int64_t frames = 20000) {
        listener.Attach(source);
        source.SetClip(AudioClip::FromMono("signal", mono));
        source.Play();
        source.AdvanceFrames(frames);
    }
    std::vector<float> Spectrum(int n, int channel = 0) {
        // Filled with -1, which no magnitude can be, so a bin left unwritten shows up.
        std::vector<float> out(static_cast<size_t>(n), -1.0f);
        listener.GetSpectrumData(out.data(), n, channel);
        return out;
    }
    // Declared before the source, so the source is destroyed first, while its listener still
    // exists.
    AudioListener listener;
    AudioSource source;
};

double BinCentre(int n, int k) { return static_cast<double>(k) * kAudioOutputRate / (2.0 * n); }

struct BinCase {
    int n;
    int k;
};
// How the case reads in test names and failures.
inline void PrintTo(const BinCase& c, std::ostream* os) { *os << c.n << " bins, bin " << c.k; }

class SpectrumAtBinCentre : public testing::TestWithParam<BinCase> {};

TEST_P(SpectrumAtBinCentre, AFullScaleSineReadsOneInItsBin) {
    const auto [n, k] = GetParam();
    Heard heard(test::Sine(BinCentre(n, k), 1.0, 40000), 30000);
    std::vector<float> spectrum = heard.Spectrum(n);
    EXPECT_NEAR(spectrum[static_cast<size_t>(k)], 1.0, 0.01) << "n " << n << " bin " << k;
    // Hamming leakage is confined to the neighbours; far bins stay near zero.
    for (int j = 0; j < n; ++j) {
        if (std::abs(j - k) >= 3) {
            ASSERT_LT(spectrum[static_cast<size_t>(j)], 0.01f) << "bin " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpectrumAtBinCentre,
                         testing::Values(BinCase{64, 10}, BinCase{128, 3}, BinCase{1024, 100}, BinCase{8192, 4000}));

TEST(AudioListener, BinZeroFollowsLowTonesAndIgnoresHighOnes) {
    // With 187.5 Hz a bin, 60 Hz lies about a third of a bin from the centre of bin 0, so much of
    // the tone still shows there.
    Heard low(test::Sine(60, 0.8, 40000));
    Heard high(test::Sine(5000, 0.8, 40000));
    EXPECT_GT(low.Spectrum(128)[0], 0.3f);
    EXPECT_LT(high.Spectrum(128)[0], 0.01f);  // side lobes only
    // The 5 kHz tone sits in bin 26.7 of 128 (187.5 Hz a bin).
    std::vector<float> spectrum = high.Spectrum(128);
    // The tone falls between two bins that share its energy, so the larger one is checked.
    EXPECT_GT(std::max(spectrum[26], spectrum[27]), 0.5f);
}

// The transform against a direct evaluation of the same windowed sum.
TEST(AudioListener, MatchesADirectTransformOfTheLatestSamples) {
    // The fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> noise(5000);
    for (float& v : noise) v = uniform(random);
    Heard heard(noise, 4000);
    const int n = 64;
    const int length = 2 * n;
    std::vector<float> recent(static_cast<size_t>(length));
    // The listener sees these same 128 samples, since nothing advances the source between this
    // read and the spectrum.
    heard.source.GetOutputData(recent.data(), length, 0);
    double windowSum = 0;
    std::vector<double> window(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // A symmetric Hamming window: dividing by length - 1 puts 0.08 at both ends and nearly 1
        // in the middle.
        window[static_cast<size_t>(i)] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (length - 1));
        windowSum += window[static_cast<size_t>(i)];
    }
    std::vector<float> spectrum = heard.Spectrum(n);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (int i = 0; i < length; ++i) {
            sum += static_cast<double>(recent[static_cast<size_t>(i)]) * window[static_cast<size_t>(i)] *
                   std::polar(1.0, -2 * std::numbers::pi * k * i / length);
        }
        // A real sine splits its energy between a positive and a negative frequency, so the factor
        // 2 restores its amplitude, and dividing by the window's sum removes the window's own
        // gain.
        ASSERT_NEAR(spectrum[static_cast<size_t>(k)], std::abs(sum) * 2 / windowSum, 1e-4) << "bin " << k;
    }
}

TEST(AudioListener, SilentWhenNothingAudible) {
    Heard heard(test::Sine(1000, 1.0, 40000));
    heard.source.SetMute(true);
    heard.source.AdvanceFrames(20000);
    for (float v : heard.Spectrum(256)) ASSERT_EQ(v, 0.0f);
    heard.source.SetMute(false);
    heard.source.AdvanceFrames(1000);
    heard.source.Stop();
    for (float v : heard.Spectrum(256)) ASSERT_EQ(v, 0.0f);
    // A listener with no sources must still overwrite the whole buffer with zeros.
    AudioListener empty;
    std::vector<float> out(64, -1.0f);
    empty.GetSpectrumData(out.data(), 64, 0);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(AudioListener, HearsTheSumOfItsSourcesOnTheRequestedChannel) {
    AudioListener listener;
    AudioSource left;
    AudioSource both;
    listener.Attach(left);
    listener.Attach(both);
    // Only the left side carries 0.25, so channel 0 must sum to 0.25 + 0.5 = 0.75 and channel 1 to
    // 0.5.
    left.SetClip(test::Stereo(test::Constant(0.25f, 1000), test::Constant(0.0f, 1000)));
    both.SetClip(AudioClip::FromMono("b", test::Constant(0.5f, 1000)));
    left.Play();
    both.Play();
    left.AdvanceFrames(600);
    both.AdvanceFrames(600);
    std::vector<float> out(8);
    listener.GetOutputData(out.data(), 8, 0);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.75f);
    listener.GetOutputData(out.data(), 8, 1);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f);
    {
        // A source destroyed while attached is no longer heard.
        AudioSource gone;
        listener.Attach(gone);
        gone.SetClip(AudioClip::FromMono("g", test::Constant(1.0f, 1000)));
        gone.Play();
        gone.AdvanceFrames(100);
    }
    // With this source detached 0.5 remains; the destroyed source would raise the sum to 1.5 if it
    // were still heard.
    listener.Detach(left);
    listener.GetOutputData(out.data(), 8, 0);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(AudioListener, ASourceOutlivingItsListenerIsSafe) {
    auto source = std::make_unique<AudioSource>();
    {
        AudioListener listener;
        listener.Attach(*source);
    }
    source.reset();  // must not touch the destroyed listener
    SUCCEED();
}

TEST(AudioListener, DcReadsTwiceItsValueInBinZero) {
    Heard heard(test::Constant(0.25f, 40000));
    // Bin 0 gets the same factor 2 as the others although a constant has no mirrored half, so 0.25
    // reads as 0.5.
    EXPECT_NEAR(heard.Spectrum(128)[0], 0.5, 1e-4);
}

}  // namespace
}  // namespace kn
