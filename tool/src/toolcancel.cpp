// The thread that cancels the statement in progress when the first signal comes.
#include "toolcancel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "toolinterrupt.h"

InterruptCanceller::InterruptCanceller(std::function<void()> prmCancel) : cancel_(std::move(prmCancel))
{
    if (InterruptWakeDescriptor() < 0 || ::pipe2(stopV_, O_CLOEXEC) != 0)
    {
        // Without the pipes a signal still stops the run, after the statement in progress.
        stopV_[0] = stopV_[1] = -1;
        return;
    }
    watcher_ = std::thread([this]() { Watch(); });
}

InterruptCanceller::~InterruptCanceller()
{
    if (watcher_.joinable())
    {
        (void)!::write(stopV_[1], "q", 1);
        watcher_.join();
    }
    for (int fd : stopV_)
    {
        if (fd >= 0)
        {
            (void)::close(fd);
        }
    }
}

void InterruptCanceller::Watch()
{
    pollfd ready[2] = {{InterruptWakeDescriptor(), POLLIN, 0}, {stopV_[0], POLLIN, 0}};
    for (;;)
    {
        ready[0].revents = ready[1].revents = 0;
        if (::poll(ready, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return;
        }
        if (ready[1].revents != 0)
        {
            return;
        }
        if (ready[0].revents != 0 && InterruptSignal() != 0)
        {
            // The wake byte stays in the pipe, so that a later canceller (none in a run) sees it too.
            cancel_();
            return;
        }
    }
}
