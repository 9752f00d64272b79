#pragma once
// `kinora host --script FILE [--calls OUT.jsonl] [--prefs FILE] [--scene NAME] [--settings FILE]
// [--out DIR] [--fps N]`:
// plays a host script (see desktop/script/HostScript.h and the README) against the system,
// headless, on the fixed clock. Exit status 0 when every expectation held, 1 when one failed,
// 2 when the script cannot be read or the system cannot start.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kinora::desktop {

void RegisterHostCommand(CLI::App& app);

struct HostRunOptions {
    std::string script;
    std::string calls;
    std::string prefs;
    std::string scene = "Start";  // the start scene: a script plays the whole start-up
    std::string settings;         // project settings file; empty: the desktop build's
    std::string out;              // snapshots go here; empty: the current folder
    double fps = 60.0;
};

// The verb's work, for tests: returns the exit status; messages go to `out` and `err`.
int RunHostScript(const HostRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kinora::desktop
