/*
 * Reads the kernel's transparent huge page setting and, when it is madvise, switches such pages
 * off for the process through prctl, then reports the state the kernel holds.
 */
#include "desktop/media/EncoderMemory.h"

#include <sys/prctl.h>

#include <fstream>
#include <string>

namespace kinora::desktop {

HugePageMode ParseHugePageMode(std::string_view setting) {
    const size_t open = setting.find('[');
    // A missing '[' carries npos through, so one check covers both brackets. In "always [madvise]
    // never" open is 7 and close is 15, which leaves the 7 characters "madvise".
    const size_t close = open == std::string_view::npos ? open : setting.find(']', open);
    if (close == std::string_view::npos) return HugePageMode::Unknown;
    const std::string_view chosen = setting.substr(open + 1, close - open - 1);
    if (chosen == "always") return HugePageMode::Always;
    if (chosen == "madvise") return HugePageMode::Madvise;
    if (chosen == "never") return HugePageMode::Never;
    return HugePageMode::Unknown;
}

HugePageMode SystemHugePageMode() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    if (!std::getline(in, line)) return HugePageMode::Unknown;
    return ParseHugePageMode(line);
}

bool DeclineRequestedHugePages(HugePageMode mode) {
    if (mode == HugePageMode::Madvise) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    return HugePagesDeclined();
}

bool HugePagesDeclined() { return prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1; }

}  // namespace kinora::desktop
