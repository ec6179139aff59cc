// Test entry: the call interface library is found through the library search path, which the dynamic
// loader reads when a process starts; so the program starts itself again with the recording layer's
// directory on it. The message library's default instance serves the catalogue texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "messagelib.h"

int main(int argc, char** argv)
{
    const char* pathP = std::getenv("LD_LIBRARY_PATH");
    if (pathP == nullptr || std::strcmp(pathP, WQ_OCI_SPY_DIR) != 0 || std::getenv("WQDEVENV") != nullptr)
    {
        setenv("LD_LIBRARY_PATH", WQ_OCI_SPY_DIR, 1);
        unsetenv("SCHEDORAVERSION");
        // Broken preconditions raise, as in production, rather than asking at a dialog.
        unsetenv("WQDEVENV");
        if (std::getenv("MSGLIBINI") == nullptr)
        {
            setenv("MSGLIBINI", WQ_TEST_MSGFILE_INI, 1);
        }
        execv("/proc/self/exe", argv);
        std::perror("wqsqloracle_tests: cannot start again");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
    {
        return RUN_ALL_TESTS();
    }
    if (!InitMessageLib(WQString("ENU"), WQString()))
    {
        std::fprintf(stderr, "wqsqloracle_tests: the message library could not start (MSGLIBINI)\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    ReleaseMessageLib();
    return result;
}
