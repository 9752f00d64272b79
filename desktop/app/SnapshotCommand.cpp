#include "desktop/app/SnapshotCommand.h"

#include <png.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "desktop/app/CheckCommand.h"
#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/app/OutputPath.h"
#include "desktop/app/ThemeCheck.h"
#include "desktop/app/ThemeEffects.h"
#include "desktop/app/ThemeFile.h"
#include "desktop/media/MediaError.h"
#include "desktop/terminal/TerminalText.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/media/MediaProbe.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClass.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/Decimal.h"
#include "system/scenes/Scenes.h"
#include "system/scenes/Theme1Screens.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

// The desktop host with one answer changed: every media file is `seconds` long, so a theme
// plays at a chosen pace whatever (or whether) music it has.
class FixedLengthHost final : public kn::BridgeClass {
public:
    FixedLengthHost(DesktopBridge& host, double seconds) : host_(host), seconds_(seconds) {}
    std::optional<std::string> CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) override {
        if (method == "getDuration") return MediaProbe::FormatSeconds(seconds_);
        return host_.CallStatic(method, args);
    }

private:
    DesktopBridge& host_;
    double seconds_;
};

std::optional<double> ParseTime(const std::string& text) {
    const std::optional<double> value = ParseDecimal(text);
    return value && *value >= 0.0 ? value : std::nullopt;
}

// Larger renders than this are refused before a GPU context is asked for one.
constexpr int kMaxSide = 4096;
// The recording's length for music of `music` seconds: capped at 30 s plus the recorder's 0.2 s
// tail, and cut to the music when that is shorter (what render writes).
double VideoLength(double music) { return std::min(music, 30.2); }

}  // namespace

bool WritePng(const std::string& path, const kn::Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr);
    if (!ok && error) *error = png.message[0] ? png.message : "cannot write " + path;
    png_image_free(&png);
    return ok != 0;
}

int RunSnapshot(const SnapshotOptions& options, std::ostream& out, std::ostream& err) {
    const std::string verb = "kinora snapshot";
    std::vector<std::pair<double, std::string>> times;
    for (const std::string& t : options.times) {
        const std::optional<double> seconds = ParseTime(t);
        if (!seconds) {
            err << verb << ": '" << TerminalText(t) << "' is not a time in seconds\n";
            return kExitUsage;
        }
        times.emplace_back(*seconds, t);
    }
    std::stable_sort(times.begin(), times.end());
    if (options.width > kMaxSide || options.height > kMaxSide) {
        err << verb << ": the size " << options.width << "x" << options.height << " is too large (at most " << kMaxSide
            << " on a side)\n";
        return kExitUsage;
    }

    ThemeCheckOptions checks;
    checks.needMusic = options.musicLength < 0.0;
    checks.packagesAreWarnings = true;
    const ThemeReport report = CheckTheme(options.themePath, checks);
    if (PrintThemeReport(report, verb, err) > 0) return kExitFailed;
    std::string error;
    std::optional<PluginResponse> loaded = LoadThemeFile(options.themePath, error);
    if (!loaded) {
        err << verb << ": " << TerminalText(error) << '\n';
        return kExitFailed;
    }
    const PluginResponse& theme = *loaded;

    // Times past the end of the video have no picture: refused before anything runs.
    double music = options.musicLength;
    if (music < 0.0) {
        try {
            music = MediaProbe::DurationSeconds(*theme.audiopath);
        } catch (const MediaError& e) {
            err << verb << ": " << TerminalText(e.what()) << '\n';
            return kExitFailed;
        }
    }
    const double end = VideoLength(music);
    if (!times.empty() && times.back().first > end + 1e-9) {
        err << verb << ": " << TerminalText(times.back().second) << " s is past the end of the video, which is "
            << MediaProbe::FormatSeconds(end) << " s long\n";
        return kExitUsage;
    }

    std::error_code ec;
    fs::create_directories(options.outputFolder, ec);
    if (!fs::is_directory(options.outputFolder)) {
        err << verb << ": cannot make the folder " << TerminalText(options.outputFolder)
            << (ec ? ": " + ec.message() : std::string(fs::exists(options.outputFolder) ? ": a file is in the way" : ""))
            << '\n';
        return kExitFailed;
    }
    // Every picture's file is checked before the first is drawn.
    std::vector<bool> keep(times.size(), false);
    for (size_t i = 0; i < times.size(); ++i) {
        const fs::path path = fs::path(options.outputFolder) / ("snapshot-" + times[i].second + ".png");
        const OutputVerdict verdict = CheckOutput(path, report.inputs, CurrentOverwrite());
        if (!verdict.error.empty()) {
            err << verb << ": " << verdict.error << '\n';
            return kExitFailed;
        }
        keep[i] = verdict.kept;
    }
    InstallInterruptHandlers();

    RuntimeOptions runtime;
    runtime.screenWidth = options.width;
    runtime.screenHeight = options.height;
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) {
        err << "kinora snapshot: " << error << '\n';
        return 1;
    }
    // Declared after the runtime, so it is unregistered before the host it wraps goes.
    struct Override {
        std::string name;
        std::shared_ptr<FixedLengthHost> host;
        ~Override() {
            if (host) kn::Bridge::Unregister(name, *host);
        }
    } override{runtime.settings.BridgeClassName(), nullptr};
    if (options.musicLength >= 0.0) {
        override.host = std::make_shared<FixedLengthHost>(rt->bridge(), options.musicLength);
        kn::Bridge::Register(override.name, override.host);
    }
    kn::Engine& engine = rt->engine();
    engine.LoadScene(kThemeSceneName);
    KeepScreensOutOfCameraImage();  // the theme alone, without the editing screen's controls
    // The theme's packages and effects first, as the loading sequence starts them before the
    // images.
    std::vector<std::string> warnings;
    if (!ApplyThemeEffects(engine, theme, warnings, error)) warnings.push_back(error);
    if (!CurrentVerbosity().quiet)
        for (const std::string& w : warnings) err << "kinora snapshot: " << TerminalText(w) << '\n';
    if (!HandThemeToSlideshow(theme)) {  // time 0: the first picture is on screen
        err << "kinora snapshot: the theme scene is incomplete\n";
        return 1;
    }
    // Times count from here: opening the packages took frames of their own.
    const double origin = engine.time().time;
    kn::Image frame;
    for (size_t i = 0; i < times.size(); ++i) {
        const auto& [seconds, label] = times[i];
        // Frame k starts at k / 60 s; the snapshot is the first frame at or after the time.
        // Headless, the camera draws only in frames whose image is asked for: the last one.
        const double step = 1.0 / runtime.framesPerSecond;
        do {
            const double next = static_cast<double>(engine.time().frameCount) * step - origin;
            if (next + 1e-9 >= seconds) rt->ui().RequestCameraImages();
            engine.Step();
            if (Interrupted()) {
                err << verb << ": stopped\n";
                return kExitFailed;
            }
        } while (engine.time().time - origin + 1e-9 < seconds);
        if (keep[i]) continue;
        kn::Camera* camera = rt->ui().MainCamera();
        if (!camera || !rt->ui().ReadCameraImage(*camera, frame)) {
            err << verb << ": cannot read the camera image at " << label << " s\n";
            return kExitFailed;
        }
        const std::string path = (fs::path(options.outputFolder) / ("snapshot-" + label + ".png")).string();
        std::string why;
        if (!WritePng(path, frame, &why)) {
            err << verb << ": " << TerminalText(why) << '\n';
            return kExitFailed;
        }
        if (!CurrentVerbosity().quiet) out << TerminalText(path) << '\n';
    }
    return 0;
}

void RegisterSnapshotCommand(CLI::App& app) {
    auto options = std::make_shared<SnapshotOptions>();
    auto size = std::make_shared<std::string>("720x1280");
    CLI::App* cmd = app.add_subcommand("snapshot", "Write the slideshow's camera image at given times as PNG files");
    cmd->add_option("THEME", options->themePath, "Theme description (JSON)")->required();
    cmd->add_option("--at", options->times, "Times in seconds from the start, e.g. 0,1.5,3")
        ->delimiter(',')
        ->required();
    cmd->add_option("-o,--output", options->outputFolder, "Folder for the PNG files")->required();
    cmd->add_option("--size", *size, "Rendering size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_option("--music-length", options->musicLength, "Music length in seconds instead of the theme's audio");
    cmd->callback([options, size] {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(*size);
        if (!(in >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || !in.eof()) {
            std::cerr << "kinora snapshot: --size wants WIDTHxHEIGHT, e.g. 720x1280\n";
            EndVerb(kExitUsage);
        }
        options->width = w;
        options->height = h;
        const int status = RunSnapshot(*options, std::cout, std::cerr);
        EndVerb(Interrupted() ? 128 + InterruptSignal() : status);
    });
}

}  // namespace kinora::desktop
