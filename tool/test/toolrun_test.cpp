// The real tool run end to end on every product source (toolsources.h): what it enables, lists and
// reports, how it ends when a statement or a commit fails or a signal comes, and what a fresh
// connection reads once it has exited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "toolsources.h"
#include "wqstandintest.h"

using tooltest::Texts;
using tooltest::ToolProcess;
using tooltest::ToolSourceTest;

namespace
{
using ToolRunSuite = ToolSourceTest;

// Each session of a stand-in: settings at log-on, then catalogue reads only, ended by a rollback.
void ExpectOnlyCatalogueReads(const std::string& prmDatabase)
{
    std::map<std::string, std::string> state; // "", "reading" or "ended"
    for (const wqstandin::JournalRecord& record : wqstandin::ReadJournal(prmDatabase))
    {
        std::string& session = state[record.session];
        if (record.kind == "sql")
        {
            std::string text = record.text;
            for (char& ch : text)
            {
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            if (text.rfind("SELECT ", 0) == 0)
            {
                session = "reading";
            }
            else
            {
                EXPECT_TRUE(session.empty() &&
                            (text.rfind("SET ", 0) == 0 || text.rfind("ALTER SESSION ", 0) == 0))
                    << record.text;
            }
        }
        else if (session == "reading" && (record.kind == "commit" || record.kind == "rollback"))
        {
            EXPECT_EQ(record.kind, "rollback");
            session = "ended";
        }
    }
}
} // namespace

TEST_P(ToolRunSuite, PlainRunEnablesEveryConstraintAndAFreshConnectionFindsThemEnabled)
{
    ASSERT_EQ(Disabled(), Source().disabledBefore);
    if (Source().journal)
    {
        ClearJournal();
    }
    const ToolProcess run = Run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ConnectMessages());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Disabled(), Texts{});
    ExpectReadings(Source().afterRun);
    if (Source().journal)
    {
        if (!Source().sessionEnd.empty())
        {
            EXPECT_EQ(SessionEnd(Source().lastStatement), Source().sessionEnd);
        }
        // A run without options reads the catalogue for the operation, and again after the commit to
        // see what stays disabled.
        const Texts journal = Journal();
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& prmText) { return prmText.rfind("SELECT ", 0) == 0; }),
                  Source().catalogueReads)
            << ::testing::PrintToString(journal);
    }
}

TEST_P(ToolRunSuite, ListShowsEachStatementAndChangesNothing)
{
    const ToolProcess run = Run({"--list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectLines(tooltest::ReportLines(run.out, "planned"), Source().planned);
    if (Source().journal)
    {
        ExpectOnlyCatalogueReads(itsDatabase);
    }
    EXPECT_EQ(Disabled(), Source().disabledBefore);
    ExpectReadings(Source().afterList);
}

INSTANTIATE_TEST_SUITE_P(Sources, ToolRunSuite, ::testing::ValuesIn(tooltest::ToolSources()),
                         tooltest::SourceLabel);
