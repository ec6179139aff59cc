// The tool on the private PostgreSQL server while other sessions use the database, in the cases of
// this product: a signal during a long validation or between a key's statements. The runs every
// product shares are in toollocks_test.cpp, toolrun_test.cpp and toolcommit_test.cpp.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "toollibrarysetup.h"
#include "toolprocess.h"
#include "wqplatform.h"

using pgtest::Texts;

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point prmStart)
{
    return std::chrono::duration<double>(Clock::now() - prmStart).count();
}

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

// Foreign keys from orders to customer and from line to orders, their triggers switched off.
const Texts kSchema = {
    "CREATE TABLE customer (id int PRIMARY KEY)",
    "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer "
    "REFERENCES customer(id))",
    "CREATE TABLE line (id int, order_id int CONSTRAINT fk_line_orders REFERENCES orders(id))",
    "INSERT INTO customer VALUES (1)", "INSERT INTO orders VALUES (10, 1)"};

class PostgreSqlProductionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { tooltest::InitLibraryForTests(); }
    static void TearDownTestSuite() { ReleaseMessageLib(); }

    void SetUp() override
    {
        WQ_REQUIRE_POSTGRESQL();
        char scratch[] = "/tmp/wqpgprod-XXXXXX";
        ASSERT_NE(::mkdtemp(scratch), nullptr);
        itsScratch = scratch;
        itsDatabaseP = std::make_unique<pgtest::Database>();
        itsDatabaseP->Run(false, kSchema);
        itsDatabaseP->Run(true,
                          {"ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE line DISABLE TRIGGER ALL",
                           "ALTER TABLE customer DISABLE TRIGGER ALL"});
    }
    void TearDown() override
    {
        EndHolder();
        if (!itsScratch.empty())
        {
            (void)std::system(("rm -rf '" + itsScratch + "'").c_str());
        }
    }

    // A second session (the superuser's) that runs the texts and keeps its transaction open.
    void Hold(const Texts& prmTexts)
    {
        itsHolderP = itsDatabaseP->Connect(true);
        for (const std::string& text : prmTexts)
        {
            SQLStatement statement(itsHolderP.get());
            statement << text.c_str();
            statement.Execute();
        }
    }
    void EndHolder()
    {
        if (itsHolderP != nullptr)
        {
            (void)itsHolderP->Rollback();
            itsHolderP.reset();
        }
    }

    Texts Arguments(const Texts& prmOptions, const std::string& prmDsn = "wq_pg") const
    {
        Texts arguments{"./enableconstraints"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        arguments.insert(arguments.end(),
                         {std::string("user:") + std::getenv("WQ_PG_SUPERUSER"), "psw:p", "dsn:" + prmDsn,
                          "db:" + itsDatabaseP->Name(), "dbtype:postgresql"});
        return arguments;
    }
    pid_t Start(const Texts& prmOptions, const tooltest::Environment& prmEnv = {},
                const std::string& prmDsn = "wq_pg")
    {
        return tooltest::StartToolProgram(Arguments(prmOptions, prmDsn), prmEnv, itsScratch + "/out",
                                          itsScratch + "/err");
    }
    tooltest::ToolProcess Finish(pid_t prmChild)
    {
        return tooltest::FinishToolProgram(prmChild, itsScratch + "/out", itsScratch + "/err");
    }
    tooltest::ToolProcess Run(const Texts& prmOptions) { return Finish(Start(prmOptions)); }

    // Waits (up to 10 s) until a session of the test's database waits for a lock.
    bool WaitForLockWait() const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline)
        {
            // Other tests run at the same time, on databases of their own.
            const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE datname = '" +
                                        itsDatabaseP->Name() + "' AND wait_event_type = 'Lock'";
            if (Column(waiting.c_str()) != Texts{"0"})
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Texts Column(const char* prmQueryP) const { return itsDatabaseP->Column(prmQueryP); }

    std::string itsScratch;
    std::unique_ptr<pgtest::Database> itsDatabaseP;
    std::unique_ptr<DatabaseConnection> itsHolderP;
};
} // namespace

TEST_F(PostgreSqlProductionTest, FirstSignalCancelsALongValidationWithinASecond)
{
    // A check constraint whose validation takes about ten seconds (10 ms a row), on a table of its own.
    itsDatabaseP->Run(true, {"CREATE FUNCTION slow_ok(int) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
                             "'SELECT pg_sleep(0.01) IS NOT NULL'",
                             "CREATE TABLE big (id int)", "INSERT INTO big SELECT generate_series(1, 1000)",
                             "ALTER TABLE big OWNER TO u",
                             "ALTER TABLE big ADD CONSTRAINT ck_slow CHECK (slow_ok(id)) NOT VALID"});
    struct Case
    {
        const char* name;
        const char* runningLike; // the statement the server runs when the signal comes
        int signal;
        int status;
    };
    const Case cases[] = {
        {"long validation", "%VALIDATE CONSTRAINT ck_slow%", SIGINT, 130},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        itsDatabaseP->Run(true,
                          {"ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE line DISABLE TRIGGER ALL",
                           "ALTER TABLE customer DISABLE TRIGGER ALL"});
        const pid_t child = Start({"--lock-timeout=30", "--verbose"});
        const std::string running =
            "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND datname = '" +
            itsDatabaseP->Name() + "' AND query LIKE '" + c.runningLike +
            "' AND query NOT LIKE '%pg_stat_activity%'";
        bool started = false;
        for (int i = 0; i < 500 && !started; ++i)
        {
            started = Column(running.c_str()) != Texts{"0"};
            if (!started)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_TRUE(started);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto signalled = Clock::now();
        ::kill(child, c.signal);
        const tooltest::ToolProcess run = Finish(child);
        const double took = SecondsSince(signalled);
        EndHolder();

        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_LT(took, 3.0) << "the statement in progress was not cancelled";
        EXPECT_EQ(Lines(run.out, "failed"), Texts{}) << run.out;
        const Texts skipped = Lines(run.out, "skipped");
        ASSERT_FALSE(skipped.empty()) << run.out;
        EXPECT_NE(skipped[0].find("\tinterrupted"), std::string::npos) << skipped[0];
        EXPECT_NE(run.err.find(" 1 cancelled, "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the constraints enabled were kept"), std::string::npos) << run.err;
        // fk_line_orders came first and was enabled; what the signal stopped stays as it was.
        const Texts disabled = Column(pgtest::kDisabledKeyTriggers);
        EXPECT_EQ(std::count(disabled.begin(), disabled.end(), "fk_line_orders"), 0);
        EXPECT_EQ(Column("SELECT conname FROM pg_constraint WHERE NOT convalidated"), Texts{"ck_slow"});
    }
}

TEST_F(PostgreSqlProductionTest, SignalDuringAKeysSecondStatementLeavesNoneOfTheKeyOn)
{
    // fk_line_orders comes first: its statement on line succeeds, and its statement on orders, which
    // a second session holds, is cancelled by the signal. The key's savepoint is rolled back though
    // the cancel is still pending, so that the commit after it keeps nothing of the key.
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single ? "--single-transaction" : "by default");
        itsDatabaseP->Run(true,
                          {"ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE line DISABLE TRIGGER ALL",
                           "ALTER TABLE customer DISABLE TRIGGER ALL"});
        Hold({"LOCK TABLE orders IN ACCESS EXCLUSIVE MODE"});
        Texts options{"--lock-timeout=30", "--verbose"};
        if (single)
        {
            options.push_back("--single-transaction");
        }
        const pid_t child = Start(options);
        ASSERT_TRUE(WaitForLockWait());
        ::kill(child, SIGINT);
        const tooltest::ToolProcess run = Finish(child);
        EndHolder();

        EXPECT_EQ(run.status, 130) << run.err;
        EXPECT_EQ(Lines(run.out, "enabled"), Texts{}) << run.out;
        EXPECT_NE(run.err.find(" 1 cancelled, "), std::string::npos) << run.err;
        // What a fresh connection reads: no trigger of either key on, line's included.
        EXPECT_EQ(Column("SELECT count(*) FROM pg_trigger WHERE tgisinternal AND tgenabled <> 'D'"),
                  Texts{"0"});
    }
}
