// The fixture of the behaviour suite, which runs the same cases on every data source of both backends
// (sqltest::BehaviourDataSources), and of the cases that only one backend's sources run: a fresh
// database of the source with one table of every value type, and a connection to it. Where the
// products differ, the cases ask the source's capabilities (sqltest::Capabilities).
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqltestsupport.h"

class BehaviourTest : public ::testing::TestWithParam<sqltest::DataSource>
{
protected:
    // The table: id, n (integers), u (up to 4000000000), d (double), s (text of 20), dt (date and
    // time), b (long data), l, ni (integers).
    void SetUp() override;
    void TearDown() override;

    const sqltest::Capabilities& Can() const { return GetParam().can; }
    // Rows of the table, or of those meeting the condition.
    int Count(const std::string& prmCondition = std::string());
    // Runs the text on the test's connection and commits.
    void Run(const std::string& prmText);

    std::string itsDatabase;
    std::string itsTable;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
};

std::string SourceName(const ::testing::TestParamInfo<sqltest::DataSource>& prmInfo);
