// Constraint enabling and disabling on the ODBC backend, against the SQL Server and Informix stand-ins:
// the statements each product is sent (read back from the journal), with the constraint states that
// only one product has. What every product does is the schema operations suite's
// (sql/test/schemaoperations_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlbackendsupport.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandin.h"
#include "wqstandintest.h"

using sqltest::DataSource;
using Texts = std::vector<std::string>;

namespace
{
// The pauses between attempts, counted instead of waited for.
std::vector<unsigned> gblPausesV;

// Matches SQLSchemaPauseFunction, so its address can stand in gblSQLSchemaPauseP. It returns at
// once: a test that provokes 299 pauses of 100 milliseconds ends without waiting, and the vector
// keeps both the number and the length of the pauses.
void RecordPause(unsigned prmMilliseconds)
{
    gblPausesV.push_back(prmMilliseconds);
}

const char* const SQLSERVER_TABLES_QUERY = "SELECT table_schema,table_name FROM INFORMATION_SCHEMA.TABLES "
                                           "WHERE  table_type = 'BASE TABLE'  AND  table_schema != "
                                           "'INFORMATION_SCHEMA'  AND  table_name != 'dtproperties' ";
const char* const INFORMIX_ENABLE_QUERY =
    "SELECT constrname,constrtype FROM sysconstraints c,sysobjstate os WHERE c.constrname = os.name AND "
    "c.tabid = os.tabid AND os.objtype = 'C' AND c.constrtype in ('C','N','P','R','U') AND os.state in "
    "('D','F')";
const char* const INFORMIX_DISABLE_QUERY =
    "SELECT constrname FROM sysconstraints c,sysobjstate os WHERE c.constrname = os.name AND c.tabid = "
    "os.tabid AND os.objtype = 'C' AND c.constrtype in ('C','N','R','U') AND os.state in ('E','F')";

std::string InformixTableQuery(const std::string& prmTable, const char* prmStates)
{
    return "SELECT constrname FROM sysconstraints c,sysobjstate os,systables t WHERE c.constrname = os.name "
           "AND c.tabid = os.tabid AND os.objtype = 'C' AND c.tabid = t.tabid AND t.tabname = '" +
           prmTable + "' AND c.constrtype = 'R' AND os.state in " + prmStates;
}

// A test first calls Open with a product and its schema, runs an operation through Statement(),
// then compares the journal with the expected statements and reads the resulting constraint states
// through Column. Further steps in the same test call ClearJournal first, so that each comparison
// covers one step.
class ConstraintsTest : public ::testing::Test
{
protected:
    void Open(const std::string& prmProduct, const std::vector<std::string>& prmSetUp)
    {
        itsSource = sqltest::StandinSource(prmProduct);
        itsDatabase = sqltest::FreshDatabase(itsSource);
        itsConnectionP = sqltest::Connect(itsSource, itsDatabase);
        // The set-up texts run in the order given, and some tests depend on it: a row that
        // violates a foreign key can be inserted after the constraint was disabled, not before.
        for (const std::string& text : prmSetUp)
        {
            sqltest::Run(*itsConnectionP, text);
        }
        // Cleared last, so that the set-up statements do not appear in the journal that the test
        // compares as a whole.
        sqltest::ClearJournal(itsDatabase);
    }

    void SetUp() override
    {
        // The vector is shared by all tests of the program, so pauses recorded by an earlier test
        // have to go before this one counts its own.
        gblPausesV.clear();
        gblSQLSchemaPauseP = &RecordPause;
    }

    void TearDown() override
    {
        gblSQLSchemaPauseP = nullptr;
        // The statement was built on the raw pointer of the connection, so it is released before
        // the connection goes away.
        itsStatementP.reset();
        itsConnectionP.reset();
    }

    // Creates the statement on first use and hands out the same object afterwards, so successive
    // operations of a test also show that one SQLStatement can be reused after a failure or an
    // exception. Open must have run before, as the connection pointer is null until then.
    SQLStatement& Statement()
    {
        if (!itsStatementP)
        {
            itsStatementP = std::make_unique<SQLStatement>(itsConnectionP.get());
        }
        return *itsStatementP;
    }

    Texts Journal() const { return sqltest::Journal(itsDatabase); }

    // One cell per row of a catalogue query, read through the engine (after the journal was read).
    Texts Column(const std::string& prmQuery) const
    {
        // Opens a session of its own on the database instead of using itsConnectionP, so the state
        // is checked independently of the ODBC path under test.
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts cells;
        for (const auto& row : sessionP->Run(prmQuery))
        {
            cells.push_back(row.at(0).AsText());
        }
        return cells;
    }

    // Informix: the state letter of a constraint.
    std::string InformixState(const std::string& prmName) const
    {
        Texts states = Column("select state from sysobjstate where name = '" + prmName + "'");
        // No row or several rows give "?", which equals none of the state letters, so a misspelt
        // or ambiguous name fails the comparison instead of passing by chance.
        return states.size() == 1 ? states[0] : "?";
    }

    // SQL Server: the names of the disabled foreign-key and check constraints.
    Texts SqlServerDisabled() const
    {
        // The sort covers both halves of the union, so expected lists are alphabetical whatever
        // the order of creation: "ck_n" comes before "fk_a".
        return Column("select name from sys.foreign_keys where is_disabled = 1 union all "
                      "select name from sys.check_constraints where is_disabled = 1 order by 1");
    }

    // prmNth is the matching call at which the failure starts, counted from 1, and prmTimes is how
    // many calls fail. The two are swapped on the way to sqltest::AddFault, which takes the number
    // of times first. With 2 and 1, the first match succeeds and the second fails.
    void AddFault(const std::string& prmKind, const std::string& prmPattern, int prmNative, int prmNth = 1,
                  int prmTimes = 1)
    {
        sqltest::AddFault(itsDatabase, prmKind, prmPattern, prmNative,
                          "scripted failure " + std::to_string(prmNative), prmTimes, prmNth);
    }

    DataSource itsSource;
    std::string itsDatabase;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
    // Null until Statement() is first called.
    std::unique_ptr<SQLStatement> itsStatementP;
};

// SQL Server: a referenced table, three referencing tables and a view, every constraint disabled.
const std::vector<std::string> kSqlServerSchema = {
    "create table p (id int primary key, n int constraint ck_n check (n > 0))",
    "create table a (id int, pid int constraint fk_a references p(id))",
    "create table b (id int, pid int constraint fk_b references p(id))",
    "create table c (id int, pid int constraint fk_c references p(id))",
    "create view v as select id from p",
    "ALTER TABLE p NOCHECK CONSTRAINT ALL",
    "ALTER TABLE a NOCHECK CONSTRAINT ALL",
    "ALTER TABLE b NOCHECK CONSTRAINT ALL",
    "ALTER TABLE c NOCHECK CONSTRAINT ALL"};

// Informix: check, not-null, unique, primary and referential constraints in every state.
const std::vector<std::string> kInformixSchema = {
    "create table customer (id integer primary key constraint pk_cust, name char(30) not null constraint "
    "nn_name, code char(4), unique (code) constraint uq_code, check (id > 0) constraint ck_id)",
    "create table orders (id integer primary key constraint pk_orders, cust_id integer references "
    "customer(id) constraint fk_cust, ship_id integer references customer(id) constraint fk_ship, bill_id "
    "integer references customer(id) constraint fk_bill)",
    "insert into customer (id, name, code) values (1, 'Ann', 'A')",
    "insert into orders (id, cust_id, ship_id, bill_id) values (10, 1, 1, 1)"};
} // namespace

TEST_F(ConstraintsTest, SqlServerEnableAllChecksEveryBaseTable)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver", kSqlServerSchema);
    EXPECT_TRUE(Statement().EnableAllConstraints());
    EXPECT_EQ(
        Journal(),
        (Texts{SQLSERVER_TABLES_QUERY, "ALTER TABLE [dbo].[m_dummy] CHECK CONSTRAINT ALL",
               "ALTER TABLE [dbo].[p] CHECK CONSTRAINT ALL", "ALTER TABLE [dbo].[a] CHECK CONSTRAINT ALL",
               "ALTER TABLE [dbo].[b] CHECK CONSTRAINT ALL", "ALTER TABLE [dbo].[c] CHECK CONSTRAINT ALL"}));
    EXPECT_EQ(SqlServerDisabled(), Texts{});
}

TEST_F(ConstraintsTest, SqlServerDisableAllNamesEachTableBehindItsSchema)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver", {"create table p (id int primary key, n int constraint ck_n check (n > 0))",
                       "create table a (id int, pid int constraint fk_a references p(id))"});
    EXPECT_TRUE(Statement().DisableAllConstraints());
    EXPECT_EQ(Journal(), (Texts{SQLSERVER_TABLES_QUERY, "ALTER TABLE [dbo].[m_dummy] NOCHECK CONSTRAINT ALL",
                                "ALTER TABLE [dbo].[p] NOCHECK CONSTRAINT ALL",
                                "ALTER TABLE [dbo].[a] NOCHECK CONSTRAINT ALL"}));
    EXPECT_EQ(SqlServerDisabled(), (Texts{"ck_n", "fk_a"}));
}

TEST_F(ConstraintsTest, SqlServerTableOperationsReadNoCatalogue)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver", kSqlServerSchema);
    EXPECT_TRUE(Statement().EnableTableForeignKeys(WQString("a")));
    EXPECT_TRUE(Statement().DisableTableForeignKeys(WQString("p")));
    // A table that does not exist: the statement fails and the result says so.
    EXPECT_FALSE(Statement().EnableTableForeignKeys(WQString("missing")));
    EXPECT_EQ(Journal(), (Texts{"ALTER TABLE a CHECK CONSTRAINT ALL", "ALTER TABLE p NOCHECK CONSTRAINT ALL",
                                "ALTER TABLE missing CHECK CONSTRAINT ALL"}));
    // fk_a was enabled through table a. ck_n is a check constraint of p and is still disabled,
    // since the statement for p says NOCHECK CONSTRAINT ALL and is not limited to foreign keys.
    // Tables b and c were not touched.
    EXPECT_EQ(SqlServerDisabled(), (Texts{"ck_n", "fk_b", "fk_c"}));
}

TEST_F(ConstraintsTest, SqlServerCatalogueFailureLeavesTheOperation)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver", kSqlServerSchema);
    // The first fetch delivers a table name and the second one fails.
    AddFault("fetch", "INFORMATION_SCHEMA.TABLES", 1222, 2);
    try
    {
        Statement().EnableAllConstraints();
        FAIL() << "the fetch failure was absorbed";
    }
    catch (const SQLException& e)
    {
        EXPECT_EQ(e.GetNativeCode(), 1222);
        EXPECT_EQ(e.GetStatementText(), SQLSERVER_TABLES_QUERY);
    }
    // No ALTER TABLE was sent even for the name that the first fetch delivered, so the names are
    // collected completely before the first table is changed. A failing catalogue read thus leaves
    // every table as it was.
    EXPECT_EQ(Journal(), Texts{SQLSERVER_TABLES_QUERY});
}

TEST_F(ConstraintsTest, SqlServerNamesThatAreNotOrdinaryCannotChangeTheStatement)
{
    WQ_REQUIRE_ODBC();
    const std::string evil = "p\" NOCHECK CONSTRAINT ALL; DROP TABLE p; --";
    Open("sqlserver",
         {"create table p (id int primary key)",
          "create table [a b] (id int, pid int constraint fk_ab references p(id))",
          "create table [o\"k] (id int, pid int constraint fk_ok references p(id))",
          "create table [" + evil + "] (id int, pid int constraint fk_evil references p(id))",
          "create table [x]]y] (id int, pid int constraint fk_bracket references p(id))",
          "ALTER TABLE [a b] NOCHECK CONSTRAINT ALL", "ALTER TABLE [o\"k] NOCHECK CONSTRAINT ALL",
          "ALTER TABLE [" + evil + "] NOCHECK CONSTRAINT ALL", "ALTER TABLE [x]]y] NOCHECK CONSTRAINT ALL"});
    EXPECT_TRUE(Statement().EnableAllConstraints());
    Texts journal = Journal();
    // A closing bracket in a catalogue name is doubled inside the brackets.
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[x]]y] CHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[a b] CHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[o\"k] CHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[" + evil + "] CHECK CONSTRAINT ALL"));
    EXPECT_EQ(SqlServerDisabled(), Texts{});
    EXPECT_EQ(Column("select count(*) from sys.tables where name = 'p'"), Texts{"1"});

    sqltest::ClearJournal(itsDatabase);
    EXPECT_TRUE(Statement().DisableAllConstraints());
    EXPECT_TRUE(sqltest::Contains(Journal(), "ALTER TABLE [dbo].[" + evil + "] NOCHECK CONSTRAINT ALL"));
    EXPECT_EQ(SqlServerDisabled(), (Texts{"fk_ab", "fk_bracket", "fk_evil", "fk_ok"}));

    // A name passed by the caller is written the same way; a closing bracket in it is doubled.
    sqltest::ClearJournal(itsDatabase);
    EXPECT_FALSE(Statement().DisableTableForeignKeys(WQString("a; DROP TABLE p")));
    EXPECT_FALSE(Statement().EnableTableForeignKeys(WQString("x] CHECK CONSTRAINT ALL; DROP TABLE p; --")));
    EXPECT_EQ(Journal(),
              (Texts{"ALTER TABLE [a; DROP TABLE p] NOCHECK CONSTRAINT ALL",
                     "ALTER TABLE [x]] CHECK CONSTRAINT ALL; DROP TABLE p; --] CHECK CONSTRAINT ALL"}));
    EXPECT_EQ(Column("select count(*) from sys.tables where name = 'p'"), Texts{"1"});
}

TEST_F(ConstraintsTest, SqlServerNamesTheCallerQuotedGoInAsGiven)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver", {"create table p (id int primary key)",
                       "create table [Order Details] (id int, pid int constraint fk_od references p(id))"});
    // A name that arrives already delimited is not delimited again: "[Order Details]" is sent as
    // it is and not as "[[Order Details]]]", which would name another table.
    EXPECT_TRUE(Statement().DisableTableForeignKeys(WQString("[Order Details]")));
    EXPECT_EQ(Journal(), Texts{"ALTER TABLE [Order Details] NOCHECK CONSTRAINT ALL"});
    EXPECT_EQ(SqlServerDisabled(), Texts{"fk_od"});

    sqltest::ClearJournal(itsDatabase);
    // Double quotes from the caller are kept as well and are not turned into brackets.
    EXPECT_TRUE(Statement().EnableTableForeignKeys(WQString("\"Order Details\"")));
    EXPECT_EQ(Journal(), Texts{"ALTER TABLE \"Order Details\" CHECK CONSTRAINT ALL"});
    EXPECT_EQ(SqlServerDisabled(), Texts{});
}

TEST_F(ConstraintsTest, SqlServerCatalogueNamesArriveWholeAndCutOnesAreNeverSent)
{
    WQ_REQUIRE_ODBC();
    // 128 characters, the product's longest name; a dotted name, which is one name; and 100 letters
    // of two bytes each, more than the buffer's 128 bytes.
    const std::string longest(128, 'l');
    const std::string wide = []
    {
        std::string name;
        for (int i = 0; i < 100; ++i)
        {
            name += "\xc3\xa9";
        }
        return name;
    }();
    Open("sqlserver", {"create table p (id int primary key)",
                       "create table " + longest + " (id int, pid int constraint fk_long references p(id))",
                       "create table [a.b] (id int, pid int constraint fk_dot references p(id))",
                       "create table [" + wide + "] (id int, pid int constraint fk_wide references p(id))"});
    // The cut name counts as a failed table; every other table is still done.
    EXPECT_FALSE(Statement().DisableAllConstraints());
    Texts journal = Journal();
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[" + longest + "] NOCHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[a.b] NOCHECK CONSTRAINT ALL"));
    EXPECT_EQ(journal.size(), 5u) << "the query, m_dummy, p and the two tables whose names arrived whole";
    EXPECT_EQ(SqlServerDisabled(), (Texts{"fk_dot", "fk_long"}));

    sqltest::Run(*itsConnectionP, "ALTER TABLE [" + wide + "] NOCHECK CONSTRAINT ALL");
    sqltest::ClearJournal(itsDatabase);
    EXPECT_FALSE(Statement().EnableAllConstraints());
    journal = Journal();
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[" + longest + "] CHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[a.b] CHECK CONSTRAINT ALL"));
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_EQ(SqlServerDisabled(), Texts{"fk_wide"});
}

TEST_F(ConstraintsTest, SqlServerTablesOfOneNameInTwoSchemasAreEachEnabledAndTheCallerNamesOneBehindItsSchema)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver",
         {"CREATE SCHEMA sales", "create table customer (id int primary key)",
          "create table orders (id int primary key, cust_id int constraint fk_orders references "
          "customer(id))",
          "create table sales.orders (id int primary key, cust_id int constraint fk_sales_orders "
          "references dbo.customer(id), qty int)",
          "create index ix_qty on sales.orders (qty)", "insert into customer values (1)",
          "insert into sales.orders values (1, 1, 5)", "ALTER TABLE orders NOCHECK CONSTRAINT ALL",
          "ALTER TABLE sales.orders NOCHECK CONSTRAINT ALL"});
    EXPECT_TRUE(Statement().EnableAllConstraints());
    const Texts journal = Journal();
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [dbo].[orders] CHECK CONSTRAINT ALL"));
    EXPECT_TRUE(sqltest::Contains(journal, "ALTER TABLE [sales].[orders] CHECK CONSTRAINT ALL"));
    EXPECT_EQ(SqlServerDisabled(), Texts{});

    // The table operations take the table as the caller names it, behind its schema.
    EXPECT_TRUE(Statement().DisableTableForeignKeysRetry(WQString("sales.orders"), 1));
    EXPECT_EQ(SqlServerDisabled(), Texts{"fk_sales_orders"});
    EXPECT_TRUE(Statement().EnableTableForeignKeys(WQString("sales.orders")));
    EXPECT_TRUE(Statement().LockTable(WQString("sales.orders")));
    const WQString definition = Statement().DropIndex(WQString("ix_qty"), WQString("sales.orders"));
    EXPECT_EQ(definition, "create index ix_qty on sales.orders(qty) on [PRIMARY]");
    EXPECT_EQ(Column("select count(*) from sysindexes where name = 'ix_qty'"), Texts{"0"});
    Statement().RecreateIndex(WQString("ix_qty"), definition);
    EXPECT_EQ(Column("select index_col('sales.orders', indid, 1) from sysindexes where name = 'ix_qty'"),
              Texts{"qty"});
    EXPECT_TRUE(Statement().EmptyTable(WQString("sales.orders")));
    EXPECT_EQ(Column("select count(*) from sales.orders"), Texts{"0"});
    EXPECT_EQ(SqlServerDisabled(), Texts{});
}

TEST_F(ConstraintsTest, InformixEnableAllNamesEveryDisabledOrFilteringConstraintKeysFirst)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints nn_name, ck_id, fk_cust, pk_orders disabled");
    schema.push_back("set constraints fk_ship filtering");
    // The referenced key is switched off with its table's other constraints, and its foreign keys
    // with it: it has to come back before they can.
    schema.push_back("set constraints for customer disabled");
    Open("informix", schema);
    EXPECT_TRUE(Statement().EnableAllConstraints());
    EXPECT_EQ(Journal(), (Texts{INFORMIX_ENABLE_QUERY, "set constraints pk_cust enabled",
                                "set constraints uq_code enabled", "set constraints pk_orders enabled",
                                "set constraints nn_name enabled", "set constraints ck_id enabled",
                                "set constraints fk_cust enabled", "set constraints fk_ship enabled",
                                "set constraints fk_bill enabled"}));
    for (const char* name :
         {"pk_cust", "uq_code", "pk_orders", "nn_name", "ck_id", "fk_cust", "fk_ship", "fk_bill"})
    {
        EXPECT_EQ(InformixState(name), "E") << name;
    }
}

TEST_F(ConstraintsTest, InformixDisableAllNamesEveryEnabledOrFilteringConstraintButPrimaryKeys)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints fk_ship filtering");
    // fk_bill is already disabled, so the query for E and F does not return it, and the expected
    // journal has no statement for it.
    schema.push_back("set constraints fk_bill disabled");
    Open("informix", schema);
    EXPECT_TRUE(Statement().DisableAllConstraints());
    EXPECT_EQ(Journal(), (Texts{INFORMIX_DISABLE_QUERY, "set constraints uq_code disabled",
                                "set constraints nn_name disabled", "set constraints ck_id disabled",
                                "set constraints fk_cust disabled", "set constraints fk_ship disabled"}));
    for (const char* name : {"nn_name", "uq_code", "ck_id", "fk_cust", "fk_ship", "fk_bill"})
    {
        EXPECT_EQ(InformixState(name), "D") << name;
    }
    EXPECT_EQ(InformixState("pk_cust"), "E");
}

TEST_F(ConstraintsTest, InformixWithNothingToDoSendsOnlyTheQuery)
{
    WQ_REQUIRE_ODBC();
    Open("informix", kInformixSchema);
    // An empty result of the catalogue query counts as success: nothing had to be switched and
    // nothing failed.
    EXPECT_TRUE(Statement().EnableAllConstraints());
    EXPECT_TRUE(Statement().EnableTableForeignKeys(WQString("orders")));
    EXPECT_EQ(Journal(), (Texts{INFORMIX_ENABLE_QUERY, InformixTableQuery("orders", "('D','F')")}));
}

TEST_F(ConstraintsTest, InformixFailingEntryLeavesTheOthersRunning)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints ck_id, fk_cust, fk_bill disabled");
    // There is no customer 99. The row is accepted because fk_cust was disabled one step earlier,
    // and it makes enabling fk_cust fail later; ship_id and bill_id refer to customer 1, so
    // fk_bill can be enabled.
    schema.push_back("insert into orders (id, cust_id, ship_id, bill_id) values (11, 99, 1, 1)");
    Open("informix", schema);
    // fk_cust is refused over the row that violates it; the entries after it still run.
    EXPECT_FALSE(Statement().EnableAllConstraints());
    EXPECT_EQ(Journal(), (Texts{INFORMIX_ENABLE_QUERY, "set constraints ck_id enabled",
                                "set constraints fk_cust enabled", "set constraints fk_bill enabled"}));
    EXPECT_EQ(InformixState("ck_id"), "E");
    EXPECT_EQ(InformixState("fk_cust"), "D");
    EXPECT_EQ(InformixState("fk_bill"), "E");
}

TEST_F(ConstraintsTest, InformixTableOperationsUseTheLowerCasedName)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints fk_bill disabled");
    schema.push_back("set constraints ck_id disabled");
    Open("informix", schema);
    // The caller's upper-case name is looked up as 'orders', the form in which the catalogue holds
    // it. fk_bill is not in the journal because it was disabled beforehand.
    EXPECT_TRUE(Statement().DisableTableForeignKeys(WQString("ORDERS")));
    EXPECT_EQ(Journal(), (Texts{InformixTableQuery("orders", "('E','F')"), "set constraints fk_cust disabled",
                                "set constraints fk_ship disabled"}));
    sqltest::ClearJournal(itsDatabase);
    EXPECT_TRUE(Statement().EnableTableForeignKeys(WQString("Orders")));
    EXPECT_EQ(Journal(), (Texts{InformixTableQuery("orders", "('D','F')"), "set constraints fk_cust enabled",
                                "set constraints fk_ship enabled", "set constraints fk_bill enabled"}));
    // Only the table's foreign keys: the check constraint of customer stays disabled.
    EXPECT_EQ(InformixState("ck_id"), "D");

    // A quote in the table name stays inside the character literal.
    sqltest::ClearJournal(itsDatabase);
    // The name is lower-cased and each quote doubled, so x' OR 'a'='a becomes x'' or ''a''=''a. No
    // table has that name, so the result is empty and the call succeeds. Had the literal ended
    // early, the condition could have matched other constraints; fk_cust is still enabled.
    EXPECT_TRUE(Statement().DisableTableForeignKeys(WQString("x' OR 'a'='a")));
    EXPECT_EQ(Journal(), Texts{InformixTableQuery("x'' or ''a''=''a", "('E','F')")});
    EXPECT_EQ(InformixState("fk_cust"), "E");
}

TEST_F(ConstraintsTest, InformixEnableTableForeignKeysStopsAtItsFirstFailure)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints fk_cust, fk_ship, fk_bill disabled");
    // ship_id 99 has no customer, so fk_ship is the second of the three entries and the one that
    // fails.
    schema.push_back("insert into orders (id, cust_id, ship_id, bill_id) values (11, 1, 99, 1)");
    Open("informix", schema);
    try
    {
        // Unlike EnableAllConstraints, which carries on and returns false, this operation passes
        // the exception on. What was enabled before the failure stays enabled, and the entries
        // after it are not tried: fk_cust is "E", fk_bill still "D".
        Statement().EnableTableForeignKeys(WQString("orders"));
        FAIL() << "the failing entry was absorbed";
    }
    catch (const SQLException& e)
    {
        EXPECT_EQ(e.GetNativeCode(), -971);
        EXPECT_EQ(e.GetStatementText(), "set constraints fk_ship enabled");
    }
    EXPECT_EQ(Journal(), (Texts{InformixTableQuery("orders", "('D','F')"), "set constraints fk_cust enabled",
                                "set constraints fk_ship enabled"}));
    EXPECT_EQ(InformixState("fk_cust"), "E");
    EXPECT_EQ(InformixState("fk_ship"), "D");
    EXPECT_EQ(InformixState("fk_bill"), "D");

    // Disabling goes on past a failure and reports it.
    sqltest::ClearJournal(itsDatabase);
    // After the first half only fk_cust is enabled, so it is the single entry here. Its lock error
    // gives false instead of an exception, and the one statement in the journal shows that the
    // switching statement is not repeated as a fetch is.
    AddFault("statement", "fk_cust disabled", -244);
    EXPECT_FALSE(Statement().DisableTableForeignKeys(WQString("orders")));
    EXPECT_EQ(Journal(),
              (Texts{InformixTableQuery("orders", "('E','F')"), "set constraints fk_cust disabled"}));
    EXPECT_EQ(InformixState("fk_cust"), "E");
}

TEST_F(ConstraintsTest, InformixLockErrorsWhileFetchingAreRetriedAndKeepTheRowsRead)
{
    WQ_REQUIRE_ODBC();
    std::vector<std::string> schema = kInformixSchema;
    schema.push_back("set constraints nn_name, ck_id, fk_cust disabled");
    Open("informix", schema);
    // The second, third and fourth fetches meet locks (-244, -245, -211).
    AddFault("fetch", "sysconstraints", -244, 2, 1);
    AddFault("fetch", "sysconstraints", -245, 3, 1);
    AddFault("fetch", "sysconstraints", -211, 4, 1);
    EXPECT_TRUE(Statement().EnableAllConstraints());
    // The query is in the journal once although three fetches failed, so a retry repeats the fetch
    // on the open result and does not run the query again. The name read before the first lock is
    // neither lost nor processed twice.
    EXPECT_EQ(Journal(), (Texts{INFORMIX_ENABLE_QUERY, "set constraints nn_name enabled",
                                "set constraints ck_id enabled", "set constraints fk_cust enabled"}));
    EXPECT_EQ(gblPausesV, (std::vector<unsigned>{100, 100, 100}));

    // Another error while fetching leaves the operation before any statement ran.
    sqltest::Run(*itsConnectionP, "set constraints fk_cust disabled");
    sqltest::ClearJournal(itsDatabase);
    // This code is not one of the lock errors, so the first occurrence ends the operation without
    // a retry.
    AddFault("fetch", "sysconstraints", -100, 1, 1);
    EXPECT_THROW(Statement().EnableAllConstraints(), SQLException);
    EXPECT_EQ(Journal(), Texts{INFORMIX_ENABLE_QUERY});

    // A lock that is never released: after 300 attempts, about half a minute, the lock error reaches
    // the caller.
    sqltest::ClearJournal(itsDatabase);
    // The three pauses of the first part are still in the vector and would spoil the count below.
    gblPausesV.clear();
    // 1000 failures are far more than the 300 attempts, so the lock outlasts the retries.
    AddFault("fetch", "sysconstraints", -244, 1, 1000);
    try
    {
        Statement().EnableAllConstraints();
        FAIL() << "a lasting lock was retried without end";
    }
    catch (const SQLException& e)
    {
        EXPECT_EQ(e.GetNativeCode(), -244);
    }
    EXPECT_EQ(Journal(), Texts{INFORMIX_ENABLE_QUERY});
    // Pauses lie between attempts, so 300 attempts make 299 pauses and none follows the last one:
    // 299 times 100 milliseconds is 29.9 seconds.
    EXPECT_EQ(gblPausesV, std::vector<unsigned>(299, 100));
    // The attempts used up 300 of the 1000 scheduled failures; the rest are removed here.
    wqstandin::ClearFaults(itsDatabase);
}

TEST_F(ConstraintsTest, InformixRefusedNameCountsAsAFailedEntry)
{
    WQ_REQUIRE_ODBC();
    Open("informix", {"create table t (id integer, constraint \"c d\" check (id > 0), constraint ck_plain "
                      "check (id < 100))",
                      "set constraints \"c d\", ck_plain disabled"});
    // The name with a blank cannot be written in the Informix statement, so it is refused before
    // anything is sent and has no journal entry. It still turns the result to false, and ck_plain
    // is enabled all the same.
    EXPECT_FALSE(Statement().EnableAllConstraints());
    EXPECT_EQ(Journal(), (Texts{INFORMIX_ENABLE_QUERY, "set constraints ck_plain enabled"}));
    EXPECT_EQ(InformixState("ck_plain"), "E");
    EXPECT_EQ(InformixState("c d"), "D");
}

TEST_F(ConstraintsTest, InformixNamesWithNationalLettersOrOf128BytesAreSwitched)
{
    WQ_REQUIRE_ODBC();
    // 3 and 125 characters make exactly 128, the longest name that still arrives whole.
    const std::string longest = "ck_" + std::string(125, 'l');
    Open("informix", {"create table t (id integer, check (id > 0) constraint ck_\xc3\xa9, check (id < 100) "
                      "constraint " +
                          longest + ")",
                      "set constraints ck_\xc3\xa9, " + longest + " disabled"});
    EXPECT_TRUE(Statement().EnableAllConstraints());
    Texts journal = Journal();
    // The order in which the catalogue returns the two constraints does not matter here, so the
    // statements are sorted while the query keeps its first place. The bytes compare as unsigned,
    // so the "l" after "ck_" comes before "\xc3".
    std::sort(journal.begin() + 1, journal.end());
    EXPECT_EQ(journal, (Texts{INFORMIX_ENABLE_QUERY, "set constraints " + longest + " enabled",
                              "set constraints ck_\xc3\xa9 enabled"}));
    EXPECT_EQ(InformixState("ck_\xc3\xa9"), "E");
    EXPECT_EQ(InformixState(longest), "E");
}
