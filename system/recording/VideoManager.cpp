#include "system/recording/VideoManager.h"

#include "system/views/ViewAniamtionUI.h"

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/media/video/VideoPlayer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/FrameTime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/SoundManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/Decimal.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/HostCalls.h"
#include "system/host/PluginInterface.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/recording/LoaderManager.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/FullSplashAnimator.h"
#include "system/views/VideoPlayerAPI.h"

namespace kinora {
namespace {

void PlayMusicFromStart() {
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* player = sound->audioSourceBackground.get()) {
            player->Stop();
            player->Play();
        }
}

// The theme's music stops and plays through the theme animation controller when the scene has
// one, as the rest of the theme does.
void StopMusic() {
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) {
        theme->StopThemeAnimation();
        return;
    }
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* player = sound->audioSourceBackground.get()) player->Stop();
}

void PlayMusic() {
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) {
        theme->PlayThemeAnimation();
        return;
    }
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* player = sound->audioSourceBackground.get()) player->Play();
}

kn::VideoPlayer* BackgroundVideoPlayer() {
    VideoPlayerAPI* api = VideoPlayerAPI::instance.get();
    return api != nullptr ? api->videoPlayer.get() : nullptr;
}

// A length asked of the host, as a decimal number of seconds; none when the call failed or the
// text is no usable number.
std::optional<double> HostSeconds(const std::string& path, std::optional<std::string>* text) {
    std::optional<std::string> length;
    if (PluginInterface* plugin = PluginInterface::instance.get()) length = plugin->GetAudioDelay(path);
    if (text != nullptr) *text = length;
    std::optional<double> seconds = length ? ParseDecimal(*length) : std::nullopt;
    if (seconds && *seconds < 0) return std::nullopt;
    return seconds;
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
    SetCapturing(false);
}

void VideoManager::SetCapturing(bool capturing) {
    inProgress_ = capturing;
    if (capturing == holdsResolution_) return;
    kn::UiRenderer* ui = kn::UiRenderer::Current();
    if (!ui) return;
    if (capturing) ui->HoldRenderingResolution();
    else ui->ReleaseRenderingResolution();
    holdsResolution_ = capturing;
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
    SetCapturing(true);  // also when a call above failed: the host may still take frames
}

void VideoManager::StopCapturing() {
    SetCapturing(false);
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

bool VideoManager::VideoShown() {
    VideoPlayerAPI* api = VideoPlayerAPI::instance.get();
    return api != nullptr && api->IsShown();
}

void VideoManager::StartRecording() {
    kn::Engine* e = engine();
    e->settings().garbageCollectionEnabled = false;
    stopVideoRecordingRefrence.Stop();
    if (videoStart_.IsRunning()) {
        videoStart_.Stop();
        RestoreVideoLooping();
    }
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableLoading(std::string(ConstantStrings::SAVE_STR));
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->SetText();

    std::optional<std::string> length;
    std::optional<double> seconds = HostSeconds(GamePlayerPrefs::GetString(ConstantStrings::AUD).value_or(""), &length);
    const bool video = VideoShown();
    if (video) {
        // The recording follows the background video rather than the music.
        seconds = HostSeconds(GamePlayerPrefs::GetString(ConstantStrings::VID_LOCAL).value_or(""), &length);
    }
    if (!seconds) {
        // Without a length there is nothing to record: say so and go back to editing. A
        // recording that ran until now was cancelled above; it is abandoned like StopPasue does
        // (no "stopCapturing", which would have the host finish and merge it), so nothing of it
        // captures on.
        isRecording = false;
        SetCapturing(false);
        kn::Log::Error(std::string("ABC recording not started: no length for the ") + (video ? "video" : "music") +
                       (length ? ": " + *length : std::string()));
        PluginInterface::ShowToast("Something went wrong");
        if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
        e->settings().garbageCollectionEnabled = true;
        return;
    }
    delay = *seconds > kMaxSeconds ? kMaxSeconds : *seconds;
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->StartLoadingPercentage(static_cast<float>(delay));
    isRecording = true;
    StopMusic();
    if (!video) {
        PlayMusic();
        if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->StartImageChanging();
        stopVideoRecordingRefrence.Start(*this, CaptureAndStop());
    } else {
        videoStart_.Start(*this, VideoStart());
    }
}

kn::Routine VideoManager::VideoStart() {
    if (kn::VideoPlayer* player = BackgroundVideoPlayer()) player->isLooping = false;
    co_await oneSecond_;
    kn::VideoPlayer* player = BackgroundVideoPlayer();
    if (player != nullptr) {
        player->Rewind();
        // A short video may have reached its end during the second without looping.
        if (!player->isPlaying()) player->Play();
        // Live, the rewound video shows its first frame a frame or two later (offline at once):
        // the music and the capture start with that frame.
        if (player->frame() < 0) {
            const double until = kn::Time::time() + 1.0;
            co_await kn::WaitUntil{[&player, until] { return player->frame() >= 0 || kn::Time::time() >= until; }};
        }
    }
    PlayMusicFromStart();
    stopVideoRecordingRefrence.Start(*this, CaptureAndStop());
}

void VideoManager::RestoreVideoLooping() {
    if (kn::VideoPlayer* player = BackgroundVideoPlayer()) player->isLooping = true;
}

kn::Routine VideoManager::CaptureAndStop() {
    StartCapturing();
    co_await kn::WaitForSeconds{delay};
    co_await kn::WaitForSeconds{VideoShown() ? 0.3 : 0.2};
    StopCapturing();
    StopMusic();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->ResetStrechedObject();
    isRecording = false;
    SetCapturing(false);
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->StopVideoAudioLoop();
    RestoreVideoLooping();
    StopMusic();
    co_await oneSecond_;
}

void VideoManager::CancelCapture() {
    isRecording = false;
    stopVideoRecordingRefrence.Stop();
    if (videoStart_.IsRunning()) {
        videoStart_.Stop();
        RestoreVideoLooping();
    }
    SetCapturing(false);
}

void VideoManager::StopPasue() {
    stopVideoRecordingRefrence.Stop();
    if (videoStart_.IsRunning()) videoStart_.Stop();
    isRecording = false;
    SetCapturing(false);
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
    PlayMusicFromStart();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->ResetStrechedObject();
    if (FullSplashAnimator* splash = FullSplashAnimator::instance.get()) splash->HideFullSplash();
    // The video plays on as outside a recording.
    RestoreVideoLooping();
    if (FullSplashAnimator* splash = FullSplashAnimator::instance.get()) splash->HideFullSplash();
}

}  // namespace kinora
