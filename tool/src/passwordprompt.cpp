// The password read from the terminal with echo off, restored also when a signal ends the read.
#include "passwordprompt.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "wqplatform.h"

namespace
{
volatile std::sig_atomic_t gblPromptSignal = 0;

void StopPrompt(int prmSignal)
{
    gblPromptSignal = prmSignal;
}

// Catches SIGINT and SIGTERM while the prompt waits, so that the echo is switched back on before
// the signal takes its course. The two are held back except while the prompt waits for input, so
// that one that comes just before the wait still ends it.
class PromptSignals
{
public:
    PromptSignals()
    {
        struct sigaction action = {};
        action.sa_handler = StopPrompt;
        sigemptyset(&action.sa_mask);
        (void)sigaction(SIGINT, &action, &savedInterrupt_);
        (void)sigaction(SIGTERM, &action, &savedTerminate_);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        (void)sigprocmask(SIG_BLOCK, &held, &savedMask_);
        waitMask_ = savedMask_;
        sigdelset(&waitMask_, SIGINT);
        sigdelset(&waitMask_, SIGTERM);
    }
    ~PromptSignals()
    {
        // The mask first: a signal still held back goes to this prompt's handler, not the one
        // restored after.
        (void)sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
        (void)sigaction(SIGINT, &savedInterrupt_, nullptr);
        (void)sigaction(SIGTERM, &savedTerminate_, nullptr);
    }
    PromptSignals(const PromptSignals&) = delete;
    PromptSignals& operator=(const PromptSignals&) = delete;

    // The signal mask while the prompt waits: SIGINT and SIGTERM let through.
    const sigset_t& WaitMask() const { return waitMask_; }

private:
    struct sigaction savedInterrupt_;
    struct sigaction savedTerminate_;
    sigset_t savedMask_;
    sigset_t waitMask_;
};

// Reads up to a line end; false when the read fails, is interrupted or meets the end first. With a
// wait mask the signals it lets through come only inside the wait, so none is missed between the
// check and the wait.
bool ReadLine(int prmFd, const sigset_t* prmWaitMaskP, std::string& prmLine)
{
    for (;;)
    {
        if (gblPromptSignal != 0)
        {
            return false;
        }
        pollfd ready = {prmFd, POLLIN, 0};
        if (prmWaitMaskP != nullptr && ::ppoll(&ready, 1, nullptr, prmWaitMaskP) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        char c = 0;
        const ssize_t got = ::read(prmFd, &c, 1);
        if (got < 0 || gblPromptSignal != 0)
        {
            return false;
        }
        if (got == 0)
        {
            return !prmLine.empty();
        }
        if (c == '\n' || c == '\r')
        {
            return true;
        }
        prmLine += c;
    }
}
} // namespace

bool ReadPasswordFromTerminal(const char* prmPromptP, std::string& prmPassword, std::string& prmReason)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        prmReason = "no terminal to read the password from";
        return false;
    }
    termios saved = {};
    if (::tcgetattr(fd, &saved) != 0)
    {
        (void)::close(fd);
        prmReason = "no terminal to read the password from";
        return false;
    }
    bool gotLine = false;
    {
        PromptSignals signals;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        quiet.c_lflag |= ICANON;
        // Echo goes off before the prompt shows, so that nothing typed after it is echoed.
        if (::tcsetattr(fd, TCSAFLUSH, &quiet) == 0)
        {
            WQWriteAll(fd, prmPromptP, std::strlen(prmPromptP));
            prmPassword.clear();
            gotLine = ReadLine(fd, &signals.WaitMask(), prmPassword);
            (void)::tcsetattr(fd, TCSAFLUSH, &saved);
        }
        WQWriteAll(fd, "\n", 1);
    }
    (void)::close(fd);
    if (gblPromptSignal != 0)
    {
        // Ended by a signal: the echo is back on, so the signal now goes to the handler the prompt
        // found (the tool's, which ends the run with its report), or ends the process.
        const int signal = gblPromptSignal;
        gblPromptSignal = 0;
        (void)std::raise(signal);
        prmReason = "the password prompt was interrupted";
        return false;
    }
    if (!gotLine)
    {
        prmReason = "the password could not be read from the terminal";
    }
    return gotLine;
}

bool ReadPassword(const char* prmPromptP, std::string& prmPassword, std::string& prmReason)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
    {
        (void)::close(fd);
        return ReadPasswordFromTerminal(prmPromptP, prmPassword, prmReason);
    }
    // No terminal (a script, a scheduler): the password is the first line of standard input.
    prmPassword.clear();
    if (!ReadLine(STDIN_FILENO, nullptr, prmPassword) || prmPassword.empty())
    {
        prmPassword.clear();
        prmReason = "no terminal to read the password from, and no line on standard input";
        return false;
    }
    return true;
}
