// Test entry of the SQL library's test programs. Where the program is built with a library directory
// (WQ_TEST_LIBRARY_PATH), it starts itself again with that directory as the library search path,
// which the dynamic loader reads only when a process starts: the Oracle backend finds its call
// interface library there by file name. The message library's default instance serves the catalogue
// texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "messagelib.h"
#include "wqplatform.h"

int main(int argc, char** argv)
{
#ifdef WQ_TEST_LIBRARY_PATH
    const char* pathP = std::getenv("LD_LIBRARY_PATH");
    if (pathP == nullptr || std::strcmp(pathP, WQ_TEST_LIBRARY_PATH) != 0 ||
        std::getenv("WQDEVENV") != nullptr)
    {
        setenv("LD_LIBRARY_PATH", WQ_TEST_LIBRARY_PATH, 1);
        unsetenv("SCHEDORAVERSION");
        // Broken preconditions raise, as in production, rather than asking at a dialog.
        unsetenv("WQDEVENV");
        if (std::getenv("MSGLIBINI") == nullptr)
        {
            setenv("MSGLIBINI", WQ_TEST_MSGFILE_INI, 1);
        }
        execv("/proc/self/exe", argv);
        std::perror("cannot start the test program again");
        return 1;
    }
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // The driver manager loads its installer library on demand and unloads it with the last
    // connection, dropping the ini cache it holds; held here, the cache stays reachable and the
    // leak checker of the sanitizer build does not report it after every test.
    (void)WQLoadLibrary("libodbcinst.so.2");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests))
    {
        return RUN_ALL_TESTS();
    }
    if (!InitMessageLib(WQString("ENU"), WQString()))
    {
        std::fprintf(stderr, "%s: the message library could not start (MSGLIBINI)\n", argv[0]);
        return 1;
    }
    int result = RUN_ALL_TESTS();
    ReleaseMessageLib();
    return result;
}
