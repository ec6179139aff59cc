// The real tool on every product source (toolsources.h) in runs of one transaction that end badly: a
// commit refused, a connection lost. What the tool reports enabled must be what a fresh connection
// finds enabled once it has exited, and the next run on a live connection enables everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "toolsources.h"
#include "wqstandintest.h"

using tooltest::Texts;
using tooltest::ToolProcess;

namespace
{
// The constraint (third field) of each report line, sorted.
Texts ConstraintsOf(const Texts& prmLines)
{
    Texts names;
    for (const std::string& line : prmLines)
    {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 3; ++i)
        {
            std::getline(fields, field, '\t');
        }
        names.push_back(field);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ToolCommitSuite : public tooltest::ToolSourceTest
{
protected:
    void SetUp() override
    {
        if (!Lost().cannot.empty())
        {
            GTEST_SKIP() << Lost().cannot;
        }
        ToolSourceTest::SetUp();
    }
    void CreateSchema() override { RunStatements(Lost().schema, Lost().superuserSchema); }
    std::string DisabledQuery() const override { return Lost().disabledQuery; }
    const tooltest::LostTransaction& Lost() const { return Source().lost; }
};
} // namespace

TEST_P(ToolCommitSuite, FailedCommitOfOneTransactionReportsNothingAsEnabled)
{
    if (!Source().faults)
    {
        GTEST_SKIP() << "a commit cannot be made to fail on the real server";
    }
    const Texts before = Disabled();
    ASSERT_EQ(before, Lost().disabledBefore);
    AddFault({"commit", "", -1, "Commit refused", 1000});
    // One transaction for the whole run, so that nothing is committed before the failure.
    const ToolProcess run = Run({"--verbose", "--single-transaction"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(Disabled(), before);
    EXPECT_EQ(tooltest::ReportLines(run.out, "enabled"), Texts{}) << run.out;
    for (const std::string& line : tooltest::ReportLines(run.out, "failed"))
    {
        EXPECT_NE(line.find("\t-1\tnot kept: the commit failed: Commit refused"), std::string::npos) << line;
    }
    EXPECT_NE(tooltest::ReportLines(run.out, "totals").at(0).find("\tenabled=0\t"), std::string::npos)
        << run.out;
}

TEST_P(ToolCommitSuite, LostConnectionReportsNothingAsEnabledThatAFreshConnectionDoesNotFind)
{
    const Texts before = Disabled();
    ASSERT_EQ(before, Lost().disabledBefore);
    const ToolProcess run =
        RunLosingTheConnection({"--verbose", "--single-transaction"}, Lost().lostAt, Lost().hold);
    const Texts journal = Source().journal ? Journal() : Texts();
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find(Lost().lostError), std::string::npos) << run.err;
    // What a fresh connection reads is what the tool reported: a constraint reported enabled is
    // enabled, every other one is as it was.
    const Texts after = Disabled();
    const Texts enabled = ConstraintsOf(tooltest::ReportLines(run.out, "enabled"));
    Texts gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    EXPECT_EQ(gone, enabled) << run.out;
    if (Lost().nothingEnabled)
    {
        EXPECT_EQ(enabled, Texts{}) << run.out;
    }
    if (!Lost().keptOff.empty())
    {
        EXPECT_NE(std::find(after.begin(), after.end(), Lost().keptOff), after.end());
    }
    // The statement the connection was lost at failed; what came after it was not tried.
    const Texts failed = tooltest::ReportLines(run.out, "failed");
    ASSERT_FALSE(failed.empty()) << run.out;
    for (const std::string& line : tooltest::ReportLines(run.out, "skipped"))
    {
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), "not tried: the connection was lost") << line;
    }
    // When no commit came before it, the statements sent in the lost transaction are reported
    // failed, not kept.
    if (enabled.empty())
    {
        EXPECT_NE(run.err.find("nothing of this run was kept"), std::string::npos) << run.err;
    }
    if (enabled.empty() && Lost().sentBefore)
    {
        EXPECT_NE(std::find_if(failed.begin(), failed.end(),
                               [](const std::string& prmLine) {
                                   return prmLine.find(
                                              "not kept: the connection was lost before the commit") !=
                                          std::string::npos;
                               }),
                  failed.end())
            << run.out;
    }
    if (Source().journal)
    {
        // Nothing was sent after the statement that lost the connection.
        const auto lostAt =
            std::find_if(journal.begin(), journal.end(),
                         [&](const std::string& prmText) { return prmText.rfind(Lost().lostAt, 0) == 0; });
        ASSERT_NE(lostAt, journal.end());
        EXPECT_EQ(std::count_if(lostAt + 1, journal.end(),
                                [](const std::string& prmText) { return prmText.rfind("SELECT ", 0) != 0; }),
                  0)
            << ::testing::PrintToString(journal);
        wqstandin::ClearFaults(itsDatabase);
    }

    // A run on a live connection then enables everything and finds nothing left.
    const ToolProcess again = Run({"--verbose", "--strict"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(Disabled(), Texts{});
    EXPECT_EQ(tooltest::ReportLines(again.out, "disabled"), Texts{});
}

TEST_P(ToolCommitSuite, CommitThatFailsInTheMiddleKeepsWhatWasCommittedBeforeAndSendsNothingMore)
{
    if (Lost().commit.nth == 0)
    {
        GTEST_SKIP() << "a commit cannot be made to fail on the real server";
    }
    wqstandin::Fault fault;
    fault.kind = "commit";
    fault.nth = Lost().commit.nth;
    fault.native = Lost().commit.native;
    fault.message = Lost().commit.message;
    wqstandin::AddFault(itsDatabase, fault);
    ClearJournal();
    const ToolProcess run = Run({"--verbose"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, Lost().commit.err);
    EXPECT_EQ(tooltest::ReportLines(run.out, "enabled").size(), Lost().commit.keptBefore) << run.out;
    const auto lineWith = [&](const std::string& prmKind, const std::string& prmPart)
    {
        for (const std::string& line : tooltest::ReportLines(run.out, prmKind))
        {
            if (line.find(prmPart) != std::string::npos)
            {
                return line;
            }
        }
        return std::string();
    };
    EXPECT_NE(
        lineWith("failed", Lost().commit.failsAt)
            .find("\t" + std::to_string(fault.native) + "\tnot kept: the commit failed: " + fault.message),
        std::string::npos)
        << run.out;
    EXPECT_NE(lineWith("skipped", Lost().commit.notSent).find("\tnot sent: a commit failed"),
              std::string::npos)
        << run.out;
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find(Lost().commit.notSent), std::string::npos) << text;
    }
    // What a fresh connection reads is what the report says.
    EXPECT_EQ(Disabled(), Lost().commit.disabledAfter);
}

INSTANTIATE_TEST_SUITE_P(Sources, ToolCommitSuite, ::testing::ValuesIn(tooltest::ToolSources()),
                         tooltest::SourceLabel);
