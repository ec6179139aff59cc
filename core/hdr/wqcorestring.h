// WQString: the text type of the whole system. A standard byte string with character-aware searches
// that answer WQNPOS when nothing is found, in-place case conversion, trimming by a character set and
// equality with optional case folding. Characters are bytes of the current multibyte code page: one
// byte each in a single-byte locale, otherwise as long as the C library's mblen says.
//
// The additions treat the string as zero-terminated text: they work on c_str() and stop at the first
// zero byte.
#pragma once

#include "wqcoreassert.h"

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

// The no-position value: all bits set, equal to std::string::npos.
constexpr std::string::size_type WQNPOS = std::string::npos;

// The standard string errors with this system's texts: std::out_of_range "out of range error" for a
// position beyond the length, std::length_error "length error" for a length that cannot be held.
[[noreturn]] void WQThrowOutOfRange();
[[noreturn]] void WQThrowLengthError();

class WQString : public std::string
{
public:
    WQString() = default;
    WQString(const char* prmTextP) : std::string(prmTextP != nullptr ? prmTextP : "") {}
    WQString(const char* prmTextP, size_type prmCount) : std::string(prmTextP, prmCount) {}
    WQString(size_type prmCount, char prmChar) : std::string(CheckedLength(prmCount), prmChar) {}
    WQString(const std::string& prmOther) : std::string(prmOther) {}
    WQString(std::string&& prmOther) noexcept : std::string(std::move(prmOther)) {}
    WQString(const WQString&) = default;
    WQString(WQString&&) noexcept = default;
    ~WQString() = default;

    WQString& operator=(const WQString&) = default;
    WQString& operator=(WQString&&) noexcept = default;
    WQString& operator=(const std::string& prmOther)
    {
        std::string::operator=(prmOther);
        return *this;
    }
    WQString& operator=(const char* prmTextP)
    {
        std::string::assign(prmTextP != nullptr ? prmTextP : "");
        return *this;
    }
    WQString& operator=(char prmChar)
    {
        std::string::operator=(prmChar);
        return *this;
    }

    WQString& operator+=(const std::string& prmText)
    {
        append(prmText);
        return *this;
    }
    WQString& operator+=(const char* prmTextP)
    {
        if (prmTextP != nullptr)
        {
            append(prmTextP);
        }
        return *this;
    }
    WQString& operator+=(char prmChar)
    {
        push_back(prmChar);
        return *this;
    }

    size_type Length() const { return size(); }
    size_type Len() const { return size(); }

    // Out-of-range error when prmPos > Len().
    WQString SubString(size_type prmPos, size_type prmCount = WQNPOS) const
    {
        return WQString(substr(prmPos, prmCount));
    }

    // The standard operations that check a position or a length, raising the errors above.
    std::string substr(size_type prmPos = 0, size_type prmCount = WQNPOS) const
    {
        CheckPosition(prmPos);
        return std::string::substr(prmPos, prmCount);
    }
    using std::string::erase;
    WQString& erase(size_type prmPos = 0, size_type prmCount = WQNPOS)
    {
        CheckPosition(prmPos);
        std::string::erase(prmPos, prmCount);
        return *this;
    }
    reference at(size_type prmPos)
    {
        if (prmPos >= size())
        {
            WQThrowOutOfRange();
        }
        return (*this)[prmPos];
    }
    const_reference at(size_type prmPos) const
    {
        if (prmPos >= size())
        {
            WQThrowOutOfRange();
        }
        return (*this)[prmPos];
    }
    void reserve(size_type prmCount = 0) { std::string::reserve(CheckedLength(prmCount)); }
    void resize(size_type prmCount) { std::string::resize(CheckedLength(prmCount)); }
    void resize(size_type prmCount, char prmChar) { std::string::resize(CheckedLength(prmCount), prmChar); }

    size_type Find(const char* prmTextP, size_type prmPos = 0) const;
    size_type Find(const WQString& prmText, size_type prmPos = 0) const
    {
        return Find(prmText.c_str(), prmPos);
    }
    size_type Find(char prmChar, size_type prmPos = 0) const;

    // prmPos is a limit: the last match that begins at or before it. Overlapping matches count.
    size_type FindLast(const char* prmTextP, size_type prmPos = WQNPOS) const;
    size_type FindLast(const WQString& prmText, size_type prmPos = WQNPOS) const
    {
        return FindLast(prmText.c_str(), prmPos);
    }
    size_type FindLast(char prmChar, size_type prmPos = WQNPOS) const;

    // Sets hold single-byte characters; a multi-byte character is never "in" a set.
    size_type FindFirstOf(const char* prmSetP, size_type prmPos = 0) const;
    size_type FindFirstOf(const WQString& prmSet, size_type prmPos = 0) const
    {
        return FindFirstOf(prmSet.c_str(), prmPos);
    }
    size_type FindFirstNotOf(const char* prmSetP, size_type prmPos = 0) const;
    size_type FindFirstNotOf(const WQString& prmSet, size_type prmPos = 0) const
    {
        return FindFirstNotOf(prmSet.c_str(), prmPos);
    }
    size_type FindLastOf(const char* prmSetP, size_type prmPos = WQNPOS) const;
    size_type FindLastOf(const WQString& prmSet, size_type prmPos = WQNPOS) const
    {
        return FindLastOf(prmSet.c_str(), prmPos);
    }
    size_type FindLastNotOf(const char* prmSetP, size_type prmPos = WQNPOS) const;
    size_type FindLastNotOf(const WQString& prmSet, size_type prmPos = WQNPOS) const
    {
        return FindLastNotOf(prmSet.c_str(), prmPos);
    }

    void ToUpper();
    void ToLower();

    // Removes the leading characters that are in the set, starting at prmPos (the bytes before
    // prmPos go too). An empty or null set removes nothing.
    WQString& TrimLeft(const char* prmSetP, size_type prmPos = 0);
    WQString& TrimLeft(const WQString& prmSet, size_type prmPos = 0)
    {
        return TrimLeft(prmSet.c_str(), prmPos);
    }
    // Removes the trailing characters that are in the set, looking no further than prmPos (the
    // bytes after prmPos go too). An empty or null set removes nothing.
    WQString& TrimRight(const char* prmSetP, size_type prmPos = WQNPOS);
    WQString& TrimRight(const WQString& prmSet, size_type prmPos = WQNPOS)
    {
        return TrimRight(prmSet.c_str(), prmPos);
    }

    bool IsEqual(const char* prmTextP, bool prmIgnoreCase = false) const;
    bool IsEqual(const WQString& prmText, bool prmIgnoreCase = false) const
    {
        return IsEqual(prmText.c_str(), prmIgnoreCase);
    }

private:
    void CheckPosition(size_type prmPos) const
    {
        if (prmPos > size())
        {
            WQThrowOutOfRange();
        }
    }
    static size_type CheckedLength(size_type prmCount)
    {
        if (prmCount > std::string().max_size())
        {
            WQThrowLengthError();
        }
        return prmCount;
    }
};

inline WQString operator+(const WQString& prmLeft, const WQString& prmRight)
{
    WQString result(prmLeft);
    result += prmRight;
    return result;
}
inline WQString operator+(const WQString& prmLeft, const char* prmRightP)
{
    WQString result(prmLeft);
    if (prmRightP != nullptr)
    {
        result += prmRightP;
    }
    return result;
}
inline WQString operator+(const char* prmLeftP, const WQString& prmRight)
{
    WQString result(prmLeftP);
    result += prmRight;
    return result;
}
inline WQString operator+(const WQString& prmLeft, char prmRight)
{
    WQString result(prmLeft);
    result += prmRight;
    return result;
}
inline WQString operator+(const WQString& prmLeft, const std::string& prmRight)
{
    WQString result(prmLeft);
    result += prmRight;
    return result;
}

inline bool operator==(const WQString& prmLeft, const char* prmRightP)
{
    return prmLeft.IsEqual(prmRightP);
}
inline bool operator!=(const WQString& prmLeft, const char* prmRightP)
{
    return !prmLeft.IsEqual(prmRightP);
}
inline bool operator==(const char* prmLeftP, const WQString& prmRight)
{
    return prmRight.IsEqual(prmLeftP);
}
inline bool operator!=(const char* prmLeftP, const WQString& prmRight)
{
    return !prmRight.IsEqual(prmLeftP);
}
inline bool operator==(const WQString& prmLeft, const WQString& prmRight)
{
    return static_cast<const std::string&>(prmLeft) == static_cast<const std::string&>(prmRight);
}
inline bool operator!=(const WQString& prmLeft, const WQString& prmRight)
{
    return !(prmLeft == prmRight);
}
// With a standard string on either side, compared as byte strings. Without these the standard
// library's comparison and the one above are equally good matches for some compilers.
inline bool operator==(const WQString& prmLeft, const std::string& prmRight)
{
    return static_cast<const std::string&>(prmLeft) == prmRight;
}
inline bool operator!=(const WQString& prmLeft, const std::string& prmRight)
{
    return !(prmLeft == prmRight);
}
inline bool operator==(const std::string& prmLeft, const WQString& prmRight)
{
    return prmRight == prmLeft;
}
inline bool operator!=(const std::string& prmLeft, const WQString& prmRight)
{
    return !(prmRight == prmLeft);
}
inline bool operator<(const WQString& prmLeft, const WQString& prmRight)
{
    return static_cast<const std::string&>(prmLeft) < static_cast<const std::string&>(prmRight);
}

// Writes the characters up to the first zero byte, nothing else.
std::ostream& operator<<(std::ostream& prmStream, const WQString& prmText);

// Stream buffer that appends every character written to it to its own WQString at once; it has no
// put area. Reading always reports end of stream; flushing does nothing.
class WQStringBuf : public std::streambuf
{
public:
    WQStringBuf() = default;
    WQString& str() { return text_; }
    const WQString& str() const { return text_; }

protected:
    int_type overflow(int_type prmChar) override;
    std::streamsize xsputn(const char* prmTextP, std::streamsize prmCount) override;
    int sync() override { return 0; }

private:
    WQString text_;
};

namespace wqcore_detail
{
// Holds the buffer so that it is constructed before the stream that uses it.
struct WQStringBufHolder
{
    WQStringBuf buf_;
};
} // namespace wqcore_detail

// Output text stream that collects what is written to it in a WQString.
class WQStringStream : private wqcore_detail::WQStringBufHolder, public std::ostream
{
public:
    WQStringStream() : std::ostream(&buf_) {}
    WQStringStream(const WQStringStream&) = delete;
    WQStringStream& operator=(const WQStringStream&) = delete;

    // The collected text, valid while the stream lives.
    WQString& str() { return buf_.str(); }
    const WQString& str() const { return buf_.str(); }
};

// End-of-text manipulator: appends one zero byte, so that c_str() of the collected string shows
// exactly the text written before it.
std::ostream& WQEnds(std::ostream& prmStream);

// Character-aware helpers on zero-terminated text. In a single-byte locale each behaves like the C
// library function of the same purpose.
const char* MbsInc(const char* prmTextP);
char* MbsInc(char* prmTextP);
const char* MbsStr(const char* prmTextP, const char* prmPatternP);
const char* MbsChr(const char* prmTextP, char prmByte);
int MbsICmp(const char* prmLeftP, const char* prmRightP);
char* MbsUpr(char* prmTextP);
char* MbsLwr(char* prmTextP);
// Copies whole characters within prmCount bytes, fills the rest of the prmCount bytes with zero
// bytes and sets the byte at offset prmCount to zero: the destination needs prmCount + 1 bytes.
char* MbsNCopy(char* prmDestinationP, const char* prmSourceP, std::size_t prmCount);

// A text as one field of a tab-separated line: tab, line feed, carriage return and backslash are
// written as \t, \n, \r and \\, every other byte as it is.
std::string WQEscapeField(const std::string& prmText);
// The same field of the prmSize bytes at prmTextP, appended to prmOut.
void WQAppendEscapedField(std::string& prmOut, const char* prmTextP, std::size_t prmSize);
// The text of such a field: \t, \n and \r stand for their characters, a backslash before any other
// character for that character, and a backslash that ends the field for itself.
std::string WQUnescapeField(const std::string& prmField);
