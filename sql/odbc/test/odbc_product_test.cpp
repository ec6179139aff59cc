// The SQL that the generators write for each product behind ODBC, read back from the stand-in's
// statement journal: locking selects and their refusals, "||" on SQL Server, ORDER BY positions,
// sub-selects, identity inserts, chunked deletes and IN lists, session statements, column names.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlproductnames.h"
#include "sqlproductoperations.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"
#include "wqstandintest.h"

using sqltest::DataSource;

namespace
{
class ProductTest : public ::testing::Test
{
protected:
    // The connection is made the default one (third argument of Connect), because some tests build
    // statements without naming a connection and rely on getting this one. A second connection
    // opened beside it passes false there, so the default stays in place.
    void Open(const std::string& prmProduct, bool prmWithSequence = false)
    {
        itsSource = sqltest::StandinSource(prmProduct);
        itsDatabase = sqltest::FreshDatabase(itsSource);
        itsConnectionP = sqltest::Connect(itsSource, itsDatabase, true, !prmWithSequence);
        sqltest::Run(*itsConnectionP, "CREATE TABLE t (c1 INTEGER, a INTEGER, b VARCHAR(20), x INTEGER)");
        sqltest::Run(*itsConnectionP, "CREATE TABLE u (c1 INTEGER, a INTEGER)");
        // The two rows are told apart by a: x = 1 gives 10 and x = 2 gives 20, so a fetched value
        // shows which row a condition chose. Table u stays empty, which makes a NOT IN on it true
        // for both rows.
        sqltest::Run(*itsConnectionP, "INSERT INTO t (c1, a, b, x) VALUES (1, 10, 'p', 1)");
        sqltest::Run(*itsConnectionP, "INSERT INTO t (c1, a, b, x) VALUES (2, 20, 'q', 2)");
        // Must come last: the statements above, and those the connect sends, would otherwise stand
        // in front of the test's own and break the comparisons of the whole journal.
        sqltest::ClearJournal(itsDatabase);
    }

    // The pointer is null here when a test never called Open or has already dropped the connection
    // itself; reset does nothing then.
    void TearDown() override { itsConnectionP.reset(); }

    // Asks for the journal anew at each call, so a test that looks at several entries of one
    // moment keeps the result in a local.
    std::vector<std::string> Journal() { return sqltest::Journal(itsDatabase); }

    // The select most of these tests send: column a of table t into itsA (0 when NULL).
    void SelectAFromT(SQLSelect& prmSelect)
    {
        // Binding hands over addresses, not values. itsA and kAIfNull belong to the fixture and so
        // outlive a select that is local to the test body.
        prmSelect.BindColumn("a", &itsA, &kAIfNull);
        prmSelect.AddTable(WQString("t"));
    }

    // A static constexpr member is implicitly inline since C++17, so its address can be bound
    // without a definition outside the class.
    static constexpr int kAIfNull = 0;
    int itsA = 0;

    DataSource itsSource;
    std::string itsDatabase;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
};
} // namespace

// Connects by hand instead of through Open, since Open empties the journal and would wipe out the
// session statement looked for here. The Informix half is the counterpart: its journal must still
// be empty after the connect, so nothing specific to SQL Server was sent.
TEST_F(ProductTest, SqlServerSessionGetsALockTimeout)
{
    WQ_REQUIRE_ODBC();
    DataSource source = sqltest::StandinSource("sqlserver");
    std::string database = sqltest::FreshDatabase(source);
    auto connectionP = sqltest::Connect(source, database);
    EXPECT_EQ(connectionP->GetProductName(), SQL_PRODUCT_SQLSERVER);
    EXPECT_TRUE(sqltest::Contains(sqltest::Journal(database), "SET LOCK_TIMEOUT 2000"));

    DataSource informix = sqltest::StandinSource("informix");
    std::string informixDatabase = sqltest::FreshDatabase(informix);
    auto informixP = sqltest::Connect(informix, informixDatabase, false);
    EXPECT_EQ(informixP->GetProductName(), SQL_PRODUCT_INFORMIX);
    EXPECT_TRUE(sqltest::Journal(informixDatabase).empty());
}

TEST_F(ProductTest, SqlServerLockingSelectUsesTheTableHint)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect select(itsConnectionP.get());
    SelectAFromT(select);
    select.WhereClause() << "x = 1";
    select.SetForUpdate();
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(itsA, 10);
    // The whole journal is compared, so the hint alone does the locking: no statement goes before
    // the select. The two blanks after the hint are part of the generated text and of the check.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"SELECT a FROM t (UPDLOCK)  WHERE x = 1"}));
    // Reads both attributes from the handle the select holds at the moment of the call, so the
    // same lambda serves before and after Reset.
    auto cursorOf = [&select]()
    {
        SQLHSTMT statement = *static_cast<SQLHSTMT*>(select.GetCursorP());
        // The results of the reads below are dropped, so these zeros would remain after a failed
        // read. Neither expected pair contains a zero, and such a failure therefore cannot pass as
        // a match.
        SQLULEN type = 0;
        SQLULEN concurrency = 0;
        (void)SQLGetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr);
        (void)SQLGetStmtAttr(statement, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr);
        return std::make_pair(type, concurrency);
    };
    EXPECT_EQ(cursorOf(), std::make_pair(SQLULEN{SQL_CURSOR_KEYSET_DRIVEN}, SQLULEN{SQL_CONCUR_LOCK}));

    // Reset and reused for a plain read: the cursor is static and read-only again.
    select.Reset();
    // Reset drops the column, the table, the condition and the wish to lock, so column and table
    // are given again. SetForUpdate is deliberately not repeated.
    SelectAFromT(select);
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(cursorOf(), std::make_pair(SQLULEN{SQL_CURSOR_STATIC}, SQLULEN{SQL_CONCUR_READ_ONLY}));
}

TEST_F(ProductTest, SqlServerConcatenationBecomesPlus)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect select(itsConnectionP.get());
    char text[41] = {};
    // The operator sits inside a column expression here; it has to be replaced at both places
    // while the quoted '-' between them is kept.
    select.BindColumn("b || '-' || b", text, sizeof(text));
    select.AddTable(WQString("t"));
    select.WhereClause() << "x = 2";
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"SELECT b + '-' + b FROM t WHERE x = 2"}));

    SQLStatement plain(itsConnectionP.get());
    // The same replacement must reach a statement written as free text, which goes through none of
    // the select's column or table methods.
    plain << "UPDATE t SET b = b || 'z' WHERE x = 1";
    plain.Execute();
    EXPECT_EQ(Journal().back(), "UPDATE t SET b = b + 'z' WHERE x = 1");
}

// On Informix a locking select takes up to three steps: the catalogue is asked for the name of the
// table's first column, an UPDATE sets that column to itself under the select's condition so that
// the rows are locked, and then the select goes out with FOR UPDATE. The concatenation part shows
// that "||" is left alone: for x = 1, b is 'p' and the result is "px".
TEST_F(ProductTest, InformixKeepsConcatenationAndLocksRowsWithAnUpdateFirst)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    {
        SQLSelect select(itsConnectionP.get());
        char text[41] = {};
        select.BindColumn("b || 'x'", text, sizeof(text));
        select.AddTable(WQString("t"));
        select.WhereClause() << "x = 1";
        select.Execute();
        ASSERT_TRUE(select.Fetch());
        EXPECT_STREQ(text, "px");
    }
    EXPECT_EQ(Journal().back(), "SELECT b || 'x' FROM t WHERE x = 1");

    sqltest::ClearJournal(itsDatabase);
    SQLSelect locking(itsConnectionP.get());
    SelectAFromT(locking);
    locking.WhereClause() << "x = 1";
    locking.SetForUpdate();
    locking.Execute();
    ASSERT_TRUE(locking.Fetch());
    std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 3u) << "column lookup, row lock, select";
    // The lookup is checked at the front and the other two statements from the end, so the test
    // allows for further entries between them.
    EXPECT_NE(journal[0].find("t.tabname='t'"), std::string::npos) << journal[0];
    EXPECT_EQ(journal[journal.size() - 2], "UPDATE t SET c1 = c1 WHERE x = 1");
    EXPECT_EQ(journal.back(), "SELECT a FROM t WHERE x = 1 FOR UPDATE");

    sqltest::ClearJournal(itsDatabase);
    // Without a condition the UPDATE gets WHERE 1=1, while the select is sent with no WHERE at
    // all. Only two entries are required this time, so the check holds whether or not the column's
    // name is looked up again.
    SQLSelect everything(itsConnectionP.get());
    SelectAFromT(everything);
    everything.SetForUpdate();
    everything.Execute();
    journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], "UPDATE t SET c1 = c1 WHERE 1=1");
    EXPECT_EQ(journal.back(), "SELECT a FROM t FOR UPDATE");
}

// The row lock copies the condition with its question mark, so the UPDATE needs the value of x
// just as the select does. With x = 2 both statements run and the fetch gives a = 20.
TEST_F(ProductTest, InformixRowLockTakesTheBoundWhereVariablesOfTheSelect)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    SQLSelect locking(itsConnectionP.get());
    int x = 2;
    SelectAFromT(locking);
    locking.WhereClause() << "x = ";
    locking.WhereClause().Bind(&x);
    locking.SetForUpdate();
    try
    {
        locking.Execute();
        ASSERT_TRUE(locking.Fetch());
    }
    catch (const SQLException& prmException)
    {
        // Reports the driver's text, which names the statement that failed; an exception leaving
        // the test would not tell the UPDATE from the select so plainly.
        FAIL() << prmException.GetText();
    }
    EXPECT_EQ(itsA, 20);
    std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], "UPDATE t SET c1 = c1 WHERE x = ?");
    EXPECT_EQ(journal.back(), "SELECT a FROM t WHERE x = ? FOR UPDATE");
}

// The same select object is executed twice. The scripted fault hits the row-locking UPDATE, so the
// first run throws before the lock is taken. If the object remembered that attempt as a lock
// already held, the second run would send the select alone, and the entry before the last would
// not be the UPDATE.
TEST_F(ProductTest, LockingSelectWhoseRowLockFailedLocksAgainWhenExecutedAgain)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    sqltest::AddFault(itsDatabase, "statement", "UPDATE t SET", -244,
                      "Could not do a physical-order read to fetch next row.");
    SQLSelect locking(itsConnectionP.get());
    int a = 0;
    const int aIfNull = -1;
    locking.BindColumn("a", &a, &aIfNull);
    locking.AddTable(WQString("t"));
    locking.WhereClause() << "x = 1";
    locking.SetForUpdate();
    EXPECT_THROW(locking.Execute(), SQLException);
    // The fault has to go before the second Execute, or the UPDATE could fail again; the journal
    // is emptied so that the first attempt's entries cannot satisfy the checks below.
    wqstandin::ClearFaults(itsDatabase);
    sqltest::ClearJournal(itsDatabase);

    locking.Execute();
    ASSERT_TRUE(locking.Fetch());
    EXPECT_EQ(a, 10);
    std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], "UPDATE t SET c1 = c1 WHERE x = 1");
    EXPECT_EQ(journal.back(), "SELECT a FROM t WHERE x = 1 FOR UPDATE");
}

TEST_F(ProductTest, InformixRefusesTheLockWhereItCannotTakeOne)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    struct Case
    {
        const char* columns;
        const char* tables;
        const char* where;
        bool distinct;
        const char* expected;
    };
    // The shapes in which the lock request is dropped: two tables, DISTINCT, an aggregate, and a
    // condition that holds a sub-select with ORDER BY. In all four the expected text is the plain
    // select without FOR UPDATE.
    const Case cases[] = {
        {"t.a", "t,u", "t.c1 = u.c1", false, "SELECT t.a FROM t,u WHERE t.c1 = u.c1"},
        {"a", "t", "x = 1", true, "SELECT DISTINCT a FROM t WHERE x = 1"},
        {"COUNT(*)", "t", "x = 1", false, "SELECT COUNT(*) FROM t WHERE x = 1"},
        {"a", "t", "x IN (SELECT x FROM u ORDER BY x)", false,
         "SELECT a FROM t WHERE x IN (SELECT x FROM u ORDER BY x)"},
    };
    for (const Case& c : cases)
    {
        sqltest::ClearJournal(itsDatabase);
        // Built anew for each case, so no column, condition or DISTINCT is carried over from the
        // case before.
        SQLSelect select(itsConnectionP.get());
        select.AddColumn(c.columns);
        select.AddTable(WQString(c.tables));
        select.WhereClause() << c.where;
        select.SetDistinct(c.distinct);
        select.SetForUpdate();
        try
        {
            select.Execute();
        }
        catch (const SQLException&)
        {
            // Some of these texts may not run on the stand-in; the text sent is what counts.
        }
        // Comparing the whole journal with one entry also proves that neither the column lookup
        // nor the row-locking UPDATE was sent. A refused lock is silent: the select still goes to
        // the driver.
        EXPECT_EQ(Journal(), (std::vector<std::string>{c.expected})) << c.expected;
    }
}

// With this product the lock is a clause at the end of the select. For COUNT(*) the clause is left
// out and the select runs without an error, although SetForUpdate was called. Only the last
// journal entry is checked.
TEST_F(ProductTest, OracleThroughOdbcLocksWithForUpdateUnlessRefused)
{
    WQ_REQUIRE_ODBC();
    Open("oracle");
    SQLSelect select(itsConnectionP.get());
    int a = 0;
    const int aIfNull = 0;
    select.BindColumn("a", &a, &aIfNull);
    select.AddTable(WQString("t"));
    select.WhereClause() << "x = 1";
    select.SetForUpdate();
    select.Execute();
    EXPECT_EQ(Journal().back(), "SELECT a FROM t WHERE x = 1 FOR UPDATE");

    SQLSelect counted(itsConnectionP.get());
    counted.BindColumn("COUNT(*)", &a, &aIfNull);
    counted.AddTable(WQString("t"));
    counted.SetForUpdate();
    counted.Execute();
    EXPECT_EQ(Journal().back(), "SELECT COUNT(*) FROM t");
}

TEST_F(ProductTest, LockingReadsOfAScopeLockToo)
{
    WQ_REQUIRE_ODBC();
    Open("oracle");
    SQLTransaction scope(itsConnectionP.get());
    // Set before the select is executed. The select itself never calls SetForUpdate; the FOR
    // UPDATE expected below comes from the scope open on the same connection.
    scope.lockReads = true;
    SQLSelect select(itsConnectionP.get());
    SelectAFromT(select);
    select.Execute();
    EXPECT_EQ(Journal().back(), "SELECT a FROM t FOR UPDATE");
    scope.Rollback();
}

// Column names in ORDER BY are replaced by their place in the select list: b was bound second and
// becomes 2, a was bound first and becomes 1. A column without a direction gets ASC written out.
// As u is empty, both rows pass NOT IN, and 'q' sorts before 'p' in descending order, so the first
// row has a = 20.
TEST_F(ProductTest, OrderByNamesBecomePositionsAndSubSelectsAreParenthesised)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect inner(itsConnectionP.get());
    inner.AddColumn("c1");
    inner.AddTable(WQString("u"));
    SQLSelect select(itsConnectionP.get());
    int a = 0;
    const int aIfNull = 0;
    char b[21] = {};
    select.BindColumn("a", &a, &aIfNull);
    select.BindColumn("b", b, sizeof(b));
    select.AddTable(WQString("t"));
    select.WhereClause() << "c1 NOT IN " << &inner;
    select.AddOrder(WQString("ORDER BY b DESC, a"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(a, 20);
    EXPECT_EQ(Journal().back(),
              "SELECT a,b FROM t WHERE c1 NOT IN (SELECT c1 FROM u) ORDER BY 2 DESC, 1 ASC");
    // A sub-select is generated once: appending it again breaks the precondition.
    WQString again;
    EXPECT_THROW(again << &inner, WQException);
}

TEST_F(ProductTest, UnknownProductRefusesOnlyLockingSelects)
{
    WQ_REQUIRE_ODBC();
    DataSource source = sqltest::SqliteSource();
    auto connectionP = sqltest::Connect(source, sqltest::FreshDatabase(source));
    EXPECT_EQ(connectionP->GetProductName(), "SQLITE");
    sqltest::Run(*connectionP, "CREATE TABLE t (a INTEGER)");
    SQLSelect select(connectionP.get());
    select.AddColumn("a");
    select.AddTable(WQString("t"));
    select.SetForUpdate();
    try
    {
        select.Execute();
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "a locking select ran";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_STREQ(prmException.GetText(), "unsupported RDBMS: SQLITE");
    }
    // Uses the connection on which the locking select was just refused, which shows that the
    // refusal concerns that one statement and leaves the connection usable.
    SQLSelect plain(connectionP.get());
    plain.AddColumn("a");
    plain.AddTable(WQString("t"));
    EXPECT_NO_THROW(plain.Execute());
}

TEST_F(ProductTest, PlainSelectReadsFromTheOneRowTable)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    // Takes no connection and so works on the default one, which Open has set. With no table added
    // the select reads from m_dummy; Prepare builds the text, operator replacement included,
    // without sending it. Below, a table that was added takes the place of m_dummy.
    SQLPlainSelect plain;
    plain.AddColumn("a || b");
    plain.Prepare();
    EXPECT_EQ(plain.GetText(), "SELECT a + b FROM m_dummy");
    EXPECT_TRUE(Journal().empty()); // nothing is sent

    // Executed, it delivers its row into the bound variable.
    SQLPlainSelect executed;
    int a = 0;
    const int aIfNull = -1;
    executed.BindColumn("a", &a, &aIfNull);
    executed.AddTable(WQString("t"));
    executed.WhereClause() << "x = 2";
    executed.Execute();
    ASSERT_TRUE(executed.Fetch());
    EXPECT_EQ(a, 20);
    EXPECT_EQ(Journal().back(), "SELECT a FROM t WHERE x = 2");
}

TEST_F(ProductTest, ColumnNamesFromTheCatalogue)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    // Positions count from 1, so 2 is a in (c1, a, b, x). A position past the last column and a
    // table name that is not found, even one containing a quote, both give an empty text and no
    // exception.
    EXPECT_EQ(itsConnectionP->GetColumnName(WQString("t"), 2), "a");
    EXPECT_EQ(itsConnectionP->GetColumnName(WQString("t"), 9), "");
    EXPECT_EQ(itsConnectionP->GetColumnName(WQString("t'x"), 1), "");

    DataSource informix = sqltest::StandinSource("informix");
    std::string database = sqltest::FreshDatabase(informix);
    auto informixP = sqltest::Connect(informix, database, false);
    sqltest::Run(*informixP, "CREATE TABLE mytable (first_col INTEGER, second_col INTEGER)");
    sqltest::ClearJournal(database);
    // The name is given in mixed case, but the catalogue query must ask for it in lower case, the
    // form in which the table's name is matched there.
    EXPECT_EQ(informixP->GetColumnName(WQString("MyTable"), 2), "second_col");
    ASSERT_FALSE(sqltest::Journal(database).empty());
    EXPECT_NE(sqltest::Journal(database).back().find("t.tabname='mytable'"), std::string::npos);
}

TEST_F(ProductTest, DeleteInChunksRunsOneDeletePer254Values)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    // The two counts sit on either side of a chunk border. 508 is exactly 2 * 254 and must give
    // two deletes, with no empty third one; 509 leaves one value over and needs a third. The first
    // chunk holds 1 to 254, the second starts at 255.
    for (int count : {508, 509})
    {
        sqltest::ClearJournal(itsDatabase);
        std::vector<std::int32_t> values;
        for (int i = 1; i <= count; ++i)
        {
            values.push_back(i);
        }
        SQLDelete::DeleteInChunks(WQString("t"), WQString("c1"), values, itsConnectionP.get());
        std::vector<std::string> journal = Journal();
        ASSERT_EQ(journal.size(), count == 508 ? 2u : 3u);
        // rfind with position 0 can match only at the start, so a result of 0 means that the text
        // begins with this prefix.
        EXPECT_EQ(journal[0].rfind("DELETE FROM t WHERE c1 IN (1,2,", 0), 0u) << journal[0];
        EXPECT_NE(journal[0].find(",254)"), std::string::npos);
        EXPECT_EQ(journal[1].rfind("DELETE FROM t WHERE c1 IN (255,", 0), 0u) << journal[1];
    }
    (void)itsConnectionP->Commit();
    SQLSelect remaining(itsConnectionP.get());
    int count = -1;
    const int countIfNull = -1;
    remaining.BindColumn("COUNT(*)", &count, &countIfNull);
    remaining.AddTable(WQString("t"));
    remaining.Execute();
    ASSERT_TRUE(remaining.Fetch());
    // The variable and its null value both start at -1, so 0 can only come from the fetched count.
    // Both rows of t, with c1 1 and 2, fell into the first chunk.
    EXPECT_EQ(count, 0);
}

TEST_F(ProductTest, InsertFromASubSelectIsDescribedAndItsFailureIsAnSQLException)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect rows(itsConnectionP.get());
    rows.AddColumn("c1");
    rows.AddColumn("a");
    rows.AddTable(WQString("t"));
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("u"));
    // With a sub-select the assigned zeros serve only to name the target columns and their order:
    // neither the description nor the text sent contains them, since the values come from the
    // select's columns.
    insert.Assign("c1", 0);
    insert.Assign("a", 0);
    insert.SetSubSelect(&rows);
    insert.Prepare();
    WQString description;
    insert.Describe(description, false);
    EXPECT_EQ(description, "INSERT\nTABLE(S): u\n\tc1\n\ta\n");
    insert.Execute();
    EXPECT_EQ(Journal().back(), "INSERT INTO u (c1,a) SELECT c1,a FROM t");

    // The failure of such an insert carries its description, not a broken precondition.
    SQLSelect missing(itsConnectionP.get());
    missing.AddColumn("c1");
    missing.AddColumn("a");
    missing.AddTable(WQString("t"));
    SQLInsert failing(itsConnectionP.get());
    failing.AddTable(WQString("nosuchtable"));
    failing.Assign("c1", 0);
    failing.Assign("a", 0);
    failing.SetSubSelect(&missing);
    try
    {
        failing.Execute();
        FAIL() << "no failure";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(std::string(prmException.GetStatementText()),
                  "INSERT INTO nosuchtable (c1,a) SELECT c1,a FROM t");
    }
    catch (const WQException& prmException)
    {
        const char* textP = prmException.what();
        FAIL() << "broken precondition: " << (textP != nullptr ? textP : "");
    }
}

TEST_F(ProductTest, TextLiteralsWithCommasStayOneValueInDescriptions)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLInsert failing(itsConnectionP.get());
    failing.AddTable(WQString("nosuchtable"));
    // Holds commas and quotes together. The quotes are doubled in the literal and the commas must
    // not be taken for separators, or the two columns would face more than two values. The columns
    // keep the order of the Assign calls, not that of the table.
    failing.Assign("b", "x, 'y',z");
    failing.Assign("a", 1);
    try
    {
        failing.Execute();
        FAIL() << "no failure";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(std::string(prmException.GetStatementText()),
                  "INSERT INTO nosuchtable (b,a) VALUES ('x, ''y'',z',1)");
    }
    catch (const WQException&)
    {
        FAIL() << "broken precondition";
    }

    SQLUpdate update(itsConnectionP.get());
    update.AddTable(WQString("t"));
    update.Assign("b", "p,q");
    update.Assign("a", 3);
    update.Prepare();
    WQString description;
    update.Describe(description, false);
    // One line per assignment: the comma inside 'p,q' must not start a new one.
    EXPECT_EQ(description, "UPDATE\nTABLE(S): t\nFIELDS ASSIGNATION:\n\tb = 'p,q'\n\ta = 3\n");
}

TEST_F(ProductTest, LiteralAssignmentsAreCorrectSql)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("t"));
    insert.Assign("c1", 3);
    insert.Assign("b", "it's");
    // An SQLId with no value is written as NULL, without quotes, whereas the text before it is
    // quoted and its apostrophe doubled.
    insert.Assign("a", SQLId());
    insert.Execute();
    EXPECT_EQ(Journal().back(), "INSERT INTO t (c1,b,a) VALUES (3,'it''s',NULL)");
    EXPECT_EQ(insert.GetText(), ""); // reset after running without variables

    SQLUpdate update(itsConnectionP.get());
    update.AddTable(WQString("t"));
    update.Assign("a", 5);
    update.Assign("b", "x");
    update.WhereClause() << "c1 = 3";
    WQString description;
    update.Prepare();
    update.Describe(description, false);
    // The description puts blanks around the equals sign and the SQL sent does not, so the two
    // expected texts differ on purpose. Describing a prepared update does not stop it from being
    // executed afterwards.
    EXPECT_EQ(description,
              "UPDATE\nTABLE(S): t\nFIELDS ASSIGNATION:\n\ta = 5\n\tb = 'x'\nWHERE CLAUSE: c1 = 3\n");
    update.Execute();
    EXPECT_EQ(Journal().back(), "UPDATE t SET a=5,b='x' WHERE c1 = 3");

    // Unsigned values above the signed range are written as they are.
    sqltest::Run(*itsConnectionP, "CREATE TABLE w (v BIGINT)");
    SQLInsert wide(itsConnectionP.get());
    wide.AddTable(WQString("w"));
    // Passed through a signed 32-bit number, this value would come out as -294967296, and
    // 4294967295 further down as -1.
    wide.Assign("v", SQLULongValue{4000000000u});
    wide.Execute();
    EXPECT_EQ(Journal().back(), "INSERT INTO w (v) VALUES (4000000000)");
    SQLUpdate wider(itsConnectionP.get());
    wider.AddTable(WQString("w"));
    wider.Assign("v", SQLULongValue{4294967295u});
    wider.Execute();
    EXPECT_EQ(Journal().back(), "UPDATE w SET v=4294967295");
}

// ---- binding fallbacks, scripted failures, outer joins and statement life cycle

TEST_F(ProductTest, UnsignedVariableFallsBackToSignedWhenTheDriverRefusesIt)
{
    WQ_REQUIRE_ODBC();
    DataSource source = sqltest::StandinSource("sqlserver");
    // Changed before the database is made and connected, so the whole test runs on this data
    // source.
    source.dsn = "wq_sqlserver_noulong";
    std::string database = sqltest::FreshDatabase(source);
    auto connectionP = sqltest::Connect(source, database);
    sqltest::Run(*connectionP, "CREATE TABLE n (v INTEGER)");
    SQLInsert insert(connectionP.get());
    // Small enough for signed and unsigned alike, so the value survives the change of type and can
    // be compared after being read back. A NULL in the column would read as -1.
    SQLULongValue value = 123456;
    insert.AddTable(WQString("n"));
    insert.BindAssign("v", &value);
    ASSERT_NO_THROW(insert.Execute());
    SQLSelect select(connectionP.get());
    int read = 0;
    const int readIfNull = -1;
    select.BindColumn("v", &read, &readIfNull);
    select.AddTable(WQString("n"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(read, 123456);
}

TEST_F(ProductTest, RowsOfAStructureRefuseADateTimeVariable)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    sqltest::Run(*itsConnectionP, "CREATE TABLE w (n INTEGER, t DATETIME)");
    // Open has emptied the journal already, but the CREATE TABLE above has added to it since, and
    // the last check expects it to be empty.
    sqltest::ClearJournal(itsDatabase);
    struct Row
    {
        int n;
        WQDateTime t;
    };
    Row rows[2] = {{1, WQDateTime(86400)}, {2, WQDateTime(2 * 86400)}};
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("w"));
    // Only the first row's members are bound; the size of the structure passed to InsertRows is
    // the distance from one row's value to the next.
    insert.BindAssign("n", &rows[0].n);
    insert.BindAssign("t", &rows[0].t);
    // Its one internal date cannot be read a row apart: refused before anything is sent.
    EXPECT_THROW(insert.InsertRows(static_cast<int>(sizeof(Row)), 2, 0, nullptr), SQLException);
    EXPECT_EQ(Journal(), std::vector<std::string>{});
}

TEST_F(ProductTest, StatementFailureScriptedWithANativeCode)
{
    WQ_REQUIRE_ODBC();
    Open("informix");
    // Scripted after Open, so the setup is not touched; it applies to statements containing "FROM
    // u", which the select below does. The code given here must come back as the native code, and
    // in both texts as "(Error: -243)".
    sqltest::AddFault(itsDatabase, "statement", "FROM u", -243, "Could not position within a table");
    SQLSelect select(itsConnectionP.get());
    int a = 0;
    const int aIfNull = 0;
    select.BindColumn("a", &a, &aIfNull);
    select.AddTable(WQString("u"));
    try
    {
        select.Execute();
        FAIL() << "no failure";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(prmException.GetNativeCode(), -243);
        EXPECT_EQ(std::string(prmException.GetMessage()), "Could not position within a table(Error: -243)");
        EXPECT_EQ(std::string(prmException.GetText()),
                  "Could not position within a table(Error: -243)\nSQLStatement: SELECT a FROM u");
    }
    wqstandin::ClearFaults(itsDatabase);
}

// On SQL Server the join is written into the table list as an ODBC escape. For Oracle the list
// keeps just the two tables, and the join becomes a condition in the WHERE clause with (+) on the
// second table. The Oracle select is never executed, so its tables need not exist.
TEST_F(ProductTest, OuterJoinWritesTheEscapeOrTheOracleForm)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect select(itsConnectionP.get());
    select.AddColumn("t.a");
    select.OuterJoin(WQString("t"), WQString("u"), WQString("c1"), WQString());
    EXPECT_EQ(select.TableList(), "{oj t LEFT OUTER JOIN u ON t.c1 = u.c1} ");
    select.Execute();
    EXPECT_EQ(Journal().back(), "SELECT t.a FROM {oj t LEFT OUTER JOIN u ON t.c1 = u.c1} ");

    DataSource oracle = sqltest::StandinSource("oracle");
    auto oracleP = sqltest::Connect(oracle, sqltest::FreshDatabase(oracle), false);
    SQLSelect joined(oracleP.get());
    joined.AddColumn("orders.a");
    joined.OuterJoin(WQString("orders"), WQString("customers"), WQString("cust_id"), WQString());
    EXPECT_EQ(joined.TableList(), "orders,customers");
    EXPECT_EQ(joined.WhereClause().Text(), "orders.cust_id = customers.cust_id(+)");
}

TEST_F(ProductTest, DescriptionsOfSelects)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    SQLSelect select(itsConnectionP.get());
    int wanted = 2;
    SQLId id(7);
    SelectAFromT(select);
    WQString description;
    select.Prepare();
    select.Describe(description, false);
    EXPECT_EQ(description, "SELECT a FROM t\nDETAILLED SELECT:\nTABLE(S):         t\nCOLUMN(S):        a\n");

    select.Reset();
    SelectAFromT(select);
    select.WhereClause() << "x = ";
    select.WhereClause().Bind(&wanted);
    select.WhereClause() << " AND c1 <> ";
    select.WhereClause().Bind(&id);
    EXPECT_EQ(select.WhereClause().Text(), "x = ? AND c1 <> ?");
    // Emptied so that the comparison covers the second description alone.
    description = "";
    select.Prepare();
    select.Describe(description, false);
    EXPECT_EQ(
        description,
        "SELECT a FROM t WHERE x = ? AND c1 <> ?\nDETAILLED SELECT:\nTABLE(S):         t\n"
        "COLUMN(S):        a\nWHERE CLAUSE:     x = ? AND c1 <> ?\nBINDED WHERE VARIABLES:\n\t2\n,\t7\n");
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // Describing must not disturb the bound variables: x = 2 picks the second row, whose c1 is 2
    // and so differs from 7.
    EXPECT_EQ(itsA, 20);
}

TEST_F(ProductTest, StatementKeepsItsBackendAndOutlivesItsConnection)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    auto statementP = std::make_unique<SQLStatement>();
    EXPECT_EQ(statementP->GetDatabaseConnectionP(), itsConnectionP.get());
    // The statement took its backend when it was constructed. Changing the connection's index
    // afterwards must not redirect it; the UPDATE's condition matches no row, so only the dispatch
    // is tested.
    itsConnectionP->SetBackendIndex(SQL_BACKEND_ORACLE);
    *statementP << "UPDATE t SET a = 1 WHERE x = 9";
    EXPECT_NO_THROW(statementP->Execute()); // still dispatched to ODBC
    // Put back before the connection is dropped, since it was opened through ODBC and has to be
    // closed the same way.
    itsConnectionP->SetBackendIndex(SQL_BACKEND_ODBC);
    // The connection goes first: destroying the statement then only frees its own memory.
    itsConnectionP.reset();
    EXPECT_EQ(DatabaseConnection::DefaultConnection(), nullptr);
    statementP.reset();
    // With no default connection left, a statement that names none cannot be built.
    EXPECT_THROW(SQLStatement orphan, WQException);
}

TEST_F(ProductTest, FetchRowsOfOneIsFetch)
{
    WQ_REQUIRE_ODBC();
    Open("sqlserver");
    sqltest::Run(*itsConnectionP, "UPDATE t SET b = 'q  ' WHERE x = 2");
    SQLSelect select(itsConnectionP.get());
    char b[21] = {};
    select.BindColumn("b", b, sizeof(b));
    select.AddTable(WQString("t"));
    select.WhereClause() << "x = 2";
    select.Execute();
    int rows = 1;
    ASSERT_TRUE(select.FetchRows(rows));
    EXPECT_EQ(rows, 1);
    // The stored value is 'q' with two blanks; the trailing blanks are gone in the buffer. At the
    // end of the rows the call answers false and leaves the buffer empty, not holding the last
    // row's text.
    EXPECT_STREQ(b, "q");
    EXPECT_FALSE(select.FetchRows(rows));
    EXPECT_STREQ(b, "");
}

// Which product's schema operations a connection gets, read from its backend and product name: the
// call interface backend always its own, behind ODBC only the products that have them (not SQLite,
// nor Oracle reached through ODBC). The constraint operations serve exactly the sources whose
// description says they do.
TEST(ProductOperationsTest, EachSourceGetsItsProductsOperationsOrNone)
{
    WQ_REQUIRE_ODBC();
    struct Expected
    {
        const char* product;
        sqltest::Backend backend;
        SQLOperationsProduct operations;
    };
    // Looked up by product and backend together, because oracle occurs twice with different
    // answers: None through ODBC, its own operations through the call interface.
    const Expected expected[] = {
        {"sqlite", sqltest::Backend::Odbc, SQLOperationsProduct::None},
        {"postgresql", sqltest::Backend::Odbc, SQLOperationsProduct::PostgreSql},
        {"sqlserver", sqltest::Backend::Odbc, SQLOperationsProduct::SqlServer},
        {"informix", sqltest::Backend::Odbc, SQLOperationsProduct::Informix},
        {"oracle", sqltest::Backend::Odbc, SQLOperationsProduct::None},
        {"oracle", sqltest::Backend::OracleCallInterface, SQLOperationsProduct::Oracle},
    };
    int checked = 0;
    for (const DataSource& source : sqltest::BehaviourDataSources())
    {
        std::string reason;
        if (!sqltest::SourceAvailable(source, reason))
        {
            continue;
        }
        const Expected* expectedP = nullptr;
        for (const Expected& entry : expected)
        {
            if (source.product == entry.product && source.backend == entry.backend)
            {
                expectedP = &entry;
            }
        }
        // A source that is available but has no entry above stops the test, so a new source needs
        // its line in the table.
        ASSERT_NE(expectedP, nullptr) << source.label << " has no expected operations";
        auto connectionP = sqltest::Connect(source, sqltest::FreshDatabase(source), false);
        EXPECT_EQ(SQLOperationsProductOf(*connectionP), expectedP->operations) << source.label;
        EXPECT_EQ(SQLConstraintOperationsServe(*connectionP), source.can.schema.constraints) << source.label;
        ++checked;
    }
    // Unavailable sources are skipped, so without this minimum the test would pass even if it had
    // checked nothing.
    EXPECT_GE(checked, 4);
}
