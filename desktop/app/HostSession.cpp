/*
 * Plays a save from the start scene to the first captured frame by stepping the engine and
 * pressing on-screen buttons. OpenTheme has to succeed first, because the taps of StartSave look
 * for their buttons in the scene that is active at that moment. Every wait goes through StepUntil,
 * which polls a condition between frames, and a wait that ends early returns false, with stopped_
 * telling a stop request from a timeout. The state queries read the system's singletons afresh at
 * each call and treat a missing one as "not running" or "not shown".
 */
#include "desktop/app/HostSession.h"

#include <chrono>
#include <cstdlib>

#include "desktop/runtime/SystemRuntime.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiText.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/scenes/Scenes.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora::desktop {
namespace {

// Time the host gives each stage before it gives up on it. The start scene and the save run on
// the frame clock: frame time. The load waits for packages and pictures decoded on worker
// threads, which the headless frames outpace: real time. The loading sequence bounds its own
// frame waits (a package without a template waits 10 s), so a load that takes longer than this
// has stopped for good.
constexpr double kSplashSeconds = 10.0;
constexpr double kLoadRealSeconds = 300.0;
// The recorder starts 1.3 s after the confirm; a second more covers the frames between.
constexpr double kRecordingStartSeconds = 5.0;

// The handler names must match the bindings of the quality view's buttons, since Tap finds a
// button by this text. The return after the switch covers a value outside the enumerators and
// treats it as High.
const char* HandlerOf(Quality quality) {
    switch (quality) {
        case Quality::Low: return "SetLow";
        case Quality::Mid: return "SetMid";
        case Quality::High: return "SetHigh";
    }
    return "SetHigh";
}

// Searches depth first, an object before its children, and returns the object that carries the
// button, not the component the button calls. An inactive object ends the search of its whole
// branch, so nothing below it is found either.
kn::GameObject* FindBound(kn::GameObject& object, const std::string& owner, const std::string& handler) {
    if (!object.activeInHierarchy()) return nullptr;
    if (const kn::Button* button = object.GetComponent<kn::Button>())
        for (const kn::Button::Binding& b : button->onClick)
            if (const kn::Component* target = b.target.get(); target && b.handler == handler && target->TypeName() == owner)
                return &object;
    for (const auto& child : object.children())
        if (kn::GameObject* found = FindBound(*child, owner, handler)) return found;
    return nullptr;
}

}  // namespace

// The match is exact and case-sensitive: "High" gives none.
std::optional<Quality> QualityNamed(const std::string& name) {
    if (name == "low") return Quality::Low;
    if (name == "mid") return Quality::Mid;
    if (name == "high") return Quality::High;
    return std::nullopt;
}

// A value outside the enumerators leaves width and height as the caller set them.
void QualitySize(Quality quality, int& width, int& height) {
    switch (quality) {
        case Quality::Low: width = 360, height = 640; return;
        case Quality::Mid: width = 480, height = 854; return;
        case Quality::High: width = 1080, height = 1920; return;
    }
}

// The runtime is held by reference and must outlive the session. An empty `stop` is allowed, as
// StepUntil tests it before calling.
HostSession::HostSession(SystemRuntime& rt, std::function<bool()> stop)
    : rt_(rt), stop_(std::move(stop)), probe_(rt.engine(), &rt.ui()) {}

kn::Engine& HostSession::engine() { return rt_.engine(); }

void HostSession::Step() { rt_.engine().Step(); }

// Both limits are set before the first frame, and `realTime` picks the one that counts. With 10
// seconds from frame time 2.0, frames run until the time exceeds 12.0.
bool HostSession::StepUntil(const std::function<bool()>& done, double seconds, bool realTime) {
    kn::Engine& engine = rt_.engine();
    const double until = engine.time().time + seconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(seconds));
    // The condition is tested ahead of the limits, so one that already holds costs no frame, and
    // one met by the last allowed frame still counts as success.
    while (!done()) {
        // Asked before the time check, so a stop that coincides with a timeout is reported as
        // "stopped". The flag is not cleared again, since a stop ends the session's work.
        if (stop_ && stop_()) {
            stopped_ = true;
            return false;
        }
        if (realTime ? std::chrono::steady_clock::now() > deadline : engine.time().time > until) return false;
        engine.Step();
    }
    return true;
}

bool HostSession::OpenTheme(const std::optional<std::string>& catalogue, const std::string& description,
                            std::string& error) {
    kn::Engine& engine = rt_.engine();
    DesktopBridge& host = rt_.bridge();
    if (!engine.LoadScene(kStartSceneName)) {
        error = "the start scene is missing";
        return false;
    }
    // The host's log is the only sign that the start scene is ready to receive; the messages below
    // are sent once it has reported.
    if (!StepUntil([&] { return host.Log().CountOf("splashLoaded") > 0; }, kSplashSeconds)) {
        error = stopped_ ? "stopped" : "the start scene never reported to the host (no \"splashLoaded\")";
        return false;
    }
    // Both go to the start scene's receiver, which keeps them for the theme scene.
    if (catalogue) engine.SendMessage("PluginInterface", "ThemeConfig", *catalogue);
    engine.SendMessage("PluginInterface", "OnAssetDownload", description);
    // The scene name comes first, because the start scene has a plugin receiver too and its state
    // says nothing about the theme. A missing plugin means "not yet", whereas a missing slideshow
    // is accepted, as there are then no pictures to wait for.
    auto loaded = [&] {
        const kn::Scene* scene = engine.activeScene();
        if (!scene || scene->name() != kThemeSceneName) return false;
        const PluginInterface* plugin = PluginInterface::instance.get();
        const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
        return plugin && !plugin->IsLoading() && !OverlayShown() && (!slideshow || !slideshow->Loading());
    };
    if (!StepUntil(loaded, kLoadRealSeconds, true)) {
        // Read again, because the frames stepped in the wait may have changed the active scene.
        // The message tells a theme scene that never opened from one that opened but did not
        // finish.
        const kn::Scene* scene = engine.activeScene();
        error = stopped_ ? "stopped"
                : !scene || scene->name() != kThemeSceneName
                    ? "the theme scene did not open"
                    : "the theme did not finish loading (the loading overlay stayed up)";
        return false;
    }
    return true;
}

// Roots are searched in scene order and the first match wins, so of two shown buttons with the
// same binding the earlier one is used.
kn::GameObject* HostSession::ControlFor(const std::string& owner, const std::string& handler) const {
    const kn::Scene* scene = rt_.engine().activeScene();
    if (!scene) return nullptr;
    for (int i = 0; i < scene->rootCount(); ++i)
        if (kn::GameObject* found = FindBound(*scene->GetRoot(i), owner, handler)) return found;
    return nullptr;
}

// Finds the button by its binding but presses it by its path through the probe, so finding it is
// not enough: the press can still be refused, and `why` then gives the reason.
bool HostSession::Tap(const std::string& owner, const std::string& handler, std::string& error) {
    kn::GameObject* control = ControlFor(owner, handler);
    if (!control) {
        error = "no control for " + owner + "." + handler + " shows on the screen";
        return false;
    }
    const std::string path = ScreenProbe::PathOf(*control);
    std::string why;
    if (!probe_.Press(path, why)) {
        error = "cannot tap " + path + ": " + why;
        return false;
    }
    // The tap's consequences (a view opening) are on the screen from the next frame on.
    Step();
    return true;
}

// The order matters: each successful tap steps one frame, which lets the view it opens appear
// before the next control is looked up. Without a quality the middle tap is left out and the
// view's own choice stands.
bool HostSession::StartSave(std::optional<Quality> quality, std::string& error) {
    if (!Tap("ViewAniamtionUI", "OnSaveButton", error)) return false;
    if (quality && !Tap("ViewQuality", HandlerOf(*quality), error)) return false;
    if (!Tap("ViewQuality", "SaveVideo", error)) return false;
    // Waits on inProgress(), not on the isRecording flag that Recording() reads; the two are
    // separate states of the recorder.
    auto capturing = [] {
        const VideoManager* recorder = VideoManager::instance.get();
        return recorder && recorder->inProgress();
    };
    if (!StepUntil(capturing, kRecordingStartSeconds)) {
        error = stopped_ ? "stopped" : "the recording did not start";
        return false;
    }
    return true;
}

bool HostSession::Recording() const {
    const VideoManager* recorder = VideoManager::instance.get();
    return recorder && recorder->isRecording;
}

// Engine time less the recorder's start time: at 14.0 with a start of 12.5 it gives 1.5. Without a
// recorder it is 0.
double HostSession::RecordingTime() const {
    const VideoManager* recorder = VideoManager::instance.get();
    return recorder ? rt_.engine().time().time - recorder->startTime : 0.0;
}

// Tests activeInHierarchy, so an overlay whose parent is switched off counts as down even if its
// own switch is on.
bool HostSession::OverlayShown() const {
    const LoaderManager* loader = LoaderManager::instance.get();
    const kn::GameObject* overlay = loader ? loader->loaderUI.get() : nullptr;
    return overlay && overlay->activeInHierarchy();
}

std::optional<int> HostSession::OverlayPercent() const {
    const LoaderManager* loader = LoaderManager::instance.get();
    const kn::UiText* text = loader ? loader->loadingPercentageText.get() : nullptr;
    if (!text || !text->gameObject()->activeInHierarchy()) return std::nullopt;
    const char* begin = text->text.c_str();
    char* end = nullptr;
    // strtol stops at the first character that is no digit, so "57 %" gives 57. Text without a
    // leading number leaves `end` at `begin` and gives none, as does a number outside 0 to 100.
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || value < 0 || value > 100) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace kinora::desktop
