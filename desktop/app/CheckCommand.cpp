/*
 * Checks a theme file without rendering it: the verb's callback hands the parsed path to the
 * check, the issues go to the error stream and a one-line summary to the output stream, and any
 * error makes EndVerb throw the failure status.
 */
#include "desktop/app/CheckCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "desktop/app/Cli.h"
#include "desktop/app/ThemeCheck.h"
#include "desktop/terminal/TerminalText.h"

namespace kinora::desktop {

int PrintThemeReport(const ThemeReport& report, const std::string& verb, std::ostream& err) {
    const bool quiet = CurrentVerbosity().quiet;
    for (const ThemeIssue& issue : report.issues) {
        if (issue.error || !quiet) err << verb << ": " << issue.Line() << '\n';
    }
    // Counted from the report, not from the lines printed, so quiet changes the output but not the
    // exit status.
    return report.errors();
}

int RunCheck(const std::string& theme, std::ostream& out, std::ostream& err) {
    const ThemeReport report = CheckTheme(theme, ThemeCheckOptions{});
    const int errors = PrintThemeReport(report, "kinora check", err);
    if (!CurrentVerbosity().quiet) {
        const int warnings = report.warnings();
        out << TerminalText(theme) << ": ";
        if (errors == 0 && warnings == 0) out << "ok\n";
        else out << errors << (errors == 1 ? " problem" : " problems") << ", " << warnings
                 << (warnings == 1 ? " warning" : " warnings") << '\n';
    }
    return errors == 0 ? kExitOk : kExitFailed;
}

void RegisterCheckCommand(CLI::App& app) {
    // Shared because the parser fills the string after this function has returned; the callback's
    // copy keeps it alive until then.
    auto theme = std::make_shared<std::string>();
    CLI::App* check = app.add_subcommand("check", "Check a theme file and every file it names, without rendering");
    check->add_option("THEME", *theme, "Theme description (JSON)")->required();
    check->callback([theme] { EndVerb(RunCheck(*theme, std::cout, std::cerr)); });
}

}  // namespace kinora::desktop
