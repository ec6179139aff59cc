// A fault sweep through the library's main paths on the stand-ins: connect, a select with its
// fetches, an insert and the commit, with the Nth connection, statement, fetch, commit and rollback
// failing once, for every N the paths reach. Each failure comes out as an SQLException or a false
// commit, never as a crash, and a fresh connection finds the row written exactly when the commit
// answered true.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"

namespace
{
using sqltest::DataSource;

struct SweepCase
{
    DataSource source;
    std::string kind;
};

void PrintTo(const SweepCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << prmCase.source.label << "/" << prmCase.kind;
}

std::vector<SweepCase> SweepCases()
{
    std::vector<SweepCase> casesV;
    for (const char* product : {"sqlserver", "informix", "oracle"})
    {
        for (const char* kind : {"connect", "statement", "fetch", "commit", "rollback"})
        {
            casesV.push_back({sqltest::StandinSource(product), kind});
        }
    }
    return casesV;
}

int CountRows(DatabaseConnection& prmConnection, int prmId)
{
    SQLSelect select(&prmConnection);
    int count = -1;
    int countIfNull = -1;
    select.BindColumn("COUNT(*)", &count, &countIfNull);
    select.AddTable(WQString("sweep"));
    select.WhereClause() << "id = " << prmId;
    select.Execute();
    EXPECT_TRUE(select.Fetch());
    return count;
}

class LibraryFaultSweepTest : public ::testing::TestWithParam<SweepCase>
{
protected:
    void SetUp() override { WQ_REQUIRE_ODBC(); }

    // The library's main paths: answers whether the commit said the row was kept.
    static bool MainPaths(const DataSource& prmSource, const std::string& prmDatabase)
    {
        std::unique_ptr<DatabaseConnection> connectionP = sqltest::Connect(prmSource, prmDatabase);
        SQLSelect select(connectionP.get());
        int id = 0;
        const int idIfNull = -1;
        char name[21] = {};
        select.BindColumn("id", &id, &idIfNull);
        select.BindColumn("name", name, sizeof name);
        select.AddTable(WQString("sweep"));
        select.Execute();
        int rows = 0;
        while (select.Fetch())
        {
            ++rows;
        }
        EXPECT_EQ(rows, 2);

        SQLInsert insert(connectionP.get());
        insert.AddTable(WQString("sweep"));
        int newId = 3;
        insert.BindAssign("id", &newId);
        insert.Assign("name", "c");
        insert.Execute();
        return connectionP->Commit();
    }
};
} // namespace

TEST_P(LibraryFaultSweepTest, EveryFailureIsRaisedAndTheCommitDecidesWhatStays)
{
    const DataSource& source = GetParam().source;
    const std::string& kind = GetParam().kind;
    constexpr int kMostEvents = 100;
    int nth = 1;
    for (; nth <= kMostEvents; ++nth)
    {
        SCOPED_TRACE(kind + " #" + std::to_string(nth));
        const std::string database = sqltest::FreshDatabase(source);
        {
            std::unique_ptr<DatabaseConnection> setUpP = sqltest::Connect(source, database);
            sqltest::Run(*setUpP, "CREATE TABLE sweep (id INTEGER, name VARCHAR(20))");
            sqltest::Run(*setUpP, "INSERT INTO sweep (id, name) VALUES (1, 'a')");
            sqltest::Run(*setUpP, "INSERT INTO sweep (id, name) VALUES (2, 'b')");
        }
        wqstandin::Fault fault;
        fault.kind = kind;
        fault.nth = nth;
        fault.native = kind == "connect" ? 18456 : 1205;
        fault.sqlState = kind == "connect" ? "08001" : "40001";
        fault.message = "scripted " + kind + " failure";
        wqstandin::AddFault(database, fault);

        bool committed = false;
        try
        {
            committed = MainPaths(source, database);
        }
        catch (const SQLException& prmError)
        {
            EXPECT_NE(std::string(prmError.GetText()).find(fault.message), std::string::npos)
                << prmError.GetText();
        }
        const bool fired = wqstandin::ListFaults(database).empty();
        wqstandin::ClearFaults(database);

        std::unique_ptr<DatabaseConnection> checkP = sqltest::Connect(source, database);
        EXPECT_EQ(CountRows(*checkP, 3), committed ? 1 : 0);
        EXPECT_EQ(CountRows(*checkP, 1), 1);
        if (!fired)
        {
            break;
        }
    }
    EXPECT_LE(nth, kMostEvents);
    if (kind != "rollback")
    {
        EXPECT_GT(nth, 1) << "no " << kind << " on the main paths";
    }
}

INSTANTIATE_TEST_SUITE_P(Standins, LibraryFaultSweepTest, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& prmInfo)
                         { return prmInfo.param.source.label + "_" + prmInfo.param.kind; });
