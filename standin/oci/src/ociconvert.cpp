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

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '@';
}

std::string Upper(std::string prmText)
{
    for (char& c : prmText)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return prmText;
}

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
        const char* begin = prmValue.bytes.c_str();
        char* end = nullptr;
        const double value = std::strtod(begin, &end);
        while (end && std::isspace(static_cast<unsigned char>(*end)))
        {
            ++end;
        }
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

ub2 Clamp16(size_t prmLength)
{
    return static_cast<ub2>(prmLength > 65535 ? 65535 : prmLength);
}

} // namespace

void Throw(int prmCode)
{
    throw CallFailure{Failure(prmCode)};
}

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
            i = end == std::string::npos ? n : end + 2;
        }
        else if (c == '\'' || c == '"')
        {
            // Literals and quoted names, doubled quotes inside.
            size_t j = i + 1;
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

wqstandin::Value ReadBind(const Bind& prmBind, sb4 prmRow, const std::string* prmPieces)
{
    using wqstandin::Value;
    if (prmBind.indicator)
    {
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
        return prmPieces && !prmPieces->empty() ? Value::Blob(*prmPieces) : Value::Null();
    }
    if (!prmBind.value)
    {
        return Value::Null();
    }
    const sb4 stride = prmBind.valueStride ? prmBind.valueStride : prmBind.length;
    const ub1* at = prmBind.value + static_cast<std::ptrdiff_t>(prmRow) * stride;
    const char* chars = reinterpret_cast<const char*>(at);
    switch (prmBind.type)
    {
    case kTypeString:
    {
        const size_t length =
            prmBind.length > 0 ? strnlen(chars, static_cast<size_t>(prmBind.length)) : std::strlen(chars);
        return length == 0 ? Value::Null() : Value::Text(std::string(chars, length));
    }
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
        return Value::Text(wqstandin::FormatDateTime(date));
    }
    default:
        Throw(kUnsupportedType);
    }
}

int StoreColumn(const Define& prmDefine, sb4 prmRow, const wqstandin::Value& prmValue,
                const wqstandin::ColumnInfo& prmColumn)
{
    ub1* at = prmDefine.buffer ? prmDefine.buffer + static_cast<std::ptrdiff_t>(prmRow) * prmDefine.length
                               : nullptr;
    sb2* indicator = prmDefine.indicator ? prmDefine.indicator + prmRow : nullptr;
    ub2* returnLength = prmDefine.returnLength ? prmDefine.returnLength + prmRow : nullptr;
    ub2* returnCode = prmDefine.returnCode ? prmDefine.returnCode + prmRow : nullptr;
    auto finish = [&](sb2 prmIndicator, size_t prmLength, int prmCode)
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
    };

    if (prmValue.IsNull())
    {
        return indicator ? finish(-1, 0, 0) : finish(0, 0, kFetchedNull);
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
    {
        const std::string text = TextOf(prmValue, prmColumn);
        // A zero-terminated string keeps one byte for its terminator.
        const size_t capacity = prmDefine.type == kTypeString ? room - 1 : room;
        const size_t copied = std::min(text.size(), capacity);
        std::memcpy(at, text.data(), copied);
        if (prmDefine.type == kTypeString)
        {
            at[copied] = 0;
        }
        else if (prmDefine.type == kTypeChar && copied < room)
        {
            std::memset(at + copied, ' ', room - copied);
        }
        if (copied < text.size())
        {
            return finish(static_cast<sb2>(text.size() > 32767 ? -2 : static_cast<int>(text.size())), copied,
                          kTruncated);
        }
        return finish(0, copied, 0);
    }
    case kTypeInteger:
    case kTypeUnsigned:
    {
        if (prmValue.type == wqstandin::ValueType::Blob)
        {
            Throw(kInconsistentTypes);
        }
        const double number = NumberOf(prmValue);
        const bool isUnsigned = prmDefine.type == kTypeUnsigned;
        const std::int64_t value =
            prmValue.type == wqstandin::ValueType::Integer ? prmValue.integer : std::llround(number);
        auto fits = [&](double prmLow, double prmHigh)
        { return std::isfinite(number) && number >= prmLow - 0.5 && number < prmHigh + 0.5; };
        switch (prmDefine.length)
        {
        case 1:
            if (isUnsigned ? !fits(0, 255) : !fits(-128, 127))
            {
                Throw(kIntegerOverflow);
            }
            Store<std::int8_t>(at, static_cast<std::int8_t>(value));
            break;
        case 2:
            if (isUnsigned ? !fits(0, 65535) : !fits(-32768, 32767))
            {
                Throw(kIntegerOverflow);
            }
            Store<std::int16_t>(at, static_cast<std::int16_t>(value));
            break;
        case 4:
            if (isUnsigned ? !fits(0, 4294967295.0) : !fits(-2147483648.0, 2147483647.0))
            {
                Throw(kIntegerOverflow);
            }
            Store<std::int32_t>(at, static_cast<std::int32_t>(value));
            break;
        case 8:
            if (isUnsigned ? !fits(0, 1.8446744073709552e19)
                           : !fits(-9.2233720368547758e18, 9.2233720368547758e18))
            {
                Throw(kIntegerOverflow);
            }
            Store<std::int64_t>(at, value);
            break;
        default:
            Throw(kUnsupportedType);
        }
        return finish(0, room, 0);
    }
    case kTypeFloat:
    {
        if (prmValue.type == wqstandin::ValueType::Blob)
        {
            Throw(kInconsistentTypes);
        }
        const double number = NumberOf(prmValue);
        if (prmDefine.length == 4)
        {
            Store<float>(at, static_cast<float>(number));
        }
        else if (prmDefine.length == 8)
        {
            Store<double>(at, number);
        }
        else
        {
            Throw(kUnsupportedType);
        }
        return finish(0, room, 0);
    }
    case kTypeDate:
    {
        if (room < sizeof(OracleDate))
        {
            Throw(kUnsupportedType);
        }
        if (prmValue.type != wqstandin::ValueType::Text)
        {
            Throw(kInconsistentTypes);
        }
        wqstandin::DateTime date;
        if (!wqstandin::ParseDateTime(prmValue.bytes, date) || date.year < 1 || date.year > 9999)
        {
            Throw(kDateLiteral);
        }
        DateToOracle(date, at);
        return finish(0, sizeof(OracleDate), 0);
    }
    default:
        Throw(kUnsupportedType);
    }
}

} // namespace wqoci
