#include "desktop/app/RenderCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "desktop/app/CheckCommand.h"
#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/app/LengthCapHost.h"
#include "desktop/app/OutputPath.h"
#include "desktop/app/ProgressBar.h"
#include "desktop/app/ThemeCheck.h"
#include "desktop/app/ThemeEffects.h"
#include "desktop/app/ThemeFile.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/audio/AudioPlayer.h"
#include "system/audio/SoundManager.h"
#include "system/recording/VideoManager.h"
#include "system/scenes/Scenes.h"
#include "system/scenes/Theme1Screens.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr int kRenderWidth = 720;
constexpr int kRenderHeight = 1280;
constexpr double kMergeTimeout = 300.0;  // seconds of real time to wait for the host's merge
constexpr double kMaxRecordedSeconds = 30.0;  // the recorder's cap
// Music decoded beyond what the recording can play: the recorder's tail past the cap.
constexpr double kMusicMargin = 1.0;
// Share of the bar the recording takes; the merge (a copy and an audio encode) the rest.
constexpr double kRecordingShare = 0.9;

std::string Size(uintmax_t bytes) {
    char text[32];
    if (bytes >= 1024 * 1024) std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1024.0);
    return text;
}

// "out.mp4: 1.4 MB, 10.0 s, 720x1280, 30 fps"
std::string Summary(const fs::path& output) {
    std::string line = TerminalText(output.string());
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(output, ec);
    if (!ec) line += ": " + Size(bytes);
    try {
        const VideoFacts facts = MediaProbe::Video(output.string());
        char text[96];
        std::snprintf(text, sizeof text, ", %.1f s, %dx%d, %g fps%s", facts.seconds, facts.width, facts.height,
                      std::round(facts.framesPerSecond * 100.0) / 100.0, facts.hasAudio ? "" : ", no sound");
        line += text;
    } catch (const MediaError&) {
    }
    return line;
}

// A host call that failed ends the job: the system goes on after one by its rules, but no video
// can come of a recording whose frames, file or merge failed.
std::string FailedHostCall(DesktopBridge& host, int64_t failedBefore) {
    if (host.Log().FailedCount() == failedBefore) return {};
    const std::optional<HostCall> call = host.Log().LastFailed();
    return call ? "the host's " + call->method + " failed: " + call->error : "a host call failed";
}

}  // namespace

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    const bool quiet = CurrentVerbosity().quiet;
    const std::string verb = "kinora render";
    auto fail = [&](const std::string& why) {
        err << verb << ": " << why << '\n';
        return kExitFailed;
    };

    // Everything the job reads and writes is checked before anything is recorded.
    const ThemeReport report = CheckTheme(options.theme, ThemeCheckOptions{});
    if (PrintThemeReport(report, verb, err) > 0) return fail("the theme has problems; nothing was recorded");
    const OutputVerdict verdict = CheckOutput(options.output, report.inputs, CurrentOverwrite());
    if (verdict.kept) return fail(TerminalText(options.output) + " exists and -n keeps it; nothing was recorded");
    if (!verdict.ok()) return fail(verdict.error);
    SweepStalePartFiles(options.output);

    std::string error;
    std::optional<PluginResponse> theme = LoadThemeFile(options.theme, error);
    if (!theme) return fail(TerminalText(error));
    const fs::path output = verdict.resolved;

    // Only what can be played is decoded: the recording is at most the cap long.
    double musicSeconds = kMaxRecordedSeconds;
    try {
        musicSeconds = std::min(MediaProbe::DurationSeconds(*theme->audiopath), kMaxRecordedSeconds);
    } catch (const MediaError&) {
    }
    if (options.maxLength > 0.0) musicSeconds = std::min(musicSeconds, options.maxLength);
    kn::AudioDecodeResult music = kn::AudioDecoder::DecodeStart(*theme->audiopath, musicSeconds + kMusicMargin);
    if (!music.Ok()) return fail(TerminalText(music.error));

    InstallInterruptHandlers();
    RuntimeOptions runtime;
    runtime.mergedPath = output.string();
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) return fail(error);
    std::optional<LengthCapScope> cap;  // after the runtime: gone before the host it wraps
    if (options.maxLength > 0.0) cap.emplace(runtime.settings.BridgeClassName(), rt->bridge(), options.maxLength);
    kn::Engine& engine = rt->engine();
    engine.LoadScene(kThemeSceneName);
    engine.Step();

    VideoManager* recorder = VideoManager::instance.get();
    SoundManager* sound = SoundManager::instance.get();
    if (!recorder || !sound || !sound->audioSourceBackground) return fail("the theme scene is incomplete");
    sound->audioSourceBackground->SetClip(music.clip);
    // The theme's packages and effects first, as the loading sequence starts them before the
    // images.
    std::vector<std::string> warnings;
    if (!ApplyThemeEffects(engine, *theme, warnings, error)) warnings.push_back(error);
    if (!quiet)
        for (const std::string& w : warnings) err << "kinora render: " << TerminalText(w) << '\n';
    if (!HandThemeToSlideshow(*theme)) return fail("the theme scene is incomplete");
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    DesktopBridge& host = rt->bridge();
    const int64_t failedBefore = host.Log().FailedCount();

    ProgressBar progress(err, quiet);
    auto stopped = [&](const std::string& why) {
        progress.Finish();
        return fail(why);
    };
    const int images = static_cast<int>(theme->imageList->size());
    engine.RunUntil([&] {
        progress.Show("loading", 0.0);
        return !slideshow->Loading() || Interrupted();
    }, images * 4 + 120);
    if (Interrupted()) return stopped("stopped; nothing was written");

    // The save: the camera image at the recording size, then the recorder.
    rt->ui().SetRenderingResolution(kRenderWidth, kRenderHeight);
    KeepScreensOutOfCameraImage();  // as the save button's layout: no control in the frames
    recorder->StartRecording();
    if (!recorder->isRecording) {
        const std::string why = FailedHostCall(host, failedBefore);
        return stopped("the recording did not start" + (why.empty() ? "" : ": " + why));
    }
    const double start = engine.time().time;
    const double length = recorder->delay + 0.2;
    while (recorder->isRecording) {
        engine.Step();
        if (Interrupted()) return stopped("stopped; nothing was written");
        if (std::string why = FailedHostCall(host, failedBefore); !why.empty()) return stopped(why);
        if (!host.LastFailure().empty()) return stopped(host.LastFailure());
        progress.Show("recording", kRecordingShare * (engine.time().time - start) / length);
    }
    // The host finishes the file, the system asks for the merge, the host merges. Done once the
    // merge was asked for and the host has nothing left to do.
    auto merged = [&] { return host.Log().CountOf("mergeAudioVideo") > 0 && host.Idle(); };
    // The host works on its own threads: its time limit is real time. Waits are short, so that
    // a stop request is seen at once.
    const auto mergeStart = std::chrono::steady_clock::now();
    auto waited = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - mergeStart).count(); };
    while (!merged() && waited() < kMergeTimeout) {
        host.WaitForAnswer(std::min(0.2, kMergeTimeout - waited()));
        engine.Step();
        if (Interrupted()) return stopped("stopped; nothing was written");
        if (std::string why = FailedHostCall(host, failedBefore); !why.empty()) return stopped(why);
        if (!host.LastFailure().empty()) return stopped(host.LastFailure());
        const int percent = std::max(0, host.MergePercent());
        progress.Show("merging", kRecordingShare + (1.0 - kRecordingShare) * percent / 100.0);
    }
    if (!merged() || !fs::exists(output)) return stopped("no video was made (the merge did not finish)");
    progress.Finish();
    if (!quiet) out << Summary(output) << '\n';
    return kExitOk;
}

void RegisterRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render = app.add_subcommand("render", "Record a theme with its music into an MP4 file");
    render->add_option("THEME", options->theme, "Theme description (JSON)")->required();
    render->add_option("-o,--output", options->output, "The MP4 file to write")->required();
    render->add_option("--max-length", options->maxLength, "Record at most this many seconds of the music")
        ->check(CLI::Range(0.1, 30.0));
    render->callback([options] {
        const int status = RunRender(*options, std::cout, std::cerr);
        EndVerb(Interrupted() ? 128 + InterruptSignal() : status);
    });
}

}  // namespace kinora::desktop
