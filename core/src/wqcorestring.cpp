// WQString: case changes, trimming and the searches that respect multi-byte characters; the
// escaping of text into one field of a tab-separated line.
#include "wqcorestring.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

namespace
{
using size_type = std::string::size_type;

// Asks the C library on every call, so the answer follows the LC_CTYPE locale in force at that
// moment; MB_CUR_MAX is a run-time value, not a constant.
bool IsMultiByteLocale()
{
    return MB_CUR_MAX > 1;
}

// Length in bytes of the character at prmTextP, of which prmRemaining bytes lie before the
// terminating zero. A length of 0, 1 or an error counts as one byte.
std::size_t CharLen(const char* prmTextP, std::size_t prmRemaining)
{
    // At most one byte left leaves no room for a longer character, so the locale need not be
    // consulted.
    if (prmRemaining <= 1 || !IsMultiByteLocale())
    {
        return 1;
    }
    // A fresh state for each call makes every character decode independently of earlier calls.
    std::mbstate_t state{};
    // Caps the bytes mbrlen may look at, so a character cut off at the end of the text cannot
    // cause a read past the terminator.
    const std::size_t limit = prmRemaining < MB_CUR_MAX ? prmRemaining : MB_CUR_MAX;
    const std::size_t length = std::mbrlen(prmTextP, limit, &state);
    // The two casts are mbrlen's codes for an invalid and an incomplete sequence. Returning 1
    // instead keeps every scanning loop moving forward by at least one byte.
    if (length == 0 || length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
    {
        return 1;
    }
    return length;
}

std::size_t CharLenAt(const char* prmTextP)
{
    // strnlen looks at no more than MB_LEN_MAX bytes, so stepping through a long text does not
    // measure its whole remainder at each character.
    return CharLen(prmTextP, strnlen(prmTextP, MB_LEN_MAX));
}

bool InSet(const char* prmSetP, char prmChar)
{
    // strchr also matches the terminator, so a zero byte would count as a member. The scans below
    // pass only bytes in front of the terminating zero.
    return std::strchr(prmSetP, prmChar) != nullptr;
}

bool IsEmptyText(const char* prmTextP)
{
    return prmTextP == nullptr || *prmTextP == '\0';
}

// The searches without their precondition check. Out-of-range positions never lead outside the
// text: a forward search from beyond the end finds nothing, a limit beyond the end means "all".
size_type FirstOf(const char* prmStrP, size_type prmLen, const char* prmSetP, size_type prmPos,
                  bool prmWanted)
{
    if (prmLen == 0 || IsEmptyText(prmSetP) || prmPos == WQNPOS || prmPos >= prmLen)
    {
        return WQNPOS;
    }
    // prmPos is taken as the start of a character, since decoding begins there. With prmWanted
    // false and the set " ", the text "  ab" from 0 gives 2.
    for (size_type i = prmPos; i < prmLen;)
    {
        const std::size_t length = CharLen(prmStrP + i, prmLen - i);
        // The set is matched byte by byte, so a character of several bytes is never a member. It
        // ends a search for a non-member and is passed over by a search for a member.
        const bool inSet = length == 1 && InSet(prmSetP, prmStrP[i]);
        if (inSet == prmWanted)
        {
            return i;
        }
        i += length;
    }
    return WQNPOS;
}

size_type LastOf(const char* prmStrP, size_type prmLen, const char* prmSetP, size_type prmLimit,
                 bool prmWanted)
{
    if (prmLen == 0 || IsEmptyText(prmSetP))
    {
        return WQNPOS;
    }
    size_type result = WQNPOS;
    // Runs forward even though the last hit is wanted, because character boundaries can only be
    // found reliably from the start. Each hit overwrites the previous one, and the limit applies
    // to where a character starts.
    for (size_type i = 0; i < prmLen && i <= prmLimit;)
    {
        const std::size_t length = CharLen(prmStrP + i, prmLen - i);
        const bool inSet = length == 1 && InSet(prmSetP, prmStrP[i]);
        if (inSet == prmWanted)
        {
            result = i;
        }
        i += length;
    }
    return result;
}

// Repeats a forward search from the character after each match while matches begin at or before
// the limit; overlapping matches count.
template <typename SearchFunction>
size_type LastMatch(const char* prmStrP, size_type prmLimit, SearchFunction prmSearch)
{
    size_type result = WQNPOS;
    const char* fromP = prmStrP;
    while (*fromP != '\0')
    {
        const char* hitP = prmSearch(fromP);
        // A hit on the terminator has to stop the loop, since stepping on from it would leave the
        // text.
        if (hitP == nullptr || *hitP == '\0' || static_cast<size_type>(hitP - prmStrP) > prmLimit)
        {
            break;
        }
        result = static_cast<size_type>(hitP - prmStrP);
        fromP = MbsInc(hitP);
    }
    return result;
}

// A position equal to the length passes the assertions in the searches but has nothing behind it
// to find, so it is refused here.
bool ForwardPosOk(size_type prmPos, size_type prmLen)
{
    return prmPos != WQNPOS && prmPos < prmLen;
}
} // namespace

void WQThrowOutOfRange()
{
    throw std::out_of_range("out of range error");
}

void WQThrowLengthError()
{
    throw std::length_error("length error");
}

// ---------------------------------------------------------------------------------------------
// Searches

size_type WQString::Find(const char* prmTextP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    const size_type len = std::strlen(str);
    if (len == 0 || IsEmptyText(prmTextP) || !ForwardPosOk(prmPos, len))
    {
        return WQNPOS;
    }
    const char* hitP = MbsStr(str + prmPos, prmTextP);
    // The offset counts from the start of the string, not from prmPos: finding "b" in "abab" from
    // 2 gives 3.
    return hitP != nullptr ? static_cast<size_type>(hitP - str) : WQNPOS;
}

size_type WQString::Find(char prmChar, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    const size_type len = std::strlen(str);
    // A zero character is turned away because MbsChr would report the terminator as a match.
    if (len == 0 || prmChar == '\0' || !ForwardPosOk(prmPos, len))
    {
        return WQNPOS;
    }
    const char* hitP = MbsChr(str + prmPos, prmChar);
    return hitP != nullptr ? static_cast<size_type>(hitP - str) : WQNPOS;
}

size_type WQString::FindLast(const char* prmTextP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    if (*str == '\0' || IsEmptyText(prmTextP))
    {
        return WQNPOS;
    }
    // prmPos limits where a match may begin; the match itself may extend beyond it. WQNPOS is the
    // largest value and so sets no limit.
    return LastMatch(str, prmPos, [prmTextP](const char* prmFromP) { return MbsStr(prmFromP, prmTextP); });
}

size_type WQString::FindLast(char prmChar, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    if (*str == '\0' || prmChar == '\0')
    {
        return WQNPOS;
    }
    return LastMatch(str, prmPos, [prmChar](const char* prmFromP) { return MbsChr(prmFromP, prmChar); });
}

size_type WQString::FindFirstOf(const char* prmSetP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    return FirstOf(str, std::strlen(str), prmSetP, prmPos, true);
}

size_type WQString::FindFirstNotOf(const char* prmSetP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    return FirstOf(str, std::strlen(str), prmSetP, prmPos, false);
}

size_type WQString::FindLastOf(const char* prmSetP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    return LastOf(str, std::strlen(str), prmSetP, prmPos, true);
}

size_type WQString::FindLastNotOf(const char* prmSetP, size_type prmPos) const
{
    const char* str = c_str();
    WQASSERT(prmPos == WQNPOS || prmPos <= strlen(str));
    return LastOf(str, std::strlen(str), prmSetP, prmPos, false);
}

// ---------------------------------------------------------------------------------------------
// Case, trimming, equality

void WQString::ToUpper()
{
    if (!empty())
    {
        MbsUpr(&(*this)[0]);
    }
}

void WQString::ToLower()
{
    if (!empty())
    {
        MbsLwr(&(*this)[0]);
    }
}

WQString& WQString::TrimLeft(const char* prmSetP, size_type prmPos)
{
    WQASSERT(prmPos == 0 || prmPos <= Len());
    // Unlike in TrimRight, WQNPOS is simply a position past the end here and leaves the string
    // unchanged.
    if (prmPos > Len() || IsEmptyText(prmSetP))
    {
        return *this;
    }
    const char* str = c_str();
    const size_type k = FirstOf(str, std::strlen(str), prmSetP, prmPos, false);
    // No character to keep from prmPos onwards, which includes prmPos equal to the length, empties
    // the whole string.
    if (k == WQNPOS)
    {
        clear();
    }
    else if (k > 0)
    {
        // Erasing starts at 0, so text in front of prmPos goes as well: trimming " " from position
        // 2 turns "ab  cd" into "cd".
        erase(0, k);
    }
    return *this;
}

WQString& WQString::TrimRight(const char* prmSetP, size_type prmPos)
{
    WQASSERT(prmPos == WQNPOS || prmPos <= Len());
    if ((prmPos != WQNPOS && prmPos > Len()) || IsEmptyText(prmSetP))
    {
        return *this;
    }
    const char* str = c_str();
    const size_type len = std::strlen(str);
    // Looks for the last character to keep that starts at or before prmPos. Everything behind it
    // is dropped: trimming " " with limit 3 turns "ab  cd" into "ab".
    const size_type k = LastOf(str, len, prmSetP, prmPos, false);
    if (k == WQNPOS)
    {
        clear();
        return *this;
    }
    // Keep the whole of the last kept character, which may be several bytes long.
    const size_type end = k + CharLen(str + k, len - k);
    if (end < Len())
    {
        erase(end);
    }
    return *this;
}

bool WQString::IsEqual(const char* prmTextP, bool prmIgnoreCase) const
{
    // Null equals nothing, not even an empty string. The check also keeps null away from MbsICmp,
    // which reads its arguments unchecked.
    if (prmTextP == nullptr)
    {
        return false;
    }
    if (prmIgnoreCase)
    {
        return MbsICmp(prmTextP, c_str()) == 0;
    }
    return compare(prmTextP) == 0;
}

std::ostream& operator<<(std::ostream& prmStream, const WQString& prmText)
{
    // Going through c_str() ends the output at the first zero byte.
    return prmStream << prmText.c_str();
}

// ---------------------------------------------------------------------------------------------
// Stream

WQStringBuf::int_type WQStringBuf::overflow(int_type prmChar)
{
    // An eof argument carries no character to store; not_eof yields a value that reports success
    // rather than failure.
    if (traits_type::eq_int_type(prmChar, traits_type::eof()))
    {
        return traits_type::not_eof(prmChar);
    }
    text_.push_back(traits_type::to_char_type(prmChar));
    return prmChar;
}

std::streamsize WQStringBuf::xsputn(const char* prmTextP, std::streamsize prmCount)
{
    // A zero or negative count stores nothing; the check keeps a negative one from becoming a huge
    // size in the cast.
    if (prmCount > 0)
    {
        text_.append(prmTextP, static_cast<std::size_t>(prmCount));
    }
    return prmCount;
}

std::ostream& WQEnds(std::ostream& prmStream)
{
    prmStream.put('\0');
    return prmStream;
}

// ---------------------------------------------------------------------------------------------
// Character-aware helpers

const char* MbsInc(const char* prmTextP)
{
    return prmTextP + CharLenAt(prmTextP);
}

char* MbsInc(char* prmTextP)
{
    return prmTextP + CharLenAt(prmTextP);
}

const char* MbsStr(const char* prmTextP, const char* prmPatternP)
{
    if (prmTextP == nullptr || prmPatternP == nullptr)
    {
        return nullptr;
    }
    if (!IsMultiByteLocale())
    {
        return std::strstr(prmTextP, prmPatternP);
    }
    // An empty pattern matches at once, as it does with strstr in the other branch.
    if (*prmPatternP == '\0')
    {
        return prmTextP;
    }
    const std::size_t patternLength = std::strlen(prmPatternP);
    // Tries the pattern only where a character starts, so it cannot match the trailing byte of a
    // longer one. In Shift-JIS, a backslash (0x5C) is not found inside the character 0x83 0x5C.
    for (const char* p = prmTextP; *p != '\0'; p = MbsInc(p))
    {
        if (std::strncmp(p, prmPatternP, patternLength) == 0)
        {
            return p;
        }
    }
    return nullptr;
}

const char* MbsChr(const char* prmTextP, char prmByte)
{
    if (prmTextP == nullptr)
    {
        return nullptr;
    }
    if (!IsMultiByteLocale())
    {
        return std::strchr(prmTextP, prmByte);
    }
    const char* p = prmTextP;
    for (; *p != '\0'; p = MbsInc(p))
    {
        if (*p == prmByte)
        {
            return p;
        }
    }
    // As with strchr, searching for zero yields the terminator, where p stands after the loop.
    return prmByte == '\0' ? p : nullptr;
}

namespace
{
int UpperByte(char prmChar)
{
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    return std::toupper(static_cast<unsigned char>(prmChar));
}
int LowerByte(char prmChar)
{
    return std::tolower(static_cast<unsigned char>(prmChar));
}
} // namespace

// Only the sign of the result or its being zero matters. Both pointers must be non-null and
// zero-terminated.
int MbsICmp(const char* prmLeftP, const char* prmRightP)
{
    if (!IsMultiByteLocale())
    {
        for (;; ++prmLeftP, ++prmRightP)
        {
            const int left = UpperByte(*prmLeftP);
            const int right = UpperByte(*prmRightP);
            if (left != right)
            {
                return left - right;
            }
            // Both bytes are equal here, so a zero means that both texts ended together.
            if (left == 0)
            {
                return 0;
            }
        }
    }
    while (*prmLeftP != '\0' && *prmRightP != '\0')
    {
        const std::size_t leftLength = CharLenAt(prmLeftP);
        const std::size_t rightLength = CharLenAt(prmRightP);
        int difference = 0;
        if (leftLength == 1 && rightLength == 1)
        {
            difference = UpperByte(*prmLeftP) - UpperByte(*prmRightP);
        }
        else if (leftLength == rightLength)
        {
            // Characters of several bytes are compared exactly, without folding case.
            difference = std::memcmp(prmLeftP, prmRightP, leftLength);
        }
        else
        {
            difference = static_cast<unsigned char>(*prmLeftP) - static_cast<unsigned char>(*prmRightP);
            if (difference == 0)
            {
                // Falls back on the length so that characters of different lengths never count as
                // equal.
                difference = static_cast<int>(leftLength) - static_cast<int>(rightLength);
            }
        }
        if (difference != 0)
        {
            return difference;
        }
        prmLeftP += leftLength;
        prmRightP += rightLength;
    }
    // At least one text has ended: equal texts give 0, and a text that is a prefix of the other
    // sorts first, as "ab" against "abc" gives 0 - 99.
    return static_cast<unsigned char>(*prmLeftP) - static_cast<unsigned char>(*prmRightP);
}

namespace
{
// Maps every byte in a single-byte locale, the first byte of every character in a multibyte one.
template <typename MapFunction> char* MapCase(char* prmTextP, MapFunction prmMap)
{
    if (prmTextP == nullptr)
    {
        return nullptr;
    }
    // Works in place and keeps the length in bytes; MbsInc steps over trailing bytes so that they
    // are not mapped as letters.
    for (char* p = prmTextP; *p != '\0'; p = MbsInc(p))
    {
        *p = static_cast<char>(prmMap(*p));
    }
    return prmTextP;
}
} // namespace

char* MbsUpr(char* prmTextP)
{
    return MapCase(prmTextP, UpperByte);
}

char* MbsLwr(char* prmTextP)
{
    return MapCase(prmTextP, LowerByte);
}

// The destination needs room for prmCount + 1 bytes. All of them are written: the copied text,
// then zeros up to and including the terminator.
char* MbsNCopy(char* prmDestinationP, const char* prmSourceP, std::size_t prmCount)
{
    if (prmDestinationP == nullptr)
    {
        return nullptr;
    }
    if (prmSourceP == nullptr)
    {
        prmSourceP = "";
    }
    if (!IsMultiByteLocale())
    {
        std::strncpy(prmDestinationP, prmSourceP, prmCount);
        // strncpy adds no terminator when the source fills all prmCount bytes.
        prmDestinationP[prmCount] = '\0';
        return prmDestinationP;
    }
    const std::size_t sourceLength = std::strlen(prmSourceP);
    std::size_t copied = 0;
    while (copied < sourceLength)
    {
        const std::size_t length = CharLen(prmSourceP + copied, sourceLength - copied);
        // Stops before a character that would not fit whole. With prmCount 4, three single bytes
        // and then a two-byte character copy only 3 bytes, as 3 + 2 > 4.
        if (copied + length > prmCount)
        {
            break;
        }
        std::memcpy(prmDestinationP + copied, prmSourceP + copied, length);
        copied += length;
    }
    // copied never exceeds prmCount, so the subtraction cannot wrap; the zero padding matches what
    // strncpy does in the other branch.
    std::memset(prmDestinationP + copied, 0, prmCount - copied);
    prmDestinationP[prmCount] = '\0';
    return prmDestinationP;
}
