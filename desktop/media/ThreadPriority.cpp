#include "desktop/media/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kinora::desktop {
namespace {
// On Linux a nice value belongs to the thread named by its id, not to the whole process.
id_t Self() { return static_cast<id_t>(syscall(SYS_gettid)); }
}  // namespace

int ThisThreadsNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, Self());
    return nice == -1 && errno != 0 ? 0 : nice;
}

bool LowerThisThreadsPriority() {
    return setpriority(PRIO_PROCESS, Self(), std::min(ThisThreadsNice() + 10, 19)) == 0;
}

}  // namespace kinora::desktop
