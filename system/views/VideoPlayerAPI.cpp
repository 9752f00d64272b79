/*
 * Plays the background video into a raw image and chooses the music that goes with it. VideoInit
 * stores the request, shows the object, sizes and turns the display and ends in Init, which starts
 * PlayRoutine; that routine prepares the player, has ComputeAndPlayAudio pick the music, then
 * copies frames to the image while the player plays. The music is played by ViewAniamtionUI, whose
 * loop reads `videoLen` back from here, so the length must be set before that loop starts.
 */
#include "system/views/VideoPlayerAPI.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/FilterManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/Decimal.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {
namespace {

// A length asked of the host; none when the call failed or the text is no number.
std::optional<double> HostLength(const std::string& path) {
    PluginInterface* plugin = PluginInterface::instance.get();
    if (plugin == nullptr || path.empty()) return std::nullopt;
    std::optional<std::string> text = plugin->GetAudioDelay(path);
    return text ? ParseDecimal(*text) : std::nullopt;
}

void SizeLike(kn::RawImage* image, const kn::RectTransform* reference) {
    if (image == nullptr || reference == nullptr) return;
    if (auto* rect = image->gameObject()->GetComponent<kn::RectTransform>()) rect->sizeDelta = reference->Size();
}

// The video fills its display at its own proportions: what overflows is cut off, centred, as
// the slideshow's pictures are, rather than squeezed.
void FillDisplay(kn::RawImage* image, int videoWidth, int videoHeight) {
    if (image == nullptr || videoWidth <= 0 || videoHeight <= 0) return;
    const auto* rect = image->gameObject()->GetComponent<kn::RectTransform>();
    const kn::Vec2 size = rect != nullptr ? rect->Size() : kn::Vec2{1.0f, 1.0f};
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const float display = size.x / size.y;
    const float video = static_cast<float>(videoWidth) / static_cast<float>(videoHeight);
    kn::UvRect uv;
    // Compares width-to-height ratios. A 1920 × 1080 video on a 1080 × 1920 display gives 1.778
    // against 0.5625, so `w` is 0.316 and `u` 0.342: the middle third or so of the width is shown
    // at full height.
    if (video > display) {
        uv.w = display / video;
        uv.u = (1.0f - uv.w) / 2.0f;
    } else {
        uv.h = video / display;
        uv.v = (1.0f - uv.h) / 2.0f;
    }
    image->uvRect = uv;
}

}  // namespace

void VideoPlayerAPI::Awake() {
    instance = this;
    // The filter manager puts the current filter on the video's image while one is shown.
    FilterManager::shownVideoImage = [] {
        // The instance is looked up at each call, and a filter change while the video object is
        // inactive gets no image from here.
        VideoPlayerAPI* api = instance.get();
        return api != nullptr && api->IsShown() ? api->rawImage.get() : nullptr;
    };
}

void VideoPlayerAPI::Start() {
    if (kn::VideoPlayer* player = videoPlayer.get()) player->isLooping = true;
}

void VideoPlayerAPI::OnDestroy() {
    // Only the component that `instance` still names clears the hook; the destruction of another
    // one must not cut off the current one.
    if (instance == this) FilterManager::shownVideoImage = nullptr;
}

bool VideoPlayerAPI::IsShown() const {
    const kn::GameObject* o = videoPlayerObject.get();
    return o != nullptr && o->activeInHierarchy();
}

void VideoPlayerAPI::VideoSetPath(const std::string& path) { VideoInit(VideoData::FromJson(path)); }

void VideoPlayerAPI::VideoInit(const VideoData& data) {
    kn::VideoPlayer* player = videoPlayer.get();
    // Repeated here so that looping does not depend on Start having run first.
    if (player != nullptr) player->isLooping = true;
    videoData = data;
    const std::string path = data.videoPath.value_or("");
    // Another video: the last frame of the one before does not stand in for its first.
    if (player != nullptr && player->url != path) ShowFrame({});
    ShowVideoPlayer();
    GamePlayerPrefs::SetString(ConstantStrings::VID_LOCAL, path);
    if (player != nullptr) player->url = path;
    kn::RectTransform* display = rawImage ? rawImage->gameObject()->GetComponent<kn::RectTransform>() : nullptr;
    // A sideways video is turned by -90 degrees and takes its size from the rotated reference;
    // without that reference neither size nor angle changes.
    if (data.isOrientationEnable) {
        if (display != nullptr && refrenceRotationAspectratio) {
            display->sizeDelta = refrenceRotationAspectratio->Size();
            display->localRotation = -90.0f;
        }
    } else {
        if (display != nullptr) display->localRotation = 0.0f;
        SizeLike(blurrawImage.get(), refrenceAspectratio.get());
        SizeLike(rawImage.get(), refrenceAspectratio.get());
    }
    // The video's image carries the current filter.
    if (FilterManager* filters = FilterManager::instance.get()) filters->OnFilterChange(filters->currentFilter);
    Init();
}

void VideoPlayerAPI::Init() { playRoutine_.Start(*this, PlayRoutine()); }

// Ends only the routine; the player, the object and the music are left as they are.
void VideoPlayerAPI::Stop() { playRoutine_.Stop(); }

void VideoPlayerAPI::ShowVideoPlayer() {
    // HideVideoPlayer stops the routine, so the next showing starts blank. Setting the same video
    // again while the routine runs keeps the current frame until a new one arrives.
    if (!playRoutine_.IsRunning()) ShowFrame({});
    if (videoPlayerObject) videoPlayerObject->SetActive(true);
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) {
        EqualizerManager* equalizers = EqualizerManager::instance.get();
        screen->EnableDisableTextButton(equalizers ? equalizers->GetCurrentEffect() : nullptr);
    }
}

void VideoPlayerAPI::HideVideoPlayer() {
    if (videoPlayerObject) videoPlayerObject->SetActive(false);
    if (kn::VideoPlayer* player = videoPlayer.get()) player->Stop();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->StopVideoAudioLoop();
    playRoutine_.Stop();
}

// Once `videoData` is empty, ComputeAndPlayAudio returns at once, so no music is chosen until
// VideoInit stores a new record.
void VideoPlayerAPI::ResetVideoPlayerData() {
    videoData.reset();
    audioLen = videoLen = 0.0f;
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->StopVideoAudioLoop();
}

kn::Routine VideoPlayerAPI::PlayRoutine() {
    kn::VideoPlayer* player = videoPlayer.get();
    if (player == nullptr) co_return;
    player->Stop();
    player->Prepare();
    // A video that never becomes prepared keeps this routine checking once a frame until the
    // video is hidden or another one is set.
    while (!player->isPrepared()) co_await kn::NextFrame{};
    player->Play();
    // The video's width and height are read only after preparation; if either is not positive,
    // FillDisplay leaves the image's crop unchanged.
    FillDisplay(rawImage.get(), player->width(), player->height());
    ComputeAndPlayAudio();
    while (player->isPlaying()) {
        if (player->frame() >= 0) ShowFrame(player->texture());
        co_await kn::NextFrame{};
    }
    // The last frame stays on the image.
}

void VideoPlayerAPI::ComputeAndPlayAudio() {
    if (!videoData) return;
    const std::optional<double> video = HostLength(videoData->videoPath.value_or(""));
    videoLen = static_cast<float>(video.value_or(0.0));
    std::string music = videoData->audioPath.value_or("");
    // A record without its own music falls back to the stored theme music. With neither, the
    // lengths are still updated but no music is started.
    if (music.empty()) music = GamePlayerPrefs::GetString(ConstantStrings::THEMEAUDIO).value_or("");
    const std::optional<double> audio = HostLength(music);
    audioLen = static_cast<float>(audio.value_or(0.0));
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    if (screen == nullptr || music.empty()) return;
    // Without both lengths there is no pass to follow: the music plays once through.
    if (!video || !audio || audioLen > videoLen) {
        screen->OnAudioSelectionDone(music);
    } else {
        screen->StartVideoAudioLoop(music);
    }
}

void VideoPlayerAPI::ShowFrame(kn::TextureId texture) {
    const bool shown = static_cast<bool>(texture);
    if (kn::RawImage* image = rawImage.get()) {
        image->texture = texture;
        image->SetEnabled(shown);
    }
    if (kn::RawImage* behind = blurrawImage.get()) behind->SetEnabled(shown);
}

// The texture is read once per call, so a different texture put on the raw image later does not
// appear until the next call.
void BlurVideoPlayer::SetTexture() {
    if (!blurVideoPlayer || !videoplayer) return;
    kn::Sprite picture;
    picture.texture = videoplayer->texture;
    picture.size = {1080.0f, 1920.0f};
    picture.uv = {};
    blurVideoPlayer->sprite = picture;
}

}  // namespace kinora
