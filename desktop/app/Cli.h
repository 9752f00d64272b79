#pragma once
// What every `kinora` verb shares: the exit statuses (0 success, 1 the job failed, 2 bad usage),
// `--version`, and how much is printed. `-v` and `-q` belong to the command itself and are
// taken after any verb:
//   default  progress, warnings about the user's input, errors of the job, each once; the
//            system's own log (its diagnostics are error lines by its rules) is not shown
//   -v       the system's log as it happens, besides the above
//   -q       errors of the job only
#include <iosfwd>
#include <string>

#include "desktop/app/OutputPath.h"

namespace CLI {
class App;
}

namespace kinora::desktop {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Verbosity {
    bool verbose = false;
    bool quiet = false;
};

// The choices made on the command line (read by the verbs when they run). Existing output
// files: refused by default, replaced with -y, kept with -n.
const Verbosity& CurrentVerbosity();
Overwrite CurrentOverwrite();

// Sets up `app` as the `kinora` command: the flags above, verbs that hand flags after them to
// the command. Call before the verbs register.
void SetUpCommand(CLI::App& app);

// Parses and runs the verb; returns the exit status. Usage errors are printed to `err` with
// the verb named, never with the argument parser's own codes.
int RunCommand(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Throws what ends a verb's callback with `status` (nothing for 0).
void EndVerb(int status);

}  // namespace kinora::desktop
