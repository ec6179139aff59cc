// Test entry: assertions take the production path (WQException) unless a test says otherwise.
#include "testfiles.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    UseProductionReports();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
