// The checked call of the Oracle backend: a failing call raises the server's text and code with the
// statement attached, and names the call on the debugger channel.
#include <gtest/gtest.h>

#include <string>

#include "oracletestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "wqplatform.h"

using oratest::OracleTest;

namespace
{
std::string gblDebugText;

void KeepDebugText(const char* prmTextP)
{
    gblDebugText += prmTextP;
}
} // namespace

TEST_F(OracleTest, AFailedCallRaisesTheServerTextAndIsNamed)
{
    Setup({"CREATE TABLE t (a NUMBER(10))", "INSERT INTO t (a) VALUES (1)"});
    DatabaseConnection& connection = Connect();
    int value = 0;
    const int ifNull = 0;
    struct Case
    {
        const char* callP;
        int code;
        const char* textP;
        const char* tableP;
        void (*runP)(SQLSelect&);
    };
    const Case cases[] = {
        // The text's errors come at the execution, which ends the deferred parse.
        {"oexec", 936, "ORA-00936", "t WHERE", [](SQLSelect& prmSelect) { prmSelect.Execute(); }},
        // A fetch before the execution.
        {"ofen", 1002, "ORA-01002", "t",
         [](SQLSelect& prmSelect)
         {
             prmSelect.Prepare();
             (void)prmSelect.Fetch();
         }},
    };
    for (const Case& c : cases)
    {
        SQLSelect select(&connection);
        select.BindColumn("a", &value, &ifNull);
        select.AddTable(c.tableP);
        gblDebugText.clear();
        WQSetDebugOutputSink(&KeepDebugText);
        try
        {
            c.runP(select);
            ADD_FAILURE() << c.callP << " succeeded";
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(prmException.GetNativeCode(), c.code) << c.callP;
            EXPECT_EQ(prmException.GetMessage().rfind(c.textP, 0), 0u) << prmException.GetMessage();
            EXPECT_NE(prmException.GetStatementText().find("SELECT a FROM t"), std::string::npos);
        }
        WQSetDebugOutputSink(nullptr);
        EXPECT_NE(
            gblDebugText.find(std::string(c.callP) + " failed with return code " + std::to_string(c.code)),
            std::string::npos)
            << gblDebugText;
    }
}

TEST_F(OracleTest, ACursorThatCannotOpenRaisesAndIsFreed)
{
    (void)Connect(); // loads the call interface
    DatabaseConnection idle(false, SQL_BACKEND_ORACLE, true);
    gblDebugText.clear();
    WQSetDebugOutputSink(&KeepDebugText);
    try
    {
        SQLStatement statement(&idle);
        ADD_FAILURE() << "a cursor opened without a log-on";
    }
    catch (const SQLException& prmException)
    {
        // Not logged on; the sanitizer build shows that the cursor's area went with the statement.
        EXPECT_EQ(prmException.GetNativeCode(), 1012);
    }
    WQSetDebugOutputSink(nullptr);
    EXPECT_NE(gblDebugText.find("oopen failed with return code 1012"), std::string::npos) << gblDebugText;
}
