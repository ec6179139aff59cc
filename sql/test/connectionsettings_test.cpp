// The connection keys read from a command line, and a connection made from the arguments.
#include "connectionsettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqltestsupport.h"
#include "wqstandin.h"

namespace
{
ConnectionSettings Parse(std::vector<const char*> prmArguments)
{
    prmArguments.insert(prmArguments.begin(), "enableconstraints");
    return ParseConnectionArguments(static_cast<int>(prmArguments.size()), prmArguments.data());
}

struct SettingsCase
{
    std::vector<const char*> arguments;
    const char* user;
    const char* password;
    const char* dataSource;
    const char* database;
    const char* databaseType;
    BackendChoice backend;
};

// Test names show the command line.
void PrintTo(const SettingsCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << "[";
    for (std::size_t i = 0; i < prmCase.arguments.size(); ++i)
    {
        *prmStreamP << (i > 0 ? " " : "") << prmCase.arguments[i];
    }
    *prmStreamP << "]";
}

class ParseConnectionArgumentsTest : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(ParseConnectionArgumentsTest, ReadsSettings)
{
    const SettingsCase& c = GetParam();
    const ConnectionSettings s = Parse(c.arguments);
    EXPECT_EQ(s.userName, c.user);
    EXPECT_EQ(s.password, c.password);
    EXPECT_EQ(s.dataSource, c.dataSource);
    EXPECT_EQ(s.database, c.database);
    EXPECT_EQ(s.databaseType, c.databaseType);
    EXPECT_EQ(s.backendChoice, c.backend);
}

const BackendChoice Oracle = BackendChoice::OracleCallInterface;
const BackendChoice Odbc = BackendChoice::Odbc;
const BackendChoice Unchanged = BackendChoice::Unchanged;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseConnectionArgumentsTest,
    ::testing::Values(
        SettingsCase{{}, "", "", "", "", "", Oracle},
        // Values are lower-cased, but a password keeps its case.
        SettingsCase{{"USER:Scott", "psw:TiGer"}, "scott", "TiGer", "", "", "", Oracle},
        SettingsCase{{"PSW:MiXed", "user:A"}, "a", "MiXed", "", "", "", Oracle},
        SettingsCase{{"user:Scott/TiGer@Prod"}, "scott/TiGer@prod", "scott/TiGer@prod", "", "", "", Oracle},
        SettingsCase{{"user:Scott/TiGer"}, "scott/TiGer", "scott/TiGer", "", "", "", Oracle},
        // A key is found anywhere in an argument, and runs to its end.
        SettingsCase{{"x=user:a"}, "a", "a", "", "", "", Oracle},
        SettingsCase{{"user:a,psw:b"}, "a,psw:b", "b", "", "", "", Oracle},
        // A later argument replaces an earlier value.
        SettingsCase{{"user:a", "user:b"}, "b", "b", "", "", "", Oracle},
        SettingsCase{{"user:a", "dsn:Sales_DSN", "db:sales"}, "a", "a", "sales_dsn", "sales", "", Oracle},
        // "db:" is not found inside "dbtype:".
        SettingsCase{{"dbtype:oracle"}, "", "", "", "", "ORACLE", Oracle},
        SettingsCase{{"dbtype:sqlserver"}, "", "", "", "", "SQLSERVER", Odbc},
        SettingsCase{{"dbtype:Informix"}, "", "", "", "", "INFORMIX", Odbc},
        SettingsCase{{"dbtype:oracle8"}, "", "", "", "", "ORACLE8", Oracle},
        SettingsCase{{"dbtype:db2"}, "", "", "", "", "DB2", Unchanged},
        SettingsCase{{"dbtype:PostgreSQL"}, "", "", "", "", "POSTGRESQL", Odbc},
        SettingsCase{{"dbtype:postgres"}, "", "", "", "", "POSTGRES", Odbc},
        SettingsCase{{"dbtype:pg"}, "", "", "", "", "PG", Unchanged},
        SettingsCase{{"dbtype:sqlserver2000"}, "", "", "", "", "SQLSERVER2000", Unchanged},
        // Arguments without a key are ignored.
        SettingsCase{{"-v", "hello", "user:u"}, "u", "u", "", "", "", Oracle}));

TEST(ConnectionSettingsTest, SaysWhenThePasswordIsTheUserName)
{
    EXPECT_TRUE(Parse({"user:a"}).passwordFromUserName);
    EXPECT_TRUE(Parse({"user:a", "psw:"}).passwordFromUserName);
    EXPECT_FALSE(Parse({"user:a", "psw:a"}).passwordFromUserName);
}

// A password may stand inside another key's value: what is shown of every value hides the bytes
// any password was read from, and nothing else.
TEST(ConnectionSettingsTest, ShownValuesHideEveryPasswordText)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* password;
        ShownSettings shown;
    };
    const Case cases[] = {
        {{"dbtype:xpsw:Secret99"}, "Secret99", {"", "", "", "XPSW:********"}},
        {{"user:a,psw:b"}, "b", {"a,psw:*", "", "", ""}},
        {{"user:u", "dsn:wq_x psw:Secret"}, "Secret", {"u", "wq_x psw:******", "", ""}},
        // The data source lies inside the password.
        {{"user:u", "psw:xdsn:foo"}, "xdsn:foo", {"u", "***", "", ""}},
        {{"user:a/b@c,psw:d"}, "d", {"a/*@c,psw:*", "", "", ""}},
        {{"dsn:h user:u/Pw@h2"}, "u/Pw@h2", {"u/**@h2", "h user:u/**@h2", "", ""}},
        {{"user:U", "dsn:S", "db:Sales", "dbtype:Informix"}, "u", {"u", "s", "sales", "INFORMIX"}},
        // A password replaced by a later one still hides where it was written.
        {{"db:dpsw:First", "psw:second"}, "second", {"", "", "dpsw:*****", ""}},
    };
    for (const Case& c : cases)
    {
        const ConnectionSettings s = Parse(c.arguments);
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(s.password, c.password);
        EXPECT_EQ(s.shown.userName, c.shown.userName);
        EXPECT_EQ(s.shown.dataSource, c.shown.dataSource);
        EXPECT_EQ(s.shown.database, c.shown.database);
        EXPECT_EQ(s.shown.databaseType, c.shown.databaseType);
    }
}

TEST(OracleLogonTest, TakesAUserValueApartUnlessTheOtherSettingsGiveThePart)
{
    struct Case
    {
        const char* user;
        const char* password;
        bool passwordGiven;
        const char* dataSource;
        OracleLogonParts logon;
    };
    const Case cases[] = {
        {"scott/TiGer@prod", "scott/TiGer@prod", false, "", {"scott", "TiGer", "prod"}},
        {"scott/TiGer", "scott/TiGer", false, "prod", {"scott", "TiGer", "prod"}},
        {"scott/TiGer@prod", "scott/TiGer@prod", false, "test", {"scott", "TiGer", "test"}},
        {"scott/TiGer@prod", "Other", true, "", {"scott", "Other", "prod"}},
        {"scott/@prod", "scott/@prod", false, "", {"scott", "", "prod"}},
        {"scott", "scott", false, "prod", {"scott", "scott", "prod"}},
        {"scott@prod", "scott@prod", false, "", {"scott@prod", "scott@prod", ""}},
    };
    for (const Case& c : cases)
    {
        const OracleLogonParts logon = OracleLogon(c.user, c.password, c.passwordGiven, c.dataSource);
        EXPECT_EQ(logon.user, c.logon.user) << c.user;
        EXPECT_EQ(logon.password, c.logon.password) << c.user;
        EXPECT_EQ(logon.host, c.logon.host) << c.user;
    }
}

TEST(UserNameForDisplayTest, DropsThePasswordOfANamePasswordHostValue)
{
    const std::pair<const char*, const char*> cases[] = {
        {"scott", "scott"},
        {"scott/tiger@prod", "scott@prod"},
        {"scott/tiger", "scott"},
        {"scott/@prod", "scott@prod"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UserNameForDisplay(c.first), c.second) << c.first;
    }
    EXPECT_EQ(UserNameForDisplay(nullptr), "");
}

// A stand-in SQL Server database with a login whose password has capitals, in a directory whose
// path is lower case (the other values of a command line are read in lower case).
class ConnectFromArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        directory_ = "/tmp/wqsettings-" + std::to_string(::getpid());
        std::filesystem::create_directories(directory_);
        database_ = directory_ + "/login.db";
        wqstandin::CreateDatabase(database_, wqstandin::Product::SqlServer);
        wqstandin::AddLogin(database_, "scott", "TiGer");
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string directory_;
    std::string database_;
};

TEST_F(ConnectFromArgumentsTest, LogsOnWithThePasswordAsGivenAndOnlyReadsTheArguments)
{
    WQ_REQUIRE_ODBC();
    const std::string databaseArgument = "db:" + database_;
    // Literal strings: writing to them would crash.
    const char* const argv[] = {
        "prog", "user:Scott", "psw:TiGer", "dsn:wq_sqlserver", databaseArgument.c_str(), "dbtype:SQLServer"};
    DatabaseConnection connection(false, SQL_BACKEND_ORACLE, true);
    connection.ConnectFromArguments(6, argv);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetBackendIndex(), SQL_BACKEND_ODBC);
    EXPECT_STREQ(argv[2], "psw:TiGer");

    const char* const wrongCase[] = {
        "prog", "user:scott", "psw:tiger", "dsn:wq_sqlserver", databaseArgument.c_str(), "dbtype:sqlserver"};
    DatabaseConnection refused(false, SQL_BACKEND_ORACLE, true);
    EXPECT_THROW(refused.ConnectFromArguments(6, wrongCase), SQLException);
}
} // namespace
