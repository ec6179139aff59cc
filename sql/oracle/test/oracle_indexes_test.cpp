// Index drop and recreation on Oracle, through the call interface on the stand-in: the definition
// built from user_indexes and user_ind_columns, the drop, and the recreation from the definition.
#include <gtest/gtest.h>

#include "oracletestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"

using oratest::OracleTest;

namespace
{
// Run in order, the table first. ix_place has two columns with different directions, so a lost
// column, a wrong order or a dropped DESC shows; its PCTINCREASE differs from that of ix_cust. The
// two-letter name of the third index serves the test of short names.
const std::vector<std::string> CUSTOMERS = {
    "CREATE TABLE customer (id NUMBER(10), name VARCHAR2(30), city VARCHAR2(30))",
    "CREATE UNIQUE INDEX ix_cust ON customer (name) TABLESPACE users STORAGE (PCTINCREASE 50)",
    "CREATE UNIQUE INDEX ix_place ON customer (city, name DESC) TABLESPACE users STORAGE (PCTINCREASE 10)",
    "CREATE INDEX ab ON customer (city)",
    // Unique in (city, name) only: an index on city alone cannot be created over them.
    "INSERT INTO customer (id, name, city) VALUES (1, 'Ann', 'Oslo')",
    "INSERT INTO customer (id, name, city) VALUES (2, 'Bob', 'Oslo')"};

std::string DefinitionQuery(const std::string& prmIndex)
{
    return "SELECT i.INDEX_NAME,i.TABLE_NAME,i.UNIQUENESS,i.TABLESPACE_NAME,i.PCT_INCREASE,c.COLUMN_NAME,"
           "c.DESCEND,i.INDEX_TYPE,i.PARTITIONED,i.STATUS FROM user_indexes i, user_ind_columns c WHERE "
           "i.INDEX_NAME='" +
           prmIndex + "' AND i.INDEX_NAME = c.INDEX_NAME ORDER BY c.COLUMN_POSITION";
}

// Serves twice: as the text expected in the journal, and as a query whose empty answer shows that
// the index is gone.
std::string PresenceQuery(const std::string& prmIndex)
{
    return "SELECT INDEX_NAME FROM user_indexes WHERE INDEX_NAME='" + prmIndex + "'";
}

class OracleIndexesTest : public OracleTest
{
protected:
    std::vector<std::string> Columns(const std::string& prmIndex)
    {
        return Query("SELECT column_name, descend FROM user_ind_columns WHERE index_name = '" + prmIndex +
                     "' ORDER BY column_position");
    }
    // The expressions of a function-based index's key columns (a descending one among them), by position.
    std::vector<std::string> Expressions(const std::string& prmIndex)
    {
        return Query(
            "SELECT column_expression, column_position FROM user_ind_expressions WHERE index_name = '" +
            prmIndex + "' ORDER BY column_position");
    }
};
} // namespace

TEST_F(OracleIndexesTest, DropReturnsTheUpperCaseDefinitionThatRecreatesTheIndex)
{
    Setup(CUSTOMERS);
    SQLStatement statement(&Connect());
    // Removes the statements of the log-on, so that the journal comparisons below can be exact.
    ClearJournal();

    // Looked up upper-cased; the table name passed plays no part.
    WQString definition = statement.DropIndex("ix_cust", "anything");
    // The names are upper case and ASC is spelled out, though the CREATE statement had neither:
    // the text is built from the catalogue rows.
    EXPECT_EQ(std::string(definition),
              "CREATE UNIQUE INDEX IX_CUST ON CUSTOMER (NAME ASC) TABLESPACE USERS STORAGE (PCTINCREASE 50)");
    // The order matters: the catalogue rows disappear with the index, so the definition has to be
    // read before the drop.
    EXPECT_EQ(Journal(), (std::vector<std::string>{DefinitionQuery("IX_CUST"), "DROP INDEX IX_CUST"}));
    EXPECT_TRUE(Query(PresenceQuery("IX_CUST")).empty());
    EXPECT_EQ(JournalCount("commit"), 0) << "the DDL commits by itself; the library sends no commit";

    ClearJournal();
    // Uses the definition returned above unchanged. The presence query goes first, and the
    // definition is sent only because that finds no index.
    statement.RecreateIndex("ix_cust", definition);
    EXPECT_EQ(Journal(), (std::vector<std::string>{PresenceQuery("IX_CUST"), definition}));
    EXPECT_EQ(Query("SELECT uniqueness, tablespace_name, pct_increase FROM user_indexes WHERE index_name = "
                    "'IX_CUST'"),
              (std::vector<std::string>{"UNIQUE|USERS|50"}));

    // There again: nothing is sent.
    ClearJournal();
    statement.RecreateIndex("IX_CUST", definition);
    EXPECT_EQ(Journal(), (std::vector<std::string>{PresenceQuery("IX_CUST")}));
}

TEST_F(OracleIndexesTest, AnIndexOnSeveralColumnsComesBackWithEveryColumnInKeyOrder)
{
    Setup(CUSTOMERS);
    SQLStatement statement(&Connect());
    // A descending key column is an expression of a hidden column, as the product keeps it: the
    // definition writes the expression, never the hidden column's name.
    const std::vector<std::string> columns = Columns("IX_PLACE");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0], "CITY|ASC");
    EXPECT_EQ(Expressions("IX_PLACE"), (std::vector<std::string>{"\"NAME\"|2"}));
    WQString definition = statement.DropIndex("IX_PLACE", "customer");
    EXPECT_EQ(std::string(definition),
              "CREATE UNIQUE INDEX IX_PLACE ON CUSTOMER (CITY ASC, \"NAME\" DESC) TABLESPACE "
              "USERS STORAGE (PCTINCREASE 10)");
    EXPECT_TRUE(Query(PresenceQuery("IX_PLACE")).empty());
    statement.RecreateIndex("IX_PLACE", definition);
    EXPECT_EQ(Columns("IX_PLACE"), columns);
    EXPECT_EQ(Expressions("IX_PLACE"), (std::vector<std::string>{"\"NAME\"|2"}));
    EXPECT_EQ(Query("SELECT uniqueness FROM user_indexes WHERE index_name = 'IX_PLACE'"),
              (std::vector<std::string>{"UNIQUE"}));
}

TEST_F(OracleIndexesTest, CatalogueNamesThatAreNotOrdinaryUpperCaseNamesAreQuotedInTheDefinition)
{
    // A dotted table name is one name, not a table of another schema.
    Setup({"CREATE TABLE \"A.B\" (id NUMBER(10), \"SHIP TO\" VARCHAR2(30))",
           "CREATE INDEX ix_ab ON \"A.B\" (id, \"SHIP TO\")"});
    SQLStatement statement(&Connect());
    // The empty table name does no harm, as the table comes from the catalogue row.
    WQString definition = statement.DropIndex("ix_ab", "");
    // Unquoted, A.B would mean table B of schema A, and SHIP TO would not parse; ID needs no
    // quotes. The tablespace and the 50 were not in the CREATE statement and come from the
    // catalogue.
    EXPECT_EQ(
        std::string(definition),
        "CREATE INDEX IX_AB ON \"A.B\" (ID ASC, \"SHIP TO\" ASC) TABLESPACE USERS STORAGE (PCTINCREASE 50)");
    statement.RecreateIndex("ix_ab", definition);
    EXPECT_EQ(Columns("IX_AB"), (std::vector<std::string>{"ID|ASC", "SHIP TO|ASC"}));
    EXPECT_EQ(Query("SELECT table_name FROM user_indexes WHERE index_name = 'IX_AB'"),
              (std::vector<std::string>{"A.B"}));
}

TEST_F(OracleIndexesTest, ColumnsNamedByReservedWordsAreQuotedInTheDefinition)
{
    // Upper case, yet never read as names unquoted: bare, the definition would fail once the index is gone.
    Setup({"CREATE TABLE order_line (id NUMBER(10), \"ORDER\" NUMBER(10), \"GROUP\" NUMBER(4))",
           "CREATE INDEX ix_line_order ON order_line (\"ORDER\", \"GROUP\")"});
    SQLStatement statement(&Connect());
    WQString definition = statement.DropIndex("ix_line_order", "order_line");
    EXPECT_EQ(std::string(definition),
              "CREATE INDEX IX_LINE_ORDER ON ORDER_LINE (\"ORDER\" ASC, \"GROUP\" ASC) "
              "TABLESPACE USERS STORAGE (PCTINCREASE 50)");
    statement.RecreateIndex("ix_line_order", definition);
    EXPECT_EQ(Columns("IX_LINE_ORDER"), (std::vector<std::string>{"ORDER|ASC", "GROUP|ASC"}));
}

TEST_F(OracleIndexesTest, AnUnusableIndexIsNotDropped)
{
    // Recreated, it would come back built and in use.
    Setup({"CREATE TABLE orders (id NUMBER(10), qty NUMBER(6))", "CREATE INDEX ix_qty ON orders (qty)",
           "ALTER INDEX ix_qty UNUSABLE"});
    SQLStatement statement(&Connect());
    ASSERT_EQ(Query("SELECT status FROM user_indexes WHERE index_name = 'IX_QTY'"),
              (std::vector<std::string>{"UNUSABLE"}));
    ClearJournal();
    const WQString definition = statement.DropIndex("ix_qty", "orders");
    EXPECT_EQ(std::string(definition), "");
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find("DROP INDEX"), std::string::npos) << text;
    }
    statement.RecreateIndex("ix_qty", definition);
    EXPECT_EQ(Query("SELECT status FROM user_indexes WHERE index_name = 'IX_QTY'"),
              (std::vector<std::string>{"UNUSABLE"}));
}

TEST_F(OracleIndexesTest, ABitmapIndexIsNotDropped)
{
    // Its definition would create a plain B-tree index in its place.
    Setup({"CREATE TABLE orders (id NUMBER(10), status VARCHAR2(8))",
           "CREATE BITMAP INDEX ix_status ON orders (status)"});
    SQLStatement statement(&Connect());
    ClearJournal();
    EXPECT_EQ(statement.DropIndex("ix_status", "orders"), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{DefinitionQuery("IX_STATUS")}));
    EXPECT_EQ(Query("SELECT index_type FROM user_indexes WHERE index_name = 'IX_STATUS'"),
              (std::vector<std::string>{"BITMAP"}));
}

TEST_F(OracleIndexesTest, ShortMissingOrEmptyNothingIsDroppedOrSent)
{
    Setup(CUSTOMERS);
    SQLStatement statement(&Connect());
    // Two ways to the same empty answer: ab exists but its name is too short, ix_missing has no
    // catalogue rows. The query is sent for both.
    for (const char* name : {"ab", "ix_missing"})
    {
        SCOPED_TRACE(name);
        ClearJournal();
        EXPECT_EQ(statement.DropIndex(name, "customer"), "");
        EXPECT_EQ(Journal().size(), 1u) << "the catalogue query only";
    }
    // The short-named index is still there, so the empty answer above did not hide a drop.
    EXPECT_EQ(Query(PresenceQuery("AB")), (std::vector<std::string>{"AB"}));

    ClearJournal();
    // The index is absent, so a recreation would be due, but an empty definition leaves nothing to
    // send.
    statement.RecreateIndex("ix_missing", "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{PresenceQuery("IX_MISSING")}));

    // A quote in the name stays inside the literal.
    ClearJournal();
    // Upper-casing and doubling turn the name into X'' OR ''A''=''A, one literal that matches no
    // index. Were the quotes left single, the OR would become part of the condition.
    EXPECT_EQ(statement.DropIndex("x' OR 'a'='a", "customer"), "");
    EXPECT_EQ(Journal(), (std::vector<std::string>{DefinitionQuery("X'' OR ''A''=''A")}));
}
