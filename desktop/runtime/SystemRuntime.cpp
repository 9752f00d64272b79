#include "desktop/runtime/SystemRuntime.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/media/audio/AudioClipLoader.h"
#include "engine/media/video/VideoPlayer.h"
#include "engine/packages/Package.h"
#include "engine/prefs/PrefStore.h"
#include "system/scenes/Scenes.h"

namespace kinora::desktop {
namespace {

constexpr std::string_view kRunPrefix = "kinora-run-";

// "kinora-run-<pid>-XXXXXX": the pid tells a folder whose run has ended (killed before it could
// clean up) from one that is in use.
std::filesystem::path MakePrivateFolder(std::error_code& ec) {
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    SweepStaleRunFolders(base);
    std::string pattern = (base / (std::string(kRunPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        ec = std::error_code(errno, std::generic_category());
        return {};
    }
    return pattern;
}

}  // namespace

int SweepStaleRunFolders(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kRunPrefix, 0) != 0) continue;
        const char* digits = name.c_str() + kRunPrefix.size();
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '-' || pid <= 0) continue;
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
        // Only a folder whose process is gone: kill(pid, 0) fails with ESRCH exactly then.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
        if (!removeError) ++removed;
    }
    return removed;
}


std::unique_ptr<SystemRuntime> SystemRuntime::Create(const RuntimeOptions& options, std::string& error) {
    std::unique_ptr<SystemRuntime> rt(new SystemRuntime());
    if (options.prefsPath.empty() || options.workFolder.empty()) {
        std::error_code ec;
        rt->privateFolder_ = MakePrivateFolder(ec);
        if (rt->privateFolder_.empty()) {
            error = "cannot make a temporary folder: " + ec.message();
            return nullptr;
        }
    }
    try {
        // The private store goes with its folder at the end of the run: nothing in it needs to
        // survive a power loss, and the start need not wait for the disk at each write.
        const bool own = options.prefsPath.empty();
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(
            own ? rt->privateFolder_ / "prefs.sqlite" : options.prefsPath,
            own ? kn::PrefStore::Durability::ThisRunOnly : kn::PrefStore::Durability::OnDisk));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    rt->workFolder_ = options.workFolder.empty() ? rt->privateFolder_ : options.workFolder;
    std::error_code ec;
    std::filesystem::create_directories(rt->workFolder_, ec);

    rt->engine_ = std::make_unique<kn::Engine>(
        options.clock ? options.clock() : std::make_unique<kn::FixedStepClock>(1.0 / options.framesPerSecond));
    // On the fixed clock a background video waits for its decoder, so every frame shows the
    // picture due at its time (the first frame after a rewind too), and music waits for its
    // decoder, so it starts on the same frame, and packages are opened before the frame goes on,
    // so loading takes the same frames: runs repeat exactly, however busy the machine.
    // A live run on another clock never waits.
    kn::VideoPlayer::SetWaitForFrames(!options.clock);
    kn::AudioClipLoader::SetWaitForLoads(!options.clock);
    kn::Package::SetWaitForOpens(!options.clock);
    rt->context_ = kn::HeadlessGpuContext::Create({options.screenWidth, options.screenHeight});
    if (!rt->context_) {
        error = "no OpenGL ES 3 context of " + std::to_string(options.screenWidth) + "x" +
                std::to_string(options.screenHeight) + " could be made (is Mesa's EGL installed?)";
        return nullptr;
    }
    rt->renderer_ = std::make_unique<kn::Renderer>(*rt->context_);
    if (!rt->renderer_->Valid()) {
        error = "the renderer could not start";
        return nullptr;
    }
    rt->ui_ = std::make_unique<kn::UiRenderer>(*rt->engine_, *rt->renderer_);
    rt->ui_->SetScreenShown(!options.drawOnlyWhatIsTaken);
    rt->reader_ = std::make_unique<RendererPixelReader>(*rt->renderer_);

    const ProjectSettingsData& s = options.settings;
    DesktopBridgeConfig config;
    config.className = options.bridgeClassName.empty() ? s.BridgeClassName() : options.bridgeClassName;
    config.recordingFolder = rt->workFolder_.string();
    config.mergedPath = options.mergedPath;
    // KINORA_VIDEO_SIZE=WxH: the host encodes at that size whatever the quality asked (for
    // measuring at a size no quality offers, such as the drawing size 720x1280).
    if (const char* size = std::getenv("KINORA_VIDEO_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w % 2 == 0 && h % 2 == 0) {
            config.videoWidth = w;
            config.videoHeight = h;
        }
    }
    rt->host_ = std::make_unique<DesktopHost>(*rt->engine_, config, rt->reader_->AsPixelReader());
    if (options.callLog) rt->host_->Bridge().Log().SetStream(options.callLog);
    // KINORA_CAPTURE=gpu or cpu chooses where recorded frames are converted; by default the
    // reader picks what is quicker on this driver.
    const char* capture = std::getenv("KINORA_CAPTURE");
    const std::string_view way = capture ? capture : "";
    rt->frames_ = std::make_unique<GpuFrameReader>(
        *rt->renderer_, way == "gpu"   ? GpuFrameReader::Way::Gpu
                        : way == "cpu" ? GpuFrameReader::Way::Cpu
                                       : GpuFrameReader::Way::Default);
    // KINORA_LATE_READ=0 reads each recorded frame back at once (for measuring).
    const char* late = std::getenv("KINORA_LATE_READ");
    if (!late || std::string_view(late) != "0") rt->frames_->ReadBeforeDrawing(*rt->engine_);
    rt->host_->Bridge().SetFrameSource(rt->frames_.get());

    RegisterScenes(*rt->engine_, s);
    return rt;
}

SystemRuntime::~SystemRuntime() {
    kn::VideoPlayer::SetWaitForFrames(false);
    kn::AudioClipLoader::SetWaitForLoads(false);
    kn::Package::SetWaitForOpens(false);
    host_.reset();
    frames_.reset();
    // Scene objects release their pictures through the renderer: empty the scene while it lives.
    if (engine_) engine_->CreateScene("closed");
    reader_.reset();
    ui_.reset();
    renderer_.reset();
    context_.reset();
    engine_.reset();
    if (!privateFolder_.empty()) {
        kn::PrefStore::SetCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(privateFolder_, ec);
    }
}

}  // namespace kinora::desktop
