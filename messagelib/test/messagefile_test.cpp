// Message files: the writer's bytes, the reader and its index, and damaged files.
#include "messagelib.h"
#include "testfiles.h"
#include "wqcoredebug.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace
{

class MessageFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini_ = dir_.Write("MsgFile.ini", "[Language Files]\nENU=" + dir_.File("enu.bin") + "\n");
        libP_.reset(new MessageLib(ini_.c_str()));
    }
    void TearDown() override
    {
        libP_.reset();
        ReleaseMessageLib();
    }

    // Opens a file holding exactly these bytes for reading.
    bool OpenBytes(const Bytes& prmBytes)
    {
        libP_->SetMessageFileName(dir_.Write("test.bin", prmBytes));
        return libP_->OpenMessageFile(MSGFILE_READ);
    }
    std::string Text(std::int32_t prmMsgId)
    {
        WQString text;
        libP_->GetMessageText(text, prmMsgId);
        return text;
    }
    std::string Message(std::int32_t prmMsgId)
    {
        WQString text;
        libP_->GetMessage(text, prmMsgId);
        return text;
    }

    TempDir dir_;
    std::string ini_;
    std::unique_ptr<MessageLib> libP_;
};

Bytes Version(std::uint32_t prmVersion)
{
    Bytes bytes;
    AppendWord(bytes, prmVersion);
    return bytes;
}

TEST_F(MessageFile, WriterProducesTheExactBytesAndTheReaderReadsThemBack)
{
    const std::string path = dir_.File("out.bin");
    libP_->SetMessageFileName(path);
    libP_->SetVersionToCreate(7);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_CREATE));
    EXPECT_TRUE(libP_->IsWriting());
    EXPECT_TRUE(libP_->WriteMessage(1, "ab"));
    EXPECT_TRUE(libP_->WriteMessage(-2, ""));
    EXPECT_TRUE(libP_->WriteMessage(226001, "x"));
    EXPECT_TRUE(libP_->CloseMessageFile());

    const Bytes expected = {0x00, 0x00, 0x00, 0x07,                                   // version
                            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 'a', 'b', // 1 "ab"
                            0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00,           // -2 ""
                            0x00, 0x03, 0x72, 0xD1, 0x00, 0x00, 0x00, 0x01, 'x'};     // 226001 "x"
    EXPECT_EQ(ReadBytes(path), expected);

    libP_->SetMessageFileName(path);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_READ));
    EXPECT_FALSE(libP_->IsWriting());
    EXPECT_EQ(libP_->ReadVersion(), 7u);
    EXPECT_EQ(Text(1), "ab");
    EXPECT_EQ(Text(-2), "");
    EXPECT_EQ(Text(226001), "x");
    EXPECT_EQ(Text(2), "");
}

TEST_F(MessageFile, CreatedFileHasPermissionBits0644)
{
    const mode_t oldMask = ::umask(0);
    const std::string path = dir_.File("mode.bin");
    libP_->SetMessageFileName(path);
    libP_->SetVersionToCreate(1);
    const bool opened = libP_->OpenMessageFile(MSGFILE_CREATE);
    libP_->CloseMessageFile();
    ::umask(oldMask);
    ASSERT_TRUE(opened);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(MessageFile, CreateEmptiesAnExistingFileAndAppendAddsAtTheEnd)
{
    Bytes old = Version(3);
    AppendRecord(old, 9, "old");
    const std::string path = dir_.Write("out.bin", old);

    libP_->SetMessageFileName(path);
    libP_->SetVersionToCreate(5);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_CREATE));
    libP_->WriteMessage(1, "one");
    libP_->CloseMessageFile();

    libP_->SetMessageFileName(path);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_APPEND));
    EXPECT_TRUE(libP_->IsWriting());
    libP_->WriteMessage(2, "two");
    libP_->WriteMessage(1, "shadowed");
    libP_->CloseMessageFile();

    Bytes expected = Version(5);
    AppendRecord(expected, 1, "one");
    AppendRecord(expected, 2, "two");
    AppendRecord(expected, 1, "shadowed");
    EXPECT_EQ(ReadBytes(path), expected);

    libP_->SetMessageFileName(path);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_READ));
    EXPECT_EQ(libP_->ReadVersion(), 5u);
    EXPECT_EQ(Text(1), "one");
    EXPECT_EQ(Text(2), "two");
    EXPECT_EQ(Text(9), "");
}

TEST_F(MessageFile, CloseForgetsFileNameAndLanguage)
{
    dir_.Write("enu.bin", Version(1));
    ASSERT_TRUE(libP_->SetLanguage("ENU"));
    EXPECT_EQ(libP_->GetLanguage(), WQString("ENU"));
    EXPECT_TRUE(libP_->CloseMessageFile());
    EXPECT_FALSE(libP_->IsOpen());
    EXPECT_EQ(libP_->GetLanguage(), WQString(""));
    EXPECT_EQ(libP_->GetMessageFileName(), WQString(""));
}

TEST_F(MessageFile, UnknownModeDoesNothing)
{
    libP_->SetMessageFileName(dir_.File("never.bin"));
    EXPECT_FALSE(libP_->OpenMessageFile(3));
    EXPECT_FALSE(libP_->OpenMessageFile(-1));
    EXPECT_FALSE(libP_->IsOpen());
    struct stat info;
    EXPECT_NE(::stat(dir_.File("never.bin").c_str(), &info), 0);
}

// Files the reader must take without reading or writing outside its buffers; those that cannot be a
// whole catalogue are said to be damaged, and why.
struct ReadCase
{
    const char* name;
    Bytes bytes;
    std::vector<std::pair<std::int32_t, std::string>> expected; // number, raw text ("" = absent)
    std::string damage;                                         // "" for a sound file
};

Bytes Records(std::initializer_list<std::pair<std::int32_t, std::string>> prmRecords,
              std::uint32_t prmVersion = 1)
{
    Bytes bytes = Version(prmVersion);
    for (const auto& record : prmRecords)
    {
        AppendRecord(bytes, record.first, record.second);
    }
    return bytes;
}

Bytes CutAfter(Bytes prmBytes, std::size_t prmDrop)
{
    prmBytes.resize(prmBytes.size() - prmDrop);
    return prmBytes;
}

const std::string TEXT_2047(2047, 'q');

const ReadCase READ_CASES[] = {
    {"EmptyFile", {}, {{1, ""}}, "it is empty"},
    {"NoWholeVersion", {0x00, 0x00}, {{1, ""}}, "it ends inside its version"},
    {"VersionOnly", Version(1), {{1, ""}, {0, ""}}, "it holds no message"},
    {"InvalidVersion",
     Records({{1, "one"}}, INVALIDFILEVERSION),
     {{1, "one"}},
     "its version is the invalid one"},
    {"DuplicateNumberFirstWins",
     Records({{5, "first"}, {6, "six"}, {5, "second"}}),
     {{5, "first"}, {6, "six"}},
     ""},
    {"ZeroLengthText", Records({{4, ""}, {8, "eight"}}), {{4, ""}, {8, "eight"}}, ""},
    {"Length2047ReadWhole", Records({{3, TEXT_2047}, {4, "after"}}), {{3, TEXT_2047}, {4, "after"}}, ""},
    {"ZeroByteEndsTheText", Records({{2, std::string("ab\0cd", 5)}, {3, "c"}}), {{2, "ab"}, {3, "c"}}, ""},
    {"NegativeAndLargeNumbers",
     Records({{-2147483647 - 1, "min"}, {2147483647, "max"}}),
     {{-2147483647 - 1, "min"}, {2147483647, "max"}},
     ""},
    // Records of 11 and then 11 bytes after the version: the second begins at byte 15.
    {"CutInsideTheLastText",
     CutAfter(Records({{1, "one"}, {2, "two"}}), 1),
     {{1, "one"}, {2, ""}},
     "the record at byte 15 runs past the end of the file (25 bytes)"},
    {"CutInsideTheLastLength",
     CutAfter(Records({{1, "one"}, {2, "two"}}), 5),
     {{1, "one"}, {2, ""}},
     "the record at byte 15 runs past the end of the file (21 bytes)"},
    {"CutInsideTheLastNumber",
     CutAfter(Records({{1, "one"}, {2, "two"}}), 9),
     {{1, "one"}, {2, ""}},
     "the record at byte 15 runs past the end of the file (17 bytes)"},
    // A length that says more than the file holds, in a record that is not the last one written.
    {"LengthPastTheEnd",
     []
     {
         Bytes bytes = Records({{1, "one"}});
         AppendRecordWithLength(bytes, 2, 100, "two");
         AppendRecord(bytes, 3, "three");
         return bytes;
     }(),
     {{1, "one"}, {2, ""}, {3, ""}},
     "the record at byte 15 runs past the end of the file (39 bytes)"},
};

void PrintTo(const ReadCase& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << prmCase.name;
}

class MessageFileRead : public MessageFile, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(MessageFileRead, IndexesTheWholeRecords)
{
    const ReadCase& c = GetParam();
    ASSERT_TRUE(OpenBytes(c.bytes));
    for (const auto& expected : c.expected)
    {
        EXPECT_EQ(Text(expected.first), expected.second) << "message " << expected.first;
        // An empty or missing text gives the fallback text when formatted.
        EXPECT_EQ(Message(expected.first), expected.second.empty() ? MSG_NOT_FOUND_TEXT : expected.second);
    }
    EXPECT_EQ(std::string(libP_->GetFileDamage().c_str()), c.damage);
    libP_->CloseMessageFile();
    EXPECT_EQ(std::string(libP_->GetFileDamage().c_str()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageFileRead, ::testing::ValuesIn(READ_CASES),
                         [](const ::testing::TestParamInfo<ReadCase>& prmInfo)
                         { return prmInfo.param.name; });

TEST_F(MessageFile, VersionBytesReadBack)
{
    ASSERT_TRUE(OpenBytes({0x00, 0x00, 0x00, 0x07}));
    EXPECT_EQ(libP_->ReadVersion(), 7u);
    libP_->CloseMessageFile();
    ASSERT_TRUE(OpenBytes({0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(libP_->ReadVersion(), 0x12345678u);
}

TEST_F(MessageFile, AllOnesVersionIsReported)
{
    ASSERT_TRUE(OpenBytes(Version(INVALIDFILEVERSION)));
    try
    {
        libP_->ReadVersion();
        FAIL() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"Version != INVALIDFILEVERSION\"");
    }
}

TEST_F(MessageFile, GetMessageFormatsAndCutsTo2999Characters)
{
    ASSERT_TRUE(OpenBytes(Records({{1, "%s and %d"}, {2, "<%s>"}})));
    WQString text;
    libP_->GetMessage(text, 1, "db1", 42);
    EXPECT_EQ(text, WQString("db1 and 42"));
    const std::string big(5000, 'z');
    libP_->GetMessage(text, 2, big.c_str());
    EXPECT_EQ(text, WQString("<" + big.substr(0, 2998)));
}

TEST(MessageFormat, DirectivesMustFitTheKindsOfTheArguments)
{
    struct Case
    {
        const char* format;
        const char* kinds;
        bool fits;
    };
    const Case cases[] = {
        {"plain", "", true},
        {"100%% sure", "", true},
        {"%s and %s", "ss", true},
        {"only %s", "ss", true}, // fewer directives than arguments reads nothing outside them
        {"%s %s %s", "ss", false},
        {"%d", "s", false},
        {"%s", "i", false},
        {"%-10.3s|%5d|%#x|%+c|%05u", "siiii", true},
        {"%*d %.*s", "iiis", true},
        {"%*d", "i", false},
        {"%ld %lld %lu %hd %hhx", "lLlii", true},
        {"%ld", "i", false},
        {"%lld", "l", false},
        {"%f %g %le", "fff", true},
        {"%Lf", "f", false},
        {"%p", "p", true},
        {"%n", "p", false},
        {"%s%hn", "sp", false},
        {"%1$s", "s", false},
        {"%*1$d", "ii", false},
        {"%zu", "l", false},
        {"%jd", "L", false},
        {"%ls", "s", false},
        {"%m", "", false},
        {"%y", "i", false},
        {"ends in %", "", false},
        {"%5", "i", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MessageFormatFits(c.format, c.kinds), c.fits) << c.format << " with " << c.kinds;
    }
}

TEST_F(MessageFile, TextThatDoesNotFitItsArgumentsGivesTheFallbackText)
{
    ASSERT_TRUE(OpenBytes(Records({{1, "%s %s %s %s %s %s %s %s"}, {2, "%s%n"}, {3, "%d"}, {4, "<%s|%d>"}})));
    WQString text;
    libP_->GetMessage(text, 1, "one");
    EXPECT_EQ(text, WQString(MSG_NOT_FOUND_TEXT));
    int written = -1;
    libP_->GetMessage(text, 2, "ab", &written);
    EXPECT_EQ(text, WQString(MSG_NOT_FOUND_TEXT));
    EXPECT_EQ(written, -1); // "%n" wrote nothing
    libP_->GetMessage(text, 3, "x");
    EXPECT_EQ(text, WQString(MSG_NOT_FOUND_TEXT));
    // Texts and integers of every width are passed as the directives expect them.
    libP_->GetMessage(text, 4, WQString("w"), static_cast<short>(7));
    EXPECT_EQ(text, WQString("<w|7>"));
    libP_->GetMessage(text, 4, std::string("s"), 'A');
    EXPECT_EQ(text, WQString("<s|65>"));
}

TEST_F(MessageFile, TooLongTextIsRefusedByTheWriter)
{
    libP_->SetMessageFileName(dir_.File("out.bin"));
    libP_->SetVersionToCreate(1);
    ASSERT_TRUE(libP_->OpenMessageFile(MSGFILE_CREATE));
    EXPECT_TRUE(libP_->WriteMessage(1, WQString(std::string(2047, 'a'))));
    EXPECT_THROW(libP_->WriteMessage(2, WQString(std::string(2048, 'a'))), WQException);
    {
        UnattendedRun unattended;
        EXPECT_FALSE(libP_->WriteMessage(2, WQString(std::string(2048, 'a'))));
    }
    libP_->CloseMessageFile();
    EXPECT_EQ(ReadBytes(dir_.File("out.bin")).size(), 4u + 8u + 2047u);
}

TEST_F(MessageFile, WrongStatesAreReportedThroughTheAssertion)
{
    const auto expectReport = [](const std::function<void()>& prmCall, const char* prmExpressionP)
    {
        try
        {
            prmCall();
            ADD_FAILURE() << "no report for " << prmExpressionP;
        }
        catch (const WQException& e)
        {
            EXPECT_EQ(std::string(e.what()),
                      ("Assertion failed: \"" + std::string(prmExpressionP)).substr(0, 63));
        }
    };
    WQString text;
    expectReport([&] { libP_->GetMessageText(text, 1); }, "MessageStream.rdbuf()->is_open() != false\"");
    expectReport([&] { libP_->OpenMessageFile(MSGFILE_READ); }, "MessageFileName != \"\"\"");

    libP_->SetMessageFileName(dir_.File("out.bin"));
    expectReport([&] { libP_->OpenMessageFile(MSGFILE_CREATE); },
                 "MessageFileToCreateVersion != INVALIDFILEVERSION\"");
    ASSERT_TRUE(libP_->IsWriting());
    expectReport([&] { libP_->GetMessageText(text, 1); }, "IsWriting() == false\"");
    expectReport([&] { libP_->SetVersionToCreate(2); }, "MessageStream.rdbuf()->is_open() == false\"");
    libP_->CloseMessageFile();

    ASSERT_TRUE(OpenBytes(Version(1)));
    expectReport([&] { libP_->WriteMessage(1, "x"); }, "IsWriting() == true\"");
}

// Damaged lengths: reported, and in an unattended run the reader goes on without leaving its
// buffer.
TEST_F(MessageFile, OversizedLengthIsReported)
{
    Bytes bytes = Records({{1, "one"}});
    AppendRecord(bytes, 77, std::string(2048, 'L'));
    AppendRecord(bytes, 2, "two");
    testing::internal::CaptureStderr();
    try
    {
        OpenBytes(bytes);
        ADD_FAILURE() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"MsgLen < MSGRETURNBUFLEN\"");
    }
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("Message #77 is larger than MessageLib's read buffer..."), std::string::npos) << box;
    EXPECT_NE(box.find("MessageLib Fatal Error"), std::string::npos) << box;
}

TEST_F(MessageFile, UnattendedReaderStepsOverAnOversizedText)
{
    UnattendedRun unattended;
    Bytes bytes = Records({{1, "one"}});
    AppendRecord(bytes, 77, std::string(4000, 'L'));
    AppendRecord(bytes, 2, "two");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(Text(1), "one");
    EXPECT_EQ(Text(77), "");
    EXPECT_EQ(Text(2), "two");
    EXPECT_EQ(Message(77), MSG_NOT_FOUND_TEXT);
    testing::internal::GetCapturedStderr();
}

TEST_F(MessageFile, UnattendedReaderStopsAtAHugeOrNegativeLength)
{
    UnattendedRun unattended;
    for (const std::int32_t length : {2147483647, 2048, -1, -2147483647 - 1})
    {
        Bytes bytes = Records({{1, "one"}});
        AppendRecordWithLength(bytes, 66, length, "short");
        AppendRecord(bytes, 2, "two");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(OpenBytes(bytes)) << length;
        EXPECT_EQ(Text(1), "one") << length;
        EXPECT_EQ(Text(66), "") << length;
        EXPECT_EQ(Message(66), MSG_NOT_FOUND_TEXT) << length;
        testing::internal::GetCapturedStderr();
        libP_->CloseMessageFile();
    }
}

TEST_F(MessageFile, NegativeLengthIsReported)
{
    Bytes bytes = Records({{1, "one"}});
    AppendRecordWithLength(bytes, 66, -5, "");
    try
    {
        OpenBytes(bytes);
        ADD_FAILURE() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"MsgLen >= 0\"");
    }
}

using MessageFileDeathTest = MessageFile;

TEST_F(MessageFileDeathTest, FileLevelFailuresAreFatal)
{
    libP_->SetMessageFileName(dir_.File("missing.bin"));
    EXPECT_EXIT(
        libP_->OpenMessageFile(MSGFILE_READ), ::testing::ExitedWithCode(1),
        Literal("Can't open message file: " + dir_.File("missing.bin") + ": stopping program execution"));

    libP_->SetMessageFileName(dir_.File("nodir/out.bin"));
    libP_->SetVersionToCreate(1);
    EXPECT_EXIT(libP_->OpenMessageFile(MSGFILE_CREATE), ::testing::ExitedWithCode(1),
                Literal("Can't open message file: " + dir_.File("nodir/out.bin")));
    libP_->SetMessageFileName("");

    EXPECT_EXIT(
        {
            UnattendedRun unattended;
            libP_->OpenMessageFile(MSGFILE_READ);
        },
        ::testing::ExitedWithCode(1),
        Literal("Invalid (empty) message file name: stopping program execution"));

    EXPECT_EXIT(
        {
            UnattendedRun unattended;
            libP_->ReadVersion();
        },
        ::testing::ExitedWithCode(1),
        Literal("Can't read message file version: file is not open: stopping program execution"));

    EXPECT_EXIT(
        {
            UnattendedRun unattended;
            libP_->WriteMessage(1, "x");
        },
        ::testing::ExitedWithCode(1), Literal("Can't write message to file: stopping program execution"));

    ASSERT_TRUE(OpenBytes({0x00, 0x00, 0x07}));
    EXPECT_EXIT(libP_->ReadVersion(), ::testing::ExitedWithCode(1),
                Literal("Can't read message file version: stopping program execution"));
    EXPECT_EXIT(libP_->ReadVersion(), ::testing::ExitedWithCode(1), Literal("Message Library Fatal Error"));
}

} // namespace
