#pragma once
// `kinora host --script FILE [--calls OUT.jsonl] [--prefs FILE] [--scene NAME] [--fps N]`:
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
    std::string scene = "Theme1";
    double fps = 60.0;
};

// The verb's work, for tests: returns the exit status; messages go to `out` and `err`.
int RunHostScript(const HostRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kinora::desktop
