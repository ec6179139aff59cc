// Small helpers shared by the stand-in tests.
#ifndef STANDINTESTUTIL_H
#define STANDINTESTUTIL_H

#include "wqstandin.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

// A fresh directory under the temporary directory, removed with everything in it at the end.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/wqstandinXXXXXX";
        char* made = ::mkdtemp(&pattern[0]);
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        if (!path_.empty())
        {
            (void)std::system(("rm -rf '" + path_ + "'").c_str());
        }
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& prmName) const { return path_ + "/" + prmName; }

private:
    std::string path_;
};

// Runs prmWork in a child process, which calls the function it is given once it has left its work open
// (sessions, transactions): the child then waits there while prmWhileAlive runs here, and is killed
// (SIGKILL). Answers whether the child got that far.
inline bool RunInChildThenKillIt(const std::function<void(const std::function<void()>&)>& prmWork,
                                 const std::function<void()>& prmWhileAlive)
{
    int ready[2];
    if (::pipe(ready) != 0)
    {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        char status = 1;
        try
        {
            prmWork(
                [&]
                {
                    status = 0;
                    (void)::write(ready[1], &status, 1);
                    for (;;)
                    {
                        ::pause(); // killed here
                    }
                });
        }
        catch (...)
        {
        }
        status = 1;
        (void)::write(ready[1], &status, 1);
        ::_exit(1);
    }
    char status = 1;
    const bool read = ::read(ready[0], &status, 1) == 1;
    if (read && status == 0)
    {
        prmWhileAlive();
    }
    ::kill(child, SIGKILL);
    int waitStatus = 0;
    const bool reaped = ::waitpid(child, &waitStatus, 0) == child;
    ::close(ready[0]);
    ::close(ready[1]);
    return read && status == 0 && reaped;
}

#endif
