#pragma once
// The desktop host playing the host application's side of a save, the way the phone app and its
// user do it: the engine view opens on the start scene, the host waits for "splashLoaded",
// hands over its effect catalogue ("ThemeConfig") and the theme ("OnAssetDownload"), waits until
// the theme has loaded (the loading overlay is down and the pictures are decoded), then the user
// taps the save button, a quality and the confirm button. Each tap is a pointer press and
// release at the control's centre on the screen, so a control that is hidden, covered or
// mis-wired fails the session instead of being called behind the screen's back.
//
// What follows the taps (the recording, "OnVideoComplete", the merge, "OnMergeComplete") is the
// system's and the desktop bridge's own work; the session only steps the engine and reads the
// screen: whether the recording runs, the overlay's percentage, whether the overlay is up.
//
// Main thread; the engine is stepped only by the calls below.
#include <functional>
#include <optional>
#include <string>

#include "desktop/runtime/ScreenProbe.h"

namespace kn {
class Engine;
class GameObject;
}  // namespace kn

namespace kinora::desktop {

class SystemRuntime;

enum class Quality { Low, Mid, High };

// "low", "mid", "high"; none for any other text.
std::optional<Quality> QualityNamed(const std::string& name);
// The capture size a choice sets (the quality view's table): 360 x 640, 480 x 854, 1080 x 1920.
void QualitySize(Quality quality, int& width, int& height);

class HostSession {
public:
    // `stop` is asked between frames; when it answers true every wait ends with "stopped".
    HostSession(SystemRuntime& rt, std::function<bool()> stop);

    // The start scene, "splashLoaded", `catalogue` as "ThemeConfig" (none: not sent),
    // `description` as "OnAssetDownload", then the theme scene until the load is done. False
    // with the reason in `error` (the start scene never reported, the load did not end).
    bool OpenTheme(const std::optional<std::string>& catalogue, const std::string& description, std::string& error);

    // The save button, the quality (none: the one the quality view opens with, high) and the
    // confirm button; then frames until the recorder captures. False with the reason.
    bool StartSave(std::optional<Quality> quality, std::string& error);

    // One frame.
    void Step();
    // The recorder is recording (from the start of the save until capture has stopped).
    bool Recording() const;
    // Frame time since capture began (the time of the recording's first frame is 0).
    double RecordingTime() const;
    // The loading overlay is up.
    bool OverlayShown() const;
    // The overlay's percentage as its text reads it ("57 %" gives 57); none without one.
    std::optional<int> OverlayPercent() const;

    ScreenProbe& probe() { return probe_; }
    kn::Engine& engine();

private:
    // Frames until `done` holds, at most `seconds` of frame time (of real time with `realTime`).
    // False when time ran out or the session was stopped (`stopped_` tells which).
    bool StepUntil(const std::function<bool()>& done, double seconds, bool realTime = false);
    // A tap on the shown control bound to `handler` of the component type `owner`.
    bool Tap(const std::string& owner, const std::string& handler, std::string& error);
    // The shown button bound to that handler (hidden ones are skipped); null when none shows.
    kn::GameObject* ControlFor(const std::string& owner, const std::string& handler) const;

    SystemRuntime& rt_;
    std::function<bool()> stop_;
    ScreenProbe probe_;
    bool stopped_ = false;
};

}  // namespace kinora::desktop
