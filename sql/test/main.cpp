// Test entry: the message library's default instance serves the catalogue texts of the library.
#include <gtest/gtest.h>

#include "messagelib.h"
#include "wqplatform.h"

int main(int argc, char** argv)
{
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
        std::fprintf(stderr, "wqsql_tests: the message library could not start (MSGLIBINI)\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    ReleaseMessageLib();
    return result;
}
