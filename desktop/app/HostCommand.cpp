/*
 * Plays a script of timed host steps against the system and reports how it went. RunHostScript
 * takes its inputs in order: the script, the optional call log, the optional settings; then it
 * creates the runtime, stores the script's preferences, loads the starting scene and runs the
 * steps. Inputs that cannot be used give the usage status, while a runtime that cannot be created
 * or a failed step gives the failure status. The verb's callback replaces that status when a
 * signal interrupted the run.
 */
#include "desktop/app/HostCommand.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "desktop/app/Cli.h"
#include "desktop/app/Interrupt.h"
#include "desktop/runtime/SystemRuntime.h"
#include "desktop/terminal/TerminalText.h"
#include "desktop/script/HostScript.h"
#include "engine/log/Log.h"
#include "system/host/ProjectSettingsData.h"

namespace kinora::desktop {
namespace {

// The project settings asset from a JSON file ({"AppMode": "debug", "pluginClassName": …}).
std::optional<ProjectSettingsData> ReadSettings(const std::string& file, std::string& error) {
    const std::string name = TerminalText(file);
    std::error_code ec;
    // Tested before opening, because on Linux a folder can be opened as a stream and fails only
    // when read. The error_code overload does not throw; a missing file answers false here and is
    // reported by the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = "the settings " + name + " are a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the settings " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ProjectSettingsData::FromJson(text.str());
    } catch (const std::exception& e) {
        error = "the settings " + name + " cannot be read: " + e.what();
        return std::nullopt;
    }
}

}  // namespace

int RunHostScript(const HostRunOptions& options, std::ostream& out, std::ostream& err) {
    HostScript script;
    try {
        // Loaded before the call log is opened, so a script that cannot be used leaves an earlier
        // log file untouched.
        script = HostScript::Load(options.script);
    } catch (const HostScriptError& e) {
        err << "kinora host: " << TerminalText(options.script) << ": " << e.what() << '\n';
        return kExitUsage;
    }
    // Declared ahead of the runtime, which receives a pointer to it: locals are destroyed in
    // reverse order, so the stream outlives the runtime.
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
    if (!options.settings.empty()) {
        std::string error;
        const std::optional<ProjectSettingsData> settings = ReadSettings(options.settings, error);
        if (!settings) {
            err << "kinora host: " << TerminalText(error) << '\n';
            return kExitUsage;
        }
        runtime.settings = *settings;
        // The desktop host still answers to its own class name, so settings that name another
        // class play a build whose bridge class is missing.
        runtime.bridgeClassName = ProjectSettingsData::DesktopDefaults().pluginClassName;
    }
    runtime.framesPerSecond = options.fps;
    runtime.prefsPath = options.prefs;
    // Null when no log was asked for; the stream is open only if a path was given and opening it
    // succeeded.
    runtime.callLog = calls.is_open() ? &calls : nullptr;
    std::string error;
    std::unique_ptr<SystemRuntime> rt = SystemRuntime::Create(runtime, error);
    if (!rt) {
        err << "kinora host: " << error << '\n';
        return kExitFailed;
    }
    // Preferences the host left before this start, as a device that ran the app before has them.
    script.StorePreferences();
    // The name can be tested only once the engine exists, so by now the call log has already been
    // emptied, even if the scene turns out to be unknown.
    if (!rt->engine().LoadScene(options.scene)) {
        err << "kinora host: no scene named " << TerminalText(options.scene) << '\n';
        return kExitUsage;
    }
    kn::LogCapture log;
    InstallInterruptHandlers();
    HostScriptRunOptions run;
    // Lets the run end by itself after a signal, so the report below is still printed and the
    // runtime is destroyed in the normal way.
    run.stop = [] { return Interrupted(); };
    run.outFolder = options.out;
    run.ui = &rt->ui();
    run.out = &out;
    HostScriptReport report = script.Run(rt->engine(), rt->bridge(), log, run);
    for (const std::string& f : report.failures) err << "kinora host: " << f << '\n';
    // Quiet drops this summary but not the failures above. With 12 steps run, one failure and an
    // end time of 3.5 it prints "12 steps, 1 failed, at 3.5 s of frame time".
    if (!CurrentVerbosity().quiet)
        out << report.stepsRun << " steps, " << report.failures.size() << " failed, at " << report.endTime
            << " s of frame time\n";
    return report.ok() ? kExitOk : kExitFailed;
}

void RegisterHostCommand(CLI::App& app) {
    // The parser writes into this object after the function has returned, and the callback's copy
    // keeps it alive. The defaults shown in the help are the values its members hold at
    // registration.
    auto options = std::make_shared<HostRunOptions>();
    CLI::App* host = app.add_subcommand("host", "Play a host script against the system, headless");
    host->add_option("--script", options->script, "JSON Lines file of timed host steps")->required();
    host->add_option("--calls", options->calls, "Write every host call as a JSON line to this file");
    host->add_option("--prefs", options->prefs, "Preference store to use (default: a private one for this run)");
    host->add_option("--scene", options->scene, "Scene to start in (the start scene plays the whole start-up)")
        ->capture_default_str();
    host->add_option("--settings", options->settings,
                     "Project settings (JSON: AppMode, pluginClassName, debugpluginClassName); the desktop host answers "
                     "to " + ProjectSettingsData::DesktopDefaults().pluginClassName);
    host->add_option("--out", options->out, "Folder for the files the script writes (snapshots); default: here");
    // The range check keeps zero and negative rates from reaching the clock; a refused value is a
    // parse error, which RunCommand turns into status 2.
    host->add_option("--fps", options->fps, "Frames per second of the fixed clock")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 1000.0));
    host->callback([options] {
        const int status = RunHostScript(*options, std::cout, std::cerr);
        // An interruption takes precedence over the script's own result and follows the shell's
        // convention: SIGINT, signal 2, gives 130 and SIGTERM, signal 15, gives 143.
        EndVerb(Interrupted() ? 128 + InterruptSignal() : status);
    });
}

}  // namespace kinora::desktop
