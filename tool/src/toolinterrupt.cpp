// SIGINT and SIGTERM remembered, so that the run stops after the statement in progress.
#include "toolinterrupt.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t gblInterruptSignal = 0;

void RememberSignal(int prmSignal)
{
    if (gblInterruptSignal == 0)
    {
        gblInterruptSignal = prmSignal;
    }
}
} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action = {};
    action.sa_handler = RememberSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes back to the default after one signal: a second one ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    (void)sigaction(SIGINT, &action, nullptr);
    (void)sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal()
{
    return gblInterruptSignal;
}
