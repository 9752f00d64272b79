#pragma once
// Work that may wait for the program's other threads (decoding ahead, encoding the music while a
// recording runs) runs below them: on a machine with few cores the others then go first and this
// work takes the time they leave, instead of sharing every core evenly with them.

namespace kinora::desktop {

// Lowers the calling thread's scheduling priority (nice +10, at most 19) for the rest of its
// life; the process's other threads keep theirs. Meant for threads that end with their work (an
// unprivileged thread cannot raise its priority again). False when the system refuses; the
// thread then runs as before.
bool LowerThisThreadsPriority();

// The calling thread's nice value (-20 … 19); 0 when it cannot be read.
int ThisThreadsNice();

}  // namespace kinora::desktop
