// WQDateTime: parsing and formatting with strftime-like formats, the current time, and the texts
// of durations in a shared ring of buffers.
#include "wqcoredate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

// Parse and Format fall back to this when given no format; a text to be parsed with it must have
// 19 characters after its leading blanks.
const char DefaultDateTimeFormat[] = "%Y/%m/%d %H:%M:%S";

namespace
{
// Ring shared by date-time and duration texts.
constexpr int TEXT_RING_SIZE = 30;
// The size includes the terminator, so a text holds at most 29 characters.
constexpr std::size_t TEXT_BUFFER_SIZE = 30;
char gblTextRing[TEXT_RING_SIZE][TEXT_BUFFER_SIZE];
int gblTextRingNext = 0;

// Takes the next slot of the ring, so a returned pointer stays good for 29 further texts, dates
// and durations together. The slot is emptied first, which lets Format return it at once when
// there is nothing to show.
char* NextTextBuffer()
{
    char* bufferP = gblTextRing[gblTextRingNext];
    gblTextRingNext = (gblTextRingNext + 1) % TEXT_RING_SIZE;
    bufferP[0] = '\0';
    return bufferP;
}

const char* CopyToTextBuffer(const std::string& prmText)
{
    char* bufferP = NextTextBuffer();
    // A longer text is cut to 29 characters rather than refused.
    const std::size_t length = prmText.size() < TEXT_BUFFER_SIZE - 1 ? prmText.size() : TEXT_BUFFER_SIZE - 1;
    std::memcpy(bufferP, prmText.data(), length);
    bufferP[length] = '\0';
    return bufferP;
}

// Length of the text a format reads: two characters for each of %H %M %S %d %m %y, four for %Y,
// one for "%%", for any other directive and for every literal character.
std::size_t ExpectedLength(const char* prmFormatP)
{
    std::size_t length = 0;
    // These widths must agree with the ones ReadFields consumes, since Parse compares this length
    // with the text before any field is read.
    for (const char* f = prmFormatP; *f != '\0'; ++f)
    {
        if (*f != '%')
        {
            ++length;
            continue;
        }
        // The directive is looked at before f moves, so a lone % at the end adds nothing and the
        // loop never passes the terminator.
        const char directive = f[1];
        if (directive == '\0')
        {
            break;
        }
        ++f;
        switch (directive)
        {
        case 'H':
        case 'M':
        case 'S':
        case 'd':
        case 'm':
        case 'y':
            length += 2;
            break;
        case 'Y':
            length += 4;
            break;
        default:
            length += 1;
            break;
        }
    }
    return length;
}

// Reads a decimal field of the given width; answers false when it holds no number.
bool ScanField(const char* prmTextP, std::size_t prmWidth, int& prmValue)
{
    // The copy limits sscanf to the field: without it, reading the year from "20240131" would take
    // all eight digits instead of 2024. The zero fill supplies the terminator, as at most seven
    // characters are copied.
    char field[8] = {};
    std::memcpy(field, prmTextP, prmWidth < sizeof(field) - 1 ? prmWidth : sizeof(field) - 1);
    return std::sscanf(field, "%d", &prmValue) == 1;
}

// Reads the fields the format names from a text of its expected length into calendar fields (those
// it does not name keep 1970-01-01 00:00:00); answers false when a field holds no number or the year
// is outside 1970 to 2037.
bool ReadFields(const char* prmTextP, std::size_t prmTextLength, const char* prmFormatP, std::tm& prmFields)
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool readable = true;
    const char* t = prmTextP;
    const char* const endP = prmTextP + prmTextLength;
    // The position stops at the end of the text, so endP - t never turns negative and its
    // conversion to an unsigned size stays meaningful.
    auto advance = [&t, endP](std::size_t prmWidth)
    { t = static_cast<std::size_t>(endP - t) < prmWidth ? endP : t + prmWidth; };
    // A bad field is only remembered, and the walk goes on; the answer is given once, at the end.
    // The value keeps its default when nothing could be read.
    auto field = [&](int& prmValue, std::size_t prmWidth)
    {
        if (static_cast<std::size_t>(endP - t) < prmWidth || !ScanField(t, prmWidth, prmValue))
        {
            readable = false;
        }
        advance(prmWidth);
    };
    for (const char* f = prmFormatP; *f != '\0'; ++f)
    {
        if (*f != '%')
        {
            // A literal takes up one position and is not compared, so "2024-01-31" can be read
            // with "%Y/%m/%d".
            advance(1);
            continue;
        }
        const char directive = f[1];
        if (directive == '\0')
        {
            break;
        }
        ++f;
        switch (directive)
        {
        case 'H':
            field(hour, 2);
            break;
        case 'M':
            field(minute, 2);
            break;
        case 'S':
            field(second, 2);
            break;
        case 'd':
            field(day, 2);
            break;
        case 'm':
            field(month, 2);
            break;
        case 'Y':
            field(year, 4);
            break;
        case 'y':
            field(year, 2);
            // Two-digit years from 70 to 99 belong to the 1900s and the others to the 2000s: 70
            // gives 1970 and 37 gives 2037, while 38 gives 2038, which the range check at the end
            // refuses.
            year += year < 70 ? 2000 : 1900;
            break;
        case '%':
            advance(1);
            break;
        default:
            WQASSERT(("Default assertion failed", 0));
            advance(1);
            break;
        }
    }

    // std::tm counts years from 1900 and months from 0.
    prmFields.tm_year = year - 1900;
    prmFields.tm_mon = month - 1;
    prmFields.tm_mday = day;
    prmFields.tm_hour = hour;
    prmFields.tm_min = minute;
    prmFields.tm_sec = second;
    return readable && year >= 1970 && year <= 2037;
}
} // namespace

// A null text sets the count to 0. Otherwise the length is checked first, then the fields are read
// and converted; seconds_ is assigned last, so a text that is refused leaves the object unchanged.
void WQDateTime::Parse(const char* prmTextP, const char* prmFormatP)
{
    if (prmTextP == nullptr)
    {
        seconds_ = 0;
        return;
    }
    if (prmFormatP == nullptr)
    {
        prmFormatP = DefaultDateTimeFormat;
    }
    // The exception carries the text as the caller gave it, leading blanks included.
    const char* originalP = prmTextP;
    while (*prmTextP == ' ')
    {
        ++prmTextP;
    }

    const std::size_t textLength = std::strlen(prmTextP);
    // The lengths must match exactly, so trailing blanks count: "2024/01/31" has 10 characters and
    // is refused by the default format, which expects 19.
    if (textLength != ExpectedLength(prmFormatP))
    {
        throw WQDateException("Invalid date specified for the date format !");
    }
    // An empty text gets this far only with a format that expects no characters; with the default
    // format it has already been refused.
    if (textLength == 0)
    {
        seconds_ = 0;
        return;
    }

    std::tm fields{};
    if (!ReadFields(prmTextP, textLength, prmFormatP, fields))
    {
        throw WQDateException(originalP);
    }
    const std::int64_t count = FromFields(fields);
    // The year check alone does not bound the count, because timegm carries excess fields over:
    // month 99 of 2037 lands in March 2045, beyond 32 bits.
    if (count < std::numeric_limits<std::int32_t>::min() || count > std::numeric_limits<std::int32_t>::max())
    {
        throw WQDateException(originalP);
    }
    seconds_ = static_cast<std::int32_t>(count);
}

std::int64_t WQDateTime::FromFields(const std::tm& prmFields)
{
    // The fields read as UTC are the local wall-clock count; no daylight-saving decision is needed.
    std::tm copy = prmFields;
    // timegm normalises the structure it is given, which is why it works on a copy.
    copy.tm_isdst = 0;
    return static_cast<std::int64_t>(timegm(&copy));
}

// Returns a ring buffer, which is empty when the count is outside the supported range or the text
// does not fit.
const char* WQDateTime::Format(const char* prmFormatP) const
{
    char* bufferP = NextTextBuffer();
    if (seconds_ < MinDateTime || seconds_ > MaxDateTime)
    {
        return bufferP;
    }
    const std::time_t count = seconds_;
    std::tm fields{};
    // The count already stands for wall-clock time, so it is split as UTC; localtime_r would add
    // the zone offset a second time.
    if (gmtime_r(&count, &fields) == nullptr)
    {
        return bufferP;
    }
    // strftime answers 0 when the text and its terminator exceed the buffer, and the contents are
    // then unspecified, so the buffer is emptied again.
    if (std::strftime(bufferP, TEXT_BUFFER_SIZE, prmFormatP != nullptr ? prmFormatP : DefaultDateTimeFormat,
                      &fields) == 0)
    {
        bufferP[0] = '\0';
    }
    return bufferP;
}

// Stores the local clock reading as if it were UTC: at noon in a zone two hours ahead of UTC, the
// count is 7200 more than std::time gives.
WQDateTime& WQDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    seconds_ = static_cast<std::int32_t>(FromFields(local));
    return *this;
}

WQDateTime WQDateTime::Current()
{
    WQDateTime now;
    now.Now();
    return now;
}

std::ostream& operator<<(std::ostream& prmStream, const WQDateTime& prmDateTime)
{
    return prmStream << prmDateTime.Format(DefaultDateTimeFormat);
}

// ---------------------------------------------------------------------------------------------
// Durations

const char* DurationText(long long prmSeconds)
{
    std::string text;
    // The sign is removed in unsigned arithmetic because the lowest long long has no positive
    // counterpart. For example, -90 gives magnitude 90 and the text "-00:01:30".
    unsigned long long magnitude = static_cast<unsigned long long>(prmSeconds);
    if (prmSeconds < 0)
    {
        text = "-";
        magnitude = 0ULL - magnitude;
    }
    // 93784 seconds are 1 day and a rest of 7384, shown as "1 days, 02:03:04"; the day part is
    // left out when it is 0.
    const unsigned long long days = magnitude / 86400;
    const unsigned long long rest = magnitude % 86400;
    char part[64];
    if (days > 0)
    {
        std::snprintf(part, sizeof(part), "%llu days, ", days);
        text += part;
    }
    std::snprintf(part, sizeof(part), "%02llu:%02llu:%02llu", rest / 3600, rest % 3600 / 60, rest % 60);
    text += part;
    return CopyToTextBuffer(text);
}

const char* DurationText(long prmSeconds)
{
    return DurationText(static_cast<long long>(prmSeconds));
}

const char* DurationText(int prmSeconds)
{
    return DurationText(static_cast<long long>(prmSeconds));
}

const char* DurationText(double prmDurationR)
{
    WQASSERT(prmDurationR >= 0);
    std::string text;
    double duration = prmDurationR;
    if (duration < 0)
    {
        text = "-";
        duration = -duration;
    }
    // The parts stay doubles, so a very long duration need not fit an integer type.
    const double days = std::floor(duration / 86400.0);
    double rest = duration - days * 86400.0;
    const double hours = std::floor(rest / 3600.0);
    rest -= hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    const double seconds = rest - minutes * 60.0;

    char part[64];
    if (days > 0)
    {
        std::snprintf(part, sizeof(part), "%.0f days, ", days);
        text += part;
    }
    // %g keeps the fraction of the seconds but cannot pad the whole part, so the zero is added by
    // hand: 65.5 gives "00:01:05.5".
    std::snprintf(part, sizeof(part), "%02.0f:%02.0f:%s%g", hours, minutes, seconds < 10 ? "0" : "", seconds);
    text += part;
    WQASSERT(days >= 0);
    WQASSERT(hours >= 0);
    WQASSERT(minutes >= 0);
    WQASSERT(duration >= 0);
    return CopyToTextBuffer(text);
}

// ---------------------------------------------------------------------------------------------

WQDateException::WQDateException(const char* prmTextP)
    : WQException(new WQExceptionText(prmTextP != nullptr ? prmTextP : "")), date_(MinDateTime)
{
}
