// The tool on a live database, end to end on the stand-ins, in the cases of one product: a commit that
// fails in the middle of the run, the progress line on a terminal, and the console texts of the tool.
// The runs every product shares are in toollocks_test.cpp and toolrun_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolprocess.h"
#include "toolsources.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

Texts Lines(const std::string& prmText)
{
    Texts lines;
    std::istringstream in(prmText);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// The lines of a --verbose report that begin with prmKind and a tab.
Texts Report(const std::string& prmOut, const std::string& prmKind)
{
    Texts lines;
    for (const std::string& line : Lines(prmOut))
    {
        if (line.rfind(prmKind + "\t", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

// The SQL Server stand-in's schema of the runs on a live database, as the suite on every source has
// it (toollocks_test.cpp): the constraints of customer, orders and invoice are disabled, and orders and
// invoice are the tables the tests hold.
const tooltest::LockRuns& Runs()
{
    static const tooltest::LockRuns gblRuns = tooltest::SqlServerSource().locking;
    return gblRuns;
}

bool OdbcConfigured()
{
    return std::getenv("ODBCINI") != nullptr && std::getenv("ODBCSYSINI") != nullptr;
}

class ProductionRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        itsDirectory = "/tmp/wqprod-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : itsDirectory)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
    }
    void TearDown() override
    {
        itsHolderP.reset();
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    // A new SQL Server stand-in database with the schema of Runs().
    void Create()
    {
        if (!OdbcConfigured())
        {
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
        }
        itsHolderP.reset();
        itsDatabase = itsDirectory + "/sqlserver" + std::to_string(++itsCount) + ".db";
        wqstandin::CreateDatabase(itsDatabase, wqstandin::Product::SqlServer);
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : Runs().schema)
        {
            sessionP->Run(text);
        }
        wqstandin::ClearJournal(itsDatabase);
    }

    // A second session that holds orders until it rolls back.
    void HoldOrders()
    {
        itsHolderP = wqstandin::Session::Open(itsDatabase, "h", "p");
        itsHolderP->SetAutoCommit(false);
        itsHolderP->Run(Runs().holdMiddle.at(0));
    }
    void ReleaseOrders() { itsHolderP->Rollback(); }

    Texts Arguments(const Texts& prmOptions) const
    {
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        arguments.insert(arguments.end(),
                         {"user:u", "psw:p", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"});
        return arguments;
    }

    tooltest::Environment Environment() const { return {{"LD_LIBRARY_PATH", WQ_OCI_DIR}}; }

    pid_t Start(const Texts& prmOptions)
    {
        return tooltest::StartToolProgram(Arguments(prmOptions), Environment(), itsDirectory + "/out",
                                          itsDirectory + "/err");
    }
    tooltest::ToolProcess Finish(pid_t prmChild)
    {
        return tooltest::FinishToolProgram(prmChild, itsDirectory + "/out", itsDirectory + "/err");
    }
    tooltest::ToolProcess Run(const Texts& prmOptions) { return Finish(Start(prmOptions)); }

    Texts Disabled() const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts names;
        for (const auto& row : sessionP->Run(Runs().disabledQuery))
        {
            names.push_back(row.at(0).AsText());
        }
        return names;
    }

    Texts Journal() const { return wqstandin::JournalStatements(itsDatabase); }

    std::string itsDirectory;
    std::string itsDatabase;
    int itsCount = 0;
    std::unique_ptr<wqstandin::Session> itsHolderP;
};

// The line of the statement on orders in a --verbose report, "" when there is none.
std::string OrdersLine(const std::string& prmOut, const std::string& prmKind, const char* prmPatternP)
{
    for (const std::string& line : Report(prmOut, prmKind))
    {
        if (line.find(prmPatternP) != std::string::npos)
        {
            return line;
        }
    }
    return std::string();
}
} // namespace

TEST_F(ProductionRunTest, EveryLineTheToolWritesOnStandardErrorBeginsWithItsName)
{
    Create();
    if (IsSkipped())
    {
        return;
    }
    wqstandin::AddLogin(itsDatabase, "u", "p");
    const std::string emptyDirectory = itsDirectory + "/nolib";
    std::filesystem::create_directories(emptyDirectory);
    struct Case
    {
        const char* name;
        Texts arguments;
        tooltest::Environment environment;
        int status;
        Texts contains; // texts of the lines, in order
    };
    const std::string db = "db:" + itsDatabase;
    const Case cases[] = {
        {"no password",
         {"user:u", "dsn:wq_sqlserver", db, "dbtype:sqlserver"},
         {},
         1,
         {"warning: no password given (psw:, -W or ENABLECONSTRAINTS_PASSWORD); the user name is tried as "
          "the "
          "password",
          "", "", "Login failed for user 'u'."}},
        {"a statement fails",
         {"user:u", "psw:p", "dsn:wq_sqlserver", db, "dbtype:sqlserver"},
         {},
         0,
         {"not every constraint could be enabled; run again with --verbose to see which statements failed "
          "and "
          "why"}},
        {"no client library",
         {"user:u", "psw:p", "dsn:" + itsDatabase},
         {{"LD_LIBRARY_PATH", emptyDirectory}},
         1,
         {"", "the client library libociw32.so could not be loaded: libociw32.so: cannot open shared object "
              "file: No such file or directory; LD_LIBRARY_PATH is " +
                  emptyDirectory}},
    };
    wqstandin::Fault fault;
    fault.pattern = "ALTER TABLE [dbo].[orders]";
    fault.native = 1222;
    fault.message = "Lock request time out period exceeded.";
    fault.times = 100;
    wqstandin::AddFault(itsDatabase, fault);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const tooltest::ToolProcess run =
            tooltest::RunToolProgram(arguments, c.environment, itsDirectory + "/out", itsDirectory + "/err");
        EXPECT_EQ(run.status, c.status) << run.err;
        const Texts lines = Lines(run.err);
        ASSERT_EQ(lines.size(), c.contains.size()) << run.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].rfind("enableconstraints: ", 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find(c.contains[i]), std::string::npos) << lines[i];
        }
    }
}

TEST_F(ProductionRunTest, CommitThatFailsInTheMiddleKeepsWhatWasCommittedBeforeAndSendsNothingMore)
{
    Create();
    if (IsSkipped())
    {
        return;
    }
    // The commits of a run: the log-on's and its sequence connection's, then one per table
    // (m_dummy, customer, orders, invoice). The one after orders fails.
    wqstandin::Fault fault;
    fault.kind = "commit";
    fault.nth = 5;
    fault.native = 3998;
    fault.message = "Uncommittable transaction is detected at the end of the batch.";
    wqstandin::AddFault(itsDatabase, fault);
    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err,
              "enableconstraints: the commit failed: " + fault.message +
                  "; the 2 statements committed before were kept, and no statement was sent after it\n");
    EXPECT_EQ(Report(run.out, "enabled").size(), 2u) << run.out;
    const std::string orders = OrdersLine(run.out, "failed", "[orders]");
    EXPECT_NE(orders.find("\t3998\tnot kept: the commit failed: " + fault.message), std::string::npos)
        << run.out;
    EXPECT_NE(OrdersLine(run.out, "skipped", "[invoice]").find("\tnot sent: a commit failed"),
              std::string::npos)
        << run.out;
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find("[invoice]"), std::string::npos) << text;
    }
    // What a fresh connection reads is what the report says: customer kept, orders and invoice not.
    EXPECT_EQ(Disabled(), (Texts{"fk_invoice_order", "fk_order_cust"}));
}

TEST_F(ProductionRunTest, ProgressLineShowsOnATerminalAndIsClearedAtTheEnd)
{
    Create();
    if (IsSkipped())
    {
        return;
    }
    // orders waits two seconds for its lock and fails: the run lasts more than a second.
    HoldOrders();
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0)
    {
        tooltest::ExecToolProgram(Arguments({"--lock-timeout=2"}), Environment());
    }
    ASSERT_GT(child, 0);
    const std::string screen = tooltest::ReadTerminal(master, 20000);
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ReleaseOrders();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    const std::size_t last = screen.rfind("\r\033[Kenabling constraints: 4 of 4 tables");
    ASSERT_NE(last, std::string::npos) << ::testing::PrintToString(screen);
    // The line is taken away before the notice that follows it.
    const std::size_t cleared = screen.find("\r\033[K", last + 1);
    ASSERT_NE(cleared, std::string::npos) << ::testing::PrintToString(screen);
    EXPECT_EQ(screen.find("enabling constraints", cleared), std::string::npos);
    EXPECT_NE(screen.find("enableconstraints: not every constraint could be enabled", cleared),
              std::string::npos)
        << ::testing::PrintToString(screen);

    // Standard error in a file: no progress line.
    Create();
    HoldOrders();
    const tooltest::ToolProcess run = Run({"--lock-timeout=2"});
    ReleaseOrders();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("enabling constraints"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}
