// The maintenance tool on Oracle, end to end (the real enableconstraints, no dbtype:, our call
// interface library found on LD_LIBRARY_PATH), and the loader's choice of library and its failures,
// each in a process of its own. The library's constraint operations on Oracle are tested beside the
// backend (sql/oracle/test/oracle_constraints_test.cpp). The test program
// starts itself again with our call interface library on the library search path (sql/test/main.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "messagelib.h"
#include "oracletestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "toolprocess.h"
#include "wqstandintest.h"

using oratest::CONSTRAINT_STATES;
using oratest::OracleTest;

namespace
{
// The schema of the tests: a check, a primary key, a unique key and two foreign keys, all disabled
// but the primary keys.
const std::vector<std::string> SCHEMA = {
    "CREATE TABLE customers (id NUMBER(10) CONSTRAINT pk_customers PRIMARY KEY, code VARCHAR2(8) CONSTRAINT "
    "uq_code UNIQUE, age NUMBER(3) CONSTRAINT ck_age CHECK (age > 0))",
    "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT "
    "fk_customer REFERENCES customers(id), cust_code VARCHAR2(8) CONSTRAINT fk_code REFERENCES "
    "customers(code))",
    "INSERT INTO customers (id, code, age) VALUES (1, 'A', 30)",
    "INSERT INTO orders (id, cust_id, cust_code) VALUES (10, 1, 'A')",
    "ALTER TABLE orders DISABLE CONSTRAINT fk_customer",
    "ALTER TABLE orders DISABLE CONSTRAINT fk_code",
    "ALTER TABLE customers DISABLE CONSTRAINT ck_age",
    "ALTER TABLE customers DISABLE CONSTRAINT uq_code CASCADE"};

// Runs the tool from its build directory with the environment given (the test program runs without
// SCHEDORAVERSION); answers what it wrote to both streams.
std::string Tool(const tooltest::Environment& prmEnvironment, const std::string& prmDatabase, int& prmStatus)
{
    tooltest::Environment env{{"MSGLIBINI", WQ_TEST_MSGFILE_INI}};
    env.insert(env.end(), prmEnvironment.begin(), prmEnvironment.end());
    const std::string output = sqltest::TestDirectory() + "/tool.out";
    const tooltest::ToolProcess run = tooltest::RunToolProgram(
        {WQ_TOOL_DIR "/enableconstraints", "user:scott", "psw:tiger", "dsn:" + prmDatabase}, env, output);
    prmStatus = run.status;
    return run.out;
}

tooltest::Environment Libraries(const std::string& prmDirectory, const std::string& prmVersion = "")
{
    tooltest::Environment env{{"LD_LIBRARY_PATH", prmDirectory}};
    if (!prmVersion.empty())
    {
        env.push_back({"SCHEDORAVERSION", prmVersion});
    }
    return env;
}

std::string Connected(const std::string& prmDatabase)
{
    return std::string(CatalogueText(226002, prmDatabase.c_str(), "scott")) +
           std::string(CatalogueText(226001)) + "\n";
}
} // namespace

TEST_F(OracleTest, ToolEnablesEveryDisabledConstraintInTypeOrder)
{
    Setup(SCHEMA);
    // Without the foreign key on the unique key, every constraint can be enabled.
    Setup({"ALTER TABLE orders DROP CONSTRAINT fk_code"});
    int status = -1;
    std::string output = Tool(Libraries(WQ_OCI_DIR), dbPath_, status);
    EXPECT_EQ(status, 0) << output;
    // The connection and its sequence connection each report their log-on.
    EXPECT_EQ(output, Connected(dbPath_) + Connected(dbPath_));
    EXPECT_EQ(
        Journal(),
        (std::vector<std::string>{
            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'",
            "ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'", "ALTER SESSION SET NLS_SORT=BINARY",
            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'",
            "ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'", "ALTER SESSION SET NLS_SORT=BINARY",
            "SELECT constraint_name,table_name,status FROM user_constraints WHERE constraint_type in "
            "('C','U','P','R')  ORDER BY  constraint_type ",
            "alter table CUSTOMERS enable constraint CK_AGE",
            "alter table ORDERS enable constraint FK_CUSTOMER",
            "alter table CUSTOMERS enable constraint UQ_CODE",
            // After the commit the tool reads what stays disabled.
            "SELECT table_name,constraint_name FROM user_constraints WHERE constraint_type in "
            "('C','U','P','R') "
            "AND status = 'DISABLED' ORDER BY table_name, constraint_name"}));
    EXPECT_EQ(Query(CONSTRAINT_STATES),
              (std::vector<std::string>{"CK_AGE|ENABLED", "FK_CUSTOMER|ENABLED", "PK_CUSTOMERS|ENABLED",
                                        "PK_ORDERS|ENABLED", "UQ_CODE|ENABLED"}));
}

TEST_F(OracleTest, ToolStopsAtARefusedForeignKeyAndPrintsTheServerText)
{
    Setup(SCHEMA);
    Setup({"ALTER TABLE orders DROP CONSTRAINT fk_customer"});
    int status = -1;
    std::string output = Tool(Libraries(WQ_OCI_DIR), dbPath_, status);
    EXPECT_EQ(status, 0) << output;
    // The foreign key on the still disabled unique key comes first ("R" before "U") and is refused;
    // no statement runs after it, only the read of what stays disabled.
    std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[journal.size() - 3], "alter table CUSTOMERS enable constraint CK_AGE");
    EXPECT_EQ(journal[journal.size() - 2], "alter table ORDERS enable constraint FK_CODE");
    EXPECT_EQ(journal.back().rfind("SELECT table_name,constraint_name FROM user_constraints", 0), 0u);
    std::string banner = Connected(dbPath_) + Connected(dbPath_);
    ASSERT_EQ(output.compare(0, banner.size(), banner), 0) << output;
    std::string reported = output.substr(banner.size());
    EXPECT_EQ(reported.rfind("ORA-", 0), 0u) << reported;
    EXPECT_NE(reported.find("\nSQLStatement: alter table ORDERS enable constraint FK_CODE"),
              std::string::npos)
        << reported;
    EXPECT_EQ(Query(CONSTRAINT_STATES),
              (std::vector<std::string>{"CK_AGE|ENABLED", "FK_CODE|DISABLED", "PK_CUSTOMERS|ENABLED",
                                        "PK_ORDERS|ENABLED", "UQ_CODE|DISABLED"}));
}

// ---- the loader, in processes of their own

class OracleLoaderTest : public OracleTest
{
protected:
    // A directory holding only the library of SCHEDORAVERSION=8 under its name.
    std::string OnlyVersion8()
    {
        std::string dir = sqltest::TestDirectory() + "/only8";
        std::filesystem::create_directories(dir);
        std::error_code ignored;
        std::filesystem::create_symlink(std::string(WQ_OCI_DIR) + "/liboci.so", dir + "/liboci.so", ignored);
        return dir;
    }
};

TEST_F(OracleLoaderTest, LibraryWithoutOexnIsRefusedNamingTheEntryPoint)
{
    int status = -1;
    std::string output = Tool(Libraries(WQ_OCI_NOOEXN_DIR), dbPath_, status);
    EXPECT_NE(output.find(std::string(CatalogueText(226013)) + " : oexn"), std::string::npos) << output;
    EXPECT_EQ(output.find(CatalogueText(226002, dbPath_.c_str(), "scott")), std::string::npos) << output;
    EXPECT_EQ(JournalCount("connect"), 0);
}

TEST_F(OracleLoaderTest, MissingLibraryIsRefusedWithTheVersionValue)
{
    std::string empty = sqltest::TestDirectory() + "/empty";
    std::filesystem::create_directories(empty);
    struct Case
    {
        tooltest::Environment environment;
        std::string expected;
    };
    // The tool's line with the catalogue's text and the variable, then the file looked for, the
    // loader's reason and where it looked.
    const std::string text = "enableconstraints: " + std::string(CatalogueText(226012));
    const auto reason = [](const std::string& prmFile, const std::string& prmPath)
    {
        return "\nenableconstraints: the client library " + prmFile + " could not be loaded: " + prmFile +
               ": cannot open shared object file: No such file or directory; LD_LIBRARY_PATH is " + prmPath +
               "\n";
    };
    const Case cases[] = {
        {Libraries(empty), text + " : " + reason("libociw32.so", empty)},
        {Libraries(empty, "8"), text + " : 8" + reason("liboci.so", empty)},
        // Only liboci.so is there: version 7, 8.0 or none look for libociw32.so.
        {Libraries(OnlyVersion8(), "7"), text + " : 7" + reason("libociw32.so", OnlyVersion8())},
        {Libraries(OnlyVersion8(), "8.0"), text + " : 8.0" + reason("libociw32.so", OnlyVersion8())},
        {Libraries(OnlyVersion8()), text + " : " + reason("libociw32.so", OnlyVersion8())},
    };
    for (const Case& c : cases)
    {
        int status = -1;
        std::string output = Tool(c.environment, dbPath_, status);
        EXPECT_EQ(output, c.expected) << ::testing::PrintToString(c.environment);
    }
    EXPECT_EQ(JournalCount("connect"), 0);
}

TEST_F(OracleLoaderTest, VersionEightLoadsItsOwnLibrary)
{
    Setup({"CREATE TABLE t (a NUMBER(10))"});
    int status = -1;
    std::string output = Tool(Libraries(OnlyVersion8(), "8"), dbPath_, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, Connected(dbPath_) + Connected(dbPath_));
    EXPECT_EQ(JournalCount("connect"), 2);
}
