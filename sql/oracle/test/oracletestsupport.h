// What the Oracle backend's tests share: a fresh stand-in Oracle database per test, connections to it
// through the call interface, its statement journal, and the calls the recording layer saw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "databaseconnection.h"

namespace oratest
{
// Every constraint of the schema with its status, "NAME|STATUS", in name order.
inline constexpr const char* CONSTRAINT_STATES =
    "SELECT constraint_name, status FROM user_constraints ORDER BY constraint_name";

// Runs a command through the shell; answers its exit status and what it wrote to both streams.
int RunCommand(const std::string& prmCommand, std::string& prmOutput);

class OracleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Statements run directly on the stand-in engine, committed (tables, rows, constraint states).
    // Its name hides the test framework's private trap for a misspelt SetUp, on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    void Setup(const std::vector<std::string>& prmStatements);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    // Rows of a query run directly on the engine, each row's values joined by "|".
    std::vector<std::string> Query(const std::string& prmText);

    // Connects a new Oracle connection to the test's database (default connection, own sequence
    // connection unless told otherwise); what it printed is kept in connectOutput_.
    DatabaseConnection& Connect(bool prmWithSeqConnection = false);

    std::vector<std::string> Journal() const;
    void ClearJournal() const;
    int JournalCount(const std::string& prmKind) const;

    // The calls the recording layer saw since the last clear, one per line.
    static std::vector<std::string> Calls();
    static void ClearCalls();
    static std::vector<std::string> CallsStartingWith(const std::string& prmPrefix);

    std::string dbPath_;
    std::string connectOutput_;
    std::unique_ptr<DatabaseConnection> connectionP_;
};
} // namespace oratest
