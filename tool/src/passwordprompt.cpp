// The password read from the terminal with echo off, restored also when a signal ends the read.
#include "passwordprompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

// Catches SIGINT and SIGTERM while the prompt waits, without restarting the read, so that the echo
// is switched back on before the process ends with the signal.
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
    }
    ~PromptSignals()
    {
        (void)sigaction(SIGINT, &savedInterrupt_, nullptr);
        (void)sigaction(SIGTERM, &savedTerminate_, nullptr);
    }
    PromptSignals(const PromptSignals&) = delete;
    PromptSignals& operator=(const PromptSignals&) = delete;

private:
    struct sigaction savedInterrupt_;
    struct sigaction savedTerminate_;
};

// Reads up to a line end; false when the read fails, is interrupted or meets the end first.
bool ReadLine(int prmFd, std::string& prmLine)
{
    for (;;)
    {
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
            gotLine = ReadLine(fd, prmPassword);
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
    if (!ReadLine(STDIN_FILENO, prmPassword) || prmPassword.empty())
    {
        prmPassword.clear();
        prmReason = "no terminal to read the password from, and no line on standard input";
        return false;
    }
    return true;
}
