// A fault sweep through the real tool: on each product's stand-in, the Nth connection, statement,
// fetch, commit and rollback of a run fails once with a code typical of the product, for every N
// that a run reaches. Whatever fails, the tool ends with a documented status, a run that leaves a
// constraint disabled says so, and the next run without faults enables everything.
//
// The same for memory: the Nth allocation of a run fails once, for every N of a run, through a copy
// of the tool that refuses that allocation in the memory pool's allocation hook; nothing may leak.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "toolprocess.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

struct Product
{
    const char* key;
    Texts schema;           // every constraint but the primary keys disabled
    const char* notEnabled; // the names of the constraints that are not enabled
    // A failure of each kind, as the product reports it.
    int statementNative;
    const char* statementMessage;
    int connectNative;
    const char* connectMessage;
};

const Product kProducts[] = {
    {"sqlserver",
     {"create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
      "create table orders (id int primary key, cust_id int constraint fk_order_cust references "
      "customer(id))",
      "ALTER TABLE customer NOCHECK CONSTRAINT ALL", "ALTER TABLE orders NOCHECK CONSTRAINT ALL"},
     "select name from sys.foreign_keys where is_disabled = 1 union all "
     "select name from sys.check_constraints where is_disabled = 1",
     1205,
     "Transaction (Process ID 53) was deadlocked on lock resources with another process and has been "
     "chosen as the deadlock victim. Rerun the transaction.",
     18456,
     "Login failed for user 'u'."},
    {"informix",
     {"create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
      "ck_credit)",
      "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
      "fk_order_cust)",
      "set constraints ck_credit, fk_order_cust disabled"},
     "select name from sysobjstate where objtype = 'C' and state <> 'E'",
     -243,
     "Could not position within a table (informix.orders).",
     -908,
     "Attempt to connect to database server (ol_informix) failed."},
    {"oracle",
     {"CREATE TABLE customer (id NUMBER(10) CONSTRAINT pk_customer PRIMARY KEY, credit NUMBER(10) CONSTRAINT "
      "ck_credit CHECK (credit >= 0))",
      "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT "
      "fk_order_cust REFERENCES customer(id))",
      "ALTER TABLE customer DISABLE CONSTRAINT ck_credit",
      "ALTER TABLE orders DISABLE CONSTRAINT fk_order_cust"},
     "SELECT constraint_name FROM user_constraints WHERE status <> 'ENABLED'",
     60,
     "ORA-00060: deadlock detected while waiting for resource",
     12541,
     "ORA-12541: TNS:no listener"},
};

const char* const kKinds[] = {"connect", "statement", "fetch", "commit", "rollback"};

// The statuses the README documents for a run that ended by itself.
const int kDocumentedStatuses[] = {0, 1, 2, 3};

struct RunResult
{
    bool exited = false;
    int status = -1;
    std::string output; // standard output and standard error together
};

using tooltest::ReadWholeFile;

// A stand-in database of a product and runs of the tool on it.
class ToolSweep : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (std::getenv("ODBCINI") == nullptr || std::getenv("ODBCSYSINI") == nullptr)
        {
            const char* ciP = std::getenv("CI");
            if (ciP != nullptr && std::string(ciP) == "true")
            {
                FAIL() << "no test ODBC configuration under CI";
            }
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
        }
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        itsDirectory = "/tmp/wqsweep-" + std::to_string(::getpid()) + "-" +
                       std::to_string(std::hash<std::string>()(name) % 100000);
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    const Product& ProductOf(const std::string& prmKey) const
    {
        return *std::find_if(std::begin(kProducts), std::end(kProducts),
                             [&](const Product& p) { return prmKey == p.key; });
    }

    void CreateDatabase(const Product& prmProduct)
    {
        itsDatabase = itsDirectory + "/" + prmProduct.key + ".db";
        for (const std::string& file : wqstandin::DatabaseFiles(itsDatabase))
        {
            std::filesystem::remove(file);
        }
        for (const char* suffix : {"-wqjournal", "-wqfaults", "-wqlock"})
        {
            std::filesystem::remove(itsDatabase + suffix);
        }
        wqstandin::Product product = wqstandin::Product::SqlServer;
        ASSERT_TRUE(wqstandin::ParseProduct(prmProduct.key, product));
        wqstandin::CreateDatabase(itsDatabase, product);
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : prmProduct.schema)
        {
            sessionP->Run(text);
        }
    }

    Texts NotEnabled(const Product& prmProduct) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts names;
        for (const auto& row : sessionP->Run(prmProduct.notEnabled))
        {
            names.push_back(row.at(0).AsText());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The tool as a user starts it: Oracle through our call interface library, the others
    // through their data sources.
    RunResult RunTool(const Product& prmProduct, const char* prmProgramP = "./enableconstraints",
                      std::vector<std::pair<std::string, std::string>> prmEnv = {}) const
    {
        Texts arguments = {prmProgramP};
        if (std::string(prmProduct.key) == "oracle")
        {
            arguments.insert(arguments.end(), {"user:u", "psw:p", "dsn:" + itsDatabase});
        }
        else
        {
            arguments.insert(arguments.end(), {"user:u", "psw:p", std::string("dsn:wq_") + prmProduct.key,
                                               "db:" + itsDatabase, std::string("dbtype:") + prmProduct.key});
        }
        prmEnv.insert(prmEnv.begin(), {"LD_LIBRARY_PATH", WQ_OCI_DIR});
        const tooltest::ToolProcess process =
            tooltest::RunToolProgram(arguments, prmEnv, itsDirectory + "/output");
        return RunResult{process.exited, process.status, process.out};
    }

    std::string itsDirectory;
    std::string itsDatabase;
};

class FaultSweepTest : public ToolSweep
{
protected:
    wqstandin::Fault FaultOf(const Product& prmProduct, const std::string& prmKind, int prmNth) const
    {
        wqstandin::Fault fault;
        fault.kind = prmKind;
        fault.nth = prmNth;
        if (prmKind == "connect")
        {
            fault.native = prmProduct.connectNative;
            fault.sqlState = "08001";
            fault.message = prmProduct.connectMessage;
        }
        else
        {
            fault.native = prmProduct.statementNative;
            fault.sqlState = "40001";
            fault.message = prmProduct.statementMessage;
        }
        return fault;
    }
};

// Product and kind of failure, as "sqlserver/commit".
std::vector<const char*> SweepCases()
{
    static std::vector<std::string> namesV;
    if (namesV.empty())
    {
        for (const Product& product : kProducts)
        {
            for (const char* kind : kKinds)
            {
                namesV.push_back(std::string(product.key) + "/" + kind);
            }
        }
    }
    std::vector<const char*> casesV;
    for (const std::string& name : namesV)
    {
        casesV.push_back(name.c_str());
    }
    return casesV;
}
} // namespace

TEST_P(FaultSweepTest, EveryFailurePointEndsInOrderAndTheNextRunEnablesEverything)
{
    const std::string param = GetParam();
    const Product& product = ProductOf(param.substr(0, param.find('/')));
    const std::string kind = param.substr(param.find('/') + 1);

    constexpr int kMostEvents = 200;
    int nth = 1;
    for (; nth <= kMostEvents; ++nth)
    {
        SCOPED_TRACE(param + " #" + std::to_string(nth));
        CreateDatabase(product);
        const Texts before = NotEnabled(product);
        ASSERT_FALSE(before.empty());
        wqstandin::AddFault(itsDatabase, FaultOf(product, kind, nth));

        const RunResult faulty = RunTool(product);
        const bool fired = wqstandin::ListFaults(itsDatabase).empty();
        wqstandin::ClearFaults(itsDatabase);
        ASSERT_TRUE(faulty.exited) << "the run did not end by itself:\n" << faulty.output;
        EXPECT_NE(std::find(std::begin(kDocumentedStatuses), std::end(kDocumentedStatuses), faulty.status),
                  std::end(kDocumentedStatuses))
            << "undocumented status " << faulty.status << ":\n"
            << faulty.output;

        const Texts after = NotEnabled(product);
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
            << "a constraint is in a worse state than before";
        // A run that leaves work undone must not look like one that did it all.
        if (!after.empty())
        {
            const bool visible =
                faulty.status != 0 ||
                faulty.output.find("not every constraint could be enabled") != std::string::npos ||
                faulty.output.find(FaultOf(product, kind, nth).message) != std::string::npos;
            EXPECT_TRUE(visible) << "constraints left disabled without a word:\n" << faulty.output;
        }

        const RunResult clean = RunTool(product);
        EXPECT_EQ(clean.status, 0) << clean.output;
        EXPECT_EQ(NotEnabled(product), Texts()) << clean.output;
        if (!fired)
        {
            break; // the run has fewer events of this kind than nth: every one has failed once
        }
    }
    EXPECT_LE(nth, kMostEvents) << "more events than the sweep expects";
    // Every kind but a rollback happens in a run; a run that commits need not roll back.
    if (kind != "rollback")
    {
        EXPECT_GT(nth, 1) << "no " << kind << " in a run";
    }
    RecordProperty("failure_points", nth - 1);
    std::cout << "[ sweep    ] " << param << ": " << nth - 1 << " failure points\n";
}

INSTANTIATE_TEST_SUITE_P(Products, FaultSweepTest, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<const char*>& prmInfo)
                         {
                             std::string name = prmInfo.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Shards of each product's allocation points: shard k takes the points k + 1, k + 1 + kShards, ...
constexpr int kShards = 8;

class AllocationSweepTest : public ToolSweep
{
protected:
    // A run of the refusing copy of the tool: its result, how many allocations it made, and whether
    // the refused one was among them.
    RunResult RunRefusing(const Product& prmProduct, std::uint64_t prmRefused, std::uint64_t& prmAllocations,
                          bool& prmReached) const
    {
        const std::string countPath = itsDirectory + "/allocations";
        std::filesystem::remove(countPath);
        std::filesystem::remove(LeakPath());
        const RunResult result = RunTool(prmProduct, "./enableconstraints_allocfail",
                                         {{"WQDUMPLEAKS", LeakPath()},
                                          {"WQ_TEST_FAIL_ALLOCATION", std::to_string(prmRefused)},
                                          {"WQ_TEST_ALLOCATIONS", countPath}});
        std::istringstream counts(ReadWholeFile(countPath));
        int reached = 0;
        prmAllocations = 0;
        counts >> prmAllocations >> reached;
        prmReached = reached != 0;
        return result;
    }

    std::string LeakPath() const { return itsDirectory + "/leaks.txt"; }
};

// Whether the output holds a line other than the connection messages of a run that did its work.
bool SaysMoreThanConnecting(const std::string& prmOutput)
{
    std::istringstream lines(prmOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("Connecting to ", 0) != 0 || line.find("... connected") == std::string::npos)
        {
            return true;
        }
    }
    return false;
}

std::vector<const char*> AllocationSweepCases()
{
    static std::vector<std::string> namesV;
    if (namesV.empty())
    {
        for (const Product& product : kProducts)
        {
            for (int shard = 0; shard < kShards; ++shard)
            {
                namesV.push_back(std::string(product.key) + "/" + std::to_string(shard));
            }
        }
    }
    std::vector<const char*> casesV;
    for (const std::string& name : namesV)
    {
        casesV.push_back(name.c_str());
    }
    return casesV;
}
} // namespace

TEST_P(AllocationSweepTest, EveryFailedAllocationEndsInOrderWithoutALeak)
{
    if (kSanitized)
    {
        GTEST_SKIP() << "sanitizer builds run with the memory pool off: allocations cannot be refused on cue";
    }
    if (std::getenv("WQ_NO_MEMPOOL") != nullptr || std::getenv("WQ_NO_FACTORY") != nullptr)
    {
        GTEST_SKIP() << "the memory pool is switched off: allocations cannot be refused on cue";
    }
    const std::string param = GetParam();
    const Product& product = ProductOf(param.substr(0, param.find('/')));
    const int shard = std::stoi(param.substr(param.find('/') + 1));

    // A run without a refusal gives the number of allocations, and leaks nothing.
    CreateDatabase(product);
    std::uint64_t total = 0;
    bool reached = false;
    const RunResult counting = RunRefusing(product, 0, total, reached);
    ASSERT_TRUE(counting.exited && counting.status == 0) << counting.output;
    ASSERT_GT(total, 0u);
    EXPECT_FALSE(std::filesystem::exists(LeakPath())) << ReadWholeFile(LeakPath());

    int points = 0;
    for (std::uint64_t refused = shard + 1; refused <= total; refused += kShards)
    {
        SCOPED_TRACE(param + ": allocation " + std::to_string(refused) + " of " + std::to_string(total));
        CreateDatabase(product);
        const Texts before = NotEnabled(product);
        std::uint64_t allocations = 0;
        const RunResult run = RunRefusing(product, refused, allocations, reached);
        ASSERT_TRUE(run.exited) << "the run did not end by itself:\n" << run.output;
        if (!reached)
        {
            continue; // this run took a shorter way and never came to that allocation
        }
        ++points;
        EXPECT_NE(std::find(std::begin(kDocumentedStatuses), std::end(kDocumentedStatuses), run.status),
                  std::end(kDocumentedStatuses))
            << "undocumented status " << run.status << ":\n"
            << run.output;
        EXPECT_EQ(run.output.find('\0'), std::string::npos) << "corrupted output";
        if (run.status != 0)
        {
            EXPECT_FALSE(run.output.empty()) << "a failed run without a report";
        }
        EXPECT_FALSE(std::filesystem::exists(LeakPath())) << ReadWholeFile(LeakPath());
        const Texts after = NotEnabled(product);
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
        if (!after.empty())
        {
            // Said by the status, or by some text beyond the connection messages (the notice, or the
            // database error that the run prints).
            EXPECT_TRUE(run.status != 0 || SaysMoreThanConnecting(run.output))
                << "constraints left disabled without a word:\n"
                << run.output;
        }
        if (::testing::Test::HasFailure())
        {
            break; // one failing point tells the story; the next ones would repeat it
        }
    }
    EXPECT_GT(points, 0);
    std::cout << "[ sweep    ] " << param << ": " << points << " of " << total << " allocations refused\n";
}

INSTANTIATE_TEST_SUITE_P(Products, AllocationSweepTest, ::testing::ValuesIn(AllocationSweepCases()),
                         [](const ::testing::TestParamInfo<const char*>& prmInfo)
                         {
                             std::string name = prmInfo.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });
