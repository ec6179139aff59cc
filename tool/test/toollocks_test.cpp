// The real tool on every product source while other sessions use the database (toolsources.h): lock
// waits bounded by the product's own setting, a statement that gets its lock when the holder ends, a
// run that stops when asked or is killed, and locks held only as long as each table's own work.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "toolsources.h"
#include "wqstandintest.h"

using tooltest::Texts;
using tooltest::ToolProcess;

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point prmStart)
{
    return std::chrono::duration<double>(Clock::now() - prmStart).count();
}

// The report line of prmKind whose text holds prmPart, "" when there is none.
std::string LineWith(const std::string& prmOut, const std::string& prmKind, const std::string& prmPart)
{
    for (const std::string& line : tooltest::ReportLines(prmOut, prmKind))
    {
        if (line.find(prmPart) != std::string::npos)
        {
            return line;
        }
    }
    return std::string();
}

bool Holds(const Texts& prmTexts, const std::string& prmText)
{
    return std::find(prmTexts.begin(), prmTexts.end(), prmText) != prmTexts.end();
}

class ToolLockSuite : public tooltest::ToolSourceTest
{
protected:
    void CreateSchema() override { RunStatements(Locking().schema, Locking().superuserSchema); }
    std::string DisabledQuery() const override { return Locking().disabledQuery; }
    const tooltest::LockRuns& Locking() const { return Source().locking; }

    // The session settings the run sent: none but the one the lock time-out asks for.
    void ExpectSessionSetting(const std::string& prmStatement) const
    {
        const Texts journal = Journal();
        for (const std::string& text : journal)
        {
            if (text.rfind("SET LOCK", 0) == 0 || text.find("DDL_LOCK_TIMEOUT") != std::string::npos)
            {
                EXPECT_EQ(text, prmStatement);
            }
        }
        if (!prmStatement.empty())
        {
            EXPECT_TRUE(Holds(journal, prmStatement)) << prmStatement;
        }
    }
};
} // namespace

TEST_P(ToolLockSuite, LockWaitIsBoundedByTheProductsOwnSettingAndTheRunGoesOn)
{
    bool fresh = true;
    for (const tooltest::LockTimeout& timeout : Locking().timeouts)
    {
        SCOPED_TRACE(::testing::PrintToString(timeout.options));
        if (!fresh)
        {
            Recreate();
        }
        fresh = false;
        Hold(Locking().holdMiddle);
        Texts options = timeout.options;
        options.push_back("--verbose");
        const auto start = Clock::now();
        const ToolProcess run = Run(options);
        const double took = SecondsSince(start);
        Release();

        EXPECT_EQ(run.status, 0) << run.err;
        const Texts failed = tooltest::ReportLines(run.out, "failed");
        ASSERT_EQ(failed.size(), 1u) << run.out;
        EXPECT_NE(failed[0].find(Locking().heldPattern), std::string::npos) << failed[0];
        EXPECT_NE(failed[0].find(Locking().lockError), std::string::npos) << failed[0];
        EXPECT_GE(took, timeout.waitsAtLeast);
        EXPECT_LT(took, timeout.waitsAtLeast + 8) << "the wait is bounded";
        if (Source().journal)
        {
            ExpectSessionSetting(timeout.sessionStatement);
        }
        // Only the held table's constraint stays disabled: the others were enabled and kept.
        EXPECT_EQ(Disabled(), Texts{Locking().held});
    }
}

TEST_P(ToolLockSuite, StatementThatWaitsGetsItsLockWhenTheHolderEndsWithinTheTimeOut)
{
    Hold(Locking().holdMiddle);
    const pid_t child = Start({"--lock-timeout=20", "--verbose"});
    ASSERT_TRUE(WaitForLockWait(Locking().heldPattern));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Release();
    const ToolProcess run = Finish(child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(LineWith(run.out, "enabled", Locking().heldPattern), "") << run.out;
    EXPECT_EQ(Disabled(), Texts{});
}

TEST_P(ToolLockSuite, FirstSignalCancelsTheStatementThatWaitsForALockAndKeepsWhatSucceeded)
{
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, status] : signals)
    {
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        SCOPED_TRACE(name);
        if (signal != SIGINT)
        {
            Recreate();
        }
        Hold(Locking().holdMiddle);
        // The statement on the held table would wait half a minute for the lock.
        const pid_t child = Start({"--lock-timeout=30", "--verbose"});
        ASSERT_TRUE(WaitForLockWait(Locking().heldPattern));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto signalled = Clock::now();
        ::kill(child, signal);
        const ToolProcess run = Finish(child);
        const double took = SecondsSince(signalled);
        // The holder keeps its lock until the tool has ended.
        Release();

        EXPECT_EQ(run.status, status) << run.err;
        EXPECT_LT(took, Locking().cancelWithin) << "the statement waiting for the lock was not cancelled";
        EXPECT_NE(LineWith(run.out, "skipped", Locking().heldPattern).find("\tinterrupted"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(tooltest::ReportLines(run.out, "failed"), Texts{}) << run.out;
        EXPECT_EQ(run.err, "enableconstraints: interrupted by " + name + " " + Locking().interrupted);
        // What was enabled before the signal lasts; the held table's constraint stays disabled, and
        // nothing after it was sent.
        const Texts disabled = Disabled();
        EXPECT_FALSE(Holds(disabled, Locking().first)) << ::testing::PrintToString(disabled);
        EXPECT_TRUE(Holds(disabled, Locking().held)) << ::testing::PrintToString(disabled);
        if (!Locking().neverSent.empty())
        {
            EXPECT_TRUE(Holds(disabled, Locking().last)) << ::testing::PrintToString(disabled);
        }
        for (const std::string& text : Locking().neverSent.empty() ? Texts() : Journal())
        {
            EXPECT_EQ(text.find(Locking().neverSent), std::string::npos) << text;
        }
    }
}

TEST_P(ToolLockSuite, TableIsLockedOnlyAsLongAsItsOwnStatementUnlessOneTransactionIsAskedFor)
{
    if (!Locking().oneTransaction)
    {
        GTEST_SKIP() << "the product's constraint statements commit by themselves: no transaction keeps "
                        "their locks";
    }
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single ? "--single-transaction" : "by default");
        if (single)
        {
            Recreate();
        }
        // The tool waits up to 20 s for the last table, which a second session holds.
        Hold(Locking().holdLast);
        Texts options{"--lock-timeout=20", "--verbose"};
        if (single)
        {
            options.push_back("--single-transaction");
        }
        const pid_t child = Start(options);
        ASSERT_TRUE(WaitForLockWait(Locking().lastPattern));
        // Meanwhile a third session writes to the first constraint's table.
        const auto start = Clock::now();
        const std::string refusal = Write(Locking().writeFirst);
        const double took = SecondsSince(start);
        int status = 0;
        const bool toolStillRuns = ::waitpid(child, &status, WNOHANG) == 0;
        Release();
        const ToolProcess run = Finish(child);

        EXPECT_TRUE(toolStillRuns) << "the tool ended before the writer was done";
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Disabled(), Texts{});
        if (single)
        {
            // One transaction: the first table stays locked until the end of the run.
            EXPECT_NE(refusal.find(Locking().writeRefused), std::string::npos) << refusal << run.out;
            EXPECT_GE(took, Locking().writeWaits);
        }
        else
        {
            // Its statement was committed at once: the writer waits for nothing.
            EXPECT_EQ(refusal, "");
            EXPECT_LT(took, Locking().writeWaits);
        }
    }
}

TEST_P(ToolLockSuite, VerboseLinesComeAsTheStatementsEnd)
{
    Hold(Locking().holdLast);
    const pid_t child = Start({"--lock-timeout=20", "--verbose"});
    ASSERT_TRUE(WaitForLockWait(Locking().lastPattern));
    // While the tool waits for the last table, the lines of the statements before it are there already.
    const Texts soFar = tooltest::ReportLines(tooltest::ReadWholeFile(itsDirectory + "/stdout"), "enabled");
    Release();
    const ToolProcess run = Finish(child);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto all = static_cast<std::size_t>(Locking().statements);
    EXPECT_EQ(soFar.size(), all - 1) << ::testing::PrintToString(soFar);
    // Each line once, in order, and the totals at the end.
    const Texts enabled = tooltest::ReportLines(run.out, "enabled");
    ASSERT_EQ(enabled.size(), all) << run.out;
    EXPECT_EQ(Texts(enabled.begin(), enabled.begin() + static_cast<std::ptrdiff_t>(all - 1)), soFar);
    const std::string count = std::to_string(all);
    EXPECT_EQ(tooltest::ReportLines(run.out, "totals"),
              Texts{"totals\tstatements=" + count + "\tenabled=" + count + "\tfailed=0\tskipped=0"});
}

TEST_P(ToolLockSuite, ToolKilledMidRunLeavesWhatItReportedEnabledAndNothingHalfDone)
{
    // The tool waits for the last table when it is killed.
    Hold(Locking().holdLast);
    const pid_t child = Start({"--lock-timeout=30", "--verbose"});
    ASSERT_TRUE(WaitForLockWait(Locking().lastPattern));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(child, SIGKILL);
    const ToolProcess run = Finish(child);
    Release();

    // Every line written before the kill is one a fresh connection finds kept.
    EXPECT_FALSE(tooltest::ReportLines(run.out, "enabled").empty()) << run.out;
    EXPECT_EQ(LineWith(run.out, "enabled", Locking().lastPattern), "") << run.out;
    EXPECT_EQ(Disabled(), Texts{Locking().last}) << run.out;
}

TEST_P(ToolLockSuite, LostConnectionKeepsWhatWasCommittedBeforeAndTheReportSaysSo)
{
    // The constraints before the held table's are enabled and committed; the connection is lost at
    // the held table's statement.
    const ToolProcess run = RunLosingTheConnection({"--lock-timeout=20", "--verbose"}, Locking().heldPattern,
                                                   Locking().holdMiddle, Locking().lostCommit);
    EXPECT_EQ(run.status, 3) << run.err;
    for (const std::string& part : Locking().lostErr)
    {
        EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
    }
    // The report and a fresh connection agree.
    const Texts enabled = tooltest::ReportLines(run.out, "enabled");
    EXPECT_EQ(enabled.size(), Locking().lostKept) << run.out;
    EXPECT_EQ(LineWith(run.out, "enabled", Locking().heldPattern), "") << run.out;
    EXPECT_EQ(Disabled(), Locking().lostDisabled);
}

TEST_P(ToolLockSuite, ProgressLineShowsOnATerminalAndIsClearedAtTheEnd)
{
    // The statement on the held table waits two seconds for its lock and fails: the run lasts more
    // than a second.
    Hold(Locking().holdMiddle);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0)
    {
        tooltest::ExecToolProgram(Arguments({"--lock-timeout=2"}), tooltest::ClientEnvironment());
    }
    ASSERT_GT(child, 0);
    const std::string screen = tooltest::ReadTerminal(master, 20000);
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    Release();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    const std::size_t last = screen.rfind("\r\033[K" + Locking().progressEnd);
    ASSERT_NE(last, std::string::npos) << ::testing::PrintToString(screen);
    // The line is taken away before the notice that follows it.
    const std::size_t cleared = screen.find("\r\033[K", last + 1);
    ASSERT_NE(cleared, std::string::npos) << ::testing::PrintToString(screen);
    EXPECT_EQ(screen.find("enabling constraints", cleared), std::string::npos);
    EXPECT_NE(screen.find("enableconstraints: not every constraint could be enabled", cleared),
              std::string::npos)
        << ::testing::PrintToString(screen);

    // Standard error in a file: no progress line.
    Recreate();
    Hold(Locking().holdMiddle);
    const ToolProcess run = Run({"--lock-timeout=2"});
    Release();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("enabling constraints"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Sources, ToolLockSuite, ::testing::ValuesIn(tooltest::ToolSources()),
                         tooltest::SourceLabel);

#ifdef WQ_OCI_DIR
namespace
{
// The number of threads of a process.
std::size_t ThreadsOf(pid_t prmProcess)
{
    std::error_code ignored;
    const std::filesystem::directory_iterator tasks("/proc/" + std::to_string(prmProcess) + "/task", ignored);
    return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// The call interface parses a statement before it executes it: a signal can come between the two.
class ToolSignalBeforeAStatementTest : public tooltest::ToolSourceTest
{
};
} // namespace

TEST_P(ToolSignalBeforeAStatementTest, StatementThatTheCancelHeldBackIsCountedAsNotSent)
{
    // The second statement is held while it is parsed, after the report let it go.
    wqstandin::Fault hold;
    hold.kind = "hold";
    hold.pattern = Source().lastStatement;
    wqstandin::AddFault(itsDatabase, hold);
    const pid_t child = Start({"--verbose"});
    ASSERT_TRUE(wqstandin::WaitUntilHeld(itsDatabase, 20000));
    const std::size_t threads = ThreadsOf(child);
    ::kill(child, SIGINT);
    // The thread that cancels has done so when it has ended.
    for (int i = 0; i < 2000 && ThreadsOf(child) >= threads; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    wqstandin::ReleaseHold(itsDatabase);
    const ToolProcess run = Finish(child);

    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.err,
              "enableconstraints: interrupted by SIGINT after 1 of 2 statements (1 enabled, 0 failed, "
              "1 not sent); the constraints enabled were kept\n");
    EXPECT_NE(LineWith(run.out, "skipped", Source().lastStatement).find("\tinterrupted"), std::string::npos)
        << run.out;
    // It never reached the product, and what was reported enabled is.
    for (const std::string& text : Journal())
    {
        EXPECT_NE(text, Source().lastStatement);
    }
    EXPECT_EQ(Disabled(), Texts{"FK_CUSTOMER"});
}

INSTANTIATE_TEST_SUITE_P(Oracle, ToolSignalBeforeAStatementTest, ::testing::Values(tooltest::OracleSource()),
                         tooltest::SourceLabel);
#endif
