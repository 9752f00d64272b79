#include "desktop/app/RenderCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "desktop/app/ThemeEffects.h"
#include "desktop/app/ThemeFile.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "desktop/runtime/SystemRuntime.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/audio/AudioPlayer.h"
#include "system/audio/SoundManager.h"
#include "system/recording/VideoManager.h"
#include "system/scenes/Scenes.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr int kRenderWidth = 720;
constexpr int kRenderHeight = 1280;
constexpr double kMergeTimeout = 300.0;  // seconds of real time to wait for the host's merge

// A progress bar on a terminal; a line at each quarter otherwise (logs, CI).
class Progress {
public:
    explicit Progress(std::ostream& err) : err_(err), terminal_(isatty(STDERR_FILENO) != 0) {}
    void Show(const char* stage, double fraction) {
        int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
        if (terminal_) {
            if (percent == last_ && stage == stage_) return;
            int filled = percent / 5;
            err_ << "\r" << stage << " [" << std::string(static_cast<size_t>(filled), '#')
                 << std::string(static_cast<size_t>(20 - filled), ' ') << "] " << percent << "%   " << std::flush;
        } else if (stage != stage_ || percent / 25 != last_ / 25) {
            err_ << stage << " " << percent << "%\n";
        }
        last_ = percent;
        stage_ = stage;
    }
    void Done() {
        if (terminal_) err_ << "\n";
    }

private:
    std::ostream& err_;
    bool terminal_;
    int last_ = -1;
    const char* stage_ = nullptr;
};

void ReportLog(const kn::LogCapture& log, std::ostream& err) {
    for (const kn::LogLine& line : log.Lines())
        if (line.level >= kn::LogLevel::Warning) err << "  [" << kn::LogLevelName(line.level) << "] " << line.text << '\n';
}

}  // namespace

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<PluginResponse> theme = LoadThemeFile(options.theme, error);
    if (!theme) {
        err << "kinora render: " << error << '\n';
        return 1;
    }
    if (!theme->imageList || theme->imageList->empty()) {
        err << "kinora render: the theme has no images\n";
        return 1;
    }
    if (!theme->audiopath || theme->audiopath->empty()) {
        err << "kinora render: the theme has no music (audiopath)\n";
        return 1;
    }
    const fs::path output = fs::absolute(options.output);
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec);
    if (!fs::is_directory(output.parent_path())) {
        err << "kinora render: cannot make the folder " << output.parent_path().string() << '\n';
        return 1;
    }
    kn::AudioDecodeResult music = kn::AudioDecoder::DecodeFile(*theme->audiopath);
    if (!music.Ok()) {
        err << "kinora render: " << music.error << '\n';
        return 1;
    }

    kn::Log::SetConsoleEnabled(options.verbose);
    kn::LogCapture log;
    struct ConsoleBack {
        ~ConsoleBack() { kn::Log::SetConsoleEnabled(true); }
    } consoleBack;

    RuntimeOptions runtime;
    runtime.mergedPath = output.string();
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) {
        err << "kinora render: " << error << '\n';
        return 1;
    }
    kn::Engine& engine = rt->engine();
    engine.LoadScene(kThemeSceneName);
    engine.Step();

    VideoManager* recorder = VideoManager::instance.get();
    SoundManager* sound = SoundManager::instance.get();
    if (!recorder || !sound || !sound->audioSourceBackground) {
        err << "kinora render: the theme scene is incomplete\n";
        return 1;
    }
    sound->audioSourceBackground->SetClip(music.clip);
    // The theme's packages and effects first, as the loading sequence starts them before the
    // images.
    std::vector<std::string> warnings;
    if (!ApplyThemeEffects(engine, *theme, warnings, error)) warnings.push_back(error);
    for (const std::string& w : warnings) err << "kinora render: " << w << '\n';
    if (!HandThemeToSlideshow(*theme)) {
        err << "kinora render: the theme scene is incomplete\n";
        return 1;
    }
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();

    Progress progress(err);
    const int images = static_cast<int>(theme->imageList->size());
    engine.RunUntil([&] {
        const size_t loaded = slideshow->cardImageDictonary ? slideshow->cardImageDictonary->size() : 0;
        progress.Show("loading  ", slideshow->Loading() ? static_cast<double>(loaded) / images : 1.0);
        return !slideshow->Loading();
    }, images * 4 + 120);

    // The save: the camera image at the recording size, then the recorder.
    rt->ui().SetRenderingResolution(kRenderWidth, kRenderHeight);
    recorder->StartRecording();
    if (!recorder->isRecording) {
        progress.Done();
        err << "kinora render: the recording did not start\n";
        ReportLog(log, err);
        return 1;
    }
    const double start = engine.time().time;
    const double length = recorder->delay + 0.2;
    while (recorder->isRecording) {
        engine.Step();
        progress.Show("recording", (engine.time().time - start) / length);
    }
    progress.Show("recording", 1.0);
    // The host finishes the file, the system asks for the merge, the host merges. Done once the
    // merge was asked for and the host has nothing left to do (an older file at the output
    // path says nothing: it is replaced only when the merge succeeds).
    DesktopBridge& host = rt->bridge();
    auto merged = [&] { return !host.Log().CallsOf("mergeAudioVideo").empty() && host.Idle(); };
    // The host works on its own threads: its time limit is real time.
    const auto mergeStart = std::chrono::steady_clock::now();
    auto waited = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - mergeStart).count(); };
    while (!merged() && host.LastFailure().empty() && waited() < kMergeTimeout) {
        host.WaitForAnswer(kMergeTimeout - waited());
        engine.Step();
        progress.Show("merging  ", 0.0);
    }
    if (!host.LastFailure().empty() || !merged() || !fs::exists(output)) {
        progress.Done();
        err << "kinora render: no video was made"
            << (host.LastFailure().empty() ? "" : ": " + host.LastFailure()) << '\n';
        ReportLog(log, err);
        return 1;
    }
    progress.Show("merging  ", 1.0);
    progress.Done();
    std::string seconds;
    try {
        seconds = MediaProbe::DurationText(output.string());
    } catch (const MediaError& e) {
        seconds = "?";
    }
    out << output.string() << " (" << seconds << " s, " << rt->bridge().FramesTaken() << " frames)\n";
    if (options.verbose) ReportLog(log, err);
    return 0;
}

void RegisterRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* render = app.add_subcommand("render", "Record a theme with its music into an MP4 file");
    render->add_option("THEME", options->theme, "Theme description (JSON)")->required();
    render->add_option("-o,--output", options->output, "The MP4 file to write")->required();
    render->add_flag("-v,--verbose", options->verbose, "Show the system's log as it runs");
    render->callback([options] {
        int status = RunRender(*options, std::cout, std::cerr);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace kinora::desktop
