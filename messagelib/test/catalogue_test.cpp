// The system's catalogue as the build compiles it, and the message compiler.
#include "messagelib.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{

// Every catalogue number the system asks for, with the number of %s arguments it passes.
const std::map<std::int32_t, int> CATALOGUE_ARGUMENTS = {
    {226001, 0}, {226002, 2}, {226003, 0}, {226004, 3}, {226007, 0},
    {226009, 0}, {226010, 0}, {226012, 0}, {226013, 0},
};

// Counts the conversions of a printf format; false when one is not a plain %s.
bool CountStringConversions(const std::string& prmFormat, int& prmCount)
{
    prmCount = 0;
    for (std::size_t i = 0; i < prmFormat.size(); ++i)
    {
        if (prmFormat[i] != '%')
        {
            continue;
        }
        if (i + 1 < prmFormat.size() && prmFormat[i + 1] == '%')
        {
            // Steps over the second percent sign, so "100%% of %s" counts as one conversion.
            ++i;
            continue;
        }
        // A percent sign at the very end fails here, as do "%d" and "%5s"; prmCount then holds
        // only the conversions met so far.
        if (i + 1 >= prmFormat.size() || prmFormat[i + 1] != 's')
        {
            return false;
        }
        ++prmCount;
        ++i;
    }
    return true;
}

class Catalogue : public ::testing::Test
{
protected:
    // Without the release, a later InitMessageLib("ENU", "") would return early with the old
    // instance and never read MSGLIBINI again.
    void TearDown() override { ReleaseMessageLib(); }
};

TEST_F(Catalogue, HoldsEveryNumberTheSystemUsesWithMatchingArguments)
{
    // Has to come before InitMessageLib, whose empty path makes the MessageLib constructor read
    // the variable.
    EnvGuard env("MSGLIBINI", WQ_TEST_MSGFILE_INI);
    ASSERT_TRUE(InitMessageLib("ENU", ""));
    for (const auto& entry : CATALOGUE_ARGUMENTS)
    {
        WQString text;
        GetDefaultMessageLib()->GetMessageText(text, entry.first);
        EXPECT_FALSE(text.empty()) << entry.first;
        int count = -1;
        EXPECT_TRUE(CountStringConversions(text, count)) << entry.first << ": " << text;
        EXPECT_EQ(count, entry.second) << entry.first << ": " << text;
    }
}

TEST_F(Catalogue, ConnectionMessagesTakeTheirArgumentsInOrder)
{
    EnvGuard env("MSGLIBINI", WQ_TEST_MSGFILE_INI);
    ASSERT_TRUE(InitMessageLib("ENU", ""));
    const std::string odbc = CatalogueText(226004, "DB_1", "DSN_2", "USER_3");
    // find answers npos, the largest value, for a missing text, so a "less than" check also passes
    // when only its right side is missing. The final check that USER_3 is present closes that gap:
    // everything ordered before it must then be present too. The Oracle checks work the same way.
    EXPECT_LT(odbc.find("DB_1"), odbc.find("DSN_2")) << odbc;
    EXPECT_LT(odbc.find("DSN_2"), odbc.find("USER_3")) << odbc;
    EXPECT_NE(odbc.find("USER_3"), std::string::npos) << odbc;
    const std::string oracle = CatalogueText(226002, "HOST_1", "USER_2");
    EXPECT_LT(oracle.find("HOST_1"), oracle.find("USER_2")) << oracle;
    EXPECT_NE(oracle.find("USER_2"), std::string::npos) << oracle;
}

// Runs a command through the shell; answers its exit status, with its output in prmOutput.
int RunCommand(const std::string& prmCommand, const TempDir& prmDir, std::string& prmOutput)
{
    const std::string out = prmDir.File("run.out");
    const int status = std::system((prmCommand + " >" + out + " 2>&1").c_str());
    prmOutput = ReadText(out);
    // A command ended by a signal has no exit status; -1 matches neither the 0 nor the 1 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Compiler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The closing newline matters to WQIniFile, which does not examine a last line that ends
        // with the file.
        ini_ = dir_.Write("MsgFile.ini", "[Language Files]\nENU=" + dir_.File("enu.bin") + "\n");
    }
    int Compile(const std::string& prmSource, std::string& prmOutput)
    {
        const std::string source = dir_.Write("test.msg", prmSource);
        return RunCommand(std::string(WQ_TEST_WQMSGC) + " compile " + source + " " + ini_ + " ENU", dir_,
                          prmOutput);
    }

    TempDir dir_;
    std::string ini_;
};

TEST_F(Compiler, CompilesSourceAndListsItBack)
{
    // Covers the edges of the source format: comment and blank lines, a negative number, blanks
    // around an entry that are dropped, blanks written as \s that are kept, the largest signed
    // 32-bit number and a DOS line end.
    const std::string source = "# comment\n"
                               "version 12\n"
                               "\n"
                               "5 plain text\n"
                               "-3 \\stabs\\tand\\nlines\\\\ %s\\s\n"
                               "  226001\t  indented entry   \n"
                               "2147483647 max\r\n";
    std::string output;
    ASSERT_EQ(Compile(source, output), 0) << output;

    Bytes expected;
    AppendWord(expected, 12);
    AppendRecord(expected, 5, "plain text");
    AppendRecord(expected, -3, " tabs\tand\nlines\\ %s ");
    AppendRecord(expected, 226001, "indented entry");
    AppendRecord(expected, 2147483647, "max");
    EXPECT_EQ(ReadBytes(dir_.File("enu.bin")), expected);

    ASSERT_EQ(RunCommand(std::string(WQ_TEST_WQMSGC) + " list " + dir_.File("enu.bin"), dir_, output), 0)
        << output;
    // The listing is normalised: comments, blank lines and indentation are gone, but the escapes
    // are back.
    EXPECT_EQ(output, "version 12\n"
                      "5 plain text\n"
                      "-3 \\stabs\\tand\\nlines\\\\ %s\\s\n"
                      "226001 indented entry\n"
                      "2147483647 max\n");
}

TEST_F(Compiler, RejectsBadSourceWithTheLineNumber)
{
    struct BadSource
    {
        std::string source;
        std::string reason;
    };
    // Several cases sit just past a limit: 2147483648 is one above the largest signed 32-bit
    // number, and 2048 bytes is one above the longest text. A duplicate must be refused because
    // BuildIndex keeps the first record of a number, which would leave the second unreachable.
    const BadSource cases[] = {
        {"1 a\n1 b\n", "test.msg:2: message 1 is defined twice"},
        {"1 bad \\q escape\n", "test.msg:1: message 1: unknown escape \\q"},
        {"1 ends in \\\n", "test.msg:1: message 1: backslash at the end of the text"},
        {"x1 text\n", "test.msg:1: expected a message number, found \"x1\""},
        {"2147483648 text\n", "test.msg:1: expected a message number"},
        {"7\n", "test.msg:1: message 7 has no text"},
        {"1 " + std::string(2048, 'a') + "\n", "test.msg:1: message 1 is 2048 bytes long; the limit is 2047"},
        {"1 a\nversion 2\n", "test.msg:2: the version must come once, before the messages"},
        {"version 4294967295\n", "test.msg:1: invalid version"},
    };
    for (const BadSource& c : cases)
    {
        std::string output;
        EXPECT_EQ(Compile(c.source, output), 1) << c.source;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    }
}

TEST_F(Compiler, ListReportsADamagedFile)
{
    Bytes bytes;
    AppendWord(bytes, 1);
    AppendRecord(bytes, 1, "one");
    // The header promises 10 bytes but only 3 follow. The record starts at byte 15: 4 for the
    // version, 8 for the first record's header and 3 for "one".
    AppendRecordWithLength(bytes, 2, 10, "cut");
    std::string output;
    EXPECT_EQ(RunCommand(std::string(WQ_TEST_WQMSGC) + " list " + dir_.Write("cut.bin", bytes), dir_, output),
              1);
    EXPECT_NE(output.find("1 one\n"), std::string::npos) << output;
    EXPECT_NE(output.find("damaged record at byte 15"), std::string::npos) << output;
}

TEST_F(Compiler, BuiltCatalogueListsAsItsSource)
{
    std::string output;
    ASSERT_EQ(RunCommand(std::string(WQ_TEST_WQMSGC) + " list " WQ_TEST_MSGFILE_ENU, dir_, output), 0)
        << output;
    // Every message line of the source appears, in order, in the listing.
    const std::string source = ReadText(WQ_TEST_ENU_SOURCE);
    std::size_t from = 0;
    std::size_t lineStart = 0;
    while (lineStart < source.size())
    {
        std::size_t lineEnd = source.find('\n', lineStart);
        if (lineEnd == std::string::npos)
        {
            lineEnd = source.size();
        }
        const std::string line = source.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.empty() || line[0] == '#' || line.compare(0, 8, "version ") == 0)
        {
            continue;
        }
        // Searching on from the previous match enforces the order, and the added newline keeps a
        // line from matching one that merely continues further.
        const std::size_t at = output.find(line + "\n", from);
        ASSERT_NE(at, std::string::npos) << line;
        from = at + line.size();
    }
}

} // namespace
