// Conversions between program variables of the external types and the engine's values.
#include "ociconvert.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace wqoci
{

namespace
{

// Tells where a bare word or a placeholder name ends in ScanPlaceholders. The cast matters because
// isalnum is undefined for a negative char, which a byte above 127 can be.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '@';
}

// Folds ASCII case so that :id and :ID become one key in ScanPlaceholders, and so that TextOf
// finds DATE however the table spells it.
std::string Upper(std::string prmText)
{
    for (char& c : prmText)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return prmText;
}

// Copies the bytes instead of dereferencing a cast pointer: program variables, and array elements
// reached by a stride, need not be aligned for T.
template <typename T> T Load(const ub1* prmAddress)
{
    T value;
    std::memcpy(&value, prmAddress, sizeof value);
    return value;
}

template <typename T> void Store(ub1* prmAddress, T prmValue)
{
    std::memcpy(prmAddress, &prmValue, sizeof prmValue);
}

// The length picks the width and the sign is extended, so the single byte 0xFF gives -1 here and
// 255 in LoadUnsigned. A length other than 1, 2, 4 or 8 raises ORA-03115.
std::int64_t LoadSigned(const ub1* prmAddress, sb4 prmLength)
{
    switch (prmLength)
    {
    case 1:
        return Load<std::int8_t>(prmAddress);
    case 2:
        return Load<std::int16_t>(prmAddress);
    case 4:
        return Load<std::int32_t>(prmAddress);
    case 8:
        return Load<std::int64_t>(prmAddress);
    default:
        Throw(kUnsupportedType);
    }
}

std::int64_t LoadUnsigned(const ub1* prmAddress, sb4 prmLength)
{
    switch (prmLength)
    {
    case 1:
        return Load<std::uint8_t>(prmAddress);
    case 2:
        return Load<std::uint16_t>(prmAddress);
    case 4:
        return Load<std::uint32_t>(prmAddress);
    case 8:
        return static_cast<std::int64_t>(Load<std::uint64_t>(prmAddress));
    default:
        Throw(kUnsupportedType);
    }
}

// A fetched value as a number; text must be a number as a whole (blanks around it allowed).
double NumberOf(const wqstandin::Value& prmValue)
{
    switch (prmValue.type)
    {
    case wqstandin::ValueType::Integer:
        return static_cast<double>(prmValue.integer);
    case wqstandin::ValueType::Real:
        return prmValue.real;
    default:
    {
        // A text column may be fetched into a number, so the bytes are parsed here: " 12 " gives
        // 12, while "12x" stops at the x and raises ORA-01722.
        const char* begin = prmValue.bytes.c_str();
        char* end = nullptr;
        const double value = std::strtod(begin, &end);
        while (end && std::isspace(static_cast<unsigned char>(*end)))
        {
            ++end;
        }
        // strtod stops at the first zero byte, so comparing the stored size with strlen refuses a
        // value with more bytes behind an embedded zero. Empty text is refused because nothing was
        // consumed.
        if (end == begin || !end || *end != '\0' || prmValue.bytes.size() != std::strlen(begin))
        {
            Throw(kInvalidNumber);
        }
        return value;
    }
    }
}

// Text of a fetched value; dates read in the session's format "DD/MM/YYYY HH24:MI:SS".
std::string TextOf(const wqstandin::Value& prmValue, const wqstandin::ColumnInfo& prmColumn)
{
    std::string text = prmValue.AsText();
    wqstandin::DateTime date;
    // Only text from a column declared with DATE in its type is rewritten, which includes
    // DATETIME. "2024-03-05 14:07:09" becomes "05/03/2024 14:07:09". An expression has no declared
    // type and keeps its stored text, as does text that does not parse as a date.
    if (prmValue.type == wqstandin::ValueType::Text &&
        Upper(prmColumn.declaredType).find("DATE") != std::string::npos &&
        wqstandin::ParseDateTime(text, date))
    {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", date.day, date.month, date.year,
                      date.hour, date.minute, date.second);
        text = buf;
    }
    return text;
}

// Returned lengths are two-byte values; without the limit a length of 65536 would wrap round to 0.
ub2 Clamp16(size_t prmLength)
{
    return static_cast<ub2>(prmLength > 65535 ? 65535 : prmLength);
}

// The per-row outputs of a define, each one optional: indicator, returned length, column code.
struct RowOutputs
{
    // The indicator gets -1 for NULL, 0 for a value stored whole, the full length for a cut one,
    // or -2 when that length does not fit in the indicator.
    sb2* indicator;
    ub2* returnLength;
    ub2* returnCode;

    // Writes the outputs the program asked for and hands the column code back, so that a caller
    // can store and return it in one statement. The code is returned even when no returnCode array
    // was defined.
    int Finish(sb2 prmIndicator, size_t prmLength, int prmCode) const
    {
        if (indicator)
        {
            Store<sb2>(reinterpret_cast<ub1*>(indicator), prmIndicator);
        }
        if (returnLength)
        {
            Store<ub2>(reinterpret_cast<ub1*>(returnLength), Clamp16(prmLength));
        }
        if (returnCode)
        {
            Store<ub2>(reinterpret_cast<ub1*>(returnCode), static_cast<ub2>(prmCode));
        }
        return prmCode;
    }
};

// Text or bytes into a buffer of prmRoom bytes: a zero-terminated string keeps one byte for its
// terminator, a fixed CHAR is padded with blanks; a cut value reports its full length.
int StoreText(sword prmType, ub1* prmAt, size_t prmRoom, const std::string& prmText,
              const RowOutputs& prmOutputs)
{
    // StoreColumn refuses lengths of zero or less before this point, so subtracting the terminator
    // cannot wrap. A one-byte string buffer then holds the terminator alone.
    const size_t capacity = prmType == kTypeString ? prmRoom - 1 : prmRoom;
    const size_t copied = std::min(prmText.size(), capacity);
    std::memcpy(prmAt, prmText.data(), copied);
    if (prmType == kTypeString)
    {
        prmAt[copied] = 0;
    }
    else if (prmType == kTypeChar && copied < prmRoom)
    {
        // The padding does not count in the returned length: "AB" in a CHAR buffer of 5 is stored
        // with three blanks and reports length 2.
        std::memset(prmAt + copied, ' ', prmRoom - copied);
    }
    if (copied < prmText.size())
    {
        // The indicator tells the full length and the returned length what was stored. "HELLO" in
        // a 4-byte string buffer leaves "HEL" and a terminator, indicator 5, returned length 3 and
        // code 1406. A cut is a column code, not an exception, so the shortened value stays
        // usable.
        return prmOutputs.Finish(
            static_cast<sb2>(prmText.size() > 32767 ? -2 : static_cast<int>(prmText.size())), copied,
            kTruncated);
    }
    return prmOutputs.Finish(0, copied, 0);
}

// The range of the integer variables of each length, signed and unsigned.
struct IntegerRange
{
    sb4 length;
    double low;
    double high;
    double unsignedHigh;
};

// The limits are doubles so that integer, real and text values pass through the same comparison.
// Those of the 8-byte row are rounded to the nearest double, a power of two.
const IntegerRange kIntegerRanges[] = {
    {1, -128, 127, 255},
    {2, -32768, 32767, 65535},
    {4, -2147483648.0, 2147483647.0, 4294967295.0},
    {8, -9.2233720368547758e18, 9.2233720368547758e18, 1.8446744073709552e19},
};

// A number into a signed or unsigned integer variable of 1, 2, 4 or 8 bytes; one it cannot hold
// is refused, not cut.
void StoreInteger(const Define& prmDefine, ub1* prmAt, const wqstandin::Value& prmValue)
{
    if (prmValue.type == wqstandin::ValueType::Blob)
    {
        Throw(kInconsistentTypes);
    }
    const double number = NumberOf(prmValue);
    // An Integer value is taken directly, since a double cannot hold every integer above 2^53
    // exactly. Other values are rounded to the nearest integer, halves away from zero, so 2.5 is
    // stored as 3.
    const std::int64_t value =
        prmValue.type == wqstandin::ValueType::Integer ? prmValue.integer : std::llround(number);
    const IntegerRange* range = nullptr;
    for (const IntegerRange& r : kIntegerRanges)
    {
        if (r.length == prmDefine.length)
        {
            range = &r;
            break;
        }
    }
    if (!range)
    {
        Throw(kUnsupportedType);
    }
    const bool isUnsigned = prmDefine.type == kTypeUnsigned;
    const double low = isUnsigned ? 0 : range->low;
    const double high = isUnsigned ? range->unsignedHigh : range->high;
    // The upper limit is tested before rounding: for a signed byte 127.4 passes and is stored as
    // 127, while 127.5 would round to 128 and raises ORA-01455. The isfinite test is needed
    // because strtod also accepts texts such as "inf" and "nan".
    if (!(std::isfinite(number) && number >= low - 0.5 && number < high + 0.5))
    {
        Throw(kIntegerOverflow);
    }
    // Signed stores serve unsigned variables too, because narrowing keeps the low bits: 200
    // becomes the byte 0xC8, which the program reads back as 200.
    switch (prmDefine.length)
    {
    case 1:
        Store<std::int8_t>(prmAt, static_cast<std::int8_t>(value));
        break;
    case 2:
        Store<std::int16_t>(prmAt, static_cast<std::int16_t>(value));
        break;
    case 4:
        Store<std::int32_t>(prmAt, static_cast<std::int32_t>(value));
        break;
    default:
        Store<std::int64_t>(prmAt, value);
        break;
    }
}

// A number into a float or double variable.
void StoreFloat(const Define& prmDefine, ub1* prmAt, const wqstandin::Value& prmValue)
{
    if (prmValue.type == wqstandin::ValueType::Blob)
    {
        Throw(kInconsistentTypes);
    }
    const double number = NumberOf(prmValue);
    // The variable's length alone chooses between float and double. A float keeps about seven
    // significant digits, and the lost precision is not reported.
    if (prmDefine.length == 4)
    {
        Store<float>(prmAt, static_cast<float>(number));
    }
    else if (prmDefine.length == 8)
    {
        Store<double>(prmAt, number);
    }
    else
    {
        Throw(kUnsupportedType);
    }
}

// A date text into the seven-byte date of the external type.
void StoreDate(ub1* prmAt, size_t prmRoom, const wqstandin::Value& prmValue)
{
    // Exactly seven bytes are written, so a larger buffer is accepted and its remaining bytes stay
    // as they were.
    if (prmRoom < sizeof(OracleDate))
    {
        Throw(kUnsupportedType);
    }
    if (prmValue.type != wqstandin::ValueType::Text)
    {
        Throw(kInconsistentTypes);
    }
    wqstandin::DateTime date;
    // The year limits keep the century byte valid: it holds the century plus 100, so 9999 gives
    // 199. The check comes before the conversion, so a refused text leaves the buffer untouched.
    if (!wqstandin::ParseDateTime(prmValue.bytes, date) || date.year < 1 || date.year > 9999)
    {
        Throw(kDateLiteral);
    }
    DateToOracle(date, prmAt);
}

} // namespace

// Raises a failure that Guarded turns into the return code of the entry point. It does not return,
// which is why value-returning functions here can end a switch branch with it.
void Throw(int prmCode)
{
    throw CallFailure{Failure(prmCode)};
}

// The list matches the cases handled by ReadBind and StoreColumn. A new type has to be added in
// all three places, or it is accepted here and then fails with ORA-03115 when a value is
// converted.
bool IsSupportedType(sword prmType)
{
    switch (prmType)
    {
    case kTypeVarchar2:
    case kTypeInteger:
    case kTypeFloat:
    case kTypeString:
    case kTypeLong:
    case kTypeDate:
    case kTypeRaw:
    case kTypeLongRaw:
    case kTypeUnsigned:
    case kTypeChar:
        return true;
    default:
        return false;
    }
}

// Maps each placeholder name, in upper case and without its colon, to its bind position. The
// numbering must agree with the engine's, because Statement::Bind takes positions. A number stands
// for itself, and a name takes one more than the highest so far: ":a, :5, :b, :A" gives A 1, 5 5
// and B 6. Comments, literals and quoted names are skipped, so a colon inside them is no
// placeholder.
std::map<std::string, int> ScanPlaceholders(const std::string& prmText)
{
    std::map<std::string, int> result;
    int highest = 0;
    const size_t n = prmText.size();
    size_t i = 0;
    while (i < n)
    {
        const char c = prmText[i];
        if (c == '-' && i + 1 < n && prmText[i + 1] == '-')
        {
            while (i < n && prmText[i] != '\n')
            {
                ++i;
            }
        }
        else if (c == '/' && i + 1 < n && prmText[i + 1] == '*')
        {
            const size_t end = prmText.find("*/", i + 2);
            // An unclosed comment swallows the rest of the text, so nothing after it counts as a
            // placeholder.
            i = end == std::string::npos ? n : end + 2;
        }
        else if (c == '\'' || c == '"')
        {
            // Literals and quoted names, doubled quotes inside.
            size_t j = i + 1;
            // Stops at a quote that is not doubled, and steps over a doubled one as a pair. In
            // 'it''s :x' the scan runs on to the last quote and :x stays literal text. If the
            // quote is never closed, i ends up past n, which the outer loop condition tolerates.
            while (j < n && !(prmText[j] == c && !(j + 1 < n && prmText[j + 1] == c)))
            {
                j += prmText[j] == c ? 2 : 1;
            }
            i = j + 1;
        }
        else if (IsWordChar(c))
        {
            while (i < n && IsWordChar(prmText[i]))
            {
                ++i;
            }
        }
        else if (c == ':' && i + 1 < n && IsWordChar(prmText[i + 1]))
        {
            size_t j = i + 1;
            while (j < n && IsWordChar(prmText[j]))
            {
                ++j;
            }
            const std::string name = Upper(prmText.substr(i + 1, j - i - 1));
            bool digits = true;
            for (char d : name)
            {
                digits = digits && std::isdigit(static_cast<unsigned char>(d));
            }
            // Only the first use assigns a position; later uses of the name share it and leave the
            // numbering alone.
            if (result.find(name) == result.end())
            {
                const int number = digits ? std::atoi(name.c_str()) : highest + 1;
                result[name] = number;
                highest = std::max(highest, number);
            }
            i = j;
        }
        else if (c == '?')
        {
            // Not Oracle's, but the engine counts them; keep the numbering the same.
            ++i;
            // The mark uses up a position but gets no entry in the map, as it has no name to look
            // up: ":a, ?, :b" gives A 1 and B 3.
            ++highest;
            while (i < n && std::isdigit(static_cast<unsigned char>(prmText[i])))
            {
                ++i;
            }
        }
        else
        {
            ++i;
        }
    }
    return result;
}

// Builds the engine value for one array row of a bind. The order of the checks matters: a negative
// indicator makes the row NULL before the program's value is looked at, so that variable may be
// uninitialized. Failures are thrown, not returned.
wqstandin::Value ReadBind(const Bind& prmBind, sb4 prmRow, const std::string* prmPieces)
{
    using wqstandin::Value;
    if (prmBind.indicator)
    {
        // A stride of 0 means a packed array of two-byte indicators. Other strides are in bytes,
        // which allows the indicator to sit inside an array of structures.
        const sb4 stride = prmBind.indicatorStride ? prmBind.indicatorStride : static_cast<sb4>(sizeof(sb2));
        const ub1* at =
            reinterpret_cast<const ub1*>(prmBind.indicator) + static_cast<std::ptrdiff_t>(prmRow) * stride;
        if (Load<sb2>(at) < 0)
        {
            return Value::Null();
        }
    }
    if (prmBind.piecewise)
    {
        // Data sent in pieces comes from prmPieces, not from the bind's address. No pieces, or
        // only empty ones, give NULL, in line with Oracle treating an empty string as NULL.
        return prmPieces && !prmPieces->empty() ? Value::Blob(*prmPieces) : Value::Null();
    }
    if (!prmBind.value)
    {
        return Value::Null();
    }
    // Without a stride the elements follow one another at the bound length: row 3 of a 10-byte
    // variable starts at byte 30.
    const sb4 stride = prmBind.valueStride ? prmBind.valueStride : prmBind.length;
    const ub1* at = prmBind.value + static_cast<std::ptrdiff_t>(prmRow) * stride;
    const char* chars = reinterpret_cast<const char*>(at);
    switch (prmBind.type)
    {
    case kTypeString:
    {
        // A positive length bounds the search for the terminator, so a full buffer without one is
        // not read past its end. With no length given, the terminator is required.
        const size_t length =
            prmBind.length > 0 ? strnlen(chars, static_cast<size_t>(prmBind.length)) : std::strlen(chars);
        return length == 0 ? Value::Null() : Value::Text(std::string(chars, length));
    }
    // These types carry no terminator, so the whole bound length is taken, trailing blanks and
    // zero bytes included.
    case kTypeVarchar2:
    case kTypeChar:
        return prmBind.length <= 0 ? Value::Null()
                                   : Value::Text(std::string(chars, static_cast<size_t>(prmBind.length)));
    case kTypeLong:
    case kTypeRaw:
    case kTypeLongRaw:
        return prmBind.length <= 0 ? Value::Null()
                                   : Value::Blob(std::string(chars, static_cast<size_t>(prmBind.length)));
    case kTypeInteger:
        return Value::Int(LoadSigned(at, prmBind.length));
    case kTypeUnsigned:
        return Value::Int(LoadUnsigned(at, prmBind.length));
    case kTypeFloat:
        if (prmBind.length == 4)
        {
            return Value::Double(Load<float>(at));
        }
        if (prmBind.length == 8)
        {
            return Value::Double(Load<double>(at));
        }
        Throw(kUnsupportedType);
    case kTypeDate:
    {
        if (prmBind.length < static_cast<sb4>(sizeof(OracleDate)))
        {
            Throw(kUnsupportedType);
        }
        wqstandin::DateTime date;
        int code = 0;
        if (!DateFromOracle(at, date, code))
        {
            Throw(code);
        }
        // The date goes to the engine as text in the form it stores, "YYYY-MM-DD HH:MM:SS", so it
        // compares and sorts with stored dates.
        return Value::Text(wqstandin::FormatDateTime(date));
    }
    default:
        Throw(kUnsupportedType);
    }
}

// Stores one column of a fetched row in element prmRow of the define's arrays. It returns the
// column code: 0, 1405 for a NULL without an indicator, or 1406 for a cut value. A value that
// cannot be converted throws instead, and then none of the row outputs is written.
int StoreColumn(const Define& prmDefine, sb4 prmRow, const wqstandin::Value& prmValue,
                const wqstandin::ColumnInfo& prmColumn)
{
    // Elements lie one buffer length apart, whereas the three output arrays are packed, so plain
    // pointer arithmetic reaches their rows.
    ub1* at = prmDefine.buffer ? prmDefine.buffer + static_cast<std::ptrdiff_t>(prmRow) * prmDefine.length
                               : nullptr;
    const RowOutputs outputs{prmDefine.indicator ? prmDefine.indicator + prmRow : nullptr,
                             prmDefine.returnLength ? prmDefine.returnLength + prmRow : nullptr,
                             prmDefine.returnCode ? prmDefine.returnCode + prmRow : nullptr};
    if (prmValue.IsNull())
    {
        // The buffer is left as it was for a NULL, so the program must look at the indicator or
        // the code before using it. As this precedes the buffer check, a NULL is also accepted by
        // a define that has no buffer.
        return outputs.indicator ? outputs.Finish(-1, 0, 0) : outputs.Finish(0, 0, kFetchedNull);
    }
    if (!at || prmDefine.length <= 0)
    {
        Throw(kUnsupportedType);
    }
    const size_t room = static_cast<size_t>(prmDefine.length);
    switch (prmDefine.type)
    {
    case kTypeString:
    case kTypeVarchar2:
    case kTypeChar:
    case kTypeLong:
    case kTypeRaw:
    case kTypeLongRaw:
        return StoreText(prmDefine.type, at, room, TextOf(prmValue, prmColumn), outputs);
    case kTypeInteger:
    case kTypeUnsigned:
        StoreInteger(prmDefine, at, prmValue);
        // Numbers report the size of the variable as their returned length, since they fill it
        // completely or throw.
        return outputs.Finish(0, room, 0);
    case kTypeFloat:
        StoreFloat(prmDefine, at, prmValue);
        return outputs.Finish(0, room, 0);
    case kTypeDate:
        StoreDate(at, room, prmValue);
        return outputs.Finish(0, sizeof(OracleDate), 0);
    default:
        Throw(kUnsupportedType);
    }
}

} // namespace wqoci
