// The fixture of the schema operations suite, which runs the same cases of the constraint, table-lock,
// emptying and index operations on every data source (sqltest::BehaviourDataSources): a fresh
// database of the source holding a small order schema, and a connection to it. Where the products
// differ, the cases ask the source's capabilities (sqltest::SchemaCapabilities), never its name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "pgtestsupport.h"
#include "sqltestsupport.h"

class SchemaOperationsTest : public ::testing::TestWithParam<sqltest::DataSource>
{
protected:
    using Texts = std::vector<std::string>;

    // One constraint of the test schema: its table, name and kind letter (P, U, C, R).
    struct Constraint
    {
        const char* table;
        const char* name;
        char kind;
    };
    // customer (primary key, unique code, check, a NOT NULL name), orders (primary key, a foreign key
    // to customer and one to itself, a check) and order_line (a composite primary key, a foreign key
    // to orders, an unnamed check); an index of orders on two columns; rows that meet every constraint.
    static const std::vector<Constraint>& SchemaConstraints();
    static constexpr const char* INDEX = "ix_orders_cust_qty";

    void SetUp() override;
    void TearDown() override;

    const sqltest::Capabilities& Can() const { return GetParam().can; }
    const sqltest::SchemaCapabilities& Schema() const { return GetParam().can.schema; }

    // A constraint definition with its name, where the product writes it.
    std::string Named(const std::string& prmDefinition, const std::string& prmName) const;
    // A name between the product's delimiters.
    std::string Quoted(const std::string& prmName) const;
    // An unquoted name as the catalogue keeps it.
    std::string Catalogued(const std::string& prmName) const;

    // Runs the text on the test's connection and commits.
    void Run(const std::string& prmText);
    // The rows of a query read by a fresh session, each row's values joined by "|" (NULLs left out).
    Texts Rows(const std::string& prmQuery) const;
    // The constraints that are not enforced, sorted, as a fresh session reads them.
    Texts Disabled() const;
    // The catalogued names of the schema's constraints of the given kinds, sorted.
    Texts NamesOfKinds(const std::string& prmKinds) const;
    // How many unnamed constraints of the schema have one of the kinds.
    int UnnamedOfKinds(const std::string& prmKinds) const;
    // The index's key columns joined by ",", or its name where it is disabled in place; "" while out
    // of service.
    std::string IndexInService(const std::string& prmIndex, const std::string& prmTable) const;

    // Another connection to the test's database, not the default one.
    std::unique_ptr<DatabaseConnection> ConnectAgain() const;
    // The statements a stand-in received since the journal was last cleared (empty elsewhere).
    Texts Journal() const;
    void ClearJournal() const;

    std::string itsDatabase;
    std::unique_ptr<pgtest::Database> itsServerDatabaseP;
    std::unique_ptr<DatabaseConnection> itsConnectionP;

private:
    void CreateSchema();
};
