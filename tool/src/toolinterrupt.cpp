// SIGINT and SIGTERM remembered, so that the run stops after the statement in progress; a second
// one of either kind ends the process at once.
#include "toolinterrupt.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t gblInterruptSignal = 0;

// Async-signal-safe: it only stores, resets a handler and raises.
void RememberSignal(int prmSignal)
{
    if (gblInterruptSignal == 0)
    {
        gblInterruptSignal = prmSignal;
        return;
    }
    // A second signal, whichever of the two: its default action ends the process as soon as this
    // handler returns and the signal is no longer blocked.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    (void)sigaction(prmSignal, &fallback, nullptr);
    (void)raise(prmSignal);
}
} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action = {};
    action.sa_handler = RememberSignal;
    // Each signal is held back while the handler runs for the other, so that the two never race
    // for the first place.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGINT, &action, nullptr);
    (void)sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal()
{
    return gblInterruptSignal;
}
