#include "desktop/app/SnapshotCommand.h"

#include <png.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "desktop/app/ThemeEffects.h"
#include "desktop/app/ThemeFile.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/media/MediaProbe.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClass.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/Decimal.h"
#include "system/scenes/Scenes.h"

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
    std::vector<std::pair<double, std::string>> times;
    for (const std::string& t : options.times) {
        const std::optional<double> seconds = ParseTime(t);
        if (!seconds) {
            err << "kinora snapshot: '" << t << "' is not a time in seconds\n";
            return 1;
        }
        times.emplace_back(*seconds, t);
    }
    std::stable_sort(times.begin(), times.end());

    std::string error;
    std::optional<PluginResponse> loaded = LoadThemeFile(options.themePath, error);
    if (!loaded) {
        err << "kinora snapshot: " << error << '\n';
        return 1;
    }
    const PluginResponse& theme = *loaded;
    if (!theme.imageList || theme.imageList->empty()) {
        err << "kinora snapshot: the theme has no images\n";
        return 1;
    }

    std::error_code ec;
    fs::create_directories(options.outputFolder, ec);
    if (!fs::is_directory(options.outputFolder)) {
        err << "kinora snapshot: cannot make the folder " << options.outputFolder << '\n';
        return 1;
    }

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
    // The theme's packages and effects first, as the loading sequence starts them before the
    // images.
    std::vector<std::string> warnings;
    if (!ApplyThemeEffects(engine, theme, warnings, error)) warnings.push_back(error);
    for (const std::string& w : warnings) err << "kinora snapshot: " << w << '\n';
    if (!HandThemeToSlideshow(theme)) {  // time 0: the first picture is on screen
        err << "kinora snapshot: the theme scene is incomplete\n";
        return 1;
    }
    // Times count from here: opening the packages took frames of their own.
    const double origin = engine.time().time;
    kn::Image frame;
    for (const auto& [seconds, label] : times) {
        // Frame k starts at k / 60 s; the snapshot is the first frame at or after the time.
        // Headless, the camera draws only in frames whose image is asked for: the last one.
        const double step = 1.0 / runtime.framesPerSecond;
        do {
            const double next = static_cast<double>(engine.time().frameCount) * step - origin;
            if (next + 1e-9 >= seconds) rt->ui().RequestCameraImages();
            engine.Step();
        } while (engine.time().time - origin + 1e-9 < seconds);
        kn::Camera* camera = rt->ui().MainCamera();
        if (!camera || !rt->ui().ReadCameraImage(*camera, frame)) {
            err << "kinora snapshot: cannot read the camera image at " << label << " s\n";
            return 1;
        }
        const std::string path = (fs::path(options.outputFolder) / ("snapshot-" + label + ".png")).string();
        std::string why;
        if (!WritePng(path, frame, &why)) {
            err << "kinora snapshot: " << why << '\n';
            return 1;
        }
        out << path << '\n';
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
            throw CLI::RuntimeError(1);
        }
        options->width = w;
        options->height = h;
        if (RunSnapshot(*options, std::cout, std::cerr) != 0) throw CLI::RuntimeError(1);
    });
}

}  // namespace kinora::desktop
