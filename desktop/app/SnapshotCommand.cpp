#include "desktop/app/SnapshotCommand.h"

#include <png.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "desktop/app/ThemeFile.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClass.h"
#include "engine/bridge/BridgeError.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

// The host, as far as a slideshow needs one: the music's length. Every other operation is
// accepted and does nothing.
class SnapshotHost final : public kn::BridgeClass {
public:
    explicit SnapshotHost(double musicLength) : musicLength_(musicLength) {}
    std::optional<std::string> CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) override {
        if (method != "getDuration") return std::nullopt;
        if (musicLength_ >= 0.0) return MediaProbe::FormatSeconds(musicLength_);
        const std::string* path = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        if (!path || path->empty()) throw kn::BridgeError("the theme has no music to take the slideshow's pace from");
        try {
            return MediaProbe::DurationText(*path);
        } catch (const MediaError& e) {
            throw kn::BridgeError(e.what());
        }
    }

private:
    double musicLength_;
};

std::optional<double> ParseTime(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0.0) return std::nullopt;
    return value;
}

// A preference store in a fresh temporary folder for the run, removed afterwards.
class ScratchPrefs {
public:
    ScratchPrefs() {
        std::string pattern = (fs::temp_directory_path() / "kinora-snapshotXXXXXX").string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
            kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        }
    }
    ~ScratchPrefs() {
        kn::PrefStore::SetCurrent(nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    ScratchPrefs(const ScratchPrefs&) = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;
    bool Ok() const { return !dir_.empty(); }

private:
    fs::path dir_;
};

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
    PluginResponse theme = std::move(*loaded);
    std::vector<ImageList> records = theme.imageList.value_or(std::vector<ImageList>{});
    if (records.empty()) {
        err << "kinora snapshot: the theme has no images\n";
        return 1;
    }

    std::error_code ec;
    fs::create_directories(options.outputFolder, ec);
    if (!fs::is_directory(options.outputFolder)) {
        err << "kinora snapshot: cannot make the folder " << options.outputFolder << '\n';
        return 1;
    }

    ScratchPrefs prefs;
    if (!prefs.Ok()) {
        err << "kinora snapshot: cannot make a temporary folder\n";
        return 1;
    }
    if (theme.audiopath) GamePlayerPrefs::SetString(ConstantStrings::AUD, *theme.audiopath);

    std::unique_ptr<kn::HeadlessGpuContext> context =
        kn::HeadlessGpuContext::Create({.width = options.width, .height = options.height});
    if (!context) {
        err << "kinora snapshot: no headless GL context (see the log above)\n";
        return 1;
    }
    kn::Renderer renderer(*context);
    if (!renderer.Valid()) {
        err << "kinora snapshot: the renderer could not start\n";
        return 1;
    }

    const ProjectSettingsData settings = ProjectSettingsData::DesktopDefaults();
    kn::Bridge::Register(settings.pluginClassName, std::make_shared<SnapshotHost>(options.musicLength));
    int result = 0;
    {
        kn::Engine engine;
        kn::UiRenderer ui(engine, renderer);
        kn::Scene& scene = engine.CreateScene("Theme1");
        PluginInterface* plugin = scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        plugin->pluginResponse = theme;
        Theme1Slideshow slideshow = BuildTheme1Slideshow(scene);
        slideshow.controller->LoadLocalImage(records);  // time 0: the first picture is on screen

        kn::Image frame;
        for (const auto& [seconds, label] : times) {
            // Frame k starts at k / 60 s; the snapshot is the first frame at or after the time.
            do {
                engine.Step();
            } while (engine.time().time + 1e-9 < seconds);
            if (!ui.ReadCameraImage(*slideshow.camera, frame)) {
                err << "kinora snapshot: cannot read the camera image at " << label << " s\n";
                result = 1;
                break;
            }
            const std::string path = (fs::path(options.outputFolder) / ("snapshot-" + label + ".png")).string();
            std::string why;
            if (!WritePng(path, frame, &why)) {
                err << "kinora snapshot: " << why << '\n';
                result = 1;
                break;
            }
            out << path << '\n';
        }
        engine.CreateScene("empty");  // the scene's textures go while their renderer is still there
    }
    kn::Bridge::Unregister(settings.pluginClassName);
    return result;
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
