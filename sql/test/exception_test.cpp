// SQLException: its full text, copies, the hook, and what Connect's checks raise.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqltestsupport.h"

namespace
{
std::string FileText(const std::string& prmPath)
{
    std::ifstream in(prmPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The trace state is read once per process, so each trace runs in a forked child: it asks for
// tracing in prmDirectory and writes one line. Answers whether the trace file was open; a child that
// hangs is ended by its alarm.
bool TracedInChild(const std::string& prmDirectory)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::alarm(10);
        setenv("QUILLDBG", "1", 1);
        setenv("SCHEDULERLOGFILES", prmDirectory.c_str(), 1);
        SQLException::TraceWrite("P: ", "traced line");
        _exit(SQLException::TraceEnabled() ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "child status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(SQLExceptionTest, TextIsTheMessageAloneWithoutStatement)
{
    SQLException exception("M", nullptr, 7, WQString());
    EXPECT_STREQ(exception.GetText(), "M");
    EXPECT_EQ(exception.GetNativeCode(), 7);
    EXPECT_EQ(exception.GetStatementText(), "");
}

TEST(SQLExceptionTest, StatementTextGetsABlankAfterEveryComma)
{
    struct Case
    {
        const char* statement;
        const char* text;
    };
    const Case cases[] = {
        {"select a from t", "M\nSQLStatement: select a from t"},
        {"select a,b from t", "M\nSQLStatement: select a, b from t"},
        {"select a,,b from t", "M\nSQLStatement: select a, , b from t"},
    };
    for (const Case& c : cases)
    {
        SQLException exception("M", nullptr, 0, WQString(c.statement));
        EXPECT_STREQ(exception.GetText(), c.text);
        EXPECT_EQ(exception.GetStatementText(), c.statement);
    }
}

TEST(SQLExceptionTest, CopiesAndSuccessiveExceptionsKeepTheirOwnText)
{
    SQLException first("first", nullptr, 1, WQString("x,y"));
    SQLException second("second", nullptr, 2, WQString());
    SQLException copy(first);
    EXPECT_STREQ(first.GetText(), "first\nSQLStatement: x, y");
    EXPECT_STREQ(second.GetText(), "second");
    EXPECT_STREQ(copy.GetText(), first.GetText());
    EXPECT_EQ(copy.GetNativeCode(), 1);
}

namespace
{
int gblHookCalls = 0;
WQString Hook(SQLException& prmException)
{
    ++gblHookCalls;
    return "extra for " + prmException.GetMessage();
}
} // namespace

TEST(SQLExceptionTest, HookFillsTheExtraTextOnly)
{
    gblHookCalls = 0;
    SQLExceptionHook = &Hook;
    SQLException exception("boom", nullptr, 0, WQString());
    SQLExceptionHook = nullptr;
    EXPECT_EQ(gblHookCalls, 1);
    EXPECT_EQ(exception.GetExtraText(), "extra for boom");
    EXPECT_STREQ(exception.GetText(), "boom");
}

TEST(ConnectChecksTest, EmptySettingsAreRefusedInOrder)
{
    struct Case
    {
        const char* user;
        const char* password;
        const char* dataSource;
        const char* message;
    };
    const Case cases[] = {
        {"", "p", "d", "Invalid USERNAME: length must be greater than 0"},
        {nullptr, "p", "d", "Invalid USERNAME: length must be greater than 0"},
        {"u", "", "d", "Invalid PASSWORD: length must be greater than 0"},
        {"u", "p", "", "Invalid DATASOURCE: length must be greater than 0"},
    };
    for (const Case& c : cases)
    {
        DatabaseConnection connection(true, SQL_BACKEND_ODBC, false);
        try
        {
            connection.Connect(c.user, c.password, c.dataSource, "");
            ADD_FAILURE() << "no exception for " << c.message;
        }
        catch (const SQLException& prmException)
        {
            EXPECT_STREQ(prmException.GetText(), c.message);
            EXPECT_EQ(prmException.GetNativeCode(), 0);
            EXPECT_EQ(prmException.GetStatementText(), "");
        }
        EXPECT_FALSE(connection.IsConnected());
        // The handle record was allocated before the checks ran.
        EXPECT_NE(connection.GetHandles(), nullptr);
    }
    EXPECT_EQ(DatabaseConnection::DefaultConnection(), nullptr);
}

TEST(OperationTableTest, AMissingEntryNamesItsBackendClassAndOperation)
{
    struct Case
    {
        std::int32_t backend;
        const char* expectedP;
    };
    const Case cases[] = {
        {SQL_BACKEND_ORACLE,
         "operation not available on the Oracle call interface backend (SQLStatement operation 1)"},
        {SQL_BACKEND_ODBC, "operation not available on the ODBC backend (SQLStatement operation 1)"},
        {2, "invalid backend index 2 (SQLStatement operation 1)"},
    };
    for (const Case& c : cases)
    {
        try
        {
            SQLRaiseMissingOperation("SQLStatement", 1, c.backend);
            ADD_FAILURE() << "nothing raised for backend " << c.backend;
        }
        catch (const SQLException& prmException)
        {
            EXPECT_STREQ(prmException.GetText(), c.expectedP);
            EXPECT_EQ(prmException.GetNativeCode(), 0);
        }
    }
}

TEST(TraceFileTest, ReplacesARegularFileButNeverFollowsALinkOrOpensAPipe)
{
    const std::string directory = sqltest::TestDirectory();
    const std::string trace = directory + "/QuillDBG.txt";
    const std::string target = directory + "/target.txt";
    std::ofstream(target) << "keep\n";
    ASSERT_EQ(::symlink(target.c_str(), trace.c_str()), 0);
    EXPECT_FALSE(TracedInChild(directory));
    EXPECT_EQ(FileText(target), "keep\n");

    ASSERT_EQ(::unlink(trace.c_str()), 0);
    ASSERT_EQ(::mkfifo(trace.c_str(), 0644), 0);
    EXPECT_FALSE(TracedInChild(directory)); // would wait for a reader

    ASSERT_EQ(::unlink(trace.c_str()), 0);
    std::ofstream(trace) << std::string(100, 'x') << "\n";
    EXPECT_TRUE(TracedInChild(directory));
    const std::string written = FileText(trace);
    EXPECT_EQ(written.find('x'), std::string::npos) << written;
    EXPECT_NE(written.find(" P: traced line\n"), std::string::npos) << written;
}

// A trace that cannot take its lines (a full disk: here a file size limit of prmLimit bytes) is
// never said to be written; its failure is kept once, and nothing more is written after it.
TEST(TraceFileTest, FailedWriteIsKeptOnceAndTheTraceIsNotCountedAsWritten)
{
    struct Case
    {
        rlim_t limit;
        const char* failure; // after the path
        bool written;
    };
    const Case cases[] = {
        {0, " could not be written: File too large", false},
        {10, " could not be written: File too large", false},
        {RLIM_INFINITY, "", true},
    };
    for (const Case& c : cases)
    {
        const std::string directory = sqltest::TestDirectory();
        const std::string result = directory + "/result.txt";
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::alarm(10);
            setenv("QUILLDBG", "1", 1);
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {c.limit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SQLException::TraceWrite("P: ", "first line");
            const std::string first = SQLException::TraceFailure().c_str();
            SQLException::TraceWrite("P: ", "second line");
            const bool once = first == SQLException::TraceFailure().c_str();
            const rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &none);
            std::ofstream(result) << (SQLException::TraceWritten() ? "written" : "not written") << "|"
                                  << (once ? "once" : "changed") << "|" << first;
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        const std::string trace = directory + "/QuillDBG.txt";
        EXPECT_EQ(FileText(result), std::string(c.written ? "written" : "not written") + "|once|" +
                                        (*c.failure != '\0' ? trace + c.failure : std::string()))
            << c.limit;
        EXPECT_EQ(FileText(trace).find("second line") != std::string::npos, c.written) << FileText(trace);
    }
}
