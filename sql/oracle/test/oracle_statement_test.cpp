// Oracle statements through our call interface: the generated texts as the server received them,
// placeholders, values of every type there and back, NULLs, long data in pieces, fetches of several
// rows, arrays of rows and elements, the error path, and the column name lookup.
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
        const char* columnsP;
        const char* tableP; // empty: no table
        bool forUpdate;
        bool distinct;
        const char* expectedP;
    };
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
        grouped.AddOrder("GROUP BY a");
        grouped.SetForUpdate();
        grouped.Execute();
    }
    {
        SQLTransaction scope(&connection);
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
    DatabaseConnection& connection = Connect();
    SQLSelect select(&connection);
    select.AddColumn("orders.id");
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
    insert.AssignDateTime("d", At("2024/01/31 10:05:00"));
    insert.Execute();
    EXPECT_EQ(insert.GetVariableCount(), 3u);

    SQLUpdate update(&connection);
    update.AddTable("t");
    update.AssignSystemDate("d");
    update.WhereClause() << "a = 7";
    update.Execute();
    EXPECT_TRUE(connection.Commit());

    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 2u) << ::testing::PrintToString(journal);
    EXPECT_EQ(journal[0],
              "INSERT INTO t (a,b,c,d) VALUES (:1,:2,:3,To_Date('2024/01/31 10:05:00','YYYY/MM/DD "
              "HH24:MI:SS'))");
    EXPECT_EQ(journal[1], "UPDATE t SET d=SYSDATE WHERE a = 7");
    EXPECT_EQ(CallsStartingWith("obndrn"),
              (std::vector<std::string>{"obndrn 1 4 3 -1 0 1 -1 -1", "obndrn 2 10 5 -1 0 1 -1 -1",
                                        "obndrn 3 8 4 -1 0 1 -1 -1"}));
    std::vector<std::string> rows = Query("SELECT a, b, c FROM t");
    EXPECT_EQ(rows, std::vector<std::string>{"7|seven|7.5"});

    SQLDelete remove(&connection);
    remove.AddTable("t");
    remove.WhereClause() << "a = ";
    remove.WhereClause().Bind(&a);
    remove.Execute();
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Journal().back(), "DELETE FROM t WHERE a = :1");
    EXPECT_TRUE(Query("SELECT a FROM t").empty());

    // The placeholder after two variables.
    SQLUpdate two(&connection);
    two.BindAssign("a", &a);
    two.BindAssign("c", &c);
    EXPECT_EQ(two.NewBindVariable(&a, SQL_INT_T, -1, nullptr), ":3");
}

TEST_F(OracleTest, EveryValueTypeGoesThereAndBack)
{
    Setup({"CREATE TABLE v (k NUMBER(10), s VARCHAR2(40), i NUMBER(10), u NUMBER(10), d NUMBER, dt DATE, "
           "id NUMBER(10), ni NUMBER(10), lr LONG, wdt DATE, l NUMBER(10))"});
    DatabaseConnection& connection = Connect();

    // One row of values, one row of NULLs.
    char s[40] = "text value";
    int i = -42;
    SQLULongValue u = 4000000000u;
    double d = 1234.5678;
    SQLDate dt(&connection);
    dt.Set(At("2024/01/31 10:05:00").GetSeconds());
    SQLId id(77);
    SQLNullableInt ni(-5);
    char lr[] = "long text data";
    WQDateTime wdt = At("1999/12/31 23:59:58");
    SQLLongValue l = -2000000000;
    {
        SQLInsert insert(&connection);
        insert.AddTable("v");
        insert.Assign("k", 1);
        insert.BindAssign("s", s, sizeof(s));
        insert.BindAssign("i", &i);
        insert.BindAssign("u", &u);
        insert.BindAssign("d", &d);
        insert.BindAssign("dt", &dt);
        insert.BindAssign("id", &id);
        insert.BindAssign("ni", &ni);
        insert.BindAssignLongRaw("lr", lr, static_cast<std::int32_t>(std::strlen(lr)));
        insert.BindAssign("wdt", &wdt);
        insert.BindAssignLong("l", &l);
        insert.Execute();

        SQLDate nullDate(&connection);
        SQLId nullId(SQLId::INV_ID);
        SQLNullableInt nullInt;
        SQLInsert nulls(&connection);
        nulls.AddTable("v");
        nulls.Assign("k", 2);
        nulls.BindAssign("dt", &nullDate);
        nulls.BindAssign("id", &nullId);
        nulls.BindAssign("ni", &nullInt);
        nulls.Execute();
        EXPECT_TRUE(connection.Commit());
    }
    EXPECT_EQ(
        Query("SELECT s, i, u, d, dt, id, ni, lr, wdt, l FROM v WHERE k = 1"),
        std::vector<std::string>{"text value|-42|4000000000|1234.5678|2024-01-31 10:05:00|77|-5|long text "
                                 "data|1999-12-31 23:59:58|-2000000000"});

    char os[41] = {};
    int oi = 0;
    const int oiNull = 999;
    SQLULongValue ou = 0;
    const SQLULongValue ouNull = 9;
    double od = 0;
    const double odNull = -1.0;
    SQLDate odt(&connection);
    SQLId oid;
    SQLNullableInt oni;
    char olr[64] = {};
    WQDateTime owdt;
    SQLLongValue ol = 0;
    const SQLLongValue olNull = 5;
    SQLSelect select(&connection);
    select.BindColumn("s", os, sizeof(os));
    select.BindColumn("i", &oi, &oiNull);
    select.BindColumn("u", &ou, &ouNull);
    select.BindColumn("d", &od, &odNull);
    select.BindColumn("dt", &odt);
    select.BindColumn("id", &oid);
    select.BindColumn("ni", &oni);
    select.BindLongRawColumn("lr", olr, sizeof(olr));
    select.BindColumn("wdt", &owdt);
    select.BindColumnLong("l", &ol, &olNull);
    select.AddTable("v");
    select.AddOrder("ORDER BY k");
    select.Execute();

    ASSERT_TRUE(select.Fetch());
    EXPECT_STREQ(os, "text value");
    EXPECT_EQ(oi, -42);
    EXPECT_EQ(ou, 4000000000u);
    EXPECT_DOUBLE_EQ(od, 1234.5678);
    EXPECT_FALSE(odt.IsNull());
    EXPECT_EQ(odt.Format("%Y/%m/%d %H:%M:%S"), "2024/01/31 10:05:00");
    EXPECT_FALSE(oid.IsNull());
    EXPECT_EQ(oid.GetValue(), 77);
    EXPECT_FALSE(oni.IsNull());
    EXPECT_EQ(oni.GetValue(), -5);
    EXPECT_STREQ(olr, "long text data");
    EXPECT_STREQ(owdt.Format(), "1999/12/31 23:59:58");
    EXPECT_EQ(ol, -2000000000);

    // NULL columns: their indicators say so.
    ASSERT_TRUE(select.Fetch());
    EXPECT_STREQ(os, "");
    EXPECT_EQ(oi, 999);
    EXPECT_EQ(ou, 9u);
    EXPECT_DOUBLE_EQ(od, -1.0);
    EXPECT_TRUE(odt.IsNull());
    EXPECT_TRUE(oid.IsNull());
    EXPECT_EQ(oid.GetValue(), SQLId::INV_ID);
    EXPECT_TRUE(oni.IsNull());
    EXPECT_EQ(ol, 5);
    EXPECT_TRUE(select.IsColumnNull(1));
    EXPECT_FALSE(select.Fetch());
    EXPECT_EQ(CallsStartingWith("ofen"),
              (std::vector<std::string>{"ofen 1 -> 0", "ofen 1 -> 0", "ofen 1 -> 1403"}));
}

TEST_F(OracleTest, NullIndicatorWords)
{
    DatabaseConnection& connection = Connect();
    SQLSelect select(&connection);
    EXPECT_TRUE(select.IsNullIndicator(-1));
    EXPECT_TRUE(select.IsNullIndicator(0x0000FFFF)); // low half -1, upper half 0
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
    const Case cases[] = {
        {150000, {"osetpi 1 64000", "osetpi 2 64000", "osetpi 3 22000"}},
        {64000, {"osetpi 3 64000"}},
        {64001, {"osetpi 1 64000", "osetpi 3 1"}},
    };
    int key = 0;
    for (const Case& c : cases)
    {
        std::string body(c.length, 'a');
        for (std::size_t at = 0; at < body.size(); ++at)
        {
            body[at] = static_cast<char>('a' + at % 26);
        }
        ++key;
        ClearCalls();
        SQLInsert insert(&connection);
        insert.AddTable("docs");
        insert.BindAssign("k", &key);
        insert.BindAssignLongRaw("body", &body[0], static_cast<std::int32_t>(body.size()));
        insert.Execute();
        EXPECT_EQ(CallsStartingWith("osetpi"), c.pieces) << c.length;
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

    SQLStatement bad(&connection);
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
    EXPECT_EQ(CallsStartingWith("oerhms"), std::vector<std::string>{"oerhms 900 512"});
    EXPECT_EQ(bad.GetErrorCode(), 900);
}

TEST_F(OracleTest, FetchRowsDeliversArraysOfRows)
{
    Setup({"CREATE TABLE t (a NUMBER(10), b VARCHAR2(8), d DATE, n NUMBER(10))",
           "INSERT INTO t VALUES (1, 'one', To_Date('2024/01/01 00:00:00','YYYY/MM/DD HH24:MI:SS'), 10)",
           "INSERT INTO t VALUES (2, 'two', NULL, NULL)", "INSERT INTO t VALUES (3, 'three', NULL, 30)",
           "INSERT INTO t VALUES (4, 'four', To_Date('2024/01/04 00:00:00','YYYY/MM/DD HH24:MI:SS'), 40)",
           "INSERT INTO t VALUES (5, 'five', NULL, 50)"});
    DatabaseConnection& connection = Connect();
    int a[3] = {};
    const int ifNull = -1;
    char b[3][9] = {};
    SQLDate d[3] = {SQLDate(&connection), SQLDate(&connection), SQLDate(&connection)};
    SQLNullableInt n[3];
    SQLSelect select(&connection);
    select.BindColumn("a", a, &ifNull);
    select.BindColumn("b", &b[0][0], 9);
    select.BindColumn("d", d);
    select.BindColumn("n", n);
    select.AddTable("t");
    select.AddOrder("ORDER BY a");
    select.Execute();

    int rows = 3;
    EXPECT_TRUE(select.FetchRows(rows));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], 3);
    EXPECT_STREQ(b[1], "two");
    EXPECT_EQ(d[0].Format("%Y/%m/%d"), "2024/01/01");
    EXPECT_TRUE(d[1].IsNull());
    EXPECT_TRUE(n[1].IsNull());
    EXPECT_EQ(n[2].GetValue(), 30);
    EXPECT_TRUE(select.IsColumnNullInRow(4, 1));
    EXPECT_FALSE(select.IsColumnNullInRow(4, 2));

    // The last two rows: fewer than asked for, but they came; then the data has ended.
    rows = 3;
    EXPECT_TRUE(select.FetchRows(rows));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(a[1], 5);
    EXPECT_EQ(d[0].Format("%Y/%m/%d"), "2024/01/04");
    EXPECT_TRUE(d[1].IsNull());
    EXPECT_EQ(n[1].GetValue(), 50);

    rows = 3;
    EXPECT_FALSE(select.FetchRows(rows));
    EXPECT_EQ(rows, 0);
}

TEST_F(OracleTest, InsertRowsAndExecuteArraySendArraysOfElements)
{
    Setup({"CREATE TABLE items (id NUMBER(10), qty NUMBER(10), name VARCHAR2(8))",
           "CREATE TABLE M_Sequence (TableName VARCHAR2(30), CurVal NUMBER(10))",
           "INSERT INTO M_Sequence (TableName, CurVal) VALUES ('ITEMS', 500)"});
    DatabaseConnection& connection = Connect(true);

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
    insert.BindAssign("qty", &rows[0].qty);
    insert.BindAssign("name", rows[0].name, sizeof(rows[0].name));
    EXPECT_EQ(insert.InsertRows(static_cast<int>(sizeof(Row)), 3, 0, &rows[0].id), 3);
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(rows[0].id.GetValue(), 500);
    EXPECT_EQ(rows[2].id.GetValue(), 502);
    EXPECT_EQ(Query("SELECT id, qty, name FROM items ORDER BY id"),
              (std::vector<std::string>{"500|5|five", "501|6|six", "502|7|seven"}));
    EXPECT_EQ(Query("SELECT CurVal FROM M_Sequence"), std::vector<std::string>{"503"});
    EXPECT_EQ(CallsStartingWith("oexn"), std::vector<std::string>{"oexn 3 0"});
    const std::string stride = std::to_string(sizeof(Row));
    EXPECT_EQ(CallsStartingWith("obindps"),
              (std::vector<std::string>{"obindps 1 :1 2 4 3 -1 0 " + stride + " 0",
                                        "obindps 1 :2 2 8 5 0 0 " + stride + " 0",
                                        "obindps 1 :3 2 4 3 -1 1 " + stride + " " + stride}));

    // Contiguous values: each element one value's size apart.
    int quantities[4] = {1, 2, 3, 4};
    int keys[4] = {500, 501, 502, 999};
    SQLUpdate update(&connection);
    update.AddTable("items");
    update.BindAssign("qty", quantities);
    update.WhereClause() << "id = ";
    update.WhereClause().Bind(keys);
    EXPECT_EQ(update.ExecuteArray(4, 0), 3); // the fourth key matches no row
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Query("SELECT qty FROM items ORDER BY id"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(OracleTest, ArraysOfValueObjectsGoRowByRow)
{
    Setup({"CREATE TABLE r (n NUMBER(10), dt DATE, ni NUMBER(10), id NUMBER(10))"});
    DatabaseConnection& connection = Connect();
    const char* query = "SELECT n, dt, ni, id FROM r ORDER BY n";

    // Three rows of column arrays, each type with its NULL in another row.
    int keys[3] = {1, 2, 3};
    SQLDate dates[3] = {SQLDate(&connection), SQLDate(&connection), SQLDate(&connection)};
    dates[0].Set(At("2023/05/01 10:00:00").GetSeconds());
    dates[2].Set(At("2023/05/03 12:30:45").GetSeconds());
    SQLNullableInt numbers[3] = {SQLNullableInt(), SQLNullableInt(7), SQLNullableInt(-9)};
    SQLId ids[3] = {SQLId(11), SQLId(22), SQLId()};
    SQLInsert insert(&connection);
    insert.AddTable("r");
    insert.BindAssign("n", keys);
    insert.BindAssign("dt", dates);
    insert.BindAssign("ni", numbers);
    insert.BindAssign("id", ids);
    EXPECT_EQ(insert.InsertRows(0, 3, 0, nullptr), 3);
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Query(query), (std::vector<std::string>{"1|2023-05-01 10:00:00|NULL|11", "2|NULL|7|22",
                                                      "3|2023-05-03 12:30:45|-9|NULL"}));

    // Three updates from arrays, the dates given as date-times.
    int where[3] = {3, 1, 2};
    WQDateTime times[3] = {At("2020/01/02 03:04:05"), WQDateTime(0), At("2021/06/07 08:09:10")};
    SQLNullableInt newNumbers[3] = {SQLNullableInt(30), SQLNullableInt(10), SQLNullableInt()};
    SQLId newIds[3] = {SQLId(), SQLId(111), SQLId(222)};
    SQLUpdate update(&connection);
    update.AddTable("r");
    update.BindAssign("dt", times);
    update.BindAssign("ni", newNumbers);
    update.BindAssign("id", newIds);
    update.WhereClause() << "n = ";
    update.WhereClause().Bind(where);
    EXPECT_EQ(update.ExecuteArray(3, 0), 3);
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Query(query), (std::vector<std::string>{"1|NULL|10|111", "2|2021-06-07 08:09:10|NULL|222",
                                                      "3|2020-01-02 03:04:05|30|NULL"}));

    // Executed once more on its own, the update sends the first objects' current values.
    times[0] = At("2019/09/09 09:09:09");
    newNumbers[0].SetValue(5);
    newIds[0] = 5;
    where[0] = 1;
    update.Execute();
    EXPECT_TRUE(connection.Commit());
    EXPECT_EQ(Query(query).front(), "1|2019-09-09 09:09:09|5|5");
}

TEST_F(OracleTest, ColumnNameLookup)
{
    Setup({"CREATE TABLE emp (empno NUMBER(10), ename VARCHAR2(20))"});
    DatabaseConnection& connection = Connect();
    ClearJournal();
    EXPECT_EQ(connection.GetColumnName("emp", 2), "ENAME");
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
    SQLPlainSelect select;
    select.BindColumn("a + 1", &value, &ifNull);
    select.AddTable("t");
    select.SetForUpdate();
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(value, 42);
    // Never a row lock.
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
    for (int count : {0, 32768})
    {
        int rows = count;
        EXPECT_THROW(select.FetchRows(rows), WQException) << count;
    }
    int rows = 32767;
    EXPECT_TRUE(select.FetchRows(rows)); // accepted: the one row came
    EXPECT_EQ(rows, 1);
    rows = 32767;
    EXPECT_FALSE(select.FetchRows(rows)); // then the data has ended
    EXPECT_EQ(rows, 0);

    SQLUpdate update(&connection);
    update.AddTable("t");
    update.BindAssign("a", &value);
    EXPECT_THROW(update.ExecuteArray(32768, 0), WQException);
    SQLInsert insert(&connection);
    insert.AddTable("t");
    insert.BindAssign("a", &value);
    EXPECT_THROW(insert.InsertRows(0, 32768, 0, nullptr), WQException);
    EXPECT_TRUE(CallsStartingWith("oexn").empty());
    EXPECT_EQ(CallsStartingWith("ofen"),
              (std::vector<std::string>{"ofen 32767 -> 1403", "ofen 32767 -> 1403"}));
}
