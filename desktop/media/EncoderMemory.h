#pragma once
// libx264 rounds each of its large buffers (the frames it holds: one to four megabytes each at
// 720 x 1280) up to whole 2 MB huge pages and asks the kernel for huge pages there. Where the
// system gives huge pages only to memory that asks for them ("madvise", the common default),
// each such page becomes resident in full at its first touch, the rounding included: 4-8 MB of a
// recording's peak that is never used (3.6 MB with one encoder thread, 8 MB with three). In small
// pages only what is touched is resident; the encoded stream is the same bit for bit.
#include <string_view>

namespace kinora::desktop {

enum class HugePageMode { Always, Madvise, Never, Unknown };

// The mode in the kernel's setting text, the chosen one in brackets ("always [madvise] never").
HugePageMode ParseHugePageMode(std::string_view setting);
// This system's mode (/sys/kernel/mm/transparent_hugepage/enabled); Unknown when unreadable.
HugePageMode SystemHugePageMode();

// Where the mode is Madvise, turns huge pages off for this process (every thread, and programs
// it starts): only code that asks for them (the encoder) loses them. Other modes leave the
// process as it is: under Always every large allocation has them whether it asks or not, and
// turning them off would change far more than the encoder's memory. True when the process now
// runs without huge pages.
bool DeclineRequestedHugePages(HugePageMode mode);
// Whether this process runs without huge pages (set by the above, or inherited).
bool HugePagesDeclined();

}  // namespace kinora::desktop
