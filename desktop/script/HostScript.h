#pragma once
// Host scripts: a JSON Lines file of timed steps that plays the host application against the
// running system, on the fixed clock. One step a line (blank lines and lines starting with '#'
// are skipped); every step may carry "at": seconds, and the run first steps frames until the
// frame time reaches it. The steps:
//   {"send": {"to": RECEIVER, "method": NAME, "arg": TEXT}}     a host message; instead of "arg",
//        "argFile": PATH (the file's text, relative to the script) or "argJson": VALUE (written out)
//   {"press": {"object": NAME, "handler": NAME}}                 a tap on a control
//   {"answer": {"call": HOST_METHOD, "to": RECEIVER, "method": NAME, "arg"|"argFile"|"argJson": …}}
//        the next call of HOST_METHOD is answered with that message (pickers, text screen)
//   {"wait": SECONDS} or {"frames": N}                           let time pass
//   {"waitFor": {"call": HOST_METHOD, "count": N, "timeout": SECONDS}}  until the host has seen N
//        calls of it in all (default 1; timeout 60 s of frame time, a failed expectation)
//   {"waitFor": {"idle": true, "timeout": SECONDS}}              until no recording or merge is pending
//   {"expect": {"call": HOST_METHOD, "args": [...]}}             such a call was made; "args" compares
//        the arguments as the call log writes them, "*" matching any one
//   {"expect": {"noCall": HOST_METHOD}}                          no such call was made
//   {"expect": {"log": TEXT}} or {"expect": {"logPrefix": TEXT}}  a log line, exactly or by its start
//   {"expect": {"pref": KEY, "text": TEXT}} / {"pref": KEY, "int": N} / {"pref": KEY, "absent": true}
//   {"expect": {"file": PATH}}                                   a file exists (relative to the script)
// A failed expectation is reported and the run goes on; the run fails when any did.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kn {
class Engine;
class LogCapture;
}  // namespace kn

namespace kinora::desktop {

class DesktopBridge;

// A script that cannot be read: the message names the line.
class HostScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HostScriptStep {
    int line = 0;
    std::optional<double> at;
    std::string kind;  // send, press, answer, wait, frames, waitFor, expect
    nlohmann::json body;
};

struct HostScriptReport {
    std::vector<std::string> failures;  // "line 7: expected a call of splashLoaded"
    int stepsRun = 0;
    double endTime = 0.0;
    bool ok() const { return failures.empty(); }
};

class HostScript {
public:
    static HostScript Parse(const std::string& text, std::filesystem::path baseFolder = {});
    static HostScript Load(const std::filesystem::path& file);

    // Runs every step on `engine` (which must already hold its scene and step on a fixed clock)
    // against `bridge`, whose call log the expectations read; log lines are read from `log`.
    HostScriptReport Run(kn::Engine& engine, DesktopBridge& bridge, const kn::LogCapture& log) const;

    const std::vector<HostScriptStep>& steps() const { return steps_; }

private:
    std::string Argument(const HostScriptStep& step, const nlohmann::json& holder) const;

    std::vector<HostScriptStep> steps_;
    std::filesystem::path base_;
};

}  // namespace kinora::desktop
