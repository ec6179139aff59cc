// The behaviour suite: the same cases on every data source of both backends (the real SQLite and
// PostgreSQL drivers and the stand-in products through ODBC, the Oracle stand-in through the call
// interface). Values of every type there and back, prepared statements executed many times, rowsets,
// arrays of rows and of values, no-data results, commit, rollback and transaction scopes, isolation
// levels, failures and their texts, refused log-ons, locking selects, and a failed identifier
// reservation. Where the products differ, the cases ask the source's capabilities. Table locks and
// emptying are the schema operations suite's (schemaoperations_test.cpp). The file stays whole past 800
// lines: it is one parameterised suite, and every case reads the same fixture and data-source table.
#include <cstring>

#include <gtest/gtest.h>

#include "behavioursuite.h"
#include "databaseconnection.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqstandin.h"
#include "wqstandintest.h"

using sqltest::Backend;
using sqltest::DataSource;
using sqltest::Seconds;

// Opens the connection and creates the table that the cases share by name. Googletest runs
// TearDown even after a skip or failure here, so TearDown has to cope with a connection that was
// never made.
void BehaviourTest::SetUp()
{
    if (GetParam().backend == Backend::Odbc)
    {
        WQ_REQUIRE_ODBC();
    }
    std::string reason;
    if (!sqltest::SourceAvailable(GetParam(), reason))
    {
        // Ends the set-up at once and keeps the test body from running.
        GTEST_SKIP() << reason;
    }
    try
    {
        itsDatabase = sqltest::FreshDatabase(GetParam());
        itsConnectionP = sqltest::Connect(GetParam(), itsDatabase);
        itsTable = sqltest::UniqueName("rt");
        const sqltest::Capabilities& can = Can();
        Run("CREATE TABLE " + itsTable + " (id " + can.integerType + ", n " + can.integerType + ", u " +
            can.wideType + ", d " + can.realType + ", s " + can.textType + ", dt " + can.dateType + ", b " +
            can.longType + ", l " + can.integerType + ", ni " + can.integerType + ")");
    }
    catch (const SQLException& prmException)
    {
        FAIL() << "set-up failed: " << prmException.GetText();
    }
}

// The rollback comes before the drop because a case may leave a transaction open, or in a failed
// state in which PostgreSQL refuses further statements.
void BehaviourTest::TearDown()
{
    if (itsConnectionP != nullptr && Can().sharedServer)
    {
        try
        {
            (void)itsConnectionP->Rollback();
            Run("DROP TABLE " + itsTable);
        }
        catch (const SQLException&)
        {
            // Absorbed: the table goes with the server at the end of the run anyway.
        }
    }
    itsConnectionP.reset();
}

// Counts through a select on the suite's own connection, so rows not yet committed are included.
// An empty condition counts the whole table.
int BehaviourTest::Count(const std::string& prmCondition)
{
    SQLSelect select(itsConnectionP.get());
    // Starts at -1, which no real count can be, so a fetch that delivers nothing is not mistaken
    // for an empty table.
    int count = -1;
    int countIfNull = -1;
    select.BindColumn("COUNT(*)", &count, &countIfNull);
    select.AddTable(WQString(itsTable));
    if (!prmCondition.empty())
    {
        select.WhereClause() << prmCondition.c_str();
    }
    select.Execute();
    // An EXPECT and not an ASSERT, because googletest's ASSERT macros return without a value and
    // so cannot stand in a function that returns one.
    EXPECT_TRUE(select.Fetch());
    return count;
}

// What runs through here is committed: in CommitKeepsAndRollbackDrops the row inserted this way
// outlives the rollback. Cases that need uncommitted work use an SQLStatement instead.
void BehaviourTest::Run(const std::string& prmText)
{
    sqltest::Run(*itsConnectionP, prmText);
}

// Googletest wants these names unique and made of letters, digits and underscores, so the labels
// must keep to that.
std::string SourceName(const ::testing::TestParamInfo<DataSource>& prmInfo)
{
    return prmInfo.param.label;
}

namespace
{
// Long data of the round trip: bytes no text holds where the product keeps them.
std::string LongData(const sqltest::Capabilities& prmCan)
{
    // The length is given because the bytes include zeros; without it the string would end at the
    // first one.
    return prmCan.longDataIsText ? std::string("long text data") : std::string("\x00\x01\xFF\x00\x7F\x80", 6);
}

// The first row of a query run on the stand-in's engine, its values joined by "|".
std::string EngineRow(const std::string& prmDatabase, const std::string& prmQuery)
{
    // Opens a session of its own beside the library's connection, so the caller must commit what
    // this query is to see.
    auto sessionP = wqstandin::Session::Open(prmDatabase, "check", "check");
    for (const auto& row : sessionP->Run(prmQuery))
    {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            line += (i > 0 ? "|" : "") + (row[i].IsNull() ? std::string("NULL") : row[i].AsText());
        }
        return line;
    }
    return "<no row>";
}
} // namespace

TEST_P(BehaviourTest, EveryValueTypeComesBackAsItWent)
{
    const std::string longData = LongData(Can());
    // Row 1 holds values in every column; row 2 NULLs wherever a type can carry one.
    {
        SQLInsert insert(itsConnectionP.get());
        insert.AddTable(WQString(itsTable));
        SQLId id(1);
        int n = -123456;
        // Larger than a signed 32-bit integer can hold (2147483647), so a driver call that took it
        // as signed would bring back another value.
        SQLULongValue u = 4000000000u;
        // The fraction is 9/16, which a double holds exactly, so no rounding blurs the comparison.
        double d = 1234.5625;
        // The quote and the double blank would show if the text were pasted into the statement
        // unescaped or tidied on the way.
        char s[21] = "O'Brien,  x";
        SQLDate dt(itsConnectionP.get());
        dt.Set(Seconds(2024, 1, 31, 10, 5, 7));
        std::string b = longData;
        SQLLongValue l = -2000000002;
        SQLNullableInt ni(42);
        insert.BindAssign("id", &id);
        insert.BindAssign("n", &n);
        insert.BindAssign("u", &u);
        insert.BindAssign("d", &d);
        insert.BindAssign("s", s, sizeof(s));
        insert.BindAssign("dt", &dt);
        // The length is passed explicitly, since the bytes may contain zeros and cannot be
        // measured as text.
        insert.BindAssignLongRaw("b", &b[0], static_cast<std::int32_t>(b.size()));
        insert.BindAssignLong("l", &l);
        insert.BindAssign("ni", &ni);
        insert.Execute();

        // The objects are reused for row 2. Columns u, b and l are not named in the second insert
        // at all, so they become NULL by omission.
        id = 2;
        ni.SetNull();
        dt.SetNull();
        SQLInsert nulls(itsConnectionP.get());
        nulls.AddTable(WQString(itsTable));
        nulls.BindAssign("id", &id);
        // The cast picks the text overload; the null pointer is then written as NULL, as the
        // second fetch below confirms.
        nulls.Assign("n", static_cast<const char*>(nullptr));
        nulls.Assign("d", static_cast<const char*>(nullptr));
        nulls.Assign("s", static_cast<const char*>(nullptr));
        nulls.BindAssign("dt", &dt);
        nulls.BindAssign("ni", &ni);
        nulls.Execute();
        // The check on the engine below reads through another session, which would not see
        // uncommitted rows.
        EXPECT_TRUE(itsConnectionP->Commit());
    }
    if (GetParam().IsStandin())
    {
        // As the server keeps them, not only as the library reads them back.
        EXPECT_EQ(EngineRow(itsDatabase, "SELECT n, u, d, s, dt, l, ni FROM " + itsTable + " WHERE id = 1"),
                  "-123456|4000000000|1234.5625|O'Brien,  x|2024-01-31 10:05:07|-2000000002|42");
    }

    SQLSelect select(itsConnectionP.get());
    SQLId id;
    int n = 0;
    // The values for NULL differ from one another and from the variables' starting values, so a
    // substitution that is missing or reaches the wrong column shows.
    const int nIfNull = -5;
    SQLULongValue u = 0;
    const SQLULongValue uIfNull = 7;
    double d = 0;
    const double dIfNull = -0.5;
    char s[21] = {};
    SQLDate dt(itsConnectionP.get());
    unsigned char b[32] = {};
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
    // The column dt is bound a second time, and so is id below, to compare the plain targets with
    // the objects filled from the same column.
    select.BindColumn("dt", &dateTime);
    // Neither row has this identifier, so finding 1 and then 2 proves that the target was written.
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
    EXPECT_EQ(u, 4000000000u);
    EXPECT_DOUBLE_EQ(d, 1234.5625);
    EXPECT_STREQ(s, "O'Brien,  x");
    EXPECT_FALSE(dt.IsNull());
    EXPECT_EQ(dt.ToTime(), Seconds(2024, 1, 31, 10, 5, 7));
    EXPECT_EQ(dateTime.GetSeconds(), Seconds(2024, 1, 31, 10, 5, 7));
    // Compared over the known length, because the data may hold zero bytes and the buffer is
    // longer than the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), longData.size()), longData);
    // Bindings count from 1 in the order above, so 7 is the long data and 2, used further down, is
    // n.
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

    // This call finds no row but still changes the variables, so a caller must use a row's values
    // before fetching again.
    EXPECT_FALSE(select.Fetch());
    // After the last row every variable holds its NULL form; a target integer keeps its value.
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(id.GetValue(), SQLId::INV_ID);
    EXPECT_EQ(idTarget, 2);
    EXPECT_EQ(n, -5);
    EXPECT_STREQ(s, "");
}

// Trailing blanks are cut from fetched text: 'ab' with two blanks comes back as "ab", and a value
// of blanks alone comes back empty.
TEST_P(BehaviourTest, TrailingBlanksOfTextColumnsGo)
{
    Run("INSERT INTO " + itsTable + " (id, s) VALUES (1, 'ab  ')");
    Run("INSERT INTO " + itsTable + " (id, s) VALUES (2, '   ')");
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

// The variables are bound once, by address, and then changed in place. Each execution must pick up
// their current contents, including the date-time, which is not itself the form the driver takes.
TEST_P(BehaviourTest, PreparedInsertRunsManyTimesWithChangingValues)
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
        // The day and the second both follow i, so each row has a date of its own and a value left
        // over from an earlier execution would be noticed.
        when.SetSeconds(Seconds(2020, 6, i, 12, 0, i));
        std::snprintf(s, sizeof(s), "row %d", i);
        insert.Execute();
        // The text is generated once and kept: the variables carry the new values.
        EXPECT_TRUE(insert.IsPrepared());
    }
    EXPECT_TRUE(itsConnectionP->Commit());

    // Reads the rows back into plain variables, the date into a WQDateTime, to test the same path
    // in the other direction.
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

// One select is executed three times with a changed WHERE variable. Column n is ten times the
// identifier, so the expected values are 30, 10 and 40.
TEST_P(BehaviourTest, SelectWithBoundWhereVariablesRunsAgainWithNewValues)
{
    for (int i = 1; i <= 4; ++i)
    {
        Run("INSERT INTO " + itsTable + " (id, n) VALUES (" + std::to_string(i) + ", " +
            std::to_string(i * 10) + ")");
    }
    SQLSelect select(itsConnectionP.get());
    int n = 0;
    const int nIfNull = -1;
    int wanted = 0;
    select.BindColumn("n", &n, &nIfNull);
    select.AddTable(WQString(itsTable));
    select.WhereClause() << "id = ";
    // Adds the variable to the text begun in the line before, so the order of these two calls
    // matters. The variable is bound by address and read when the select executes.
    select.WhereClause().Bind(&wanted);
    // Taken out of ascending order, so that simply reading on through the table could not give the
    // right rows.
    for (int i : {3, 1, 4})
    {
        wanted = i;
        select.Execute();
        ASSERT_TRUE(select.Fetch());
        EXPECT_EQ(n, i * 10);
        // Reads past the single row, which also shows that the condition let no second row
        // through.
        EXPECT_FALSE(select.Fetch());
    }
}

// Fetches ten rows in blocks of up to four into arrays. The three NULLs fall in rows 5, 6 and 7,
// all in the second block but at different places in it, so an indicator read for the wrong row or
// column shows.
TEST_P(BehaviourTest, FetchRowsFillsArraysAndCountsTheRows)
{
    // Ten rows: d is NULL in row 5, dt in row 7, ni in row 6.
    for (int i = 1; i <= 10; ++i)
    {
        std::string date =
            i == 7 ? std::string("NULL")
                   : "{ts '2021-03-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 08:00:00'}";
        // Multiples of 1.5 survive the six decimals that std::to_string writes, so the later
        // comparison is exact.
        std::string value = i == 5 ? "NULL" : std::to_string(i * 1.5);
        std::string number = i == 6 ? "NULL" : std::to_string(i * 100);
        Run("INSERT INTO " + itsTable + " (id, d, s, dt, ni) VALUES (" + std::to_string(i) + ", " + value +
            ", 'text " + std::to_string(i) + "', " + date + ", " + number + ")");
    }
    SQLSelect select(itsConnectionP.get());
    int ids[4] = {};
    double values[4] = {};
    char texts[4][21] = {};
    SQLDate dates[4] = {SQLDate(itsConnectionP.get()), SQLDate(itsConnectionP.get()),
                        SQLDate(itsConnectionP.get()), SQLDate(itsConnectionP.get())};
    SQLNullableInt numbers[4];
    const int idIfNull = 0;
    const double valueIfNull = 0;
    // Each binding gets the address of the first element; the array must have as many elements as
    // the largest number of rows asked for.
    select.BindColumn("id", ids, &idIfNull);
    select.BindColumn("d", values, &valueIfNull);
    // The size given is that of one text, 21 bytes, and it is also the distance from one row's
    // text to the next.
    select.BindColumn("s", texts[0], sizeof(texts[0]));
    select.BindColumn("dt", dates);
    select.BindColumn("ni", numbers);
    select.AddTable(WQString(itsTable));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    std::vector<int> seen;
    std::vector<int> batches;
    // Goes in as the number of rows wanted and comes back as the number delivered.
    int rows = 4;
    while (select.FetchRows(rows))
    {
        batches.push_back(rows);
        for (int row = 0; row < rows; ++row)
        {
            int id = ids[row];
            seen.push_back(id);
            EXPECT_EQ(std::string(texts[row]), "text " + std::to_string(id));
            // Column 2 is d and column 5 is ni, by binding order, while rows count from 0. For id
            // 6 the block starts at id 5, so the NULL sits in row 1.
            EXPECT_EQ(select.IsColumnNullInRow(2, row), id == 5) << id;
            EXPECT_EQ(select.IsColumnNullInRow(5, row), id == 6) << id;
            if (id != 5)
            {
                EXPECT_DOUBLE_EQ(values[row], id * 1.5);
            }
            EXPECT_EQ(dates[row].IsNull(), id == 7) << id;
            if (id != 7)
            {
                EXPECT_EQ(dates[row].ToTime(), Seconds(2021, 3, id, 8, 0, 0));
            }
            EXPECT_EQ(numbers[row].IsNull(), id == 6) << id;
            if (id != 6)
            {
                EXPECT_EQ(numbers[row].GetValue(), id * 100);
            }
        }
        // The call has replaced the wish with its result, so the wish must be set again or a short
        // block would shrink the next one.
        rows = 4;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The last rows came though fewer than asked for; then the data has ended.
    EXPECT_EQ(batches, (std::vector<int>{4, 4, 2}));
    // The loop set rows to 4 before the last call, so the 0 was written by the call that answered
    // false.
    EXPECT_EQ(rows, 0);
}

// Sends rows from an array of structures with one insert, then from separate arrays with one
// update. In the first the distance between values is the size of a structure; in the second each
// array is contiguous.
TEST_P(BehaviourTest, InsertRowsAndExecuteArraySendArraysOfRows)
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
    // Index 3 is the row with id 4, which the counts below look for.
    rows[3].dt.SetNull();
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString(itsTable));
    // Only the first row's members are bound; the others are reached by stepping on from them. The
    // vector must not grow after this point, since that would move the rows away from the bound
    // addresses.
    insert.BindAssign("id", &rows[0].id);
    insert.BindAssign("d", &rows[0].d);
    insert.BindAssign("s", rows[0].s, sizeof(rows[0].s));
    insert.BindAssign("dt", &rows[0].dt);
    // The first argument is the distance in bytes from one row's member to the next, the second
    // the number of rows.
    EXPECT_EQ(insert.InsertRows(static_cast<int>(sizeof(Row)), 7, 0, nullptr), 7);
    EXPECT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Count(), 7);
    EXPECT_EQ(Count("dt IS NULL"), 1);
    EXPECT_EQ(Count("id = 4 AND dt IS NULL"), 1);
    // The last row has i = 6, so d is 6 * 0.25 = 1.5 and its text is "r7".
    EXPECT_EQ(Count("s = 'r7' AND d = 1.5"), 1);

    // Contiguous values, each element one value's size apart; the fourth key matches no row.
    int numbers[4] = {11, 12, 13, 14};
    int keys[4] = {1, 2, 3, 999};
    SQLUpdate update(itsConnectionP.get());
    update.AddTable(WQString(itsTable));
    update.BindAssign("n", numbers);
    update.WhereClause() << "id = ";
    update.WhereClause().Bind(keys);
    // The answer depends on the product: some give the three rows changed, others the four sets of
    // values worked through.
    EXPECT_EQ(update.ExecuteArray(4, 0), Can().arrayAnswersRowsProcessed ? 3 : 4);
    EXPECT_TRUE(itsConnectionP->Commit());
    // The insert never named n, so it was NULL in all seven rows and only the update can have
    // filled it.
    EXPECT_EQ(Count("n IS NOT NULL"), 3);
    EXPECT_EQ(Count("id = 3 AND n = 13"), 1);
}

// Dates, nullable integers and identifiers are objects, not bare values, so their arrays cannot be
// stepped through like arrays of int. The case checks that each element still reaches its own row,
// by insert, by array update and by a single execution afterwards.
TEST_P(BehaviourTest, ArraysOfValueObjectsGoRowByRow)
{
    DatabaseConnection* connectionP = itsConnectionP.get();
    // Reads the whole table with a new select on each call and makes one line per row, so a value
    // in the wrong row shows in a single comparison. Sorting by n keeps the order fixed while the
    // other columns change.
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
    // The middle date is never set and must arrive as NULL; in the numbers it is the first element
    // and in the identifiers the last.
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
    // A date-time of 0 seconds is written as NULL, the reverse of what SetNullForm does on
    // reading.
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

// Under ODBC an update or delete that matches no row can answer SQL_NO_DATA, which is not a
// failure and must not become an exception.
TEST_P(BehaviourTest, StatementsTouchingNoRowRaiseNothing)
{
    int value = 0;
    const int ifNull = 0;
    SQLSelect empty(itsConnectionP.get());
    empty.BindColumn("n", &value, &ifNull);
    empty.AddTable(WQString(itsTable));
    EXPECT_NO_THROW(empty.Execute());
    EXPECT_FALSE(empty.Fetch());

    SQLUpdate update(itsConnectionP.get());
    // The value is written into the text and not bound, so this update has no variables, which the
    // check on its text below depends on.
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

// Compares a row that Run committed with one from a plain statement that is still open. The count
// is 2 before the rollback and 1 after it.
TEST_P(BehaviourTest, CommitKeepsAndRollbackDrops)
{
    EXPECT_FALSE(itsConnectionP->IsUsingAutoCommit());
    Run("INSERT INTO " + itsTable + " (id) VALUES (1)");
    {
        SQLStatement insert(itsConnectionP.get());
        insert << ("INSERT INTO " + itsTable + " (id) VALUES (2)").c_str();
        insert.Execute();
    }
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(itsConnectionP->Rollback());
    EXPECT_EQ(Count(), 1);

    // With auto-commit on there is nothing to end: what the backend answers, and the row stays.
    itsConnectionP->SetAutoCommit(true);
    EXPECT_TRUE(itsConnectionP->IsUsingAutoCommit());
    {
        // Executed under auto-commit, so this row is permanent before the rollback below is tried.
        SQLStatement insert(itsConnectionP.get());
        insert << ("INSERT INTO " + itsTable + " (id) VALUES (3)").c_str();
        insert.Execute();
    }
    EXPECT_EQ(itsConnectionP->Rollback(), Can().endsAnswerTrueUnderAutoCommit);
    EXPECT_EQ(itsConnectionP->Commit(), Can().endsAnswerTrueUnderAutoCommit);
    itsConnectionP->SetAutoCommit(false);
    EXPECT_FALSE(itsConnectionP->IsUsingAutoCommit());
    EXPECT_EQ(Count("id = 3"), 1);
}

// Two inner scopes run inside an outer one. The commit of the first has no effect, and the
// rollback of the second drops the rows of both, so only the row added afterwards, with id 3, is
// left for the outer scope to commit.
TEST_P(BehaviourTest, TransactionScopesCommitOnceAtTheOutermost)
{
    {
        SQLTransaction outer(itsConnectionP.get());
        Run("DELETE FROM " + itsTable);
        {
            SQLTransaction inner(itsConnectionP.get());
            EXPECT_TRUE(inner.IsNested());
            // A nested scope is refused a level of its own, since it shares the transaction of the
            // outer one.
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
        // Row 1 is gone as well: its scope's commit did nothing, so it was still part of the
        // transaction that was rolled back.
        EXPECT_EQ(Count(), 0);
        SQLStatement insert(itsConnectionP.get());
        insert << ("INSERT INTO " + itsTable + " (id) VALUES (3)").c_str();
        insert.Execute();
    }
    // The outer scope has committed on leaving its block. Rolling back first proves this, since an
    // uncommitted row would vanish before it is counted.
    EXPECT_TRUE(itsConnectionP->Rollback());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Count("id = 3"), 1);
}

TEST_P(BehaviourTest, IsolationLevelOfTheOnlyScope)
{
    // A driver may answer with information (SQLite for every level): the level is still set.
    for (int level : {4, 4, 1, 2, 3})
    {
        // A new scope for each level, and the only one on the connection, because a nested scope
        // would be refused.
        SQLTransaction scope(itsConnectionP.get());
        EXPECT_NO_THROW(EXPECT_EQ(scope.SetIsolationLevel(level), level != Can().refusedIsolationLevel))
            << level;
        // Ends the transaction before the next round, as ODBC does not let the isolation level
        // change while one is open. It also keeps the scope's destructor from committing.
        EXPECT_TRUE(scope.Rollback());
    }
}

// Checks each part of the exception by itself: the native code, the message, the statement as it
// was sent and the full text made for display.
TEST_P(BehaviourTest, DriverFailureCarriesTextCodeAndStatement)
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
        EXPECT_EQ(prmException.GetNativeCode(), Can().unknownColumnCode) << full;
        std::string code = "(Error: " + std::to_string(prmException.GetNativeCode()) + ")";
        std::string message = std::string(prmException.GetMessage());
        // Guards the subtraction below: a message shorter than the code would make the start
        // position wrap round.
        ASSERT_GT(message.size(), code.size());
        EXPECT_EQ(message.substr(message.size() - code.size()) == code, Can().errorEndsWithCode) << message;
        // This text is the statement exactly as sent, without a blank after the comma, while the
        // full text further down shows it with one.
        EXPECT_EQ(prmException.GetStatementText(), text);
        EXPECT_NE(full.find("\nSQLStatement: SELECT nosuchcolumn, id FROM "), std::string::npos) << full;
    }
    (void)itsConnectionP->Rollback();
}

TEST_P(BehaviourTest, WrongPasswordFailsToConnectWithoutShowingIt)
{
    if (!Can().logins)
    {
        GTEST_SKIP() << "the product has no logins";
    }
    if (GetParam().IsStandin())
    {
        // A stand-in database checks passwords once it keeps logins.
        wqstandin::AddLogin(itsDatabase, GetParam().user, GetParam().password);
    }
    // A copy, so the right password stays in the parameter for the last check.
    DataSource wrong = GetParam();
    // A ";" in a value is braced in the connection string, so the driver sees this password whole.
    wrong.password = "secret;pw}";
    std::unique_ptr<DatabaseConnection> connectionP;
    try
    {
        connectionP = sqltest::Connect(wrong, itsDatabase, false);
        FAIL() << "connected with a wrong password";
    }
    catch (const SQLException& prmException)
    {
        std::string full = prmException.GetText();
        // Looks only for the start of the password, so even a text that was cut off at the
        // semicolon would be caught.
        EXPECT_EQ(full.find("secret"), std::string::npos) << full;
        EXPECT_NE(full.find("Unable to connect to the database"), std::string::npos) << full;
        EXPECT_NE(prmException.GetNativeCode(), 0) << full;
    }
    // The exception left before the assignment, so no half-open connection was handed over.
    EXPECT_EQ(connectionP, nullptr);
    // The right password still logs on.
    EXPECT_NO_THROW(sqltest::Connect(GetParam(), itsDatabase, false));
}

// Binds two columns, resets the select and binds only one. A binding left behind in the driver
// would make the second fetch write to a variable that is no longer part of the select.
TEST_P(BehaviourTest, ResetSelectIsReusedWithFewerColumns)
{
    Run("INSERT INTO " + itsTable + " (id, n) VALUES (1, 5)");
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

// The selected column is an expression joined with "||", which the library has to write with the
// product's own operator. The same select also asks for row locks, which some products refuse.
TEST_P(BehaviourTest, LockingSelectJoiningTextsRunsWhereTheProductLocksRows)
{
    Run("INSERT INTO " + itsTable + " (id, s) VALUES (1, 'ab')");
    char joined[21] = {};
    SQLSelect select(itsConnectionP.get());
    select.BindColumn("s || 'c'", joined, sizeof(joined));
    select.AddTable(WQString(itsTable));
    select.WhereClause() << "id = 1";
    select.SetForUpdate(true);
    if (!Can().rowLocks)
    {
        // Without row locks the request must fail openly and not run unlocked. The lock is then
        // taken back, so the joining is still tested on such a product.
        EXPECT_THROW(select.Execute(), SQLException);
        select.SetForUpdate(false);
    }
    if (GetParam().IsStandin())
    {
        // Cleared just before the select, so that the last journal entry below can only come from
        // it.
        sqltest::ClearJournal(itsDatabase);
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
    if (GetParam().IsStandin())
    {
        const std::string joining = "SELECT s " + Can().concatenation + " 'c' FROM " + itsTable;
        std::vector<std::string> journal = sqltest::Journal(itsDatabase);
        ASSERT_FALSE(journal.empty());
        // Tests that the journal entry starts with the expected text. What follows, the condition
        // and any lock clause, differs between products and is left open.
        EXPECT_EQ(journal.back().rfind(joining, 0), 0u) << journal.back();
    }
    (void)itsConnectionP->Rollback();
}

// The commit is made to fail once by a scripted fault. Depending on the product the failure
// arrives as an exception or as the answer false, and afterwards the same connection must still
// work.
TEST_P(BehaviourTest, FailedCommitIsReportedAndTheNextOneGoesThrough)
{
    if (!Can().faults)
    {
        GTEST_SKIP() << "failures are scripted on the stand-ins only";
    }
    // Committed by Run before the fault is set, so this row is not part of the commit that fails.
    Run("INSERT INTO " + itsTable + " (id) VALUES (1)");
    sqltest::AddFault(itsDatabase, "commit", "", 1205, "Transaction was deadlocked");
    if (Can().failedCommitRaises)
    {
        try
        {
            (void)itsConnectionP->Commit();
            FAIL() << "the commit went through";
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(prmException.GetNativeCode(), 1205);
            EXPECT_NE(std::string(prmException.GetMessage()).find("Transaction was deadlocked"),
                      std::string::npos);
            // A commit has no statement of its own, so a fixed text takes that place in the
            // exception.
            EXPECT_EQ(prmException.GetStatementText(), "Commit Error");
        }
    }
    else
    {
        EXPECT_FALSE(itsConnectionP->Commit());
    }
    // The fault is used up: the connection commits again.
    Run("INSERT INTO " + itsTable + " (id) VALUES (2)");
    EXPECT_EQ(Count(), 2);
}

// A reservation reads and raises a counter in one transaction. It is made to fail at the update
// and then at the commit; both times the counter must stay at 100 and its row must be free for
// others.
TEST_P(BehaviourTest, FailedReservationHandsOutNothingAndReleasesTheCounterRow)
{
    if (!Can().faults)
    {
        GTEST_SKIP() << "failures are scripted on the stand-ins only";
    }
    Run("CREATE TABLE M_Sequence (TableName " + Can().textType + ", CurVal " + Can().integerType + ")");
    Run("INSERT INTO M_Sequence (TableName, CurVal) VALUES ('ORDERS', 100)");
    // The connection that reserves is obtained from this one, so ownerP is kept for the whole
    // case.
    auto ownerP = sqltest::Connect(GetParam(), itsDatabase, false, false);
    DatabaseConnection* sequenceP = ownerP->GetSeqConnection();
    ASSERT_NE(sequenceP, nullptr);
    const std::string counter = "SELECT CurVal FROM M_Sequence";
    struct Case
    {
        const char* kind;
        const char* pattern;
    };
    // An empty pattern is enough for the second case, since a commit has no text to match.
    for (const Case& c : {Case{"statement", "UPDATE M_Sequence"}, Case{"commit", ""}})
    {
        sqltest::AddFault(itsDatabase, c.kind, c.pattern, 1205,
                          "Transaction was deadlocked on lock resources.");
        // Leaves only the entries of this round, so that exactly one rollback can be expected
        // below.
        sqltest::ClearJournal(itsDatabase);
        EXPECT_THROW(sequenceP->ReserveIds(WQString("orders"), 5), SQLException) << c.kind;
        // Comes before the check from the other session, so that no fault left over can strike
        // there and pass for a held lock.
        wqstandin::ClearFaults(itsDatabase);
        EXPECT_EQ(sqltest::JournalCount(itsDatabase, "rollback"), 1) << c.kind;
        // Another session takes the row at once (a lock still held would make it wait), and the
        // counter is as before.
        EXPECT_NO_THROW(Run("UPDATE M_Sequence SET CurVal = CurVal")) << c.kind;
        EXPECT_EQ(EngineRow(itsDatabase, counter), "100") << c.kind;
    }
    // The name is given in lower case and finds the row stored in upper case. The answer is the
    // first identifier, 100; with five reserved (100 to 104) the counter moves on to 105.
    EXPECT_EQ(sequenceP->ReserveIds(WQString("orders"), 5).GetValue(), 100);
    EXPECT_EQ(EngineRow(itsDatabase, counter), "105");
}

// Runs each case once for every data source in the list, with the source's label in the test name.
INSTANTIATE_TEST_SUITE_P(Sources, BehaviourTest, ::testing::ValuesIn(sqltest::BehaviourDataSources()),
                         SourceName);
