// WQString searches and trims at their limits, from tables of cases, and the escaping of fields.
#include "wqcoredebug.h"
#include "wqcorestring.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace
{
// Runs WQString and its multibyte helpers through gtest, mostly from tables whose rows hold input,
// position and expected result. An Op value names the search of a row and RunSearch turns it into
// the member call, so the parameterized test and the locale test share one dispatcher. Locale
// tests change the C locale of the whole process, which the fixture's TearDown puts back to "C".
// Precondition tests set environment variables through an EnvironmentGuard that must live as long
// as the calls under test. Assertions are counted as a difference, because the counter keeps
// running across tests.
enum class Op
{
    Find,
    FindChar,
    FindLast,
    FindLastChar,
    FirstOf,
    FirstNotOf,
    LastOf,
    LastNotOf
};

struct SearchCase
{
    const char* text;
    Op op;
    const char* arg; // pattern or set; for the character searches its first byte
    // The first index examined by a forward search, the last one by a backward search. A backward
    // row uses N to begin at the end of the text.
    std::size_t pos;
    std::size_t expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SearchCase. A
// null arg is replaced by a text because streaming a null char pointer is undefined.
void PrintTo(const SearchCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << "\"" << prmCase.text << "\" op " << static_cast<int>(prmCase.op) << " arg \""
                << (prmCase.arg != nullptr ? prmCase.arg : "(null)") << "\" pos " << prmCase.pos;
}

// The character searches read arg[0], so their rows need a non-null arg; an empty string there
// searches for the zero byte. The other searches hand arg on as it is, null included.
std::size_t RunSearch(const SearchCase& prmCase)
{
    const WQString text(prmCase.text);
    switch (prmCase.op)
    {
    case Op::Find:
        return text.Find(prmCase.arg, prmCase.pos);
    case Op::FindChar:
        return text.Find(prmCase.arg[0], prmCase.pos);
    case Op::FindLast:
        return text.FindLast(prmCase.arg, prmCase.pos);
    case Op::FindLastChar:
        return text.FindLast(prmCase.arg[0], prmCase.pos);
    case Op::FirstOf:
        return text.FindFirstOf(prmCase.arg, prmCase.pos);
    case Op::FirstNotOf:
        return text.FindFirstNotOf(prmCase.arg, prmCase.pos);
    case Op::LastOf:
        return text.FindLastOf(prmCase.arg, prmCase.pos);
    case Op::LastNotOf:
        return text.FindLastNotOf(prmCase.arg, prmCase.pos);
    }
    // Reached only with a value outside the enumerators; it gives the function a result on that
    // path too.
    return 0;
}

// Short form for the tables: as an expected value it means "not found", as a position "no limit".
constexpr std::size_t N = WQNPOS;

// For FindLast the position limits where a match starts, not where it ends: in "abab" limit 2
// gives 2 although the match runs to index 3, and limit 1 falls back to 0. A position equal to the
// length is allowed and finds nothing going forward, as Find at 4 in "abab" shows.
const SearchCase kSearchCases[] = {
    {"abab", Op::Find, "ab", 1, 2},
    {"abab", Op::Find, "ab", 0, 0},
    {"abab", Op::Find, "ab", 3, N},
    {"abab", Op::Find, "ab", 4, N},
    {"abab", Op::Find, "ab", N, N},
    {"abc", Op::Find, "abc", 0, 0},
    {"abc", Op::Find, "abcd", 0, N},
    {"abc", Op::Find, "", 0, N},
    {"abc", Op::Find, nullptr, 0, N},
    {"", Op::Find, "a", 0, N},
    {"abcabc", Op::FindChar, "c", 3, 5},
    {"abcabc", Op::FindChar, "c", 6, N},
    {"abc", Op::FindChar, "", 0, N}, // the zero byte
    {"", Op::FindChar, "a", 0, N},
    {"aaaa", Op::FindLast, "aa", N, 2},
    {"abab", Op::FindLast, "ab", 1, 0},
    {"abab", Op::FindLast, "ab", 2, 2},
    {"abab", Op::FindLast, "ab", 0, 0},
    {"abab", Op::FindLast, "x", N, N},
    {"abab", Op::FindLast, "", N, N},
    {"", Op::FindLast, "a", N, N},
    {"xab", Op::FindLast, "ab", 0, N},
    {"abcabc", Op::FindLastChar, "a", N, 3},
    {"abcabc", Op::FindLastChar, "a", 2, 0},
    {"abc", Op::FindLastChar, "", N, N},
    {"hello world", Op::FirstOf, " o", 0, 4},
    {"hello world", Op::FirstOf, " o", 5, 5},
    {"hello world", Op::FirstOf, "xyz", 0, N},
    {"hello world", Op::FirstOf, "", 0, N},
    {"hello", Op::FirstOf, "o", 5, N},
    {"", Op::FirstOf, "a", 0, N},
    {"  x ", Op::FirstNotOf, " ", 0, 2},
    {"  x ", Op::FirstNotOf, " ", 3, N},
    {"   ", Op::FirstNotOf, " ", 0, N},
    {"abc", Op::FirstNotOf, nullptr, 0, N},
    {"a,b,c", Op::LastOf, ",", N, 3},
    {"a,b,c", Op::LastOf, ",", 3, 3},
    {"a,b,c", Op::LastOf, ",", 2, 1},
    {"abcd", Op::LastOf, "d", 3, 3}, // the limit itself is examined
    {"abcd", Op::LastOf, "d", 2, N},
    {"abcd", Op::LastOf, "", N, N},
    {"abc  ", Op::LastNotOf, " ", N, 2},
    {"abc  ", Op::LastNotOf, " ", 5, 2}, // limit = length: the terminating zero is not examined
    {"abc  ", Op::LastNotOf, " ", 1, 1},
    {"   ", Op::LastNotOf, " ", N, N},
    {"", Op::LastNotOf, " ", N, N},
};

class SearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(SearchTest, FindsAtItsLimits)
{
    const SearchCase& c = GetParam();
    EXPECT_EQ(RunSearch(c), c.expected)
        << "text \"" << c.text << "\" arg \"" << (c.arg ? c.arg : "(null)") << "\" pos " << c.pos;
}

// gtest accepts only letters, digits and underscores in these names, and they must be unique, so
// the row number serves instead of the text. Index 14, for example, is the "aaaa" row; inserting a
// row shifts the names after it.
std::string CaseIndex(const ::testing::TestParamInfo<SearchCase>& prmInfo)
{
    return std::to_string(prmInfo.index);
}

INSTANTIATE_TEST_SUITE_P(Table, SearchTest, ::testing::ValuesIn(kSearchCases), CaseIndex);

TEST(WQStringSearch, StopsAtFirstZeroByte)
{
    WQString text("ab");
    // Appended as a char, the zero counts as a byte: the length is 2 + 1 + 2 = 5, while the
    // searches below see just "ab".
    text += '\0';
    text += "cd";
    EXPECT_EQ(text.Len(), 5u);
    EXPECT_EQ(text.Find("cd"), WQNPOS);
    // Index 1 is the 'b' before the zero; a search over the full length would give 4, the 'd'.
    EXPECT_EQ(text.FindLastNotOf(" "), 1u);
}

struct TrimCase
{
    const char* text;
    bool left;
    const char* set;
    // For a left trim the index where examination starts, for a right trim the last index
    // examined. With "ab  cd" and start 2, the blanks at 2 and 3 are skipped and the text from
    // index 4 is kept. With "xy  z" and limit 1, the 'y' at 1 stops the trim and what follows it
    // is cut.
    std::size_t pos;
    const char* expected;
};

const TrimCase kTrimCases[] = {
    {"   ", false, " ", N, ""},       {"  x  ", true, " ", 0, "x  "},
    {"x", false, " ", N, "x"},        {"x", true, " ", 0, "x"},
    {"xy  z", false, " ", 1, "xy"}, // characters after the limit go although z is no blank
    {"ab  ", false, " ", N, "ab"},    {"x\t \t", false, " \t", N, "x"},
    {"ab  cd", true, " ", 2, "cd"}, // the bytes before the start position go too
    {"   ", true, " ", 0, ""},        {"", true, " ", 0, ""},
    {"", false, " ", N, ""},          {"abc", false, "", N, "abc"}, // an empty or null set removes nothing
    {"abc", true, nullptr, 0, "abc"},
};

void PrintTo(const TrimCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << "\"" << prmCase.text << "\" " << (prmCase.left ? "left" : "right") << " set \""
                << (prmCase.set != nullptr ? prmCase.set : "(null)") << "\" pos " << prmCase.pos;
}

class TrimTest : public ::testing::TestWithParam<TrimCase>
{
};

TEST_P(TrimTest, TrimsWithLimits)
{
    const TrimCase& c = GetParam();
    WQString text(c.text);
    WQString& result = c.left ? text.TrimLeft(c.set, c.pos) : text.TrimRight(c.set, c.pos);
    // Compares addresses: a trim changes the text in place and returns the object itself, so calls
    // can be chained.
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, c.expected) << "text \"" << c.text << "\"";
}

std::string TrimIndex(const ::testing::TestParamInfo<TrimCase>& prmInfo)
{
    return std::to_string(prmInfo.index);
}

INSTANTIATE_TEST_SUITE_P(Table, TrimTest, ::testing::ValuesIn(kTrimCases), TrimIndex);

TEST(WQString, BlankTrimOfBothEnds)
{
    WQString value("  a b  ");
    // After this the text is "a b  "; the right trim then stops at 'b', so the inner blank stays.
    value.TrimLeft(" ", 0);
    value.TrimRight(" ", WQNPOS);
    EXPECT_EQ(value, "a b");
}

TEST(WQString, EqualityAndCase)
{
    // The second argument set to true ignores case; left out, as in the next check, case counts.
    EXPECT_TRUE(WQString("XYZ").IsEqual("xyz", true));
    EXPECT_FALSE(WQString("XYZ").IsEqual("xyz"));
    EXPECT_FALSE(WQString("abc").IsEqual("abcd", true));
    // The cast selects the const char* overload; a null pointer compares unequal to a non-empty
    // text.
    EXPECT_FALSE(WQString("abc").IsEqual(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(WQString("abc") == "abc");
    EXPECT_TRUE(WQString("abc") != "abd");
    EXPECT_TRUE(WQString("ab") < WQString("abc"));

    WQString text("Hello, World 1");
    text.ToUpper();
    EXPECT_EQ(text, "HELLO, WORLD 1");
    text.ToLower();
    EXPECT_EQ(text, "hello, world 1");
}

TEST(WQString, ConstructionAndStandardOperations)
{
    const WQString empty("");
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_STREQ(WQString(static_cast<const char*>(nullptr)).c_str(), "");

    const WQString hello("hello");
    EXPECT_EQ(hello.SubString(1, 3), "ell");
    EXPECT_EQ(hello.SubString(2), "llo");
    // A start equal to the length is valid and gives an empty text; one further raises
    // out_of_range.
    EXPECT_EQ(hello.SubString(5), "");
    EXPECT_THROW(hello.SubString(6), std::out_of_range);

    const WQString joined = hello + " " + WQString("world") + '!';
    EXPECT_EQ(joined, "hello world!");
}

// The text of the error of type Error that the operation raises.
template <class Error, class Operation> std::string ErrorText(Operation prmOperation)
{
    try
    {
        prmOperation();
    }
    catch (const Error& e)
    {
        // The text is copied into the returned string, because the exception object ends with the
        // handler. An exception of another type is not caught here and fails the test.
        return e.what();
    }
    // This text matches none of the expected messages, so an operation that raises nothing fails
    // its comparison.
    return "nothing raised";
}

// The standard errors carry this system's texts, not the C++ library's.
TEST(WQString, StandardErrorsCarryTheirTexts)
{
    WQString text("hello");
    // Calls through this reference pick the const overload of at(), which is checked separately
    // from the non-const one.
    const WQString& constText = text;
    const auto outOfRange = [](auto prmOperation) { return ErrorText<std::out_of_range>(prmOperation); };
    EXPECT_EQ(outOfRange([&] { (void)text.SubString(6); }), "out of range error");
    EXPECT_EQ(outOfRange([&] { (void)text.substr(6); }), "out of range error");
    EXPECT_EQ(outOfRange([&] { text.erase(6, 1); }), "out of range error");
    EXPECT_EQ(outOfRange([&] { (void)text.at(5); }), "out of range error");
    EXPECT_EQ(outOfRange([&] { (void)constText.at(5); }), "out of range error");

    const auto lengthError = [](auto prmOperation) { return ErrorText<std::length_error>(prmOperation); };
    // The failing calls must leave the text as it was: the checks at the end of this test still
    // start from "hello".
    EXPECT_EQ(lengthError([&] { text.reserve(WQNPOS); }), "length error");
    EXPECT_EQ(lengthError([&] { text.resize(WQNPOS); }), "length error");
    EXPECT_EQ(lengthError([&] { text.resize(WQNPOS - 1, 'x'); }), "length error");
    EXPECT_EQ(lengthError([] { WQString tooLong(WQNPOS, 'x'); }), "length error");

    // The positions at the limits still work, and the iterator form of erase is kept.
    EXPECT_EQ(text.substr(5), "");
    EXPECT_EQ(text.at(4), 'o');
    // Erasing from the length on removes nothing. The iterator form then drops the 'h', and
    // erase(1, 2) takes "ll" out of "ello", leaving "eo".
    text.erase(5);
    text.erase(text.begin());
    EXPECT_EQ(text, "ello");
    EXPECT_EQ(text.erase(1, 2), "eo");
}

TEST(WQStringStream, EndOfTextManipulatorAppendsOneZeroByte)
{
    WQStringStream stream;
    stream << "Message #" << 7 << WQEnds;
    const WQString& text = stream.str();
    // Ten characters plus the zero byte. The ASSERT ends the test on another size, so memcmp does
    // not read past a shorter text.
    ASSERT_EQ(text.size(), 11u);
    EXPECT_EQ(std::memcmp(text.data(), "Message #7\0", 11), 0);
    EXPECT_STREQ(text.c_str(), "Message #7");

    // Writing a WQString writes its characters up to the first zero byte only.
    std::ostringstream out;
    out << text;
    EXPECT_EQ(out.str(), "Message #7");
}

TEST(WQStringStream, CollectsEverythingAtOnce)
{
    WQStringStream stream;
    stream << WQString("a") << 'b' << -12 << std::endl;
    EXPECT_EQ(stream.str(), "ab-12\n");
    EXPECT_TRUE(stream.good());
}

// ---------------------------------------------------------------------------------------------
// Multibyte behaviour: the same cases under the C locale and under C.UTF-8.

class LocaleTest : public ::testing::Test
{
protected:
    // setlocale returns null if the locale is not installed; the check then reports that as the
    // cause of the failure.
    void UseUtf8() { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr) << "C.UTF-8 locale missing"; }
    // The locale belongs to the process, so without this reset later tests would run under UTF-8.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// "é" is C3 A9, "€" is E2 82 AC.
struct LocaleCase
{
    const char* text;
    Op op;
    const char* arg;
    std::size_t pos;
    std::size_t expectedSingleByte;
    std::size_t expectedUtf8;
};

// Results are byte offsets in both locales: 'x' after the three-byte € is at 3 either way. "\xA9"
// and "b" are separate literals because a hex escape takes in any hex digit that follows, and b is
// one. In that row the C locale matches at byte 1, while UTF-8 tries only offsets 0 and 2 and
// finds nothing.
const LocaleCase kLocaleCases[] = {
    {"\xC3\xA9", Op::FindChar, "\xA9", 0, 1, N}, // a trailing byte never matches
    {"\xC3\xA9"
     "b",
     Op::Find,
     "\xA9"
     "b",
     0, 1, N}, // matches start at character boundaries
    {"\xC3\xA9\xC3\xA9", Op::FindLastChar, "\xA9", N, 3, N},
    {"a\xC3\xA9", Op::FirstOf, "\xC3", 0, 1, N},         // a multi-byte character is never in a set
    {"a\xC3\xA9", Op::FirstNotOf, "a\xC3\xA9", 0, N, 1}, // ...and always "not of" it
    {"\xC3\xA9 ", Op::LastNotOf, " \xA9", N, 0, 0},
    {"\xE2\x82\xAC"
     "x",
     Op::LastOf, "\xAC", N, 2, N},
    {"\xE2\x82\xAC"
     "x",
     Op::Find, "x", 0, 3, 3},
};

TEST_F(LocaleTest, SearchesStepByCharacter)
{
    for (const LocaleCase& c : kLocaleCases)
    {
        const SearchCase single{c.text, c.op, c.arg, c.pos, c.expectedSingleByte};
        // Set on each pass, since the previous pass ended in UTF-8. The locale has to be in place
        // before RunSearch, which builds the text and searches it in one call.
        std::setlocale(LC_ALL, "C");
        EXPECT_EQ(RunSearch(single), c.expectedSingleByte) << "C locale, text " << c.text;
        UseUtf8();
        EXPECT_EQ(RunSearch(single), c.expectedUtf8) << "UTF-8 locale, text " << c.text;
    }
}

TEST_F(LocaleTest, TrimRightKeepsWholeLastCharacter)
{
    UseUtf8();
    WQString text("x\xC3\xA9  ");
    text.TrimRight(" ");
    EXPECT_EQ(text, "x\xC3\xA9");
    WQString accent("\xC3\xA9");
    // The set holds only the trailing byte of é. A trim by single bytes would remove it and leave
    // a lone C3.
    accent.TrimRight("\xA9");
    EXPECT_EQ(accent, "\xC3\xA9");
}

TEST_F(LocaleTest, CaseChangesLeaveMultiByteCharactersAlone)
{
    UseUtf8();
    WQString text("a\xC3\xA9z");
    text.ToUpper();
    EXPECT_EQ(text, "A\xC3\xA9Z");
    EXPECT_TRUE(WQString("\xC3\xA9"
                         "A")
                    .IsEqual("\xC3\xA9"
                             "a",
                             true));
    EXPECT_FALSE(WQString("\xC3\xA9").IsEqual("\xC3\x89", true)); // é and É differ byte-wise
    EXPECT_LT(MbsICmp("a", "ab"), 0);
    // The lead byte C3 must count as 195 to sort above 'a' (97); as a signed char it would be
    // negative and sort below.
    EXPECT_GT(MbsICmp("\xC3\xA9", "a"), 0);
}

TEST_F(LocaleTest, MbsIncStepsOverWholeCharacters)
{
    const char* text = "\xE2\x82\xAC"
                       "a";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(MbsInc(text), text + 1);
    UseUtf8();
    EXPECT_EQ(MbsInc(text), text + 3);
    EXPECT_EQ(MbsInc(text + 3), text + 4);
    const char* broken = "\xE2"
                         "a"; // an invalid sequence counts as one byte
    // E2 opens a three-byte sequence, but 'a' cannot continue one. Stepping by one byte keeps a
    // loop over such text moving and does not skip the 'a'.
    EXPECT_EQ(MbsInc(broken), broken + 1);
}

struct CopyCase
{
    // The most bytes of text to copy. The destination needs n + 1 bytes, as the result is padded
    // with zeros through index n.
    std::size_t n;
    const char* expected; // n + 1 bytes
};

TEST_F(LocaleTest, MbsNCopyNeverCutsACharacter)
{
    const char* source = "a\xC3\xA9\xE2\x82\xAC"; // a é €: 6 bytes
    // With n = 5, "a" and é take 3 bytes; € needs 3 more and only 2 are left, so it is dropped and
    // zeros fill the rest.
    const CopyCase utf8Cases[] = {
        {6, "a\xC3\xA9\xE2\x82\xAC\0"},
        {5, "a\xC3\xA9\0\0\0"},
        {4, "a\xC3\xA9\0\0"},
        {2, "a\0\0"},
        {0, "\0"},
        {8, "a\xC3\xA9\xE2\x82\xAC\0\0\0"},
    };
    UseUtf8();
    for (const CopyCase& c : utf8Cases)
    {
        char destination[16];
        // The 'X' filling shows both a missing zero in the padding and a write past index n. The
        // largest n is 8, so the byte checked at n + 1 = 9 lies inside the 16.
        std::memset(destination, 'X', sizeof(destination));
        EXPECT_EQ(MbsNCopy(destination, source, c.n), destination);
        EXPECT_EQ(std::memcmp(destination, c.expected, c.n + 1), 0) << "n = " << c.n;
        EXPECT_EQ(destination[c.n + 1], 'X') << "n = " << c.n; // nothing beyond n + 1 bytes
    }

    std::setlocale(LC_ALL, "C");
    char destination[16];
    std::memset(destination, 'X', sizeof(destination));
    // In the C locale each byte is a character, so the copy takes the first byte of é alone.
    MbsNCopy(destination, source, 2);
    EXPECT_EQ(std::memcmp(destination, "a\xC3\0", 3), 0);
}

// ---------------------------------------------------------------------------------------------
// Broken position preconditions

TEST(WQStringPrecondition, RaisesInProduction)
{
    // A null value unsets the variable. In this state a broken precondition raises WQException.
    EnvironmentGuard env({{"WQDEVENV", nullptr}});
    const WQString text("abc");
    try
    {
        (void)text.Find("a", 4);
        FAIL() << "no exception";
    }
    catch (const WQException& e)
    {
        // The message quotes the source text of the condition, so rewording that condition or
        // renaming its parameter changes this expectation.
        EXPECT_STREQ(e.what(), "Assertion failed: \"prmPos == WQNPOS || prmPos <= strlen(str)\"");
    }
    WQString trimmed("abc");
    EXPECT_THROW(trimmed.TrimRight(" ", 4), WQException);
    EXPECT_THROW(trimmed.TrimLeft(" ", 4), WQException);
    // The position is checked before anything is removed, so the text is unchanged after both
    // exceptions.
    EXPECT_EQ(trimmed, "abc");
}

TEST(WQStringPrecondition, StaysInsideTheStringWhenTheReportReturns)
{
    // With these two variables set, a failed assertion is counted and returns, and the call goes
    // on with its own handling of the position.
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
    const std::int32_t before = WQGetAssertionCount();
    WQString text("a b");
    EXPECT_EQ(text.Find("b", 100), WQNPOS);
    EXPECT_EQ(text.Find('b', 100), WQNPOS);
    EXPECT_EQ(text.FindFirstOf(" ", 100), WQNPOS);
    EXPECT_EQ(text.FindFirstNotOf(" ", 100), WQNPOS);
    // Past the end, a backward search acts as if it began at the end, while the forward searches
    // above find nothing.
    EXPECT_EQ(text.FindLastOf(" ", 100), 1u);
    EXPECT_EQ(text.FindLast("a", 100), 0u);
    text.TrimLeft(" ", 100);
    text.TrimRight(" ", 100);
    EXPECT_EQ(text, "a b");
    // Six searches and two trims, each reporting its broken position once.
    EXPECT_EQ(WQGetAssertionCount() - before, 8);
}

// A text and its field: escaping gives the field, reading the field gives the text back.
TEST(WQFieldEscape, EscapesTheSeparatorsAndReadsThemBack)
{
    const struct
    {
        std::string text;
        std::string field;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\tb", "a\\tb"},
        {"one\ntwo\r\n", "one\\ntwo\\r\\n"},
        {"C:\\dir", "C:\\\\dir"},
        // A backslash and an n are two characters of the text, not a line end.
        {"\\n", "\\\\n"},
        {"end\\", "end\\\\"},
        // Runs of plain text between escapes, and an escape first.
        {"\tab\\\\cd\te", "\\tab\\\\\\\\cd\\te"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(WQEscapeField(c.text), c.field) << c.field;
        EXPECT_EQ(WQUnescapeField(c.field), c.text) << c.field;
        std::string line = "line\t";
        WQAppendEscapedField(line, c.text.data(), c.text.size());
        EXPECT_EQ(line, "line\t" + c.field);
    }
}

// Fields no escaping writes: an unknown escape keeps its character, a lone final backslash itself.
TEST(WQFieldEscape, ReadsFieldsItWouldNotWrite)
{
    EXPECT_EQ(WQUnescapeField("\\x\\\""), "x\"");
    EXPECT_EQ(WQUnescapeField("end\\"), "end\\");
    // Three backslashes: the first two read as one, and the last has nothing after it and stays,
    // which gives two.
    EXPECT_EQ(WQUnescapeField("\\\\\\"), "\\\\");
    EXPECT_EQ(WQUnescapeField("\\"), "\\");
}
} // namespace
