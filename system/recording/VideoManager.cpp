#include "system/recording/VideoManager.h"

#include "system/views/ViewAniamtionUI.h"


#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "system/audio/SoundManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/Decimal.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/HostCalls.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora {
namespace {

void PlayMusicFromStart() {
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* player = sound->audioSourceBackground.get()) {
            player->Stop();
            player->Play();
        }
}

void StopMusic() {
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* player = sound->audioSourceBackground.get()) player->Stop();
}

}  // namespace

void VideoManager::Awake() {
    instance = this;
    corexPluginClass = projectSetting.BridgeClassName();
    if (kn::Camera* camera = gameObject()->GetComponent<kn::Camera>())
        afterRenderHook_ = camera->AddAfterRender([this](kn::Camera& c) { AfterCameraRender(c); },
                                                  [this](const kn::Camera&) { return CaptureDue(); });
    else
        kn::Log::Error("VideoManager: no camera on '" + gameObject()->name() + "', nothing can be captured");
}

void VideoManager::Start() {
    activity_ = kn::Bridge::CurrentActivity();
    pluginClass_ = kn::BridgeClassHandle(corexPluginClass);
}

void VideoManager::OnDestroy() {
    if (kn::Camera* camera = gameObject()->GetComponent<kn::Camera>()) camera->RemoveAfterRender(afterRenderHook_);
}

void VideoManager::SetVideoResolution(int width, int height) {
    videoWidth = width;
    videoHeight = height;
}

void VideoManager::StartInit() {
    HostCalls::InitCapturingDemo(pluginClass_, activity_, videoWidth, videoHeight, videoFrameRate, videoBitRate);
}

void VideoManager::StartCapturing() {
    StartInit();
    nextCapture = 0.0;
    startTime = engine()->time().time;
    HostCalls::StartCapturing(pluginClass_);
    inProgress_ = true;  // also when a call above failed: the host may still take frames
}

void VideoManager::StopCapturing() {
    inProgress_ = false;
    HostCalls::StopCapturing(pluginClass_);
}

void VideoManager::CaptureFrame(int textureID) { HostCalls::RenderFrame(pluginClass_, textureID); }

bool VideoManager::CaptureDue() const {
    return inProgress_ && engine()->time().time - startTime + 1e-9 >= nextCapture;
}

void VideoManager::AfterCameraRender(kn::Camera& camera) {
    // The screen shows the camera image as rendered; capture only reads its handle.
    if (!CaptureDue()) return;
    if (camera.nativeHandle == 0 || camera.nativeHandle > static_cast<uint32_t>(INT32_MAX))
        kn::Log::Error("ABC.........detaile crash data" + std::string("the camera image has no texture handle"));
    else
        CaptureFrame(static_cast<int>(camera.nativeHandle));
    nextCapture += 1.0 / videoFrameRate;
}

void VideoManager::StartRecording() {
    kn::Engine* e = engine();
    e->settings().garbageCollectionEnabled = false;
    stopVideoRecordingRefrence.Stop();
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableLoading(std::string(ConstantStrings::SAVE_STR));
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->SetText();

    std::optional<std::string> length;
    if (PluginInterface* plugin = PluginInterface::instance.get())
        length = plugin->GetAudioDelay(GamePlayerPrefs::GetString(ConstantStrings::AUD).value_or(""));
    std::optional<double> seconds = length ? ParseDecimal(*length) : std::nullopt;
    if (!seconds || *seconds < 0) {
        // Without a length there is nothing to record: say so and go back to editing. A
        // recording that ran until now was cancelled above; it is abandoned like StopPasue does
        // (no "stopCapturing", which would have the host finish and merge it), so nothing of it
        // captures on.
        isRecording = false;
        inProgress_ = false;
        kn::Log::Error("ABC recording not started: no length for the music" + (length ? ": " + *length : std::string()));
        PluginInterface::ShowToast("Something went wrong");
        if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
        e->settings().garbageCollectionEnabled = true;
        return;
    }
    delay = *seconds > kMaxSeconds ? kMaxSeconds : *seconds;
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->StartLoadingPercentage(static_cast<float>(delay));
    isRecording = true;
    StopMusic();
    PlayMusicFromStart();
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->StartImageChanging();
    stopVideoRecordingRefrence.Start(*this, CaptureAndStop());
}

kn::Routine VideoManager::CaptureAndStop() {
    StartCapturing();
    co_await kn::WaitForSeconds{delay};
    co_await kn::WaitForSeconds{0.2};
    StopCapturing();
    StopMusic();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->ResetStrechedObject();
    isRecording = false;
    inProgress_ = false;
    StopMusic();
    co_await oneSecond_;
}

void VideoManager::CancelCapture() {
    isRecording = false;
    stopVideoRecordingRefrence.Stop();
    inProgress_ = false;
}

void VideoManager::StopPasue() {
    stopVideoRecordingRefrence.Stop();
    isRecording = false;
    inProgress_ = false;
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
    PlayMusicFromStart();
}

}  // namespace kinora
