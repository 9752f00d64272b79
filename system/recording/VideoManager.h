#pragma once
// The recorder: records the playing theme by handing every captured camera image, as its
// texture handle, to the host's encoder, for the length of the music (at most 30 s). It sits on
// the camera that renders the theme and captures from that camera's after-render step at the
// video frame rate. Single instance, reached through `instance`. Main thread only.
//
// With a background video shown, the recording takes the video's length (capped likewise),
// plays it once without looping from its first frame, starting a second after the save, and
// lasts 0.3 s past it; looping comes back on when capture ends or the save is abandoned.
#include <string>

#include "engine/bridge/ActivityObject.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "system/host/ProjectSettingsData.h"

namespace kn {
class Camera;
}

namespace kinora {

class VideoManager : public kn::ComponentBase<VideoManager> {
public:
    static constexpr const char* kDefaultPluginClass = "com.brq.lumereel.corex.AndroidBridge";
    static constexpr float kMaxSeconds = 30.0f;

    VideoManager() = default;
    explicit VideoManager(ProjectSettingsData settings) : projectSetting(std::move(settings)) {}
    std::string TypeName() const override { return "VideoManager"; }

    static inline kn::Ref<VideoManager> instance;

    int videoWidth = 720;
    int videoHeight = 1280;
    int videoFrameRate = 30;
    int videoBitRate = 3000;
    std::string corexPluginClass = kDefaultPluginClass;
    double nextCapture = 0.0;  // seconds after the start of capture when the next frame is due
    double startTime = 0.0;    // engine time at the start of capture
    double delay = 0.0;        // length of the recording
    bool isRecording = false;
    kn::RoutineSlot stopVideoRecordingRefrence;
    ProjectSettingsData projectSetting;

    bool inProgress() const { return inProgress_; }

    void SetVideoResolution(int width, int height);
    // Starts a recording of the music's length (the file under "audioPath"), capped at 30 s.
    void StartRecording();
    void StartInit();
    void StartCapturing();
    void StopCapturing();
    void CaptureFrame(int textureID);
    // Abandons a recording without "stopCapturing": music from its start, the screen restored.
    // Also reaches a save that is still in its background video's first second.
    void StopPasue();
    // The recording-cancel dialog's yes: not recording, the capture routine stopped, frames
    // stop at once; nothing else (no "stopCapturing", the music and overlay as they are).
    void CancelCapture();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The per-frame capture hook takes this frame's image (steps 2 and 3 of the hook); also
    // what tells a headless renderer that the camera must draw this frame.
    bool CaptureDue() const;
    void AfterCameraRender(kn::Camera& camera);
    kn::Routine CaptureAndStop();
    // Background video only: looping off, a second's wait, music from its start and the video
    // rewound, then capture.
    kn::Routine VideoStart();
    // Looping back on, as it is outside a recording.
    void RestoreVideoLooping();
    // A background video is shown (its player's object is active).
    static bool VideoShown();

    kn::BridgeClassHandle pluginClass_{kDefaultPluginClass};
    kn::ActivityObject activity_;
    kn::WaitForSeconds oneSecond_{1.0};
    // The video start routine: kept so that an abandon during its second reaches it.
    kn::RoutineSlot videoStart_;
    // Capture on or off. While on, the camera image keeps its size (the rendering resolution is
    // held): a resize or rotation of the screen, or a new rendering resolution, during a recording
    // takes effect once it has stopped, so the encoder gets frames of one size and layout.
    void SetCapturing(bool capturing);

    bool inProgress_ = false;
    bool holdsResolution_ = false;
    int afterRenderHook_ = 0;
};

}  // namespace kinora
