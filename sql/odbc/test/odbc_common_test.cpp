// The ODBC sources only: the cursor each kind of statement gets at the driver, a data source that
// is not configured, and the statement trace file. The cases every backend shares are the behaviour
// suite's (sql/test/behaviour_test.cpp); this suite takes its fixture.
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "behavioursuite.h"
#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlodbcinternal.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"

using sqltest::DataSource;

namespace
{
class OdbcCommonTest : public BehaviourTest
{
};
} // namespace

// Reads go through a static, read-only cursor; statements that return no rows keep the driver's
// default cursor (forward-only on most drivers), through which a driver can send a parameter array in one
// batch.
TEST_P(OdbcCommonTest, OnlyReadsUseTheStaticCursor)
{
    auto cursorOfHandle = [](SQLHSTMT prmStatement)
    {
        SQLULEN type = 0;
        SQLULEN concurrency = 0;
        (void)SQLGetStmtAttr(prmStatement, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr);
        (void)SQLGetStmtAttr(prmStatement, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr);
        return std::make_pair(type, concurrency);
    };
    auto cursorOf = [&](const SQLStatement& prmStatement)
    { return cursorOfHandle(OdbcStatementHandle(&prmStatement)); };
    // What the driver gives a handle it has just allocated.
    SQLHSTMT fresh = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, OdbcHandlesOf(itsConnectionP.get())->connection, &fresh),
              SQL_SUCCESS);
    const auto driverDefault = cursorOfHandle(fresh);
    (void)SQLFreeHandle(SQL_HANDLE_STMT, fresh);

    int id = 0;
    int n = 0;
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString(itsTable));
    insert.BindAssign("id", &id);
    insert.BindAssign("n", &n);
    for (id = 1; id <= 3; ++id)
    {
        n = id * 10;
        insert.Execute();
    }
    EXPECT_EQ(cursorOf(insert), driverDefault);

    SQLUpdate update(itsConnectionP.get());
    update.AddTable(WQString(itsTable));
    update.BindAssign("n", &n);
    update.WhereClause() << "id = 2";
    n = 25;
    update.Execute();
    update.Execute();
    EXPECT_EQ(cursorOf(update), driverDefault);

    SQLDelete remove(itsConnectionP.get());
    remove.AddTable(WQString(itsTable));
    remove.WhereClause() << "id = ";
    remove.WhereClause().Bind(&id);
    id = 3;
    remove.Execute();
    EXPECT_EQ(cursorOf(remove), driverDefault);

    SQLSelect select(itsConnectionP.get());
    int readN = 0;
    const int nIfNull = -1;
    select.BindColumn("n", &readN, &nIfNull);
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    // The SQLite driver keeps lock concurrency whatever it is told; the cursor type it takes.
    EXPECT_EQ(cursorOf(select).first, SQLULEN{SQL_CURSOR_STATIC});
    std::vector<int> seen;
    while (select.Fetch())
    {
        seen.push_back(readN);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 25}));
}

TEST(OdbcConnectTest, MissingDataSourceFailsToConnect)
{
    WQ_REQUIRE_ODBC();
    DatabaseConnection connection(false, SQL_BACKEND_ODBC, true);
    try
    {
        connection.Connect("u", "p", "wq_no_such_source", "");
        FAIL() << "connected to a missing source";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_NE(std::string(prmException.GetText()).find("Unable to connect to the database"),
                  std::string::npos)
            << prmException.GetText();
    }
    EXPECT_FALSE(connection.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Sources, OdbcCommonTest, ::testing::ValuesIn(sqltest::OdbcDataSources()),
                         SourceName);

// ---- the statement trace file (each case in a fresh process: the trace settings are read once)

namespace
{
std::string ReadFile(const std::string& prmPath)
{
    std::ifstream input(prmPath);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

// Raises a failing detailed select on SQLite; answers whether the trace file then holds prmExpected
// (or, with prmExpected empty, whether no trace file exists).
bool TraceAfterFailure(const std::string& prmDirectory, const std::string& prmExpected, bool prmWithStatement)
{
    DataSource source = sqltest::SqliteSource();
    auto connectionP = sqltest::Connect(source, sqltest::FreshDatabase(source));
    if (prmWithStatement)
    {
        SQLSelect select(connectionP.get());
        select.AddColumn("nosuchcolumn");
        select.AddTable(WQString("nosuchtable"));
        select.WhereClause() << "x = 1";
        try
        {
            select.Execute();
            return false;
        }
        catch (const SQLException&)
        {
        }
    }
    else
    {
        DatabaseConnection unconnected(false, SQL_BACKEND_ODBC, true);
        try
        {
            unconnected.Connect("", "p", "d", "");
            return false;
        }
        catch (const SQLException&)
        {
        }
    }
    std::string path = prmDirectory + "/QuillDBG.txt";
    if (prmExpected.empty())
    {
        return access(path.c_str(), F_OK) != 0;
    }
    std::string text = ReadFile(path);
    return text.find(prmExpected) != std::string::npos;
}
// Ends the death-test child at once: what the test process set up is not torn down there.
[[noreturn]] void ExitNow(int prmCode)
{
    std::fflush(nullptr);
    _exit(prmCode);
}
} // namespace

TEST(TraceFileTest, FailingStatementIsTracedWhenAskedFor)
{
    WQ_REQUIRE_ODBC();
    std::string directory = sqltest::TestDirectory();
    EXPECT_EXIT(
        {
            setenv("QUILLDBG", "1", 1);
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            bool traced =
                TraceAfterFailure(directory,
                                  " SQLException: SELECT nosuchcolumn FROM nosuchtable WHERE x = 1\n"
                                  "DETAILLED SELECT:\nTABLE(S):         nosuchtable\n",
                                  true);
            ExitNow(traced && std::string(SQLException::TracePath()) == directory + "/QuillDBG.txt" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TraceFileTest, NothingIsTracedWithoutQuilldbgOrWithoutStatement)
{
    WQ_REQUIRE_ODBC();
    std::string directory = sqltest::TestDirectory();
    EXPECT_EXIT(
        {
            unsetenv("QUILLDBG");
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            ExitNow(TraceAfterFailure(directory, "", true) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("QUILLDBG", "1", 1);
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            ExitNow(TraceAfterFailure(directory, "", false) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
