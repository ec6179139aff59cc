// The schema operations suite: the same cases of the constraint, table-lock, emptying and index
// operations on every data source (the SQL Server, Informix and Oracle stand-ins, PostgreSQL on the
// real server, and the products the operations do not serve). What the operations leave is read by
// a fresh session after the test's connection has committed, rolled back or gone; the statements
// sent are read from the stand-in's journal. Where the products differ, the cases ask the source's
// capabilities. Statement texts and what only one product has are tested beside each backend
// (sql/odbc/test, sql/oracle/test).
#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "behavioursuite.h"
#include "schemaoperations.h"
#include "sqlexception.h"
#include "sqlschemaobserver.h"
#include "sqlstatement.h"
#include "wqstandin.h"
#include "wqcoredebug.h"
#include "wqstandintest.h"

using sqltest::Backend;
using Texts = std::vector<std::string>;

namespace
{
// The tables of the test schema, and the one-row table m_dummy that every database of the library has.
constexpr int SCHEMA_BASE_TABLES = 4;

std::string Replaced(std::string prmText, const std::string& prmFrom, const std::string& prmTo)
{
    for (std::size_t at = prmText.find(prmFrom); at != std::string::npos; at = prmText.find(prmFrom, at))
    {
        prmText.replace(at, prmFrom.size(), prmTo);
        at += prmTo.size();
    }
    return prmText;
}

// The statement of a capability for the table: prmPattern with its "%s" replaced by the name.
std::string StatementFor(const std::string& prmPattern, const std::string& prmTable)
{
    return Replaced(prmPattern, "%s", prmTable);
}

// The first column of a query's rows, read through the library on the connection.
Texts LibraryRows(DatabaseConnection& prmConnection, const std::string& prmQuery)
{
    Texts cells;
    try
    {
        char cell[1024] = {};
        SQLSelect select(&prmConnection);
        select.BindColumn("*", cell, sizeof(cell));
        select.AddTable(WQString(("(" + prmQuery + ") q").c_str()));
        select.Execute();
        while (select.Fetch())
        {
            cells.push_back(cell);
        }
    }
    catch (const SQLException& prmException)
    {
        ADD_FAILURE() << prmException.GetText();
    }
    (void)prmConnection.Rollback();
    return cells;
}

Texts Sorted(Texts prmTexts)
{
    std::sort(prmTexts.begin(), prmTexts.end());
    return prmTexts;
}

// Every outcome a schema observer hears, as "done|failed|refused|not tried CODE", with the option to
// have the rows checked and the operation go on past a failure.
class OutcomeRecorder : public SQLSchemaObserver
{
public:
    bool Send(const SQLSchemaStep&) override { return true; }
    void Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                 const WQString&) override
    {
        const char* kindP = prmOutcome == SQLSchemaOutcome::Done      ? "done"
                            : prmOutcome == SQLSchemaOutcome::Failed  ? "failed"
                            : prmOutcome == SQLSchemaOutcome::Refused ? "refused"
                            : prmOutcome == SQLSchemaOutcome::NotSent ? "not sent"
                                                                      : "not tried";
        outcomesV.push_back(std::string(kindP) + " " + prmCode.c_str());
        constraintsV.push_back(prmStep.constraint.c_str());
    }
    bool ChecksExistingRows() const override { return true; }
    bool KeepsGoing() const override { return true; }

    // The constraints of the outcomes of the kind.
    Texts ConstraintsOf(const std::string& prmKind) const
    {
        Texts found;
        for (std::size_t i = 0; i < outcomesV.size(); ++i)
        {
            if (outcomesV[i].rfind(prmKind + " ", 0) == 0)
            {
                found.push_back(constraintsV[i]);
            }
        }
        return found;
    }

    // The outcomes of the kind, with their codes.
    Texts Of(const std::string& prmKind) const
    {
        Texts found;
        for (const std::string& outcome : outcomesV)
        {
            if (outcome.rfind(prmKind + " ", 0) == 0)
            {
                found.push_back(outcome);
            }
        }
        return found;
    }

    Texts outcomesV;
    Texts constraintsV; // the constraint of each outcome ("" where a step concerns a whole table)
};
} // namespace

const std::vector<SchemaOperationsTest::Constraint>& SchemaOperationsTest::SchemaConstraints()
{
    static const std::vector<Constraint> gblConstraints = {
        {"customer", "pk_customer", 'P'},           {"customer", "uq_customer_code", 'U'},
        {"customer", "ck_customer_id", 'C'},        {"orders", "pk_orders", 'P'},
        {"orders", "fk_orders_customer", 'R'},      {"orders", "fk_orders_parent", 'R'},
        {"orders", "ck_orders_qty", 'C'},           {"order_line", "pk_order_line", 'P'},
        {"order_line", "fk_order_line_orders", 'R'}};
    return gblConstraints;
}

void SchemaOperationsTest::SetUp()
{
    if (GetParam().backend == Backend::Odbc)
    {
        WQ_REQUIRE_ODBC();
    }
    try
    {
        if (Can().sharedServer)
        {
            WQ_REQUIRE_POSTGRESQL();
            itsServerDatabaseP = std::make_unique<pgtest::Database>();
            itsConnectionP = itsServerDatabaseP->Connect(true, true);
        }
        else
        {
            itsDatabase = sqltest::FreshDatabase(GetParam());
            itsConnectionP = sqltest::Connect(GetParam(), itsDatabase);
        }
        CreateSchema();
    }
    catch (const SQLException& prmException)
    {
        FAIL() << "set-up failed: " << prmException.GetText();
    }
    ClearJournal();
}

void SchemaOperationsTest::TearDown()
{
    itsConnectionP.reset();
    itsServerDatabaseP.reset();
}

void SchemaOperationsTest::CreateSchema()
{
    const std::string integer = " " + Can().integerType;
    const std::string text = " " + Can().textType;
    Run("CREATE TABLE customer (id" + integer + " " + Named("PRIMARY KEY", "pk_customer") + ", code" + text +
        ", name" + text + " NOT NULL, " + Named("UNIQUE (code)", "uq_customer_code") + ", " +
        Named("CHECK (id > 0)", "ck_customer_id") + ")");
    Run("CREATE TABLE orders (id" + integer + " " + Named("PRIMARY KEY", "pk_orders") + ", cust_id" +
        integer + " " + Named("REFERENCES customer(id)", "fk_orders_customer") + ", parent_id" + integer +
        " " + Named("REFERENCES orders(id)", "fk_orders_parent") + ", qty" + integer + ", " +
        Named("CHECK (qty > 0)", "ck_orders_qty") + ")");
    Run("CREATE TABLE order_line (order_id" + integer + ", line_no" + integer + ", qty" + integer + ", " +
        Named("PRIMARY KEY (order_id, line_no)", "pk_order_line") + ", " +
        Named("FOREIGN KEY (order_id) REFERENCES orders(id)", "fk_order_line_orders") + ", CHECK (qty > 0))");
    Run(std::string("CREATE INDEX ") + INDEX + " ON orders (cust_id, qty)");
    Run("INSERT INTO customer (id, code, name) VALUES (1, 'ANN', 'Ann')");
    Run("INSERT INTO customer (id, code, name) VALUES (2, 'BOB', 'Bob')");
    Run("INSERT INTO orders (id, cust_id, parent_id, qty) VALUES (10, 1, NULL, 3)");
    Run("INSERT INTO orders (id, cust_id, parent_id, qty) VALUES (11, 2, 10, 1)");
    Run("INSERT INTO order_line (order_id, line_no, qty) VALUES (10, 1, 2)");
    Run("INSERT INTO order_line (order_id, line_no, qty) VALUES (10, 2, 1)");
}

std::string SchemaOperationsTest::Named(const std::string& prmDefinition, const std::string& prmName) const
{
    return Schema().nameAfterDefinition ? prmDefinition + " CONSTRAINT " + prmName
                                        : "CONSTRAINT " + prmName + " " + prmDefinition;
}

std::string SchemaOperationsTest::Quoted(const std::string& prmName) const
{
    return Schema().quoteOpen +
           Replaced(prmName, Schema().quoteClose, Schema().quoteClose + Schema().quoteClose) +
           Schema().quoteClose;
}

std::string SchemaOperationsTest::Catalogued(const std::string& prmName) const
{
    std::string name = prmName;
    if (Schema().upperCaseNames)
    {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char prmC) { return static_cast<char>(std::toupper(prmC)); });
    }
    return name;
}

void SchemaOperationsTest::Run(const std::string& prmText)
{
    sqltest::Run(*itsConnectionP, prmText);
}

Texts SchemaOperationsTest::Rows(const std::string& prmQuery) const
{
    if (!GetParam().IsStandin())
    {
        return LibraryRows(*ConnectAgain(), prmQuery);
    }
    auto sessionP = wqstandin::Session::Open(itsDatabase, "check", "check");
    Texts rows;
    for (const auto& row : sessionP->Run(prmQuery))
    {
        std::string line;
        for (const auto& value : row)
        {
            if (!value.IsNull())
            {
                line += (line.empty() ? "" : "|") + value.AsText();
            }
        }
        rows.push_back(line);
    }
    return rows;
}

Texts SchemaOperationsTest::Disabled() const
{
    return Sorted(Rows(Schema().disabledQuery));
}

Texts SchemaOperationsTest::NamesOfKinds(const std::string& prmKinds) const
{
    Texts names;
    for (const Constraint& constraint : SchemaConstraints())
    {
        if (prmKinds.find(constraint.kind) != std::string::npos)
        {
            names.push_back(Catalogued(constraint.name));
        }
    }
    return Sorted(names);
}

int SchemaOperationsTest::UnnamedOfKinds(const std::string& prmKinds) const
{
    // The check of order_line, and the NOT NULL of customer.name where that is a constraint.
    int count = prmKinds.find('C') != std::string::npos ? 1 : 0;
    if (Schema().notNullKind != 0 && prmKinds.find(Schema().notNullKind) != std::string::npos)
    {
        ++count;
    }
    return count;
}

std::string SchemaOperationsTest::IndexInService(const std::string& prmIndex,
                                                 const std::string& prmTable) const
{
    std::string query = Replaced(Schema().indexColumnsQuery, "%i", Catalogued(prmIndex));
    std::string joined;
    for (const std::string& row : Rows(Replaced(query, "%t", Catalogued(prmTable))))
    {
        if (!row.empty())
        {
            joined += (joined.empty() ? "" : ",") + row;
        }
    }
    return joined;
}

std::unique_ptr<DatabaseConnection> SchemaOperationsTest::ConnectAgain() const
{
    if (itsServerDatabaseP != nullptr)
    {
        return itsServerDatabaseP->Connect(true);
    }
    return sqltest::Connect(GetParam(), itsDatabase, false);
}

Texts SchemaOperationsTest::Journal() const
{
    return GetParam().IsStandin() ? sqltest::Journal(itsDatabase) : Texts{};
}

void SchemaOperationsTest::ClearJournal() const
{
    if (GetParam().IsStandin())
    {
        sqltest::ClearJournal(itsDatabase);
    }
}

// ---- constraints

TEST_P(SchemaOperationsTest, DisablingAndEnablingAllSwitchesEveryKindTheProductSwitches)
{
    SQLStatement statement(itsConnectionP.get());
    if (!Schema().constraints)
    {
        EXPECT_FALSE(statement.DisableAllConstraints());
        EXPECT_FALSE(statement.EnableAllConstraints());
        EXPECT_FALSE(statement.DisableTableForeignKeys("orders"));
        EXPECT_FALSE(statement.EnableTableForeignKeys("orders"));
        EXPECT_EQ(Journal(), Texts{});
        EXPECT_EQ(statement.GetText(), "");
        return;
    }
    const std::string& kinds = Schema().disabledKinds;
    EXPECT_TRUE(statement.DisableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    // The named constraints of those kinds, and the unnamed ones beside them.
    Texts disabled = Disabled();
    const Texts named = NamesOfKinds(kinds);
    for (const std::string& name : named)
    {
        EXPECT_TRUE(sqltest::Contains(disabled, name))
            << name << " in " << ::testing::PrintToString(disabled);
    }
    EXPECT_EQ(disabled.size(), named.size() + static_cast<std::size_t>(UnnamedOfKinds(kinds)))
        << ::testing::PrintToString(disabled);

    // Where schema changes belong to the transaction, a rollback switches them back.
    EXPECT_TRUE(statement.EnableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Rollback());
    EXPECT_EQ(Disabled().empty(), !Schema().ddlTransactional);
    EXPECT_TRUE(statement.EnableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Texts{});

    // Nothing left to do: the catalogue reads only, or where one statement switches a table, that of
    // every table still.
    ClearJournal();
    EXPECT_TRUE(statement.EnableAllConstraints());
    if (GetParam().IsStandin())
    {
        const int sent =
            Schema().idleEnableStatements >= 0 ? Schema().idleEnableStatements : 1 + SCHEMA_BASE_TABLES;
        EXPECT_EQ(Journal().size(), static_cast<std::size_t>(sent)) << ::testing::PrintToString(Journal());
    }
    // What was committed outlasts the connection.
    itsConnectionP.reset();
    EXPECT_EQ(Disabled(), Texts{});
}

TEST_P(SchemaOperationsTest, TableOperationsSwitchOnlyThatTablesForeignKeys)
{
    if (!Schema().constraints)
    {
        GTEST_SKIP() << "the library switches no constraints on the product";
    }
    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.DisableTableForeignKeys("orders"));
    ASSERT_TRUE(itsConnectionP->Commit());
    // The table's own foreign keys, not the one of order_line that refers to it.
    Texts expected = {Catalogued("fk_orders_customer"), Catalogued("fk_orders_parent")};
    if (Schema().tableOperationsTakeChecks)
    {
        expected.push_back(Catalogued("ck_orders_qty"));
    }
    EXPECT_EQ(Disabled(), Sorted(expected));

    // The name is found whatever its case.
    EXPECT_TRUE(statement.EnableTableForeignKeys("ORDERS"));
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Texts{});

    // A table that is not there.
    EXPECT_EQ(statement.DisableTableForeignKeys("nosuch"), !Schema().missingTableFails);
    EXPECT_EQ(statement.EnableTableForeignKeys("nosuch"), !Schema().missingTableFails);
    (void)itsConnectionP->Rollback();
    EXPECT_EQ(Disabled(), Texts{});
}

TEST_P(SchemaOperationsTest, InAutoCommitModeTheSwitchLastsWithoutACommit)
{
    if (!Schema().constraints)
    {
        GTEST_SKIP() << "the library switches no constraints on the product";
    }
    itsConnectionP->SetAutoCommit(true);
    SQLStatement statement(itsConnectionP.get());
    EXPECT_TRUE(statement.DisableTableForeignKeys("orders"));
    EXPECT_TRUE(itsConnectionP->IsUsingAutoCommit());
    // Read while the connection is still open, and after it went without a commit.
    const Texts disabled = Disabled();
    EXPECT_TRUE(sqltest::Contains(disabled, Catalogued("fk_orders_customer")))
        << ::testing::PrintToString(disabled);
    itsConnectionP.reset();
    EXPECT_EQ(Disabled(), disabled);
}

TEST_P(SchemaOperationsTest, ViolatingRowsAreReportedWithTheProductsCode)
{
    if (!Schema().constraints)
    {
        GTEST_SKIP() << "the library switches no constraints on the product";
    }
    SQLStatement statement(itsConnectionP.get());
    ASSERT_TRUE(statement.DisableTableForeignKeys("orders"));
    // An order of a customer that does not exist.
    Run("INSERT INTO orders (id, cust_id, parent_id, qty) VALUES (12, 99, 10, 1)");
    const Texts disabled = Disabled();
    const Texts violated = {Catalogued("fk_orders_customer")};

    // Unasked, the product checks the rows, and refuses the key, or leaves them unchecked.
    if (!Schema().validatesRows)
    {
        EXPECT_TRUE(statement.EnableAllConstraints());
        ASSERT_TRUE(itsConnectionP->Commit());
        EXPECT_EQ(Disabled(), Texts{});
    }
    else if (Schema().stopsAtFirstFailure)
    {
        try
        {
            statement.EnableAllConstraints();
            ADD_FAILURE() << "the refusal was absorbed";
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(std::to_string(prmException.GetNativeCode()), Schema().violationCode);
        }
        ASSERT_TRUE(itsConnectionP->Commit());
        EXPECT_TRUE(sqltest::Contains(Disabled(), violated.front()));
    }
    else
    {
        // The run goes on past the refusal.
        EXPECT_FALSE(statement.EnableAllConstraints());
        ASSERT_TRUE(itsConnectionP->Commit());
        EXPECT_EQ(Disabled(), violated);
    }

    // Asked to check the rows and to go on: the key is refused with the product's code, and
    // everything else is enabled.
    ASSERT_TRUE(statement.DisableTableForeignKeys("orders"));
    ASSERT_TRUE(itsConnectionP->Commit());
    OutcomeRecorder recorder;
    {
        SQLSchemaObserverScope watch(&recorder);
        EXPECT_FALSE(statement.EnableAllConstraints());
    }
    EXPECT_EQ(recorder.Of("failed"), Texts{"failed " + Schema().violationCode})
        << ::testing::PrintToString(recorder.outcomesV);
    // What the observer heard failed is what a fresh session finds disabled.
    if (!Schema().unitIsTable)
    {
        EXPECT_EQ(recorder.ConstraintsOf("failed"), violated);
    }
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Schema().unitIsTable ? disabled : violated);
}

TEST_P(SchemaOperationsTest, ARefusedStatementStopsTheRunOrLeavesTheOthersRunning)
{
    if (!Schema().constraints || !Can().faults)
    {
        GTEST_SKIP() << "failures are scripted on the stand-ins the constraint operations serve";
    }
    SQLStatement statement(itsConnectionP.get());
    ASSERT_TRUE(statement.DisableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    // The first statement that concerns orders meets the product's lock error.
    sqltest::AddFault(itsDatabase, "statement", "orders", Schema().lockErrorCode, "scripted lock error");
    if (Schema().stopsAtFirstFailure)
    {
        try
        {
            statement.EnableAllConstraints();
            ADD_FAILURE() << "the refusal was absorbed";
        }
        catch (const SQLException& prmException)
        {
            EXPECT_EQ(prmException.GetNativeCode(), Schema().lockErrorCode);
        }
        ASSERT_TRUE(itsConnectionP->Commit());
        // The statements after it did not run.
        EXPECT_GT(Disabled().size(), 1u) << ::testing::PrintToString(Disabled());
    }
    else
    {
        EXPECT_FALSE(statement.EnableAllConstraints());
        ASSERT_TRUE(itsConnectionP->Commit());
        // Only what the refused statement switches stays off: all of orders' where one statement
        // switches a table, else one constraint of orders.
        const Texts left = Disabled();
        const auto ofOrders =
            std::count_if(SchemaConstraints().begin(), SchemaConstraints().end(),
                          [&](const Constraint& prmConstraint)
                          {
                              return std::string(prmConstraint.table) == "orders" &&
                                     Schema().disabledKinds.find(prmConstraint.kind) != std::string::npos;
                          });
        EXPECT_EQ(left.size(), Schema().unitIsTable ? static_cast<std::size_t>(ofOrders) : 1u)
            << ::testing::PrintToString(left);
        for (const std::string& name : left)
        {
            EXPECT_NE(Catalogued(name).find(Catalogued("orders")), std::string::npos) << name;
        }
    }
    // Once the lock is gone, the next run enables the rest.
    EXPECT_TRUE(statement.EnableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Texts{});
}

TEST_P(SchemaOperationsTest, StatementHeldBackByAPendingCancelIsToldAsNotSent)
{
    if (!Schema().constraints)
    {
        GTEST_SKIP() << "the library switches no constraints on the product";
    }
    SQLStatement statement(itsConnectionP.get());
    ASSERT_TRUE(statement.DisableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    const Texts disabled = Disabled();
    ClearJournal();
    // A cancel comes between the observer's letting the first statement go and its start, as a signal
    // can: the statement never starts, and neither does any after it.
    class CancellingRecorder : public OutcomeRecorder
    {
    public:
        explicit CancellingRecorder(DatabaseConnection& prmConnection) : connection_(prmConnection) {}
        bool Send(const SQLSchemaStep&) override
        {
            connection_.RequestCancel();
            return true;
        }

    private:
        DatabaseConnection& connection_;
    } recorder(*itsConnectionP);
    {
        SQLSchemaObserverScope watch(&recorder);
        try
        {
            EXPECT_FALSE(statement.EnableAllConstraints());
        }
        catch (const SQLException& prmException)
        {
            EXPECT_TRUE(Schema().stopsAtFirstFailure) << prmException.GetText();
            EXPECT_TRUE(prmException.IsNotSent());
        }
    }
    itsConnectionP->WithdrawCancel();
    ASSERT_FALSE(recorder.outcomesV.empty());
    EXPECT_EQ(recorder.outcomesV.front().rfind("not sent ", 0), 0u) << recorder.outcomesV.front();
    EXPECT_EQ(recorder.Of("done"), Texts{});
    EXPECT_EQ(recorder.Of("failed"), Texts{}) << ::testing::PrintToString(recorder.outcomesV);
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), disabled);
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find("ALTER TABLE"), std::string::npos) << text;
        EXPECT_EQ(text.find("alter table"), std::string::npos) << text;
        EXPECT_EQ(text.find("set constraints"), std::string::npos) << text;
    }
}

TEST_P(SchemaOperationsTest, CatalogueNamesThatNeedDelimitersAreSwitchedAsTheyAre)
{
    if (!Schema().constraints)
    {
        GTEST_SKIP() << "the library switches no constraints on the product";
    }
    // A table and two constraints whose names hold a blank, a quote, a bracket and a dot.
    const std::string table = "Order \"Details]";
    const std::string key = "Fk \"Detail]";
    const std::string check = "ck.qty";
    Run("CREATE TABLE " + Quoted(table) + " (id " + Can().integerType + ", qty " + Can().integerType + ", " +
        Named("FOREIGN KEY (id) REFERENCES orders(id)", Quoted(key)) + ", " +
        Named("CHECK (qty > 0)", Quoted(check)) + ")");
    Run("INSERT INTO " + Quoted(table) + " (id, qty) VALUES (10, 1)");
    SQLStatement statement(itsConnectionP.get());
    const std::string& kinds = Schema().disabledKinds;
    // Where such names cannot be written into a statement, each is refused and the answer says so.
    EXPECT_EQ(statement.DisableAllConstraints(), Schema().delimitedNames);
    ASSERT_TRUE(itsConnectionP->Commit());
    const Texts disabled = Disabled();
    EXPECT_EQ(sqltest::Contains(disabled, key),
              Schema().delimitedNames && kinds.find('R') != std::string::npos);
    EXPECT_EQ(sqltest::Contains(disabled, check),
              Schema().delimitedNames && kinds.find('C') != std::string::npos);
    EXPECT_TRUE(sqltest::Contains(disabled, Catalogued("fk_orders_customer")));

    EXPECT_TRUE(statement.EnableAllConstraints());
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Texts{});
    EXPECT_EQ(Rows("SELECT qty FROM " + Quoted(table)), Texts{"1"});
}

// ---- table locks, emptying, and foreign keys switched off with repeated attempts

TEST_P(SchemaOperationsTest, LockHeldByAnotherSessionIsReportedUntilItsTransactionEnds)
{
    sqltest::SchemaPauseRecorder recorder;
    auto secondP = ConnectAgain();
    SQLStatement first(itsConnectionP.get());
    SQLStatement second(secondP.get());
    ClearJournal();
    const std::string& statement = Can().lockStatement;
    if (statement.empty())
    {
        EXPECT_FALSE(first.LockTable("orders"));
        EXPECT_EQ(Journal(), Texts{});
        recorder.ExpectHookUntouched();
        return;
    }
    EXPECT_TRUE(first.LockTable("orders"));
    Texts sent = {StatementFor(statement, "orders")};
    if (!Can().lockWaits)
    {
        // Refused at once, and the refusal is absorbed: the hook sees nothing, and the session's
        // transaction goes on.
        EXPECT_FALSE(second.LockTable("orders"));
        EXPECT_TRUE(second.LockTable("order_line"));
        sent.push_back(sent.front());
        sent.push_back(StatementFor(statement, "order_line"));
    }
    recorder.ExpectHookUntouched();
    if (GetParam().IsStandin())
    {
        EXPECT_EQ(Journal(), sent);
    }
    // The lock lasts as long as the transaction that took it.
    EXPECT_TRUE(itsConnectionP->Commit());
    EXPECT_TRUE(second.LockTable("orders"));
    EXPECT_TRUE(secondP->Commit());
    EXPECT_FALSE(first.LockTable("nosuch"));
    (void)itsConnectionP->Rollback();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM orders"), Texts{"2"});
}

TEST_P(SchemaOperationsTest, EmptyTableRemovesEveryRowAndAnswersFalseWhereTheRowsStay)
{
    SQLStatement statement(itsConnectionP.get());
    if (Can().emptyStatement.empty())
    {
        EXPECT_FALSE(statement.EmptyTable("order_line"));
        EXPECT_EQ(Journal(), Texts{});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM order_line"), Texts{"2"});
        return;
    }
    EXPECT_TRUE(statement.EmptyTable("order_line"));
    if (GetParam().IsStandin())
    {
        EXPECT_TRUE(sqltest::Contains(Journal(), StatementFor(Can().emptyStatement, "order_line")))
            << ::testing::PrintToString(Journal());
    }
    EXPECT_TRUE(itsConnectionP->Commit());
    // Rows that other rows refer to, and a table that is not there.
    EXPECT_FALSE(statement.EmptyTable("customer"));
    EXPECT_FALSE(statement.EmptyTable("nosuch"));
    (void)itsConnectionP->Rollback();
    itsConnectionP.reset();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM order_line"), Texts{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM customer"), Texts{"2"});
}

TEST_P(SchemaOperationsTest, RetryingDisableTriesEachStatementAgainAfterAPause)
{
    sqltest::SchemaPauseRecorder recorder;
    SQLStatement statement(itsConnectionP.get());
    if (!Schema().constraints)
    {
        EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 3));
        EXPECT_EQ(Journal(), Texts{});
        EXPECT_TRUE(recorder.pausesV.empty());
        recorder.ExpectHookUntouched();
        return;
    }
    // No attempt: no statement, and the answer of an operation that ran none.
    EXPECT_EQ(statement.DisableTableForeignKeysRetry("orders", 0), Schema().retryAnswersWithNothingRun);
    EXPECT_EQ(statement.DisableTableForeignKeysRetry("orders", -1), Schema().retryAnswersWithNothingRun);
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Texts{});

    Texts expected = {Catalogued("fk_orders_customer"), Catalogued("fk_orders_parent")};
    if (Schema().tableOperationsTakeChecks)
    {
        expected.push_back(Catalogued("ck_orders_qty"));
    }
    if (Schema().retryTakesReferringKeys)
    {
        expected.push_back(Catalogued("fk_order_line_orders"));
    }
    if (Can().faults)
    {
        // The first two attempts meet the product's lock error.
        sqltest::AddFault(itsDatabase, "statement", Schema().retryStatementPattern, Schema().lockErrorCode,
                          "scripted lock error", 2);
        ClearJournal();
        EXPECT_EQ(statement.DisableTableForeignKeysRetry("orders", 3), Schema().retriesEachStatement);
        const std::vector<unsigned> pauses(Schema().retriesEachStatement ? 2 : 1, Schema().retryPauseMs);
        EXPECT_EQ(recorder.pausesV, pauses);
        wqstandin::ClearFaults(itsDatabase);
        // The first statement tried as often as asked, the next one once.
        Texts attempts;
        for (const std::string& text : Journal())
        {
            if (text.find(Schema().retryStatementPattern) != std::string::npos)
            {
                attempts.push_back(text);
            }
        }
        const std::size_t tries = Schema().retriesEachStatement ? 3 : 1;
        ASSERT_GE(attempts.size(), tries) << ::testing::PrintToString(attempts);
        EXPECT_EQ(Texts(attempts.begin(), attempts.begin() + static_cast<std::ptrdiff_t>(tries)),
                  Texts(tries, attempts.front()));
        if (attempts.size() > tries)
        {
            EXPECT_NE(attempts[tries], attempts.front());
        }
        ASSERT_TRUE(itsConnectionP->Commit());
        EXPECT_EQ(Disabled(), Schema().retriesEachStatement ? Sorted(expected) : Texts{});
        EXPECT_TRUE(statement.EnableAllConstraints());
        recorder.pausesV.clear();
    }
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("orders", 3));
    EXPECT_TRUE(recorder.pausesV.empty());
    recorder.ExpectHookUntouched();
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(Disabled(), Sorted(expected));
}

// ---- indexes

TEST_P(SchemaOperationsTest, IndexIsDroppedAndRecreatedWithEveryColumnInOrder)
{
    SQLStatement statement(itsConnectionP.get());
    if (!Schema().indexes)
    {
        // The report of the broken precondition raises in production; nothing is sent.
        EXPECT_THROW(statement.DropIndex(INDEX, "orders"), WQException);
        statement.RecreateIndex(INDEX, "CREATE INDEX ix_other ON orders (qty)");
        EXPECT_EQ(Journal(), Texts{});
        return;
    }
    const std::string inService =
        Schema().indexDisabledInPlace ? Catalogued(INDEX) : Catalogued("cust_id") + "," + Catalogued("qty");
    ASSERT_EQ(IndexInService(INDEX, "orders"), inService);
    const WQString definition = statement.DropIndex(INDEX, "orders");
    EXPECT_EQ(definition.empty(), Schema().indexDisabledInPlace) << definition.c_str();
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(IndexInService(INDEX, "orders"), "");
    // Out of service already: nothing to take out.
    EXPECT_EQ(statement.DropIndex(INDEX, "orders"), "");

    statement.RecreateIndex(INDEX, definition);
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(IndexInService(INDEX, "orders"), inService);
    // In service again: recreating it changes nothing and raises nothing.
    EXPECT_NO_THROW(statement.RecreateIndex(INDEX, definition));
    ASSERT_TRUE(itsConnectionP->Commit());
    itsConnectionP.reset();
    EXPECT_EQ(IndexInService(INDEX, "orders"), inService);
}

TEST_P(SchemaOperationsTest, DescendingKeyColumnComesBackDescending)
{
    if (!Schema().indexes || Schema().descendingKeysQuery.empty())
    {
        GTEST_SKIP() << "the library keeps no direction of a key column on the product";
    }
    const std::string index = "ix_orders_cust_qty_desc";
    Run("CREATE INDEX " + index + " ON orders (cust_id, qty DESC)");
    // The product's own description of the descending column (a column, or the expression that a
    // product makes of it) and of the key columns.
    const std::string query = Replaced(Schema().descendingKeysQuery, "%i", Catalogued(index));
    const Texts descending = Rows(query);
    ASSERT_EQ(descending.size(), 1u);
    EXPECT_NE(descending[0].find(Catalogued("qty")), std::string::npos) << descending[0];
    const std::string keys = IndexInService(index, "orders");
    ASSERT_EQ(keys.rfind(Catalogued("cust_id") + ",", 0), 0u) << keys;

    SQLStatement statement(itsConnectionP.get());
    const WQString definition = statement.DropIndex(index, "orders");
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(IndexInService(index, "orders"), "");
    statement.RecreateIndex(index, definition);
    ASSERT_TRUE(itsConnectionP->Commit());
    itsConnectionP.reset();
    EXPECT_EQ(IndexInService(index, "orders"), keys);
    EXPECT_EQ(Rows(query), descending) << definition.c_str();
}

TEST_P(SchemaOperationsTest, UniqueIndexIsTakenOutWhereTheProductLetsItAndComesBackUnique)
{
    if (!Schema().indexes)
    {
        GTEST_SKIP() << "the library handles no indexes on the product";
    }
    Run("CREATE UNIQUE INDEX ix_customer_name ON customer (name)");
    SQLStatement statement(itsConnectionP.get());
    const std::string inService =
        Schema().indexDisabledInPlace ? Catalogued("ix_customer_name") : Catalogued("name");
    const WQString definition = statement.DropIndex("ix_customer_name", "customer");
    ASSERT_TRUE(itsConnectionP->Commit());
    if (!Schema().uniqueIndexesTakenOut)
    {
        EXPECT_EQ(definition, "");
        EXPECT_EQ(IndexInService("ix_customer_name", "customer"), inService);
        return;
    }
    EXPECT_EQ(IndexInService("ix_customer_name", "customer"), "");
    statement.RecreateIndex("ix_customer_name", definition);
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(IndexInService("ix_customer_name", "customer"), inService);
    // Unique again: a second customer of one name is refused.
    EXPECT_THROW(Run("INSERT INTO customer (id, code, name) VALUES (3, 'ANN2', 'Ann')"), SQLException);
    (void)itsConnectionP->Rollback();
}

TEST_P(SchemaOperationsTest, TheIndexOfAPrimaryKeyIsNeverDropped)
{
    if (!Schema().indexes || !Schema().keyIndexNamedAsKey)
    {
        GTEST_SKIP() << "no index of the product carries its key's name";
    }
    SQLStatement statement(itsConnectionP.get());
    const std::string before = IndexInService("pk_orders", "orders");
    ASSERT_EQ(before, Catalogued("id"));
    if (Schema().keyIndexDropRaises)
    {
        EXPECT_THROW(statement.DropIndex("pk_orders", "orders"), SQLException);
    }
    else
    {
        EXPECT_EQ(statement.DropIndex("pk_orders", "orders"), "");
    }
    ASSERT_TRUE(itsConnectionP->Commit());
    EXPECT_EQ(IndexInService("pk_orders", "orders"), before);
    // The key still holds.
    EXPECT_THROW(Run("INSERT INTO orders (id, cust_id, parent_id, qty) VALUES (10, 1, NULL, 1)"),
                 SQLException);
    (void)itsConnectionP->Rollback();
}

INSTANTIATE_TEST_SUITE_P(Sources, SchemaOperationsTest, ::testing::ValuesIn(sqltest::BehaviourDataSources()),
                         SourceName);
