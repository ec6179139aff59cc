// The constraint operations on Oracle, through the call interface on the stand-in: the statements
// each operation sends (read from the journal) and the names it writes into them, and the states the
// catalogue then shows. What every product does is the schema operations suite's
// (sql/test/schemaoperations_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include "oracletestsupport.h"
#include "sqlstatement.h"

using oratest::CONSTRAINT_STATES;

namespace
{
// A check and a unique key, both disabled, beside two primary keys and an enabled foreign key.
const std::vector<std::string> SCHEMA = {
    "CREATE TABLE customers (id NUMBER(10) CONSTRAINT pk_customers PRIMARY KEY, code VARCHAR2(8) CONSTRAINT "
    "uq_code UNIQUE, age NUMBER(3) CONSTRAINT ck_age CHECK (age > 0))",
    "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT "
    "fk_customer REFERENCES customers(id))",
    "INSERT INTO customers (id, code, age) VALUES (1, 'A', 30)",
    "INSERT INTO orders (id, cust_id) VALUES (10, 1)",
    "ALTER TABLE customers DISABLE CONSTRAINT ck_age",
    "ALTER TABLE customers DISABLE CONSTRAINT uq_code"};

class OracleConstraintsTest : public oratest::OracleTest
{
};
} // namespace

TEST_F(OracleConstraintsTest, LibraryOperationsSwitchConstraintsAndSkipOthers)
{
    Setup(SCHEMA);
    DatabaseConnection& connection = Connect();
    SQLStatement statement(&connection);
    statement << "untouched";

    // One table's foreign keys: looked up upper-cased, written upper-cased when disabling and as passed
    // when enabling.
    ClearJournal();
    EXPECT_TRUE(statement.DisableTableForeignKeys("orders"));
    EXPECT_TRUE(statement.EnableTableForeignKeys("orders"));
    EXPECT_EQ(
        Journal(),
        (std::vector<std::string>{
            "SELECT constraint_name,status FROM user_constraints WHERE constraint_type = 'R' AND table_name "
            "= 'ORDERS'  ORDER BY  constraint_type ",
            "alter table ORDERS disable constraint FK_CUSTOMER cascade ",
            "SELECT constraint_name,status FROM user_constraints WHERE constraint_type = 'R' AND "
            "table_name ='ORDERS'  ORDER BY  constraint_type ",
            "alter table orders enable constraint FK_CUSTOMER"}));

    // Schema-wide: only constraints in the other state get a statement.
    ClearJournal();
    EXPECT_TRUE(statement.DisableAllConstraints());
    std::vector<std::string> journal = Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "SELECT constraint_name,table_name,status FROM user_constraints WHERE "
                               "constraint_type in ('P','C','U','R')  ORDER BY  constraint_type ");
    EXPECT_EQ(std::vector<std::string>(journal.begin() + 1, journal.end()),
              (std::vector<std::string>{"alter table CUSTOMERS disable constraint PK_CUSTOMERS cascade ",
                                        "alter table ORDERS disable constraint PK_ORDERS cascade ",
                                        "alter table ORDERS disable constraint FK_CUSTOMER cascade "}));
    ClearJournal();
    EXPECT_TRUE(statement.DisableAllConstraints());
    EXPECT_EQ(Journal().size(), 1u); // nothing left to disable
    EXPECT_EQ(statement.GetText(), "untouched");
}

TEST_F(OracleConstraintsTest, CatalogueNamesAreWrittenSoThatTheServerReadsBackTheSameNames)
{
    // A dotted table name and a dotted constraint name are single names; a constraint name of 128
    // characters, the longest the product allows, arrives whole.
    const std::string longName = "FK_" + std::string(125, 'L');
    Setup({"CREATE TABLE customers (id NUMBER(10) CONSTRAINT pk_customers PRIMARY KEY)",
           "CREATE TABLE \"A.B\" (id NUMBER(10), cust_id NUMBER(10) CONSTRAINT \"FK.X\" REFERENCES "
           "customers(id), "
           "other_id NUMBER(10) CONSTRAINT " +
               longName + " REFERENCES customers(id))",
           "ALTER TABLE \"A.B\" DISABLE CONSTRAINT \"FK.X\"",
           "ALTER TABLE \"A.B\" DISABLE CONSTRAINT " + longName});
    SQLStatement statement(&Connect());
    ClearJournal();
    EXPECT_TRUE(statement.EnableAllConstraints());
    std::vector<std::string> journal = Journal();
    std::sort(journal.begin() + 1, journal.end());
    EXPECT_EQ(std::vector<std::string>(journal.begin() + 1, journal.end()),
              (std::vector<std::string>{"alter table \"A.B\" enable constraint \"FK.X\"",
                                        "alter table \"A.B\" enable constraint " + longName}));
    EXPECT_EQ(Query(CONSTRAINT_STATES),
              (std::vector<std::string>{"FK.X|ENABLED", longName + "|ENABLED", "PK_CUSTOMERS|ENABLED"}));
}

TEST_F(OracleConstraintsTest, ALowerCaseTablesConstraintsAreEnabled)
{
    // Written unquoted, both names would be read as upper case: no such table.
    Setup({"CREATE TABLE \"orders\" (qty NUMBER(5) CONSTRAINT \"ck_qty\" CHECK (qty > 0))",
           "ALTER TABLE \"orders\" DISABLE CONSTRAINT \"ck_qty\""});
    SQLStatement statement(&Connect());
    ClearJournal();
    EXPECT_TRUE(statement.EnableAllConstraints());
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1], "alter table \"orders\" enable constraint \"ck_qty\"");
    EXPECT_EQ(Query(CONSTRAINT_STATES), (std::vector<std::string>{"ck_qty|ENABLED"}));
}
