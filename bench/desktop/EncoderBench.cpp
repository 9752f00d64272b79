// Recording throughput: 300 RGBA frames of 1080x1920 through the path "renderFrame" uses
// (the desktop bridge's call, pixel read-back into its buffer, copy into the encoder's queue,
// scale/convert and encode on the worker), and through VideoEncoder alone, against the ffmpeg
// tool encoding the same raw frames with the same preset and bit rate, in the same run.
//
//   encoder_bench [--frames N] [--threads N ...] (--help: what each does)
// Prints frames per second for each and the ratio ours / ffmpeg.
#include "bench/support/BenchOptions.h"
#include "desktop/host/DesktopBridge.h"
#include "desktop/media/VideoEncoder.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kRate = 30;
constexpr int kBitRate = 3000;
// One frame takes 1080 x 1920 x 4 = 8,294,400 bytes. Eight of them, about 66 MB, are repeated in
// turn by index modulo 8; 300 separate ones would need about 2.5 GB.
constexpr int kDistinctFrames = 8;

// Moving diagonal bands over a gradient: enough motion and detail that the encoder does real work.
std::vector<std::vector<uint8_t>> MakeFrames() {
    std::vector<std::vector<uint8_t>> frames(kDistinctFrames);
    for (int f = 0; f < kDistinctFrames; ++f) {
        auto& rgba = frames[static_cast<size_t>(f)];
        rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                // Bands are 90 pixels wide along x + y and repeat every 360, moving by 24 a frame.
                // At x = 100, y = 0, frame 0 gives 100 / 90 = band 1 and frame 4 gives 196 / 90 =
                // band 2. Band 3 matches none of the channel tests below, so it shows the plain
                // gradient.
                const int band = ((x + y + f * 24) / 90) % 4;
                p[0] = static_cast<uint8_t>(band == 0 ? 230 : x * 255 / kWidth);
                p[1] = static_cast<uint8_t>(band == 1 ? 210 : y * 255 / kHeight);
                p[2] = static_cast<uint8_t>(band == 2 ? 220 : ((x ^ y) + f * 8) & 0xff);
                p[3] = 255;
            }
        }
    }
    return frames;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times everything from Open to the end of Finish, and ends the program on a reported failure so
// that no rate is printed for it. The pictures are made beforehand, so their cost stays out.
double RunOurs(const std::vector<std::vector<uint8_t>>& frames, int count, int threads, const std::string& out) {
    kinora::desktop::VideoEncoderSettings settings{kWidth, kHeight, kRate, kBitRate};
    settings.threads = threads;
    kinora::desktop::VideoEncoder encoder;
    auto start = std::chrono::steady_clock::now();
    if (!encoder.Open(out, settings)) {
        std::fprintf(stderr, "open failed: %s\n", encoder.LastError().c_str());
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        encoder.PushFrame(frames[static_cast<size_t>(i % kDistinctFrames)].data(), kWidth, kHeight);
    }
    // Encoding goes on in a worker after PushFrame returns, so the clock is read only once Finish
    // has come back; reading it earlier would leave out frames still queued.
    auto result = encoder.Finish();
    double seconds = Seconds(start);
    if (!result.ok) {
        std::fprintf(stderr, "encode failed: %s\n", result.error.c_str());
        std::exit(1);
    }
    return count / seconds;
}

// The bridge's renderFrame with a read-back that copies a prepared frame, as glReadPixels would.
double RunBridge(const std::vector<std::vector<uint8_t>>& frames, int count, int threads, const std::string& folder) {
    kinora::desktop::DesktopBridgeConfig config;
    config.className = "com.kinora.bench.DesktopBridge";
    config.recordingFolder = folder;
    config.encoderThreads = threads;
    // The message callback below writes to this string by reference; declared before the bridge,
    // it is destroyed after the local pointer to it.
    std::string finished;
    auto bridge = std::make_shared<kinora::desktop::DesktopBridge>(
        config,
        [&](uint32_t glName, int& w, int& h, std::vector<uint8_t>& rgba) {
            // renderFrame is sent the loop counter, not a real texture name; the modulo turns it
            // into one of the eight frames, 9 into frame 1.
            const auto& frame = frames[glName % kDistinctFrames];
            w = kWidth;
            h = kHeight;
            rgba.resize(frame.size());
            std::memcpy(rgba.data(), frame.data(), frame.size());
            return true;
        },
        [&](std::string, std::string method, std::string argument) {
            if (method == "OnVideoComplete") finished = argument;
        });
    // Registered under the name the handle is then made with, and unregistered at the end, because
    // main calls this function again with the same name for each further thread count.
    kn::Bridge::Register(config.className, bridge);
    kn::BridgeClassHandle handle(config.className);
    auto start = std::chrono::steady_clock::now();
    handle.CallStatic("initCapturingDemo", {kn::ActivityObject{1}, kWidth, kHeight, kRate, kBitRate});
    handle.CallStatic("startCapturing");
    std::vector<kn::BridgeArg> args(1);
    for (int i = 0; i < count; ++i) {
        args[0] = i;
        handle.CallStatic("renderFrame", args);
    }
    handle.CallStatic("stopCapturing");
    // Both conditions have to hold before the clock is read: the completion message has arrived
    // with a non-empty argument, and the bridge reports itself idle. DeliverMessages runs on each
    // turn because the wait depends on a message.
    while (finished.empty() || !bridge->Idle()) {
        bridge->DeliverMessages();
        std::this_thread::yield();
    }
    double seconds = Seconds(start);
    kn::Bridge::Unregister(config.className);
    return count / seconds;
}

double RunFfmpeg(const std::vector<std::vector<uint8_t>>& frames, int count, const std::string& out) {
    // Raw video has no header, so the pixel format and size given here must match the bytes
    // MakeFrames lays out; otherwise ffmpeg would cut the stream into frames at the wrong places.
    std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) + "x" +
                          std::to_string(kHeight) + " -r " + std::to_string(kRate) +
                          " -i - -c:v libx264 -preset veryfast -b:v " + std::to_string(kBitRate) +
                          "k -pix_fmt yuv420p -f mp4 '" + out + "'";
    auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) {
        std::perror("ffmpeg");
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        const auto& frame = frames[static_cast<size_t>(i % kDistinctFrames)];
        if (std::fwrite(frame.data(), 1, frame.size(), pipe) != frame.size()) {
            std::fprintf(stderr, "ffmpeg stopped reading\n");
            std::exit(1);
        }
    }
    // pclose ends ffmpeg's input and waits for it to exit, so the time includes the encoding left
    // after the last write, as Finish does in RunOurs.
    int status = pclose(pipe);
    double seconds = Seconds(start);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        std::exit(1);
    }
    return count / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 300;
    std::vector<int> threadChoices;
    kn::bench::BenchOptions options("encoder_bench",
                                    "Recording throughput of 1080x1920 RGBA frames through renderFrame and through the\n"
                                    "encoder alone, against the ffmpeg tool encoding the same frames.");
    options.Number("--frames", "frames a run (300)", count, 1);
    options.Value("--threads", "N", "libx264 threads, 0 for automatic; repeat to compare several (0)", [&](const char* v) {
        int threads = -1;
        char rest = 0;
        // The extra %c catches trailing text: "4" converts one item and is accepted, "4x" converts
        // two and is refused, as are "abc" with none and "-1" by the sign test.
        if (std::sscanf(v, "%d%c", &threads, &rest) != 1 || threads < 0) return false;
        threadChoices.push_back(threads);
        return true;
    });
    if (const int exit = options.Parse(argc, argv); exit >= 0) return exit;
    if (threadChoices.empty()) threadChoices.push_back(0);

    const auto folder = std::filesystem::temp_directory_path() / ("kinora-encoder-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto frames = MakeFrames();

    std::printf("%d frames of %dx%d RGBA, libx264 veryfast, %d kbit/s, %d fps\n", count, kWidth, kHeight, kBitRate, kRate);
    // Thirty frames whose rate is thrown away, so one-time costs of the first encode fall outside
    // the measured runs.
    RunOurs(frames, 30, 0, (folder / "warmup.mp4").string());
    // The tool is run once, and its rate divides the results below: 150 against 100 frames/s
    // prints 1.50, so above 1 means ours is faster.
    const double raw = RunFfmpeg(frames, count, (folder / "ffmpeg.mp4").string());
    std::printf("ffmpeg tool (raw rgba on stdin):  %7.1f frames/s\n", raw);
    for (int threads : threadChoices) {
        const std::string label = threads == 0 ? "auto" : std::to_string(threads);
        const double bridged = RunBridge(frames, count, threads, folder.string());
        std::printf("renderFrame path (threads %-4s): %7.1f frames/s   ratio ours/ffmpeg %.2f\n", label.c_str(),
                    bridged, bridged / raw);
        const double ours = RunOurs(frames, count, threads, (folder / "ours.mp4").string());
        std::printf("VideoEncoder     (threads %-4s): %7.1f frames/s   ratio ours/ffmpeg %.2f\n", label.c_str(), ours,
                    ours / raw);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
