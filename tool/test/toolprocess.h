// Starting a program of the tool's build directory in a child process, as a user would start it
// there (beside the MsgFile.ini the build wrote), for the tests of the real executable.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tooltest
{
struct ToolProcess
{
    bool exited = false; // ended by itself, not by a signal
    int status = -1;
    std::string out;
    std::string err; // empty when standard error went with standard output
};

inline std::string ReadWholeFile(const std::string& prmPath)
{
    std::ifstream in(prmPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// In a child process: runs prmArguments (the program first, relative to prmDirectory) from
// prmDirectory, without MSGLIBINI, QUILLDBG, SCHEDULERLOGFILES and ENABLECONSTRAINTS_PASSWORD, with
// the extra environment given. Never returns.
[[noreturn]] inline void ExecToolProgram(std::vector<std::string> prmArguments, const Environment& prmEnv,
                                         const std::string& prmDirectory = WQ_TOOL_DIR)
{
    if (::chdir(prmDirectory.c_str()) != 0)
    {
        ::_exit(127);
    }
    for (const char* nameP : {"MSGLIBINI", "QUILLDBG", "SCHEDULERLOGFILES", "ENABLECONSTRAINTS_PASSWORD"})
    {
        ::unsetenv(nameP);
    }
    for (const auto& setting : prmEnv)
    {
        ::setenv(setting.first.c_str(), setting.second.c_str(), 1);
    }
    std::vector<char*> argv;
    for (std::string& argument : prmArguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// A server that never answers: a socket on 127.0.0.1 that listens (so connecting succeeds) and
// never reads or writes, and a PostgreSQL data source "wq_silent" on its port in an odbc.ini of its
// own, for a run started with Environment() (the drivers of the test configuration stay).
class SilentServer
{
public:
    explicit SilentServer(const std::string& prmDirectory)
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(socket_, 8) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            return;
        }
        port_ = ntohs(address.sin_port);
        iniPath_ = prmDirectory + "/silent-odbc.ini";
        std::ofstream(iniPath_) << "[wq_silent]\nDriver = wq_pg_driver\nServername = 127.0.0.1\nPort = "
                                << ntohs(address.sin_port) << "\nDatabase = d\n";
    }
    ~SilentServer()
    {
        if (socket_ >= 0)
        {
            ::close(socket_);
        }
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Ready() const { return !iniPath_.empty(); }
    int Port() const { return port_; }
    Environment Variables() const { return {{"ODBCINI", iniPath_}}; }

private:
    int socket_ = -1;
    int port_ = 0;
    std::string iniPath_;
};

// Starts the program as ExecToolProgram does, standard output going to prmOutPath and standard
// error to prmErrPath, or with standard output when prmErrPath is empty. Answers the child's id.
inline pid_t StartToolProgram(const std::vector<std::string>& prmArguments, const Environment& prmEnv,
                              const std::string& prmOutPath, const std::string& prmErrPath = std::string(),
                              const std::string& prmDirectory = WQ_TOOL_DIR)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int out = ::open(prmOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err =
            prmErrPath.empty() ? out : ::open(prmErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        {
            ::_exit(127);
        }
        ExecToolProgram(prmArguments, prmEnv, prmDirectory);
    }
    return child;
}

// Waits for a started program and reads what it wrote.
inline ToolProcess FinishToolProgram(pid_t prmChild, const std::string& prmOutPath,
                                     const std::string& prmErrPath = std::string())
{
    ToolProcess result;
    int status = 0;
    if (prmChild > 0 && ::waitpid(prmChild, &status, 0) == prmChild && WIFEXITED(status))
    {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    result.out = ReadWholeFile(prmOutPath);
    if (!prmErrPath.empty())
    {
        result.err = ReadWholeFile(prmErrPath);
    }
    return result;
}

// Runs the program to its end (see StartToolProgram).
inline ToolProcess RunToolProgram(const std::vector<std::string>& prmArguments, const Environment& prmEnv,
                                  const std::string& prmOutPath,
                                  const std::string& prmErrPath = std::string())
{
    return FinishToolProgram(StartToolProgram(prmArguments, prmEnv, prmOutPath, prmErrPath), prmOutPath,
                             prmErrPath);
}
// Runs the program as ExecToolProgram does, as a disk that is full for every file would (a file size
// limit of 0), its output read through pipes, which the limit does not touch.
inline ToolProcess RunToolProgramOnFullDisk(const std::vector<std::string>& prmArguments,
                                            const Environment& prmEnv)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe(out) != 0 || ::pipe(err) != 0)
    {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
        {
            ::_exit(127);
        }
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {0, RLIM_INFINITY};
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
        ExecToolProgram(prmArguments, prmEnv);
    }
    ::close(out[1]);
    ::close(err[1]);
    ToolProcess run;
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* textsP[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && ::poll(pipes, 2, 30000) > 0)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (pipes[i].fd >= 0 && pipes[i].revents != 0)
            {
                char buffer[4096];
                const ssize_t got = ::read(pipes[i].fd, buffer, sizeof buffer);
                if (got <= 0)
                {
                    ::close(pipes[i].fd);
                    pipes[i].fd = -1;
                    --open;
                }
                else
                {
                    textsP[i]->append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
    }
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
    {
        run.exited = true;
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// Everything a pseudo-terminal shows until the program on it ends (the read then fails) or shows
// nothing for prmQuietMs; prmOnScreen, when given, sees the screen so far after each read, so that a
// test can answer a prompt or send a signal once a text appears.
inline std::string ReadTerminal(int prmMaster, int prmQuietMs,
                                const std::function<void(const std::string&)>& prmOnScreen = {})
{
    std::string screen;
    for (;;)
    {
        pollfd ready = {prmMaster, POLLIN, 0};
        if (::poll(&ready, 1, prmQuietMs) <= 0)
        {
            break;
        }
        char buffer[512];
        const ssize_t got = ::read(prmMaster, buffer, sizeof buffer);
        if (got <= 0)
        {
            break;
        }
        screen.append(buffer, static_cast<std::size_t>(got));
        if (prmOnScreen)
        {
            prmOnScreen(screen);
        }
    }
    return screen;
}
} // namespace tooltest
