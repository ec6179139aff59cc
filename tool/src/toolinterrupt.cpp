// SIGINT and SIGTERM remembered, so that the run stops after the statement in progress; a second
// one of either kind ends the process at once.
#include "toolinterrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace
{
// Read by the thread that cancels too, so an atomic rather than a volatile sig_atomic_t (which is
// safe only between a handler and the thread it interrupted); lock-free, so the handler may store it.
std::atomic<int> gblInterruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores the signal");
// The pipe through which the handler wakes the thread that cancels the statement in progress:
// read end, write end (-1 before the handlers are installed).
int gblWakeV[2] = {-1, -1};

// Async-signal-safe: it only stores, resets a handler and raises.
void RememberSignal(int prmSignal)
{
    // The two signals may come on two threads at once: only one of them is the first.
    int none = 0;
    if (gblInterruptSignal.compare_exchange_strong(none, prmSignal))
    {
        // write is async-signal-safe; the pipe does not block, and errno is the interrupted code's.
        const int savedErrno = errno;
        if (gblWakeV[1] >= 0)
        {
            (void)!::write(gblWakeV[1], "s", 1);
        }
        errno = savedErrno;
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
    if (gblWakeV[0] < 0 && ::pipe2(gblWakeV, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        gblWakeV[0] = gblWakeV[1] = -1;
    }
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
    return gblInterruptSignal.load();
}

int InterruptWakeDescriptor()
{
    return gblWakeV[0];
}
