#include "desktop/app/HostCommand.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/terminal/TerminalText.h"
#include "desktop/script/HostScript.h"
#include "engine/log/Log.h"

namespace kinora::desktop {

int RunHostScript(const HostRunOptions& options, std::ostream& out, std::ostream& err) {
    HostScript script;
    try {
        script = HostScript::Load(options.script);
    } catch (const HostScriptError& e) {
        err << "kinora host: " << TerminalText(options.script) << ": " << e.what() << '\n';
        return kExitUsage;
    }
    std::ofstream calls;
    if (!options.calls.empty()) {
        calls.open(options.calls, std::ios::binary | std::ios::trunc);
        if (!calls) {
            err << "kinora host: cannot write the call log " << TerminalText(options.calls) << ": "
                << std::strerror(errno) << '\n';
            return kExitUsage;
        }
    }
    RuntimeOptions runtime;
    runtime.framesPerSecond = options.fps;
    runtime.prefsPath = options.prefs;
    runtime.callLog = calls.is_open() ? &calls : nullptr;
    std::string error;
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) {
        err << "kinora host: " << error << '\n';
        return kExitFailed;
    }
    if (!rt->engine().LoadScene(options.scene)) {
        err << "kinora host: no scene named " << TerminalText(options.scene) << '\n';
        return kExitUsage;
    }
    kn::LogCapture log;
    InstallInterruptHandlers();
    HostScriptReport report = script.Run(rt->engine(), rt->bridge(), log, [] { return Interrupted(); });
    for (const std::string& f : report.failures) err << "kinora host: " << f << '\n';
    if (!CurrentVerbosity().quiet)
        out << report.stepsRun << " steps, " << report.failures.size() << " failed, at " << report.endTime
            << " s of frame time\n";
    return report.ok() ? kExitOk : kExitFailed;
}

void RegisterHostCommand(CLI::App& app) {
    auto options = std::make_shared<HostRunOptions>();
    CLI::App* host = app.add_subcommand("host", "Play a host script against the system, headless");
    host->add_option("--script", options->script, "JSON Lines file of timed host steps")->required();
    host->add_option("--calls", options->calls, "Write every host call as a JSON line to this file");
    host->add_option("--prefs", options->prefs, "Preference store to use (default: a private one for this run)");
    host->add_option("--scene", options->scene, "Scene to start in")->capture_default_str();
    host->add_option("--fps", options->fps, "Frames per second of the fixed clock")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 1000.0));
    host->callback([options] {
        const int status = RunHostScript(*options, std::cout, std::cerr);
        EndVerb(Interrupted() ? 128 + InterruptSignal() : status);
    });
}

}  // namespace kinora::desktop
