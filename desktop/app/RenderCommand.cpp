#include "desktop/app/RenderCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "desktop/app/CheckCommand.h"
#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/app/LengthCapHost.h"
#include "desktop/app/OutputPath.h"
#include "desktop/app/ProgressBar.h"
#include "desktop/app/HostSession.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/app/ThemeCheck.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/log/Log.h"
#include "engine/media/image/PictureStash.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr double kMergeTimeout = 300.0;  // seconds of real time to wait for the host's merge
// Frame time the overlay may stay up after the merge: the system shows "100 %" for 2 s.
constexpr double kOverlayCloseSeconds = 10.0;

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

    // Everything the job reads and writes is checked before anything is recorded. The check
    // decodes every picture and the music on its own threads. Meanwhile this thread makes the
    // runtime (GL context, renderer, scenes) and opens the theme in it, which needs nothing from
    // the check: the check decodes the pictures as the slideshow will load them (at the slots'
    // size on the runtime's screen) and announces each in kn::PictureStash before it starts, so
    // the slideshow takes the check's result (waiting for it if need be) and each file is
    // decoded once. Nothing is recorded or written before the check passed; a check that fails
    // stops the opening at its next frame. On few cores the two fill each other's waits.
    RuntimeOptions runtime;
    ThemeCheckOptions checkOptions;
    checkOptions.keepPictures = ThemeImageChange::PictureOptionsFor(
        SlidePictureLayout::kWidth, SlidePictureLayout::kHeight, runtime.screenWidth, runtime.screenHeight,
        SlidePictureLayout::kCropToFill);
    std::promise<void> queuedPromise;
    std::future<void> queued = queuedPromise.get_future();
    checkOptions.decodesQueued = [&queuedPromise] { queuedPromise.set_value(); };
    std::future<ThemeReport> checking =
        std::async(std::launch::async, [&] { return CheckTheme(options.theme, checkOptions); });
    InstallInterruptHandlers();
    std::string runtimeError;
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, runtimeError);
    const int64_t failedBefore = rt ? rt->bridge().Log().FailedCount() : 0;
    std::string themeError, catalogueError;
    std::optional<PluginResponse> theme = LoadThemeFile(options.theme, themeError);
    const std::filesystem::path cataloguePath =
        options.catalogue.empty() ? DefaultCataloguePath() : std::filesystem::path(options.catalogue);
    std::optional<std::string> catalogue = LoadCatalogueFile(cataloguePath, catalogueError);

    std::optional<ThemeReport> report;
    auto checkRejected = [&] {
        if (!report && checking.wait_for(std::chrono::seconds(0)) == std::future_status::ready) report = checking.get();
        return report && report->errors() > 0;
    };
    std::optional<HostSession> session;
    std::string error;
    // What cannot be opened before the check is opened after it, where its problem is told.
    const bool openEarly = rt && theme && (catalogue || options.catalogue.empty());
    bool opened = false;
    if (openEarly) {
        session.emplace(*rt, [&] { return Interrupted() || checkRejected(); });
        queued.wait();
        opened = session->OpenTheme(catalogue, theme->ToJson(), error);
    }
    if (!report) report = checking.get();
    if (PrintThemeReport(*report, verb, err) > 0) return fail("the theme has problems; nothing was recorded");
    if (!catalogue && !options.catalogue.empty()) return fail(TerminalText(catalogueError) + "; nothing was recorded");
    if (!catalogue && !quiet)
        err << verb << ": warning: " << TerminalText(catalogueError) << "; the theme goes without a catalogue\n";
    std::vector<std::filesystem::path> inputs = report->inputs;
    if (!options.catalogue.empty()) inputs.push_back(options.catalogue);
    const OutputVerdict verdict = CheckOutput(options.output, inputs, CurrentOverwrite());
    if (verdict.kept) return fail(TerminalText(options.output) + " exists and -n keeps it; nothing was recorded");
    if (!verdict.ok()) return fail(verdict.error);
    SweepStalePartFiles(options.output);

    if (!theme) return fail(TerminalText(themeError));
    const fs::path output = verdict.resolved;

    if (!rt) return fail(runtimeError);
    rt->bridge().SetMergedPath(output.string());
    std::optional<LengthCapScope> cap;  // after the runtime: gone before the host it wraps
    if (options.maxLength > 0.0) cap.emplace(runtime.settings.BridgeClassName(), rt->bridge(), options.maxLength);
    DesktopBridge& host = rt->bridge();
    if (!session) session.emplace(*rt, [] { return Interrupted(); });

    ProgressBar progress(err, quiet);
    auto stopped = [&](const std::string& why) {
        progress.Finish();
        return fail(why);
    };
    auto interrupted = [&] { return stopped("stopped; nothing was written"); };
    progress.Show("loading", 0.0);
    if (!openEarly) opened = session->OpenTheme(catalogue, theme->ToJson(), error);
    if (!opened) {
        if (Interrupted()) return interrupted();
        const std::string why = FailedHostCall(host, failedBefore);
        return stopped(error + (why.empty() ? "" : ": " + why));
    }
    // The user's save: the save button, the quality, the confirm; the recorder starts 1.3 s on.
    if (!session->StartSave(options.quality, error)) {
        if (Interrupted()) return interrupted();
        const std::string why = FailedHostCall(host, failedBefore);
        return stopped(error + (why.empty() ? "" : ": " + why));
    }
    // The pictures are loaded: what the check left and nobody took goes (a theme the slideshow
    // read otherwise, say).
    {
        kn::PictureStash& stash = kn::PictureStash::Shared();
        kn::Log::Info("render: " + std::to_string(stash.TakenCount()) + " pictures decoded by the check were used, " +
                      std::to_string(stash.Kept()) + " not");
        stash.Clear();
    }
    // The bar follows the overlay, as the user watches it: the recording's seconds, then the
    // merge's end.
    auto show = [&](const char* stage) {
        if (const std::optional<int> percent = session->OverlayPercent()) progress.Show(stage, *percent / 100.0);
    };
    while (session->Recording()) {
        session->Step();
        if (Interrupted()) return interrupted();
        if (std::string why = FailedHostCall(host, failedBefore); !why.empty()) return stopped(why);
        if (!host.LastFailure().empty()) return stopped(host.LastFailure());
        show("recording");
    }
    // The host finishes the file ("OnVideoComplete"), the system asks for the merge, the host
    // merges and answers "OnMergeComplete", after which the system shows "100 %" and takes the
    // overlay down: the save is over when the host has nothing left to do and the overlay is gone.
    auto merged = [&] { return host.Log().CountOf("mergeAudioVideo") > 0 && host.Idle(); };
    // The host works on its own threads: its time limit is real time. Waits are short, so that
    // a stop request is seen at once.
    const auto mergeStart = std::chrono::steady_clock::now();
    auto waited = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - mergeStart).count(); };
    std::optional<double> mergedAt;  // frame time when the host had finished
    while (waited() < kMergeTimeout) {
        if (merged()) {
            if (!session->OverlayShown()) break;
            if (!mergedAt) mergedAt = session->engine().time().time;
            if (session->engine().time().time - *mergedAt > kOverlayCloseSeconds)
                return stopped("the merge completed but the save did not end (the overlay stayed up)");
        } else {
            host.WaitForAnswer(std::min(0.2, kMergeTimeout - waited()));
        }
        session->Step();
        if (Interrupted()) return interrupted();
        if (std::string why = FailedHostCall(host, failedBefore); !why.empty()) return stopped(why);
        if (!host.LastFailure().empty()) return stopped(host.LastFailure());
        show("merging");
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
    auto quality = std::make_shared<std::string>();
    render->add_option("--quality", *quality, "Video size: low (360x640), mid (480x854) or high (1080x1920, the default)")
        ->check(CLI::IsMember({"low", "mid", "high"}));
    render->add_option("--catalogue", options->catalogue, "Effect catalogue (JSON) the host sends first")
        ->check(CLI::ExistingFile);
    render->callback([options, quality] {
        if (!quality->empty()) options->quality = QualityNamed(*quality);
        const int status = RunRender(*options, std::cout, std::cerr);
        EndVerb(Interrupted() ? 128 + InterruptSignal() : status);
    });
}

}  // namespace kinora::desktop
