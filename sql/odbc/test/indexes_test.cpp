// Index drop and recreation through ODBC on the stand-in products: SQL Server drops the index and
// hands back its definition, Informix disables and re-enables it. The statements each product is sent
// are read from the stand-in's journal, the index's presence and state from the product's catalogue.
// What every product does is the schema operations suite's (sql/test/schemaoperations_test.cpp).
#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"

namespace
{
class IndexesTest : public ::testing::Test
{
protected:
    void TearDown() override { itsConnectionP.reset(); }

    void Open(const std::string& prmProduct)
    {
        itsDatabase = sqltest::FreshDatabase(sqltest::StandinSource(prmProduct));
        itsConnectionP = sqltest::Connect(sqltest::StandinSource(prmProduct), itsDatabase);
    }

    void Run(const std::string& prmText) { sqltest::Run(*itsConnectionP, prmText); }
    std::vector<std::string> Journal() { return sqltest::Journal(itsDatabase); }
    void ClearJournal() { sqltest::ClearJournal(itsDatabase); }
    // Commits since the journal was last cleared.
    int Commits() { return sqltest::JournalCount(itsDatabase, "commit"); }

    void Fault(const std::string& prmKind, const std::string& prmPattern, int prmNative)
    {
        sqltest::AddFault(itsDatabase, prmKind, prmPattern, prmNative);
    }

    // SQL Server: the index's id in sysindexes, -1 when it is not there.
    int SqlServerIndexId(const std::string& prmName)
    {
        SQLSelect select(itsConnectionP.get());
        int id = -1;
        const int idIfNull = -1;
        select.BindColumn("indid", &id, &idIfNull);
        select.AddTable("sysindexes");
        select.WhereClause() << "name = '" << prmName.c_str() << "'";
        select.Execute();
        (void)select.Fetch();
        return id;
    }

    // SQL Server: the key column k of an index of CUSTOMER, "" past the last.
    std::string SqlServerKeyColumn(int prmIndexId, int prmKey)
    {
        SQLSelect select(itsConnectionP.get());
        char column[129] = {};
        WQString expression;
        expression << "index_col('CUSTOMER', " << prmIndexId << ", " << prmKey << ")";
        select.BindColumn(expression.c_str(), column, sizeof(column));
        select.AddTable("sysusers");
        select.WhereClause() << "uid=0";
        select.Execute();
        (void)select.Fetch();
        return column;
    }

    std::string InformixState(const std::string& prmName)
    {
        return sqltest::InformixState(*itsConnectionP, prmName);
    }

    void CreateSqlServerCustomer()
    {
        Run("create table CUSTOMER (ID int primary key, LASTNAME varchar(30), FIRSTNAME varchar(30), CODE "
            "int)");
        Run("create index IX_NAME on CUSTOMER(LASTNAME, FIRSTNAME)");
        Run("create unique index IX_CODE on CUSTOMER(CODE)");
    }

    std::string itsDatabase;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
};

const char* const kInformixDisabledQuery =
    "SELECT os.name,os.state FROM sysobjstate os WHERE os.name='ix_cust' AND os.state = 'D'";
const char* const kInformixEnabledQuery =
    "SELECT os.name,os.state FROM sysobjstate os WHERE os.name='ix_cust' AND os.state = 'E'";
} // namespace

TEST_F(IndexesTest, SqlServerDropReturnsTheDefinitionThatRecreatesTheIndex)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerCustomer();
    const int indexId = SqlServerIndexId("IX_NAME");
    ASSERT_GT(indexId, 0);
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    WQString definition = statement.DropIndex("IX_NAME", "CUSTOMER");
    EXPECT_EQ(definition, "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on PRIMARY");
    const std::string columnQuery =
        "SELECT index_col('CUSTOMER', " + std::to_string(indexId) + ", %) FROM sysusers WHERE uid=0";
    auto keyQuery = [&](int prmKey)
    {
        std::string text = columnQuery;
        text.replace(text.find('%'), 1, std::to_string(prmKey));
        return text;
    };
    // One column query per key column and one that ends the loop.
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "SELECT sysindexes.indid,groupname FROM sysindexes, sysfilegroups WHERE "
                             "sysindexes.groupid = sysfilegroups.groupid AND sysindexes.name='IX_NAME' "
                             "AND sysindexes.status & 2=0 AND sysindexes.status & 2048=0 "
                             "AND sysindexes.id = object_id('CUSTOMER')",
                             keyQuery(1), keyQuery(2), keyQuery(3), "drop index CUSTOMER.IX_NAME"}));
    EXPECT_EQ(Commits(), 1);
    EXPECT_EQ(SqlServerIndexId("IX_NAME"), -1);

    ClearJournal();
    statement.RecreateIndex("IX_NAME", definition);
    EXPECT_EQ(Journal(), (std::vector<std::string>{definition}));
    EXPECT_EQ(Commits(), 1);
    const int newId = SqlServerIndexId("IX_NAME");
    ASSERT_GT(newId, 0);
    EXPECT_EQ(SqlServerKeyColumn(newId, 1), "LASTNAME");
    EXPECT_EQ(SqlServerKeyColumn(newId, 2), "FIRSTNAME");
    EXPECT_EQ(SqlServerKeyColumn(newId, 3), "");

    // The index is there again: the product's "already exists" ends the call quietly.
    EXPECT_NO_THROW(statement.RecreateIndex("IX_NAME", definition));
}

TEST_F(IndexesTest, SqlServerFindsTheIndexOfTheGivenTableWhenAnotherHasTheSameName)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    // Index names are unique per table only: two tables have an IX_NAME.
    // There it has another index id, as it comes after other indexes of its table.
    Run("create table SUPPLIER (ID int primary key, CITY varchar(30), NAME varchar(30))");
    Run("create index IX_SUPPLIER_NAME on SUPPLIER(NAME)");
    Run("create index IX_SUPPLIER_CITY on SUPPLIER(CITY, NAME)");
    Run("create index IX_NAME on SUPPLIER(CITY)");
    CreateSqlServerCustomer();

    SQLStatement statement(itsConnectionP.get());
    EXPECT_EQ(statement.DropIndex("IX_NAME", "SUPPLIER"),
              "create index IX_NAME on SUPPLIER(CITY) on PRIMARY");
    EXPECT_EQ(statement.DropIndex("IX_NAME", "CUSTOMER"),
              "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on PRIMARY");
}

TEST_F(IndexesTest, SqlServerNeverDropsUniqueOrPrimaryKeyIndexes)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerCustomer();
    SQLSelect primary(itsConnectionP.get());
    char primaryName[128] = {};
    primary.BindColumn("name", primaryName, sizeof(primaryName));
    primary.AddTable("sysindexes");
    primary.WhereClause() << "status & 2048 <> 0";
    primary.Execute();
    ASSERT_TRUE(primary.Fetch());
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    for (const char* name : std::initializer_list<const char*>{"IX_CODE", primaryName, "IX_MISSING"})
    {
        SCOPED_TRACE(name);
        ClearJournal();
        EXPECT_EQ(statement.DropIndex(name, "CUSTOMER"), "");
        EXPECT_EQ(Journal().size(), 1u) << "the index query only";
    }
    EXPECT_GT(SqlServerIndexId("IX_CODE"), 0);
    EXPECT_GT(SqlServerIndexId(primaryName), 0);
}

TEST_F(IndexesTest, SqlServerLockTimeOutEndsTheCallWithTheDefinitionSoFar)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerCustomer();
    SQLStatement statement(itsConnectionP.get());

    // At the drop: the definition is complete, the index stays, and recreating it ends quietly.
    Fault("statement", "drop index", 1222);
    WQString definition = statement.DropIndex("IX_NAME", "CUSTOMER");
    EXPECT_EQ(definition, "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on PRIMARY");
    EXPECT_GT(SqlServerIndexId("IX_NAME"), 0);
    EXPECT_NO_THROW(statement.RecreateIndex("IX_NAME", definition));

    // At the index query: nothing is built.
    Fault("statement", "sysfilegroups", 1222);
    EXPECT_EQ(statement.DropIndex("IX_NAME", "CUSTOMER"), "");
    EXPECT_GT(SqlServerIndexId("IX_NAME"), 0);

    // Any other failure reaches the caller.
    Fault("statement", "drop index", 3701);
    EXPECT_THROW(statement.DropIndex("IX_NAME", "CUSTOMER"), SQLException);
    EXPECT_THROW(statement.RecreateIndex("IX_NAME", ""), SQLException);
}

TEST_F(IndexesTest, SqlServerNamesThatAreNotOrdinaryGoInBracketed)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerCustomer();
    SQLStatement statement(itsConnectionP.get());
    ClearJournal();
    // The catalogue finds nothing for a name with a quote, and the quote stays inside the literal.
    EXPECT_EQ(statement.DropIndex("IX_NAME' OR 1=1 --", "CUSTOMER"), "");
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("sysindexes.name='IX_NAME'' OR 1=1 --'"), std::string::npos) << journal[0];
    EXPECT_GT(SqlServerIndexId("IX_NAME"), 0);
}

TEST_F(IndexesTest, SqlServerKeyColumnNamesArriveWholeOrNothingIsDropped)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    // 128 characters, the product's longest name, and 100 letters of two bytes each, more than the
    // buffer's 128 bytes.
    const std::string longest(128, 'c');
    std::string wide;
    for (int i = 0; i < 100; ++i)
    {
        wide += "\xc3\xa9";
    }
    Run("create table CUSTOMER (ID int, " + longest + " int, [" + wide + "] int)");
    Run("create index IX_LONG on CUSTOMER(" + longest + ", ID)");
    Run("create index IX_WIDE on CUSTOMER(ID, [" + wide + "])");
    SQLStatement statement(itsConnectionP.get());

    WQString definition = statement.DropIndex("IX_LONG", "CUSTOMER");
    EXPECT_EQ(std::string(definition), "create index IX_LONG on CUSTOMER(" + longest + ",ID) on PRIMARY");
    statement.RecreateIndex("IX_LONG", definition);
    int id = SqlServerIndexId("IX_LONG");
    EXPECT_EQ(SqlServerKeyColumn(id, 1), longest);

    // A cut column name would recreate another index, or none: the index stays where it is.
    ClearJournal();
    EXPECT_THROW(statement.DropIndex("IX_WIDE", "CUSTOMER"), SQLException);
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find("drop index"), std::string::npos) << text;
    }
    EXPECT_GT(SqlServerIndexId("IX_WIDE"), 0);
}

TEST_F(IndexesTest, InformixDisablesAndEnablesInsteadOfDropping)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    Run("create table t (a integer, b integer)");
    Run("create index IX_Cust on t(a)");
    ClearJournal();

    SQLStatement statement(itsConnectionP.get());
    EXPECT_EQ(statement.DropIndex("IX_Cust", "t"), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{kInformixEnabledQuery, "set indexes IX_Cust disabled"}));
    EXPECT_EQ(InformixState("ix_cust"), "D");

    // Already disabled: nothing is sent.
    ClearJournal();
    EXPECT_EQ(statement.DropIndex("IX_Cust", "t"), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{kInformixEnabledQuery}));

    // The definition passed is not used.
    ClearJournal();
    statement.RecreateIndex("IX_Cust", "drop table t");
    EXPECT_EQ(Journal(), (std::vector<std::string>{kInformixDisabledQuery, "set indexes IX_Cust enabled"}));
    EXPECT_EQ(InformixState("ix_cust"), "E");

    ClearJournal();
    statement.RecreateIndex("IX_Cust", "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{kInformixDisabledQuery}));
}

TEST_F(IndexesTest, InformixAbsorbsLockErrorsOfTheFetchAndTheStatementOnly)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    Run("create table t (a integer, b integer)");
    Run("create index IX_Cust on t(a)");
    SQLStatement statement(itsConnectionP.get());

    Fault("statement", "set indexes", -244);
    EXPECT_EQ(statement.DropIndex("IX_Cust", "t"), "");
    EXPECT_EQ(InformixState("ix_cust"), "E");

    Fault("fetch", "sysobjstate os", -211);
    ClearJournal();
    EXPECT_EQ(statement.DropIndex("IX_Cust", "t"), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{kInformixEnabledQuery}));

    Fault("statement", "set indexes", -206);
    EXPECT_THROW(statement.DropIndex("IX_Cust", "t"), SQLException);
    // A lock error of the catalogue query's execution is not absorbed.
    Fault("statement", "sysobjstate os", -244);
    EXPECT_THROW(statement.RecreateIndex("IX_Cust", ""), SQLException);
    // Informix reads no delimited names: one that is not ordinary is refused before anything is sent.
    ClearJournal();
    EXPECT_THROW(statement.DropIndex("IX_Cust disabled; drop table t; set indexes IX_Cust", "t"),
                 SQLException);
    EXPECT_TRUE(Journal().empty());
}
