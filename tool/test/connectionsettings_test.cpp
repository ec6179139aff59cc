/*
 * Checks how a command line becomes connection settings, with one table row per command line. Each
 * row passes through Parse, which builds an argv-like array for ParseConnectionArguments, and the
 * single test body compares all six resulting settings with the row. The rows pin down key
 * matching, defaults, replacement by later arguments and the choice of backend from the database
 * type.
 */
#include "connectionsettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
// Takes the vector by value, so the program name can be put in front without changing the test's
// row. The row's arguments then start at index 1, as in a real argv.
ConnectionSettings Parse(std::vector<const char*> prmArguments)
{
    prmArguments.insert(prmArguments.begin(), "enableconstraints");
    return ParseConnectionArguments(static_cast<int>(prmArguments.size()), prmArguments.data());
}

// Rows are filled by position, so the order of these fields matters. PrintTo has to stay in the
// same namespace as this type for GoogleTest to find it.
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
        *prmStreamP << (i > 0 ? " " : "") << prmCase.arguments[i];
    *prmStreamP << "]";
}

class ParseConnectionArgumentsTest : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(ParseConnectionArgumentsTest, ReadsSettings)
{
    const SettingsCase& c = GetParam();
    const ConnectionSettings s = Parse(c.arguments);
    // EXPECT, not ASSERT, lets one failing row show every setting that differs.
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

// With no password given, the user name stands in for it, so "user:a" expects "a" twice. An
// unknown type keeps its upper-case name but yields Unchanged: "oracle8" still selects Oracle,
// while "sqlserver2000" does not select Odbc.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseConnectionArgumentsTest,
    ::testing::Values(
        SettingsCase{{}, "", "", "", "", "", Oracle},
        // Everything is lower-cased, the password included.
        SettingsCase{{"USER:Scott", "psw:TiGer"}, "scott", "tiger", "", "", "", Oracle},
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
        SettingsCase{{"dbtype:sqlserver2000"}, "", "", "", "", "SQLSERVER2000", Unchanged},
        // Arguments without a key are ignored.
        SettingsCase{{"-v", "hello", "user:u"}, "u", "u", "", "", "", Oracle}));
} // namespace
