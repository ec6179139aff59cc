// The schema operations and the SQL generation on the real PostgreSQL server through its ODBC driver:
// the statements each operation sent (from the server's log) and what they did to the catalogue, as a
// superuser and as the tables' ordinary owner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "pgtestsupport.h"
#include "sqlbackendsupport.h"
#include "sqlexception.h"
#include "sqlschemaobserver.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqcoredate.h"

using pgtest::Texts;

namespace
{
std::vector<unsigned> gblPausesV;

void RecordPause(unsigned prmMilliseconds)
{
    gblPausesV.push_back(prmMilliseconds);
}

// Every outcome as "done|failed|refused TABLE CONSTRAINT: MESSAGE".
class OutcomeRecorder : public SQLSchemaObserver
{
public:
    bool Send(const SQLSchemaStep& /*prmStep*/) override { return true; }
    void Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& /*prmCode*/,
                 const WQString& prmMessage) override
    {
        const char* kindP = prmOutcome == SQLSchemaOutcome::Done     ? "done"
                            : prmOutcome == SQLSchemaOutcome::Failed ? "failed"
                                                                     : "refused";
        outcomes.push_back(std::string(kindP) + " " + prmStep.table.c_str() + " " +
                           prmStep.constraint.c_str() + ": " + prmMessage.c_str());
    }
    bool ChecksExistingRows() const override { return checksRows; }
    // A caller that commits as it goes, as the tool does by default.
    void UnitDone() override
    {
        if (commitsP != nullptr)
        {
            ASSERT_TRUE(commitsP->Commit());
        }
    }

    bool checksRows = false;
    DatabaseConnection* commitsP = nullptr;
    Texts outcomes;
};

// Two foreign keys meet at orders: fk_orders_customer (orders to customer) and "Fk Line" ("Line Item"
// to orders); a check constraint added NOT VALID; a user trigger of orders that is disabled and one
// that is enabled. The tables belong to u; switching triggers off needs the superuser.
const Texts kSchema = {
    "CREATE TABLE customer (id int PRIMARY KEY, code varchar(8) UNIQUE)",
    "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer REFERENCES "
    "customer(id), "
    "qty int)",
    "CREATE TABLE \"Line Item\" (id int, order_id int CONSTRAINT \"Fk Line\" REFERENCES orders(id))",
    "INSERT INTO customer VALUES (1, 'ANN')",
    "INSERT INTO orders VALUES (10, 1, 3)",
    "INSERT INTO \"Line Item\" VALUES (100, 10)",
    "ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0) NOT VALID",
    "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'",
    "CREATE TRIGGER trg_off BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch()",
    "CREATE TRIGGER trg_on BEFORE UPDATE ON orders FOR EACH ROW EXECUTE FUNCTION touch()",
    "ALTER TABLE orders DISABLE TRIGGER trg_off"};

// What the superuser switches off: every internal trigger of orders, those of both foreign keys.
const Texts kDisableOrdersTriggers = {"ALTER TABLE orders DISABLE TRIGGER ALL",
                                      "ALTER TABLE orders ENABLE TRIGGER trg_on"};

const char* const kTriggerStates =
    "SELECT c.conname || ' ' || r.relname || ' ' || g.tgenabled::text FROM pg_trigger g JOIN pg_constraint c "
    "ON "
    "c.oid = g.tgconstraint JOIN pg_class r ON r.oid = g.tgrelid WHERE g.tgisinternal ORDER BY 1";
const char* const kUserTriggerStates =
    "SELECT tgname || ' ' || tgenabled::text FROM pg_trigger WHERE NOT tgisinternal ORDER BY 1";
const char* const kUnvalidated = "SELECT conname FROM pg_constraint WHERE NOT convalidated ORDER BY 1";

// The root of each catalogue row: the foreign key whose partition copy it is, or the row itself.
#define ROOT_OF_C                                                                                            \
    "LATERAL (WITH RECURSIVE up(oid, parent) AS (SELECT c.oid, c.conparentid UNION ALL SELECT p.oid, "       \
    "p.conparentid FROM pg_constraint p, up WHERE p.oid = up.parent) SELECT oid FROM up WHERE parent = 0) "  \
    "top(oid)"
#define CURRENT_SCHEMA "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"

const char* const kEnableTriggerQuery =
    "SELECT t.oid,t.conname,tr.relname,n.nspname,r.relname,g.tgname,CASE WHEN t.contype = 'f' AND "
    "t.convalidated THEN 'f' WHEN t.contype IN ('p','u','x') THEN 'k' ELSE 'n' END FROM pg_trigger "
    "g,pg_constraint c," ROOT_OF_C
    ",pg_constraint t,pg_class tr,pg_class r,pg_namespace n WHERE g.tgconstraint = c.oid AND g.tgisinternal "
    "AND t.oid = top.oid AND tr.oid = t.conrelid AND g.tgrelid = r.oid AND r.relnamespace = n.oid AND "
    "t.connamespace = " CURRENT_SCHEMA " AND g.tgenabled = 'D' ORDER BY 2 ASC, 1 ASC, 4 ASC, 5 ASC, 6 ASC";
const char* const kValidateQuery =
    "SELECT c.oid,c.conname,n.nspname,r.relname FROM pg_constraint c,pg_class r,pg_namespace n WHERE "
    "c.conrelid = r.oid AND r.relnamespace = n.oid AND NOT c.convalidated AND c.conparentid = 0 AND "
    "c.connamespace = " CURRENT_SCHEMA " AND c.contype IN ('c','f') AND NOT (c.contype = 'c' AND NOT "
    "c.conislocal AND EXISTS (SELECT 1 FROM pg_inherits i, pg_constraint p WHERE i.inhrelid = c.conrelid AND "
    "p.conrelid = i.inhparent AND p.conname = c.conname AND p.contype = 'c' AND NOT p.convalidated AND "
    "p.connamespace = " CURRENT_SCHEMA ")) ORDER BY 3 ASC, 4 ASC, 2 ASC";
const std::string kSavepoint = "SAVEPOINT wq_constraint";
const std::string kRelease = "RELEASE SAVEPOINT wq_constraint";
const std::string kRollback = "ROLLBACK TO SAVEPOINT wq_constraint";

// Two internal triggers of one constraint on one table, switched by one statement.
std::string TwoTriggers(const std::string& prmTable, const char* prmActionP, char prmKind)
{
    const std::string trigger = std::string("\"RI_ConstraintTrigger_") + prmKind + "_#\"";
    return "ALTER TABLE public." + prmTable + " " + prmActionP + " TRIGGER " + trigger + ", " + prmActionP +
           " TRIGGER " + trigger;
}

class PostgreSqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WQ_REQUIRE_ODBC();
        WQ_REQUIRE_POSTGRESQL();
        gblPausesV.clear();
        gblSQLSchemaPauseP = &RecordPause;
        itsDatabaseP = std::make_unique<pgtest::Database>();
        itsDatabaseP->Run(false, kSchema);
        itsDatabaseP->Run(true, kDisableOrdersTriggers);
    }

    void TearDown() override
    {
        gblSQLSchemaPauseP = nullptr;
        itsStatementP.reset();
        itsConnectionP.reset();
        itsDatabaseP.reset();
    }

    // The connection the operations run on, and its statements logged so far.
    SQLStatement& Open(bool prmSuperuser)
    {
        itsStatementP.reset();
        itsConnectionP = itsDatabaseP->Connect(prmSuperuser, true);
        itsPid = pgtest::BackendPid(*itsConnectionP);
        itsLoggedBefore = pgtest::LoggedStatements(itsPid).size();
        itsStatementP = std::make_unique<SQLStatement>(itsConnectionP.get());
        return *itsStatementP;
    }

    // The statements the connection sent since Open, or since the last call.
    Texts Sent()
    {
        Texts all = pgtest::LoggedStatements(itsPid);
        Texts since(all.begin() + static_cast<std::ptrdiff_t>(itsLoggedBefore), all.end());
        itsLoggedBefore = all.size();
        return since;
    }

    void Commit() { ASSERT_TRUE(itsConnectionP->Commit()); }
    Texts Column(const char* prmQueryP) const
    {
        try
        {
            return itsDatabaseP->Column(prmQueryP);
        }
        catch (const SQLException& prmException)
        {
            ADD_FAILURE() << prmException.GetText();
            return {};
        }
    }

    std::unique_ptr<pgtest::Database> itsDatabaseP;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
    std::unique_ptr<SQLStatement> itsStatementP;
    int itsPid = 0;
    std::size_t itsLoggedBefore = 0;
};

// Each text matches its pattern ("#" for a number), in order.
void ExpectMatches(const Texts& prmTexts, const Texts& prmPatterns)
{
    ASSERT_EQ(prmTexts.size(), prmPatterns.size()) << ::testing::PrintToString(prmTexts);
    for (std::size_t i = 0; i < prmTexts.size(); ++i)
    {
        EXPECT_TRUE(pgtest::MatchesWithNumbers(prmTexts[i], prmPatterns[i])) << prmTexts[i];
    }
}

} // namespace

TEST_F(PostgreSqlTest, EnableAllAsSuperuserEnablesTheConstraintTriggersAndValidatesButLeavesUserTriggers)
{
    SQLStatement& statement = Open(true);
    EXPECT_TRUE(statement.EnableAllConstraints());
    // The catalogue is read whole first; the foreign keys in name order ("F" before "f"), each with
    // one statement for its two triggers on orders; then the check constraint is validated.
    // Each constraint's statements run inside a savepoint.
    ExpectMatches(Sent(),
                  {kEnableTriggerQuery, kValidateQuery, kSavepoint, TwoTriggers("orders", "ENABLE", 'a'),
                   kRelease, kSavepoint, TwoTriggers("orders", "ENABLE", 'c'), kRelease, kSavepoint,
                   "ALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty", kRelease});
    Commit();
    EXPECT_EQ(Column(kTriggerStates),
              (Texts{"Fk Line Line Item O", "Fk Line Line Item O", "Fk Line orders O", "Fk Line orders O",
                     "fk_orders_customer customer O", "fk_orders_customer customer O",
                     "fk_orders_customer orders O", "fk_orders_customer orders O"}));
    EXPECT_EQ(Column(kUnvalidated), Texts{});
    EXPECT_EQ(Column(kUserTriggerStates), (Texts{"trg_off D", "trg_on O"}));

    // Nothing left to do: the two catalogue reads only.
    EXPECT_TRUE(statement.EnableAllConstraints());
    EXPECT_EQ(Sent(), (Texts{kEnableTriggerQuery, kValidateQuery}));
}

TEST_F(PostgreSqlTest, EnableAllAsOwnerReportsEachConstraintItCannotSwitchAndValidatesTheRest)
{
    SQLStatement& statement = Open(false);
    OutcomeRecorder recorder;
    {
        SQLSchemaObserverScope watch(&recorder);
        EXPECT_FALSE(statement.EnableAllConstraints());
    }
    ASSERT_EQ(recorder.outcomes.size(), 3u);
    for (std::size_t i : {0, 1})
    {
        EXPECT_EQ(recorder.outcomes[i].rfind(
                      i == 0 ? "failed Line Item Fk Line: " : "failed orders fk_orders_customer: ", 0),
                  0u)
            << recorder.outcomes[i];
        EXPECT_NE(recorder.outcomes[i].find("permission denied"), std::string::npos) << recorder.outcomes[i];
        EXPECT_NE(recorder.outcomes[i].find("needs a superuser"), std::string::npos) << recorder.outcomes[i];
    }
    EXPECT_EQ(recorder.outcomes[2], "done orders ck_orders_qty: ");
    Commit();
    EXPECT_EQ(Column("SELECT count(*) FROM pg_trigger WHERE tgisinternal AND tgenabled = 'D'"), Texts{"4"});
    EXPECT_EQ(Column(kUnvalidated), Texts{});
}

TEST_F(PostgreSqlTest, EnableAllWithRowCheckHasTheServerValidateTheKeysWhoseTriggersWereOff)
{
    // Written while the triggers were off: an order of a customer that does not exist.
    itsDatabaseP->Run(true,
                      {"INSERT INTO orders VALUES (11, 99, 1)", "INSERT INTO orders VALUES (12, NULL, 1)"});
    SQLStatement& statement = Open(true);
    OutcomeRecorder recorder;
    recorder.checksRows = true;
    {
        SQLSchemaObserverScope watch(&recorder);
        EXPECT_FALSE(statement.EnableAllConstraints());
    }
    const Texts sent = Sent();
    ASSERT_EQ(sent.size(), 17u) << ::testing::PrintToString(sent);
    // The tables that hold each key's rows are read with the rest of the catalogue.
    EXPECT_NE(sent[1].find("c.contype = 'f' AND c.confrelid = t.confrelid AND r.oid = c.conrelid AND "
                           "r.relkind = 'r'"),
              std::string::npos)
        << sent[1];
    // In each key's savepoint: its triggers, then the server validates its rows again.
    ExpectMatches(Texts(sent.begin() + 3, sent.end()),
                  {kSavepoint, TwoTriggers("orders", "ENABLE", 'a'),
                   "UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#)",
                   "ALTER TABLE public.\"Line Item\" VALIDATE CONSTRAINT \"Fk Line\"", kRelease, kSavepoint,
                   TwoTriggers("orders", "ENABLE", 'c'),
                   "UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#)",
                   "ALTER TABLE public.orders VALIDATE CONSTRAINT fk_orders_customer", kRollback, kRelease,
                   kSavepoint, "ALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty", kRelease});
    ASSERT_EQ(recorder.outcomes.size(), 3u);
    EXPECT_EQ(recorder.outcomes[0], "done Line Item Fk Line: ");
    EXPECT_EQ(recorder.outcomes[1].rfind("failed orders fk_orders_customer: ERROR: insert or update on table "
                                         "\"orders\" violates foreign key constraint \"fk_orders_customer\"",
                                         0),
              0u)
        << recorder.outcomes[1];
    EXPECT_EQ(recorder.outcomes[2], "done orders ck_orders_qty: ");
    Commit();
    // The key that its rows violate is left as it was, triggers off on orders and marked validated.
    EXPECT_EQ(Column("SELECT g.tgenabled::text FROM pg_trigger g JOIN pg_constraint c ON c.oid = "
                     "g.tgconstraint WHERE c.conname = 'fk_orders_customer' ORDER BY g.tgrelid = "
                     "'orders'::regclass, 1"),
              (Texts{"O", "O", "D", "D"}));
    EXPECT_EQ(Column("SELECT conname FROM pg_constraint WHERE contype = 'f' AND convalidated ORDER BY 1"),
              (Texts{"Fk Line", "fk_orders_customer"}));
}

TEST_F(PostgreSqlTest, CallerCommittingEachUnitGetsNoSavepointsAndAFailedUnitIsRolledBackAlone)
{
    itsDatabaseP->Run(true, {"INSERT INTO orders VALUES (11, 99, 1)"});
    SQLStatement& statement = Open(true);
    Commit();
    OutcomeRecorder recorder;
    recorder.checksRows = true;
    recorder.commitsP = itsConnectionP.get();
    {
        SQLSchemaObserverScope watch(&recorder);
        EXPECT_FALSE(statement.EnableAllConstraints());
    }
    // Each unit is all that its transaction holds (the catalogue reads change nothing): the failed
    // one is undone by the rollback of its transaction, and no savepoint is sent.
    const Texts sent = Sent();
    ASSERT_EQ(sent.size(), 10u) << ::testing::PrintToString(sent);
    ExpectMatches(Texts(sent.begin() + 3, sent.end()),
                  {TwoTriggers("orders", "ENABLE", 'a'),
                   "UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#)",
                   "ALTER TABLE public.\"Line Item\" VALIDATE CONSTRAINT \"Fk Line\"",
                   TwoTriggers("orders", "ENABLE", 'c'),
                   "UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#)",
                   "ALTER TABLE public.orders VALIDATE CONSTRAINT fk_orders_customer",
                   "ALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty"});
    ASSERT_EQ(recorder.outcomes.size(), 3u);
    EXPECT_EQ(recorder.outcomes[1].rfind("failed orders fk_orders_customer: ", 0), 0u)
        << recorder.outcomes[1];
    // Read by a fresh connection without a further commit: the other units last, and nothing of the
    // failed one does (its triggers are off and it is marked validated, as before).
    EXPECT_EQ(Column(pgtest::KEY_TRIGGER_STATES), (Texts{"Fk Line O", "fk_orders_customer DO"}));
    EXPECT_EQ(Column("SELECT conname FROM pg_constraint WHERE convalidated AND contype IN ('c','f') AND "
                     "connamespace = 'public'::regnamespace ORDER BY 1"),
              (Texts{"Fk Line", "ck_orders_qty", "fk_orders_customer"}));
}

TEST_F(PostgreSqlTest, FailedUnitKeepsTheCallersUncommittedWorkAndTheUnitsBeforeIt)
{
    itsDatabaseP->Run(false, {"ALTER TABLE orders DROP CONSTRAINT ck_orders_qty",
                              "INSERT INTO orders VALUES (11, 1, 0)",
                              "ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0) NOT VALID"});
    SQLStatement& statement = Open(true);
    Commit();
    SQLStatement insert(itsConnectionP.get());
    insert << "INSERT INTO customer VALUES (2, 'BOB')";
    insert.Execute();
    (void)Sent();
    // The caller's row is pending: each unit runs inside a savepoint, and the check, which its rows
    // violate, is undone to its own.
    EXPECT_FALSE(statement.EnableAllConstraints());
    ExpectMatches(Sent(),
                  {kEnableTriggerQuery, kValidateQuery, kSavepoint, TwoTriggers("orders", "ENABLE", 'a'),
                   kRelease, kSavepoint, TwoTriggers("orders", "ENABLE", 'c'), kRelease, kSavepoint,
                   "ALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty", kRollback, kRelease});
    Commit();
    EXPECT_EQ(Column("SELECT code FROM customer ORDER BY id"), (Texts{"ANN", "BOB"}));
    EXPECT_EQ(Column(pgtest::KEY_TRIGGER_STATES), (Texts{"Fk Line O", "fk_orders_customer O"}));
    EXPECT_EQ(Column(kUnvalidated), Texts{"ck_orders_qty"});
}

TEST_F(PostgreSqlTest, DisableAllSwitchesOffTheForeignKeysTriggersOnly)
{
    itsDatabaseP->Run(
        true, {"ALTER TABLE orders ENABLE TRIGGER ALL", "ALTER TABLE orders DISABLE TRIGGER trg_off"});
    SQLStatement& statement = Open(true);
    EXPECT_TRUE(statement.DisableAllConstraints());
    const Texts sent = Sent();
    ASSERT_EQ(sent.size(), 9u) << ::testing::PrintToString(sent);
    EXPECT_NE(sent[0].find("t.contype = 'f' AND g.tgenabled <> 'D' ORDER BY"), std::string::npos) << sent[0];
    // Both tables of a key in one savepoint.
    ExpectMatches(Texts(sent.begin() + 1, sent.end()),
                  {kSavepoint, TwoTriggers("\"Line Item\"", "DISABLE", 'c'),
                   TwoTriggers("orders", "DISABLE", 'a'), kRelease, kSavepoint,
                   TwoTriggers("customer", "DISABLE", 'a'), TwoTriggers("orders", "DISABLE", 'c'), kRelease});
    Commit();
    EXPECT_EQ(Column("SELECT count(*) FROM pg_trigger WHERE tgisinternal AND tgenabled <> 'D'"), Texts{"0"});
    EXPECT_EQ(Column(kUserTriggerStates), (Texts{"trg_off D", "trg_on O"}));
    // A check constraint cannot be switched off: it stays as it was.
    EXPECT_EQ(Column(kUnvalidated), Texts{"ck_orders_qty"});
}

TEST_F(PostgreSqlTest, TableOperationsConcernOnlyThatTablesForeignKeysReadAsAStatementReadsTheName)
{
    SQLStatement& statement = Open(true);
    // Upper case folds to the table orders, whose own foreign key is fk_orders_customer.
    EXPECT_TRUE(statement.EnableTableForeignKeys("ORDERS"));
    const Texts sent = Sent();
    ASSERT_EQ(sent.size(), 5u) << ::testing::PrintToString(sent);
    EXPECT_NE(
        sent[0].find("t.conrelid = to_regclass($wq$ORDERS$wq$) AND t.contype = 'f' AND g.tgenabled = 'D'"),
        std::string::npos)
        << sent[0];
    ExpectMatches(Texts(sent.begin() + 2, sent.end()),
                  {kSavepoint, TwoTriggers("orders", "ENABLE", 'c'), kRelease});
    Commit();
    EXPECT_EQ(
        Column("SELECT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint WHERE "
               "g.tgenabled = 'D' GROUP BY 1"),
        Texts{"Fk Line"});
    // The check constraint is no foreign key: not validated by a table's foreign-key operation.
    EXPECT_EQ(Column(kUnvalidated), Texts{"ck_orders_qty"});

    // A name that is not an ordinary identifier is quoted, so it names the table "Line Item".
    EXPECT_TRUE(statement.DisableTableForeignKeys("Line Item"));
    const Texts disabled = Sent();
    ASSERT_EQ(disabled.size(), 2u) << ::testing::PrintToString(disabled);
    EXPECT_NE(disabled[0].find("t.conrelid = to_regclass($wq$\"Line Item\"$wq$)"), std::string::npos)
        << disabled[0];
    // Nothing is pending after the commit: the unit is all its transaction holds, without a savepoint.
    ExpectMatches(Texts(disabled.begin() + 1, disabled.end()),
                  {TwoTriggers("\"Line Item\"", "DISABLE", 'c')});
    // A table that does not exist has no foreign keys; an empty name is refused before any query.
    EXPECT_TRUE(statement.DisableTableForeignKeys("nosuch"));
    EXPECT_FALSE(statement.EnableTableForeignKeys(""));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(PostgreSqlTest, RetryingDisableTakesTheReferringKeysTooAndTriesEachStatementAgain)
{
    itsDatabaseP->Run(true, {"ALTER TABLE orders ENABLE TRIGGER ALL"});
    {
        // The owner may not switch the triggers: every attempt fails, with a pause after each.
        SQLStatement& statement = Open(false);
        EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 2));
        const Texts sent = Sent();
        EXPECT_NE(
            sent.at(0).find(
                "(t.conrelid = to_regclass($wq$orders$wq$) OR t.confrelid = to_regclass($wq$orders$wq$))"),
            std::string::npos)
            << sent[0];
        // Each key's unit is tried twice; its first statement fails and the savepoint undoes it.
        ASSERT_EQ(sent.size(), 1u + 2u * 2u * 4u) << ::testing::PrintToString(sent);
        ExpectMatches(Texts(sent.begin() + 1, sent.begin() + 5),
                      {kSavepoint, TwoTriggers("\"Line Item\"", "DISABLE", 'c'), kRollback, kRelease});
        EXPECT_EQ(gblPausesV, std::vector<unsigned>(4, 5000u));
        EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 0));
        // A catalogue read that the product refuses (too many dotted names) is shown and answers false.
        (void)Sent();
        EXPECT_FALSE(statement.DisableTableForeignKeysRetry("a.b.c.d", 2));
        EXPECT_EQ(Sent().size(), 1u);
    }
    gblPausesV.clear();
    SQLStatement& statement = Open(true);
    EXPECT_TRUE(statement.DisableTableForeignKeysRetry("orders", 3));
    EXPECT_EQ(Sent().size(), 1u + 2u * 4u);
    EXPECT_TRUE(gblPausesV.empty());
    Commit();
    EXPECT_EQ(Column("SELECT count(*) FROM pg_trigger WHERE tgisinternal AND tgenabled <> 'D'"), Texts{"0"});
    // Nothing left to switch off: false, as for every ODBC product.
    EXPECT_FALSE(statement.DisableTableForeignKeysRetry("orders", 3));
}

TEST_F(PostgreSqlTest, LockTableAndEmptyTableSendNowaitAndQuoteANameThatIsNotOrdinary)
{
    SQLStatement& statement = Open(false);
    EXPECT_TRUE(statement.LockTable("orders"));
    EXPECT_FALSE(statement.LockTable("no such table"));
    EXPECT_EQ(Sent(), (Texts{"LOCK TABLE orders IN EXCLUSIVE MODE NOWAIT",
                             "LOCK TABLE \"no such table\" IN EXCLUSIVE MODE NOWAIT"}));
    (void)itsConnectionP->Rollback();
    EXPECT_TRUE(statement.EmptyTable("Line Item"));
    // customer is referenced by a foreign key: the product refuses to truncate it.
    EXPECT_FALSE(statement.EmptyTable("customer"));
    EXPECT_FALSE(statement.EmptyTable("nosuch"));
    EXPECT_EQ(Sent(),
              (Texts{"TRUNCATE TABLE \"Line Item\"", "TRUNCATE TABLE customer", "TRUNCATE TABLE nosuch"}));
    Commit();
    EXPECT_EQ(Column("SELECT count(*) FROM \"Line Item\""), Texts{"0"});
    EXPECT_EQ(Column("SELECT count(*) FROM customer"), Texts{"1"});
}

TEST_F(PostgreSqlTest, DropIndexHandsBackTheWholeDefinitionAndKeepsConstraintIndexes)
{
    itsDatabaseP->Run(false, {"CREATE INDEX ix_orders_qty ON orders (qty, cust_id DESC) WHERE qty > 0",
                              "CREATE UNIQUE INDEX \"Ix Code\" ON customer (lower(code))"});
    SQLStatement& statement = Open(false);
    const WQString definition = statement.DropIndex("IX_ORDERS_QTY", "orders");
    EXPECT_EQ(definition,
              "CREATE INDEX ix_orders_qty ON public.orders USING btree (qty, cust_id DESC) WHERE (qty > 0)");
    Texts sent = Sent();
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[1], "DROP INDEX public.ix_orders_qty");
    const WQString unique = statement.DropIndex("Ix Code", "customer");
    EXPECT_EQ(unique, "CREATE UNIQUE INDEX \"Ix Code\" ON public.customer USING btree (lower((code)::text))");
    EXPECT_EQ(Sent().at(1), "DROP INDEX public.\"Ix Code\"");
    // Behind a primary key or a unique constraint, of another table, or not there: nothing is dropped.
    EXPECT_EQ(statement.DropIndex("orders_pkey", "orders"), "");
    EXPECT_EQ(statement.DropIndex("customer_code_key", "customer"), "");
    EXPECT_EQ(statement.DropIndex("orders_pkey", "customer"), "");
    EXPECT_EQ(statement.DropIndex("nosuch", "orders"), "");
    EXPECT_EQ(Sent().size(), 4u);
    Commit();
    EXPECT_EQ(Column("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1"),
              (Texts{"customer_code_key", "customer_pkey", "orders_pkey"}));

    statement.RecreateIndex("IX_ORDERS_QTY", definition);
    statement.RecreateIndex("Ix Code", unique);
    sent = Sent();
    ASSERT_EQ(sent.size(), 4u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[0], "SELECT to_regclass($wq$IX_ORDERS_QTY$wq$)");
    EXPECT_EQ(sent[1], definition.c_str());
    EXPECT_EQ(sent[2], "SELECT to_regclass($wq$\"Ix Code\"$wq$)");
    // There again: the definition is not run twice. An empty one runs nothing.
    statement.RecreateIndex("ix_orders_qty", definition);
    statement.RecreateIndex("ix_other", "");
    EXPECT_EQ(Sent(), Texts{"SELECT to_regclass($wq$ix_orders_qty$wq$)"});
    Commit();
    EXPECT_EQ(Column("SELECT indexdef FROM pg_indexes WHERE indexname = 'ix_orders_qty'"),
              Texts{definition.c_str()});
}

TEST_F(PostgreSqlTest, DropIndexWritesTheTablespaceWhereTheServerTakesIt)
{
    // A tablespace of the test's own (tablespaces are the server's, not the database's).
    char directory[] = "/tmp/wqts-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // The server's own user owns it, as the server wants (its log lies in its own directory).
    const char* logP = std::getenv("WQ_PG_LOG");
    struct stat server = {};
    ASSERT_TRUE(logP != nullptr && stat(logP, &server) == 0);
    ASSERT_EQ(chown(directory, server.st_uid, server.st_gid), 0);
    const std::string tablespace = itsDatabaseP->Name() + "_ts";
    std::unique_ptr<DatabaseConnection> superP = itsDatabaseP->Connect(true);
    superP->SetAutoCommit(true); // CREATE TABLESPACE runs outside a transaction only
    try
    {
        sqltest::Run(*superP, "CREATE TABLESPACE " + tablespace + " LOCATION '" + directory + "'");
    }
    catch (const SQLException& prmException)
    {
        FAIL() << prmException.GetMessage();
    }
    // A partial index with a storage parameter: the tablespace goes between WITH and WHERE.
    itsDatabaseP->Run(true,
                      {"CREATE INDEX ix_orders_open ON orders (qty) WITH (fillfactor = 70) TABLESPACE " +
                       tablespace + " WHERE qty > 0"});
    const char* const described =
        "SELECT indexdef || ' / ' || tablespace FROM pg_indexes WHERE indexname = 'ix_orders_open'";
    const Texts before = Column(described);
    ASSERT_EQ(before.size(), 1u);

    SQLStatement& statement = Open(true);
    const WQString definition = statement.DropIndex("ix_orders_open", "orders");
    EXPECT_EQ(std::string(definition), "CREATE INDEX ix_orders_open ON public.orders USING btree (qty) WITH "
                                       "(fillfactor='70') TABLESPACE " +
                                           tablespace + " WHERE (qty > 0)");
    Commit();
    EXPECT_TRUE(Column(described).empty());
    try
    {
        statement.RecreateIndex("ix_orders_open", definition);
        Commit();
    }
    catch (const SQLException& prmException)
    {
        ADD_FAILURE() << "the index is lost: " << prmException.GetMessage();
        (void)itsConnectionP->Rollback();
    }
    EXPECT_EQ(Column(described), before);

    itsDatabaseP->Run(true, {"DROP INDEX IF EXISTS ix_orders_open"});
    sqltest::Run(*superP, "DROP TABLESPACE " + tablespace);
    std::filesystem::remove_all(directory);
}

TEST_F(PostgreSqlTest, DropIndexLeavesAnInvalidIndexAndTheIndexATableIsClusteredOn)
{
    // A concurrent build that failed on duplicates leaves its index invalid: recreated, it would come
    // back built and in use. The mark of CLUSTER ... USING is not in the definition: it would be lost.
    itsDatabaseP->Run(false,
                      {"INSERT INTO orders VALUES (11, 1, 5)", "CREATE INDEX ix_orders_qty ON orders (qty)",
                       "CLUSTER orders USING ix_orders_qty"});
    std::unique_ptr<DatabaseConnection> ownerP = itsDatabaseP->Connect(false);
    ownerP->SetAutoCommit(true); // CREATE INDEX CONCURRENTLY runs outside a transaction only
    EXPECT_THROW(sqltest::Run(*ownerP, "CREATE UNIQUE INDEX CONCURRENTLY ix_orders_cust ON orders (cust_id)"),
                 SQLException);
    const char* const indexes = "SELECT c.relname || ' ' || x.indisvalid || ' ' || x.indisclustered FROM "
                                "pg_index x JOIN pg_class c ON "
                                "c.oid = x.indexrelid WHERE c.relname LIKE 'ix_%' ORDER BY 1";
    const Texts before = Column(indexes);
    ASSERT_EQ(before, (Texts{"ix_orders_cust false false", "ix_orders_qty true true"}));
    SQLStatement& statement = Open(false);
    const WQString invalid = statement.DropIndex("ix_orders_cust", "orders");
    const WQString clustered = statement.DropIndex("ix_orders_qty", "orders");
    EXPECT_EQ(std::string(invalid), "");
    EXPECT_EQ(std::string(clustered), "");
    statement.RecreateIndex("ix_orders_cust", invalid);
    statement.RecreateIndex("ix_orders_qty", clustered);
    Commit();
    EXPECT_EQ(Column(indexes), before);
}

TEST_F(PostgreSqlTest, DropIndexLeavesTheIndexOfAPartitionedTable)
{
    // Its definition would create it on the partitioned table only, without the partitions' indexes.
    itsDatabaseP->Run(false,
                      {"CREATE TABLE sales (id integer NOT NULL, region varchar(8) NOT NULL, qty integer) "
                       "PARTITION BY LIST (region)",
                       "CREATE TABLE sales_eu PARTITION OF sales FOR VALUES IN ('eu')",
                       "CREATE TABLE sales_us PARTITION OF sales FOR VALUES IN ('us')",
                       "CREATE INDEX ix_sales_qty ON sales (qty DESC)"});
    const char* const indexes = "SELECT indexname FROM pg_indexes WHERE tablename LIKE 'sales%' ORDER BY 1";
    const Texts before = Column(indexes);
    ASSERT_EQ(before.size(), 3u);
    SQLStatement& statement = Open(false);
    EXPECT_EQ(statement.DropIndex("ix_sales_qty", "sales"), "");
    Commit();
    EXPECT_EQ(Column(indexes), before);
    // The index of one partition belongs to the partitioned table's: the server refuses its drop.
    EXPECT_THROW(statement.DropIndex(before[1].c_str(), "sales_eu"), SQLException);
    (void)itsConnectionP->Rollback();
    EXPECT_EQ(Column(indexes), before);
}

TEST_F(PostgreSqlTest, LockingSelectsSelectsWithoutATableAndTheServerDate)
{
    Open(false);
    auto otherP = itsDatabaseP->Connect(false);
    int id = 0;
    const int idIfNull = 0;
    {
        // A locking select of a row that another session holds fails at once.
        SQLSelect locking(otherP.get());
        locking.BindColumn("id", &id, &idIfNull);
        locking.AddTable(WQString("customer"));
        locking.WhereClause() << "id = 1";
        locking.SetForUpdate(true);
        locking.Execute();
        ASSERT_TRUE(locking.Fetch());
        EXPECT_EQ(locking.GetText(), "SELECT id FROM customer WHERE id = 1 FOR UPDATE NOWAIT");
    }
    SQLSelect blocked(itsConnectionP.get());
    blocked.BindColumn("id", &id, &idIfNull);
    blocked.AddTable(WQString("customer"));
    blocked.SetForUpdate(true);
    EXPECT_THROW(blocked.Execute(), SQLException);
    // An aggregate takes no row lock.
    SQLSelect count(itsConnectionP.get());
    count.BindColumn("COUNT(*)", &id, &idIfNull);
    count.AddTable(WQString("customer"));
    count.SetForUpdate(true);
    count.Execute();
    ASSERT_TRUE(count.Fetch());
    EXPECT_EQ(count.GetText(), "SELECT COUNT(*) FROM customer");
    EXPECT_EQ(id, 1);

    // Without a table: no FROM at all, and "||" joins texts.
    char joined[16] = {};
    SQLPlainSelect plain;
    plain.BindColumn("'a' || 'b'", joined, sizeof(joined));
    plain.Execute();
    ASSERT_TRUE(plain.Fetch());
    EXPECT_EQ(plain.GetText(), "SELECT 'a' || 'b'");
    EXPECT_STREQ(joined, "ab");

    WQDateTime now(0);
    DatabaseConnection::GetSystemDate(now, itsConnectionP.get());
    // The server is this machine: its date and the local one are the same day.
    EXPECT_NE(now.GetSeconds(), 0);
    EXPECT_LT(std::abs(now.GetSeconds() - WQDateTime::Current().GetSeconds()), 86400);
    // The driver writes the escape out before the server sees it.
    EXPECT_EQ(Sent().back(), "SELECT NOW()");
}

TEST_F(PostgreSqlTest, NamesInCatalogueLiteralsKeepTheirMeaningWithStandardConformingStringsOff)
{
    // Sessions of this database read a backslash in a quoted literal as an escape. The table of an
    // odd name has a foreign key whose triggers are off.
    const std::string odd = "Q\\'s $wq$ {fn x}?";
    itsDatabaseP->Run(true,
                      {"ALTER DATABASE " + itsDatabaseP->Name() + " SET standard_conforming_strings = off",
                       "CREATE TABLE victim (id int)",
                       "CREATE TABLE \"" + odd + "\" (id int CONSTRAINT fk_odd REFERENCES customer(id))",
                       "ALTER TABLE \"" + odd + "\" DISABLE TRIGGER ALL"});
    SQLStatement& statement = Open(true);
    char setting[8] = {};
    SQLPlainSelect show;
    show.BindColumn("current_setting('standard_conforming_strings')", setting, sizeof(setting));
    show.Execute();
    ASSERT_TRUE(show.Fetch());
    ASSERT_STREQ(setting, "off");

    // Quoted and with "'" doubled only, this name would end the literal and run the DROP.
    const WQString crafted = "x\\' || chr(34)) IS NULL; DROP TABLE victim; --";
    try
    {
        EXPECT_TRUE(statement.EnableTableForeignKeys(crafted));
        EXPECT_TRUE(statement.DisableTableForeignKeys(crafted));
        EXPECT_FALSE(statement.DisableTableForeignKeysRetry(crafted, 1));
        EXPECT_EQ(statement.DropIndex(crafted, "victim"), "");
        EXPECT_EQ(statement.DropIndex("ix_victim", crafted), "");
        // No relation of that name: the definition runs.
        statement.RecreateIndex(crafted, "CREATE INDEX ix_victim ON victim (id)");
    }
    catch (const SQLException& prmException)
    {
        ADD_FAILURE() << prmException.GetText();
        Commit();
    }
    // The odd name is found as it is written.
    EXPECT_TRUE(statement.EnableTableForeignKeys(WQString(odd.c_str())));
    Commit();
    EXPECT_EQ(Column("SELECT count(*) FROM pg_class WHERE relname IN ('victim', 'ix_victim')"), Texts{"2"});
    EXPECT_EQ(Column("SELECT DISTINCT g.tgenabled::text FROM pg_trigger g JOIN pg_constraint c ON c.oid = "
                     "g.tgconstraint WHERE c.conname = 'fk_odd'"),
              Texts{"O"});
}

TEST_F(PostgreSqlTest, InAutoCommitModeEachConstraintIsStillOneUnitAndLastsAtOnce)
{
    SQLStatement& statement = Open(true);
    itsConnectionP->SetAutoCommit(true);
    // The check cannot be validated: its unit fails alone.
    itsDatabaseP->Run(false, {"ALTER TABLE orders DROP CONSTRAINT ck_orders_qty",
                              "INSERT INTO orders VALUES (11, 1, 0)",
                              "ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0) NOT VALID"});
    EXPECT_FALSE(statement.EnableAllConstraints());
    EXPECT_TRUE(itsConnectionP->IsUsingAutoCommit());
    // Read by a fresh connection without a commit of this one.
    EXPECT_EQ(Column(pgtest::KEY_TRIGGER_STATES), (Texts{"Fk Line O", "fk_orders_customer O"}));
    EXPECT_EQ(Column(kUnvalidated), Texts{"ck_orders_qty"});
}

TEST_F(PostgreSqlTest, CommitOfATransactionThatTheServerRollsBackRaisesAndKeepsNothing)
{
    // Whether a failed statement fails its transaction is the driver's choice: by default it rolls back
    // to a savepoint of its own and the transaction goes on; without that (Protocol=7.4-0) the server
    // answers the COMMIT with a rollback, and the driver reports the commit as a success.
    for (const bool driverRollsBack : {true, false})
    {
        SCOPED_TRACE(driverRollsBack ? "the driver's rollback of a failed statement" : "Protocol=7.4-0");
        DatabaseConnection connection(false, SQL_BACKEND_ODBC, true);
        connection.Connect("u", "p", driverRollsBack ? "wq_pg" : "wq_pg_norollback",
                           itsDatabaseP->Name().c_str());
        auto run = [&connection](const char* prmTextP)
        {
            SQLStatement statement(&connection);
            statement << prmTextP;
            statement.Execute();
        };
        run("INSERT INTO customer VALUES (2, 'BOB')");
        EXPECT_THROW(run("INSERT INTO customer VALUES (1, 'TWIN')"), SQLException);
        if (driverRollsBack)
        {
            EXPECT_TRUE(connection.Commit());
            EXPECT_EQ(Column("SELECT code FROM customer ORDER BY id"), (Texts{"ANN", "BOB"}));
            itsDatabaseP->Run(false, {"DELETE FROM customer WHERE id = 2"});
            continue;
        }
        try
        {
            (void)connection.Commit();
            ADD_FAILURE() << "a commit that the server answered with a rollback was reported as a success";
        }
        catch (const SQLException& e)
        {
            EXPECT_EQ(std::string(e.GetSqlState().c_str()), "25P02");
            EXPECT_NE(std::string(e.GetMessage().c_str()).find("rolled back instead of committed"),
                      std::string::npos)
                << e.GetText();
        }
        EXPECT_EQ(Column("SELECT code FROM customer ORDER BY id"), Texts{"ANN"});
        // The transaction is over: the next one commits.
        run("INSERT INTO customer VALUES (3, 'CAT')");
        EXPECT_TRUE(connection.Commit());
        EXPECT_EQ(Column("SELECT code FROM customer ORDER BY id"), (Texts{"ANN", "CAT"}));
    }
}
