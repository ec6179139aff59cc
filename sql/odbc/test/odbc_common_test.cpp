// The product-neutral ODBC paths against every data source of the run: the real SQLite and
// PostgreSQL drivers and the stand-in products. Binding of every value type, dates, prepared
// statements executed many times, rowsets, parameter arrays, no-data results, transactions,
// isolation and diagnostics.
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "databaseconnection.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqlodbcinternal.h"
#include "sqltestsupport.h"
#include "wqstandin.h"
#include "sqltransact.h"
#include "wqcoredate.h"

using sqltest::DataSource;

namespace
{
using sqltest::Seconds;

// Column types per product: id, n, u, d, s, dt, b, l, ni.
struct Types
{
    const char* integer;
    const char* wide;
    const char* real;
    const char* text;
    const char* date;
    const char* binary;
};

Types TypesOf(const std::string& prmProduct)
{
    if (prmProduct == "postgresql")
    {
        return {"INTEGER", "BIGINT", "DOUBLE PRECISION", "VARCHAR(20)", "TIMESTAMP", "BYTEA"};
    }
    if (prmProduct == "sqlserver")
    {
        return {"INT", "BIGINT", "FLOAT", "VARCHAR(20)", "DATETIME", "IMAGE"};
    }
    if (prmProduct == "informix")
    {
        return {"INTEGER", "INT8", "FLOAT", "VARCHAR(20)", "DATETIME YEAR TO SECOND", "BYTE"};
    }
    return {"INTEGER", "INTEGER", "FLOAT", "VARCHAR(20)", "TIMESTAMP", "BLOB"};
}

class OdbcCommonTest : public ::testing::TestWithParam<DataSource>
{
protected:
    void SetUp() override
    {
        WQ_REQUIRE_ODBC();
        std::string reason;
        if (!sqltest::SourceAvailable(GetParam(), reason))
        {
            GTEST_SKIP() << reason;
        }
        try
        {
            Open();
        }
        catch (const SQLException& prmException)
        {
            FAIL() << "set-up failed: " << prmException.GetText();
        }
    }

    void Open()
    {
        itsDatabase = sqltest::FreshDatabase(GetParam());
        itsConnectionP = sqltest::Connect(GetParam(), itsDatabase);
        itsTable = sqltest::UniqueName("rt");
        Types types = TypesOf(GetParam().product);
        std::string ddl = "CREATE TABLE " + itsTable + " (id " + types.integer + ", n " + types.integer +
                          ", u " + types.wide + ", d " + types.real + ", s " + types.text + ", dt " +
                          types.date + ", b " + types.binary + ", l " + types.integer + ", ni " +
                          types.integer + ")";
        sqltest::Run(*itsConnectionP, ddl);
    }

    void TearDown() override
    {
        if (itsConnectionP != nullptr && GetParam().product == "postgresql")
        {
            try
            {
                (void)itsConnectionP->Rollback();
                sqltest::Run(*itsConnectionP, "DROP TABLE " + itsTable);
            }
            catch (const SQLException&)
            {
                // The table goes with the server at the end of the run anyway.
            }
        }
        itsConnectionP.reset();
    }

    int Count(const std::string& prmCondition = std::string())
    {
        SQLSelect select(itsConnectionP.get());
        int count = -1;
        int countIfNull = -1;
        select.BindColumn("COUNT(*)", &count, &countIfNull);
        select.AddTable(WQString(itsTable));
        if (!prmCondition.empty())
        {
            select.WhereClause() << prmCondition.c_str();
        }
        select.Execute();
        EXPECT_TRUE(select.Fetch());
        return count;
    }

    std::string itsDatabase;
    std::string itsTable;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
};

std::string SourceName(const ::testing::TestParamInfo<DataSource>& prmInfo)
{
    return prmInfo.param.label;
}
} // namespace

TEST_P(OdbcCommonTest, EveryValueTypeComesBackAsItWent)
{
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
    // Row 1 holds values in every column; row 2 NULLs wherever a type can carry one.
    {
        SQLInsert insert(itsConnectionP.get());
        insert.AddTable(WQString(itsTable));
        SQLId id(1);
        int n = -123456;
        SQLULongValue u = 2000000001u;
        double d = 1234.5625;
        char s[21] = "O'Brien,  x";
        SQLDate dt(itsConnectionP.get());
        dt.Set(Seconds(2024, 1, 31, 10, 5, 7));
        unsigned char b[6] = {0x00, 0x01, 0xFF, 0x00, 0x7F, 0x80};
        SQLLongValue l = -2000000002;
        SQLNullableInt ni(42);
        insert.BindAssign("id", &id);
        insert.BindAssign("n", &n);
        insert.BindAssign("u", &u);
        insert.BindAssign("d", &d);
        insert.BindAssign("s", s, sizeof(s));
        insert.BindAssign("dt", &dt);
        insert.BindAssignLongRaw("b", b, sizeof(b));
        insert.BindAssignLong("l", &l);
        insert.BindAssign("ni", &ni);
        insert.Execute();

        id = 2;
        ni.SetNull();
        dt.SetNull();
        SQLInsert nulls(itsConnectionP.get());
        nulls.AddTable(WQString(itsTable));
        nulls.BindAssign("id", &id);
        nulls.Assign("n", static_cast<const char*>(nullptr));
        nulls.Assign("d", static_cast<const char*>(nullptr));
        nulls.Assign("s", static_cast<const char*>(nullptr));
        nulls.BindAssign("dt", &dt);
        nulls.BindAssign("ni", &ni);
        nulls.Execute();
        EXPECT_TRUE(itsConnectionP->Commit());
    }

    SQLSelect select(itsConnectionP.get());
    SQLId id;
    int n = 0;
    const int nIfNull = -5;
    SQLULongValue u = 0;
    const SQLULongValue uIfNull = 7;
    double d = 0;
    const double dIfNull = -0.5;
    char s[21] = {};
    SQLDate dt(itsConnectionP.get());
    unsigned char b[16] = {};
    SQLLongValue l = 0;
    const SQLLongValue lIfNull = -9;
    SQLNullableInt ni;
    WQDateTime dateTime(1);
    select.BindColumn("id", &id);
    select.BindColumn("n", &n, &nIfNull);
    select.BindColumn("u", &u, &uIfNull);
    select.BindColumn("d", &d, &dIfNull);
    select.BindColumn("s", s, sizeof(s));
    select.BindColumn("dt", &dt);
    select.BindLongRawColumn("b", b, sizeof(b));
    select.BindColumnLong("l", &l, &lIfNull);
    select.BindColumn("ni", &ni);
    select.BindColumn("dt", &dateTime);
    int idTarget = 77;
    select.BindIdColumn("id", &idTarget);
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();

    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(id.GetValue(), 1);
    EXPECT_EQ(idTarget, 1);
    EXPECT_FALSE(id.IsNull());
    EXPECT_EQ(n, -123456);
    EXPECT_EQ(u, 2000000001u);
    EXPECT_DOUBLE_EQ(d, 1234.5625);
    EXPECT_STREQ(s, "O'Brien,  x");
    EXPECT_FALSE(dt.IsNull());
    EXPECT_EQ(dt.ToTime(), Seconds(2024, 1, 31, 10, 5, 7));
    EXPECT_EQ(dateTime.GetSeconds(), Seconds(2024, 1, 31, 10, 5, 7));
    const unsigned char expectedBinary[6] = {0x00, 0x01, 0xFF, 0x00, 0x7F, 0x80};
    EXPECT_EQ(0, std::memcmp(b, expectedBinary, sizeof(expectedBinary)));
    EXPECT_EQ(select.IsColumnNull(7), false);
    EXPECT_EQ(l, -2000000002);
    EXPECT_FALSE(ni.IsNull());
    EXPECT_EQ(ni.GetValue(), 42);

    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(id.GetValue(), 2);
    EXPECT_EQ(idTarget, 2);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(u, 7u);
    EXPECT_DOUBLE_EQ(d, -0.5);
    EXPECT_STREQ(s, "");
    EXPECT_TRUE(dt.IsNull());
    EXPECT_EQ(dateTime.GetSeconds(), 0);
    EXPECT_EQ(l, -9);
    EXPECT_TRUE(ni.IsNull());
    // A NULL nullable integer reads -1, not the value of the row before.
    EXPECT_EQ(ni.GetValue(), -1);
    EXPECT_TRUE(select.IsColumnNull(2));

    EXPECT_FALSE(select.Fetch());
    // After the last row every variable holds its NULL form; a target integer keeps its value.
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(idTarget, 2);
    EXPECT_EQ(n, -5);
    EXPECT_STREQ(s, "");
}

TEST_P(OdbcCommonTest, TrailingBlanksOfTextColumnsGo)
{
    sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, s) VALUES (1, 'ab  ')");
    sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, s) VALUES (2, '   ')");
    SQLSelect select(itsConnectionP.get());
    char s[21] = {};
    select.BindColumn("s", s, sizeof(s));
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_STREQ(s, "ab");
    ASSERT_TRUE(select.Fetch());
    EXPECT_STREQ(s, "");
}

TEST_P(OdbcCommonTest, PreparedInsertRunsManyTimesWithChangingValues)
{
    SQLInsert insert(itsConnectionP.get());
    int id = 0;
    WQDateTime when(Seconds(2020, 6, 1, 12, 0, 0));
    char s[21] = {};
    insert.AddTable(WQString(itsTable));
    insert.BindAssign("id", &id);
    insert.BindAssign("dt", &when);
    insert.BindAssign("s", s, sizeof(s));
    for (int i = 1; i <= 5; ++i)
    {
        id = i;
        when.SetSeconds(Seconds(2020, 6, i, 12, 0, i));
        std::snprintf(s, sizeof(s), "row %d", i);
        insert.Execute();
        // The text is generated once and kept: the variables carry the new values.
        EXPECT_TRUE(insert.IsPrepared());
    }
    EXPECT_TRUE(itsConnectionP->Commit());

    SQLSelect select(itsConnectionP.get());
    int readId = 0;
    const int idIfNull = -1;
    WQDateTime readWhen;
    char readText[21] = {};
    select.BindColumn("id", &readId, &idIfNull);
    select.BindColumn("dt", &readWhen);
    select.BindColumn("s", readText, sizeof(readText));
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    for (int i = 1; i <= 5; ++i)
    {
        ASSERT_TRUE(select.Fetch()) << i;
        EXPECT_EQ(readId, i);
        EXPECT_EQ(readWhen.GetSeconds(), Seconds(2020, 6, i, 12, 0, i)) << i;
        EXPECT_EQ(std::string(readText), "row " + std::to_string(i));
    }
    EXPECT_FALSE(select.Fetch());
}

TEST_P(OdbcCommonTest, SelectWithBoundWhereVariablesRunsAgainWithNewValues)
{
    for (int i = 1; i <= 4; ++i)
    {
        sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, n) VALUES (" + std::to_string(i) +
                                          ", " + std::to_string(i * 10) + ")");
    }
    SQLSelect select(itsConnectionP.get());
    int n = 0;
    const int nIfNull = -1;
    int wanted = 0;
    select.BindColumn("n", &n, &nIfNull);
    select.AddTable(WQString(itsTable));
    select.WhereClause() << "id = ";
    select.WhereClause().Bind(&wanted);
    for (int i : {3, 1, 4})
    {
        wanted = i;
        select.Execute();
        ASSERT_TRUE(select.Fetch());
        EXPECT_EQ(n, i * 10);
        EXPECT_FALSE(select.Fetch());
    }
}

TEST_P(OdbcCommonTest, FetchRowsFillsArraysAndCountsTheRows)
{
    for (int i = 1; i <= 10; ++i)
    {
        std::string date =
            "{ts '2021-03-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 08:00:00'}";
        std::string value = i == 5 ? "NULL" : std::to_string(i * 1.5);
        sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, d, s, dt) VALUES (" +
                                          std::to_string(i) + ", " + value + ", 'text " + std::to_string(i) +
                                          "', " + date + ")");
    }
    SQLSelect select(itsConnectionP.get());
    int ids[4] = {};
    double values[4] = {};
    char texts[4][21] = {};
    SQLDate dates[4] = {SQLDate(itsConnectionP.get()), SQLDate(itsConnectionP.get()),
                        SQLDate(itsConnectionP.get()), SQLDate(itsConnectionP.get())};
    const int idIfNull = 0;
    const double valueIfNull = 0;
    select.BindColumn("id", ids, &idIfNull);
    select.BindColumn("d", values, &valueIfNull);
    select.BindColumn("s", texts[0], sizeof(texts[0]));
    select.BindColumn("dt", dates);
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    std::vector<int> seen;
    int rows = 4;
    while (select.FetchRows(rows))
    {
        for (int row = 0; row < rows; ++row)
        {
            int id = ids[row];
            seen.push_back(id);
            EXPECT_EQ(std::string(texts[row]), "text " + std::to_string(id));
            EXPECT_EQ(select.IsColumnNullInRow(2, row), id == 5) << id;
            if (id != 5)
            {
                EXPECT_DOUBLE_EQ(values[row], id * 1.5);
            }
            EXPECT_EQ(dates[row].ToTime(), Seconds(2021, 3, id, 8, 0, 0));
        }
        rows = 4;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_P(OdbcCommonTest, InsertRowsSendsAnArrayOfRows)
{
    struct Row
    {
        int id;
        double d;
        char s[21];
        SQLDate dt;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 7; ++i)
    {
        rows.push_back(Row{i + 1, i * 0.25, {}, SQLDate(itsConnectionP.get())});
        std::snprintf(rows.back().s, sizeof(rows.back().s), "r%d", i + 1);
        rows.back().dt.Set(Seconds(2022, 7, i + 1, 1, 2, 3));
    }
    rows[3].dt.SetNull();
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString(itsTable));
    insert.BindAssign("id", &rows[0].id);
    insert.BindAssign("d", &rows[0].d);
    insert.BindAssign("s", rows[0].s, sizeof(rows[0].s));
    insert.BindAssign("dt", &rows[0].dt);
    EXPECT_EQ(insert.InsertRows(static_cast<int>(sizeof(Row)), 7, 0, nullptr), 7);
    EXPECT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Count(), 7);
    EXPECT_EQ(Count("dt IS NULL"), 1);
    EXPECT_EQ(Count("id = 4 AND dt IS NULL"), 1);
    EXPECT_EQ(Count("s = 'r7' AND d = 1.5"), 1);
}

// Reads go through a static, read-only cursor; statements that return no rows keep the driver's
// default cursor (forward-only on most drivers), through which a driver can send a parameter array in one
// batch.
TEST_P(OdbcCommonTest, OnlyReadsUseTheStaticCursor)
{
    auto cursorOfHandle = [](SQLHSTMT prmStatement)
    {
        SQLULEN type = 0;
        SQLULEN concurrency = 0;
        (void)SQLGetStmtAttr(prmStatement, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr);
        (void)SQLGetStmtAttr(prmStatement, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr);
        return std::make_pair(type, concurrency);
    };
    auto cursorOf = [&](const SQLStatement& prmStatement)
    { return cursorOfHandle(OdbcStatementHandle(&prmStatement)); };
    // What the driver gives a handle it has just allocated.
    SQLHSTMT fresh = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, OdbcHandlesOf(itsConnectionP.get())->connection, &fresh),
              SQL_SUCCESS);
    const auto driverDefault = cursorOfHandle(fresh);
    (void)SQLFreeHandle(SQL_HANDLE_STMT, fresh);

    int id = 0;
    int n = 0;
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString(itsTable));
    insert.BindAssign("id", &id);
    insert.BindAssign("n", &n);
    for (id = 1; id <= 3; ++id)
    {
        n = id * 10;
        insert.Execute();
    }
    EXPECT_EQ(cursorOf(insert), driverDefault);

    SQLUpdate update(itsConnectionP.get());
    update.AddTable(WQString(itsTable));
    update.BindAssign("n", &n);
    update.WhereClause() << "id = 2";
    n = 25;
    update.Execute();
    update.Execute();
    EXPECT_EQ(cursorOf(update), driverDefault);

    SQLDelete remove(itsConnectionP.get());
    remove.AddTable(WQString(itsTable));
    remove.WhereClause() << "id = ";
    remove.WhereClause().Bind(&id);
    id = 3;
    remove.Execute();
    EXPECT_EQ(cursorOf(remove), driverDefault);

    SQLSelect select(itsConnectionP.get());
    int readN = 0;
    const int nIfNull = -1;
    select.BindColumn("n", &readN, &nIfNull);
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    // The SQLite driver keeps lock concurrency whatever it is told; the cursor type it takes.
    EXPECT_EQ(cursorOf(select).first, SQLULEN{SQL_CURSOR_STATIC});
    std::vector<int> seen;
    while (select.Fetch())
    {
        seen.push_back(readN);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 25}));
}

TEST_P(OdbcCommonTest, ArraysOfValueObjectsGoRowByRow)
{
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
    DatabaseConnection* connectionP = itsConnectionP.get();
    auto rows = [&]()
    {
        SQLSelect select(connectionP);
        int n = 0;
        const int nIfNull = -1;
        SQLDate dt(connectionP);
        SQLNullableInt ni;
        SQLId id;
        select.BindColumn("n", &n, &nIfNull);
        select.BindColumn("dt", &dt);
        select.BindColumn("ni", &ni);
        select.BindColumn("id", &id);
        select.AddTable(WQString(itsTable));
        select.AddOrder(WQString("ORDER BY n"));
        select.Execute();
        std::vector<std::string> lines;
        while (select.Fetch())
        {
            lines.push_back(
                std::to_string(n) + "|" +
                (dt.IsNull() ? std::string("NULL") : std::string(dt.Format("%Y-%m-%d %H:%M:%S"))) + "|" +
                (ni.IsNull() ? std::string("NULL") : std::to_string(ni.GetValue())) + "|" +
                (id.IsNull() ? std::string("NULL") : std::to_string(id.GetValue())));
        }
        return lines;
    };

    // Three rows of column arrays, each type with its NULL in another row.
    int keys[3] = {1, 2, 3};
    SQLDate dates[3] = {SQLDate(connectionP), SQLDate(connectionP), SQLDate(connectionP)};
    dates[0].Set(Seconds(2023, 5, 1, 10, 0, 0));
    dates[2].Set(Seconds(2023, 5, 3, 12, 30, 45));
    SQLNullableInt numbers[3] = {SQLNullableInt(), SQLNullableInt(7), SQLNullableInt(-9)};
    SQLId ids[3] = {SQLId(11), SQLId(22), SQLId()};
    SQLInsert insert(connectionP);
    insert.AddTable(WQString(itsTable));
    insert.BindAssign("n", keys);
    insert.BindAssign("dt", dates);
    insert.BindAssign("ni", numbers);
    insert.BindAssign("id", ids);
    EXPECT_EQ(insert.InsertRows(0, 3, 0, nullptr), 3);
    EXPECT_TRUE(connectionP->Commit());
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|2023-05-01 10:00:00|NULL|11", "2|NULL|7|22",
                                                "3|2023-05-03 12:30:45|-9|NULL"}));

    // Three updates from arrays, the dates given as date-times.
    int where[3] = {3, 1, 2};
    WQDateTime times[3] = {WQDateTime(Seconds(2020, 1, 2, 3, 4, 5)), WQDateTime(0),
                           WQDateTime(Seconds(2021, 6, 7, 8, 9, 10))};
    SQLNullableInt newNumbers[3] = {SQLNullableInt(30), SQLNullableInt(10), SQLNullableInt()};
    SQLId newIds[3] = {SQLId(), SQLId(111), SQLId(222)};
    SQLUpdate update(connectionP);
    update.AddTable(WQString(itsTable));
    update.BindAssign("dt", times);
    update.BindAssign("ni", newNumbers);
    update.BindAssign("id", newIds);
    update.WhereClause() << "n = ";
    update.WhereClause().Bind(where);
    EXPECT_EQ(update.ExecuteArray(3, 0), 3);
    EXPECT_TRUE(connectionP->Commit());
    EXPECT_EQ(rows(), (std::vector<std::string>{"1|NULL|10|111", "2|2021-06-07 08:09:10|NULL|222",
                                                "3|2020-01-02 03:04:05|30|NULL"}));

    // Executed once more on its own, the update sends the first objects' current values.
    times[0] = WQDateTime(Seconds(2019, 9, 9, 9, 9, 9));
    newNumbers[0].SetValue(5);
    newIds[0] = 5;
    where[0] = 1;
    update.Execute();
    EXPECT_TRUE(connectionP->Commit());
    EXPECT_EQ(rows().front(), "1|2019-09-09 09:09:09|5|5");
}

TEST_P(OdbcCommonTest, UpdateAndDeleteTouchingNoRowRaiseNothing)
{
    SQLUpdate update(itsConnectionP.get());
    update.Assign("n", 1);
    update.AddTable(WQString(itsTable));
    update.WhereClause() << "id = -999";
    EXPECT_NO_THROW(update.Execute());
    // Without variables the statement is empty again after it ran.
    EXPECT_EQ(update.GetText(), "");
    SQLDelete remove(itsConnectionP.get());
    remove.AddTable(WQString(itsTable));
    remove.WhereClause() << "id = -999";
    EXPECT_NO_THROW(remove.Execute());
}

TEST_P(OdbcCommonTest, CommitKeepsAndRollbackDrops)
{
    EXPECT_FALSE(itsConnectionP->IsUsingAutoCommit());
    sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id) VALUES (1)");
    {
        SQLStatement insert(itsConnectionP.get());
        insert << ("INSERT INTO " + itsTable + " (id) VALUES (2)").c_str();
        insert.Execute();
    }
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(itsConnectionP->Rollback());
    EXPECT_EQ(Count(), 1);
    itsConnectionP->SetAutoCommit(true);
    EXPECT_FALSE(itsConnectionP->Commit()); // auto-commit on: nothing to do
    itsConnectionP->SetAutoCommit(false);
}

TEST_P(OdbcCommonTest, TransactionScopesCommitOnceAtTheOutermost)
{
    {
        SQLTransaction outer(itsConnectionP.get());
        sqltest::Run(*itsConnectionP, "DELETE FROM " + itsTable);
        {
            SQLTransaction inner(itsConnectionP.get());
            EXPECT_TRUE(inner.IsNested());
            EXPECT_FALSE(inner.SetIsolationLevel(4));
            SQLStatement insert(itsConnectionP.get());
            insert << ("INSERT INTO " + itsTable + " (id) VALUES (1)").c_str();
            insert.Execute();
            EXPECT_TRUE(inner.Commit()); // nested: nothing happens
        }
        {
            SQLTransaction inner(itsConnectionP.get());
            SQLStatement insert(itsConnectionP.get());
            insert << ("INSERT INTO " + itsTable + " (id) VALUES (2)").c_str();
            insert.Execute();
            EXPECT_TRUE(inner.Rollback()); // rolls the connection back at once
        }
        EXPECT_EQ(Count(), 0);
        SQLStatement insert(itsConnectionP.get());
        insert << ("INSERT INTO " + itsTable + " (id) VALUES (3)").c_str();
        insert.Execute();
    }
    EXPECT_TRUE(itsConnectionP->Rollback());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Count("id = 3"), 1);
}

TEST_P(OdbcCommonTest, IsolationLevelOfTheOnlyScope)
{
    SQLTransaction scope(itsConnectionP.get());
    // Serializable is supported by every product here (SQLite's only level).
    EXPECT_TRUE(scope.SetIsolationLevel(4));
    EXPECT_TRUE(scope.SetIsolationLevel(4));
    // A driver may answer with information (SQLite for every level): the level is still set.
    for (int level : {1, 2, 3})
    {
        EXPECT_NO_THROW(EXPECT_TRUE(scope.SetIsolationLevel(level))) << level;
    }
    scope.Rollback();
}

TEST_P(OdbcCommonTest, DriverFailureCarriesTextCodeAndStatement)
{
    SQLStatement statement(itsConnectionP.get());
    std::string text = "SELECT nosuchcolumn,id FROM " + itsTable;
    statement << text.c_str();
    try
    {
        statement.Execute();
        FAIL() << "no failure";
    }
    catch (const SQLException& prmException)
    {
        std::string full = prmException.GetText();
        std::string code = "(Error: " + std::to_string(prmException.GetNativeCode()) + ")";
        std::string message = std::string(prmException.GetMessage());
        EXPECT_GT(message.size(), code.size());
        EXPECT_EQ(message.substr(message.size() - code.size()), code);
        EXPECT_EQ(prmException.GetStatementText(), text);
        EXPECT_NE(full.find("\nSQLStatement: SELECT nosuchcolumn, id FROM "), std::string::npos) << full;
    }
    (void)itsConnectionP->Rollback();
}

TEST_P(OdbcCommonTest, WrongPasswordFailsToConnectWithoutShowingIt)
{
    if (GetParam().IsStandin())
    {
        // A stand-in database checks passwords once it keeps logins.
        wqstandin::AddLogin(itsDatabase, GetParam().user, GetParam().password);
    }
    else if (GetParam().product != "postgresql")
    {
        GTEST_SKIP() << "the SQLite driver has no logins";
    }
    DatabaseConnection connection(false, SQL_BACKEND_ODBC, true);
    try
    {
        // A ";" in a value is braced in the connection string, so the driver sees this password whole.
        connection.Connect(GetParam().user.c_str(), "secret;pw}", GetParam().dsn.c_str(),
                           itsDatabase.c_str());
        FAIL() << "connected with a wrong password";
    }
    catch (const SQLException& prmException)
    {
        std::string full = prmException.GetText();
        EXPECT_EQ(full.find("secret"), std::string::npos) << full;
        EXPECT_NE(full.find("Unable to connect to the database"), std::string::npos) << full;
    }
    EXPECT_FALSE(connection.IsConnected());
}

TEST(OdbcConnectTest, MissingDataSourceFailsToConnect)
{
    WQ_REQUIRE_ODBC();
    DatabaseConnection connection(false, SQL_BACKEND_ODBC, true);
    try
    {
        connection.Connect("u", "p", "wq_no_such_source", "");
        FAIL() << "connected to a missing source";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_NE(std::string(prmException.GetText()).find("Unable to connect to the database"),
                  std::string::npos)
            << prmException.GetText();
    }
    EXPECT_FALSE(connection.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Sources, OdbcCommonTest, ::testing::ValuesIn(sqltest::CommonDataSources()),
                         SourceName);

// ---- the statement trace file (each case in a fresh process: the trace settings are read once)

namespace
{
std::string ReadFile(const std::string& prmPath)
{
    std::ifstream input(prmPath);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

// Raises a failing detailed select on SQLite; answers whether the trace file then holds prmExpected
// (or, with prmExpected empty, whether no trace file exists).
bool TraceAfterFailure(const std::string& prmDirectory, const std::string& prmExpected, bool prmWithStatement)
{
    DataSource source = sqltest::SqliteSource();
    auto connectionP = sqltest::Connect(source, sqltest::FreshDatabase(source));
    if (prmWithStatement)
    {
        SQLSelect select(connectionP.get());
        select.AddColumn("nosuchcolumn");
        select.AddTable(WQString("nosuchtable"));
        select.WhereClause() << "x = 1";
        try
        {
            select.Execute();
            return false;
        }
        catch (const SQLException&)
        {
        }
    }
    else
    {
        DatabaseConnection unconnected(false, SQL_BACKEND_ODBC, true);
        try
        {
            unconnected.Connect("", "p", "d", "");
            return false;
        }
        catch (const SQLException&)
        {
        }
    }
    std::string path = prmDirectory + "/QuillDBG.txt";
    if (prmExpected.empty())
    {
        return access(path.c_str(), F_OK) != 0;
    }
    std::string text = ReadFile(path);
    return text.find(prmExpected) != std::string::npos;
}
// Ends the death-test child at once: what the test process set up is not torn down there.
[[noreturn]] void ExitNow(int prmCode)
{
    std::fflush(nullptr);
    _exit(prmCode);
}
} // namespace

TEST(TraceFileTest, FailingStatementIsTracedWhenAskedFor)
{
    WQ_REQUIRE_ODBC();
    std::string directory = sqltest::TestDirectory();
    EXPECT_EXIT(
        {
            setenv("QUILLDBG", "1", 1);
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            bool traced =
                TraceAfterFailure(directory,
                                  " SQLException: SELECT nosuchcolumn FROM nosuchtable WHERE x = 1\n"
                                  "DETAILLED SELECT:\nTABLE(S):         nosuchtable\n",
                                  true);
            ExitNow(traced && std::string(SQLException::TracePath()) == directory + "/QuillDBG.txt" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TraceFileTest, NothingIsTracedWithoutQuilldbgOrWithoutStatement)
{
    WQ_REQUIRE_ODBC();
    std::string directory = sqltest::TestDirectory();
    EXPECT_EXIT(
        {
            unsetenv("QUILLDBG");
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            ExitNow(TraceAfterFailure(directory, "", true) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("QUILLDBG", "1", 1);
            setenv("SCHEDULERLOGFILES", directory.c_str(), 1);
            ExitNow(TraceAfterFailure(directory, "", false) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(OdbcCommonTest, ResetSelectIsReusedWithFewerColumns)
{
    sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, n) VALUES (1, 5)");
    SQLSelect select(itsConnectionP.get());
    int id = 0;
    int n = 0;
    const int ifNull = -1;
    try
    {
        WQDateTime when(5);
        select.BindColumn("id", &id, &ifNull);
        select.BindColumn("dt", &when);
        select.AddTable(WQString(itsTable));
        select.Execute();
        ASSERT_TRUE(select.Fetch());
        select.Reset();

        // The second column's binding went with the reset: the driver no longer holds it.
        select.BindColumn("n", &n, &ifNull);
        select.AddTable(WQString(itsTable));
        select.Execute();
        ASSERT_TRUE(select.Fetch());
    }
    catch (const SQLException& prmException)
    {
        FAIL() << prmException.GetText();
    }
    EXPECT_EQ(n, 5);
}

TEST_P(OdbcCommonTest, LockingSelectJoiningTextsRunsWhereTheProductLocksRows)
{
    sqltest::Run(*itsConnectionP, "INSERT INTO " + itsTable + " (id, s) VALUES (1, 'ab')");
    char joined[21] = {};
    SQLSelect select(itsConnectionP.get());
    select.BindColumn("s || 'c'", joined, sizeof(joined));
    select.AddTable(WQString(itsTable));
    select.WhereClause() << "id = 1";
    select.SetForUpdate(true);
    if (GetParam().product == "sqlite")
    {
        // A product the generator knows no row lock for.
        EXPECT_THROW(select.Execute(), SQLException);
        select.SetForUpdate(false);
    }
    try
    {
        select.Execute();
        ASSERT_TRUE(select.Fetch());
    }
    catch (const SQLException& prmException)
    {
        FAIL() << prmException.GetText();
    }
    EXPECT_STREQ(joined, "abc");
    (void)itsConnectionP->Rollback();
}
