#include "desktop/app/SnapshotCommand.h"

#include <png.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "desktop/app/CheckCommand.h"
#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/app/HostSession.h"
#include "desktop/app/OutputPath.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/capture/RendererPixelReader.h"
#include "desktop/app/ThemeCheck.h"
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

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

// The desktop host for pictures instead of a video: the capture calls are answered without an
// encoder, and each frame the system hands over whose time is wanted is read back from its
// texture there and then (the texture is drawn into again in the next frame). With `seconds`
// set, every media file is that long, so a theme plays at a chosen pace whatever (or whether)
// music it has. Every other call goes to the desktop host.
class SnapshotHost final : public kn::BridgeClass {
public:
    SnapshotHost(DesktopBridge& host, kn::Renderer& renderer, double seconds)
        : host_(host), reader_(renderer), seconds_(seconds) {}

    // The recorded frame the video shows at `seconds` from its start, the one captured at or
    // before it, is kept in `pictures[slot]`; at the video's very end (`end` seconds) that is its
    // last frame.
    void Want(double seconds, size_t slot) { times_.emplace_back(seconds, slot); }
    void SetEnd(double end) { end_ = end; }
    void Resize(size_t slots) { pictures.resize(slots); }
    std::vector<kn::Image> pictures;
    size_t taken = 0;
    std::string error;  // a frame that could not be read

    std::optional<std::string> CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) override {
        if (method == "getDuration" && seconds_ >= 0.0) return MediaProbe::FormatSeconds(seconds_);
        if (method == "initCapturingDemo") {
            if (args.size() > 3 && std::holds_alternative<int>(args[3])) frameRate_ = std::get<int>(args[3]);
            return std::nullopt;
        }
        if (method == "startCapturing") {
            // The recording's frame rate is known now; a hair's tolerance for times in decimals.
            frame_ = 0;
            wanted_.clear();
            const auto last = static_cast<int64_t>(std::ceil(end_ * frameRate_ - 1e-6)) - 1;
            for (const auto& [seconds, slot] : times_)
                wanted_.emplace(std::min(last, static_cast<int64_t>(std::floor(seconds * frameRate_ + 1e-6))), slot);
            return std::nullopt;
        }
        if (method == "stopCapturing") return std::nullopt;
        if (method == "renderFrame") {
            const int64_t index = frame_++;
            const auto [first, last] = wanted_.equal_range(index);
            if (first == last || args.empty() || !std::holds_alternative<int>(args[0])) return std::nullopt;
            kn::Image image;
            if (!reader_.Read(static_cast<uint32_t>(std::get<int>(args[0])), image.width, image.height, image.pixels)) {
                error = "cannot read the recorded frame " + std::to_string(index);
                return std::nullopt;
            }
            for (auto it = first; it != last; ++it) {
                pictures[it->second] = image;
                ++taken;
            }
            return std::nullopt;
        }
        return host_.CallStatic(method, args);
    }

private:
    DesktopBridge& host_;
    RendererPixelReader reader_;
    double seconds_;
    int frameRate_ = 30;
    double end_ = 30.2;
    int64_t frame_ = 0;
    std::vector<std::pair<double, size_t>> times_;
    std::multimap<int64_t, size_t> wanted_;
};

// `image` at `width` x `height`: each new pixel the mean of the pixels it covers (a picture made
// smaller keeps its detail's average), the nearest one where it covers less than one.
kn::Image Scaled(const kn::Image& image, int width, int height) {
    if (image.width == width && image.height == height) return image;
    kn::Image out = kn::Image::Blank(width, height);
    const double sx = static_cast<double>(image.width) / width, sy = static_cast<double>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(y * sy);
        const int y1 = std::max(y0 + 1, std::min(image.height, static_cast<int>((y + 1) * sy)));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx);
            const int x1 = std::max(x0 + 1, std::min(image.width, static_cast<int>((x + 1) * sx)));
            uint32_t sum[4] = {};
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u) {
                    const uint8_t* p = &image.pixels[(static_cast<size_t>(v) * image.width + u) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* q = &out.pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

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
    std::optional<std::string> catalogue =
        LoadCatalogueFile(options.catalogue.empty() ? DefaultCataloguePath() : fs::path(options.catalogue), error);
    if (!catalogue && !options.catalogue.empty()) {
        err << verb << ": " << TerminalText(error) << '\n';
        return kExitFailed;
    }
    if (!catalogue && !CurrentVerbosity().quiet)
        err << verb << ": warning: " << TerminalText(error) << "; the theme goes without a catalogue\n";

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
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) {
        err << verb << ": " << error << '\n';
        return kExitFailed;
    }
    // Declared after the runtime, so it is unregistered before the host it wraps goes.
    struct Override {
        std::string name;
        std::shared_ptr<SnapshotHost> host;
        ~Override() { kn::Bridge::Unregister(name, *host); }
    } override{runtime.settings.BridgeClassName(),
               std::make_shared<SnapshotHost>(rt->bridge(), rt->renderer(), options.musicLength)};
    kn::Bridge::Register(override.name, override.host);
    SnapshotHost& host = *override.host;
    host.Resize(times.size());
    host.SetEnd(end);
    size_t wanted = 0;
    for (size_t i = 0; i < times.size(); ++i)
        if (!keep[i]) {
            host.Want(times[i].first, i);
            ++wanted;
        }

    HostSession session(*rt, [] { return Interrupted(); });
    auto stopped = [&](const std::string& why) {
        err << verb << ": " << (Interrupted() ? std::string("stopped") : why) << '\n';
        return kExitFailed;
    };
    if (!session.OpenTheme(catalogue, theme.ToJson(), error)) return stopped(error);
    if (!session.StartSave(std::nullopt, error)) return stopped(error);
    while (host.taken < wanted && session.Recording() && host.error.empty()) {
        session.Step();
        if (Interrupted()) return stopped("stopped");
    }
    if (!host.error.empty()) return stopped(host.error);
    if (host.taken < wanted) return stopped("the recording ended before the last time");

    for (size_t i = 0; i < times.size(); ++i) {
        if (keep[i]) continue;
        const std::string path = (fs::path(options.outputFolder) / ("snapshot-" + times[i].second + ".png")).string();
        std::string why;
        if (!WritePng(path, Scaled(host.pictures[i], options.width, options.height), &why)) {
            err << verb << ": " << TerminalText(why) << '\n';
            return kExitFailed;
        }
        if (!CurrentVerbosity().quiet) out << TerminalText(path) << '\n';
    }
    return kExitOk;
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
    cmd->add_option("--size", *size, "Picture size WIDTHxHEIGHT (the recorded frame scaled)")->capture_default_str();
    cmd->add_option("--catalogue", options->catalogue, "Effect catalogue (JSON) the host sends first")
        ->check(CLI::ExistingFile);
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
