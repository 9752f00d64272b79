/*
 * Stands in for the phone's host application while the preview runs. The system's calls come
 * through the bridge's observer into OnCall, which picks the answer by method name and returns it
 * with Send, as an engine message to the bridge's receiver. What cannot be settled inside a call,
 * such as typed texts or the end of a save, waits for AfterFrame, which has to run after each
 * frame. The two share the save's state: savingTo_ is filled on "stopCapturing" and emptied once
 * either learns of a failure or AfterFrame finds the written file.
 */
#include "desktop/preview/PreviewHost.h"

#include <cstdio>
#include <functional>

#include "desktop/host/DesktopBridge.h"
#include "desktop/host/HostCallLog.h"
#include "desktop/preview/VideoSaveName.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "system/host/PluginInterface.h"

namespace kinora::desktop {
namespace {

// The screen flag the desktop host gives with the back key (it comes back with "onBackSuccess").
constexpr const char* kScreenFlag = "home";
// Longest message text the trace shows whole.
constexpr size_t kTracedText = 240;

// Null both when the call has too few arguments and when this one is not text. The pointer leads
// into `call`, so it must not outlive it.
const std::string* TextArg(const HostCall& call, size_t i) {
    return i < call.args.size() ? std::get_if<std::string>(&call.args[i]) : nullptr;
}

int NumberArg(const HostCall& call, size_t i, int fallback) {
    const int* n = i < call.args.size() ? std::get_if<int>(&call.args[i]) : nullptr;
    return n ? *n : fallback;
}

}  // namespace

// session_ is declared before textScreen_ and so is filled first; the text screen reads the member
// because the parameter has been moved from by then.
PreviewHost::PreviewHost(kn::Engine& engine, kn::UiRenderer& ui, DesktopBridge& bridge, PickerAnswers pickers,
                         PreviewSession session, std::ostream& out)
    : engine_(engine),
      bridge_(bridge),
      pickers_(std::move(pickers)),
      session_(std::move(session)),
      out_(out),
      textScreen_(out, session_.textInput),
      probe_(engine, &ui) {
    bridge_.SetCallObserver([this](const HostCall& call) { OnCall(call); });
}

// The observer holds `this`, so it is taken off before the members go; the bridge must therefore
// outlive the host.
PreviewHost::~PreviewHost() { bridge_.SetCallObserver(nullptr); }

void PreviewHost::Say(const std::string& line) {
    if (!session_.quiet) out_ << line << '\n' << std::flush;
}

// Only the traced copy is cut: a 1000-byte argument prints its first 240 bytes and "...", while
// the engine gets all of it.
void PreviewHost::Send(const std::string& method, const std::string& argument) {
    if (session_.trace) {
        const bool cut = argument.size() > kTracedText;
        out_ << "send: " << method << " " << TerminalText(cut ? argument.substr(0, kTracedText) : argument)
             << (cut ? "..." : "") << '\n' << std::flush;
    }
    engine_.SendMessage(bridge_.Config().receiver, method, argument);
}

void PreviewHost::OnCall(const HostCall& call) {
    const std::string& m = call.method;
    // The per-frame call of a recording is traced once, not thirty times a second.
    if (session_.trace && (m != "renderFrame" || bridge_.Log().CountOf(m) == 1))
        out_ << "call: " << HostCallLog::ToJsonLine(call) << '\n' << std::flush;
    // A failed call goes no further than this block, so no branch below answers one.
    if (!call.error.empty()) {
        // The system reports its failed calls its own way; a save that cannot go on ends here.
        if ((m == "mergeAudioVideo" || m == "stopCapturing") && !savingTo_.empty()) {
            Say("the video was not saved: " + TerminalText(call.error));
            // With the path cleared, AfterFrame does not report the same failure a second time.
            savingTo_.clear();
        }
        return;
    }

    if (m == "toast") {
        if (const std::string* text = TextArg(call, 0)) Say("toast: " + TerminalText(*text));
    } else if (m == "splashLoaded") {
        // A later "splashLoaded" must not send the theme again.
        if (started_) return;
        started_ = true;
        if (!session_.catalogueJson.empty()) Send("ThemeConfig", session_.catalogueJson);
        Send("OnAssetDownload", session_.themeJson);
    } else if (m == "selectImages") {
        const std::string* textSet = TextArg(call, 4);
        std::string note;
        // A missing text set counts as empty and a missing number as 5. The note is printed
        // whether or not there is an answer; without one the system is sent nothing.
        std::optional<std::string> answer = pickers_.Images(textSet ? *textSet : "", NumberArg(call, 3, 5), note);
        if (!note.empty()) Say("image picker: " + note);
        if (answer) Send("OnImageSelectionDone", *answer);
        else Say("image picker: no pictures to give (--images FILE,...)");
    } else if (m == "selectAudio") {
        if (std::optional<std::string> path = pickers_.Music()) {
            Say("music picker: " + TerminalText(*path));
            Send("OnAudioSelectionDone", *path);
        } else {
            Say("music picker: no music to give (--music FILE)");
        }
    } else if (m == "selectVideo") {
        if (std::optional<std::string> choice = pickers_.Video()) Send("OnVideoSelected", *choice);
        else Say("video picker: no video to give (--video FILE)");
    } else if (m == "navigateToTextScreen") {
        std::string why;
        const std::string* textSet = TextArg(call, 1);
        // Opening only starts the text screen: the typed answer is collected later by AfterFrame.
        // Open is not reached when the call carries no texts.
        if (!textSet || !textScreen_.Open(*textSet, why)) Say("text screen: " + (textSet ? why : "no texts"));
    } else if (m == "stopCapturing") {
        std::string why;
        savingTo_ = NextVideoSaveName(session_.themeFile, why);
        // savingTo_ stays empty here, so Saving() is false and AfterFrame has nothing to wait for.
        if (savingTo_.empty()) {
            Say("the video cannot be saved: " + why);
            return;
        }
        // The failure text and the merge count as they stand now let AfterFrame tell this save's
        // outcome from that of earlier ones.
        failureBefore_ = bridge_.LastFailure();
        mergesBefore_ = bridge_.Log().CountOf("mergeAudioVideo");
        bridge_.SetMergedPath(savingTo_.string());
        Say("saving the video to " + TerminalText(savingTo_.string()));
    } else if (m == "onBackSuccess") {
        leftTheme_ = true;
    }
}

void PreviewHost::TouchDown(kn::Vec2 screen) {
    if (session_.trace) {
        // Looked up before the press, whose handlers may change what lies under the point.
        const kn::PointerHit hit = probe_.pointer().Raycast(screen);
        char where[48];
        std::snprintf(where, sizeof where, "touch: down at %.0f,%.0f on ", static_cast<double>(screen.x),
                      static_cast<double>(screen.y));
        out_ << where << (hit ? TerminalText(ScreenProbe::PathOf(*hit.object)) : std::string("nothing")) << '\n'
             << std::flush;
    }
    probe_.pointer().Press(screen);
}

void PreviewHost::TouchMove(kn::Vec2 screen) { probe_.pointer().Move(screen); }

void PreviewHost::TouchUp(kn::Vec2 screen) {
    if (session_.trace) out_ << "touch: up\n" << std::flush;
    probe_.pointer().Release(screen);
}

// Only asks the system to go back. LeftTheme() turns true when the system answers with
// "onBackSuccess", not at the key press.
void PreviewHost::BackKey() { Send("OnBackTheme", kScreenFlag); }

void PreviewHost::AfterFrame() {
    if (std::optional<std::string> texts = textScreen_.TakeAnswer()) Send("OnTextChangeData", *texts);
    if (!savingTo_.empty()) {
        // A failure text other than the one noted at the start belongs to this save. Success needs
        // an idle bridge, a merge asked for since then (with 1 merge before, the count must reach
        // 2) and the file itself; idleness alone would not show that the merge had been requested.
        if (bridge_.LastFailure() != failureBefore_) {
            Say("the video was not saved: " + TerminalText(bridge_.LastFailure()));
            savingTo_.clear();
        } else if (bridge_.Idle() && bridge_.Log().CountOf("mergeAudioVideo") > mergesBefore_) {
            // With an error code, exists() does not throw: a failed lookup reads as "not there",
            // and the save stays pending for the next frame to check again.
            std::error_code ec;
            if (std::filesystem::exists(savingTo_, ec)) {
                ++saved_;
                Say("saved: " + TerminalText(savingTo_.string()));
                savingTo_.clear();
            }
        }
    }
    if (session_.trace) {
        bool moved = false;
        for (const std::string& line : watch_.Changes(engine_, probe_)) {
            out_ << line << '\n';
            // What can be clicked changes with the views, the panels and the overlay.
            moved = moved || line.rfind("views:", 0) == 0 || line.rfind("panel:", 0) == 0 ||
                    line.rfind("overlay:", 0) == 0 || line.rfind("theme: loaded", 0) == 0 ||
                    line.rfind("transition editing:", 0) == 0 || line.rfind("slide menu:", 0) == 0;
        }
        out_ << std::flush;
        // Run after the loop, so that several matching changes in one frame give a single list.
        if (moved) TraceControls();
    }
}

// Walks the active scene depth first, parents before children, and prints each button that a tap
// at its centre would reach. Nothing is printed, not even the count, until a theme is loaded.
void PreviewHost::TraceControls() {
    const PluginInterface* plugin = PluginInterface::instance.get();
    if (!plugin || plugin->IsLoading() || plugin->themeID.empty()) return;
    kn::Scene* scene = engine_.activeScene();
    if (!scene) return;
    int listed = 0;
    std::function<void(kn::GameObject&)> visit = [&](kn::GameObject& o) {
        // An inactive object also ends the walk for everything below it.
        if (!o.activeInHierarchy()) return;
        if (const kn::Button* button = o.GetComponent<kn::Button>()) {
            std::string error;
            const std::string path = ScreenProbe::PathOf(o);
            const std::optional<kn::Vec2> centre = probe_.ScreenCentre(path, error);
            // Only what a tap at its centre would reach: on the screen, shown (its layer on)
            // and not covered.
            const bool onScreen = centre && centre->x >= 0.0f && centre->y >= 0.0f &&
                                  centre->x <= static_cast<float>(session_.screenWidth) &&
                                  centre->y <= static_cast<float>(session_.screenHeight);
            const kn::PointerHit hit = onScreen ? probe_.pointer().Raycast(*centre) : kn::PointerHit{};
            bool reached = false;
            // The ray may hit a child of the button, such as its label, so the hit object's
            // ancestors are searched for the button too. A hit on something unrelated climbs to
            // the root without a match, and the button is left out as covered.
            for (const kn::GameObject* h = hit.object; h && !reached; h = h->parent()) reached = h == &o;
            if (reached) {
                const kn::Vec2 at = session_.toWindow ? session_.toWindow(*centre) : *centre;
                std::string handlers;
                // Handlers are joined with commas, as in "A,B"; a button without bindings shows
                // the default handler's name.
                for (const kn::Button::Binding& b : button->onClick) handlers += (handlers.empty() ? "" : ",") + b.handler;
                char where[48];
                std::snprintf(where, sizeof where, " at %.0f,%.0f", static_cast<double>(at.x), static_cast<double>(at.y));
                out_ << "control: " << TerminalText(path) << " " << (handlers.empty() ? kn::Button::kDefaultHandler : handlers)
                     << where << '\n';
                ++listed;
            }
        }
        // Children are visited even when this object was not listed, since a button may sit below
        // a plain container.
        for (int i = 0; i < o.childCount(); ++i) visit(*o.GetChild(i));
    };
    for (int i = 0; i < scene->rootCount(); ++i) visit(*scene->GetRoot(i));
    out_ << "controls: " << listed << " on the screen\n" << std::flush;
}

}  // namespace kinora::desktop
