#pragma once
// The progress of a long job on standard error. On a terminal: one bar redrawn in place, the
// stage's name, the whole job's percentage and an estimate of the time left, cleared for the
// summary line at the end. Elsewhere (logs, CI): one line a stage and at each quarter.
// Silent when quiet. The estimate reads the wall clock: it is the user's time, not the frames'.
#include <chrono>
#include <iosfwd>
#include <string>

namespace kinora::desktop {

class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool quiet);
    ProgressBar(std::ostream& err, bool quiet, bool terminal);

    // `fraction` of the whole job (0 … 1) done, now in `stage`.
    void Show(const std::string& stage, double fraction);
    // Ends the bar's line (before an error or the summary is printed).
    void Finish();

private:
    std::ostream& err_;
    bool quiet_;
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
    int lastSeconds_ = -1;
    std::string lastStage_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "2 min 05 s", "12 s".
std::string DurationWords(double seconds);

}  // namespace kinora::desktop
