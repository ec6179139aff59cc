// Lookups in the message library's configuration file.
#include "testfiles.h"
#include "wqinifile.h"

#include <gtest/gtest.h>

namespace
{

// One row of the lookup table: a file's whole content, the section and key asked for, and the
// answer wanted. Rows differ in data alone, so a new case needs no new test code.
struct IniCase
{
    // Also becomes the gtest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected; // "<default>" when the lookup finds nothing
};

// Defined above the table because objects in one source file are initialised in order, and the
// rows copy it.
const std::string LONG_TAIL(300, 'a');

// A key matches when either key is a prefix of the other, so both EN and ENUX answer for ENU. The
// long rows show the line limit: of "ENU=" plus 300 letters, 250 letters survive, so 254
// characters of a line count. In LongLineTailIsNotReadAsALine the "[T]" stands after 304
// characters, so it is dropped and does not end section S.
const IniCase INI_CASES[] = {
    {"KeyMatchesRegardlessOfCase", "[Language Files]\nenu=/x/enu.bin\n", "Language Files", "ENU",
     "/x/enu.bin"},
    {"SectionMatchesRegardlessOfCase", "[language FILES]\nENU=f\n", "Language Files", "ENU", "f"},
    {"CommentAndEmptyLineSkippedMultiWordValue", "[Language Files]\n;ENU=commented\n\nENU = a b\n",
     "Language Files", "ENU", "a b"},
    {"FurtherTokensJoinedByOneBlank", "[S]\nENU =  a   b\t\tc\n", "S", "ENU", "a b c"},
    {"ValueEndsAtEqualsSign", "[S]\nENU\t=\t/dir=x y\n", "S", "ENU", "/dir x y"},
    {"ShorterKeyInFileIsAPrefixMatch", "[S]\nEN=e\n", "S", "ENU", "e"},
    {"LongerKeyInFileIsAPrefixMatch", "[S]\nENUX=z\n", "S", "ENU", "z"},
    {"FirstMatchingLineWins", "[S]\nENU=first\nENU=second\n", "S", "ENU", "first"},
    {"OtherSectionsSkipped", "[Fonts]\nENU=font\n[Files]\nENU=file\n", "Files", "ENU", "file"},
    {"NextSectionEndsTheSearch", "[Language Files]\nFRA=f\n[Other]\nENU=x\n", "Language Files", "ENU",
     "<default>"},
    {"IndentedSectionHeaderEndsTheSearch", "[S]\n  [T]\nENU=x\n", "S", "ENU", "<default>"},
    {"OnlyTheFirstMatchingSectionIsSearched", "[S]\nFRA=f\n[S]\nENU=x\n", "S", "ENU", "<default>"},
    {"KeyWithoutValueIsNotFound", "[S]\nENU\nENU=later\n", "S", "ENU", "<default>"},
    {"KeyWithOnlyEqualsSignIsNotFound", "[S]\nENU =\n", "S", "ENU", "<default>"},
    {"NoSectionsAtAll", "ENU=x\n", "S", "ENU", "<default>"},
    {"MissingSection", "[T]\nENU=x\n", "S", "ENU", "<default>"},
    {"LastLineWithoutNewlineIsNotExamined", "[S]\nENU=x", "S", "ENU", "<default>"},
    {"SectionHeaderWithoutNewlineAtEnd", "[S]", "S", "ENU", "<default>"},
    {"DosLineEnds", "[S]\r\nENU=a\r\n", "S", "ENU", "a"},
    {"LongLineTailIsNotReadAsALine", "[S]\nFRA=" + LONG_TAIL + "[T]\nENU=v\n", "S", "ENU", "v"},
    {"LongCommentLine", "[S]\n;" + LONG_TAIL + "\nENU=v\n", "S", "ENU", "v"},
    {"LongValueIsCutAtTheLineLimit", "[S]\nENU=" + LONG_TAIL + "\n", "S", "ENU", std::string(250, 'a')},
    {"EmptyFile", "", "S", "ENU", "<default>"},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of IniCase.
// Failures then show the row's name instead of its raw bytes.
void PrintTo(const IniCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << prmCase.name;
}

class IniLookup : public ::testing::TestWithParam<IniCase>
{
};

TEST_P(IniLookup, FindsTheValueOrTheDefault)
{
    const IniCase& c = GetParam();
    TempDir dir;
    WQIniFile ini(dir.Write("test.ini", c.content).c_str());
    ASSERT_TRUE(ini.IsOpen());
    EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), WQString(c.expected));
    // The stream is rewound for every lookup.
    EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), WQString(c.expected));
}

// The generator turns a row into a full name such as
// Cases/IniLookup.FindsTheValueOrTheDefault/EmptyFile, which a test filter can select.
INSTANTIATE_TEST_SUITE_P(Cases, IniLookup, ::testing::ValuesIn(INI_CASES),
                         [](const ::testing::TestParamInfo<IniCase>& prmInfo) { return prmInfo.param.name; });

TEST(IniFile, MissingFileIsNotOpenAndAnswersTheDefault)
{
    TempDir dir;
    WQIniFile ini(dir.File("missing.ini").c_str());
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_EQ(ini.GetString("Language Files", "ENU", "dflt"), WQString("dflt"));
}

TEST(IniFile, LookupsAfterAFailedOneStillWork)
{
    TempDir dir;
    WQIniFile ini(dir.Write("test.ini", "[A]\nK1=v1\n[B]\nK2=v2\n").c_str());
    // K1 exists in section A, so this also shows that a key outside the wanted section does not
    // count. The search runs to the end of the file, and the next two lookups must still find
    // their values, the last one in an earlier section.
    EXPECT_EQ(ini.GetString("C", "K1", ""), WQString(""));
    EXPECT_EQ(ini.GetString("B", "K2", ""), WQString("v2"));
    EXPECT_EQ(ini.GetString("A", "K1", ""), WQString("v1"));
}

} // namespace
