// The platform layer: message boxes without a terminal, the console title, debugger output, dynamic
// loading and whole writes.
#include "testenv.h"
#include "wqplatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace
{
TEST(WQPlatform, MessageBoxWithoutTerminalTakesTheFirstButton)
{
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    const struct
    {
        WQBoxButtons buttons;
        WQBoxAnswer answer;
    } cases[] = {
        {WQBoxButtons::Ok, WQBoxAnswer::Ok},
        {WQBoxButtons::OkCancel, WQBoxAnswer::Ok},
        {WQBoxButtons::YesNo, WQBoxAnswer::Yes},
        {WQBoxButtons::AbortRetryIgnore, WQBoxAnswer::Abort},
    };
    for (const auto& c : cases)
    {
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(WQMessageBox("the text", "the caption", c.buttons), c.answer);
        EXPECT_EQ(GetCapturedStderr(), "the caption\nthe text\n");
        EXPECT_EQ(GetCapturedStdout(), "");
    }
}

TEST(WQPlatform, ConsoleTitleIsAbsentUntilSet)
{
    std::string title = "unchanged";
    EXPECT_FALSE(WQGetConsoleTitle(title));
    EXPECT_EQ(title, "unchanged");
    WQSetConsoleTitle("Command Prompt");
    EXPECT_TRUE(WQGetConsoleTitle(title));
    EXPECT_EQ(title, "Command Prompt");
    WQSetConsoleTitle(nullptr);
    EXPECT_FALSE(WQGetConsoleTitle(title));
}

TEST(WQPlatform, DebugOutputOnlyWhenSwitchedOn)
{
    {
        EnvironmentGuard env({{"WQDEBUGOUTPUT", nullptr}});
        CaptureStderr();
        WQDebugOutput("hidden");
        EXPECT_EQ(GetCapturedStderr(), "");
    }
    EnvironmentGuard env({{"WQDEBUGOUTPUT", "1"}});
    CaptureStdout();
    CaptureStderr();
    WQDebugOutput("shown\n");
    EXPECT_EQ(GetCapturedStderr(), "shown\n");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(WQPlatform, DynamicLoading)
{
    EXPECT_EQ(WQLoadLibrary("libdoes-not-exist.so"), nullptr);
    EXPECT_EQ(WQLoadLibrary(nullptr), nullptr);
    void* libraryP = WQLoadLibrary(WQTEST_ASSERTBOX_PATH);
    ASSERT_NE(libraryP, nullptr);
    EXPECT_NE(WQGetProcAddress(libraryP, "WQAssertBox"), nullptr);
    EXPECT_EQ(WQGetProcAddress(libraryP, "NoSuchEntry"), nullptr);
    WQFreeLibrary(libraryP);
    WQFreeLibrary(nullptr);
}

TEST(WQPlatform, WriteAllSaysWhetherEveryByteWentIn)
{
    int pipeV[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeV), 0);
    EXPECT_TRUE(WQWriteAll(pipeV[1], "line\n", 5));
    char read[8] = {};
    EXPECT_EQ(::read(pipeV[0], read, sizeof(read)), 5);
    EXPECT_EQ(std::string(read), "line\n");
    (void)::close(pipeV[0]);
    (void)::close(pipeV[1]);
    // A full disk refuses the write: the caller learns it, and why.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    errno = 0;
    EXPECT_FALSE(WQWriteAll(full, "line\n", 5));
    EXPECT_EQ(errno, ENOSPC);
    (void)::close(full);
}
} // namespace
