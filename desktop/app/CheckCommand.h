#pragma once
// `kinora check THEME.json`: only the theme check that render and snapshot run first (see
// ThemeCheck.h). Prints every problem with its place; exit status 1 when any is an error,
// 0 when there are none or only warnings.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace kinora::desktop {

struct ThemeReport;

int RunCheck(const std::string& theme, std::ostream& out, std::ostream& err);
void RegisterCheckCommand(CLI::App& app);

// Prints a report's lines as `verb` ("kinora render") sees them: errors always, warnings unless
// quiet. Returns the number of errors.
int PrintThemeReport(const ThemeReport& report, const std::string& verb, std::ostream& err);

}  // namespace kinora::desktop
