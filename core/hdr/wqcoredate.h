// Dates, times and durations.
//
// WQDateTime counts seconds of local wall-clock time since 1970/01/01 00:00:00, read as if they
// were UTC: breaking the count down as UTC gives the local wall-clock fields. WQDate counts days
// since 1899/01/01. Formatted texts are pointers into process-wide rings of buffers, each valid
// until its buffer comes round again: date-time and duration texts share a ring of 30 buffers of
// 30 bytes, WQDate texts use a ring of 10 buffers of 20 bytes.
#pragma once

#include "wqcoredebug.h"

#include <cstdint>
#include <ctime>
#include <ostream>

constexpr std::int32_t MinDateTime = 0;
constexpr std::int32_t MaxDateTime = 2147397247; // 2038/01/18 03:14:07

// Used wherever a date-time is written or read as text without an explicit format.
extern const char DefaultDateTimeFormat[];

class WQDateTime
{
public:
    WQDateTime(std::int32_t prmSeconds = 0) : seconds_(prmSeconds) {}

    operator std::int32_t() const { return seconds_; }
    std::int32_t GetSeconds() const { return seconds_; }
    void SetSeconds(std::int32_t prmSeconds) { seconds_ = prmSeconds; }

    // Sets the count from text read with the format's %Y %y %m %d %H %M %S fields (leading blanks
    // of the text are skipped; fields the format lacks default to 1970/01/01 00:00:00). A null
    // text gives 0. Raises WQDateException for a text of the wrong length ("Invalid date specified
    // for the date format !"), or for a year outside 1970 to 2037 or a field that is not a number
    // (the text itself, as given).
    void Parse(const char* prmTextP, const char* prmFormatP = DefaultDateTimeFormat);

    // strftime of the UTC breakdown of the count; the empty text when the count lies outside
    // MinDateTime to MaxDateTime.
    const char* Format(const char* prmFormatP = DefaultDateTimeFormat) const;

    // Sets this to the current local date and time.
    WQDateTime& Now();
    static WQDateTime Current();

    // The count of the given local wall-clock fields (the WQDateTime convention).
    static std::int64_t FromFields(const std::tm& prmFields);

private:
    std::int32_t seconds_;
};

// Writes Format(DefaultDateTimeFormat).
std::ostream& operator<<(std::ostream& prmStream, const WQDateTime& prmDateTime);

class WQDate
{
public:
    WQDate() : days_(0) {}
    // Day, month (1 to 12), year of the Gregorian calendar; asserts that the date is not before
    // 1899/01/01.
    WQDate(std::int32_t prmDay, std::int32_t prmMonth, std::int32_t prmYear);
    // The calendar day of a date-time, broken down as UTC (the WQDateTime convention) or as local
    // time.
    explicit WQDate(const WQDateTime& prmDateTime, bool prmAsLocalTime = false);

    std::int32_t GetDays() const { return days_; }
    std::int32_t Day() const;
    std::int32_t Month() const;
    std::int32_t Year() const;

    // Adds a day count; the result may not fall before day 0.
    WQDate& AddDays(std::int32_t prmDays);
    WQDate& operator+=(std::int32_t prmDays) { return AddDays(prmDays); }

    // "%Y", "%m", "%d", "%y" and "%%"; other characters are copied.
    const char* Format(const char* prmFormatP) const;

    bool operator==(const WQDate& prmOther) const { return days_ == prmOther.days_; }
    bool operator!=(const WQDate& prmOther) const { return days_ != prmOther.days_; }
    bool operator<(const WQDate& prmOther) const { return days_ < prmOther.days_; }

private:
    void ToFields(std::int32_t& prmDay, std::int32_t& prmMonth, std::int32_t& prmYear) const;

    std::int32_t days_;
};

// "[-][N days, ]HH:MM:SS" for a whole number of seconds; the fractional form writes the seconds
// with their fraction.
const char* DurationText(int prmSeconds);
const char* DurationText(long prmSeconds);
const char* DurationText(long long prmSeconds);
const char* DurationText(double prmDurationR);

// A failure of date handling; carries the date the failure concerns.
class WQDateException : public WQException
{
public:
    explicit WQDateException(const char* prmTextP);
    WQDateException(const WQDateException& prmOther) = default;

    const WQDateTime& GetDate() const { return date_; }

private:
    WQDateTime date_;
};
