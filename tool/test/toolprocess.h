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

// Runs prmArguments (the program first, relative to the tool's directory) without MSGLIBINI and
// QUILLDBG, with the extra environment given. Standard output goes to prmOutPath, standard error to
// prmErrPath, or with standard output when prmErrPath is empty.
inline ToolProcess RunToolProgram(std::vector<std::string> prmArguments,
                                  const std::vector<std::pair<std::string, std::string>>& prmEnv,
                                  const std::string& prmOutPath,
                                  const std::string& prmErrPath = std::string())
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int out = ::open(prmOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err =
            prmErrPath.empty() ? out : ::open(prmErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(WQ_TOOL_DIR) != 0)
        {
            ::_exit(127);
        }
        ::unsetenv("MSGLIBINI");
        ::unsetenv("QUILLDBG");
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
    ToolProcess result;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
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
} // namespace tooltest
