// The tool run end to end: the real executable, started as a new user would start it from its build
// directory, against stand-in databases behind the real driver manager, in the cases that are the
// command line's, the installation's and the console's, or one product's; the runs every product
// shares are in the suites run on every product source (toolrun_test.cpp, toollocks_test.cpp,
// toolcommit_test.cpp, faultsweep_test.cpp). The file stays whole past 800 lines: nearly all its cases
// share one fixture that builds those databases and starts the program under a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "programrun.h"
#include "sqlproductnames.h"
#include "sqltestsupport.h"
#include "toolprocess.h"
#include "toolsources.h"
#include "sqlexception.h"
#include "wqcoredebug.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

using RunResult = tooltest::ToolProcess;
using tooltest::ReadWholeFile;

// A directory whose path is all lower case: the tool reads its arguments in lower case.
class RunDirectory
{
public:
    // The process id separates test programs running side by side, and the counter separates
    // objects within one program: the second object in process 4321 gets /tmp/wqtool-4321-2. The
    // counter is raised before use, so the first number is 1.
    RunDirectory()
    {
        static int gblCounter = 0;
        path_ = "/tmp/wqtool-" + std::to_string(::getpid()) + "-" + std::to_string(++gblCounter);
        // Clears what an earlier process with the same id may have left behind. Removing a path
        // that does not exist is no error, so the usual first use passes as well.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~RunDirectory()
    {
        // The overload with an error code does not report a failed removal by throwing. An
        // exception leaving a destructor would end the whole test program, while a directory left
        // behind costs nothing but space.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Where a run starts: the program and the current directory. By default the built tool in its build
// directory (where the build put MsgFile.ini).
struct Launch
{
    std::string program = WQ_TOOL_DIR "/enableconstraints";
    std::string directory = WQ_TOOL_DIR;
};

// In a child process: starts the tool (see tooltest::ExecToolProgram). Never returns.
[[noreturn]] void ExecTool(const Texts& prmArguments, const tooltest::Environment& prmEnv,
                           const Launch& prmLaunch = Launch())
{
    // The program goes first and the caller's arguments follow, so {"--help"} becomes the program
    // path, then "--help".
    Texts arguments{prmLaunch.program};
    arguments.insert(arguments.end(), prmArguments.begin(), prmArguments.end());
    tooltest::ExecToolProgram(arguments, prmEnv, prmLaunch.directory);
}

// Starts the tool with standard output and error kept apart in the scratch directory.
pid_t StartTool(const Texts& prmArguments, const tooltest::Environment& prmEnv, const std::string& prmScratch,
                const Launch& prmLaunch = Launch())
{
    // Builds the same list as ExecTool. The two output names are fixed within the scratch
    // directory, so FinishTool must be given the same directory, and two tools running at once
    // need separate ones.
    Texts arguments{prmLaunch.program};
    arguments.insert(arguments.end(), prmArguments.begin(), prmArguments.end());
    return tooltest::StartToolProgram(arguments, prmEnv, prmScratch + "/stdout", prmScratch + "/stderr",
                                      prmLaunch.directory);
}

// Waits for a started tool; the status is -1 when it did not exit by itself.
RunResult FinishTool(pid_t prmChild, const std::string& prmScratch)
{
    return tooltest::FinishToolProgram(prmChild, prmScratch + "/stdout", prmScratch + "/stderr");
}

// Starts the tool and waits for its end in one call. A test that must act while the tool runs,
// such as the one that sends a signal, calls StartTool and FinishTool itself.
RunResult RunTool(const Texts& prmArguments, const tooltest::Environment& prmEnv,
                  const std::string& prmScratch, const Launch& prmLaunch = Launch())
{
    return FinishTool(StartTool(prmArguments, prmEnv, prmScratch, prmLaunch), prmScratch);
}

bool OdbcConfigured()
{
    // Tests for presence only: a variable that is set but empty still counts as configured.
    return std::getenv("ODBCINI") != nullptr && std::getenv("ODBCSYSINI") != nullptr;
}

// A macro because FAIL and GTEST_SKIP return from the function they stand in; inside a helper
// function they would leave just the helper and the test would go on. With CI set to exactly
// "true" a missing configuration is a failure, so a build server cannot pass by skipping
// everything; with CI unset or holding other text the test is skipped. The do-while makes the
// whole a single statement.
#define WQ_REQUIRE_TOOL_ODBC()                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (!OdbcConfigured())                                                                               \
        {                                                                                                    \
            const char* ciP = std::getenv("CI");                                                             \
            if (ciP != nullptr && std::string(ciP) == "true")                                                \
                FAIL() << "no test ODBC configuration under CI";                                             \
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";         \
        }                                                                                                    \
    } while (0)

const char* const kNotice = "enableconstraints: not every constraint could be enabled; ";
const Texts kCommitted = {"commit", "rollback", "rollback", "disconnect"};

class ToolRunTest : public ::testing::Test
{
protected:
    // A stand-in database of the source's product, with the statements run on it through the engine.
    void Create(const tooltest::ToolSource& prmSource, const Texts& prmSetUp, bool prmLogged = true)
    {
        itsSource = prmSource;
        itsDatabase = itsDirectory.Path() + "/" + prmSource.standinProduct + ".db";
        itsPassword = "p";
        // A database made before in this test goes, with its journal, locks and faults.
        for (const auto& entry : std::filesystem::directory_iterator(itsDirectory.Path()))
        {
            if (entry.path().filename().string().rfind(prmSource.standinProduct + ".db", 0) == 0)
            {
                std::filesystem::remove(entry.path());
            }
        }
        tooltest::CreateStandin(prmSource, itsDatabase, prmLogged);
        if (HasFatalFailure())
        {
            return;
        }
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : prmSetUp)
        {
            sessionP->Run(text);
        }
        wqstandin::ClearJournal(itsDatabase);
    }

    RunResult Run(const std::vector<std::pair<std::string, std::string>>& prmEnv = {})
    {
        return RunTool(tooltest::LogOnArguments(itsSource, itsDatabase), prmEnv, itsDirectory.Path());
    }

    // The connection arguments of the database, through the source's data source or call interface.
    Texts ConnectionArguments(const std::string& prmPassword = "p") const
    {
        return tooltest::LogOnArguments(itsSource, itsDatabase, "u", prmPassword);
    }

    // A run with options among the connection arguments.
    RunResult RunWith(const Texts& prmOptions, std::vector<std::pair<std::string, std::string>> prmEnv = {})
    {
        Texts arguments = ConnectionArguments();
        arguments.insert(arguments.begin() + 1, prmOptions.begin(), prmOptions.end());
        return RunTool(arguments, tooltest::ClientEnvironment(prmEnv), itsDirectory.Path());
    }

    // Whether the tool logged on to the database at all.
    bool Connected() const
    {
        // Covers the time since the journal was last cleared, which Create does at its end. A test
        // that has already let the tool connect must clear the journal before it can expect false.
        for (const wqstandin::JournalRecord& record : wqstandin::ReadJournal(itsDatabase))
        {
            if (record.kind == "connect")
            {
                return true;
            }
        }
        return false;
    }

    // The connection messages of a run: the connection and its sequence connection log on.
    std::string ConnectMessages() const
    {
        const std::string line = "Connecting to database " + itsDatabase + " through data source " +
                                 itsSource.dsn + " as user u ... connected\n";
        return line + line;
    }

    // Returns the first cell of each row as text, in the order the query gives, so queries with
    // several rows need an order by to be comparable. It opens its own session, and so checks the
    // database from outside the tool's connections. No rows give an empty list, which tests
    // compare with Texts{}.
    Texts Column(const std::string& prmQuery) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", itsPassword);
        Texts cells;
        for (const auto& row : sessionP->Run(prmQuery))
        {
            cells.push_back(row.at(0).AsText());
        }
        return cells;
    }

    Texts SqlServerDisabled() const { return Column(tooltest::SqlServerSource().disabledQuery); }

    Texts InformixNotEnabled() const { return Column(tooltest::InformixSource().disabledQuery); }

    // By default the fault is set for one occurrence, so a second run in the same test can
    // succeed. Tests that want each attempt to fail pass a count far above what a run needs, such
    // as 1000. The native number and the message come back in the tool's report.
    void AddFault(const std::string& prmKind, const std::string& prmPattern, int prmNative,
                  const std::string& prmMessage, int prmTimes = 1)
    {
        sqltest::AddFault(itsDatabase, prmKind, prmPattern, prmNative, prmMessage, prmTimes);
    }

    // Gives the database a login u with this password, which the checks then use too.
    void AddLogin(const std::string& prmPassword)
    {
        wqstandin::AddLogin(itsDatabase, "u", prmPassword);
        // Call this after Create, which would reset the password to p and replace the database
        // that holds the login.
        itsPassword = prmPassword;
    }

    RunDirectory itsDirectory;
    std::string itsPassword;
    tooltest::ToolSource itsSource;
    std::string itsDatabase;
};

const Texts kSqlServerSchema = tooltest::SqlServerSource().schema;

const Texts kInformixSchema = tooltest::InformixSource().schema;
} // namespace

TEST_F(ToolRunTest, InformixDatabaseWithoutLoggingRunsAsWell)
{
    WQ_REQUIRE_TOOL_ODBC();
    // Nothing the session sets up, nor the commit at the end, fails where there are no transactions.
    Create(tooltest::InformixSource(), kInformixSchema, false);
    ASSERT_EQ(InformixNotEnabled(), (Texts{"ck_credit", "fk_order_cust", "nn_qty"}));
    RunResult run = Run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ConnectMessages());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(InformixNotEnabled(), Texts{});
}

TEST_F(ToolRunTest, MissingSettingsAreReportedOnStandardErrorWithStatusOne)
{
    WQ_REQUIRE_TOOL_ODBC();
    RunResult noUser = RunTool({"dbtype:sqlserver"}, {}, itsDirectory.Path());
    EXPECT_EQ(noUser.status, 1);
    EXPECT_EQ(noUser.out, "");
    EXPECT_EQ(noUser.err, "enableconstraints: Invalid USERNAME: length must be greater than 0\n");

    RunResult noDataSource = RunTool({"user:u", "psw:p", "dbtype:informix"}, {}, itsDirectory.Path());
    EXPECT_EQ(noDataSource.status, 1);
    EXPECT_EQ(noDataSource.err, "enableconstraints: Invalid DATASOURCE: length must be greater than 0\n");

    // Without any argument the Oracle call interface backend is chosen: whichever of its checks
    // comes first fails the connection, on standard error (each line led by the tool's name), with
    // status 1.
    RunResult none = RunTool({}, {}, itsDirectory.Path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.find("SQLStatement"), std::string::npos);
    ASSERT_FALSE(none.err.empty());
    EXPECT_EQ(none.err.back(), '\n');
    for (std::size_t begin = 0; begin < none.err.size(); begin = none.err.find('\n', begin) + 1)
    {
        EXPECT_EQ(none.err.compare(begin, 19, "enableconstraints: "), 0) << none.err;
    }
}

TEST_F(ToolRunTest, UnservedProductGivesTheNoticeAndChangesNothing)
{
    WQ_REQUIRE_TOOL_ODBC();
    // The Oracle product behind ODBC: the operation answers false without sending a statement.
    Create(tooltest::OracleSource(), {"create table t (id number(10) primary key)"});
    RunResult run = RunTool({"user:u", "psw:p", "dsn:wq_oracle", "db:" + itsDatabase, "dbtype:sqlserver"}, {},
                            itsDirectory.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(std::string("the product ") + SQL_PRODUCT_ORACLE + " behind ODBC"),
              std::string::npos)
        << run.err;
    for (const std::string& text : wqstandin::JournalStatements(itsDatabase))
    {
        EXPECT_EQ(text.find("constraint"), std::string::npos) << text;
    }
}

TEST_F(ToolRunTest, PasswordIsReadBeforeItIsHidden)
{
    WQ_REQUIRE_TOOL_ODBC();
    const char* pgP = std::getenv("WQ_PG_DSN");
    // An empty variable is treated like a missing one, so the test is skipped in both cases.
    if (pgP == nullptr || *pgP == '\0')
    {
        GTEST_SKIP() << "PostgreSQL was not started by the test services";
    }
    // The server checks the password: a connection proves the tool used it before overwriting it.
    RunResult right = RunTool({"user:u", "psw:p", std::string("dsn:") + pgP, "db:d", "dbtype:sqlserver"}, {},
                              itsDirectory.Path());
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(right.err.find("Unable to connect"), std::string::npos) << right.err;
    // Differs from the run above in the password alone, so the change from status 0 to 1 can come
    // from nothing else.
    RunResult wrong = RunTool({"user:u", "psw:wrong", std::string("dsn:") + pgP, "db:d", "dbtype:sqlserver"},
                              {}, itsDirectory.Path());
    EXPECT_EQ(wrong.status, 1);
}

TEST_F(ToolRunTest, DamagedMessageFileEndsWithAReportAndStatusTwo)
{
    const std::string configuration = tooltest::DamagedMessageConfiguration(itsDirectory.Path());
    RunResult run = RunTool({"user:u"}, {{"MSGLIBINI", configuration}}, itsDirectory.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("enableconstraints: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
}

// A catalogue that cannot be whole (empty, cut short, without messages) ends the run before it
// connects, with status 2, instead of the fallback text in place of every message.
TEST_F(ToolRunTest, EmptyOrCutCatalogueEndsTheRunBeforeConnecting)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    const std::string catalogue = ReadWholeFile(WQ_BUILD_DIR "/messages/enu.bin");
    ASSERT_GT(catalogue.size(), 100u);
    const std::pair<std::string, std::string> cases[] = {
        {"", "it is empty"},
        {catalogue.substr(0, 4), "it holds no message"},
        {catalogue.substr(0, catalogue.size() - 3), "runs past the end of the file"},
    };
    for (const auto& [bytes, damage] : cases)
    {
        SCOPED_TRACE(damage);
        wqstandin::ClearJournal(itsDatabase);
        const std::string file = itsDirectory.Path() + "/cut.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const std::string configuration = itsDirectory.Path() + "/cut.ini";
        std::ofstream(configuration) << "[Language Files]\nENU=" << file
                                     << "\n[Language Fonts]\nENU=Monospace\n";
        RunResult run = RunWith({}, {{"MSGLIBINI", configuration}});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("enableconstraints: the message file " + file + " is damaged: ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(damage), std::string::npos) << run.err;
        EXPECT_FALSE(Connected());
    }
    EXPECT_EQ(SqlServerDisabled().size(), 3u);
}

TEST(RunReportingFailuresTest, EveryExceptionEndsInAReportAndStatusTwo)
{
    struct Case
    {
        std::function<int()> run;
        const char* report;
    };
    // One case for each way an exception can arrive. WQException is thrown as a pointer, which a
    // handler for a reference to the class would not catch, so it needs a handler of its own. The
    // thrown int carries no text, hence the general message.
    const Case cases[] = {
        {[]() -> int { throw std::bad_alloc(); }, "enableconstraints: out of memory\n"},
        {[]() -> int { throw std::out_of_range("index 7"); }, "enableconstraints: index 7\n"},
        {[]() -> int { throw WQException(new WQExceptionText("assertion failed")); },
         "enableconstraints: assertion failed\n"},
        {[]() -> int { throw SQLException("no such table", nullptr, 208); },
         "enableconstraints: no such table\n"},
        {[]() -> int { throw 42; }, "enableconstraints: unexpected error\n"},
    };
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        const int status = RunReportingFailures(c.run);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, TOOL_UNEXPECTED_ERROR);
        EXPECT_EQ(report, c.report);
    }
    // A function that returns normally has its result passed through unchanged.
    EXPECT_EQ(RunReportingFailures([]() { return 0; }), 0);
}

TEST_F(ToolRunTest, ConnectionMessageDoesNotShowThePasswordOfAUserValue)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    RunResult run =
        RunTool({"user:u/Secret@far", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"}, {},
                itsDirectory.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" as user u@far ..."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ecret"), std::string::npos) << run.out;
}

const Texts kOracleSchema = tooltest::OracleSource().schema;

TEST_F(ToolRunTest, OracleUserValueWithPasswordAndHostLogsOnWithItsParts)
{
    Create(tooltest::OracleSource(), kOracleSchema);
    AddLogin("S3cret");
    const std::string host = itsDatabase;
    struct Case
    {
        Texts arguments;
        const char* variable; // ENABLECONSTRAINTS_PASSWORD, null for unset
        int status;
    };
    const Case cases[] = {
        {{"user:u/S3cret@" + host}, nullptr, 0},
        {{"user:U/S3cret", "dsn:" + host}, nullptr, 0},
        // The command line's password wins over the variable; psw: over the user value's.
        {{"user:u/S3cret@" + host}, "wrong", 0},
        {{"user:u/wrong@" + host, "psw:S3cret"}, nullptr, 0},
        // The password is checked: a wrong one is refused.
        {{"user:u/wrong@" + host}, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::pair<std::string, std::string>> env{{"LD_LIBRARY_PATH", WQ_OCI_DIR}};
        if (c.variable != nullptr)
        {
            env.push_back({"ENABLECONSTRAINTS_PASSWORD", c.variable});
        }
        wqstandin::ClearJournal(itsDatabase);
        RunResult run = RunTool(c.arguments, env, itsDirectory.Path());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(run.out.find("ecret"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("ecret"), std::string::npos) << run.err;
        if (c.status == 0)
        {
            EXPECT_NE(run.out.find("Connecting to Oracle host " + host + " as user u"), std::string::npos)
                << run.out;
        }
    }
    EXPECT_EQ(Column("select constraint_name from user_constraints where status = 'DISABLED'"), Texts{});
}

// Whether the tool's arguments, as the process list shows them, hold the text.
bool CommandLineHolds(pid_t prmProcess, const std::string& prmText)
{
    std::string line = ReadWholeFile("/proc/" + std::to_string(prmProcess) + "/cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line.find(prmText) != std::string::npos;
}

TEST_F(ToolRunTest, PasswordInsideAnotherValueIsNeverShown)
{
    WQ_REQUIRE_TOOL_ODBC();
    // In the database type, on the Oracle call interface (the type selects no backend: a warning).
    Create(tooltest::OracleSource(), kOracleSchema);
    AddLogin("S3cret");
    RunResult typed = RunTool({"user:u", "dsn:" + itsDatabase, "dbtype:xpsw:S3cret"},
                              {{"LD_LIBRARY_PATH", WQ_OCI_DIR}}, itsDirectory.Path());
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.err.rfind("enableconstraints: warning: dbtype:XPSW:****** selects no backend", 0), 0u)
        << typed.err;
    EXPECT_EQ((typed.out + typed.err).find("3CRET"), std::string::npos) << typed.out << typed.err;
    // The product's own text repeats the host it could not find.
    RunResult lost = RunTool({"user:u", "dsn:" + itsDirectory.Path() + "/none.db,psw:S3cret"},
                             {{"LD_LIBRARY_PATH", WQ_OCI_DIR}}, itsDirectory.Path());
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("none.db,psw:******"), std::string::npos) << lost.err;
    EXPECT_EQ((lost.out + lost.err).find("3cret"), std::string::npos) << lost.out << lost.err;

    // In the user name, on a run that the test holds in a lock wait while it reads the process list.
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    auto holderP = wqstandin::Session::Open(itsDatabase, "h", "p");
    holderP->SetAutoCommit(false);
    holderP->Run("update orders set cust_id = cust_id");
    const pid_t child =
        StartTool({"user:upsw:S3cret", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"}, {},
                  itsDirectory.Path());
    bool waiting = false;
    for (int i = 0; i < 1000 && !waiting; ++i)
    {
        for (const std::string& text : wqstandin::JournalStatements(itsDatabase))
        {
            waiting = waiting || text == "ALTER TABLE [dbo].[orders] CHECK CONSTRAINT ALL";
        }
        if (!waiting)
        {
            ::usleep(10000);
        }
    }
    EXPECT_TRUE(waiting) << "the tool never reached the locked table";
    EXPECT_TRUE(CommandLineHolds(child, "user:upsw:****** "));
    EXPECT_FALSE(CommandLineHolds(child, "3cret")) << "case-insensitively";
    EXPECT_FALSE(CommandLineHolds(child, "3Cret"));
    holderP->Rollback();
    RunResult held = FinishTool(child, itsDirectory.Path());
    EXPECT_EQ(held.status, 0) << held.err;
    EXPECT_NE(held.out.find(" as user upsw:****** ... connected\n"), std::string::npos) << held.out;
    EXPECT_EQ(held.out.find("3cret"), std::string::npos) << held.out;

    // In an argument that is no option: the refusal shows it hidden.
    RunResult refused = RunTool({"user:u", "-xpsw:S3cret"}, {}, itsDirectory.Path());
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("unknown option -xpsw:******"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("3cret"), std::string::npos) << refused.err;

    // In the data source, which then names none: the failure shows no password either.
    RunResult named =
        RunTool({"user:u", "dsn:wq_sqlserver,psw:S3cret", "dbtype:sqlserver"}, {}, itsDirectory.Path());
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.out.find("through data source wq_sqlserver,psw:****** as user u"), std::string::npos)
        << named.out;
    EXPECT_EQ((named.out + named.err).find("3cret"), std::string::npos) << named.out << named.err;
}

TEST_F(ToolRunTest, HelpVersionAndUnknownOptionsNeverConnect)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    struct Case
    {
        Texts options;
        int status;
        std::string outStart;
        std::string errStart;
    };
    const std::string usage = "Usage: enableconstraints ";
    // One line, not the usage.
    const std::string tryHelp = ". Try 'enableconstraints --help'\n";
    const auto seconds = [](const std::string& prmOption, const std::string& prmValue)
    { return "--" + prmOption + " takes a number of seconds from 0 to 1000000, not '" + prmValue + "'"; };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"-V"}, 0, "enableconstraints " WQ_TOOL_VERSION "\n", ""},
        {{"--version"}, 0, "enableconstraints " WQ_TOOL_VERSION "\n", ""},
        {{"-x"}, 64, "", "enableconstraints: unknown option -x" + tryHelp},
        {{"--lists"}, 64, "", "enableconstraints: unknown option --lists" + tryHelp},
        {{"-n", "-nx"}, 64, "", "enableconstraints: unknown option -nx" + tryHelp},
        {{"-"}, 64, "", "enableconstraints: unknown option -" + tryHelp},
        {{"--lock-timeout=soon"}, 64, "", "enableconstraints: " + seconds("lock-timeout", "soon") + tryHelp},
        {{"--connect-timeout", "-1"},
         64,
         "",
         "enableconstraints: " + seconds("connect-timeout", "-1") + tryHelp},
        // Without "=", the next argument is the value (its password hidden).
        {{"--lock-timeout"}, 64, "", "enableconstraints: " + seconds("lock-timeout", "psw:*") + tryHelp},
    };
    for (const Case& c : cases)
    {
        RunResult run = RunWith(c.options);
        const std::string name = c.options.back();
        EXPECT_EQ(run.status, c.status) << name;
        EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << name << ": " << run.out;
        if (c.outStart.empty())
        {
            EXPECT_EQ(run.out, "") << name;
        }
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << name << ": " << run.err;
        if (c.status == 64)
        {
            EXPECT_EQ(run.err, c.errStart);
        }
        if (c.errStart.empty())
        {
            EXPECT_EQ(run.err, "") << name;
        }
        EXPECT_FALSE(Connected()) << name;
    }
    // The help names every key, option, variable and exit status.
    const std::string help = RunWith({"--help"}).out;
    for (const char* text : {"user:",
                             "psw:",
                             "dsn:",
                             "db:",
                             "dbtype:",
                             "--list",
                             "--verbose",
                             "--strict",
                             "--validate",
                             "--password-prompt",
                             "--version",
                             "--keep-going",
                             "--lock-timeout=SECONDS",
                             "--connect-timeout=SECONDS",
                             "2 seconds on SQL Server and PostgreSQL",
                             "ENABLECONSTRAINTS_PASSWORD",
                             "Oracle and Informix check the rows",
                             "  64 ",
                             "  130 ",
                             "143"})
    {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(SqlServerDisabled().size(), 3u);
}

TEST_F(ToolRunTest, DatabaseTypeThatSelectsNothingWarnsAndKeepsTheDefault)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    // The default backend, the Oracle call interface, finds no client library here.
    RunResult run = RunTool({"user:u", "psw:p", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:mssql"}, {},
                            itsDirectory.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind("enableconstraints: warning: dbtype:MSSQL selects no backend (oracle, sqlserver, "
                      "informix or postgresql); the default, the Oracle call interface backend, is used\n",
                      0),
        0u)
        << run.err;
    EXPECT_FALSE(Connected());
}

// Whether the signal waits to be taken by the process (in its thread's or its process's set).
bool SignalPending(pid_t prmProcess, int prmSignal)
{
    std::ifstream status("/proc/" + std::to_string(prmProcess) + "/status");
    const unsigned long long bit = 1ULL << (prmSignal - 1);
    for (std::string line; std::getline(status, line);)
    {
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
        {
            return true;
        }
    }
    return false;
}

TEST_F(ToolRunTest, SecondSignalOfEitherKindEndsTheProcessAtOnce)
{
    WQ_REQUIRE_TOOL_ODBC();
    // The first signal cancels a statement in progress; a log-on cannot be cancelled, so the tool
    // still waits there when the second signal comes: it logs on to a server that never answers.
    tooltest::SilentServer silent(itsDirectory.Path());
    ASSERT_TRUE(silent.Ready());
    const std::pair<int, int> orders[] = {{SIGINT, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGINT}};
    for (const auto& [first, second] : orders)
    {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        // The previous run's output must not be taken for this one's.
        std::filesystem::remove(itsDirectory.Path() + "/stdout");
        const pid_t child =
            StartTool({"--connect-timeout=30", "user:u", "psw:p", "dsn:wq_silent", "dbtype:postgresql"},
                      silent.Variables(), itsDirectory.Path());
        bool connecting = false;
        for (int i = 0; i < 1000 && !connecting; ++i)
        {
            connecting =
                ReadWholeFile(itsDirectory.Path() + "/stdout").find("Connecting to") != std::string::npos;
            if (!connecting)
            {
                ::usleep(10000);
            }
        }
        ASSERT_TRUE(connecting) << "the tool never began to log on";
        ::kill(child, first);
        // The second is sent once the first has been taken: two pending signals of one kind would
        // be one, and of two kinds would be taken in the order of their numbers.
        for (int i = 0; i < 1000 && SignalPending(child, first); ++i)
        {
            ::usleep(1000);
        }
        ::usleep(100000);
        ::kill(child, second);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 1000 && ended == 0; ++i)
        {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0)
            {
                ::usleep(10000);
            }
        }
        if (ended == 0)
        {
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == second)
            << "exited " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " signal "
            << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": "
            << ReadWholeFile(itsDirectory.Path() + "/stderr");
    }
}

// A signal in the password prompt, before anything else happened: the run ends with the line and
// status of an interruption, before connecting.
TEST_F(ToolRunTest, SignalInThePasswordPromptEndsTheRunWithItsReport)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, expected] : signals)
    {
        SCOPED_TRACE(signal);
        wqstandin::ClearJournal(itsDatabase);
        int master = -1;
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (child == 0)
        {
            ExecTool(Texts{"-W", "user:u", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"}, {});
        }
        ASSERT_GT(child, 0);
        bool signalled = false;
        const int toSend = signal; // a lambda cannot capture a structured binding
        const std::string screen =
            tooltest::ReadTerminal(master, 10000,
                                   [&](const std::string& prmScreen)
                                   {
                                       if (!signalled && prmScreen.find("Password: ") != std::string::npos)
                                       {
                                           ::kill(child, toSend);
                                           signalled = true;
                                       }
                                   });
        ::close(master);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(signalled) << screen;
        ASSERT_TRUE(WIFEXITED(status)) << screen;
        EXPECT_EQ(WEXITSTATUS(status), expected) << screen;
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_NE(screen.find("enableconstraints: interrupted by " + name + " before any statement was sent"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find("could not be read"), std::string::npos) << screen;
        EXPECT_FALSE(Connected());
    }
}

TEST_F(ToolRunTest, PasswordPromptReadsFromTheTerminalWithoutEcho)
{
    WQ_REQUIRE_TOOL_ODBC();
    Create(tooltest::SqlServerSource(), kSqlServerSchema);
    AddLogin("S3cret");
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0)
    {
        ExecTool(Texts{"-W", "user:u", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"}, {});
    }
    ASSERT_GT(child, 0);
    // Everything the terminal shows, until the tool ends.
    bool answered = false;
    const std::string screen =
        tooltest::ReadTerminal(master, 10000,
                               [&](const std::string& prmScreen)
                               {
                                   if (!answered && prmScreen.find("Password: ") != std::string::npos)
                                   {
                                       EXPECT_EQ(::write(master, "S3cret\n", 7), 7);
                                       answered = true;
                                   }
                               });
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << screen;
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    EXPECT_TRUE(answered) << screen;
    EXPECT_EQ(screen.find("S3cret"), std::string::npos) << screen;
    EXPECT_NE(screen.find("as user u ... connected"), std::string::npos) << screen;
    EXPECT_EQ(SqlServerDisabled(), Texts{});

    // Without a terminal the password is the first line of standard input; without a line there the
    // run ends before connecting.
    const auto detachedRun = [&](const std::string& prmInput)
    {
        wqstandin::ClearJournal(itsDatabase);
        const std::string inputPath = itsDirectory.Path() + "/stdin";
        std::ofstream(inputPath) << prmInput;
        const pid_t detached = ::fork();
        if (detached == 0)
        {
            ::setsid();
            const int in = ::open(inputPath.c_str(), O_RDONLY);
            const int out =
                ::open((itsDirectory.Path() + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err =
                ::open((itsDirectory.Path() + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            {
                ::_exit(127);
            }
            ExecTool(Texts{"-W", "user:u", "dsn:wq_sqlserver", "db:" + itsDatabase, "dbtype:sqlserver"}, {});
        }
        return FinishTool(detached, itsDirectory.Path());
    };
    RunResult piped = detachedRun("S3cret\nnot read\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(Connected());
    RunResult empty = detachedRun("");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "enableconstraints: no terminal to read the password from, and no line on standard "
                         "input\n");
    EXPECT_FALSE(Connected());
}

TEST_F(ToolRunTest, InstalledTreeAndBuiltToolRunFromAnyDirectoryWithNothingSet)
{
    WQ_REQUIRE_TOOL_ODBC();
    const std::string prefix = itsDirectory.Path() + "/prefix";
    const std::string install = "'" WQ_CMAKE_COMMAND "' --install '" WQ_BUILD_DIR "' --prefix '" + prefix +
                                "' > '" + itsDirectory.Path() + "/install.log' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadWholeFile(itsDirectory.Path() + "/install.log");
    for (const char* file : {"/bin/enableconstraints", "/bin/wqmsgc", "/share/enableconstraints/enu.bin",
                             "/share/enableconstraints/MsgFile.ini", "/share/man/man1/enableconstraints.1"})
    {
        EXPECT_TRUE(std::filesystem::exists(prefix + file)) << file;
    }
    // The configuration names its catalogue relative to itself, so the tree still works once moved.
    EXPECT_NE(ReadWholeFile(prefix + "/share/enableconstraints/MsgFile.ini").find("ENU=enu.bin\n"),
              std::string::npos);
    const std::string moved = itsDirectory.Path() + "/moved";
    std::filesystem::rename(prefix, moved);

    const std::string elsewhere = itsDirectory.Path() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    Launch installed{moved + "/bin/enableconstraints", elsewhere};
    Launch built{WQ_TOOL_DIR "/enableconstraints", elsewhere};
    for (const Launch& launch : {installed, built})
    {
        Create(tooltest::SqlServerSource(), kSqlServerSchema);
        RunResult run = RunTool(ConnectionArguments(), {}, itsDirectory.Path(), launch);
        EXPECT_EQ(run.status, 0) << launch.program << ": " << run.err;
        // The connection messages come from the catalogue that was found.
        EXPECT_EQ(run.out, ConnectMessages()) << launch.program;
        EXPECT_EQ(SqlServerDisabled(), Texts{}) << launch.program;
    }
    // With no configuration anywhere the message library's own report stands.
    std::filesystem::remove(moved + "/share/enableconstraints/MsgFile.ini");
    RunResult lost = RunTool(ConnectionArguments(), {}, itsDirectory.Path(), installed);
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("MsgFile.ini for message lib is not found in:" + elsewhere), std::string::npos)
        << lost.err;
}

TEST(HidePasswordArgumentsTest, OverwritesEveryPasswordValueAndNothingElse)
{
    struct Case
    {
        const char* argument;
        const char* hidden;
    };
    // Each hidden character becomes one asterisk, since the text is overwritten in place and must
    // keep its length: "Secret" turns into six. The key is matched in either case, a password
    // inside a user value is covered between the slash and the at sign, and one argument can hold
    // both forms. A value without a password, or an empty one, stays as it is.
    const Case cases[] = {
        {"psw:Secret", "psw:******"},
        {"PSW:Secret", "PSW:******"},
        {"user:a,psw:b", "user:a,psw:*"},
        {"user:scott", "user:scott"},
        {"psw:", "psw:"},
        {"user:scott/tiger@prod", "user:scott/*****@prod"},
        {"USER:scott/tiger", "USER:scott/*****"},
        {"user:a/b@c,psw:d", "user:a/*@c,psw:*"},
        {"dsn:x", "dsn:x"},
    };
    std::vector<std::string> storage{"enableconstraints"};
    for (const Case& c : cases)
    {
        storage.push_back(c.argument);
    }
    // The pointers are collected once the storage is complete. Adding a string later could move
    // the others in memory and leave the earlier pointers dangling.
    std::vector<char*> argv;
    for (std::string& text : storage)
    {
        argv.push_back(text.data());
    }
    HidePasswordArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_STREQ(argv[0], "enableconstraints");
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // The program name takes position 0, so case i is found at i + 1.
        EXPECT_STREQ(argv[i + 1], cases[i].hidden) << cases[i].argument;
    }
}
