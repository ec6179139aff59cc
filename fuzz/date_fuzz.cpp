// Date parsing and formatting: a text that parses formats back into a text that parses to the same
// count; a failure is a WQDateException and nothing else; formatting never writes past its ring.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wqcoredate.h"

namespace
{
// The formats the library reads and writes dates with, and some with fewer fields.
const char* const gblFormats[] = {DefaultDateTimeFormat, "%Y%m%d%H%M%S", "%Y/%m/%d", "%d.%m.%Y %H:%M",
                                  "%y%m%d",            "%H:%M:%S",     "%Y-%m-%d %H:%M:%S"};
constexpr std::size_t gblFormatCount = sizeof gblFormats / sizeof gblFormats[0];

// A format without some field loses what carried into it (hour 31 is a day later), so only a format
// with every field must give back the same count; any format must give back the same text.
bool HasEveryField(const char* prmFormatP)
{
    for (const char* field : {"%Y", "%m", "%d", "%H", "%M", "%S"})
    {
        if (std::strstr(prmFormatP, field) == nullptr)
        {
            return false;
        }
    }
    return true;
}

// Parses, or answers false for a refused text.
bool ParseText(WQDateTime& prmTime, const char* prmTextP, const char* prmFormatP)
{
    try
    {
        prmTime.Parse(prmTextP, prmFormatP);
        return true;
    }
    catch (const WQDateException&)
    {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmDataP, std::size_t prmSize)
{
    if (prmSize < 1)
    {
        return 0;
    }
    const std::uint8_t mode = prmDataP[0];
    const std::string text(reinterpret_cast<const char*>(prmDataP + 1), prmSize - 1);

    if (mode & 0x80)
    {
        // A fuzzed format on both sides: only safety is checked. A directive the readers do not
        // know is a broken precondition, reported as WQException, as is a refused text.
        try
        {
            WQDateTime time;
            time.Parse(text.c_str(), text.c_str());
            (void)time.Format(text.c_str());
        }
        catch (const WQException&)
        {
        }
        const WQDateTime any(static_cast<std::int32_t>(text.size() * 2654435761u));
        (void)any.Format(text.c_str());
        try
        {
            (void)WQDate(any).Format(text.c_str());
        }
        catch (const WQException&)
        {
        }
        return 0;
    }

    const char* formatP = gblFormats[mode % gblFormatCount];
    WQDateTime parsed;
    if (!ParseText(parsed, text.c_str(), formatP))
    {
        return 0;
    }
    const std::string written = parsed.Format(formatP);
    if (written.empty())
    {
        // Outside the representable range: nothing to read back.
        return 0;
    }
    // Fields beyond their range carry over (day 39 of December is in January), so a text of 2037
    // may stand for a time in 2038, which the reader refuses; any other refusal is a fault.
    WQDateTime reread;
    if (!ParseText(reread, written.c_str(), formatP))
    {
        const int year = std::atoi(parsed.Format("%Y"));
        if (year >= 1970 && year <= 2037)
        {
            __builtin_trap(); // what was written cannot be read back
        }
    }
    else if (written != reread.Format(formatP) || (HasEveryField(formatP) && reread.GetSeconds() != parsed.GetSeconds()))
    {
        __builtin_trap(); // what was written reads back as another time
    }
    (void)DurationText(parsed.GetSeconds());
    (void)DurationText(static_cast<double>(parsed.GetSeconds()) / 7.0);
    return 0;
}
