// The ODBC backend's own seams: the checked call names the call that failed when the driver leaves
// no diagnostic record, a statement's handle has one owner, and the column-name lookup waits out a
// busy Informix catalogue through the replaceable pause.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlbackendsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"

namespace
{
// A connection on the ODBC backend that never logged on: its handles were never allocated, so every
// call on them fails without a diagnostic record.
struct Unconnected
{
    DatabaseConnection connection{false, SQL_BACKEND_ODBC, true};
};

std::vector<unsigned> gblPauses;

void RecordPause(unsigned prmMilliseconds)
{
    gblPauses.push_back(prmMilliseconds);
}

std::string MessageOf(const std::function<void()>& prmAction)
{
    try
    {
        prmAction();
    }
    catch (const SQLException& prmException)
    {
        return std::string(prmException.GetText());
    }
    return "(no exception)";
}
} // namespace

TEST(OdbcCheckedCall, AFailureWithoutADiagnosticRecordNamesTheCall)
{
    WQ_REQUIRE_ODBC();
    Unconnected unconnected;
    EXPECT_EQ(MessageOf([&]() { SQLStatement statement(&unconnected.connection); }),
              "SQLAllocStmt failed: no diagnostic record from the driver(Error: 0)");
    // The texts of the end of a transaction stay as they are; only the driver's part names the call.
    EXPECT_EQ(MessageOf([&]() { (void)unconnected.connection.Commit(); }),
              "SQLTransact failed: no diagnostic record from the driver\nSQLStatement: Commit Error");
    EXPECT_EQ(MessageOf([&]() { (void)unconnected.connection.Rollback(); }),
              "SQLTransact failed: no diagnostic record from the driver\nSQLStatement: Rollback Error");
}

// Fetches of the column-name lookup that meet a busy Informix catalogue, the answer, and the pauses
// made: lock codes are read again after 3 seconds, three attempts at most; another code is raised.
TEST(OdbcColumnName, InformixBusyCatalogueIsReadAgainAfterAPause)
{
    WQ_REQUIRE_ODBC();
    struct Case
    {
        int native;
        int times;
        std::string answer; // "raised" when the failure leaves the lookup
        std::vector<unsigned> pauses;
    };
    const std::vector<Case> cases{
        {-211, 1, "second_col", {3000}},   {-244, 2, "second_col", {3000, 3000}},
        {-246, 3, "", {3000, 3000, 3000}}, {-243, 4, "", {3000, 3000, 3000}},
        {-247, 1, "raised", {}},           {-210, 1, "raised", {}},
    };
    sqltest::DataSource informix = sqltest::StandinSource("informix");
    std::string database = sqltest::FreshDatabase(informix);
    auto connectionP = sqltest::Connect(informix, database, false);
    sqltest::Run(*connectionP, "CREATE TABLE mytable (first_col INTEGER, second_col INTEGER)");
    gblSQLSchemaPauseP = &RecordPause;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.native);
        gblPauses.clear();
        wqstandin::ClearFaults(database);
        wqstandin::Fault fault;
        fault.kind = "fetch";
        fault.pattern = "syscolumns";
        fault.times = test.times;
        fault.native = test.native;
        fault.message = "busy";
        wqstandin::AddFault(database, fault);
        std::string answer;
        try
        {
            answer = std::string(connectionP->GetColumnName(WQString("MyTable"), 2));
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(prmException.GetNativeCode(), test.native);
            answer = "raised";
        }
        EXPECT_EQ(answer, test.answer);
        EXPECT_EQ(gblPauses, test.pauses);
    }
    gblSQLSchemaPauseP = nullptr;
    wqstandin::ClearFaults(database);
}

// A statement that outlives its connection while another connection is the default reads nothing of
// the connection that has gone (the sanitizer build sees such a read) and frees only its own memory;
// the default connection goes on working.
TEST(OdbcStatementHandle, AStatementOutlivingItsConnectionBesideTheDefaultOneTouchesNothing)
{
    WQ_REQUIRE_ODBC();
    sqltest::DataSource source = sqltest::StandinSource("sqlserver");
    std::string database = sqltest::FreshDatabase(source);
    auto defaultP = sqltest::Connect(source, database, true);
    auto otherP = sqltest::Connect(source, database, false, true);
    auto statementP = std::make_unique<SQLStatement>(otherP.get());
    auto selectP = std::make_unique<SQLStatement>(defaultP.get());
    otherP.reset();
    ASSERT_EQ(DatabaseConnection::DefaultConnection(), defaultP.get());
    statementP.reset();
    *selectP << "CREATE TABLE t (a INTEGER)";
    EXPECT_NO_THROW(selectP->Execute());
    selectP.reset();
    sqltest::Run(*defaultP, "INSERT INTO t (a) VALUES (1)");
}
