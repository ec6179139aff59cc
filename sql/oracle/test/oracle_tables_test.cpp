// Switching a table's foreign keys off with repeated attempts on Oracle, through the call interface
// on the stand-in: the statements read from the journal, the pauses between attempts counted by a
// recorder. What every product does (locks, emptying, a statement tried again after a failure) is the
// schema operations suite's (sql/test/schemaoperations_test.cpp).
#include <algorithm>

#include <gtest/gtest.h>

#include "oracletestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"

using oratest::OracleTest;

namespace
{
// Both foreign keys sit on orders and point at the same parent, so a test can make one fail while
// the other works. The names are unquoted, which is why the catalogue and the expected statements
// show FK_A and ORDERS.
const std::vector<std::string> ORDERS = {
    "CREATE TABLE customers (id NUMBER(10) CONSTRAINT pk_customers PRIMARY KEY, name VARCHAR2(30))",
    "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT fk_a "
    "REFERENCES customers(id), second_id NUMBER(10) CONSTRAINT fk_b REFERENCES customers(id))",
    "INSERT INTO customers (id, name) VALUES (1, 'Ann')",
    "INSERT INTO orders (id, cust_id, second_id) VALUES (10, 1, 1)",
    "INSERT INTO orders (id, cust_id, second_id) VALUES (11, 1, 1)"};

// Compared as a whole string with the journal, so the double spaces and the trailing one count.
// The table name is in upper case although the tests pass "orders" or "Orders".
const char* const RETRY_QUERY =
    "SELECT constraint_name,status FROM user_constraints WHERE constraint_type = 'R' "
    "AND table_name = 'ORDERS'  ORDER BY  constraint_type ";

class OracleTablesTest : public OracleTest
{
protected:
    // prmPattern picks the statements that fail and prmTimes says how many of them do; the message
    // text stays the same whatever prmNative is.
    void Fault(const std::string& prmPattern, int prmNative, int prmTimes)
    {
        sqltest::AddFault(dbPath_, "statement", prmPattern, prmNative,
                          "ORA-00054: resource busy and acquire with NOWAIT specified", prmTimes);
    }

    // Not limited to one table: every foreign key of the schema comes back as "name|status",
    // sorted by name.
    std::vector<std::string> States()
    {
        return Query(
            "SELECT constraint_name, status FROM user_constraints WHERE constraint_type = 'R' ORDER BY "
            "constraint_name");
    }

    void ExpectHookUntouched() const { recorder_.ExpectHookUntouched(); }

    // Pauses add up over all calls within one test, so a test that counts afresh has to empty
    // pausesV first.
    sqltest::SchemaPauseRecorder recorder_;
};
} // namespace

// A true answer does not mean that all keys are off: only the outcome of the last attempt counts,
// so FK_B's success hides FK_A's failure.
TEST_F(OracleTablesTest, RetryTakesEachForeignKeyOnItsOwnAndReportsTheLastAttempt)
{
    Setup(ORDERS);
    SQLStatement statement(&Connect());

    // The first constraint fails on every attempt, the second succeeds: the answer is true.
    Fault("constraint FK_A", 54, 10);
    ClearJournal();
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("Orders", 2));
    std::vector<std::string> journal = Journal();
    // Stops the test on any other size, because the checks below index up to 3.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0], RETRY_QUERY);
    EXPECT_EQ(journal[1], "alter table ORDERS disable constraint FK_A");
    EXPECT_EQ(journal[2], "alter table ORDERS disable constraint FK_A");
    EXPECT_EQ(journal[3], "alter table ORDERS disable constraint FK_B");
    // The last failed attempt is followed by a pause too: two tries of FK_A give two pauses, and
    // FK_B, done at once, adds none.
    EXPECT_EQ(recorder_.pausesV, (std::vector<unsigned>{5, 5}));
    EXPECT_EQ(States(), (std::vector<std::string>{"FK_A|ENABLED", "FK_B|DISABLED"}));
    ExpectHookUntouched();

    // Disabled keys are skipped; no attempt means no statement; the answer with nothing to run is true.
    wqstandin::ClearFaults(dbPath_);
    ClearJournal();
    recorder_.pausesV.clear();
    // FK_A is still enabled here, so it is the zero attempts that keep its statement from being
    // sent; FK_B is skipped as already disabled.
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("orders", 0));
    EXPECT_EQ(Journal(), (std::vector<std::string>{RETRY_QUERY}));
    // Customers is only referenced and has no foreign key of its own, so the query finds no rows.
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("customers", 3));
    EXPECT_TRUE(recorder_.pausesV.empty());
}

// The attempts cover the alter statements, not the catalogue query: with one fault, a second query
// would have succeeded, yet the journal holds just one.
TEST_F(OracleTablesTest, RetryShowsAFailingQueryAndAnswersFalse)
{
    Setup(ORDERS);
    SQLStatement statement(&Connect());
    Fault("user_constraints", 942, 1);
    ClearJournal();
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 3));
    EXPECT_EQ(Journal(), (std::vector<std::string>{RETRY_QUERY}));
    EXPECT_EQ(States(), (std::vector<std::string>{"FK_A|ENABLED", "FK_B|ENABLED"}));
    ExpectHookUntouched();
}

TEST_F(OracleTablesTest, RetryWritesCatalogueNamesWholeAndExact)
{
    // A dotted constraint name is one name; one of 128 characters, the product's longest, arrives whole.
    const std::string longName = "FK_" + std::string(125, 'L');
    Setup(ORDERS);
    Setup({"ALTER TABLE orders DROP CONSTRAINT fk_a", "ALTER TABLE orders DROP CONSTRAINT fk_b",
           "ALTER TABLE orders ADD CONSTRAINT \"FK.X\" FOREIGN KEY (cust_id) REFERENCES customers(id)",
           "ALTER TABLE orders ADD CONSTRAINT " + longName +
               " FOREIGN KEY (second_id) REFERENCES customers(id)"});
    SQLStatement statement(&Connect());
    ClearJournal();
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("orders", 1));
    std::vector<std::string> journal = Journal();
    // Both keys have type R and the query sorts by type alone, so their order is open. Sorting
    // from the second entry keeps the query in front, and the quoted name lands before the plain
    // one.
    std::sort(journal.begin() + 1, journal.end());
    EXPECT_EQ(journal,
              (std::vector<std::string>{RETRY_QUERY, "alter table ORDERS disable constraint \"FK.X\"",
                                        "alter table ORDERS disable constraint " + longName}));
    EXPECT_EQ(States(), (std::vector<std::string>{"FK.X|DISABLED", longName + "|DISABLED"}));
}

// One journal check after the three calls covers them all: each must answer before it sends a
// statement.
TEST_F(OracleTablesTest, AnEmptyNameAnswersFalseAndSendsNothing)
{
    Setup(ORDERS);
    SQLStatement statement(&Connect());
    ClearJournal();
    EXPECT_FALSE(statement.LockTable(""));
    EXPECT_FALSE(statement.EmptyTable(""));
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("", 3));
    EXPECT_TRUE(Journal().empty());
    ExpectHookUntouched();
}
