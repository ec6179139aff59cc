// Index drop and recreation through ODBC on the stand-in products: SQL Server drops the index and
// hands back its definition, Informix disables and re-enables it. The statements each product is sent
// are read from the stand-in's journal, the index's presence and state from the product's catalogue.
// What every product does is the schema operations suite's (sql/test/schemaoperations_test.cpp).
#include <vector>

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

    // SQL Server: an index as a fresh connection's catalogue describes it: kind, key columns with their
    // direction, included columns, filter and options; "" when it is not there.
    std::string SqlServerIndex(const std::string& prmTable, const std::string& prmName)
    {
        std::unique_ptr<DatabaseConnection> fresh =
            sqltest::Connect(sqltest::StandinSource("sqlserver"), itsDatabase, false);
        std::string described;
        {
            SQLSelect index(fresh.get());
            char kind[64] = {};
            std::vector<char> filter(1024);
            int values[6] = {};
            const int zero = 0;
            index.BindColumn("i.type_desc", kind, sizeof(kind));
            index.BindColumn("i.filter_definition", filter.data(), static_cast<std::int32_t>(filter.size()));
            index.BindColumn("i.fill_factor", &values[0], &zero);
            index.BindColumn("i.is_padded", &values[1], &zero);
            index.BindColumn("i.allow_row_locks", &values[2], &zero);
            index.BindColumn("i.allow_page_locks", &values[3], &zero);
            index.BindColumn("p.data_compression", &values[4], &zero);
            index.BindColumn("s.no_recompute", &values[5], &zero);
            index.AddTable("sys.indexes i, sys.partitions p, sys.stats s");
            index.WhereClause() << "i.object_id = object_id('" << prmTable.c_str() << "') AND i.name = '"
                                << prmName.c_str()
                                << "' AND p.object_id = i.object_id AND p.index_id = i.index_id AND "
                                   "s.object_id = i.object_id AND s.stats_id = i.index_id";
            index.Execute();
            if (!index.Fetch())
            {
                return "";
            }
            described = std::string(kind) + " filter=" + (filter[0] != '\0' ? filter.data() : "-") +
                        " fill=" + std::to_string(values[0]) + " pad=" + std::to_string(values[1]) +
                        " rowlocks=" + std::to_string(values[2]) + " pagelocks=" + std::to_string(values[3]) +
                        " compression=" + std::to_string(values[4]) +
                        " norecompute=" + std::to_string(values[5]);
        }
        SQLSelect columns(fresh.get());
        char column[129] = {};
        int descending = 0;
        int included = 0;
        const int zero = 0;
        columns.BindColumn("c.name", column, sizeof(column));
        columns.BindColumn("ic.is_descending_key", &descending, &zero);
        columns.BindColumn("ic.is_included_column", &included, &zero);
        columns.AddTable("sys.indexes i, sys.index_columns ic, sys.columns c");
        columns.WhereClause() << "i.object_id = object_id('" << prmTable.c_str() << "') AND i.name = '"
                              << prmName.c_str()
                              << "' AND ic.object_id = i.object_id AND ic.index_id = i.index_id AND "
                                 "c.object_id = ic.object_id AND c.column_id = ic.column_id";
        columns.AddOrder("ORDER BY ic.is_included_column, ic.key_ordinal, ic.index_column_id");
        columns.Execute();
        while (columns.Fetch())
        {
            described += std::string(included != 0 ? " include " : " key ") + column +
                         (descending != 0 ? " DESC" : "");
        }
        return described;
    }

    // A small order schema in the shape of the product's sample databases: a customer table, and orders
    // with a key of their own (nonclustered, so that the table may take a clustered index), a foreign
    // key to the customer and one to the order they follow, and a check.
    void CreateSqlServerOrders()
    {
        Run("create table CUSTOMER (ID int primary key, NAME varchar(30) not null)");
        Run("create table ORDERS (ID int not null, CUST_ID int not null, PARENT_ID int, QTY int, NOTE "
            "varchar(40), constraint PK_ORDERS primary key nonclustered (ID), constraint FK_ORDERS_CUSTOMER "
            "foreign key (CUST_ID) references CUSTOMER (ID), constraint FK_ORDERS_PARENT foreign key "
            "(PARENT_ID) references ORDERS (ID), check (QTY > 0))");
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
    EXPECT_EQ(definition, "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on [PRIMARY]");
    // The index's kind, options and filegroup, then its columns in key order.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{
                  "SELECT i.index_id,i.type,i.fill_factor,i.is_padded,i.allow_row_locks,i.allow_page_locks,"
                  "i.filter_definition,d.type,d.name,p.data_compression,s.no_recompute FROM sys.indexes i, "
                  "sys.data_spaces d, sys.partitions p, sys.stats s WHERE i.data_space_id = d.data_space_id "
                  "AND p.object_id = i.object_id AND p.index_id = i.index_id AND s.object_id = i.object_id "
                  "AND s.stats_id = i.index_id AND i.object_id = object_id('CUSTOMER') AND "
                  "i.name='IX_NAME' AND i.is_unique = 0 AND i.is_primary_key = 0 AND "
                  "i.is_unique_constraint = 0 AND i.is_disabled = 0 AND i.is_hypothetical = 0",
                  "SELECT c.name,ic.key_ordinal,ic.is_descending_key,ic.is_included_column FROM "
                  "sys.index_columns ic, sys.columns c WHERE ic.object_id = c.object_id AND ic.column_id = "
                  "c.column_id AND ic.object_id = object_id('CUSTOMER') AND ic.index_id = " +
                      std::to_string(indexId) + " ORDER BY 4 ASC, 2 ASC, ic.index_column_id",
                  "drop index CUSTOMER.IX_NAME"}));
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

TEST_F(IndexesTest, SqlServerIndexComesBackAsItWas)
{
    WQ_REQUIRE_ODBC();
    struct Case
    {
        const char* name;
        const char* create;
        const char* definition;
    };
    const Case cases[] = {
        {"IX_DESC", "create index IX_DESC on ORDERS (CUST_ID DESC, QTY ASC)",
         "create index IX_DESC on ORDERS(CUST_ID DESC,QTY) on [PRIMARY]"},
        {"IX_COVER", "create nonclustered index IX_COVER on ORDERS (CUST_ID) include (QTY, NOTE)",
         "create index IX_COVER on ORDERS(CUST_ID) include (QTY,NOTE) on [PRIMARY]"},
        {"IX_OPEN", "create index IX_OPEN on ORDERS (CUST_ID) where QTY > 10 and NOTE is not null",
         "create index IX_OPEN on ORDERS(CUST_ID) where ([QTY]>(10) AND [NOTE] IS NOT NULL) on [PRIMARY]"},
        {"IX_SOME",
         "create index IX_SOME on ORDERS (QTY DESC, CUST_ID) include (NOTE) where CUST_ID in (1, 2) "
         "on [PRIMARY]",
         "create index IX_SOME on ORDERS(QTY DESC,CUST_ID) include (NOTE) where ([CUST_ID]=(1) OR "
         "[CUST_ID]=(2)) on [PRIMARY]"},
        {"CX_ORDERS", "create clustered index CX_ORDERS on ORDERS (CUST_ID, ID DESC)",
         "create clustered index CX_ORDERS on ORDERS(CUST_ID,ID DESC) on [PRIMARY]"},
        {"IX_FILL",
         "create index IX_FILL on ORDERS (QTY) with (fillfactor = 80, pad_index = on, "
         "allow_row_locks = off, allow_page_locks = off)",
         "create index IX_FILL on ORDERS(QTY) with (FILLFACTOR = 80,PAD_INDEX = ON,ALLOW_ROW_LOCKS = "
         "OFF,ALLOW_PAGE_LOCKS = OFF) on [PRIMARY]"},
        {"IX_PACKED",
         "create index IX_PACKED on ORDERS (NOTE) with (data_compression = page, "
         "statistics_norecompute = on)",
         "create index IX_PACKED on ORDERS(NOTE) with (STATISTICS_NORECOMPUTE = ON,DATA_COMPRESSION = PAGE) "
         "on [PRIMARY]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open("sqlserver");
        CreateSqlServerOrders();
        Run(c.create);
        const std::string before = SqlServerIndex("ORDERS", c.name);
        ASSERT_NE(before, "");

        SQLStatement statement(itsConnectionP.get());
        const WQString definition = statement.DropIndex(c.name, "ORDERS");
        EXPECT_EQ(std::string(definition), c.definition);
        EXPECT_EQ(SqlServerIndex("ORDERS", c.name), "");
        statement.RecreateIndex(c.name, definition);
        itsConnectionP.reset();
        EXPECT_EQ(SqlServerIndex("ORDERS", c.name), before);
    }
}

TEST_F(IndexesTest, SqlServerColumnsNamedByReservedWordsComeBackBracketed)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    Run("create table ORDER_LINE (ID int not null, [ORDER] int not null, [Group] int, QTY int, "
        "constraint PK_ORDER_LINE primary key (ID))");
    Run("create index IX_LINE_ORDER on ORDER_LINE ([ORDER] desc, QTY) include ([Group])");
    const std::string before = SqlServerIndex("ORDER_LINE", "IX_LINE_ORDER");
    ASSERT_NE(before, "");

    // Bare, ORDER and GROUP would end the column list: the definition would fail once the index is gone.
    SQLStatement statement(itsConnectionP.get());
    const WQString definition = statement.DropIndex("IX_LINE_ORDER", "ORDER_LINE");
    EXPECT_EQ(std::string(definition),
              "create index IX_LINE_ORDER on ORDER_LINE([ORDER] DESC,QTY) include ([Group]) on [PRIMARY]");
    statement.RecreateIndex("IX_LINE_ORDER", definition);
    itsConnectionP.reset();
    EXPECT_EQ(SqlServerIndex("ORDER_LINE", "IX_LINE_ORDER"), before);
}

TEST_F(IndexesTest, SqlServerClusteredIndexComesBackClustered)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerOrders();
    Run("create clustered index CX_ORDERS on ORDERS (CUST_ID)");
    SQLStatement statement(itsConnectionP.get());
    const WQString definition = statement.DropIndex("CX_ORDERS", "ORDERS");
    // While it is out, the table may take another clustered index; once it is back, no other.
    statement.RecreateIndex("CX_ORDERS", definition);
    ASSERT_EQ(SqlServerIndex("ORDERS", "CX_ORDERS"), "CLUSTERED filter=- fill=0 pad=0 rowlocks=1 pagelocks=1 "
                                                     "compression=0 norecompute=0 key CUST_ID");
    try
    {
        Run("create clustered index CX_OTHER on ORDERS (QTY)");
        ADD_FAILURE() << "a second clustered index was taken";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(prmException.GetNativeCode(), 1902);
    }
}

TEST_F(IndexesTest, SqlServerIndexesItCannotWriteExactlyAreNotDropped)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerOrders();
    Run("create table ORDER_HISTORY (ORDER_ID int not null, SEQ int not null, QTY int)");
    Run("create nonclustered columnstore index CS_ORDERS on ORDERS (CUST_ID, QTY)");
    Run("create clustered columnstore index CCS_HISTORY on ORDER_HISTORY");
    // Recreated, a disabled index would come back built and in use.
    Run("create index IX_QTY on ORDERS (QTY)");
    Run("alter index IX_QTY on ORDERS disable");
    // A filter longer than the library reads would come back cut, or fail to create the index.
    std::string values;
    for (int i = 1; i <= 400; ++i)
    {
        values += (i == 1 ? "" : ", ") + std::to_string(i);
    }
    Run("create index IX_FEW on ORDERS (QTY) where CUST_ID in (" + values + ")");
    SQLStatement statement(itsConnectionP.get());
    for (const auto& index :
         {std::make_pair("ORDERS", "CS_ORDERS"), std::make_pair("ORDER_HISTORY", "CCS_HISTORY"),
          std::make_pair("ORDERS", "IX_QTY"), std::make_pair("ORDERS", "IX_FEW")})
    {
        SCOPED_TRACE(index.second);
        const std::string before = SqlServerIndex(index.first, index.second);
        ASSERT_NE(before, "");
        ClearJournal();
        const WQString definition = statement.DropIndex(index.second, index.first);
        EXPECT_EQ(definition, "");
        for (const std::string& text : Journal())
        {
            EXPECT_EQ(text.find("drop index"), std::string::npos) << text;
        }
        // The caller hands the empty definition back: nothing was dropped, so nothing is to be done.
        ClearJournal();
        EXPECT_NO_THROW(statement.RecreateIndex(index.second, definition));
        EXPECT_TRUE(Journal().empty());
        EXPECT_EQ(SqlServerIndex(index.first, index.second), before);
    }
}

// What the product refuses of a filtered or clustered index, the stand-in refuses with the product's code.
TEST_F(IndexesTest, SqlServerStandinRefusesTheIndexesTheProductRefuses)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    CreateSqlServerOrders();
    Run("create clustered index CX_ORDERS on ORDERS (CUST_ID)");
    const std::pair<const char*, int> refused[] = {
        {"create clustered index CX_QTY on ORDERS (QTY)", 1902},
        {"create index IX_F on ORDERS (QTY) where QTY > 1 or CUST_ID = 2", 10735},
        {"create index IX_F on ORDERS (QTY) where QTY > CUST_ID", 10735},
        {"create index IX_F on ORDERS (QTY) where len(NOTE) > 1", 10735},
        {"create index IX_F on ORDERS (QTY) where MISSING > 1", 207},
        {"create index IX_F on ORDERS (QTY) include (QTY)", 1909},
        {"create index IX_F on ORDERS (QTY) with (ignore_dup_key = on)", 155},
        {"create index IX_F on ORDERS (QTY) with (fillfactor = 101)", 1985},
        {"create index IX_F on ORDERS (QTY) on SECONDARY", 1921},
        // PRIMARY is a reserved word: the filegroup goes between brackets.
        {"create index IX_F on ORDERS (QTY) on PRIMARY", 156},
    };
    for (const auto& statement : refused)
    {
        SCOPED_TRACE(statement.first);
        try
        {
            Run(statement.first);
            ADD_FAILURE() << "taken";
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(prmException.GetNativeCode(), statement.second);
        }
    }
    EXPECT_EQ(SqlServerIndex("ORDERS", "IX_F"), "");
    // A filtered unique index holds among the rows it covers only.
    Run("create unique index UX_NOTE on ORDERS (NOTE) where NOTE is not null");
    Run("insert into CUSTOMER values (1, 'Ann')");
    Run("insert into ORDERS values (1, 1, NULL, 5, NULL)");
    Run("insert into ORDERS values (2, 1, NULL, 5, NULL)");
    Run("insert into ORDERS values (3, 1, NULL, 5, 'rush')");
    EXPECT_THROW(Run("insert into ORDERS values (4, 1, NULL, 5, 'rush')"), SQLException);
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
              "create index IX_NAME on SUPPLIER(CITY) on [PRIMARY]");
    EXPECT_EQ(statement.DropIndex("IX_NAME", "CUSTOMER"),
              "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on [PRIMARY]");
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
    EXPECT_EQ(definition, "create index IX_NAME on CUSTOMER(LASTNAME,FIRSTNAME) on [PRIMARY]");
    EXPECT_GT(SqlServerIndexId("IX_NAME"), 0);
    EXPECT_NO_THROW(statement.RecreateIndex("IX_NAME", definition));

    // At the index query: nothing is built.
    Fault("statement", "sys.data_spaces", 1222);
    EXPECT_EQ(statement.DropIndex("IX_NAME", "CUSTOMER"), "");
    EXPECT_GT(SqlServerIndexId("IX_NAME"), 0);

    // Any other failure reaches the caller.
    Fault("statement", "drop index", 3701);
    EXPECT_THROW(statement.DropIndex("IX_NAME", "CUSTOMER"), SQLException);
    Fault("statement", "create index", 1105);
    EXPECT_THROW(statement.RecreateIndex("IX_NAME", definition), SQLException);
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
    EXPECT_NE(journal[0].find("i.name='IX_NAME'' OR 1=1 --'"), std::string::npos) << journal[0];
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
    EXPECT_EQ(std::string(definition), "create index IX_LONG on CUSTOMER(" + longest + ",ID) on [PRIMARY]");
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
