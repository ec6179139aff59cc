// Value types, NULL indicators, column bindings, SQL dates and the pure list helpers.
#include <clocale>
#include <ctime>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqldate.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "sqlutilities.h"
#include "sqlwhere.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

#include <sql.h>
#include <sqltypes.h>

namespace
{
using sqltest::Seconds;

// Pure helpers that format numbers want a default connection; this one never connects.
class WithDefaultConnection : public ::testing::Test
{
protected:
    DatabaseConnection itsOdbc{true, SQL_BACKEND_ODBC, true};
};
} // namespace

TEST(SQLIdTest, MinusOneIsNullAndOtherValuesAreNot)
{
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
    SQLId none;
    SQLId seven(7);
    SQLId minusOne(-1);
    EXPECT_EQ(none.GetValue(), SQLId::INV_ID);
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(seven.IsNull());
    EXPECT_TRUE(minusOne.IsNull());
    SQLId copy(seven);
    EXPECT_EQ(copy.GetValue(), 7);
    copy = -1;
    EXPECT_TRUE(copy.IsNull());
    EXPECT_TRUE(SQL_NULL_ID.IsNull());
}

TEST(NullIndicatorTest, EachBackendReadsItsOwnRule)
{
    struct Case
    {
        std::int32_t backend;
        SQLIndicator indicator;
        bool isNull;
    };
    const Case cases[] = {
        {SQL_BACKEND_ODBC, -1, true},         {SQL_BACKEND_ODBC, 0, false},
        {SQL_BACKEND_ODBC, 65535, false},     {SQL_BACKEND_ORACLE, 65535, true},
        {SQL_BACKEND_ORACLE, -1, true},       {SQL_BACKEND_ORACLE, 0, false},
        {SQL_BACKEND_ORACLE, 0x10000, false}, {SQL_BACKEND_ORACLE, 4, false},
    };
    for (const Case& c : cases)
    {
        ColumnBinding::gblBackendIndex = c.backend;
        EXPECT_EQ(SQLIsIndicatorNull(c.indicator), c.isNull) << c.backend << " " << c.indicator;
    }
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
}

TEST(SQLNullableIntTest, ValueAndNull)
{
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
    SQLNullableInt number;
    EXPECT_TRUE(number.IsNull());
    number.SetValue(12);
    EXPECT_FALSE(number.IsNull());
    EXPECT_EQ(number.GetValue(), 12);
    number.SetNull();
    EXPECT_TRUE(number.IsNull());
}

TEST_F(WithDefaultConnection, CopiedDateTimeBindingKeepsADateOfItsOwn)
{
    WQDateTime target(5);
    auto originalP = std::make_unique<ColumnBinding>(SQL_DATE_T, new SQLDate(&itsOdbc), 0, SQL_BACKEND_ODBC);
    originalP->SetOriginalDateTime(&target);
    static_cast<SQLDate*>(originalP->dataP)->Set(Seconds(2024, 1, 31, 10, 5, 7));
    ColumnBinding copy(*originalP);
    EXPECT_NE(copy.dataP, originalP->dataP);
    EXPECT_EQ(copy.originalWQDateTimeP, &target);
    EXPECT_TRUE(static_cast<SQLDate*>(copy.dataP)->IsNull());
    originalP.reset();
    static_cast<SQLDate*>(copy.dataP)->Set(Seconds(2020, 2, 29, 0, 0, 1));
    EXPECT_EQ(static_cast<SQLDate*>(copy.dataP)->ToTime(), Seconds(2020, 2, 29, 0, 0, 1));
}

TEST_F(WithDefaultConnection, ValueForNullIsCopiedWhenBound)
{
    int valueIfNull = -5;
    int variable = 0;
    ColumnBinding binding(SQL_INT_T, &variable, 0, SQL_BACKEND_ODBC);
    binding.SetValueIfNull(&valueIfNull);
    valueIfNull = 99;
    ASSERT_NE(binding.valueIfNullP, nullptr);
    EXPECT_EQ(*static_cast<int*>(binding.valueIfNullP), -5);
}

// ---- SQL dates

TEST_F(WithDefaultConnection, OdbcDateHoldsTimestampAndWritesEscape)
{
    SQLDate date(WQDateTime(Seconds(2024, 1, 31, 10, 5, 7)));
    ASSERT_EQ(date.GetBackendIndex(), SQL_BACKEND_ODBC);
    const TIMESTAMP_STRUCT* stampP = reinterpret_cast<const TIMESTAMP_STRUCT*>(date.PrivateDataP());
    EXPECT_EQ(stampP->year, 2024);
    EXPECT_EQ(stampP->month, 1);
    EXPECT_EQ(stampP->day, 31);
    EXPECT_EQ(stampP->hour, 10);
    EXPECT_EQ(stampP->minute, 5);
    EXPECT_EQ(stampP->second, 7);
    EXPECT_EQ(stampP->fraction, 0u);
    EXPECT_EQ(date.GetIndicator(), 0);
    EXPECT_EQ(date.ToSQLText(), "{ts '2024-01-31 10:05:07'}");
    EXPECT_EQ(date.ToTime(), Seconds(2024, 1, 31, 10, 5, 7));
}

TEST(SQLDateTest, OracleFormBytesAndText)
{
    DatabaseConnection oracle(false, SQL_BACKEND_ORACLE, true);
    struct Case
    {
        std::int32_t seconds;
        unsigned char bytes[7];
        const char* text;
    };
    const Case cases[] = {
        {Seconds(2024, 1, 31, 10, 5, 7), {120, 124, 1, 31, 11, 6, 8}, "'31/01/2024 10:05:07'"},
        {Seconds(1999, 12, 31, 23, 59, 59), {119, 199, 12, 31, 24, 60, 60}, "'31/12/1999 23:59:59'"},
    };
    for (const Case& c : cases)
    {
        SQLDate date(&oracle);
        EXPECT_EQ(SQLDate::PRIVATE_DATA_SIZE, 7u);
        date.Set(c.seconds);
        EXPECT_EQ(0, std::memcmp(date.PrivateDataP(), c.bytes, 7)) << c.text;
        EXPECT_EQ(date.ToSQLText(), c.text);
        EXPECT_EQ(date.ToTime(), c.seconds);
    }
    DatabaseConnection odbc(false, SQL_BACKEND_ODBC, true);
    SQLDate odbcDate(&odbc);
    EXPECT_EQ(SQLDate::PRIVATE_DATA_SIZE, 16u);
}

TEST(SQLDateTest, NullDateOnBothBackends)
{
    for (std::int32_t backend : {SQL_BACKEND_ORACLE, SQL_BACKEND_ODBC})
    {
        DatabaseConnection connection(false, backend, true);
        SQLDate date(&connection);
        EXPECT_TRUE(date.IsNull());
        EXPECT_EQ(date.ToSQLText(), "NULL");
        EXPECT_EQ(date.Format("%Y"), "");
        EXPECT_EQ(date.ToTime(), 0);
        EXPECT_EQ(date.GetIndicator(), -1);
        date.Set(Seconds(2001, 5, 6, 7, 8, 9));
        EXPECT_FALSE(date.IsNull());
        date.Set(0);
        EXPECT_TRUE(date.IsNull());
        WQDateTime target(77);
        date.ToDateTime(target);
        EXPECT_EQ(target.GetSeconds(), 0);
    }
}

TEST_F(WithDefaultConnection, IsEqualComparesTheCalendarDayOnly)
{
    SQLDate morning(WQDateTime(Seconds(2024, 1, 31, 8, 0, 0)));
    SQLDate evening(WQDateTime(Seconds(2024, 1, 31, 23, 0, 0)));
    SQLDate nextDay(WQDateTime(Seconds(2024, 2, 1, 8, 0, 0)));
    EXPECT_TRUE(morning.IsEqual(evening));
    EXPECT_FALSE(morning.IsEqual(nextDay));
}

TEST_F(WithDefaultConnection, SetFromTextReadsAndAnswersWhetherTheTextWasExact)
{
    SQLDate date(&itsOdbc);
    EXPECT_TRUE(date.SetFromText("", "%Y/%m/%d %H:%M:%S"));
    EXPECT_TRUE(date.IsNull());
    EXPECT_TRUE(date.SetFromText("2004/03/01 10:15:00", "%Y/%m/%d %H:%M:%S"));
    EXPECT_EQ(date.ToTime(), Seconds(2004, 3, 1, 10, 15, 0));
    EXPECT_FALSE(date.SetFromText("", "%Y/%m/%d %H:%M:%S"));
    EXPECT_EQ(date.ToTime(), Seconds(2004, 3, 1, 10, 15, 0));
    SQLDate copy(date);
    EXPECT_EQ(copy.ToTime(), date.ToTime());
}

// ---- IN lists

namespace
{
std::vector<std::int32_t> Numbers(int prmCount)
{
    std::vector<std::int32_t> values;
    for (int i = 1; i <= prmCount; ++i)
    {
        values.push_back(i);
    }
    return values;
}

std::string Joined(int prmFirst, int prmLast)
{
    std::string text;
    for (int i = prmFirst; i <= prmLast; ++i)
    {
        text += (i > prmFirst ? "," : "") + std::to_string(i);
    }
    return text;
}
} // namespace

TEST(AppendInListTest, ChunksOf254JoinedByOr)
{
    struct Case
    {
        int count;
        bool withIn;
        std::string expected;
    };
    const Case cases[] = {
        {0, true, " IN ()"},
        {0, false, " ()"},
        {3, true, " IN (1,2,3)"},
        {254, true, " IN (" + Joined(1, 254) + ")"},
        {255, true, " IN (" + Joined(1, 254) + ") OR id IN (255)"},
        {255, false, " (" + Joined(1, 254) + ") OR id IN  (255)"},
        {600, true,
         " IN (" + Joined(1, 254) + ") OR id IN (" + Joined(255, 508) + ") OR id IN (" + Joined(509, 600) +
             ")"},
    };
    for (const Case& c : cases)
    {
        WQString target;
        AppendInList(target, Numbers(c.count), c.withIn, WQString("id"));
        EXPECT_EQ(std::string(target), c.expected) << c.count << " values, with IN " << c.withIn;
    }
    WQString target;
    AppendInList(target, std::vector<SQLId>{SQLId(4), SQLId(9)}, true, WQString("id"));
    EXPECT_EQ(target, " IN (4,9)");
}

// ---- ORDER BY positions and list items

TEST(OrderByPositionsTest, NamesBecomePositions)
{
    struct Case
    {
        const char* text;
        const char* columns;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT A,B FROM t ORDER BY B DESC, A", "A,B", "SELECT A,B FROM t ORDER BY 2 DESC, 1 ASC"},
        {"SELECT a,b FROM t ORDER BY b asc", "a,b", "SELECT a,b FROM t ORDER BY 2 ASC"},
        {"SELECT a,b FROM t", "a,b", "SELECT a,b FROM t"},
        {"SELECT a,b FROM t ORDER BY c", "a,b", "SELECT a,b FROM t ORDER BY c"},
        {"SELECT a,a FROM t ORDER BY a", "a,a", "SELECT a,a FROM t ORDER BY 1 ASC, 2 ASC"},
        {"SELECT a,b FROM t ORDER BY a, c, b DESC", "a,b", "SELECT a,b FROM t ORDER BY 1 ASC, 2 DESC"},
        // Aliases, expressions with blanks and functions with several arguments are one column each.
        {"SELECT a,SUM(b) total,c FROM t GROUP BY a,c ORDER BY total DESC", "a,SUM(b) total,c",
         "SELECT a,SUM(b) total,c FROM t GROUP BY a,c ORDER BY 2 DESC"},
        {"SELECT a,b AS bee FROM t ORDER BY bee, a DESC", "a,b AS bee",
         "SELECT a,b AS bee FROM t ORDER BY 2 ASC, 1 DESC"},
        {"SELECT COALESCE(a,b),c FROM t ORDER BY c", "COALESCE(a,b),c",
         "SELECT COALESCE(a,b),c FROM t ORDER BY 2 ASC"},
        {"SELECT a + b,b FROM t ORDER BY b", "a + b,b", "SELECT a + b,b FROM t ORDER BY 2 ASC"},
        {"SELECT a,COALESCE(b, 0) FROM t ORDER BY COALESCE(b, 0) DESC", "a,COALESCE(b, 0)",
         "SELECT a,COALESCE(b, 0) FROM t ORDER BY 2 DESC"},
        // The ORDER BY of a sub-select is left to it.
        {"SELECT a,b FROM t WHERE a IN (SELECT TOP 1 a FROM u ORDER BY a) ORDER BY b", "a,b",
         "SELECT a,b FROM t WHERE a IN (SELECT TOP 1 a FROM u ORDER BY a) ORDER BY 2 ASC"},
    };
    for (const Case& c : cases)
    {
        WQString text(c.text);
        SQLSelect::OrderByPositions(text, WQString(c.columns));
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(ColumnListTest, PositionAndFirstItem)
{
    EXPECT_EQ(SQLSelect::ColumnPosition(WQString("c"), WQString("a,b,c")), 3);
    EXPECT_EQ(SQLSelect::ColumnPosition(WQString("a"), WQString("a,b,c")), 1);
    EXPECT_THROW(SQLSelect::ColumnPosition(WQString("z"), WQString("a,b")), WQException);

    WQString list(" ,,first,second");
    WQString item;
    EXPECT_TRUE(SQLSelect::FirstListItem(list, item));
    EXPECT_EQ(item, "first");
    EXPECT_EQ(list, "first,second");
    WQString empty(" , ");
    EXPECT_FALSE(SQLSelect::FirstListItem(empty, item));
}

// ---- literal appends and lists

TEST_F(WithDefaultConnection, LiteralAppends)
{
    WQString text;
    int number = -3;
    long big = 1234567890123L;
    SQLULongValue unsignedValue = 4000000000u;
    double tenth = 0.1;
    text << "a=" << number << ",b=" << big << ",c=" << unsignedValue << ",d=" << tenth << ",e=" << SQLId(12)
         << ",f=" << SQLId();
    EXPECT_EQ(text, "a=-3,b=1234567890123,c=4000000000,d=0.1,e=12,f= NULL");
}

TEST_F(WithDefaultConnection, NumbersUseADecimalPointWhateverTheLocale)
{
    const char* previousP = std::setlocale(LC_NUMERIC, nullptr);
    std::string previous = previousP != nullptr ? previousP : "C";
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    bool switched = false;
    for (const char* localeP : locales)
    {
        if (std::setlocale(LC_NUMERIC, localeP) != nullptr)
        {
            switched = true;
            break;
        }
    }
    char buffer[64];
    SQLStatement::FormatNumber(0.1, buffer);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_STREQ(buffer, "0.1");
    if (!switched)
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed; checked in the C locale only";
    }
}

TEST(AppendToListTest, CommaBetweenItemsAndEmptyItemsRefused)
{
    WQString list;
    AppendToList(list, WQString("t1"));
    EXPECT_EQ(list, "t1");
    AppendToList(list, "t2");
    EXPECT_EQ(list, "t1,t2");
    EXPECT_THROW(AppendToList(list, WQString("")), WQException);
    EXPECT_THROW(AppendToList(list, static_cast<const char*>(nullptr)), WQException);
    EXPECT_EQ(SQLQuoteLiteral("O'Brien"), "'O''Brien'");
}

TEST(WhereClauseTest, BindWithoutStatementIsRefused)
{
    SQLWhereClause clause;
    int value = 1;
    EXPECT_THROW(clause.Bind(&value), WQException);
}
