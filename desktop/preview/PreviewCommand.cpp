#include "desktop/preview/PreviewCommand.h"

#include <CLI/CLI.hpp>
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "desktop/app/Cli.h"
#include "desktop/app/ThemeCheck.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/preview/FrameTimes.h"
#include "desktop/preview/PreviewHost.h"
#include "desktop/preview/PreviewWindow.h"
#include "desktop/preview/SoundOutput.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/render/Image.h"
#include "engine/scene/Engine.h"
#include "engine/time/FrameClock.h"
#include "system/scenes/Scenes.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kScreenWidth = 720;  // the "device" the system runs on
constexpr int kScreenHeight = 1280;

double Seconds(SteadyClock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Every picked file must be there before the window opens; its problem otherwise, named.
bool CheckPicked(const std::vector<std::string>& files, const char* option, std::vector<std::string>& resolved,
                 std::ostream& err) {
    bool ok = true;
    for (const std::string& file : files) {
        if (const std::string problem = FileProblem(file); !problem.empty()) {
            err << "kinora preview: " << option << " " << TerminalText(file) << ": " << problem << '\n';
            ok = false;
            continue;
        }
        resolved.push_back(fs::absolute(file).lexically_normal().string());
    }
    return ok;
}

}  // namespace

int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
    const bool quiet = CurrentVerbosity().quiet;
    auto fail = [&](const std::string& why, int status = kExitFailed) {
        err << "kinora preview: " << why << '\n';
        return status;
    };

    // A preview plays what it can: music and effect packages that fail are the system's to
    // report, as on the phone; a theme that cannot be read at all is refused.
    ThemeCheckOptions check;
    check.packagesAreWarnings = true;
    const ThemeReport report = CheckTheme(options.theme, check);
    for (const ThemeIssue& issue : report.issues)
        if (issue.error || !quiet) err << "kinora preview: " << (issue.error ? "" : "warning: ") << issue.Line() << '\n';
    if (report.errors() > 0) return fail("the theme has problems; nothing was shown");
    std::string error;
    std::optional<PluginResponse> theme = LoadThemeFile(options.theme, error);
    if (!theme) return fail(TerminalText(error));

    PickedFiles picked;
    bool filesOk = CheckPicked(options.images, "--images", picked.images, err);
    filesOk = CheckPicked(options.music, "--music", picked.music, err) && filesOk;
    filesOk = CheckPicked(options.videos, "--video", picked.videos, err) && filesOk;
    if (!filesOk) return kExitUsage;
    PreviewSession session;
    // Without one named, the examples' catalogue with every sample effect, as the other verbs.
    const fs::path catalogue = options.catalogue.empty() ? DefaultCataloguePath() : fs::path(options.catalogue);
    std::error_code ec;
    if (!options.catalogue.empty() || fs::exists(catalogue, ec)) {
        std::optional<std::string> text = LoadCatalogueFile(catalogue, error);
        if (!text) return fail("--catalogue " + TerminalText(catalogue.string()) + ": " + TerminalText(error), kExitUsage);
        session.catalogueJson = std::move(*text);
    }

    PreviewWindowDesc windowDesc;
    windowDesc.screenWidth = kScreenWidth;
    windowDesc.screenHeight = kScreenHeight;
    if (options.height > 0) {
        windowDesc.height = options.height;
        windowDesc.width = (options.height * kScreenWidth + kScreenHeight / 2) / kScreenHeight;
    }
    windowDesc.title = "Kinora - " + fs::path(options.theme).filename().string();
    std::unique_ptr<PreviewWindow> window = PreviewWindow::Create(windowDesc, error);
    if (!window) return fail(error);

    kn::RealTimeClock* clock = nullptr;
    RuntimeOptions runtime;
    runtime.screenWidth = kScreenWidth;
    runtime.screenHeight = kScreenHeight;
    runtime.prefsPath = options.prefs;
    runtime.drawOnlyWhatIsTaken = false;  // the screen is shown every frame
    runtime.clock = [&clock] {
        auto made = std::make_unique<kn::RealTimeClock>();
        clock = made.get();
        return made;
    };
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) return fail(error);
    kn::Engine& engine = rt->engine();
    // The window shows the screen: the theme's layers go straight onto it unless a frame's
    // camera image is taken (a save records it).
    rt->ui().SetMainCameraOnScreen(true);

    SoundOutput sound;
    if (std::string why; !sound.Open(why)) {
        if (!quiet) err << "kinora preview: " << why << "; the preview is silent\n";
    }

    session.themeFile = options.theme;
    session.themeJson = theme->ToJson();
    session.trace = options.trace;
    session.screenWidth = kScreenWidth;
    session.screenHeight = kScreenHeight;
    session.quiet = quiet;
    const ScreenFit fit(kScreenWidth, kScreenHeight);
    PreviewWindow* shown = window.get();
    session.toWindow = [fit, shown](kn::Vec2 p) {
        int w = 0, h = 0;
        shown->Size(w, h);
        return fit.ToWindow(w, h, p);
    };
    PreviewHost host(engine, rt->ui(), rt->bridge(), PickerAnswers(std::move(picked), *theme), std::move(session), out);
    if (!engine.LoadScene(kStartSceneName)) return fail("the start scene is missing");

    FrameTimes times;
    kn::Image screen;
    bool held = false;  // `screen` holds the previous frame, read back and not shown yet
    // A traced session prints what changed after each frame, and whoever reads it (a script,
    // a test) looks at the window then: its frames are shown as soon as they are drawn.
    const bool behind = !options.trace;
    double showing = 0.0;  // seconds spent reading the picture back and putting it on the window
    while (!host.Closed() && !host.LeftTheme()) {
        window->Poll(host);
        if (host.Closed()) break;
        engine.Step();
        // The frame goes to the rasteriser now, and the previous one onto the window meanwhile:
        // its scaling and presenting overlap this frame's rasterising (the window is a frame
        // behind; a frame takes about the longer of the two rather than their sum).
        glFlush();
        const SteadyClock::time_point stepped = SteadyClock::now();
        if (held) window->Show(screen);
        showing += std::chrono::duration<double>(SteadyClock::now() - stepped).count();
        // The frame's drawing is finished here, so that what follows is the read-back alone (it
        // would otherwise wait for the rasteriser and count its time as showing).
        glFinish();
        const SteadyClock::time_point drawn = SteadyClock::now();
        rt->renderer().ReadDefaultTarget(screen);
        held = behind;
        if (!behind) window->Show(screen);
        showing += std::chrono::duration<double>(SteadyClock::now() - drawn).count();
        sound.Feed(engine.time().unscaledTime);
        host.AfterFrame();
        if (options.fps && clock) {
            const SteadyClock::time_point end = SteadyClock::now();
            if (times.Add(std::chrono::duration<double>(end - clock->frameStart()).count(), Seconds(end)))
                window->SetTitle(windowDesc.title + " - " + times.Current());
        }
    }
    if (host.LeftTheme() && !quiet) out << "the theme was left; the preview ends\n";
    // Closing the window abandons a save under way (the bridge cancels its merge and leaves no
    // file behind): say so rather than end as if it had been written.
    if (host.Saving()) err << "kinora preview: the window was closed while the video was being saved; it was not written\n";
    if (options.fps) {
        out << "frame times: " << times.Summary() << '\n';
        if (times.frames() > 0) {
            char text[96];
            std::snprintf(text, sizeof text, "%.1f ms a frame of it to show the picture (read-back and scaling)",
                          1000.0 * showing / static_cast<double>(times.frames() + 1));
            out << "frame times: " << text << '\n';
        }
    }
    return kExitOk;
}

void RegisterPreviewCommand(CLI::App& app) {
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* preview = app.add_subcommand("preview", "Play and edit a theme in a window, as on a phone");
    preview->add_option("THEME", options->theme, "Theme description (JSON)")->required();
    preview->add_option("--images", options->images, "Pictures the image picker gives (a,b,c or repeated)")
        ->delimiter(',');
    preview->add_option("--music", options->music, "Music the music picker gives (repeated: in turn)");
    preview->add_option("--video", options->videos, "Video the video picker gives (repeated: in turn)");
    preview->add_option("--catalogue", options->catalogue, "Effect catalogue (JSON) handed over before the theme (default: the examples' one)");
    preview->add_option("--prefs", options->prefs, "Preference store to keep (default: a private one for this run)");
    preview->add_option("--height", options->height, "Window height in points (default: fits the desktop)")
        ->check(CLI::Range(160, 4000));
    preview->add_flag("--fps", options->fps, "Show the frame time in the window's title");
    preview->add_flag("--trace", options->trace, "Print host calls and screen changes");
    preview->callback([options] { EndVerb(RunPreview(*options, std::cout, std::cerr)); });
}

}  // namespace kinora::desktop
