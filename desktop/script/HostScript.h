#pragma once
// Host scripts: a JSON Lines file of timed steps that plays the host application against the
// running system, on the fixed clock. One step a line (blank lines and lines starting with '#'
// are skipped); every step may carry "at": seconds, and the run first steps frames until the
// frame time reaches it. The steps:
//   {"send": {"to": RECEIVER, "method": NAME, "arg": TEXT}}     a host message; instead of "arg",
//        "argFile": PATH (the file's text, relative to the script), "argJson": VALUE (written out),
//        "argTheme": PATH (a theme description, text set or video choice file, its relative paths made
//        absolute from the file's folder, as the `kinora` verbs read themes) or "argPath": PATH
//        (an existing file's absolute path, as a picker answers)
//   {"press": {"object": NAME, "handler": NAME}}                 a control's handler, without a pointer
//   {"press": {"path": "Canvas/saveUI/SaveButton"}}              a tap at the centre of that object on
//        the screen, through the pointer input (fails when it is hidden, off the screen or covered)
//   {"type": {"text": TEXT, "enter": BOOL}}                      typing into the input field that has the
//        focus (a tap on the field gives it); "enter" then submits it
//   {"answer": {"call": HOST_METHOD, "to": RECEIVER, "method": NAME, "arg"|"argFile"|"argJson"|"argTheme"|"argPath": …}}
//        the next call of HOST_METHOD is answered with that message (pickers, text screen)
//   {"wait": SECONDS} or {"frames": N}                           let time pass
//   {"waitFor": {"call": HOST_METHOD, "count": N, "timeout": SECONDS}}  until the host has seen N
//        calls of it in all (default 1; timeout 60 s of frame time, a failed expectation)
//   {"waitFor": {"idle": true, "timeout": SECONDS}}              until no recording or merge is pending
//        and nothing new was asked of the host across a whole frame
//   {"waitFor": {"object": PATH, "active": BOOL, "timeout": SECONDS}}, or with "text", or the
//        "pref", "views" or "musicPlaying" forms of expect: until that holds. These waits let
//        frames go no faster than real time, so work the engine does in the background (opening
//        packages, decoding pictures) takes the frames it would take on a device.
//   {"setPref": {"key": KEY, "text": TEXT}} / {"key": KEY, "int": N}   a preference stored before the
//        system starts: these steps come first in a script, before every other step
//   {"snapshot": {"file": "shots/a.png", "overlays": BOOL}}      the camera image (with "overlays":
//        the screen, camera image and overlay layers) as a PNG in the run's output folder; the
//        path is relative and stays inside that folder; the picture takes one frame
//   {"print": {"object": PATH, "depth": N}}                      the object's tree (names, hidden ones,
//        texts), N levels down (default 1), to the standard output: for finding paths ("" or no
//        "object": the whole scene)
//   {"expect": {"call": HOST_METHOD, "args": [...]}}             such a call was made; "args" compares
//        the arguments as the call log writes them, "*" matching any one (of a per-frame call
//        only the first and the last are kept to compare)
//   {"expect": {"call": HOST_METHOD, "count": N}}                exactly N calls of it so far
//   {"expect": {"noCall": HOST_METHOD}}                          no such call was made
//   {"expect": {"order": [HOST_METHOD, ...]}}                    calls of these methods were made in this
//        order (others may come between; a method may be named more than once)
//   {"expect": {"log": TEXT}} or {"expect": {"logPrefix": TEXT}}  a log line, exactly or by its start
//   {"expect": {"noLog": TEXT}} or {"expect": {"noLogPrefix": TEXT}}  no such log line so far
//   {"expect": {"pref": KEY, "text": TEXT}} / {"pref": KEY, "int": N} / {"pref": KEY, "absent": true}
//   {"expect": {"file": PATH}}                                   a file exists (relative to the script)
//   {"expect": {"object": PATH, "active": BOOL}}                 a scene object (by path) shows or not
//   {"expect": {"object": PATH, "text": TEXT}}                   a text element reads TEXT
//   {"expect": {"views": [NAME, ...]}}                           the view stack, bottom to top
//   {"expect": {"musicPlaying": BOOL}}                           the background music plays or not
//
// The whole script is read and checked before anything runs: every value must have its type
// and range, every key must be one the step takes, and an argFile is read then. Times ("at",
// waits, timeouts) are at most kMaxScriptSeconds of frame time, "frames" at most
// kMaxScriptFrames. A script that breaks any of this is refused with its line and the fault.
// A failed expectation is reported and the run goes on; the run fails when any did.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace kn {
class Engine;
class LogCapture;
class UiRenderer;
}  // namespace kn

namespace kinora::desktop {

class DesktopBridge;

// A script that cannot be read: the message names the line.
class HostScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double kMaxScriptSeconds = 24.0 * 3600.0;  // a day of frame time
inline constexpr int64_t kMaxScriptFrames = 1'000'000;
inline constexpr int kMaxScriptNesting = 64;         // arrays and objects inside one line
inline constexpr uintmax_t kMaxArgFileBytes = 64u << 20;

// The steps, each with its values checked and converted.
namespace script {
struct Send {
    std::string to, method, arg;
};
struct Press {
    std::string object, handler;
};
struct PressPath {
    std::string path;
};
struct Answer {
    std::string call, to, method, arg;
};
struct Wait {
    double seconds = 0.0;
};
struct Frames {
    int64_t count = 0;
};
struct WaitForCall {
    std::string call;
    int64_t count = 1;
    double timeout = 60.0;
};
struct WaitForIdle {
    double timeout = 60.0;
};
struct ExpectCall {
    std::string call;
    std::optional<nlohmann::json> args;  // an array of texts, whole numbers, {"activity": N}, "*"
    std::optional<int64_t> count;        // exactly this many calls (instead of args)
};
struct ExpectOrder {
    std::vector<std::string> calls;
};
struct ExpectNoCall {
    std::string call;
};
struct ExpectLog {
    std::string text;
    bool prefix = false;
    bool absent = false;  // no such line so far
};
struct PrefAbsent {
    bool operator==(const PrefAbsent&) const = default;
};
struct ExpectPref {
    std::string key;
    std::variant<std::string, int64_t, PrefAbsent> value;
};
struct ExpectFile {
    std::filesystem::path path;  // resolved against the script's folder
};
struct SetPref {
    std::string key;
    std::variant<std::string, int64_t> value;
};
struct Snapshot {
    std::filesystem::path file;  // relative, inside the run's output folder
    bool overlays = false;
};
struct ExpectObject {
    std::string path;
    std::optional<bool> active;
    std::optional<std::string> text;
};
struct ExpectViews {
    std::vector<std::string> names;  // bottom first
};
struct ExpectMusic {
    bool playing = false;
};
}  // namespace script

using ScreenState = std::variant<script::ExpectObject, script::ExpectPref, script::ExpectViews, script::ExpectMusic>;

namespace script {
struct Type {
    std::string text;
    bool enter = false;
};
struct Print {
    std::string path;  // empty: the whole scene
    int64_t depth = 1;
};
struct WaitForState {
    ScreenState state;
    double timeout = 60.0;
};
}  // namespace script

using HostScriptAction =
    std::variant<script::Send, script::Press, script::PressPath, script::Answer, script::Wait, script::Frames,
                 script::WaitForCall, script::WaitForIdle, script::ExpectCall, script::ExpectNoCall,
                 script::ExpectOrder, script::ExpectLog, script::ExpectPref, script::ExpectFile, script::SetPref,
                 script::Snapshot, script::ExpectObject, script::ExpectViews, script::ExpectMusic,
                 script::WaitForState, script::Print, script::Type>;

struct HostScriptStep {
    int line = 0;
    std::optional<double> at;
    HostScriptAction action;
};

struct HostScriptReport {
    std::vector<std::string> failures;  // "line 7: expected a call of splashLoaded"
    int stepsRun = 0;
    double endTime = 0.0;
    bool ok() const { return failures.empty(); }
};

// What a run needs besides the engine and the host.
struct HostScriptRunOptions {
    // Asked between frames; true ends the run there (reported as failed).
    std::function<bool()> stop;
    // Snapshots are written here (made when missing); empty: the current folder.
    std::filesystem::path outFolder;
    // Draws the screen for snapshots and taps; null: kn::UiRenderer::Current().
    kn::UiRenderer* ui = nullptr;
    // Where print steps write; null: nowhere.
    std::ostream* out = nullptr;
    // waitFor of a state lets frames go no faster than real time (see above); off, it steps
    // frames as fast as they run (tests of the steps themselves, which wait on nothing real).
    bool realTimeStateWaits = true;
};

class HostScript {
public:
    // Both throw HostScriptError, and nothing else, for any text or file.
    static HostScript Parse(const std::string& text, std::filesystem::path baseFolder = {});
    static HostScript Load(const std::filesystem::path& file);

    // Stores the setPref steps' values in the current preference store: run before the system
    // starts (before its first scene loads), which is what those steps are for.
    void StorePreferences() const;

    // Runs every step but setPref on `engine` (which must already hold its scene and step on a
    // fixed clock) against `bridge`, whose call log the expectations read; log lines are read
    // from `log`.
    HostScriptReport Run(kn::Engine& engine, DesktopBridge& bridge, const kn::LogCapture& log,
                         const HostScriptRunOptions& options = {}) const;

    const std::vector<HostScriptStep>& steps() const { return steps_; }

private:
    std::vector<HostScriptStep> steps_;
};

}  // namespace kinora::desktop
