// The real tool on the private PostgreSQL server through its ODBC driver, in the cases of this product
// (inherited, partitioned and deferrable constraints, the superuser rule); the runs every product
// shares, the database a run works on among them, are in toolrun_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "toollibrarysetup.h"
#include "toolprocess.h"
#include "toolsources.h"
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

const char* const kNotice = "enableconstraints: not every constraint could be enabled; ";

// Two foreign keys whose internal triggers on orders are disabled, a check constraint added NOT
// VALID, and a disabled user trigger, all owned by the ordinary user u.
const Texts kSchema = tooltest::PostgresqlSource().schema;

const char* const kDisabledConstraintTriggers =
    "SELECT DISTINCT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint WHERE "
    "g.tgisinternal AND g.tgenabled = 'D' ORDER BY 1";
const char* const kUnvalidated = "SELECT conname FROM pg_constraint WHERE NOT convalidated ORDER BY 1";

class PostgreSqlToolTest : public ::testing::Test
{
protected:
    // The set-up connects through the library, which prints its catalogue's connection messages.
    static void SetUpTestSuite() { tooltest::InitLibraryForTests(); }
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

TEST_F(PostgreSqlToolTest, OrdinaryOwnerValidatesButIsToldForEachForeignKeyThatItNeedsASuperuser)
{
    SwitchTriggersOff();
    const ToolRun run = Run(false, {"--verbose"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
    const Texts failed = tooltest::ReportLines(run.out, "failed");
    ASSERT_EQ(failed.size(), 2u) << run.out;
    EXPECT_EQ(failed[0].rfind("failed\tline\tfk_line_orders\tALTER TABLE public.orders ENABLE TRIGGER", 0),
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
        tooltest::ReportLines(run.out, "enabled"),
        Texts{"enabled\torders\tck_orders_qty\tALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty"});
    EXPECT_EQ(Column(kDisabledConstraintTriggers), (Texts{"fk_line_orders", "fk_orders_customer"}));
    EXPECT_EQ(Column(kUnvalidated), Texts{});
}

// The server's own check decides: a key covers neither the inheritance children of its table nor
// rows only in children of the referenced table; MATCH FULL refuses a key half NULL; a key or check of
// a partitioned table covers its partitions and is one constraint, reported once on that table.
TEST_F(PostgreSqlToolTest, ValidateGivesTheServersVerdictOncePerConstraintOfInheritedAndPartitionedTables)
{
    itsDatabaseP->Run(
        false,
        {"CREATE TABLE region (id int PRIMARY KEY, name text)",
         "CREATE TABLE region_archive () INHERITS (region)",
         "CREATE TABLE account (id int PRIMARY KEY, region_id int CONSTRAINT fk_account_region REFERENCES "
         "region(id))",
         "CREATE TABLE account_old () INHERITS (account)",
         "CREATE TABLE branch (id int, region_id int CONSTRAINT fk_branch_region REFERENCES region(id))",
         "CREATE TABLE shipment (order_id int, line_no int, PRIMARY KEY (order_id, line_no))",
         "CREATE TABLE tracking (id int, order_id int, line_no int, CONSTRAINT fk_tracking_shipment FOREIGN "
         "KEY "
         "(order_id, line_no) REFERENCES shipment MATCH FULL)",
         "CREATE TABLE invoice (id int, account_id int CONSTRAINT fk_invoice_account REFERENCES account(id), "
         "region_id int CONSTRAINT fk_invoice_region REFERENCES region(id), year int, amount int) PARTITION "
         "BY "
         "RANGE (year)",
         "CREATE TABLE invoice_2023 PARTITION OF invoice FOR VALUES FROM (2023) TO (2024)",
         "CREATE TABLE invoice_2024 PARTITION OF invoice FOR VALUES FROM (2024) TO (2025)",
         "INSERT INTO region VALUES (1, 'north')", "INSERT INTO account VALUES (5, 1)",
         "INSERT INTO shipment VALUES (1, 1)", "INSERT INTO invoice VALUES (1, 5, 1, 2023, 10)",
         "ALTER TABLE invoice ADD CONSTRAINT ck_invoice_amount CHECK (amount >= 0) NOT VALID"});
    itsDatabaseP->Run(true,
                      {"ALTER TABLE region DISABLE TRIGGER ALL", "ALTER TABLE account DISABLE TRIGGER ALL",
                       "ALTER TABLE branch DISABLE TRIGGER ALL", "ALTER TABLE shipment DISABLE TRIGGER ALL",
                       "ALTER TABLE tracking DISABLE TRIGGER ALL", "ALTER TABLE invoice DISABLE TRIGGER ALL",
                       // Not covered by fk_account_region: a row of a child of its table.
                       "INSERT INTO account_old VALUES (10, 99)",
                       // A region that only a child of the referenced table holds.
                       "INSERT INTO region_archive VALUES (2, 'west')", "INSERT INTO branch VALUES (1, 2)",
                       "INSERT INTO tracking VALUES (1, 1, NULL)",
                       "INSERT INTO invoice VALUES (2, 5, 77, 2024, 20)"});
    const ToolRun run = Run(true, {"--validate", "--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    Texts verdicts;
    for (const char* kind : {"enabled", "failed"})
    {
        for (const std::string& line : tooltest::ReportLines(run.out, kind))
        {
            std::istringstream fields(line);
            std::string status, table, constraint, statement, code;
            std::getline(fields, status, '\t');
            std::getline(fields, table, '\t');
            std::getline(fields, constraint, '\t');
            std::getline(fields, statement, '\t');
            std::getline(fields, code, '\t');
            verdicts.push_back(status + " " + table + " " + constraint + (code.empty() ? "" : " " + code));
        }
    }
    std::sort(verdicts.begin(), verdicts.end());
    EXPECT_EQ(verdicts,
              (Texts{"enabled account fk_account_region", "enabled invoice ck_invoice_amount",
                     "enabled invoice fk_invoice_account", "enabled orders ck_orders_qty",
                     "failed branch fk_branch_region 23503", "failed invoice fk_invoice_region 23503",
                     "failed tracking fk_tracking_shipment 23503"}))
        << run.out;
    EXPECT_EQ(
        Column(pgtest::KEY_TRIGGER_STATES),
        (Texts{"fk_account_region O", "fk_branch_region D", "fk_invoice_account O", "fk_invoice_region D",
               "fk_line_orders O", "fk_orders_customer O", "fk_tracking_shipment D"}));
    EXPECT_EQ(Column("SELECT DISTINCT conname FROM pg_constraint WHERE NOT convalidated"), Texts{});
}

TEST_F(PostgreSqlToolTest, CheckOfAPartitionedTableThatItsRowsViolateIsReportedOnceOnThatTable)
{
    itsDatabaseP->Run(false,
                      {"CREATE TABLE payment (id int, amount int, year int) PARTITION BY RANGE (year)",
                       "CREATE TABLE payment_2023 PARTITION OF payment FOR VALUES FROM (2023) TO (2024)",
                       "CREATE TABLE payment_2024 PARTITION OF payment FOR VALUES FROM (2024) TO (2025)",
                       "INSERT INTO payment VALUES (1, 5, 2023), (2, -5, 2024)",
                       "ALTER TABLE payment ADD CONSTRAINT ck_payment_amount CHECK (amount > 0) NOT VALID"});
    const ToolRun run = Run(true, {"--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    const Texts failed = tooltest::ReportLines(run.out, "failed");
    ASSERT_EQ(failed.size(), 1u) << run.out;
    EXPECT_EQ(
        failed[0].rfind("failed\tpayment\tck_payment_amount\tALTER TABLE public.payment VALIDATE CONSTRAINT "
                        "ck_payment_amount\t23514\tERROR: check constraint \"ck_payment_amount\" of relation "
                        "\"payment_2024\" is violated",
                        0),
        0u)
        << failed[0];
    EXPECT_EQ(tooltest::ReportLines(run.out, "disabled"), Texts{"disabled\tpayment\tck_payment_amount"})
        << run.out;
    EXPECT_EQ(Column("SELECT conrelid::regclass::text FROM pg_constraint WHERE NOT convalidated ORDER BY 1"),
              (Texts{"payment", "payment_2023", "payment_2024"}));
}

// A deferrable key or exclusion constraint is enforced by a trigger beside its index: with the
// trigger off, rows that break it are written without an error. --validate has the server build
// the index again (on each partition of a partitioned table), which refuses such rows; without it
// the trigger is enabled as it is.
TEST_F(PostgreSqlToolTest, ValidateHasTheServerCheckTheRowsOfDeferrableKeysAndExclusions)
{
    itsDatabaseP->Run(
        false,
        {"CREATE TABLE seat (id int CONSTRAINT uq_seat UNIQUE DEFERRABLE, row_no int)",
         "CREATE TABLE booking (id int, during tsrange, CONSTRAINT ex_booking EXCLUDE USING gist "
         "(during WITH &&) DEFERRABLE INITIALLY DEFERRED)",
         "CREATE TABLE ticket (id int, year int, CONSTRAINT pk_ticket PRIMARY KEY (id, year) DEFERRABLE) "
         "PARTITION BY RANGE (year)",
         "CREATE TABLE ticket_2023 PARTITION OF ticket FOR VALUES FROM (2023) TO (2024)",
         "CREATE TABLE ticket_2024 PARTITION OF ticket FOR VALUES FROM (2024) TO (2025)",
         "INSERT INTO booking VALUES (1, '[2024-01-01,2024-01-02)')"});
    itsDatabaseP->Run(
        true, {"ALTER TABLE seat DISABLE TRIGGER ALL", "ALTER TABLE booking DISABLE TRIGGER ALL",
               "ALTER TABLE ticket DISABLE TRIGGER ALL", "ALTER TABLE ticket_2024 DISABLE TRIGGER ALL",
               "INSERT INTO seat VALUES (1, 1), (1, 2)",
               "INSERT INTO booking VALUES (2, '[2024-02-01,2024-02-02)')",
               "INSERT INTO ticket VALUES (7, 2024), (7, 2024), (8, 2023)"});
    const ToolRun listed = Run(true, {"--validate", "--list"});
    EXPECT_NE(listed.out.find("REINDEX INDEX public.ticket_2024_pkey"), std::string::npos) << listed.out;

    const ToolRun run = Run(true, {"--validate", "--verbose", "--strict"});
    EXPECT_EQ(run.status, 4) << run.err;
    Texts failed;
    for (const std::string& line : tooltest::ReportLines(run.out, "failed"))
    {
        failed.push_back(line.substr(0, line.find('\t', line.find('\t', 7) + 1)) +
                         (line.find("\t23505\tERROR: could not create unique index") != std::string::npos
                              ? " 23505"
                              : ""));
    }
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (Texts{"failed\tseat\tuq_seat 23505", "failed\tticket\tpk_ticket 23505"})) << run.out;
    EXPECT_EQ(tooltest::ReportLines(run.out, "disabled"),
              (Texts{"disabled\tseat\tuq_seat", "disabled\tticket\tpk_ticket"}))
        << run.out;
    // What failed is as it was: ticket_2023's trigger was never off.
    EXPECT_EQ(
        Column(pgtest::KEY_TRIGGER_STATES),
        (Texts{"ex_booking O", "fk_line_orders O", "fk_orders_customer O", "pk_ticket DO", "uq_seat D"}));

    itsDatabaseP->Run(true, {"DELETE FROM seat WHERE row_no = 2", "DELETE FROM ticket WHERE id = 7"});
    const ToolRun again = Run(true, {"--validate", "--verbose", "--strict"});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(
        Column(pgtest::KEY_TRIGGER_STATES),
        (Texts{"ex_booking O", "fk_line_orders O", "fk_orders_customer O", "pk_ticket O", "uq_seat O"}));
}
