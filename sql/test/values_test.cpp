// Value types, NULL indicators, column bindings, SQL dates and where clauses.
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
    // The backend index is shared by the whole process and other tests change it, so it is set
    // here to keep the result independent of the order in which tests run.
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
    // Assigning a plain number follows the same rule as constructing from one: -1 makes the
    // identifier null.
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
    // ODBC takes -1 alone as null, so 65535 is not null there. For Oracle the low 16 bits decide:
    // 65535 is 0xFFFF, which is -1 as a signed 16-bit number, while 0x10000 has 0 in those bits
    // and is not null.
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
    // The loop ends on the Oracle index; ODBC is put back for the tests that follow.
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
}

TEST(SQLNullableIntTest, ValueAndNull)
{
    ColumnBinding::gblBackendIndex = SQL_BACKEND_ODBC;
    SQLNullableInt number;
    // A new number is null until a value is set.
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
    // The copy points to the same target variable but gets a date object of its own, which starts
    // null although the original's date holds a value.
    ColumnBinding copy(*originalP);
    EXPECT_NE(copy.dataP, originalP->dataP);
    EXPECT_EQ(copy.originalWQDateTimeP, &target);
    EXPECT_TRUE(static_cast<SQLDate*>(copy.dataP)->IsNull());
    // The original goes first, so that the copy's date is used when nothing of the original is
    // left.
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
    // The binding took the -5 when it was set, so this later change must not reach it.
    valueIfNull = 99;
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(binding.valueIfNullP, nullptr);
    EXPECT_EQ(*static_cast<int*>(binding.valueIfNullP), -5);
}

// ---- SQL dates

TEST_F(WithDefaultConnection, OdbcDateHoldsTimestampAndWritesEscape)
{
    SQLDate date(WQDateTime(Seconds(2024, 1, 31, 10, 5, 7)));
    // The cast below reads the private data as an ODBC timestamp, which holds only for this
    // backend, so the test stops here if the date has another.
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
    // Century and year are stored plus 100, hour, minute and second plus 1, month and day as they
    // are: 2024 gives 120 and 124, and 10:05:07 gives 11, 6, 8.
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
    // The size is one value for the whole class and follows the backend: 7 bytes with the Oracle
    // date above, 16 once the ODBC one is made.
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
        // Zero seconds stands for null, so the first second of 1970 cannot be held as a date.
        date.Set(0);
        EXPECT_TRUE(date.IsNull());
        // The preset 77 shows that a null date overwrites the target with 0 instead of leaving it
        // alone.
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
    // Fifteen hours apart on the same day count as equal; a different day at the same hour does
    // not.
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
    // An empty text leaves the date unchanged. It matched the null date above, which formats to an
    // empty text, but not the date now held, so the answer is false.
    EXPECT_FALSE(date.SetFromText("", "%Y/%m/%d %H:%M:%S"));
    EXPECT_EQ(date.ToTime(), Seconds(2004, 3, 1, 10, 15, 0));
    SQLDate copy(date);
    EXPECT_EQ(copy.ToTime(), date.ToTime());
}

TEST(WhereClauseTest, BindWithoutStatementIsRefused)
{
    SQLWhereClause clause;
    int value = 1;
    // The clause was made without a statement, so there is nothing to bind the variable to and the
    // call raises.
    EXPECT_THROW(clause.Bind(&value), WQException);
}
