#pragma once
// The desktop as the host application around the preview window. It starts the host session
// as a phone would (once the start scene reports "splashLoaded": the effect catalogue, if
// any, then the theme as a downloaded theme) and answers what the system asks of the host:
//   "selectImages", "selectAudio", "selectVideo"  the pickers (PickerAnswers)
//   "navigateToTextScreen"                        the text screen in the terminal (TextScreen)
//   toasts                                        printed to the terminal
//   a save                                        the merged video next to the theme under a
//                                                 free numbered name (NextVideoSaveName), with
//                                                 "saved: PATH" once it is written
//   "onBackSuccess"                               the theme was left: the preview ends
// It also passes the window's input on as the phone's host does: touches to the UI layers
// through the pointer input, the back key as the message "OnBackTheme".
// Recording, durations and the merge are the desktop bridge's own work. With `trace`, every
// host call, every message the desktop sends, every change of the screens (ScreenWatch) and,
// whenever the views, panels or overlay change once the theme has loaded, where each control
// on the screen is (for a person or a test to click), ending with the count:
//   control: ViewAniamtionUI/RightUI/FrameButton OnFrameButton at 330,212
//   controls: 23 on the screen
// Answers reach the system as host messages, at the start of the next frame. Main thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "desktop/preview/PickerAnswers.h"
#include "desktop/preview/PreviewWindow.h"
#include "desktop/runtime/ScreenProbe.h"
#include "desktop/preview/ScreenWatch.h"
#include "desktop/preview/TextScreen.h"

#include <functional>

namespace kn {
class Engine;
class UiRenderer;
}

namespace kinora::desktop {

class DesktopBridge;
struct HostCall;

struct PreviewSession {
    std::filesystem::path themeFile;  // where saves go (next to it)
    std::string themeJson;            // the description as the host sends it (absolute paths)
    std::string catalogueJson;        // empty: no catalogue is sent
    bool trace = false;
    bool quiet = false;               // errors only
    int textInput = 0;                // where the text screen reads typed lines
    // Screen pixels to the window's points, for the trace's list of controls (none: screen
    // pixels are printed).
    std::function<kn::Vec2(kn::Vec2)> toWindow;
    int screenWidth = 720;  // the system's screen, in pixels
    int screenHeight = 1280;
};

class PreviewHost final : public PreviewInput {
public:
    PreviewHost(kn::Engine& engine, kn::UiRenderer& ui, DesktopBridge& bridge, PickerAnswers pickers, PreviewSession session,
                std::ostream& out);
    ~PreviewHost() override;
    PreviewHost(const PreviewHost&) = delete;
    PreviewHost& operator=(const PreviewHost&) = delete;

    // After each frame: the text screen's answer, the state of a save, the trace.
    void AfterFrame();
    // The system handed control back to the host ("onBackSuccess").
    bool LeftTheme() const { return leftTheme_; }
    // Saves written so far.
    int Saved() const { return saved_; }
    // A save has recorded and its video is not written yet.
    bool Saving() const { return !savingTo_.empty(); }
    // The window's close button was pressed.
    bool Closed() const { return closed_; }

    void TouchDown(kn::Vec2 screen) override;
    void TouchMove(kn::Vec2 screen) override;
    void TouchUp(kn::Vec2 screen) override;
    void BackKey() override;
    void CloseRequested() override { closed_ = true; }

private:
    void OnCall(const HostCall& call);
    void Send(const std::string& method, const std::string& argument);
    void Say(const std::string& line);
    void TraceControls();

    kn::Engine& engine_;
    DesktopBridge& bridge_;
    PickerAnswers pickers_;
    PreviewSession session_;
    std::ostream& out_;
    TextScreen textScreen_;
    ScreenProbe probe_;
    ScreenWatch watch_;
    bool started_ = false;
    bool leftTheme_ = false;
    bool closed_ = false;
    std::filesystem::path savingTo_;  // the save under way, if any
    std::string failureBefore_;       // the bridge's last failure when the save began
    int64_t mergesBefore_ = 0;        // merges asked for before it
    int saved_ = 0;
};

}  // namespace kinora::desktop
