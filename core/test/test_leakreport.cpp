// The leak report at process end, seen from child processes: the dump file, the settings that
// choose where the listing goes, and blocks released after the exit hook.
#include "pooltestsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
// A file that cannot be opened gives an empty string, just like an empty one, so tests that care
// whether the dump exists ask the file system separately.
std::string ReadFile(const std::string& prmPath)
{
    std::ifstream in(prmPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProbeRun
{
    // Stays -1 when the fork fails or a signal ends the child, so a crash never looks like an exit
    // with 0. An exit code of 127 comes from a failed redirection or exec.
    int status = -1;
    std::string out;
    std::string err;
};

class LeakReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a literal.
        char pattern[] = "/tmp/wqleak.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // With an error code the removal reports trouble through its argument instead of throwing
        // out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the probe with this process's environment (and so its pool mode), without the leak
    // report's variables except those given, under umask 0.
    ProbeRun Run(const std::string& prmScenario,
                 const std::vector<std::pair<std::string, std::string>>& prmEnv)
    {
        std::vector<std::string> environment;
        for (char** entryP = environ; *entryP != nullptr; ++entryP)
        {
            const std::string entry = *entryP;
            // The name is compared as a whole, so a variable that merely starts with one of the
            // three names is kept.
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "WQDUMPLEAKS" && name != "WQDEVENV" && name != "WQDAEMON")
            {
                environment.push_back(entry);
            }
        }
        for (const auto& setting : prmEnv)
        {
            environment.push_back(setting.first + "=" + setting.second);
        }
        // The pointers are taken only once environment is complete: adding another string could
        // move the ones already there and leave these dangling.
        std::vector<char*> envp;
        for (std::string& entry : environment)
        {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = WQTEST_POOLPROBE;
        std::vector<char*> argv{program.data(), const_cast<char*>(prmScenario.c_str()), nullptr};

        const std::string outPath = dir_ + "/stdout";
        const std::string errPath = dir_ + "/stderr";
        // Paths, arguments and environment are all built before the fork, so the child allocates
        // nothing and only makes system calls. It leaves by _exit, which neither runs the exit
        // handlers copied from the test program nor flushes its buffers a second time.
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::umask(0);
            // Truncating matters where a test calls Run several times: the output of an earlier
            // run in the same directory must not show up again.
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            {
                ::_exit(127);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ProbeRun run;
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        {
            run.status = WEXITSTATUS(status);
        }
        // Read only after the wait, when the child can no longer write to the files.
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        return run;
    }

    std::string dir_;
};

// The listing of the probe's one block: its number and address read back, the rest as it must be.
std::string ExpectedListing(const std::string& prmListing)
{
    // Only the number and the address are taken over from the listing. All the rest is fixed text,
    // so a second block, a missing line end or other data bytes make the comparison fail. An empty
    // listing yields fewer than two fields and is answered with a text it cannot equal.
    unsigned number = 0;
    void* addressP = nullptr;
    if (std::sscanf(prmListing.c_str(), "Memory leak for block: {%u} normal block at %p,", &number,
                    &addressP) != 2)
    {
        return "a block number and address";
    }
    char expected[200];
    std::snprintf(
        expected, sizeof(expected),
        "Memory leak for block: {%u} normal block at %p, 4 bytes long.\n  Data: <abcd> 61 62 63 64 \n",
        number, addressP);
    return expected;
}

TEST_F(LeakReport, AnUnreleasedBlockIsListedInTheDumpFileAndNothingElse)
{
    const std::string dump = dir_ + "/leaks.txt";
    const ProbeRun run = Run("leak", {{"WQDUMPLEAKS", dump}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "at start: not initialised\n");
    EXPECT_EQ(run.err, "");
    const std::string listing = ReadFile(dump);
    EXPECT_EQ(listing, ExpectedListing(listing));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(dump.c_str(), &info), 0);
    // The child runs with umask 0, so these are the very bits the dump file was created with. The
    // mask 07777 removes the file type and keeps the special bits in the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(LeakReport, TheDumpFileIsEmptiedFirst)
{
    const std::string dump = dir_ + "/leaks.txt";
    // The old content is longer than the listing, so a file that was overwritten but not emptied
    // would show a tail of it. The temporary stream closes at the end of this statement, before
    // the probe starts.
    std::ofstream(dump) << std::string(5000, 'o') << "\n";
    (void)Run("leak", {{"WQDUMPLEAKS", dump}});
    const std::string listing = ReadFile(dump);
    EXPECT_EQ(listing, ExpectedListing(listing));
}

TEST_F(LeakReport, ASymbolicLinkIsNotFollowed)
{
    const std::string target = dir_ + "/target";
    const std::string link = dir_ + "/link";
    std::ofstream(target) << "keep\n";
    // Three things must hold afterwards: the target keeps its text, the link is still a link and
    // not a new file, and the message names the link's path.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const ProbeRun run = Run("leak", {{"WQDUMPLEAKS", link}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(target), "keep\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(run.err.find("Cannot write the leak listing to " + link), std::string::npos) << run.err;
}

TEST_F(LeakReport, WhatEachSettingShows)
{
    const std::string dump = dir_ + "/leaks.txt";
    const std::string box = "Memory leaks detected!\n";
    // WQDUMPLEAKS alone decides about the file, WQDEVENV about the text on stderr, and WQDAEMON
    // silences that text but not the file. A clean run shows nothing and creates no file, even
    // when one is named.
    const struct
    {
        const char* scenario;
        std::vector<std::pair<std::string, std::string>> env;
        std::string err;
        bool file;
    } cases[] = {
        {"leak", {}, "", false},
        {"clean", {{"WQDUMPLEAKS", dump}}, "", false},
        {"clean", {{"WQDEVENV", "1"}}, "", false},
        {"leak",
         {{"WQDEVENV", "1"}},
         box + "Export WQDUMPLEAKS to a complete filename to get more info.\n",
         false},
        {"leak",
         {{"WQDEVENV", "1"}, {"WQDUMPLEAKS", dump}},
         box + "Look in file: " + dump + " for more information.\n",
         true},
        {"leak", {{"WQDEVENV", "1"}, {"WQDAEMON", "1"}}, "", false},
        {"leak", {{"WQDEVENV", "1"}, {"WQDAEMON", "1"}, {"WQDUMPLEAKS", dump}}, "", true},
    };
    for (const auto& c : cases)
    {
        // The fifth row leaves a file behind and the sixth expects none, so each row has to start
        // without it.
        std::filesystem::remove(dump);
        const ProbeRun run = Run(c.scenario, c.env);
        const std::string settings =
            std::string(c.scenario) + " with " + std::to_string(c.env.size()) + " settings";
        EXPECT_EQ(run.status, 0) << settings;
        EXPECT_EQ(run.out, "at start: not initialised\n") << settings;
        EXPECT_EQ(run.err, c.err) << settings;
        EXPECT_EQ(std::filesystem::exists(dump), c.file) << settings;
    }
}

TEST_F(LeakReport, AStaticObjectReleasesTheLastPooledBlockAfterTheExitHook)
{
    const ProbeRun run = Run("late", {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The probe inherits this process's pool mode, so the state found here tells which of the two
    // outputs to expect.
    if (!PoolActive())
    {
        EXPECT_EQ(run.out, "at start: not initialised\nbefore the release: switched off\n"
                           "after the release: switched off\na block after the shut-down: after\n");
        return;
    }
    // Shut down inside that release: the statistics print nothing any more.
    EXPECT_EQ(run.out, "at start: not initialised\nbefore the release: active\nafter the release: heap-only\n"
                       "a block after the shut-down: after\n");
}
} // namespace
