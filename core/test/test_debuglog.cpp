// The debugger output in pieces, and the error log's targets and files as a separate process sees
// them.
#include "wqcoredebuglog.h"
#include "wqplatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace
{
// ---------------------------------------------------------------------------------------------
// The debugger buffer

std::vector<std::string> gblPieces;

class DebuggerBufTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gblPieces.clear();
        WQSetDebugOutputSink([](const char* prmTextP) { gblPieces.emplace_back(prmTextP); });
    }
    void TearDown() override { WQSetDebugOutputSink(nullptr); }
};

class FlushableDebuggerBuf : public WQDebuggerBuf
{
public:
    using WQDebuggerBuf::WQDebuggerBuf;
    // overflow is not public in a stream buffer, hence this class; end of file is the argument
    // that makes it send what it has collected.
    void FlushWithEndOfFile() { (void)overflow(traits_type::eof()); }
};

TEST_F(DebuggerBufTest, LongLineArrivesInPiecesOfTheBufferSizeLessOne)
{
    // A buffer of 256 sends at most 255 characters at a time: 600 are split into 255, 255 and 90,
    // and the newline sends the last piece without waiting for the buffer to fill.
    WQDebuggerBuf buf(256);
    std::ostream stream(&buf);
    stream << std::string(600, 'a') << std::endl << "short" << '\n';
    EXPECT_THAT(gblPieces, ElementsAre(std::string(255, 'a'), std::string(255, 'a'),
                                       std::string(90, 'a') + "\n", "short\n"));
}

TEST_F(DebuggerBufTest, RestWaitsForEndOfFileOrTheEnd)
{
    {
        FlushableDebuggerBuf buf(256);
        std::ostream stream(&buf);
        stream << "abc" << std::flush;
        EXPECT_THAT(gblPieces, IsEmpty()); // an ordinary flush keeps collecting
        buf.FlushWithEndOfFile();
        EXPECT_THAT(gblPieces, ElementsAre("abc"));
        // Nothing is left to send, so this adds no empty piece; "de" then goes out when the buffer
        // is destroyed.
        buf.FlushWithEndOfFile();
        stream << "de";
    }
    EXPECT_THAT(gblPieces, ElementsAre("abc", "de"));
}

TEST_F(DebuggerBufTest, SizeIsClamped)
{
    // Sizes are held between 16 and 4096, so 4 becomes 16, and the 20 characters below go out as
    // 15 and 5.
    EXPECT_EQ(WQDebuggerBuf(4).GetSize(), 16);
    EXPECT_EQ(WQDebuggerBuf(10000).GetSize(), 4096);
    {
        WQDebuggerBuf buf(4);
        std::ostream stream(&buf);
        stream << std::string(20, 'b');
    }
    EXPECT_THAT(gblPieces, ElementsAre(std::string(15, 'b'), std::string(5, 'b')));
}

// ---------------------------------------------------------------------------------------------
// The error log in a process of its own

// One record of the probe's report, as the log writes it.
const std::string kRecord = "DATE: [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                            "ERROR: probe report \\(File: probe\\.cpp: 42\\)\n"
                            "Stack: NO STACK!\n\n";

struct ProbeRun
{
    // Stays at -1 when the process could not be started or waited for.
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& prmPath)
{
    // A file that cannot be opened reads as an empty text, the same as an empty file, so tests
    // that care whether a log exists ask LogFiles as well.
    std::ifstream stream(prmPath, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

class ErrorLogProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base_ = MakeDirectory("wqerrlog-");
        // The logs get a subdirectory of their own, apart from the captured stdout and stderr in
        // base_, so that LogFiles does not list those two.
        dir_ = base_ / "log";
        std::filesystem::create_directory(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    static std::filesystem::path MakeDirectory(const char* prmPrefixP)
    {
        // mkdtemp needs the six X at the end and replaces them in place, so pattern then holds the
        // real name.
        std::string pattern = ::testing::TempDir() + prmPrefixP + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
        {
            return {};
        }
        return pattern;
    }

    // Runs the probe with exactly these environment variables (and WQDEBUGOUTPUT, so that the
    // debugger output shows on standard error).
    ProbeRun Run(const char* prmScenarioP, std::vector<std::string> prmEnvironment)
    {
        // This has to come before the pointers are taken: a later push_back could move the strings
        // and leave the pointers dangling. The vector is a copy, so the caller's list does not
        // change.
        prmEnvironment.push_back("WQDEBUGOUTPUT=1");
        const std::string outPath = (base_ / "stdout").string();
        const std::string errPath = (base_ / "stderr").string();
        const std::string directory = dir_.string();
        std::vector<char*> environment;
        for (std::string& entry : prmEnvironment)
        {
            environment.push_back(entry.data());
        }
        environment.push_back(nullptr);
        // Strings and arrays are ready before the fork, which leaves the child little more than
        // system calls before execve.
        const pid_t pid = fork();
        if (pid == 0)
        {
            // Fixes the mode of the files the probe creates, whatever umask the test run has; the
            // check for 0644 depends on it.
            umask(022);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
            {
                // _exit skips the exit handlers inherited from the parent and does not flush
                // copies of its buffered output. 70 tells a failed redirection from 71, a failed
                // execve.
                _exit(70);
            }
            const int in = ::open("/dev/null", O_RDONLY);
            (void)dup2(in, STDIN_FILENO);
            char* argv[] = {const_cast<char*>(WQTEST_ERRLOG_PROBE), const_cast<char*>(prmScenarioP),
                            const_cast<char*>(directory.c_str()), nullptr};
            execve(WQTEST_ERRLOG_PROBE, argv, environment.data());
            _exit(71);
        }
        ProbeRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
        {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        return run;
    }

    std::string Log(const char* prmNameP) const { return ReadFile(dir_ / prmNameP); }
    std::vector<std::string> LogFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
        {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path base_;
    std::filesystem::path dir_;
};

TEST_F(ErrorLogProbeTest, ReportGoesToTheTargetsOfTheEnvironment)
{
    // Without variables all three targets are on, and WQDAEMON drops the console unless WQOUTPUT
    // names it. The letters L, C and D choose file, console and debugger output; C and D also work
    // in lower case.
    const struct
    {
        std::vector<std::string> environment;
        bool file;
        bool console;
        bool debugger;
    } cases[] = {
        {{}, true, true, true},
        {{"WQDAEMON=1"}, true, false, true},
        {{"WQOUTPUT=LD"}, true, false, true},
        {{"WQOUTPUT=c", "WQDAEMON=1"}, false, true, false},
        {{"WQOUTPUT=dC"}, false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.environment));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        const ProbeRun run = Run("report", c.environment);
        EXPECT_EQ(run.status, 0);
        // MatchesRegex covers the whole text, so the empty pattern demands no output and kRecord
        // exactly one record.
        EXPECT_THAT(run.out, MatchesRegex(c.console ? kRecord : ""));
        EXPECT_THAT(run.err, MatchesRegex(c.debugger ? kRecord : ""));
        if (!c.file)
        {
            EXPECT_THAT(LogFiles(), IsEmpty());
            continue;
        }
        EXPECT_THAT(Log("err.log"), MatchesRegex(kRecord));
        struct stat info = {};
        ASSERT_EQ(stat((dir_ / "err.log").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        // The next run appends.
        EXPECT_EQ(Run("report", c.environment).status, 0);
        EXPECT_THAT(Log("err.log"), MatchesRegex(kRecord + kRecord));
    }
}

TEST_F(ErrorLogProbeTest, NothingIsWrittenWithoutInitErrorLog)
{
    const ProbeRun run = Run("nolog", {"WQOUTPUT=LCD"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(LogFiles(), IsEmpty());
}

TEST_F(ErrorLogProbeTest, SwitchingFilesLeavesAPointerInTheOldOne)
{
    const ProbeRun run = Run("switch", {"WQOUTPUT=LD"});
    EXPECT_EQ(run.status, 0);
    // The same mode changes nothing (no x.log, no "GOING TO "); a new mode or a re-opening moves on.
    EXPECT_EQ(Log("a.log"), "one\ntwo\nGOING TO " + (dir_ / "b.log").string() + "\n");
    EXPECT_EQ(Log("b.log"), "three\nGOING TO " + (dir_ / "c.log").string() + "\n");
    EXPECT_EQ(Log("c.log"), "four\n");
    EXPECT_THAT(LogFiles(), ::testing::UnorderedElementsAre("a.log", "b.log", "c.log"));
    // Standard error ends with "two", so the modes selected later no longer include the debugger
    // output, and the GOING TO lines go to the old file without appearing here.
    EXPECT_EQ(run.err, "one\ntwo\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(ErrorLogProbeTest, SavedModeIsSelectedAgainWithItsFile)
{
    const ProbeRun run = Run("savemode", {"WQOUTPUT=L"});
    EXPECT_EQ(run.status, 0);
    // "two" goes to the console in between. The pointer names just the directory, and "three"
    // follows it in a.log, so the file was opened again for appending and not emptied.
    EXPECT_EQ(Log("a.log"), "one\nGOING TO " + dir_.string() + "/\nthree\n");
    EXPECT_EQ(run.out, "two\n");
}

TEST_F(ErrorLogProbeTest, TargetsChosenBeforeTheFirstOutputStay)
{
    const ProbeRun run = Run("explicit", {});
    EXPECT_EQ(run.status, 0);
    // With no variables a report would go to all three targets. Here it reaches the console alone,
    // so the first output did not replace the targets chosen earlier.
    EXPECT_THAT(run.out, MatchesRegex(kRecord + "after the report\n"));
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(LogFiles(), IsEmpty());
}

TEST_F(ErrorLogProbeTest, LogFileThatCannotBeOpenedEndsWithStatus1)
{
    const ProbeRun run = Run("baddir", {});
    EXPECT_EQ(run.status, 1);
    // The log does not create the directory "missing"; it names the full path on standard error
    // and ends the process.
    EXPECT_EQ(run.err,
              "Error\nThe file: " + (dir_ / "missing" / "err.log").string() + " cannot be opened!\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(ErrorLogProbeTest, WrongOutputLetterIsReportedAtStartUp)
{
    // In production the report raises before any handler exists: the process ends with status 2.
    ProbeRun run = Run("count", {"WQOUTPUT=Lx"});
    EXPECT_EQ(run.status, 2);
    // The quoted text is a comma expression: its value is 0, so the assertion fails, and the
    // string before the comma serves as the message. The valid L beside the x does not prevent it.
    EXPECT_EQ(run.err, "Assertion failed: \"(\"Invalid value\", 0)\"\n");
    EXPECT_EQ(run.out, "");

    // Unattended in a developer environment: one report, and the run goes on.
    run = Run("count", {"WQOUTPUT=x", "WQDEVENV=1", "WQDAEMON=1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "assertions=1\n");
}

TEST_F(ErrorLogProbeTest, FailingLogFileIsReportedOnceWithoutLoggingTheReport)
{
    const ProbeRun run = Run("devfull", {"WQOUTPUT=L", "WQDEVENV=1", "WQDAEMON=1"});
    EXPECT_EQ(run.status, 0);
    // The failed write is itself reported. Were that report written to the same log, it would fail
    // again and push the count above 1.
    EXPECT_EQ(run.out, "assertions=1\n");
}

TEST_F(ErrorLogProbeTest, ReportAfterTheLogIsGoneLeavesItAlone)
{
    const ProbeRun run = Run("report", {"WQOUTPUT=L", "WQDEVENV=1", "WQDAEMON=1", "WQTEST_LATE_REPORT=1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "late report made\n");
    // One record and no more: the late report is made, as standard error shows, but is not added
    // to the file.
    EXPECT_THAT(Log("err.log"), MatchesRegex(kRecord));
}
} // namespace
