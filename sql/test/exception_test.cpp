// SQLException: its full text, copies, the hook, and what Connect's checks raise.
#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"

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

TEST(OracleBackendTest, AbsentBackendFailsClearly)
{
#ifdef WQ_HAVE_ORACLE
    GTEST_SKIP() << "this build has the Oracle call interface backend";
#endif
    DatabaseConnection connection(true, SQL_BACKEND_ORACLE, false);
    try
    {
        connection.Connect("u", "p", "host", "");
        ADD_FAILURE() << "the Oracle backend connected";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_NE(std::string(prmException.GetText()).find("Oracle call interface backend is not available"),
                  std::string::npos)
            << prmException.GetText();
    }
}
