// The ODBC backend's own seams: the checked call names the call that failed when the driver leaves
// no diagnostic record, and the column-name lookup waits out a busy Informix catalogue through the
// replaceable pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"

namespace
{
// A connection on the ODBC backend that never logged on: its handles were never allocated, so every
// call on them fails without a diagnostic record.
struct Unconnected
{
    DatabaseConnection connection{false, SQL_BACKEND_ODBC, true};
};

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
