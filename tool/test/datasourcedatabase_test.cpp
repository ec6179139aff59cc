// A run without db: works on the database that the data source names: the stand-in driver reads its
// DSN's Database when the connection string has no DATABASE= at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "toolprocess.h"
#include "wqstandin.h"

namespace
{
struct DsnCase
{
    const char* product;
    std::vector<std::string> schema; // a disabled constraint
    const char* stillDisabled;       // its name while it is disabled
};

const DsnCase kCases[] = {
    {"sqlserver",
     {"create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
      "ALTER TABLE customer NOCHECK CONSTRAINT ALL"},
     "select name from sys.check_constraints where is_disabled = 1"},
    {"informix",
     {"create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
      "ck_credit)",
      "set constraints ck_credit disabled"},
     "select name from sysobjstate where objtype = 'C' and state <> 'E'"},
};

class DataSourceDatabaseTest : public ::testing::TestWithParam<DsnCase>
{
};
} // namespace

TEST_P(DataSourceDatabaseTest, RunWithoutDbEnablesTheDataSourcesDatabase)
{
    const char* sysIniP = std::getenv("ODBCSYSINI");
    if (sysIniP == nullptr || std::getenv("ODBCINI") == nullptr)
    {
        GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
    }
    const DsnCase& dsn = GetParam();
    // The file that the data source's Database= names (scripts/with-services).
    const std::string database = std::string(sysIniP) + "/standin-" + dsn.product + ".db";
    for (const std::string& file : wqstandin::DatabaseFiles(database))
    {
        std::filesystem::remove(file);
    }
    wqstandin::Product product = wqstandin::Product::SqlServer;
    ASSERT_TRUE(wqstandin::ParseProduct(dsn.product, product));
    wqstandin::CreateDatabase(database, product);
    {
        auto sessionP = wqstandin::Session::Open(database, "u", "p");
        for (const std::string& text : dsn.schema)
        {
            sessionP->Run(text);
        }
        ASSERT_FALSE(sessionP->Run(dsn.stillDisabled).empty());
    }
    const std::string out = std::string(sysIniP) + "/dsn-" + dsn.product + ".out";
    const tooltest::ToolProcess run =
        tooltest::RunToolProgram({"./enableconstraints", "user:u", "psw:p",
                                  std::string("dsn:wq_") + dsn.product, std::string("dbtype:") + dsn.product},
                                 {}, out);
    EXPECT_EQ(run.status, 0) << run.out;
    auto sessionP = wqstandin::Session::Open(database, "u", "p");
    EXPECT_TRUE(sessionP->Run(dsn.stillDisabled).empty()) << run.out;
    sessionP.reset();
    for (const std::string& file : wqstandin::DatabaseFiles(database))
    {
        std::filesystem::remove(file);
    }
    std::filesystem::remove(out);
}

INSTANTIATE_TEST_SUITE_P(Products, DataSourceDatabaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DsnCase>& prmInfo)
                         { return prmInfo.param.product; });
