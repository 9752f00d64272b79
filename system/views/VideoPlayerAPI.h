#pragma once
// The background video: a user's or a video theme's video shown full screen through a raw image
// behind the effects, looping, turned for sideways videos, with music chosen by the length rule
// (music longer than the video plays once; otherwise it restarts with every pass of the video).
// A background video is shown exactly while `videoPlayerObject` is active. Single instance.
#include <optional>
#include <string>

#include "engine/media/video/VideoPlayer.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "system/host/VideoData.h"

namespace kinora {

class VideoPlayerAPI : public kn::ComponentBase<VideoPlayerAPI> {
public:
    std::string TypeName() const override { return "VideoPlayerAPI"; }

    static inline kn::Ref<VideoPlayerAPI> instance;

    kn::Ref<kn::VideoPlayer> videoPlayer;
    kn::Ref<kn::RawImage> rawImage;      // shows the current frame; carries the current filter
    kn::Ref<kn::RawImage> blurrawImage;  // a second display behind, sized with upright videos
    kn::Ref<kn::GameObject> videoPlayerObject;
    std::optional<VideoData> videoData;
    kn::Ref<kn::RectTransform> refrenceAspectratio;          // display size of upright videos
    kn::Ref<kn::RectTransform> refrenceRotationAspectratio;  // display size of sideways videos
    float audioLen = 0.0f;
    float videoLen = 0.0f;

    // `path` is a VideoData record as JSON; an unreadable one throws (the message fails).
    void VideoSetPath(const std::string& path);
    void VideoInit(const VideoData& data);
    // Restarts the play routine (the same video from its start, the music rule again).
    void Init();
    void Stop();
    void ShowVideoPlayer();
    void HideVideoPlayer();
    void ResetVideoPlayerData();
    void ComputeAndPlayAudio();

    bool IsShown() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    kn::Routine PlayRoutine();
    // Puts a frame on the display; with none (no frame of this video yet) both displays draw
    // nothing, so the slideshow behind is not covered by an empty picture.
    void ShowFrame(kn::TextureId texture);
    kn::RoutineSlot playRoutine_;
};

// Shows a still of the video behind it (no part of the system calls it).
class BlurVideoPlayer : public kn::ComponentBase<BlurVideoPlayer> {
public:
    std::string TypeName() const override { return "BlurVideoPlayer"; }
    static inline kn::Ref<BlurVideoPlayer> instance;

    kn::Ref<kn::UiImage> blurVideoPlayer;
    kn::Ref<kn::RawImage> videoplayer;

    // The picture from (0, 0), 1080 × 1920, of the video's current texture, for blurVideoPlayer.
    void SetTexture();

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
