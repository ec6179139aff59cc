// The fault sweep on the private PostgreSQL server: an event trigger of the database fails the Nth
// ALTER TABLE of a run, or ends the tool's session there, for every N that a run reaches. After each
// run a fresh connection checks that no key is half on (its triggers on one table and off on
// another), that every constraint the tool reported enabled is enabled, and that the status says
// what happened; the next run without the fault enables everything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "toollibrarysetup.h"
#include "toolprocess.h"
#include "wqplatform.h"

using pgtest::Texts;

namespace
{
// An order schema: a self-reference, an unnamed key, a composite key, a partitioned table's key, a
// check added NOT VALID; the superuser switches every key's triggers off.
const Texts kSchema = {
    "CREATE TABLE customer (id int PRIMARY KEY, name text, credit int CONSTRAINT ck_credit CHECK (credit >= "
    "0))",
    "CREATE TABLE employee (id int PRIMARY KEY, manager_id int CONSTRAINT fk_employee_manager REFERENCES "
    "employee(id))",
    "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer REFERENCES "
    "customer(id), clerk_id int REFERENCES employee(id))",
    "CREATE TABLE order_line (order_id int, line_no int, qty int, PRIMARY KEY (order_id, line_no), "
    "CONSTRAINT "
    "fk_line_orders FOREIGN KEY (order_id) REFERENCES orders(id))",
    "CREATE TABLE shipment (order_id int, line_no int, year int, CONSTRAINT fk_shipment_line FOREIGN KEY "
    "(order_id, line_no) REFERENCES order_line) PARTITION BY RANGE (year)",
    "CREATE TABLE shipment_2024 PARTITION OF shipment FOR VALUES FROM (2024) TO (2025)",
    "INSERT INTO customer VALUES (1, 'Ann', 10)",
    "INSERT INTO employee VALUES (1, NULL), (2, 1)",
    "INSERT INTO orders VALUES (10, 1, 2)",
    "INSERT INTO order_line VALUES (10, 1, 3)",
    "INSERT INTO shipment VALUES (10, 1, 2024)",
    "ALTER TABLE order_line ADD CONSTRAINT ck_line_qty CHECK (qty > 0) NOT VALID"};
const Texts kSwitchOff = {
    "ALTER TABLE customer DISABLE TRIGGER ALL", "ALTER TABLE employee DISABLE TRIGGER ALL",
    "ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE order_line DISABLE TRIGGER ALL",
    "ALTER TABLE shipment DISABLE TRIGGER ALL"};

const char* const kFaultMessage = "wq fault at an ALTER TABLE";

// The event trigger that fails (RAISE) or ends the session (the server's own termination) at the
// Nth ALTER TABLE; its sequence counts them, whatever becomes of the transactions.
Texts FaultAt(int prmNth, bool prmTerminate)
{
    const std::string action = prmTerminate ? "PERFORM pg_terminate_backend(pg_backend_pid())"
                                            : std::string("RAISE EXCEPTION '") + kFaultMessage + "'";
    return {"CREATE SEQUENCE wq_fault_count",
            "CREATE FUNCTION wq_fault() RETURNS event_trigger LANGUAGE plpgsql AS $f$ BEGIN IF "
            "nextval('wq_fault_count') = " +
                std::to_string(prmNth) + " THEN " + action + "; END IF; END $f$",
            "CREATE EVENT TRIGGER wq_fault ON ddl_command_start WHEN TAG IN ('ALTER TABLE') EXECUTE FUNCTION "
            "wq_fault()"};
}

// Each constraint's state, by name: "O" or "D" for a foreign key's triggers (both letters when it
// is half on), then "v" when validated.
std::map<std::string, std::string> States(const pgtest::Database& prmDatabase)
{
    std::map<std::string, std::string> states;
    for (const std::string& name : prmDatabase.Column(
             "SELECT DISTINCT conname FROM pg_constraint WHERE contype IN ('c','f') AND conrelid <> 0"))
    {
        states[name];
    }
    for (const std::string& row : prmDatabase.Column(pgtest::KEY_TRIGGER_STATES))
    {
        states[row.substr(0, row.rfind(' '))] = row.substr(row.rfind(' ') + 1);
    }
    for (const std::string& name : prmDatabase.Column(
             "SELECT DISTINCT conname FROM pg_constraint WHERE contype IN ('c','f') AND convalidated AND "
             "conrelid <> 0"))
    {
        states[name] += "v";
    }
    return states;
}

// The constraint of each line of --verbose that begins with prmKind.
Texts ConstraintsOfLines(const std::string& prmOut, const std::string& prmKind)
{
    Texts names;
    std::istringstream in(prmOut);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind(prmKind + "\t", 0) != 0)
        {
            continue;
        }
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 3; ++i)
        {
            std::getline(fields, field, '\t');
        }
        names.push_back(field);
    }
    return names;
}

struct SweepCase
{
    const char* name;
    bool terminate;
    bool validate;
};

const SweepCase kCases[] = {{"Fail", false, false},
                            {"FailValidating", false, true},
                            {"EndSession", true, false},
                            {"EndSessionValidating", true, true}};

class PostgreSqlFaultSweepTest : public ::testing::TestWithParam<SweepCase>
{
protected:
    static void SetUpTestSuite() { tooltest::InitLibraryForTests(); }
    static void TearDownTestSuite() { ReleaseMessageLib(); }

    void SetUp() override { WQ_REQUIRE_POSTGRESQL(); }

    tooltest::ToolProcess RunTool(const pgtest::Database& prmDatabase, bool prmValidate) const
    {
        char scratch[] = "/tmp/wqpgsweep-XXXXXX";
        if (::mkdtemp(scratch) == nullptr)
        {
            return {};
        }
        const std::string out = std::string(scratch) + "/out";
        Texts arguments{"./enableconstraints",
                        std::string("user:") + std::getenv("WQ_PG_SUPERUSER"),
                        "psw:p",
                        "dsn:wq_pg",
                        "db:" + prmDatabase.Name(),
                        "dbtype:postgresql",
                        "--verbose"};
        if (prmValidate)
        {
            arguments.push_back("--validate");
        }
        const tooltest::ToolProcess run = tooltest::RunToolProgram(arguments, {}, out);
        ::unlink(out.c_str());
        ::rmdir(scratch);
        return run;
    }
};
} // namespace

TEST_P(PostgreSqlFaultSweepTest, NoKeyIsLeftHalfOnAndWhatIsReportedEnabledIsEnabled)
{
    const SweepCase& sweep = GetParam();
    constexpr int kMostStatements = 60;
    int nth = 1;
    for (; nth <= kMostStatements; ++nth)
    {
        SCOPED_TRACE(std::string(sweep.name) + ": ALTER TABLE #" + std::to_string(nth));
        pgtest::Database database;
        database.Run(false, kSchema);
        database.Run(true, kSwitchOff);
        database.Run(true, FaultAt(nth, sweep.terminate));
        const std::map<std::string, std::string> before = States(database);

        const tooltest::ToolProcess faulty = RunTool(database, sweep.validate);
        ASSERT_TRUE(faulty.exited) << faulty.out;
        const bool fired =
            std::stoi(
                database.Column("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM wq_fault_count")
                    .at(0)) >= nth;
        const std::map<std::string, std::string> after = States(database);
        ASSERT_EQ(after.size(), before.size());
        bool allOn = true;
        for (const auto& state : after)
        {
            // A key's triggers are all on or all off.
            EXPECT_EQ(state.second.find("DO"), std::string::npos) << state.first << " is half on";
            allOn = allOn && state.second.find('D') == std::string::npos &&
                    state.second.find('v') != std::string::npos;
        }
        for (const std::string& name : ConstraintsOfLines(faulty.out, "enabled"))
        {
            const std::string& state = after.at(name);
            EXPECT_TRUE(state.find('D') == std::string::npos && state.find('v') != std::string::npos)
                << name << " reported enabled but is " << state << ":\n"
                << faulty.out;
        }
        if (fired)
        {
            if (sweep.terminate)
            {
                // The session and its open transaction are gone: the commit's status. What the commits
                // after each key kept before is reported enabled (checked above); nothing else changed.
                EXPECT_EQ(faulty.status, 3) << faulty.out;
                const Texts enabled = ConstraintsOfLines(faulty.out, "enabled");
                for (const auto& state : after)
                {
                    if (std::find(enabled.begin(), enabled.end(), state.first) == enabled.end())
                    {
                        EXPECT_EQ(state.second, before.at(state.first)) << state.first << "\n" << faulty.out;
                    }
                }
            }
            else
            {
                // One constraint failed with the server's message; the others were enabled and kept.
                EXPECT_EQ(faulty.status, 0) << faulty.out;
                const Texts failed = ConstraintsOfLines(faulty.out, "failed");
                EXPECT_EQ(failed.size(), 1u) << faulty.out;
                EXPECT_NE(faulty.out.find(kFaultMessage), std::string::npos) << faulty.out;
                EXPECT_NE(faulty.out.find("not every constraint could be enabled"), std::string::npos)
                    << faulty.out;
                for (const std::string& name : failed)
                {
                    EXPECT_EQ(after.at(name), before.at(name)) << name << " changed though it failed";
                }
            }
        }
        else
        {
            EXPECT_EQ(faulty.status, 0) << faulty.out;
            EXPECT_TRUE(allOn) << faulty.out;
        }

        database.Run(true, {"DROP EVENT TRIGGER wq_fault"});
        const tooltest::ToolProcess clean = RunTool(database, sweep.validate);
        EXPECT_EQ(clean.status, 0) << clean.out;
        for (const auto& state : States(database))
        {
            EXPECT_EQ(state.second, state.second.find("O") == 0 ? "Ov" : "v") << state.first << "\n"
                                                                              << clean.out;
        }
        if (!fired || ::testing::Test::HasFailure())
        {
            break; // every ALTER TABLE of a run has failed once, or one failing point tells the story
        }
    }
    if (!::testing::Test::HasFailure())
    {
        EXPECT_GT(nth, 5) << "fewer ALTER TABLE statements in a run than the schema needs";
        EXPECT_LE(nth, kMostStatements);
    }
    std::cout << "[ sweep    ] PostgreSQL " << sweep.name << ": " << nth - 1 << " failure points\n";
}

INSTANTIATE_TEST_SUITE_P(Faults, PostgreSqlFaultSweepTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SweepCase>& prmInfo)
                         { return prmInfo.param.name; });
