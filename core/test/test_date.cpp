// WQDate and WQDateTime: parsing, formatting, local time in several zones and the text ring.
#include "testenv.h"
#include "wqcoredate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

namespace
{
// Runs a test body in another time zone, so that local time differs from UTC.
class TimeZone
{
public:
    // setenv acts on the whole process, so the zone stays changed until this object is destroyed.
    // Declared halfway through a test, it leaves the lines above it in the zone the process
    // already had.
    explicit TimeZone(const char* prmZoneP)
    {
        const char* oldP = std::getenv("TZ");
        hadZone_ = oldP != nullptr;
        // The old value is copied into a string because the setenv below may overwrite or move the
        // storage getenv pointed to.
        oldZone_ = hadZone_ ? oldP : "";
        setenv("TZ", prmZoneP, 1);
        // localtime_r need not look at TZ again on its own, so tzset has to follow a change of the
        // variable.
        tzset();
    }
    ~TimeZone()
    {
        if (hadZone_)
        {
            setenv("TZ", oldZone_.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool hadZone_;
    std::string oldZone_;
};

// Starts from -1 so that a result of 0, as for a null text or 1970/01/01, proves that Parse stored
// it. The return converts the date to its count of seconds.
std::int32_t Parsed(const char* prmTextP, const char* prmFormatP = DefaultDateTimeFormat)
{
    WQDateTime dateTime(-1);
    dateTime.Parse(prmTextP, prmFormatP);
    return dateTime;
}

// Returns the exception's message, or a marker that matches no expected text when parsing
// succeeds, so one comparison checks both that it failed and why.
std::string ParseError(const char* prmTextP, const char* prmFormatP = DefaultDateTimeFormat)
{
    try
    {
        (void)Parsed(prmTextP, prmFormatP);
    }
    catch (const WQDateException& e)
    {
        EXPECT_EQ(e.GetDate(), MinDateTime);
        return e.what();
    }
    return "(no exception)";
}

constexpr const char* kLengthError = "Invalid date specified for the date format !";

TEST(WQDateTimeParse, RoundTripsTheDefaultFormat)
{
    EXPECT_EQ(Parsed("2004/03/01 10:15:00"), 1078136100);
    WQDateTime dateTime;
    dateTime.Parse("2004/03/01 10:15:00");
    EXPECT_STREQ(dateTime.Format(DefaultDateTimeFormat), "2004/03/01 10:15:00");
    EXPECT_EQ(Parsed("   2004/03/01 10:15:00"), 1078136100);
    EXPECT_EQ(Parsed(nullptr), 0);
    EXPECT_EQ(Parsed("1970/01/01 00:00:00"), 0);
    EXPECT_EQ(Parsed("2037/12/31 23:59:59"), 2145916799);
}

TEST(WQDateTimeParse, Failures)
{
    // The length check works both ways: 20 characters are one too many for the 19 of the default
    // format, and the 16 below are too few.
    EXPECT_EQ(ParseError("2004/03/01 10:15:000"), kLengthError);
    EXPECT_EQ(ParseError("2004/03/01 10:15"), kLengthError);
    EXPECT_EQ(ParseError(""), kLengthError);
    EXPECT_EQ(ParseError(" 1969/12/31 23:59:59"), " 1969/12/31 23:59:59"); // the text as given
    // Parsing stops at the end of 2037, so this is refused although the count would still fit 32
    // bits; MaxDateTime itself formats as a day in 2038.
    EXPECT_EQ(ParseError("2038/01/01 00:00:00"), "2038/01/01 00:00:00");
    EXPECT_EQ(ParseError("2004/ab/01 10:15:00"), "2004/ab/01 10:15:00"); // a field that is no number
}

TEST(WQDateTimeParse, TwoDigitYears)
{
    // Two-digit years turn over at 70: 69 becomes 2069 and is refused, 70 becomes 1970 and gives
    // 0, 04 becomes 2004.
    EXPECT_EQ(ParseError("69/01/01", "%y/%m/%d"), "69/01/01"); // 2069: out of range
    EXPECT_EQ(Parsed("70/01/01", "%y/%m/%d"), 0);
    EXPECT_EQ(Parsed("04/03/01", "%y/%m/%d"), Parsed("2004/03/01 00:00:00"));
}

TEST(WQDateTimeParse, LiteralCharactersOfTheFormat)
{
    // Fields the format does not name keep the values of 1970/01/01 00:00:00, so day 5 is four
    // whole days after 0.
    EXPECT_EQ(Parsed("day 05", "day %d"), 4 * 86400);
    EXPECT_EQ(Parsed("2004%", "%Y%%"), Parsed("2004/01/01 00:00:00"));
    EXPECT_EQ(Parsed("01.03.2004 10h15", "%d.%m.%Y %Hh%M"), 1078136100);
}

TEST(WQDateTimeParse, UnknownDirectiveIsAnAssertion)
{
    EnvironmentGuard env({{"WQDEVENV", nullptr}});
    EXPECT_THROW(Parsed("x", "%Q"), WQException);
}

TEST(WQDateTimeParse, CountsLocalWallClockInEveryZone)
{
    // The third text lies just after the Berlin clocks went from 02:00 to 03:00, where a
    // conversion through real local time could shift the hour.
    TimeZone zone("Europe/Berlin");
    // Summer and winter times both come back with the wall-clock fields they were read with.
    for (const char* text : {"2004/07/01 12:00:00", "2004/01/15 08:30:00", "2004/03/28 03:30:00"})
    {
        WQDateTime dateTime;
        dateTime.Parse(text);
        EXPECT_STREQ(dateTime.Format(), text);
    }
    // The same count as in the round-trip test: the fields are counted as if they were UTC, so the
    // zone's offset does not enter it.
    EXPECT_EQ(Parsed("2004/03/01 10:15:00"), 1078136100);
}

TEST(WQDateTimeNow, IsTheLocalWallClock)
{
    TimeZone zone("America/New_York");
    // Reading local fields with timegm as if they were UTC gives the count a WQDateTime holds for
    // the wall clock, without using the class under test.
    auto localCount = []
    {
        const std::time_t now = std::time(nullptr);
        std::tm fields{};
        localtime_r(&now, &fields);
        return timegm(&fields);
    };
    const std::time_t before = localCount();
    const WQDateTime now = WQDateTime::Current();
    const std::time_t after = localCount();
    EXPECT_GE(now.GetSeconds(), before);
    EXPECT_LE(now.GetSeconds(), after);
}

TEST(WQDateTimeFormat, LimitsAndStream)
{
    EXPECT_STREQ(WQDateTime(0).Format(DefaultDateTimeFormat), "1970/01/01 00:00:00");
    // MaxDateTime lies exactly one day below the largest signed 32-bit value, which is 2038/01/19
    // 03:14:07, so adding 1 in the next check does not overflow.
    EXPECT_STREQ(WQDateTime(MaxDateTime).Format(DefaultDateTimeFormat), "2038/01/18 03:14:07");
    EXPECT_STREQ(WQDateTime(MaxDateTime + 1).Format(DefaultDateTimeFormat), "");
    EXPECT_STREQ(WQDateTime(-1).Format(DefaultDateTimeFormat), "");
    EXPECT_STREQ(WQDateTime(1078136100).Format("%d.%m.%Y"), "01.03.2004");
    // Longer than a buffer: nothing rather than a cut text.
    EXPECT_STREQ(WQDateTime(0).Format("%Y/%m/%d %H:%M:%S %Y/%m/%d"), "");

    std::ostringstream out;
    out << WQDateTime(1078136100);
    EXPECT_EQ(out.str(), "2004/03/01 10:15:00");
}

TEST(WQDateTimeFormat, RingOfThirtySharedWithDurations)
{
    const char* firstP = WQDateTime(0).Format();
    const char* previousP = firstP;
    for (int i = 2; i <= 30; ++i)
    {
        // Even numbers take a duration and odd ones a date. With a ring for each kind,
        // DurationText(31) below would be only the 16th duration and would not come back to the
        // first buffer.
        const char* textP = i % 2 == 0 ? DurationText(i) : WQDateTime(i).Format();
        EXPECT_NE(textP, firstP) << "text " << i;
        EXPECT_NE(textP, previousP);
        previousP = textP;
    }
    EXPECT_STREQ(firstP, "1970/01/01 00:00:00");
    EXPECT_EQ(DurationText(31), firstP); // the 31st reuses the first buffer
    EXPECT_STREQ(firstP, "00:00:31");
}

TEST(DurationTextTest, WholeSeconds)
{
    EXPECT_STREQ(DurationText(90061), "1 days, 01:01:01");
    EXPECT_STREQ(DurationText(-59), "-00:00:59");
    EXPECT_STREQ(DurationText(0), "00:00:00");
    EXPECT_STREQ(DurationText(3599), "00:59:59");
    EXPECT_STREQ(DurationText(86400L), "1 days, 00:00:00");
    // INT_MIN has no positive counterpart in int, so its size must be worked out in a wider or
    // unsigned type: 2147483648 seconds are 24855 days and 11648 seconds, or 03:14:08.
    EXPECT_STREQ(DurationText(INT_MIN), "-24855 days, 03:14:08");
    // The text is cut after 29 characters, which drops the seconds 08. A date text that does not
    // fit comes back empty instead.
    EXPECT_STREQ(DurationText(static_cast<long long>(LLONG_MIN)), "-106751991167300 days, 15:30:");
}

TEST(DurationTextTest, FractionalSeconds)
{
    EXPECT_STREQ(DurationText(61.5), "00:01:01.5");
    EXPECT_STREQ(DurationText(3600.25), "01:00:00.25");
    EXPECT_STREQ(DurationText(90061.0), "1 days, 01:01:01");
    EXPECT_STREQ(DurationText(75.0), "00:01:15");

    EnvironmentGuard env({{"WQDEVENV", nullptr}});
    try
    {
        (void)DurationText(-1.0);
        FAIL() << "no exception";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"prmDurationR >= 0\"");
    }
}

// ---------------------------------------------------------------------------------------------

struct DayCase
{
    int day, month, year;
    std::int32_t days;
};

TEST(WQDateTest, DayNumbers)
{
    // Day 0 is 1 January 1899. 1900 is no leap year, so 28 February is 423 and 1 March 424; 2000
    // is one, so 29 February takes 36948 and 1 March follows with 36949.
    const DayCase cases[] = {
        {1, 1, 1899, 0},       {1, 3, 1900, 424},    {28, 2, 1900, 423},   {1, 1, 1900, 365},
        {31, 12, 1899, 364},   {1, 1, 1970, 25932},  {29, 2, 2000, 36948}, {1, 3, 2000, 36949},
        {31, 12, 2024, 46020}, {18, 1, 2038, 50786},
    };
    for (const DayCase& c : cases)
    {
        const WQDate date(c.day, c.month, c.year);
        EXPECT_EQ(date.GetDays(), c.days) << c.year << "/" << c.month << "/" << c.day;
        EXPECT_EQ(date.Day(), c.day);
        EXPECT_EQ(date.Month(), c.month);
        EXPECT_EQ(date.Year(), c.year);
    }
}

TEST(WQDateTest, FromDateTime)
{
    EXPECT_EQ(WQDate(WQDateTime(0)), WQDate(1, 1, 1970));
    EXPECT_EQ(WQDate(WQDateTime(86399)), WQDate(1, 1, 1970));
    EXPECT_EQ(WQDate(WQDateTime(86400)), WQDate(2, 1, 1970));
    TimeZone zone("America/New_York");
    // With true the count is taken as UTC and moved to local time first; at 0 New York was five
    // hours behind, still on 31 December.
    EXPECT_EQ(WQDate(WQDateTime(0), true), WQDate(31, 12, 1969));
    EXPECT_EQ(WQDate(WQDateTime(0), false), WQDate(1, 1, 1970));
}

TEST(WQDateTest, AddDays)
{
    WQDate date(28, 2, 2000);
    date.AddDays(1);
    EXPECT_EQ(date, WQDate(29, 2, 2000));
    date += 1;
    EXPECT_EQ(date, WQDate(1, 3, 2000));
    // 366 days reach back to the same day of the year before because 29 February 2000 lies
    // between.
    date.AddDays(-366);
    EXPECT_EQ(date, WQDate(1, 3, 1999));
    WQDate first(1, 1, 1899);
    first.AddDays(0);
    EXPECT_EQ(first.GetDays(), 0);
}

TEST(WQDateTest, BrokenInvariantsAreAssertions)
{
    {
        EnvironmentGuard env({{"WQDEVENV", nullptr}});
        try
        {
            WQDate(31, 12, 1898);
            FAIL() << "no exception";
        }
        catch (const WQException& e)
        {
            EXPECT_STREQ(e.what(), "Assertion failed: \"days_ >= 0\"");
        }
        WQDate date(2, 1, 1899);
        EXPECT_THROW(date.AddDays(-2), WQException);
    }
    // With both variables set the assertion is reported and returns, so the code after it must
    // keep the date valid: AddDays leaves the date as it was, and the constructor falls back to
    // day 0.
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
    WQDate date(2, 1, 1899);
    date.AddDays(-2); // reported; the date stays valid
    EXPECT_EQ(date.GetDays(), 1);
    date.AddDays(-1);
    EXPECT_EQ(date.GetDays(), 0);
    EXPECT_EQ(WQDate(31, 12, 1898).GetDays(), 0);
}

TEST(WQDateTest, Format)
{
    const WQDate date(1, 3, 2004);
    EXPECT_STREQ(date.Format("%Y-%m-%d"), "2004-03-01");
    EXPECT_STREQ(date.Format("%d/%m/%y"), "01/03/04");
    EXPECT_STREQ(date.Format("100%%"), "100%");
    EXPECT_STREQ(WQDate(5, 6, 1905).Format("%y%m%d"), "050605");
    EXPECT_STREQ(date.Format("%Y/%m/%d %Y/%m/%d"), "2004/03/01 2004/03/"); // cut to 19 bytes

    // WQDate takes its texts from a ring of ten buffers, apart from the thirty that WQDateTime and
    // durations share.
    const char* firstP = date.Format("%Y");
    for (int i = 2; i <= 10; ++i)
    {
        EXPECT_NE(date.Format("%m"), firstP);
    }
    EXPECT_EQ(date.Format("%d"), firstP); // the 11th reuses the first buffer
    EXPECT_STREQ(firstP, "01");

    EnvironmentGuard env({{"WQDEVENV", nullptr}});
    EXPECT_THROW(date.Format("%Q"), WQException);
}

TEST(WQDateExceptionTest, CarriesDateZero)
{
    const WQDateException e("anything at all");
    EXPECT_EQ(e.GetDate(), MinDateTime);
    const WQDateException copy(e);
    EXPECT_EQ(copy.GetDate(), MinDateTime);
    EXPECT_STREQ(copy.what(), "anything at all");
    EXPECT_EQ(copy.MessageRefCount(), 2);
    const WQException& base = copy;
    EXPECT_STREQ(base.what(), "anything at all");
}
} // namespace
