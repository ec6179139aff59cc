// Error reports and assertions in production, in a developer environment and unattended.
#include "testenv.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace
{
// What the installed dialog entry saw, and what it answers.
struct DialogScript
{
    std::vector<int> answers; // consumed in order; -1 once used up
    std::vector<std::string> records;
    std::vector<std::string> captions;
};
// A global, because the dialog entry is a plain function pointer with no argument for a context.
DialogScript gblScript;

int ScriptedBox(const char* prmRecordP, const char* prmCaptionP)
{
    // The record is stored before the answer is looked up, so the number of records is also the
    // number of this call. With one answer, the first call compares 1 with 1 and returns
    // answers[0]; the second compares 2 with 1 and returns -1.
    gblScript.records.push_back(prmRecordP);
    gblScript.captions.push_back(prmCaptionP);
    if (gblScript.records.size() > gblScript.answers.size())
    {
        return -1;
    }
    return gblScript.answers[gblScript.records.size() - 1];
}

class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In this style a death test starts the test program again for its child, which then runs
        // the test from its beginning up to the statement that ends it.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        gblScript = DialogScript();
    }
    // Left installed, the entry would answer the reports of later tests, such as the one that
    // needs the plain message box.
    void TearDown() override { WQSetAssertBox(nullptr); }

    void Script(std::vector<int> prmAnswers)
    {
        gblScript.answers = std::move(prmAnswers);
        WQSetAssertBox(ScriptedBox);
    }
};

// The date and time as the record writes it.
const char* const kDate = "DATE: [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n";

std::string Record(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth,
                   bool prmDebugMark)
{
    std::ostringstream stream;
    WriteErrorRecord(stream, prmFileNameP, prmLine, prmTextP, prmDepth, prmDebugMark);
    return stream.str();
}

TEST_F(ReportTest, ProductionRaisesWithTheFirst63Characters)
{
    EnvironmentGuard env({{"WQDEVENV", nullptr}, {"LOGNAME", nullptr}});
    const std::int32_t before = WQGetAssertionCount();
    try
    {
        WQASSERT(1 + 1 == 3 && "arithmetic still works the way we were taught it does");
        FAIL() << "no exception";
    }
    catch (const WQException& e)
    {
        const std::string full =
            "Assertion failed: \"1 + 1 == 3 && \"arithmetic still works the way we were taught it does\"\"";
        // The exception keeps 63 characters: 19 for the lead-in with its quote, 15 for the
        // expression up to the inner quote and 29 of the literal, so the message ends in "the wa".
        EXPECT_EQ(std::string(e.what()), full.substr(0, 63));
        EXPECT_EQ(std::strlen(e.what()), 63u);
        EXPECT_THAT(e.context, MatchesRegex(std::string(kDate) + "Stack: NO STACK!\n\n"));
    }
    // A raised assertion is counted too, and the depth must be back at 0 although the report was
    // left by an exception.
    EXPECT_EQ(WQGetAssertionCount(), before + 1);
    EXPECT_EQ(WQGetReportDepth(), 0);

    // A fatal report makes no difference in production.
    EXPECT_THROW(WQReportError("f.cpp", 1, "\"allocatedP->allocatedP_!= 0\"", true), WQException);
}

TEST_F(ReportTest, ExceptionContextNamesTheUser)
{
    EnvironmentGuard env({{"LOGNAME", "tester"}});
    const WQException e(new WQExceptionText("x"));
    EXPECT_THAT(e.context, MatchesRegex(std::string("USER : tester, ") + kDate + "Stack: NO STACK!\n\n"));
}

TEST_F(ReportTest, RecordLayout)
{
    EnvironmentGuard env({{"LOGNAME", nullptr}});
    // Depth 1 is an outermost report and gets no prefix; deeper ones show the depth less one, so 3
    // gives "(2)". A null file name drops the place, and a null text drops the whole error line.
    EXPECT_THAT(
        Record("src/a.cpp", 12, "boom", 1, true),
        MatchesRegex(std::string(kDate) + "DBGERROR: boom \\(File: src/a.cpp: 12\\)\nStack: NO STACK!\n\n"));
    EXPECT_THAT(Record(nullptr, 0, "boom", 0, false),
                MatchesRegex(std::string(kDate) + "ERROR: boom\nStack: NO STACK!\n\n"));
    EXPECT_THAT(Record("src/a.cpp", 12, nullptr, 1, false),
                MatchesRegex(std::string(kDate) + "Stack: NO STACK!\n\n"));
    EXPECT_THAT(Record(nullptr, 0, nullptr, 3, false), MatchesRegex(std::string("\\(2\\)") + kDate + ".*"));

    EnvironmentGuard user({{"LOGNAME", "tester"}});
    EXPECT_THAT(Record("f", 1, "t", 2, false), MatchesRegex(std::string("\\(1\\)USER : tester, ") + kDate +
                                                            "ERROR: t \\(File: f: 1\\)\n.*"));
}

// The assertion sits in a function so that several calls hit the same file and line. The next
// function repeats the expression on another line, to show that the place counts and not the text.
void IgnorableAssertion(int prmValue)
{
    WQASSERT(prmValue == 0);
}
void OtherAssertionOfTheSameFile(int prmValue)
{
    WQASSERT(prmValue == 0);
}

TEST_F(ReportTest, AlwaysIgnoreSilencesOneFileAndLine)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}, {"LOGNAME", nullptr}});
    Script({6, 5, 7});
    const std::int32_t before = WQGetAssertionCount();

    IgnorableAssertion(1); // answered "always ignore"
    IgnorableAssertion(1);
    IgnorableAssertion(1);
    // One dialog for three failures: once silenced, the place neither asks nor adds to the count.
    EXPECT_EQ(gblScript.records.size(), 1u);
    EXPECT_EQ(WQGetAssertionCount(), before + 1);

    OtherAssertionOfTheSameFile(1); // answered "continue"
    OtherAssertionOfTheSameFile(1); // answered "continue" (No)
    EXPECT_EQ(gblScript.records.size(), 3u);
    EXPECT_EQ(WQGetAssertionCount(), before + 3);

    EXPECT_EQ(gblScript.captions[0], "Abort, Debug, Ignore, Always ignore this assertion");
    EXPECT_THAT(
        gblScript.records[0],
        MatchesRegex(std::string(kDate) +
                     "DBGERROR: Assertion failed: \"prmValue == 0\" \\(File: .*test_debug.cpp: [0-9]+\\)\n"
                     "Stack: NO STACK!\n\n"));
}

TEST_F(ReportTest, ExpressionTextIsCutAt256Characters)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
    Script({5});
    const std::string expression(300, 'e');
    EXPECT_EQ(WQAssertionFailed(expression.c_str(), "f.cpp", 7), 0);
    ASSERT_EQ(gblScript.records.size(), 1u);
    // A report's record keeps 256 characters of the expression, where an exception's whole message
    // keeps 63; the closing quote and the place still follow the cut text.
    EXPECT_THAT(gblScript.records[0],
                HasSubstr("ERROR: Assertion failed: \"" + std::string(256, 'e') + "\" (File: f.cpp: 7)\n"));
}

TEST_F(ReportTest, NestedReportShowsItsDepth)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}, {"LOGNAME", nullptr}});
    // The first dialog itself trips an assertion; its report is made inside the first one.
    WQSetAssertBox(
        [](const char* prmRecordP, const char* prmCaptionP) -> int
        {
            // Read before the push, so it is true in the first call alone. The assertion below
            // then fails and calls this box again, where outer is false, which ends the recursion.
            const bool outer = gblScript.records.empty();
            gblScript.records.push_back(prmRecordP);
            gblScript.captions.push_back(prmCaptionP);
            if (outer)
            {
                WQASSERT(gblScript.records.size() == 0);
            }
            return 5;
        });
    WQASSERT(2 == 0);
    ASSERT_EQ(gblScript.records.size(), 2u);
    EXPECT_THAT(gblScript.records[0], StartsWith("DATE: "));
    EXPECT_THAT(gblScript.records[1], StartsWith("(1)DATE: "));
    EXPECT_EQ(WQGetReportDepth(), 0);
}

TEST_F(ReportTest, UnattendedRunShowsNothingAndContinues)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
    // 3 is the answer that aborts, so the test program would not survive if an unattended report
    // asked the dialog at all.
    Script({3});
    const std::int32_t before = WQGetAssertionCount();
    WQASSERT(3 == 0);
    EXPECT_TRUE(gblScript.records.empty());
    EXPECT_EQ(WQGetAssertionCount(), before + 1);
    EXPECT_FALSE(WQReportError("f.cpp", 1, "text", false));
}

TEST_F(ReportTest, ReportsWriteNothingToStandardOutput)
{
    // The tool's standard output carries only its own texts, whatever a report does.
    ::testing::internal::CaptureStdout();
    {
        EnvironmentGuard env({{"WQDEVENV", nullptr}});
        EXPECT_THROW(WQASSERT(1 == 2), WQException);
    }
    {
        EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
        WQASSERT(2 == 3);
    }
    {
        EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
        Script({5});
        WQASSERT(3 == 4);
        EXPECT_EQ(gblScript.records.size(), 1u);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ReportTest, EnvironmentIsReadOnceAndKept)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
    WQASSERT(4 == 0);
    // A plain unsetenv goes round the guard. If the variable were read again, the next assertion
    // would raise as in production and fail the test.
    unsetenv("WQDEVENV"); // still a developer environment for this process
    WQASSERT(4 == 0);
    SUCCEED();
}

// A place of its own, because the answer 6 silences it for later calls and must not touch the
// other tests.
void DialogLibrarySite(int prmValue)
{
    WQASSERT(prmValue == 0);
}

TEST_F(ReportTest, DialogLibraryIsLoadedFromAFile)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}, {"WQTEST_ASSERTBOX_ANSWER", "6"}});
    EXPECT_FALSE(WQLoadAssertDialog("libWQAssert-does-not-exist.so"));
    ASSERT_TRUE(WQLoadAssertDialog(WQTEST_ASSERTBOX_PATH));
    const std::int32_t before = WQGetAssertionCount();
    DialogLibrarySite(1); // the library answers "always ignore"
    DialogLibrarySite(1);
    EXPECT_EQ(WQGetAssertionCount(), before + 1);

    // The library saw the record and the caption.
    void* libraryP = WQLoadLibrary(WQTEST_ASSERTBOX_PATH);
    // The functions fetched below must belong to the library that has just answered, so the second
    // load of the same path has to give the instance already loaded, with its data, and not a
    // fresh copy.
    ASSERT_NE(libraryP, nullptr);
    using TextFunction = const char* (*)();
    auto lastCaption = reinterpret_cast<TextFunction>(WQGetProcAddress(libraryP, "WQTestLastCaption"));
    auto lastRecord = reinterpret_cast<TextFunction>(WQGetProcAddress(libraryP, "WQTestLastRecord"));
    ASSERT_NE(lastCaption, nullptr);
    ASSERT_NE(lastRecord, nullptr);
    // The texts are compared before WQFreeLibrary, as the functions that return them live in the
    // library.
    EXPECT_STREQ(lastCaption(), "Abort, Debug, Ignore, Always ignore this assertion");
    EXPECT_THAT(lastRecord(), HasSubstr("DBGERROR: Assertion failed: \"prmValue == 0\""));
    WQFreeLibrary(libraryP);
    WQSetAssertBox(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reports that end the process

void StdinFromNull()
{
    // Reads from stdin now meet end of file at once, so a prompt cannot hold up the child process.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
}

TEST_F(ReportTest, AbortFromTheMessageBoxEndsTheProcess)
{
    // No dialog entry is installed in this test, so the report falls back to the message box,
    // whose text is looked for on standard error.
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
    // Without a terminal the box takes its first button, Abort.
    EXPECT_DEATH(
        {
            StdinFromNull();
            WQASSERT(6 == 0);
        },
        "Abort = abort pgm, Retry = debug pgm, Ignore = continue pgm");
}

TEST_F(ReportTest, AbortFromTheDialogEndsTheProcess)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
    // The script is set inside the statement and so takes effect in the child; the parent's stays
    // empty. The signal shows that answer 3 ended the process by an abort and not by an exit
    // status.
    EXPECT_EXIT(
        {
            Script({3});
            WQASSERT(7 == 0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST_F(ReportTest, DebugAnswerBreaksIntoTheDebugger)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
    // Answer 4 stops at a breakpoint trap; with no debugger attached the signal kills the child.
    EXPECT_EXIT(
        {
            Script({4});
            WQASSERT(8 == 0);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(ReportTest, FatalReportWaitsForReturnThenExits)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", nullptr}});
    // 5 means continue for an ordinary report, but a fatal one still ends with status 1 after the
    // prompt.
    EXPECT_EXIT(
        {
            StdinFromNull();
            Script({5});
            WQReportError("f.cpp", 1, "\"allocatedP->allocatedP_!= 0\"", true);
        },
        ::testing::ExitedWithCode(1), "\nPress return\n");
}

TEST_F(ReportTest, FatalReportUnattendedExitsWithoutWaiting)
{
    EnvironmentGuard env({{"WQDEVENV", "1"}, {"WQDAEMON", "1"}});
    EXPECT_EXIT(WQReportError("f.cpp", 1, "\"allocatedP->allocatedP_!= 0\"", true),
                ::testing::ExitedWithCode(1), Not(HasSubstr("Press return")));
}

// ---------------------------------------------------------------------------------------------
// Shared message objects

int gblTextsDeleted = 0;
struct CountedText : WQExceptionText
{
    explicit CountedText(const char* prmTextP) : WQExceptionText(prmTextP) {}
    ~CountedText() override { ++gblTextsDeleted; }
};

TEST(WQExceptionTest, CopiesShareTheMessageObject)
{
    gblTextsDeleted = 0;
    // Created with new so that the original can be deleted while its copy lives on and still needs
    // the message.
    auto* originalP = new WQException(new CountedText("disk on fire"));
    {
        WQException copy(*originalP);
        EXPECT_EQ(copy.MessageRefCount(), 2);
        EXPECT_EQ(copy.context, originalP->context);
        // One of two handles goes, so the text stays. The assignment below then releases "other",
        // which makes one deletion, and gives the first text two handles again; both end with the
        // block, which makes the second.
        delete originalP;
        EXPECT_EQ(gblTextsDeleted, 0);
        EXPECT_STREQ(copy.what(), "disk on fire");
        WQException assigned(new CountedText("other"));
        assigned = copy;
        EXPECT_EQ(gblTextsDeleted, 1); // "other" went with its last handle
        EXPECT_EQ(copy.MessageRefCount(), 2);
    }
    EXPECT_EQ(gblTextsDeleted, 2);
}

TEST(WQExceptionTest, MessageBaseHasANullText)
{
    const WQExceptionMessage base;
    EXPECT_EQ(base.what(), nullptr);
}

struct Held
{
    virtual ~Held() { ++deleted; }
    static int deleted;
};
int Held::deleted = 0;

TEST(WQRefHandleTest, HeldObjectGoesWithTheLastOfAnyDestructionOrder)
{
    // Must start sorted: next_permutation then runs through all 24 orders of the four handles and
    // returns false after the last.
    std::vector<int> order{0, 1, 2, 3};
    do
    {
        Held::deleted = 0;
        // optional lets each handle be destroyed at a chosen moment by reset, which a plain array
        // with its fixed order of destruction would not allow.
        std::optional<WQRefHandle<Held>> handles[4];
        handles[0].emplace(new Held);
        for (int i = 1; i < 4; ++i)
        {
            handles[i].emplace(*handles[0]);
        }
        EXPECT_EQ(handles[0]->RefCount(), 4);
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            EXPECT_EQ(Held::deleted, 0);
            handles[order[i]].reset();
        }
        EXPECT_EQ(Held::deleted, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}
} // namespace
