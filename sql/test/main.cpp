// Test entry: the message library's default instance serves the catalogue texts of the library.
#include <gtest/gtest.h>

#include "messagelib.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests))
    {
        return RUN_ALL_TESTS();
    }
    if (!InitMessageLib(WQString("ENU"), WQString()))
    {
        std::fprintf(stderr, "wqsql_tests: the message library could not start (MSGLIBINI)\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    ReleaseMessageLib();
    return result;
}
