// WQDate: days since 1899/01/01 (CACM Algorithm 199), built from fields or from a date-time.
#include "wqcoredate.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Day number of 1899/01/01 in CACM Algorithm 199, the origin of WQDate.
constexpr std::int64_t DAY_ZERO = 693537;

// Format hands out these buffers in turn, so a returned text stays intact for nine further calls
// and is overwritten by the tenth.
constexpr int DATE_RING_SIZE = 10;
constexpr std::size_t DATE_BUFFER_SIZE = 20;
char gblDateRing[DATE_RING_SIZE][DATE_BUFFER_SIZE];
int gblDateRingNext = 0;

// CACM Algorithm 199, Gregorian calendar, with a year that starts in March.
std::int64_t DayNumber(std::int64_t prmDay, std::int64_t prmMonth, std::int64_t prmYear)
{
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the counted year.
    if (prmMonth < 3)
    {
        prmYear -= 1;
        prmMonth += 9;
    }
    else
    {
        prmMonth -= 3;
    }
    const std::int64_t c = prmYear / 100;
    const std::int64_t r = prmYear % 100;
    // 400 years have 146097 days and 4 years have 1461; the last term gives the days before the
    // month: 0, 31, 61, 92. For 1899/01/01 the year is 1898 and the month 10, so 1 + 657436 +
    // 35794 + 306 = 693537, which is DAY_ZERO.
    return prmDay + (146097 * c) / 4 + (1461 * r) / 4 + (153 * prmMonth + 2) / 5;
}
} // namespace

WQDate::WQDate(std::int32_t prmDay, std::int32_t prmMonth, std::int32_t prmYear) : days_(0)
{
    const std::int64_t days = DayNumber(prmDay, prmMonth, prmYear) - DAY_ZERO;
    // An earlier date becomes -1 only so that the assertion can see it; if the assertion returns,
    // the date settles on day 0. A date too far ahead is held at the largest day number.
    days_ = days < 0                                          ? -1
            : days > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                              : static_cast<std::int32_t>(days);
    WQASSERT(days_ >= 0);
    if (days_ < 0)
    {
        days_ = 0;
    }
}

WQDate::WQDate(const WQDateTime& prmDateTime, bool prmAsLocalTime) : days_(0)
{
    const std::time_t count = prmDateTime.GetSeconds();
    std::tm fields{};
    const bool ok =
        prmAsLocalTime ? localtime_r(&count, &fields) != nullptr : gmtime_r(&count, &fields) != nullptr;
    if (ok)
    {
        *this = WQDate(fields.tm_mday, fields.tm_mon + 1, fields.tm_year + 1900);
    }
}

void WQDate::ToFields(std::int32_t& prmDay, std::int32_t& prmMonth, std::int32_t& prmYear) const
{
    // This inverts DayNumber, in 64 bits because four times a large day number exceeds 32. Day 0
    // gives j = 2774147 and c = 18, then y = 98, k = 1532, m = 10 and d = 1, which the last step
    // turns into 1899/01/01.
    std::int64_t j = 4 * (static_cast<std::int64_t>(days_) + DAY_ZERO) - 1;
    const std::int64_t c = j / 146097;
    j = 4 * ((j - 146097 * c) / 4) + 3;
    std::int64_t y = j / 1461;
    const std::int64_t k = 5 * (((j % 1461) + 4) / 4) - 3;
    std::int64_t m = k / 153;
    const std::int64_t d = ((k % 153) + 5) / 5;
    y = 100 * c + y;
    // Months 0 to 9 are March to December; 10 and 11 are January and February of the following
    // calendar year.
    if (m < 10)
    {
        m += 3;
    }
    else
    {
        m -= 9;
        y += 1;
    }
    prmDay = static_cast<std::int32_t>(d);
    prmMonth = static_cast<std::int32_t>(m);
    prmYear = static_cast<std::int32_t>(y);
}

std::int32_t WQDate::Day() const
{
    std::int32_t day, month, year;
    ToFields(day, month, year);
    return day;
}

std::int32_t WQDate::Month() const
{
    std::int32_t day, month, year;
    ToFields(day, month, year);
    return month;
}

std::int32_t WQDate::Year() const
{
    std::int32_t day, month, year;
    ToFields(day, month, year);
    return year;
}

WQDate& WQDate::AddDays(std::int32_t prmDays)
{
    // The sum may not fall before day 0 nor beyond the 32-bit range; a failed check leaves the
    // date as it was.
    const std::int64_t days = static_cast<std::int64_t>(days_) + prmDays;
    // A positive step skips the 32-bit sum, which could overflow; the 64-bit sum covers that case
    // in the next check.
    WQASSERT(prmDays > 0 || days_ + prmDays >= 0);
    WQASSERT(days <= std::numeric_limits<std::int32_t>::max());
    if (days >= 0 && days <= std::numeric_limits<std::int32_t>::max())
    {
        days_ = static_cast<std::int32_t>(days);
    }
    return *this;
}

const char* WQDate::Format(const char* prmFormatP) const
{
    char* bufferP = gblDateRing[gblDateRingNext];
    gblDateRingNext = (gblDateRingNext + 1) % DATE_RING_SIZE;

    std::int32_t day, month, year;
    ToFields(day, month, year);
    std::string text;
    char field[16];
    for (const char* f = prmFormatP != nullptr ? prmFormatP : ""; *f != '\0'; ++f)
    {
        if (*f != '%')
        {
            text += *f;
            continue;
        }
        ++f;
        switch (*f)
        {
        case '%':
            text += '%';
            break;
        case 'Y':
            std::snprintf(field, sizeof(field), "%04d", static_cast<int>(year));
            text += field;
            break;
        case 'm':
            std::snprintf(field, sizeof(field), "%02d", static_cast<int>(month));
            text += field;
            break;
        case 'd':
            std::snprintf(field, sizeof(field), "%02d", static_cast<int>(day));
            text += field;
            break;
        case 'y':
            std::snprintf(field, sizeof(field), "%02d", static_cast<int>(year % 100));
            text += field;
            break;
        default:
            WQASSERT(("Default assertion failed", 0));
            break;
        }
        // A format ending in a lone % has already moved f to the terminator, so the loop must stop
        // before its own increment steps past it.
        if (*f == '\0')
        {
            break;
        }
    }
    // The text is cut to 19 characters to leave room for the terminator.
    const std::size_t length = text.size() < DATE_BUFFER_SIZE - 1 ? text.size() : DATE_BUFFER_SIZE - 1;
    std::memcpy(bufferP, text.data(), length);
    bufferP[length] = '\0';
    return bufferP;
}
