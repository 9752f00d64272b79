/*
 * Keeps the command-line choices that the verbs share and turns the outcome of parsing into an
 * exit status. SetUpCommand binds the flags to two function-local statics; the parser writes them,
 * and the verbs read them through CurrentVerbosity and CurrentOverwrite. The verbs' callbacks run
 * inside app.parse, so a failed job travels as an exception that EndVerb throws and RunCommand
 * catches.
 */
#include "desktop/app/Cli.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "desktop/terminal/TerminalText.h"
#include "engine/log/Log.h"

#ifndef KINORA_VERSION
#define KINORA_VERSION "0.0.0"
#endif

namespace kinora::desktop {
namespace {

Verbosity& Mutable() {
    static Verbosity verbosity;
    return verbosity;
}

std::string VerbList(CLI::App& app) {
    std::string list;
    // The empty filter asks for every registered verb; get_subcommands() without an argument gives
    // only those found on the command line.
    for (const CLI::App* verb : app.get_subcommands({})) list += (list.empty() ? "" : ", ") + verb->get_name();
    return list;
}

struct OverwriteFlags {
    bool yes = false;
    bool never = false;
};

OverwriteFlags& Flags() {
    static OverwriteFlags flags;
    return flags;
}

}  // namespace

const Verbosity& CurrentVerbosity() { return Mutable(); }

Overwrite CurrentOverwrite() {
    if (Flags().never) return Overwrite::Never;
    return Flags().yes ? Overwrite::Replace : Overwrite::Refuse;
}

// Subcommands copy the fallthrough setting from their parent when they are created, so a verb
// added before this call would not hand its trailing flags up.
void SetUpCommand(CLI::App& app) {
    app.require_subcommand(1);
    // Flags of the command given after a verb (`kinora render t.json -v`) go to the command.
    app.fallthrough();
    app.set_version_flag("--version", std::string("kinora ") + KINORA_VERSION);
    Verbosity& v = Mutable();
    auto* verbose = app.add_flag("-v,--verbose", v.verbose, "Show the system's log as it runs");
    auto* quiet = app.add_flag("-q,--quiet", v.quiet, "Print errors only");
    verbose->excludes(quiet);
    auto* yes = app.add_flag("-y,--yes", Flags().yes, "Replace output files that exist");
    auto* never = app.add_flag("-n,--no-overwrite", Flags().never, "Never replace an output file that exists");
    yes->excludes(never);
    // Applied once the command line is read, before the verb runs.
    app.parse_complete_callback([] {
        const Verbosity& chosen = CurrentVerbosity();
        kn::Log::SetConsoleEnabled(chosen.verbose);
    });
}

void EndVerb(int status) {
    if (status != kExitOk) throw CLI::RuntimeError(status);
}

int RunCommand(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // A first word that is no flag and no verb is a verb the user meant: name it.
    bool known = false;
    // Only the first word is tested: `kinora rendr t.json` ends here with status 2, while `kinora
    // -v rendr` goes on to the parser.
    for (const CLI::App* verb : app.get_subcommands({})) known = known || (argc > 1 && verb->get_name() == argv[1]);
    if (argc > 1 && argv[1][0] != '-' && !known) {
        err << "kinora: unknown verb '" << TerminalText(argv[1]) << "' (the verbs: " << VerbList(app)
            << "; see kinora --help)\n";
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
        return kExitOk;
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << "kinora " << KINORA_VERSION << '\n';
        return kExitOk;
    } catch (const CLI::RuntimeError& e) {
        // RuntimeError and the help and version types derive from ParseError, so their handlers
        // must stay ahead of the general one.
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        std::string verb;
        // Empty when the fault came before any verb was recognised; after `render` the hint reads
        // "see kinora render --help".
        for (const CLI::App* sub : app.get_subcommands()) verb = " " + sub->get_name();
        if (argc == 1) err << "kinora: which verb? (the verbs: " << VerbList(app) << "; see kinora --help)\n";
        else err << "kinora" << verb << ": " << TerminalText(e.what()) << " (see kinora" << verb << " --help)\n";
        return kExitUsage;
    }
}

}  // namespace kinora::desktop
