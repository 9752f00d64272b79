// Costs of the audio services per frame and per load.
//   analysis frame: what the audio-reactive effects do each frame with six level meters and one
//                   spectrum reader: six reads of 4096 output samples, a sum of squares each,
//                   one 128-bin spectrum.
//   decode:         a three-minute stereo 44.1 kHz MP3 (made with the ffmpeg tool at start)
//                   decoded and resampled to a 48 kHz clip.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/audio/AudioListener.h"
#include "engine/media/audio/AudioSource.h"

namespace {

// A 110 Hz sine of amplitude 0.5, sampled at the output rate. The callers ask for ten seconds and
// one second, which hold 1100 and 110 whole cycles, so a looping source passes from the last
// sample to the first without a jump in the wave.
std::shared_ptr<const kn::AudioClip> ToneClip(int64_t frames) {
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) {
        mono[static_cast<size_t>(i)] = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * 110.0 * static_cast<double>(i) / kn::kAudioOutputRate));
    }
    return kn::AudioClip::FromMono("tone", mono);
}

void BM_AnalysisFrame(benchmark::State& state) {
    kn::AudioListener listener;
    kn::AudioSource source;
    listener.Attach(source);
    source.SetClip(ToneClip(10 * kn::kAudioOutputRate));
    // At 800 frames an iteration the ten-second clip is played through after 600 iterations;
    // looping keeps the tone going for however many the library runs.
    source.SetLoop(true);
    source.Play();
    // More than the 4096 frames each meter reads are played before timing starts.
    source.AdvanceFrames(8000);
    listener.Prepare(128);
    std::vector<float> samples(4096);
    std::vector<float> spectrum(128);
    for (auto _ : state) {
        float levels = 0.0f;
        for (int meter = 0; meter < 6; ++meter) {
            source.GetOutputData(samples.data(), 4096, 0);
            float sum = 0.0f;
            for (float v : samples) sum += v * v * 0.1f;
            // Root mean square of the window. If the tone comes back at its own level, amplitude
            // 0.5 has a mean square of 0.125; the 0.1 weight makes that 0.0125, and the root is
            // about 0.11 a meter.
            levels += std::sqrt(sum / 4096.0f);
        }
        listener.GetSpectrumData(spectrum.data(), 128, 0);
        benchmark::DoNotOptimize(levels);
        benchmark::DoNotOptimize(spectrum.data());
        source.AdvanceFrames(800);  // one 60 fps frame of playback, part of every frame
    }
}
BENCHMARK(BM_AnalysisFrame)->Unit(benchmark::kMicrosecond);

void BM_Spectrum(benchmark::State& state) {
    const int bins = static_cast<int>(state.range(0));
    kn::AudioListener listener;
    kn::AudioSource source;
    listener.Attach(source);
    source.SetClip(ToneClip(kn::kAudioOutputRate));
    source.SetLoop(true);
    source.Play();
    source.AdvanceFrames(kn::AudioSource::kHistoryFrames);
    std::vector<float> spectrum(static_cast<size_t>(bins));
    listener.Prepare(bins);
    // Playback stands still here, unlike in BM_AnalysisFrame, so each iteration asks for the
    // spectrum at the same position and the cost of advancing stays out.
    for (auto _ : state) {
        listener.GetSpectrumData(spectrum.data(), bins, 0);
        benchmark::DoNotOptimize(spectrum.data());
    }
}
BENCHMARK(BM_Spectrum)->Arg(128)->Arg(1024)->Arg(8192)->Unit(benchmark::kMicrosecond);

class Mp3File {
public:
    Mp3File() {
        // The process id keeps two benchmarks running at once out of each other's folder, which
        // the destructor deletes whole.
        folder_ = std::filesystem::temp_directory_path() / ("kinora-audio-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "three-minutes.mp3").string();
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "\"sine=frequency=440:sample_rate=44100:duration=180\" -f lavfi -i "
            "\"anoisesrc=color=pink:amplitude=0.1:sample_rate=44100:duration=180\" "
            "-filter_complex \"[0][1]amerge=inputs=2\" -ac 2 -c:a libmp3lame -b:a 192k '" + path_ + "'";
        // A missing ffmpeg also ends up as false, since the shell then returns a non-zero status.
        ok_ = std::system(command.c_str()) == 0;
    }
    ~Mp3File() {
        // With an error code, remove_all reports a failed deletion instead of throwing, which
        // would end the program in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
    bool ok_ = false;
};

void BM_DecodeThreeMinuteMp3(benchmark::State& state) {
    // Static, so the MP3 is encoded once, on the first call and outside the timed loop, and
    // deleted at program exit.
    static Mp3File file;
    if (!file.Ok()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    for (auto _ : state) {
        kn::AudioDecodeResult result = kn::AudioDecoder::DecodeFile(file.Path());
        if (!result.Ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        state.counters["seconds"] = result.clip->LengthSeconds();
        benchmark::DoNotOptimize(result.clip->Data());
    }
}
BENCHMARK(BM_DecodeThreeMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
