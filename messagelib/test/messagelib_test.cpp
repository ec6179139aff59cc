// Configuration, language selection, the default instance and the fatal exits.
#include "messagelib.h"
#include "testfiles.h"
#include "wqcoredebug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

Bytes MessageFileWith(std::int32_t prmMsgId, const std::string& prmText)
{
    Bytes bytes;
    AppendWord(bytes, 1);
    AppendRecord(bytes, prmMsgId, prmText);
    return bytes;
}

// A configuration with ENU and FRA files, DEU configured but missing, and a font for ENU only.
class MessageLibConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_.Write("enu.bin", MessageFileWith(1, "english"));
        dir_.Write("fra.bin", MessageFileWith(1, "french"));
        ini_ = dir_.Write("MsgFile.ini", "[Language Files]\n"
                                         "enu=" +
                                             dir_.File("enu.bin") +
                                             "\n"
                                             "FRA = " +
                                             dir_.File("fra.bin") +
                                             "\n"
                                             "DEU=" +
                                             dir_.File("deu.bin") +
                                             "\n"
                                             "[Language Fonts]\n"
                                             "ENU=Courier New\n");
    }
    void TearDown() override { ReleaseMessageLib(); }

    static std::string DefaultText(std::int32_t prmMsgId)
    {
        WQString text;
        GetDefaultMessageLib()->GetMessageText(text, prmMsgId);
        return text;
    }

    TempDir dir_;
    std::string ini_;
};

TEST_F(MessageLibConfig, InitTwiceWithTheSameLanguageKeepsOneInstanceAndItsFile)
{
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));
    MessageLib* firstP = GetDefaultMessageLib();
    EXPECT_EQ(DefaultText(1), "english");

    // Were the file opened again, the replaced contents would show.
    const std::string replacement = dir_.Write("new.bin", MessageFileWith(1, "replaced"));
    ASSERT_EQ(std::rename(replacement.c_str(), dir_.File("enu.bin").c_str()), 0);
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));
    EXPECT_EQ(GetDefaultMessageLib(), firstP);
    EXPECT_EQ(DefaultText(1), "english");
}

TEST_F(MessageLibConfig, InitWithAnotherLanguageSwitchesTheDefaultInstance)
{
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));
    MessageLib* firstP = GetDefaultMessageLib();
    ASSERT_TRUE(InitMessageLib("FRA", WQString(ini_)));
    EXPECT_EQ(GetDefaultMessageLib(), firstP);
    EXPECT_EQ(firstP->GetLanguage(), WQString("FRA"));
    EXPECT_EQ(firstP->GetMessageFileName(), WQString(dir_.File("fra.bin")));
    EXPECT_EQ(DefaultText(1), "french");
}

TEST_F(MessageLibConfig, ASecondInstanceMakesTheDefaultOneSpeakItsLanguage)
{
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));
    MessageLib other(ini_.c_str());
    ASSERT_TRUE(other.SetLanguage("FRA"));
    EXPECT_EQ(GetDefaultMessageLib()->GetLanguage(), WQString("FRA"));
    ReleaseMessageLib();

    MessageLib lone(ini_.c_str());
    ASSERT_TRUE(lone.SetLanguage("ENU"));
    ASSERT_TRUE(IsMessageLibInitialised());
    EXPECT_NE(GetDefaultMessageLib(), &lone);
    EXPECT_EQ(DefaultText(1), "english");
}

TEST_F(MessageLibConfig, ReleaseEndsTheDefaultInstance)
{
    ReleaseMessageLib(); // none yet: nothing happens
    EXPECT_FALSE(IsMessageLibInitialised());
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));
    EXPECT_TRUE(IsMessageLibInitialised());
    ReleaseMessageLib();
    EXPECT_FALSE(IsMessageLibInitialised());
    try
    {
        GetDefaultMessageLib();
        FAIL() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"gblMsgLibDefaultInstanceP != NULL\"");
    }
}

TEST_F(MessageLibConfig, LanguageCodeOfAnotherLengthIsReported)
{
    try
    {
        InitMessageLib("EN", WQString(ini_));
        FAIL() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"prmLanguage.Length() == 3\"");
    }
    // Unattended, processing goes on with the code, which matches "ENU" as a prefix.
    UnattendedRun unattended;
    EXPECT_TRUE(InitMessageLib("EN", WQString(ini_)));
    EXPECT_EQ(DefaultText(1), "english");
}

TEST_F(MessageLibConfig, IsLanguageAvailableNeedsAnEntryAndAnExistingFile)
{
    MessageLib lib(ini_.c_str());
    EXPECT_TRUE(lib.IsLanguageAvailable("ENU"));
    EXPECT_TRUE(lib.IsLanguageAvailable("fra"));
    EXPECT_FALSE(lib.IsLanguageAvailable("DEU")); // configured, file missing
    EXPECT_FALSE(lib.IsLanguageAvailable("ITA")); // no entry
}

TEST_F(MessageLibConfig, FontNameOfAGivenOrTheCurrentLanguage)
{
    MessageLib lib(ini_.c_str());
    EXPECT_EQ(lib.GetFontName("ENU"), WQString("Courier New"));
    ASSERT_TRUE(lib.SetLanguage("ENU"));
    EXPECT_EQ(lib.GetFontName(""), WQString("Courier New"));
}

TEST_F(MessageLibConfig, ConfigurationFromMSGLIBINIOrTheCurrentDirectory)
{
    {
        EnvGuard env("MSGLIBINI", ini_.c_str());
        MessageLib lib;
        EXPECT_EQ(lib.GetIniFilePath(), WQString(ini_));
        EXPECT_TRUE(lib.SetLanguage("FRA"));
    }
    ReleaseMessageLib();
    {
        EnvGuard env("MSGLIBINI", nullptr);
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
        MessageLib lib;
        const WQString path = lib.GetIniFilePath();
        const bool languageSet = lib.SetLanguage("ENU");
        ASSERT_EQ(::chdir(cwd), 0);
        EXPECT_EQ(path, WQString("MsgFile.ini"));
        EXPECT_TRUE(languageSet);
    }
}

// A configuration names its files relative to its own directory, wherever the program runs; an
// absolute path is taken as it is.
TEST(MessageLibRelativePaths, MessageFilesAreFoundFromTheConfigurationsDirectory)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("share").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("share/lang").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    dir.Write("share/enu.bin", MessageFileWith(1, "beside"));
    dir.Write("share/lang/fra.bin", MessageFileWith(1, "below"));
    dir.Write("deu.bin", MessageFileWith(1, "above"));
    dir.Write("ita.bin", MessageFileWith(1, "absolute"));
    // Decoys where a path read from the current directory would lead.
    dir.Write("elsewhere/enu.bin", MessageFileWith(1, "wrong"));
    const std::string ini = dir.Write("share/MsgFile.ini", "[Language Files]\n"
                                                           "ENU=enu.bin\n"
                                                           "FRA=lang/fra.bin\n"
                                                           "DEU=../deu.bin\n"
                                                           "ITA=" +
                                                               dir.File("ita.bin") +
                                                               "\n"
                                                               "ESP=missing.bin\n");
    struct Case
    {
        const char* code;
        std::string file;
        const char* text;
    };
    const Case cases[] = {{"ENU", dir.File("share/enu.bin"), "beside"},
                          {"FRA", dir.File("share/lang/fra.bin"), "below"},
                          {"DEU", dir.File("share/../deu.bin"), "above"},
                          {"ITA", dir.File("ita.bin"), "absolute"}};
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.File("elsewhere").c_str()), 0);
    for (const Case& c : cases)
    {
        MessageLib lib(ini.c_str());
        EXPECT_TRUE(lib.IsLanguageAvailable(c.code)) << c.code;
        EXPECT_EQ(lib.GetLanguageFile(c.code), WQString(c.file.c_str())) << c.code;
        ASSERT_TRUE(lib.SetLanguage(c.code)) << c.code;
        WQString text;
        lib.GetMessageText(text, 1);
        EXPECT_EQ(text, WQString(c.text)) << c.code;
        ReleaseMessageLib();
    }
    MessageLib lib(ini.c_str());
    EXPECT_FALSE(lib.IsLanguageAvailable("ESP"));
    // Through MSGLIBINI, a relative configuration path: its files are relative to it in turn.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    {
        EnvGuard env("MSGLIBINI", "share/MsgFile.ini");
        MessageLib fromEnvironment;
        EXPECT_EQ(fromEnvironment.GetLanguageFile("FRA"), WQString("share/lang/fra.bin"));
        EXPECT_TRUE(fromEnvironment.IsLanguageAvailable("FRA"));
    }
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(MessageLibConfig, CatalogueTextNeedsTheDefaultInstance)
{
    try
    {
        CatalogueText(1);
        FAIL() << "no report";
    }
    catch (const WQException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: \"InitMessageLib was not called\"");
    }
    UnattendedRun unattended;
    EXPECT_EQ(CatalogueText(1), WQString("Unable to open the message file"));
}

TEST_F(MessageLibConfig, MessageTextDropsOneTrailingPeriod)
{
    Bytes bytes;
    AppendWord(bytes, 1);
    AppendRecord(bytes, 10, "Connecting to %s.");
    AppendRecord(bytes, 11, "Wait...");
    AppendRecord(bytes, 12, "%s");
    AppendRecord(bytes, 13, "");
    dir_.Write("enu.bin", bytes);
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));

    EXPECT_EQ(CatalogueText(10, "db1"), WQString("Connecting to db1"));
    EXPECT_EQ(CatalogueText(11), WQString("Wait.."));
    EXPECT_EQ(CatalogueText(12, "."), WQString(""));
    EXPECT_EQ(CatalogueText(13), WQString(MSG_NOT_FOUND_TEXT));
    EXPECT_EQ(CatalogueText(99), WQString(MSG_NOT_FOUND_TEXT));
}

TEST_F(MessageLibConfig, CatalogueTextRefusesATextThatAsksForMoreThanItIsGiven)
{
    Bytes bytes;
    AppendWord(bytes, 1);
    AppendRecord(bytes, 226002, "Connecting to %s as %s with %s%s%s%s%s%s ...");
    AppendRecord(bytes, 226004, "Connecting to %s through %s as %s ...");
    AppendRecord(bytes, 226010, "Database Error%n");
    dir_.Write("enu.bin", bytes);
    ASSERT_TRUE(InitMessageLib("ENU", WQString(ini_)));

    EXPECT_EQ(CatalogueText(226002, "host", "user"), WQString(MSG_NOT_FOUND_TEXT));
    EXPECT_EQ(CatalogueText(226010), WQString(MSG_NOT_FOUND_TEXT));
    EXPECT_EQ(CatalogueText(226004, "db", WQString("dsn"), "user"),
              WQString("Connecting to db through dsn as user .."));
}

TEST(MessageText, HoldsACopyAndItsNumber)
{
    MessageText text;
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetMsgId(), -1);
    {
        char source[] = "abc";
        text.SetText(source);
        source[0] = 'X';
    }
    EXPECT_STREQ(text.GetText(), "abc");
    MessageText copy(text);
    text.SetText("other");
    EXPECT_STREQ(copy.GetText(), "abc");
    copy = text;
    EXPECT_STREQ(copy.GetText(), "other");
    const MessageText& same = copy;
    copy = same; // assignment to itself
    EXPECT_STREQ(copy.GetText(), "other");
    text.SetText(nullptr);
    EXPECT_EQ(text.GetText(), nullptr);
}

using MessageLibConfigDeathTest = MessageLibConfig;

TEST_F(MessageLibConfigDeathTest, ConfigurationErrorsEndTheProcess)
{
    char cwdBuffer[4096];
    ASSERT_NE(::getcwd(cwdBuffer, sizeof cwdBuffer), nullptr);
    const std::string cwd(cwdBuffer);
    const std::string stop = ": stopping program execution";
    {
        EnvGuard env("MSGLIBINI", dir_.File("nothing.ini").c_str());
        EXPECT_EXIT(
            MessageLib(), ::testing::ExitedWithCode(1),
            Literal("Environment variable for message lib is invalid: " + dir_.File("nothing.ini") + stop));
    }
    {
        EnvGuard env("MSGLIBINI", nullptr);
        TempDir empty;
        EXPECT_EXIT(
            {
                if (::chdir(empty.Path().c_str()) == 0)
                {
                    MessageLib lib;
                }
            },
            ::testing::ExitedWithCode(1),
            Literal("MsgFile.ini for message lib is not found in:" + empty.Path() + stop));
    }
    EXPECT_EXIT(MessageLib(dir_.File("none.ini").c_str()), ::testing::ExitedWithCode(1),
                Literal(dir_.File("none.ini") + " for message lib is not found in:" + cwd + stop));
    EXPECT_EXIT(MessageLib(dir_.File("none.ini").c_str()), ::testing::ExitedWithCode(1),
                Literal("Message Library Fatal Error"));

    MessageLib lib(ini_.c_str());
    EXPECT_EXIT(lib.SetLanguage(""), ::testing::ExitedWithCode(1),
                Literal("Invalid (empty) language code" + stop));
    EXPECT_EXIT(lib.SetLanguage("ITA"), ::testing::ExitedWithCode(1),
                Literal("Can't get message file name associated to language code 'ITA'" + stop));
    EXPECT_EXIT(lib.SetLanguage("DEU"), ::testing::ExitedWithCode(1),
                Literal("Can't open message file: " + dir_.File("deu.bin") + stop));
    EXPECT_EXIT(lib.GetFontName(""), ::testing::ExitedWithCode(1),
                Literal("The current language code is NOT set" + stop));
    EXPECT_EXIT(lib.GetFontName("FRA"), ::testing::ExitedWithCode(1),
                Literal("Can't get font name associated to language code 'FRA" + stop));
    EXPECT_EXIT(MessageLibFatal("Any reason"), ::testing::ExitedWithCode(1), Literal("Any reason" + stop));
}

} // namespace
