// A fault sweep through the real tool on every product source (toolsources.h): the Nth event of a run
// fails once, for every N that a run reaches. On a stand-in the Nth connection, statement, fetch,
// commit or rollback fails with a code typical of the product; on the private server an event
// trigger fails the Nth ALTER TABLE, or ends the tool's session there. Whatever fails, the tool ends
// with a documented status, no constraint is left half on or worse than before, what it reports
// enabled a fresh connection finds enabled, a run that leaves a constraint disabled says so, and the
// next run without faults enables everything.
//
// The same for memory: the Nth allocation of a run fails once, for every N of a run, through a copy
// of the tool that refuses that allocation in the memory pool's allocation hook; nothing may leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pgtestsupport.h"
#include "toolsources.h"
#include "wqstandintest.h"

using tooltest::Texts;
using tooltest::ToolProcess;

namespace
{
// The statuses the README documents for a run that ended by itself.
const int kDocumentedStatuses[] = {0, 1, 2, 3};

bool Documented(int prmStatus)
{
    return std::find(std::begin(kDocumentedStatuses), std::end(kDocumentedStatuses), prmStatus) !=
           std::end(kDocumentedStatuses);
}

// A constraint's state: "O" or "D" for a foreign key's triggers on the server (both letters when it
// is half on), then "v" when it is enabled and validated.
bool Enabled(const std::string& prmState)
{
    return prmState.find('D') == std::string::npos && prmState.find('v') != std::string::npos;
}

// The constraint of each line of --verbose that begins with prmKind.
Texts ConstraintsOfLines(const std::string& prmOut, const std::string& prmKind)
{
    Texts names;
    for (const std::string& line : tooltest::ReportLines(prmOut, prmKind))
    {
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

// The event trigger that fails (RAISE) or ends the session (the server's own termination) at the
// Nth ALTER TABLE; its sequence counts them, whatever becomes of the transactions.
Texts FaultAt(int prmNth, const tooltest::SweepFault& prmFault)
{
    const std::string action = prmFault.terminate ? "PERFORM pg_terminate_backend(pg_backend_pid())"
                                                  : "RAISE EXCEPTION '" + prmFault.message + "'";
    return {"CREATE SEQUENCE wq_fault_count",
            "CREATE FUNCTION wq_fault() RETURNS event_trigger LANGUAGE plpgsql AS $f$ BEGIN IF "
            "nextval('wq_fault_count') = " +
                std::to_string(prmNth) + " THEN " + action + "; END IF; END $f$",
            "CREATE EVENT TRIGGER wq_fault ON ddl_command_start WHEN TAG IN ('ALTER TABLE') EXECUTE FUNCTION "
            "wq_fault()"};
}

using States = std::map<std::string, std::string>;

class ToolSweepTest : public tooltest::ToolSourceTest
{
protected:
    void CreateSchema() override { RunStatements(Sweep().schema, Sweep().superuserSchema); }
    const tooltest::FaultSweep& Sweep() const { return Source().sweep; }

    // Each constraint's state, by name, as a fresh connection reads it.
    States ReadStates() const
    {
        States states;
        if (!Source().server)
        {
            for (const std::string& name : Column(Sweep().constraints))
            {
                states[name] = "v";
            }
            for (const std::string& name : Column(Sweep().notEnabled))
            {
                states[name] = "D";
            }
            return states;
        }
        for (const std::string& name : Column(
                 "SELECT DISTINCT conname FROM pg_constraint WHERE contype IN ('c','f') AND conrelid <> 0"))
        {
            states[name];
        }
        for (const std::string& row : Column(pgtest::KEY_TRIGGER_STATES))
        {
            states[row.substr(0, row.rfind(' '))] = row.substr(row.rfind(' ') + 1);
        }
        for (const std::string& name : Column(
                 "SELECT DISTINCT conname FROM pg_constraint WHERE contype IN ('c','f') AND convalidated AND "
                 "conrelid <> 0"))
        {
            states[name] += "v";
        }
        return states;
    }
};

class FaultSweepTest : public ToolSweepTest
{
protected:
    const tooltest::SweepFault& Fault() const { return Sweep().faults.front(); }

    void Arm(int prmNth)
    {
        if (Source().server)
        {
            RunStatements({}, FaultAt(prmNth, Fault()));
            return;
        }
        wqstandin::Fault fault;
        fault.kind = Fault().kind;
        fault.nth = prmNth;
        fault.native = Fault().native;
        fault.sqlState = Fault().sqlState;
        fault.message = Fault().message;
        wqstandin::AddFault(itsDatabase, fault);
    }

    // Whether the run reached the Nth event; the failure is taken away.
    bool Disarm(int prmNth)
    {
        if (Source().server)
        {
            const bool fired =
                std::stoi(Column("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM wq_fault_count")
                              .at(0)) >= prmNth;
            RunStatements({}, {"DROP EVENT TRIGGER wq_fault"});
            return fired;
        }
        const bool fired = wqstandin::ListFaults(itsDatabase).empty();
        wqstandin::ClearFaults(itsDatabase);
        return fired;
    }

    void ExpectFaultyRun(const States& prmBefore, const ToolProcess& prmRun, bool prmFired) const;
};

// What the run with the failure did, as a fresh connection reads it and as the tool reported it.
void FaultSweepTest::ExpectFaultyRun(const States& prmBefore, const ToolProcess& prmRun, bool prmFired) const
{
    const std::string output = prmRun.out + prmRun.err;
    EXPECT_TRUE(Documented(prmRun.status)) << "undocumented status " << prmRun.status << ":\n" << output;
    const States after = ReadStates();
    ASSERT_EQ(after.size(), prmBefore.size());
    bool allOn = true;
    for (const auto& [name, state] : after)
    {
        // A key's triggers are all on or all off, and nothing enabled before is disabled now.
        EXPECT_EQ(state.find("DO"), std::string::npos) << name << " is half on";
        EXPECT_TRUE(!Enabled(prmBefore.at(name)) || Enabled(state))
            << name << " is in a worse state than before";
        allOn = allOn && Enabled(state);
    }
    const Texts enabled = ConstraintsOfLines(prmRun.out, "enabled");
    // (A line of a statement on a whole table names no constraint.)
    for (const std::string& name : enabled)
    {
        if (name.empty())
        {
            continue;
        }
        EXPECT_TRUE(after.count(name) != 0 && Enabled(after.at(name)))
            << name << " reported enabled but is not:\n"
            << output;
    }
    // A run that leaves work undone must not look like one that did it all.
    if (!allOn)
    {
        EXPECT_TRUE(prmRun.status != 0 ||
                    output.find("not every constraint could be enabled") != std::string::npos ||
                    output.find(Fault().message) != std::string::npos)
            << "constraints left disabled without a word:\n"
            << output;
    }
    if (!prmFired)
    {
        EXPECT_EQ(prmRun.status, 0) << output;
        EXPECT_TRUE(allOn) << output;
        return;
    }
    if (Fault().statusWhenFired >= 0)
    {
        EXPECT_EQ(prmRun.status, Fault().statusWhenFired) << output;
    }
    if (Fault().oneFails)
    {
        // One constraint failed with the server's message; the others were enabled and kept.
        const Texts failed = ConstraintsOfLines(prmRun.out, "failed");
        EXPECT_EQ(failed.size(), 1u) << output;
        EXPECT_NE(output.find(Fault().message), std::string::npos) << output;
        EXPECT_NE(output.find("not every constraint could be enabled"), std::string::npos) << output;
        for (const std::string& name : failed)
        {
            EXPECT_EQ(after.at(name), prmBefore.at(name)) << name << " changed though it failed";
        }
    }
    // What was kept before the failure is reported enabled (checked above); nothing else changed.
    for (const auto& [name, state] : Fault().restAsBefore ? after : States())
    {
        if (std::find(enabled.begin(), enabled.end(), name) == enabled.end())
        {
            EXPECT_EQ(state, prmBefore.at(name)) << name << "\n" << output;
        }
    }
}

// Each source once per kind of failure, as "StandinSqlServer_commit".
std::vector<tooltest::ToolSource> FaultCases()
{
    std::vector<tooltest::ToolSource> cases;
    for (const tooltest::ToolSource& source : tooltest::ToolSources())
    {
        for (const tooltest::SweepFault& fault : source.sweep.faults)
        {
            tooltest::ToolSource one = source;
            one.label += "_" + fault.name;
            one.sweep.faults = {fault};
            cases.push_back(one);
        }
    }
    return cases;
}
} // namespace

TEST_P(FaultSweepTest, EveryFailurePointEndsInOrderAndTheNextRunEnablesEverything)
{
    const tooltest::FaultSweep& sweep = Sweep();
    int nth = 1;
    for (; nth <= sweep.mostEvents; ++nth)
    {
        SCOPED_TRACE(Source().label + " #" + std::to_string(nth));
        if (nth > 1)
        {
            Recreate();
        }
        const States before = ReadStates();
        ASSERT_FALSE(std::all_of(before.begin(), before.end(),
                                 [](const auto& prmEntry) { return Enabled(prmEntry.second); }));
        Arm(nth);
        const ToolProcess faulty = Run(Fault().options);
        const bool fired = Disarm(nth);
        ASSERT_TRUE(faulty.exited) << "the run did not end by itself:\n" << faulty.out << faulty.err;
        ExpectFaultyRun(before, faulty, fired);

        const ToolProcess clean = Run(Fault().options);
        EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
        for (const auto& [name, state] : ReadStates())
        {
            EXPECT_EQ(state, state.find('O') == 0 ? "Ov" : "v") << name << "\n" << clean.out;
        }
        if (!fired || HasFailure())
        {
            break; // every event of the kind has failed once, or one failing point tells the story
        }
    }
    if (!HasFailure())
    {
        EXPECT_LE(nth, sweep.mostEvents) << "more events than the sweep expects";
        EXPECT_GE(nth - 1, Fault().leastPoints) << "fewer failure points than a run has";
    }
    RecordProperty("failure_points", nth - 1);
    std::cout << "[ sweep    ] " << Source().label << ": " << nth - 1 << " failure points\n";
}

INSTANTIATE_TEST_SUITE_P(Sources, FaultSweepTest, ::testing::ValuesIn(FaultCases()), tooltest::SourceLabel);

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

// Shards of each source's allocation points: shard k takes the points k + 1, k + 1 + kShards, ...
constexpr int kShards = 8;

class AllocationSweepTest : public ToolSweepTest
{
protected:
    void SetUp() override
    {
        if (!Sweep().noAllocations.empty())
        {
            GTEST_SKIP() << Sweep().noAllocations;
        }
        ToolSweepTest::SetUp();
    }

    // A run of the refusing copy of the tool: its result, how many allocations it made, and whether
    // the refused one was among them.
    ToolProcess RunRefusing(std::uint64_t prmRefused, std::uint64_t& prmAllocations, bool& prmReached)
    {
        const std::string countPath = itsDirectory + "/allocations";
        std::filesystem::remove(countPath);
        std::filesystem::remove(LeakPath());
        const ToolProcess result = RunProgram("enableconstraints_allocfail", {},
                                              {{"WQDUMPLEAKS", LeakPath()},
                                               {"WQ_TEST_FAIL_ALLOCATION", std::to_string(prmRefused)},
                                               {"WQ_TEST_ALLOCATIONS", countPath}});
        std::istringstream counts(tooltest::ReadWholeFile(countPath));
        int reached = 0;
        prmAllocations = 0;
        counts >> prmAllocations >> reached;
        prmReached = reached != 0;
        return result;
    }

    std::string LeakPath() const { return itsDirectory + "/leaks.txt"; }

    bool NotAllEnabled() const
    {
        const States states = ReadStates();
        return !std::all_of(states.begin(), states.end(),
                            [](const auto& prmEntry) { return Enabled(prmEntry.second); });
    }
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

// Each source once per shard, as "StandinSqlServer_3".
std::vector<tooltest::ToolSource> AllocationCases()
{
    std::vector<tooltest::ToolSource> cases;
    for (const tooltest::ToolSource& source : tooltest::ToolSources())
    {
        for (int shard = 0; shard < kShards; ++shard)
        {
            tooltest::ToolSource one = source;
            one.label += "_" + std::to_string(shard);
            one.sweep.shard = shard;
            cases.push_back(one);
            if (!source.sweep.noAllocations.empty())
            {
                break; // one case says why the source has none
            }
        }
    }
    return cases;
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
    // A run without a refusal gives the number of allocations, and leaks nothing.
    std::uint64_t total = 0;
    bool reached = false;
    const ToolProcess counting = RunRefusing(0, total, reached);
    ASSERT_TRUE(counting.exited && counting.status == 0) << counting.out << counting.err;
    ASSERT_GT(total, 0u);
    EXPECT_FALSE(std::filesystem::exists(LeakPath())) << tooltest::ReadWholeFile(LeakPath());

    int points = 0;
    for (std::uint64_t refused = Sweep().shard + 1; refused <= total; refused += kShards)
    {
        SCOPED_TRACE(Source().label + ": allocation " + std::to_string(refused) + " of " +
                     std::to_string(total));
        Recreate();
        const States before = ReadStates();
        std::uint64_t allocations = 0;
        const ToolProcess run = RunRefusing(refused, allocations, reached);
        const std::string output = run.out + run.err;
        ASSERT_TRUE(run.exited) << "the run did not end by itself:\n" << output;
        if (!reached)
        {
            continue; // this run took a shorter way and never came to that allocation
        }
        ++points;
        EXPECT_TRUE(Documented(run.status)) << "undocumented status " << run.status << ":\n" << output;
        EXPECT_EQ(output.find('\0'), std::string::npos) << "corrupted output";
        if (run.status != 0)
        {
            EXPECT_FALSE(output.empty()) << "a failed run without a report";
        }
        EXPECT_FALSE(std::filesystem::exists(LeakPath())) << tooltest::ReadWholeFile(LeakPath());
        for (const auto& [name, state] : ReadStates())
        {
            EXPECT_TRUE(!Enabled(before.at(name)) || Enabled(state))
                << name << " is in a worse state than before";
        }
        if (NotAllEnabled())
        {
            // Said by the status, or by some text beyond the connection messages (the notice, or the
            // database error that the run prints).
            EXPECT_TRUE(run.status != 0 || SaysMoreThanConnecting(output))
                << "constraints left disabled without a word:\n"
                << output;
        }
        if (HasFailure())
        {
            break; // one failing point tells the story; the next ones would repeat it
        }
    }
    EXPECT_GT(points, 0);
    std::cout << "[ sweep    ] " << Source().label << ": " << points << " of " << total
              << " allocations refused\n";
}

INSTANTIATE_TEST_SUITE_P(Sources, AllocationSweepTest, ::testing::ValuesIn(AllocationCases()),
                         tooltest::SourceLabel);
