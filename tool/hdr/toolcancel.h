// The statement in progress cancelled as soon as the first SIGINT or SIGTERM comes.
#pragma once

#include <functional>
#include <thread>

// While it lives, a thread of its own waits for the first signal and then runs the cancel (which
// must be safe from another thread: DatabaseConnection::RequestCancel). The signal handler itself
// only wakes it, since it may call nothing else.
class InterruptCanceller
{
public:
    explicit InterruptCanceller(std::function<void()> prmCancel);
    ~InterruptCanceller();
    InterruptCanceller(const InterruptCanceller&) = delete;
    InterruptCanceller& operator=(const InterruptCanceller&) = delete;

private:
    void Watch();

    std::function<void()> cancel_;
    int stopV_[2] = {-1, -1};
    std::thread watcher_;
};
