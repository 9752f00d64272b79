#include "desktop/runtime/SystemRuntime.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "engine/prefs/PrefStore.h"
#include "system/scenes/Scenes.h"

namespace kinora::desktop {
namespace {

std::filesystem::path MakePrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinora-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

std::unique_ptr<SystemRuntime> SystemRuntime::Create(const RuntimeOptions& options, std::string& error) {
    std::unique_ptr<SystemRuntime> rt(new SystemRuntime());
    if (options.prefsPath.empty() || options.workFolder.empty()) {
        rt->privateFolder_ = MakePrivateFolder();
        if (rt->privateFolder_.empty()) {
            error = "cannot make a temporary folder";
            return nullptr;
        }
    }
    try {
        std::filesystem::path prefs = options.prefsPath.empty() ? rt->privateFolder_ / "prefs.sqlite" : options.prefsPath;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(prefs));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    rt->workFolder_ = options.workFolder.empty() ? rt->privateFolder_ : options.workFolder;
    std::error_code ec;
    std::filesystem::create_directories(rt->workFolder_, ec);

    rt->engine_ = std::make_unique<kn::Engine>(std::make_unique<kn::FixedStepClock>(1.0 / options.framesPerSecond));
    rt->context_ = kn::HeadlessGpuContext::Create({options.screenWidth, options.screenHeight});
    if (!rt->context_) {
        error = "no OpenGL ES 3 context could be made (is Mesa's EGL installed?)";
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
    config.className = s.BridgeClassName();
    config.recordingFolder = rt->workFolder_.string();
    config.mergedPath = options.mergedPath;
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
    rt->host_->Bridge().SetFrameSource(rt->frames_.get());

    RegisterScenes(*rt->engine_, s);
    return rt;
}

SystemRuntime::~SystemRuntime() {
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
