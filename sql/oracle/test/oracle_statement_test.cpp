// Oracle statements through our call interface, as the call interface and the server see them: the
// generated texts, placeholders and their bindings, NULL indicator words, long data in pieces, the
// calls of fetches and arrays, the error path, and the column name lookup. What every backend shares
// (values there and back, rowsets, arrays) is the behaviour suite's (sql/test/behaviour_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "oracletestsupport.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

using oratest::OracleTest;

namespace
{
// Takes the year first, as in "2024/01/31 10:05:00".
WQDateTime At(const char* prmTextP)
{
    WQDateTime value;
    value.Parse(prmTextP);
    return value;
}
} // namespace

TEST_F(OracleTest, SelectTextsAsTheServerReceivesThem)
{
    Setup({"CREATE TABLE t (a NUMBER(10), b NUMBER(10))", "INSERT INTO t (a, b) VALUES (1, 2)"});
    DatabaseConnection& connection = Connect();
    struct Case
    {
        // Bound as one column whatever it holds: "a,b" goes into the select list as written.
        const char* columnsP;
        const char* tableP; // empty: no table
        bool forUpdate;
        bool distinct;
        const char* expectedP;
    };
    // The lock is asked for in the first four cases but written only in the first, because Oracle
    // refuses FOR UPDATE on aggregates and DISTINCT. A select without a table gets Dual, as the
    // statement needs a FROM.
    const Case cases[] = {
        {"a", "t", true, false, "SELECT a FROM t FOR UPDATE NOWAIT"},
        {"COUNT(*)", "t", true, false, "SELECT COUNT(*) FROM t"},
        {"MAX(a)", "t", true, false, "SELECT MAX(a) FROM t"},
        {"a", "t", true, true, "SELECT DISTINCT a FROM t"},
        {"1", "", false, false, "SELECT 1 FROM Dual"},
        {"a,b", "t", false, false, "SELECT a,b FROM t"},
    };
    for (const Case& c : cases)
    {
        ClearJournal();
        int value = 0;
        const int ifNull = -1;
        SQLSelect select(&connection);
        select.BindColumn(c.columnsP, &value, &ifNull);
        if (*c.tableP != '\0')
        {
            select.AddTable(c.tableP);
        }
        select.SetForUpdate(c.forUpdate);
        select.SetDistinct(c.distinct);
        // The first case locks the row, and the rollback that ends each pass releases it. The
        // table has one row, so the fetch below succeeds for the aggregates and for Dual too.
        select.Execute();
        EXPECT_TRUE(select.Fetch()) << c.expectedP;
        EXPECT_EQ(Journal(), std::vector<std::string>{c.expectedP});
        (void)connection.Rollback();
    }

    // A group, a set operation in the condition, or locking reads of a transaction scope.
    ClearJournal();
    {
        SQLSelect grouped(&connection);
        grouped.AddColumn("a");
        grouped.AddTable("t");
        grouped.WhereClause() << "a > 0";
        // The grouping is passed as order text and lands after the condition unchanged. It also
        // suppresses the lock that the next line asks for.
        grouped.AddOrder("GROUP BY a");
        grouped.SetForUpdate();
        grouped.Execute();
    }
    {
        SQLTransaction scope(&connection);
        // Set on the scope, yet it acts on selects of the same connection: the one below gets FOR
        // UPDATE NOWAIT without asking for it.
        scope.lockReads = true;
        SQLSelect locked(&connection);
        locked.AddColumn("b");
        locked.AddTable("t");
        locked.Execute();
        (void)scope.Rollback();
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"SELECT a FROM t WHERE a > 0 GROUP BY a",
                                                   "SELECT b FROM t FOR UPDATE NOWAIT"}));
}

TEST_F(OracleTest, OuterJoinWritesTheOracleForm)
{
    // No tables are created, because the test compares only generated text.
    DatabaseConnection& connection = Connect();
    SQLSelect select(&connection);
    select.AddColumn("orders.id");
    // The empty last argument means that the field has the same name on both sides, so cust_id is
    // qualified once with each table. The (+) goes to the second table, whose rows may be missing.
    select.OuterJoin("orders", "customers", "cust_id", "");
    EXPECT_EQ(select.TableList(), "orders,customers");
    EXPECT_EQ(select.WhereClause().Text(), "orders.cust_id = customers.cust_id(+)");
    // A second join on tables already listed adds only its condition; dotted fields are kept.
    select.OuterJoin("orders", "customers", "orders.region", "customers.region");
    EXPECT_EQ(select.TableList(), "orders,customers");
    EXPECT_EQ(select.WhereClause().Text(),
              "orders.cust_id = customers.cust_id(+) AND orders.region = customers.region(+)");
    ClearJournal();
    try
    {
        select.Execute();
    }
    catch (const SQLException&)
    {
        // The stand-in engine does not run the (+) form; the text it received is what counts here.
    }
    // The statement is in the journal even when its execution failed, so the comparison holds
    // whether or not the catch was entered.
    EXPECT_EQ(Journal(),
              std::vector<std::string>{"SELECT orders.id FROM orders,customers WHERE orders.cust_id = "
                                       "customers.cust_id(+) AND orders.region = customers.region(+)"});
}

TEST_F(OracleTest, DateAssignmentsAndPlaceholders)
{
    Setup({"CREATE TABLE t (a NUMBER(10), b VARCHAR2(10), c NUMBER, d DATE)"});
    DatabaseConnection& connection = Connect();
    ClearJournal();

    int a = 7;
    char b[10] = "seven";
    double c = 7.5;
    SQLInsert insert(&connection);
    insert.AddTable("t");
    insert.BindAssign("a", &a);
    insert.BindAssign("b", b, sizeof(b));
    insert.BindAssign("c", &c);
    // Written into the text as a To_Date literal with its own format, so it doesn't depend on the
    // session's date format and takes no placeholder.
    insert.AssignDateTime("d", At("2024/01/31 10:05:00"));
    insert.Execute();
    // Four columns but three variables, since the date is a literal.
    EXPECT_EQ(insert.GetVariableCount(), 3u);

    SQLUpdate update(&connection);
    update.AddTable("t");
    update.AssignSystemDate("d");
    update.WhereClause() << "a = 7";
    update.Execute();
    EXPECT_TRUE(connection.Commit());

    std::vector<std::string> journal = Journal();
    // Two entries although a commit was made as well: Journal() lists statements, and commits are
    // counted apart.
    ASSERT_EQ(journal.size(), 2u) << ::testing::PrintToString(journal);
    EXPECT_EQ(journal[0],
              "INSERT INTO t (a,b,c,d) VALUES (:1,:2,:3,To_Date('2024/01/31 10:05:00','YYYY/MM/DD "
              "HH24:MI:SS'))");
    EXPECT_EQ(journal[1], "UPDATE t SET d=SYSDATE WHERE a = 7");
    // One line per placeholder. The sizes 4, 10 and 8 are those of the int, the whole array b and
    // the double, so the text is bound with its buffer size and not its length of 5. The update
    // adds no line, having no variables.
    EXPECT_EQ(CallsStartingWith("obndrn"),
              (std::vector<std::string>{"obndrn 1 4 3 -1 0 1 -1 -1", "obndrn 2 10 5 -1 0 1 -1 -1",
                                        "obndrn 3 8 4 -1 0 1 -1 -1"}));
    std::vector<std::string> rows = Query("SELECT a, b, c FROM t");
    EXPECT_EQ(rows, std::vector<std::string>{"7|seven|7.5"});

    SQLDelete remove(&connection);
    remove.AddTable("t");
    remove.WhereClause() << "a = ";
    // Appends the placeholder to the condition text. Numbering starts again with each statement,
    // hence :1 here.
    remove.WhereClause().Bind(&a);
    remove.Execute();
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Journal().back(), "DELETE FROM t WHERE a = :1");
    EXPECT_TRUE(Query("SELECT a FROM t").empty());

    // The placeholder after two variables.
    SQLUpdate two(&connection);
    two.BindAssign("a", &a);
    two.BindAssign("c", &c);
    // Only the numbering is of interest, so the statement isn't executed: :1 and :2 are taken by
    // the assignments, and the next is :3.
    EXPECT_EQ(two.NewBindVariable(&a, SQL_INT_T, -1, nullptr), ":3");
}

TEST_F(OracleTest, NullIndicatorWords)
{
    DatabaseConnection& connection = Connect();
    SQLSelect select(&connection);
    // The library's indicators are 16 bits wide (sb2), while the word tested is wider, so the
    // upper half may hold bits that the library did not write.
    EXPECT_TRUE(select.IsNullIndicator(-1));
    EXPECT_TRUE(select.IsNullIndicator(0x0000FFFF)); // low half -1, upper half 0
    // The low half is 0 here, so testing that half alone would miss it: a word that is negative as
    // a whole counts as NULL too.
    EXPECT_TRUE(select.IsNullIndicator(static_cast<SQLIndicator>(0x80000000u)));
    EXPECT_FALSE(select.IsNullIndicator(0));
    EXPECT_FALSE(select.IsNullIndicator(12));
}

TEST_F(OracleTest, LongValuesGoInPiecesOfAtMost64000Bytes)
{
    Setup({"CREATE TABLE docs (k NUMBER(10), body LONG)"});
    DatabaseConnection& connection = Connect();
    struct Case
    {
        std::size_t length;
        std::vector<std::string> pieces;
    };
    // The first number is 1 for the opening piece, 2 for one in between and 3 for the last. 150000
    // splits into 64000 + 64000 + 22000. Exactly 64000 is a single piece marked as last, with no
    // empty piece after it, while one byte more makes a second piece of length 1.
    const Case cases[] = {
        {150000, {"osetpi 1 64000", "osetpi 2 64000", "osetpi 3 22000"}},
        {64000, {"osetpi 3 64000"}},
        {64001, {"osetpi 1 64000", "osetpi 3 1"}},
    };
    int key = 0;
    for (const Case& c : cases)
    {
        std::string body(c.length, 'a');
        // The alphabet doesn't divide the piece size: 64000 leaves 14 over 26, so the second piece
        // starts with 'o' and not 'a'. Pieces swapped or repeated would therefore change the text
        // read back.
        for (std::size_t at = 0; at < body.size(); ++at)
        {
            body[at] = static_cast<char>('a' + at % 26);
        }
        // Rows of earlier cases stay in the table, so each case needs its own key to read its body
        // back.
        ++key;
        ClearCalls();
        SQLInsert insert(&connection);
        insert.AddTable("docs");
        insert.BindAssign("k", &key);
        insert.BindAssignLongRaw("body", &body[0], static_cast<std::int32_t>(body.size()));
        insert.Execute();
        EXPECT_EQ(CallsStartingWith("osetpi"), c.pieces) << c.length;
        // Only the long column is bound through obindps. It is :2, after the key, and gives the
        // total length up front, 150000 in the first case, before the pieces follow.
        EXPECT_EQ(CallsStartingWith("obindps"),
                  std::vector<std::string>{"obindps 0 :2 -1 " + std::to_string(c.length) + " 8 0 0 0 0"});
        EXPECT_TRUE(connection.Commit());
        EXPECT_EQ(Query("SELECT body FROM docs WHERE k = " + std::to_string(key)),
                  std::vector<std::string>{body})
            << c.length;
    }
}

TEST_F(OracleTest, NoDataFoundIsNotAnErrorAndFailuresCarryTheServerText)
{
    Setup({"CREATE TABLE t (a NUMBER(10))"});
    DatabaseConnection& connection = Connect();
    int value = 0;
    const int ifNull = 0;
    SQLSelect empty(&connection);
    empty.BindColumn("a", &value, &ifNull);
    empty.AddTable("t");
    EXPECT_NO_THROW(empty.Execute());
    EXPECT_FALSE(empty.Fetch());
    // The end of the data is the library's 1403, which is no failure.
    EXPECT_EQ(CallsStartingWith("ofen"), std::vector<std::string>{"ofen 1 -> 1403"});

    SQLStatement bad(&connection);
    // Not a verb the server knows, so it answers with error 900.
    bad << "SELEKT nothing";
    try
    {
        bad.Execute();
        FAIL() << "the statement ran";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(prmException.GetNativeCode(), 900);
        EXPECT_NE(prmException.GetMessage().find("ORA-00900"), std::string::npos)
            << prmException.GetMessage();
        EXPECT_EQ(prmException.GetStatementText(), "SELEKT nothing");
    }
    // The calls were not cleared since the log-on, so this single line also shows that no message
    // text was fetched for the 1403 above.
    EXPECT_EQ(CallsStartingWith("oerhms"), std::vector<std::string>{"oerhms 900 512"});
    // The code stays readable on the statement after the exception has been caught.
    EXPECT_EQ(bad.GetErrorCode(), 900);
}

TEST_F(OracleTest, InsertRowsSendsTheRowsInOneCallWithTheirStride)
{
    Setup({"CREATE TABLE items (id NUMBER(10), qty NUMBER(10), name VARCHAR2(8))",
           "CREATE TABLE M_Sequence (TableName VARCHAR2(30), CurVal NUMBER(10))",
           "INSERT INTO M_Sequence (TableName, CurVal) VALUES ('ITEMS', 500)"});
    // The identifiers come from M_Sequence through the sequence connection, which the argument
    // true asks for.
    DatabaseConnection& connection = Connect(true);

    // All the columns of a row lie in one struct, so a single step, sizeof(Row), leads from any
    // field to the same field of the next row.
    struct Row
    {
        SQLId id;
        int qty;
        char name[8];
    };
    Row rows[3] = {{SQLId(), 5, "five"}, {SQLId(), 6, "six"}, {SQLId(), 7, "seven"}};
    SQLInsert insert(&connection);
    insert.AddTable("items");
    insert.SetIdentityColumn("id");
    // Only the addresses in the first row are given; the other rows are reached by adding the row
    // size passed to InsertRows.
    insert.BindAssign("qty", &rows[0].qty);
    insert.BindAssign("name", rows[0].name, sizeof(rows[0].name));
    EXPECT_EQ(insert.InsertRows(static_cast<int>(sizeof(Row)), 3, 0, &rows[0].id), 3);
    EXPECT_TRUE(connection.Commit());
    // The sequence stood at 500, so the rows get 500, 501 and 502, written back into the array,
    // and the sequence moves on to 503.
    EXPECT_EQ(rows[0].id.GetValue(), 500);
    EXPECT_EQ(rows[2].id.GetValue(), 502);
    EXPECT_EQ(Query("SELECT id, qty, name FROM items ORDER BY id"),
              (std::vector<std::string>{"500|5|five", "501|6|six", "502|7|seven"}));
    EXPECT_EQ(Query("SELECT CurVal FROM M_Sequence"), std::vector<std::string>{"503"});
    EXPECT_EQ(CallsStartingWith("oexn"), std::vector<std::string>{"oexn 3 0"});
    const std::string stride = std::to_string(sizeof(Row));
    // The identity column is bound last, as :3, although it is the first field of the struct. It
    // alone has an indicator, hence its second stride; qty and name show 0 there. The 2 after each
    // name is the length of the placeholder text.
    EXPECT_EQ(CallsStartingWith("obindps"),
              (std::vector<std::string>{"obindps 1 :1 2 4 3 -1 0 " + stride + " 0",
                                        "obindps 1 :2 2 8 5 0 0 " + stride + " 0",
                                        "obindps 1 :3 2 4 3 -1 1 " + stride + " " + stride}));
}

TEST_F(OracleTest, ColumnNameLookup)
{
    Setup({"CREATE TABLE emp (empno NUMBER(10), ename VARCHAR2(20))"});
    DatabaseConnection& connection = Connect();
    ClearJournal();
    // Column numbers start at 1, so 2 is ename. The table name is upper-cased for the lookup, as
    // the expected query shows.
    EXPECT_EQ(connection.GetColumnName("emp", 2), "ENAME");
    // A number past the last column finds no row and gives an empty name, not an exception.
    EXPECT_EQ(connection.GetColumnName("emp", 9), "");
    EXPECT_EQ(Journal().front(),
              "SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME='EMP' AND COLUMN_ID=2");
}

TEST_F(OracleTest, PlainSelectParsesDefinesAndRuns)
{
    Setup({"CREATE TABLE t (a NUMBER(10))", "INSERT INTO t (a) VALUES (41)"});
    Connect();
    ClearJournal();
    int value = 0;
    const int ifNull = 0;
    // Takes no connection, yet its statement reaches the journal of the one opened above.
    SQLPlainSelect select;
    select.BindColumn("a + 1", &value, &ifNull);
    select.AddTable("t");
    // Has no effect on the text, as the journal comparison at the end shows.
    select.SetForUpdate();
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(select.Fetch());
    // One row asked for at each fetch; never a row lock.
    EXPECT_EQ(CallsStartingWith("ofen"), (std::vector<std::string>{"ofen 1 -> 0", "ofen 1 -> 1403"}));
    EXPECT_EQ(Journal(), std::vector<std::string>{"SELECT a + 1 FROM t"});
}

TEST_F(OracleTest, BrokenCountsAreRefusedBeforeTheLibrary)
{
    Setup({"CREATE TABLE t (a NUMBER(10))", "INSERT INTO t (a) VALUES (1)"});
    DatabaseConnection& connection = Connect();
    int value = 0;
    const int ifNull = 0;
    SQLSelect select(&connection);
    select.BindColumn("a", &value, &ifNull);
    select.AddTable("t");
    select.Execute();
    // The values just outside the accepted range of 1 to 32767.
    for (int count : {0, 32768})
    {
        // FetchRows writes the number of rows obtained back into its argument, so it gets a
        // variable of its own and count stays intact for the message.
        int rows = count;
        EXPECT_THROW(select.FetchRows(rows), WQException) << count;
    }
    int rows = 32767;
    EXPECT_TRUE(select.FetchRows(rows)); // accepted: the one row came
    EXPECT_EQ(rows, 1);
    // Has to be set again, because the call before replaced it with 1.
    rows = 32767;
    EXPECT_FALSE(select.FetchRows(rows)); // then the data has ended
    EXPECT_EQ(rows, 0);

    SQLUpdate update(&connection);
    update.AddTable("t");
    update.BindAssign("a", &value);
    // The count is checked before anything is executed, so no oexn is recorded.
    EXPECT_THROW(update.ExecuteArray(32768, 0), WQException);
    SQLInsert insert(&connection);
    insert.AddTable("t");
    insert.BindAssign("a", &value);
    EXPECT_THROW(insert.InsertRows(0, 32768, 0, nullptr), WQException);
    EXPECT_TRUE(CallsStartingWith("oexn").empty());
    // Only the two accepted fetches reached the library. Both answered 1403, the first with one
    // row and the second with none, so the code alone doesn't tell whether rows came; the count
    // does.
    EXPECT_EQ(CallsStartingWith("ofen"),
              (std::vector<std::string>{"ofen 32767 -> 1403", "ofen 32767 -> 1403"}));
}
