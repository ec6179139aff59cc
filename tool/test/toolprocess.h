// Starting a program of the tool's build directory in a child process, as a user would start it
// there (beside the MsgFile.ini the build wrote), for the tests of the real executable.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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
} // namespace tooltest
