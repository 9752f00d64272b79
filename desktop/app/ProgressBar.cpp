/*
 * Reports a job's progress as a bar redrawn in place on a terminal, or as occasional plain lines
 * elsewhere. Show compares each call with the last values it wrote, so callers may report as often
 * as they like.
 */
#include "desktop/app/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace kinora::desktop {

// Rounds before choosing the form, so 59.6 reads "1 min 00 s" and not "60 s". Negative times count
// as 0.
std::string DurationWords(double seconds) {
    const int s = static_cast<int>(std::lround(std::max(0.0, seconds)));
    char text[32];
    if (s >= 60) std::snprintf(text, sizeof text, "%d min %02d s", s / 60, s % 60);
    else std::snprintf(text, sizeof text, "%d s", s);
    return text;
}

// The test looks at the process's standard error, whatever stream `err` is; the other constructor
// lets the caller decide.
ProgressBar::ProgressBar(std::ostream& err, bool quiet) : ProgressBar(err, quiet, isatty(STDERR_FILENO) != 0) {}

ProgressBar::ProgressBar(std::ostream& err, bool quiet, bool terminal) : err_(err), quiet_(quiet), terminal_(terminal) {}

void ProgressBar::Show(const std::string& stage, double fraction) {
    if (quiet_) return;
    // A NaN would pass through clamp, so a fraction that is not finite becomes 0 first.
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    // A hair over, so that a whole percentage given as a fraction (0.29) reads as itself.
    const int percent = static_cast<int>(std::floor(fraction * 100.0 + 1e-9));
    // The time left assumes a steady pace: 30 s spent at 0.25 gives 30 * 0.75 / 0.25 = 90 s. -1
    // means no estimate.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // An estimate only once enough is done to make one.
    const int left = fraction >= 0.03 && fraction < 1.0 ? static_cast<int>(std::lround(elapsed * (1.0 - fraction) / fraction)) : -1;
    if (terminal_) {
        if (percent == lastPercent_ && stage == lastStage_ && left == lastSeconds_) return;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(fraction * kWidth);
        char label[16];
        std::snprintf(label, sizeof label, "%-9s", stage.c_str());
        // Goes back to the line's start and clears it, so a shorter text leaves no remains of a
        // longer one.
        err_ << "\r\033[K" << label << " [" << std::string(static_cast<size_t>(filled), '#')
             << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << percent << "%";
        if (left >= 0) err_ << "  " << DurationWords(left) << " left";
        err_ << std::flush;
        drawn_ = true;
    } else if (stage != lastStage_ || percent / 25 != lastPercent_ / 25) {
        // Written when the stage changes or a quarter is crossed: 24 to 25 prints, 25 to 49 does
        // not.
        err_ << stage << " " << percent << "%";
        if (left >= 0) err_ << ", " << DurationWords(left) << " left";
        err_ << '\n';
    }
    lastPercent_ = percent;
    lastSeconds_ = left;
    lastStage_ = stage;
}

// Clears only a bar that was drawn, so a second call writes nothing.
void ProgressBar::Finish() {
    if (terminal_ && drawn_) err_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

}  // namespace kinora::desktop
