#pragma once
// Ctrl-C, a kill (SIGTERM) or a closed terminal (SIGHUP) asks a running verb to stop: its loops
// see Interrupted(), end the job and return, so every temporary folder and partial file is
// removed on the way out. A second signal ends the process at once.
namespace kinora::desktop {

void InstallInterruptHandlers();
bool Interrupted();
// The signal that asked to stop (0 when none); a verb exits with 128 + it, as shells expect.
int InterruptSignal();

}  // namespace kinora::desktop
