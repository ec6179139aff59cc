// The real tool on the private PostgreSQL server through its ODBC driver: what it enables and
// validates, what it reports, and what a fresh connection sees once it has exited.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "toolprocess.h"
#include "wqplatform.h"

using pgtest::Texts;

namespace
{
using ToolRun = tooltest::ToolProcess;

// Runs the built tool from its directory (beside its MsgFile.ini), standard output and error apart.
ToolRun RunTool(const Texts& prmArguments)
{
    char scratch[] = "/tmp/wqpgtool-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
    {
        return {};
    }
    const std::string out = std::string(scratch) + "/out";
    const std::string err = std::string(scratch) + "/err";
    Texts arguments{"./enableconstraints"};
    arguments.insert(arguments.end(), prmArguments.begin(), prmArguments.end());
    const ToolRun run = tooltest::RunToolProgram(arguments, {}, out, err);
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    ::rmdir(scratch);
    return run;
}

// The lines of the tool's report (--list, --verbose) that begin with prmKind.
Texts Lines(const std::string& prmOut, const std::string& prmKind)
{
    Texts lines;
    std::istringstream in(prmOut);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind(prmKind + "\t", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

const char* const kNotice = "enableconstraints: not every constraint could be enabled; ";

// Two foreign keys whose internal triggers on orders are disabled, a check constraint added NOT
// VALID, and a disabled user trigger, all owned by the ordinary user u.
const Texts kSchema = {
    "CREATE TABLE customer (id int PRIMARY KEY, code varchar(8))",
    "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer REFERENCES "
    "customer(id), "
    "qty int)",
    "CREATE TABLE line (id int, order_id int CONSTRAINT fk_line_orders REFERENCES orders(id))",
    "INSERT INTO customer VALUES (1, 'ANN')",
    "INSERT INTO orders VALUES (10, 1, 3)",
    "ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0) NOT VALID",
    "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'",
    "CREATE TRIGGER trg_audit BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch()",
    "ALTER TABLE orders DISABLE TRIGGER trg_audit"};

const char* const kDisabledConstraintTriggers =
    "SELECT DISTINCT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint WHERE "
    "g.tgisinternal AND g.tgenabled = 'D' ORDER BY 1";
const char* const kUnvalidated = "SELECT conname FROM pg_constraint WHERE NOT convalidated ORDER BY 1";
const char* const kUserTriggers =
    "SELECT tgname || ' ' || tgenabled::text FROM pg_trigger WHERE NOT tgisinternal";

class PostgreSqlToolTest : public ::testing::Test
{
protected:
    // The set-up connects through the library, which prints its catalogue's connection messages.
    static void SetUpTestSuite()
    {
        // Held, as the library tests hold it: the driver manager's ini cache stays reachable.
        (void)WQLoadLibrary("libodbcinst.so.2");
        ::setenv("MSGLIBINI", WQ_TOOL_DIR "/MsgFile.ini", 1);
        (void)InitMessageLib(WQString("ENU"), WQString());
    }
    static void TearDownTestSuite() { ReleaseMessageLib(); }

    void SetUp() override
    {
        WQ_REQUIRE_POSTGRESQL();
        itsDatabaseP = std::make_unique<pgtest::Database>();
        itsDatabaseP->Run(false, kSchema);
    }

    // With the superuser's right: the foreign keys' triggers on orders switched off, and extra set-up.
    void SwitchTriggersOff(const Texts& prmMore = {})
    {
        Texts texts{"ALTER TABLE orders DISABLE TRIGGER ALL"};
        texts.insert(texts.end(), prmMore.begin(), prmMore.end());
        itsDatabaseP->Run(true, texts);
    }

    ToolRun Run(bool prmSuperuser, const Texts& prmOptions = {})
    {
        Texts arguments{std::string("user:") + (prmSuperuser ? std::getenv("WQ_PG_SUPERUSER") : "u"), "psw:p",
                        "dsn:wq_pg", "db:" + itsDatabaseP->Name(), "dbtype:postgresql"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        return RunTool(arguments);
    }

    // Read by a fresh connection, after the tool has exited.
    Texts Column(const char* prmQueryP) const { return itsDatabaseP->Column(prmQueryP); }

    std::unique_ptr<pgtest::Database> itsDatabaseP;
};
} // namespace

TEST_F(PostgreSqlToolTest, ListsThenEnablesTheTriggersAndValidatesAndTheWorkLasts)
{
    SwitchTriggersOff();
    const ToolRun listed = Run(true, {"--list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const Texts planned = Lines(listed.out, "planned");
    ASSERT_EQ(planned.size(), 3u) << listed.out;
    EXPECT_TRUE(pgtest::MatchesWithNumbers(planned[0],
                                           "planned\torders\tfk_line_orders\tALTER TABLE public.orders "
                                           "ENABLE TRIGGER \"RI_ConstraintTrigger_a_#\", ENABLE TRIGGER "
                                           "\"RI_ConstraintTrigger_a_#\""))
        << planned[0];
    EXPECT_EQ(planned[2],
              "planned\torders\tck_orders_qty\tALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty");
    EXPECT_EQ(Column(kDisabledConstraintTriggers), (Texts{"fk_line_orders", "fk_orders_customer"}));

    const ToolRun run = Run(true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Column(kDisabledConstraintTriggers), Texts{});
    EXPECT_EQ(Column(kUnvalidated), Texts{});
    // A user trigger is no constraint: it stays disabled.
    EXPECT_EQ(Column(kUserTriggers), Texts{"trg_audit D"});
}

TEST_F(PostgreSqlToolTest, ConstraintThatCannotBeValidatedFailsAloneAndTheRunSaysSo)
{
    SwitchTriggersOff({"ALTER TABLE customer ADD CONSTRAINT ck_code CHECK (code <> 'ANN') NOT VALID"});
    const ToolRun run = Run(true, {"--verbose"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
    const Texts failed = Lines(run.out, "failed");
    ASSERT_EQ(failed.size(), 1u) << run.out;
    EXPECT_EQ(failed[0].rfind(
                  "failed\tcustomer\tck_code\tALTER TABLE public.customer VALIDATE CONSTRAINT "
                  "ck_code\t23514\tERROR: check constraint \"ck_code\" of relation \"customer\" is violated",
                  0),
              0u)
        << failed[0];
    EXPECT_EQ(Lines(run.out, "enabled").size(), 3u) << run.out;
    EXPECT_EQ(Lines(run.out, "disabled"), Texts{"disabled\tcustomer\tck_code"});
    EXPECT_EQ(Lines(run.out, "totals"),
              Texts{"totals\tstatements=4\tenabled=3\tfailed=1\tskipped=0\tdisabled=1"});
    EXPECT_EQ(Column(kDisabledConstraintTriggers), Texts{});
    EXPECT_EQ(Column(kUnvalidated), Texts{"ck_code"});

    // With --strict the constraint still left undone is the exit status.
    EXPECT_EQ(Run(true, {"--strict"}).status, 4);
}

TEST_F(PostgreSqlToolTest, OrdinaryOwnerValidatesButIsToldForEachForeignKeyThatItNeedsASuperuser)
{
    SwitchTriggersOff();
    const ToolRun run = Run(false, {"--verbose"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
    const Texts failed = Lines(run.out, "failed");
    ASSERT_EQ(failed.size(), 2u) << run.out;
    EXPECT_EQ(failed[0].rfind("failed\torders\tfk_line_orders\tALTER TABLE public.orders ENABLE TRIGGER", 0),
              0u);
    EXPECT_EQ(
        failed[1].rfind("failed\torders\tfk_orders_customer\tALTER TABLE public.orders ENABLE TRIGGER", 0),
        0u);
    for (const std::string& line : failed)
    {
        EXPECT_NE(line.find("permission denied"), std::string::npos) << line;
        EXPECT_NE(line.find("(switching a constraint's internal triggers needs a superuser of the product)"),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(
        Lines(run.out, "enabled"),
        Texts{"enabled\torders\tck_orders_qty\tALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty"});
    EXPECT_EQ(Column(kDisabledConstraintTriggers), (Texts{"fk_line_orders", "fk_orders_customer"}));
    EXPECT_EQ(Column(kUnvalidated), Texts{});
}

TEST_F(PostgreSqlToolTest, ValidateCountsTheRowsThatTheDisabledTriggersLetThrough)
{
    // An order of a customer that does not exist, written while the triggers were off.
    SwitchTriggersOff({"INSERT INTO orders VALUES (11, 99, 2)"});
    const ToolRun run = Run(true, {"--validate", "--verbose"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
    const Texts failed = Lines(run.out, "failed");
    ASSERT_EQ(failed.size(), 1u) << run.out;
    EXPECT_EQ(
        failed[0].rfind("failed\torders\tfk_orders_customer\tALTER TABLE public.orders ENABLE TRIGGER", 0),
        0u)
        << failed[0];
    EXPECT_NE(failed[0].find("\t0\tthe constraint is enforced again, but 1 row violates it"),
              std::string::npos)
        << failed[0];
    EXPECT_EQ(Lines(run.out, "enabled").size(), 2u) << run.out;
    // The triggers are on again, so new rows are checked; the row that violates the key is the DBA's.
    EXPECT_EQ(Column(kDisabledConstraintTriggers), Texts{});
    EXPECT_EQ(Column("SELECT count(*) FROM orders WHERE cust_id = 99"), Texts{"1"});
}

TEST_F(PostgreSqlToolTest, WorksOnTheDatabaseThatDbNamesOrElseOnTheDataSourcesOwn)
{
    // wq_pg_dsndb names the database wq_dsndb; the superuser's name is also a database's, the one a
    // driver takes for an empty database. Both hold disabled keys of their own.
    const std::string superuser = std::getenv("WQ_PG_SUPERUSER");
    pgtest::Database dsnDatabase("wq_dsndb");
    pgtest::Database namesake(superuser);
    for (const pgtest::Database* databaseP : {&dsnDatabase, &namesake})
    {
        databaseP->Run(false,
                       {"DROP TABLE IF EXISTS line, orders, customer", "DROP FUNCTION IF EXISTS touch()"});
        databaseP->Run(false, kSchema);
        databaseP->Run(true, {"ALTER TABLE orders DISABLE TRIGGER ALL"});
    }
    SwitchTriggersOff();
    const Texts disabled{"fk_line_orders", "fk_orders_customer"};

    const ToolRun named = RunTool(
        {"user:" + superuser, "psw:p", "dsn:wq_pg_dsndb", "db:" + itsDatabaseP->Name(), "dbtype:postgresql"});
    EXPECT_EQ(named.status, 0) << named.out << named.err;
    EXPECT_EQ(Column(kDisabledConstraintTriggers), Texts{});
    EXPECT_EQ(dsnDatabase.Column(kDisabledConstraintTriggers), disabled);
    EXPECT_EQ(namesake.Column(kDisabledConstraintTriggers), disabled);

    const ToolRun own = RunTool({"user:" + superuser, "psw:p", "dsn:wq_pg_dsndb", "dbtype:postgresql"});
    EXPECT_EQ(own.status, 0) << own.out << own.err;
    EXPECT_EQ(dsnDatabase.Column(kDisabledConstraintTriggers), Texts{});
    EXPECT_EQ(dsnDatabase.Column(kUnvalidated), Texts{});
    EXPECT_EQ(namesake.Column(kDisabledConstraintTriggers), disabled);
    EXPECT_EQ(namesake.Column(kUnvalidated), Texts{"ck_orders_qty"});
}
