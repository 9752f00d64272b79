/*
 * Records the first stop signal in a flag that running loops poll, and lets a second one take the
 * system's default action.
 */
#include "desktop/app/Interrupt.h"

#include <csignal>
#include <initializer_list>

namespace kinora::desktop {
namespace {

// The handler may interrupt ordinary code at any point, so the flag has a type that is read and
// written whole.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int signal) {
    if (g_signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
}

}  // namespace

void InstallInterruptHandlers() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

bool Interrupted() { return g_signal != 0; }
int InterruptSignal() { return g_signal; }

}  // namespace kinora::desktop
