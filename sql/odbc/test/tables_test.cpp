// Table locking, emptying and switching foreign keys off with repeated attempts, through ODBC on the
// stand-in products: the statements each product is sent (read from the stand-in's journal), and what
// only one product does (Informix's counts and lock retries, SQL Server's single attempt). The pauses
// between attempts are counted by a recorder put in place of the sleep. What every product does is
// the schema operations suite's (sql/test/schemaoperations_test.cpp).
#include <algorithm>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"

using sqltest::DataSource;

namespace
{
class TablesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        itsSecondP.reset();
        itsConnectionP.reset();
    }

    void Open(const DataSource& prmSource)
    {
        itsSecondP.reset();
        itsConnectionP.reset();
        itsSource = prmSource;
        itsDatabase = sqltest::FreshDatabase(itsSource);
        itsConnectionP = sqltest::Connect(itsSource, itsDatabase);
    }

    void Open(const std::string& prmProduct) { Open(sqltest::StandinSource(prmProduct)); }

    // A second connection on the same database, for the other side of a lock.
    DatabaseConnection& Second()
    {
        if (itsSecondP == nullptr)
        {
            itsSecondP = sqltest::Connect(itsSource, itsDatabase, false);
        }
        return *itsSecondP;
    }

    void Run(const std::string& prmText) { sqltest::Run(*itsConnectionP, prmText); }

    // Runs a statement on a connection without committing: its locks stay.
    static void RunOpen(DatabaseConnection& prmConnection, const std::string& prmText)
    {
        SQLStatement statement(&prmConnection);
        statement << prmText.c_str();
        statement.Execute();
    }

    int Count(const std::string& prmTable)
    {
        SQLSelect select(itsConnectionP.get());
        int count = -1;
        const int countIfNull = -1;
        select.BindColumn("COUNT(*)", &count, &countIfNull);
        select.AddTable(WQString(prmTable));
        select.Execute();
        EXPECT_TRUE(select.Fetch());
        return count;
    }

    std::string InformixState(const std::string& prmName)
    {
        return sqltest::InformixState(*itsConnectionP, prmName);
    }

    std::vector<std::string> Journal() { return sqltest::Journal(itsDatabase); }
    void ClearJournal() { sqltest::ClearJournal(itsDatabase); }

    void Fault(const std::string& prmKind, const std::string& prmPattern, int prmNative, int prmTimes)
    {
        sqltest::AddFault(itsDatabase, prmKind, prmPattern, prmNative, "scripted failure", prmTimes);
    }

    void ExpectHookUntouched() const { itsRecorder.ExpectHookUntouched(); }

    // Informix: customer <- orders (fk_cust), orders <- lines (fk_line), orders <- orders (fk_parent).
    void CreateInformixOrders()
    {
        Run("create table customer (id integer primary key, name char(30))");
        Run("create table orders (id integer primary key, cust_id integer references customer(id) constraint "
            "fk_cust, parent integer references orders(id) constraint fk_parent, qty integer)");
        Run("create table lines (id integer, ord integer references orders(id) constraint fk_line)");
    }

    sqltest::SchemaPauseRecorder itsRecorder;
    DataSource itsSource;
    std::string itsDatabase;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
    std::unique_ptr<DatabaseConnection> itsSecondP;
};

} // namespace

TEST_F(TablesTest, LockTableWritesTheNameInLowerCase)
{
    WQ_REQUIRE_ODBC();
    // What a second connection then meets is the behaviour suite's (LockedTableHoldsOtherConnections...).
    using Sent = std::pair<const char*, const char*>; // product, statement
    // Oracle behind ODBC: without NOWAIT.
    for (const Sent& sent : {Sent{"informix", "lock table orders in exclusive mode"},
                             Sent{"sqlserver", "select * from orders (updlock)"},
                             Sent{"oracle", "lock table orders in exclusive mode"}})
    {
        SCOPED_TRACE(sent.first);
        Open(sent.first);
        Run("create table orders (id integer, qty integer)");
        ClearJournal();
        SQLStatement statement(itsConnectionP.get());
        EXPECT_TRUE(statement.LockTable("Orders"));
        EXPECT_EQ(Journal(), (std::vector<std::string>{sent.second}));
        EXPECT_TRUE(itsConnectionP->Commit());
    }
}

TEST_F(TablesTest, InformixRetryOrderQueriesAndStatements)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    CreateInformixOrders();
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("ORDERS", 3));
    // Constraints of other tables referring to orders first (fk_line, and the self-reference), then
    // the table's own foreign keys (fk_cust and the self-reference again).
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0],
              "SELECT constrname FROM sysconstraints WHERE constrid in (select constrid from "
              "sysreferences where ptabid = (select tabid from systables where tabname= 'orders'))");
    EXPECT_EQ(journal[1],
              "SELECT constrname FROM sysconstraints WHERE  tabid = (select tabid from systables  "
              "where tabname = 'orders') AND constrtype='R'");
    std::vector<std::string> referring{journal[2], journal[3]};
    std::sort(referring.begin(), referring.end());
    EXPECT_EQ(referring, (std::vector<std::string>{"set constraints fk_line disabled",
                                                   "set constraints fk_parent disabled"}));
    std::vector<std::string> own{journal[4], journal[5]};
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"set constraints fk_cust disabled",
                                             "set constraints fk_parent disabled"}));
    EXPECT_EQ(InformixState("fk_cust"), "D");
    EXPECT_EQ(InformixState("fk_line"), "D");
    EXPECT_TRUE(itsRecorder.pausesV.empty());
    ExpectHookUntouched();

    // Nothing to switch: the result is false on this backend, and no attempt means no statement.
    ClearJournal();
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("customer_none", 3));
    EXPECT_EQ(Journal().size(), 2u);
    ClearJournal();
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 0));
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", -1));
    EXPECT_EQ(Journal().size(), 4u) << "the two queries of each call only";
}

TEST_F(TablesTest, InformixRetrySucceedsOnceAnotherConnectionReleasesItsLock)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    Run("create table customer (id integer primary key, name char(30))");
    Run("create table orders (id integer primary key, cust_id integer references customer(id) constraint "
        "fk_cust)");
    // The other connection holds the table until its transaction ends, at the second pause.
    RunOpen(Second(), "lock table orders in exclusive mode");
    // The lock holds the statement off, as on the product.
    try
    {
        RunOpen(*itsConnectionP, "set constraints fk_cust enabled");
        ADD_FAILURE() << "a constraint statement ran on a table that another connection holds";
    }
    catch (const SQLException& e)
    {
        EXPECT_EQ(e.GetNativeCode(), -244);
    }
    itsRecorder.hookCalls = 0;
    itsRecorder.onPause = [this](unsigned)
    {
        if (itsRecorder.pausesV.size() == 2)
        {
            (void)Second().Commit();
        }
    };
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("orders", 3));
    EXPECT_EQ(itsRecorder.pausesV, (std::vector<unsigned>{5000, 5000}));
    EXPECT_EQ(Journal().size(), 5u) << "two queries, three attempts";
    EXPECT_EQ(InformixState("fk_cust"), "D");
    ExpectHookUntouched();
}

TEST_F(TablesTest, InformixRetryReportsTheLastAttemptAndGoesOnAfterAFailingQuery)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    CreateInformixOrders();

    // The first query fails: shown, and the table's own foreign keys are still switched off.
    Fault("statement", "sysreferences", -206, 1);
    // Every attempt fails: each failure is followed by a pause.
    Fault("statement", "set constraints", -244, 10);
    ClearJournal();
    SQLStatement statement(itsConnectionP.get());
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 2));
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 2u + 2u * 2u) << "two queries, two names with two attempts each";
    EXPECT_NE(journal[1].find("constrtype='R'"), std::string::npos);
    EXPECT_EQ(itsRecorder.pausesV, (std::vector<unsigned>(4, 5000)));
    EXPECT_EQ(InformixState("fk_cust"), "E");
    ExpectHookUntouched();
}

TEST_F(TablesTest, SqlServerRetrySwitchesTheWholeTableAndBracketsANameThatIsNotOrdinary)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    Run("create table customer (id int primary key, name varchar(30))");
    Run("create table Orders (id int primary key, cust_id int constraint fk_cust references customer(id))");
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("Orders", 5));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ALTER TABLE Orders NOCHECK CONSTRAINT ALL"}));
    EXPECT_TRUE(itsRecorder.pausesV.empty());

    ClearJournal();
    (void)statement.DisableTableForeignKeysRetry("Orders]; drop table customer --", 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "ALTER TABLE [Orders]]; drop table customer --] NOCHECK CONSTRAINT ALL"}));
    EXPECT_EQ(Count("customer"), 0);
    ExpectHookUntouched();
}

TEST_F(TablesTest, InformixEmptyTableCountsDeletesAndCountsOnTheInvokingHandle)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    Run("create table orders (id integer, qty integer)");
    Run("insert into orders (id, qty) values (1, 5)");
    Run("insert into orders (id, qty) values (2, 6)");
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    statement << "select id from orders";
    EXPECT_TRUE(statement.EmptyTable("Orders"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"select count(*) from orders where 1=1",
                                                   "delete from orders where 1=1",
                                                   "select count(*) from orders where 1=1"}));
    EXPECT_EQ(Count("orders"), 0);
    // The invoking statement keeps its own text, and its handle serves it afterwards.
    EXPECT_EQ(statement.GetText(), "select id from orders");
    statement.Execute();

    // Already empty: no delete.
    ClearJournal();
    EXPECT_TRUE(statement.EmptyTable("orders"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"select count(*) from orders where 1=1",
                                                   "select count(*) from orders where 1=1"}));
    EXPECT_TRUE(itsRecorder.pausesV.empty());
}

TEST_F(TablesTest, InformixEmptyTableRetriesAFailingFetchAndAnswersFalseWhileRowsStay)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    Run("create table orders (id integer, qty integer)");
    Run("insert into orders (id, qty) values (1, 5)");

    // One failing fetch of the first count: a short pause, then the count is read.
    Fault("fetch", "count(*)", -244, 1);
    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.EmptyTable("orders"));
    EXPECT_EQ(itsRecorder.pausesV, (std::vector<unsigned>{3}));
    EXPECT_EQ(Count("orders"), 0);

    // Another connection holds the table with uncommitted work: the delete fails, rows stay.
    Run("insert into orders (id, qty) values (2, 6)");
    RunOpen(Second(), "update orders set qty = 7 where id = 2");
    ClearJournal();
    itsRecorder.pausesV.clear();
    EXPECT_FALSE(statement.EmptyTable("orders"));
    std::vector<std::string> journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "delete from orders where 1=1"), 1);
    EXPECT_EQ(Count("orders"), 1);

    // Every fetch of both counts fails: no delete, and the answer is false.
    EXPECT_TRUE(Second().Rollback());
    Fault("fetch", "count(*)", -244, 6);
    ClearJournal();
    itsRecorder.pausesV.clear();
    EXPECT_FALSE(statement.EmptyTable("orders"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"select count(*) from orders where 1=1",
                                                   "select count(*) from orders where 1=1"}));
    EXPECT_EQ(itsRecorder.pausesV, (std::vector<unsigned>(4, 3)));
    EXPECT_EQ(Count("orders"), 1);
}

TEST_F(TablesTest, NamesThatCannotBeWrittenAnswerFalseAndSendNothing)
{
    WQ_REQUIRE_ODBC();
    for (const char* product : {"informix", "sqlserver"})
    {
        SCOPED_TRACE(product);
        Open(product);
        Run("create table orders (id integer)");
        ClearJournal();
        SQLStatement statement(itsConnectionP.get());
        // SQL Server quotes any other name; Informix cannot.
        std::vector<std::string> namesV{""};
        if (std::string(product) == "informix")
        {
            namesV.push_back("orders; drop table orders");
        }
        for (const std::string& name : namesV)
        {
            EXPECT_FALSE(statement.LockTable(name.c_str())) << name;
            EXPECT_FALSE(statement.EmptyTable(name.c_str())) << name;
            EXPECT_FALSE(statement.DisableTableForeignKeysRetry(name.c_str(), 1)) << name;
        }
        EXPECT_TRUE(Journal().empty());
        ExpectHookUntouched();
    }

    // On Informix the letters of its national character sets belong to ordinary names.
    Open("informix");
    Run("create table t\xc3\xabst (id integer)");
    Run("insert into t\xc3\xabst (id) values (1)");
    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.EmptyTable("T\xc3\xabst"));
    EXPECT_EQ(Count("t\xc3\xabst"), 0);
}
