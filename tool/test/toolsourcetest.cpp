// The fixture of the suite that runs the tool on every product source: databases, runs and reads.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "toollibrarysetup.h"
#include "toolsources.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace tooltest
{
namespace
{
// The words that mark a line as part of the report. ReportLines puts a tab behind each, so a line
// whose first word merely starts the same way is not taken.
const char* const kReportKinds[] = {"planned", "enabled", "failed", "skipped", "disabled", "totals"};

// Tests only that both variables are set, not that the files behind them can be read.
bool OdbcConfigured()
{
    return std::getenv("ODBCINI") != nullptr && std::getenv("ODBCSYSINI") != nullptr;
}

// Replaces from left to right and goes on searching behind the text just put in, so a prmWith that
// contains prmWhat is not replaced again. prmWhat must not be empty, since an empty text is found
// at each position and the loop would not end.
void Replace(std::string& prmText, const std::string& prmWhat, const std::string& prmWith)
{
    for (std::size_t at = prmText.find(prmWhat); at != std::string::npos;
         at = prmText.find(prmWhat, at + prmWith.size()))
    {
        prmText.replace(at, prmWhat.size(), prmWith);
    }
}
} // namespace

// Walks the pattern with i and the line with at. For "failed\t#*" against "failed\t12 rows" the
// first seven characters are compared one by one, "#" moves at from 7 to 9, and the final "*"
// accepts the rest. Without the "*" the result is false, as at is 9 and the line has 14
// characters.
bool LineMatches(const std::string& prmLine, const std::string& prmPattern)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < prmPattern.size(); ++i)
    {
        // Only a "*" in last place is a wildcard, and it accepts an empty rest too. Anywhere else
        // it is compared as a plain character.
        if (prmPattern[i] == '*' && i + 1 == prmPattern.size())
        {
            return true;
        }
        if (prmPattern[i] == '#')
        {
            // "#" takes the whole run of digits, so a digit directly behind "#" in a pattern can't
            // match.
            const std::size_t start = at;
            while (at < prmLine.size() && std::isdigit(static_cast<unsigned char>(prmLine[at])))
            {
                ++at;
            }
            // At least one digit is required: "#" does not stand for nothing.
            if (at == start)
            {
                return false;
            }
        }
        else if (at >= prmLine.size() || prmLine[at++] != prmPattern[i])
        {
            // The line ended too soon or its character differs. The length is tested first, so the
            // line is not read past its end.
            return false;
        }
    }
    // The pattern is used up, and text left over in the line is a mismatch.
    return at == prmLine.size();
}

Texts ReportLines(const std::string& prmOut, const std::string& prmKind)
{
    Texts lines;
    std::istringstream in(prmOut);
    for (std::string line; std::getline(in, line);)
    {
        // rfind with position 0 looks at the start of the line only, so the kind further along in
        // a line does not count.
        if (line.rfind(prmKind + "\t", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

Texts ReportLines(const std::string& prmOut)
{
    Texts lines;
    std::istringstream in(prmOut);
    for (std::string line; std::getline(in, line);)
    {
        // No two kinds can both begin the same line once the tab is added, so a line is taken once
        // at most, and the lines keep the order of the report.
        for (const char* kindP : kReportKinds)
        {
            if (line.rfind(std::string(kindP) + "\t", 0) == 0)
            {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

// GoogleTest builds the test's name from this, so labels must be unique and hold only letters,
// digits and underscores.
std::string SourceLabel(const ::testing::TestParamInfo<ToolSource>& prmInfo)
{
    return prmInfo.param.label;
}

// The set-up connects through the library on the server, which prints its catalogue's messages.
void ToolSourceTest::SetUpTestSuite()
{
    InitLibraryForTests();
}

void ToolSourceTest::TearDownTestSuite()
{
    ReleaseMessageLib();
}

void ToolSourceTest::SetUp()
{
    static int gblCounter = 0;
    // The process id keeps test programs that run side by side apart, the counter the tests within
    // one program. Remains under the same name, from an earlier process with this id, are removed
    // first.
    itsDirectory = "/tmp/wqtoolsrc-" + std::to_string(::getpid()) + "-" + std::to_string(++gblCounter);
    std::filesystem::remove_all(itsDirectory);
    std::filesystem::create_directories(itsDirectory);
    if (Source().server)
    {
        WQ_REQUIRE_POSTGRESQL();
    }
    else
    {
        // A source with an empty dsn logs on through the call interface and needs no ODBC
        // configuration.
        if (!Source().dsn.empty() && !OdbcConfigured())
        {
            // With CI set to exactly "true" a missing configuration fails the test instead of
            // skipping it, so a build can't pass without having run these cases. Both macros leave
            // SetUp before Recreate; TearDown still runs.
            const char* ciP = std::getenv("CI");
            if (ciP != nullptr && std::string(ciP) == "true")
            {
                FAIL() << "no test ODBC configuration under CI";
            }
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
        }
    }
    Recreate();
}

// SetUp reaches this through Recreate, so an override gives a suite its own schema. One that does
// so usually needs DisabledQuery to match, since Disabled reads with it.
void ToolSourceTest::CreateSchema()
{
    RunStatements(Source().schema, Source().superuserSchema);
}

void ToolSourceTest::Recreate()
{
    // A holder still open is connected to the database about to be replaced, so it goes first.
    Release();
    if (Source().server)
    {
        // Destroys the old database's object before the new one is built; the assignment alone
        // would build the new one while the old still exists.
        itsServerP.reset();
        itsServerP = std::make_unique<pgtest::Database>();
        itsDatabase = itsServerP->Name();
    }
    else
    {
        // Each call takes a new file name (source1.db, then source2.db), so nothing of the earlier
        // file carries over. The earlier files stay until TearDown removes the directory.
        itsDatabase = itsDirectory + "/source" + std::to_string(++itsCount) + ".db";
        CreateStandin(Source(), itsDatabase);
        // A fatal assertion inside CreateStandin leaves only that function, so it has to be asked
        // for here before the schema is run.
        if (::testing::Test::HasFatalFailure())
        {
            return;
        }
    }
    CreateSchema();
}

void ToolSourceTest::TearDown()
{
    Release();
    itsServerP.reset();
    std::error_code ignored;
    std::filesystem::remove_all(itsDirectory, ignored);
}

void ToolSourceTest::RunStatements(const Texts& prmOwner, const Texts& prmSuperuser)
{
    if (itsServerP != nullptr)
    {
        itsServerP->Run(false, prmOwner);
        itsServerP->Run(true, prmSuperuser);
        return;
    }
    auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
    for (const std::string& text : prmOwner)
    {
        sessionP->Run(text);
    }
    // The session is closed before the journal is cleared, so that the journal starts empty for
    // the tool's run. A test that calls RunStatements after a run must read the journal
    // beforehand.
    sessionP.reset();
    wqstandin::ClearJournal(itsDatabase);
}

void ToolSourceTest::Hold(const Texts& prmStatements)
{
    // There is one holder at a time: a second Hold first rolls back what the earlier one did.
    Release();
    if (itsServerP != nullptr)
    {
        itsServerHolderP = itsServerP->Connect(true);
        for (const std::string& text : prmStatements)
        {
            SQLStatement statement(itsServerHolderP.get());
            statement << text.c_str();
            statement.Execute();
        }
        return;
    }
    itsHolderP = wqstandin::Session::Open(itsDatabase, "h", "p");
    // With auto-commit on, each statement would end its own transaction and give up its locks at
    // once.
    itsHolderP->SetAutoCommit(false);
    for (const std::string& text : prmStatements)
    {
        itsHolderP->Run(text);
    }
}

// Rolls back, so what the holder changed is undone as well as its locks freed. Calling it with no
// holder does nothing.
void ToolSourceTest::Release()
{
    if (itsServerHolderP != nullptr)
    {
        (void)itsServerHolderP->Rollback();
        itsServerHolderP.reset();
    }
    if (itsHolderP != nullptr)
    {
        itsHolderP->Rollback();
        itsHolderP.reset();
    }
}

bool ToolSourceTest::WaitForLockWait(const std::string& prmPattern) const
{
    // Counts any session of the test's database that waits for a lock, not the tool's in
    // particular. The session that asks is not itself waiting, so it does not count.
    const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + itsDatabase +
                                "' AND wait_event_type = 'Lock'";
    // 500 rounds with a pause of 20 ms make the 10 s; the time the reads take comes on top.
    for (int i = 0; i < 500; ++i)
    {
        bool sent = false;
        for (const std::string& text : itsServerP != nullptr ? Texts() : Journal())
        {
            sent = sent || text.find(prmPattern) != std::string::npos;
        }
        if (sent || (itsServerP != nullptr && Column(waiting) != Texts{"0"}))
        {
            return true;
        }
        ::usleep(20000);
    }
    return false;
}

ToolProcess ToolSourceTest::RunLosingTheConnection(const Texts& prmOptions, const std::string& prmLostAt,
                                                   const Texts& prmHold, int prmFirstLostCommit)
{
    if (!Source().server)
    {
        wqstandin::Fault lost;
        lost.kind = "statement";
        lost.pattern = prmLostAt;
        lost.native = 10054;
        lost.sqlState = "08S01";
        lost.message = "Communication link failure";
        wqstandin::AddFault(itsDatabase, lost);
        // The second fault reuses the first one's native code, 10054, and changes the rest.
        lost.kind = "commit";
        lost.pattern = "";
        lost.sqlState = "08003";
        lost.message = "Connection not open";
        // With prmFirstLostCommit 2 the first commit succeeds and the next 1000 fail, more than a
        // run is expected to send.
        lost.nth = prmFirstLostCommit;
        lost.times = 1000;
        wqstandin::AddFault(itsDatabase, lost);
        ClearJournal();
        return Run(prmOptions);
    }
    // The locks must be held before the tool starts, or it could pass the statement without
    // waiting.
    Hold(prmHold);
    const pid_t child = Start(prmOptions);
    const std::string waiting = "SELECT pid::text FROM pg_stat_activity WHERE datname = '" + itsDatabase +
                                "' AND wait_event_type = 'Lock'";
    Texts waiters;
    // Up to 1000 rounds with a pause of 10 ms, about 10 s. The process id is needed here, not just
    // a count, to end that session.
    for (int i = 0; i < 1000 && waiters.empty(); ++i)
    {
        waiters = Column(waiting);
        if (waiters.empty())
        {
            ::usleep(10000);
        }
    }
    // Expectations rather than assertions, so that a failure still reaches Release and Finish and
    // the started tool is waited for.
    EXPECT_EQ(waiters.size(), 1u) << "the tool never waited for the lock";
    if (!waiters.empty())
    {
        EXPECT_EQ(Column("SELECT pg_terminate_backend(" + waiters[0] + ")::text"), Texts{"true"});
    }
    // Released only after the session was told to end; earlier, the tool would get its lock and go
    // on. If the tool never waited, this frees it to run to its end.
    Release();
    return Finish(child);
}

std::string ToolSourceTest::Write(const Texts& prmStatements)
{
    if (itsServerP != nullptr)
    {
        // The library's session waits 2 s for a lock at most.
        auto writerP = itsServerP->Connect(false);
        try
        {
            for (const std::string& text : prmStatements)
            {
                SQLStatement statement(writerP.get());
                statement << text.c_str();
                statement.Execute();
            }
            (void)writerP->Commit();
        }
        catch (const SQLException& e)
        {
            (void)writerP->Rollback();
            return e.GetMessage().c_str();
        }
        return "";
    }
    auto writerP = wqstandin::Session::Open(itsDatabase, "w", "p");
    // The statements and the commit form one transaction, so a refusal at any of them leaves
    // nothing written.
    writerP->SetAutoCommit(false);
    writerP->SetLockTimeout(3000);
    try
    {
        for (const std::string& text : prmStatements)
        {
            writerP->Run(text);
        }
        writerP->Commit();
    }
    catch (const wqstandin::Error& e)
    {
        writerP->Rollback();
        return std::to_string(e.native);
    }
    return "";
}

void ToolSourceTest::AddFault(const ScriptedFault& prmFault)
{
    sqltest::AddFault(itsDatabase, prmFault.kind, prmFault.pattern, prmFault.native, prmFault.message,
                      prmFault.times);
}

Texts ToolSourceTest::Arguments(const Texts& prmOptions) const
{
    // The program's path must stay first: RunProgram overwrites the front element to run another
    // program.
    Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
    arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
    // On the server the tool logs on as the user this variable names, or as "u" when it is not
    // set. ConnectMessages makes the same choice, and the two must agree.
    const char* superuserP = std::getenv("WQ_PG_SUPERUSER");
    const Texts logOn =
        LogOnArguments(Source(), itsDatabase, Source().server && superuserP != nullptr ? superuserP : "u");
    arguments.insert(arguments.end(), logOn.begin(), logOn.end());
    return arguments;
}

pid_t ToolSourceTest::Start(const Texts& prmOptions, const Environment& prmEnv)
{
    // Returns while the tool is still running. Its output goes to two fixed files that Finish
    // reads, so runs of one test must not overlap, and each process id belongs in one call of
    // Finish.
    return StartToolProgram(Arguments(prmOptions), ClientEnvironment(prmEnv), itsDirectory + "/stdout",
                            itsDirectory + "/stderr");
}

ToolProcess ToolSourceTest::RunProgram(const std::string& prmProgram, const Texts& prmOptions,
                                       const Environment& prmEnv)
{
    Texts arguments = Arguments(prmOptions);
    arguments.front() = WQ_TOOL_DIR "/" + prmProgram;
    return RunToolProgram(arguments, ClientEnvironment(prmEnv), itsDirectory + "/stdout",
                          itsDirectory + "/stderr");
}

ToolProcess ToolSourceTest::RunOnFullDisk(const Texts& prmOptions, const Environment& prmEnv)
{
    return RunToolProgramOnFullDisk(Arguments(prmOptions), ClientEnvironment(prmEnv));
}

ToolProcess ToolSourceTest::Finish(pid_t prmChild)
{
    return FinishToolProgram(prmChild, itsDirectory + "/stdout", itsDirectory + "/stderr");
}

ToolProcess ToolSourceTest::Run(const Texts& prmOptions, const Environment& prmEnv)
{
    return Finish(Start(prmOptions, prmEnv));
}

ToolProcess ToolSourceTest::RunOnSilentServer(const Texts& prmOptions)
{
    // Lives until the function returns, so the server listens for the whole run.
    SilentServer silent(itsDirectory);
    EXPECT_TRUE(silent.Ready());
    // Through ODBC its data source wq_silent; the call interface takes the host ADDRESS:PORT.
    Texts arguments = Arguments(prmOptions);
    for (std::string& argument : arguments)
    {
        // Takes the place of the source's own data source; the other log-on arguments stay.
        if (argument.rfind("dsn:", 0) == 0)
        {
            argument =
                Source().dsn.empty() ? "dsn:127.0.0.1:" + std::to_string(silent.Port()) : "dsn:wq_silent";
        }
    }
    // The variables are passed only for ODBC, where wq_silent has to be found; the call interface
    // has the address in its argument.
    return RunToolProgram(arguments,
                          ClientEnvironment(Source().dsn.empty() ? Environment() : silent.Variables()),
                          itsDirectory + "/stdout", itsDirectory + "/stderr");
}

std::string ToolSourceTest::ConnectMessages() const
{
    std::string line = Source().connectLine;
    const char* superuserP = std::getenv("WQ_PG_SUPERUSER");
    Replace(line, "%db%", itsDatabase);
    Replace(line, "%user%", Source().server && superuserP != nullptr ? superuserP : "u");
    // Twice, because two connections log on, one after the other.
    return line + line;
}

Texts ToolSourceTest::Column(const std::string& prmQuery) const
{
    if (itsServerP != nullptr)
    {
        return itsServerP->Column(prmQuery);
    }
    // A session of its own for each call, so it sees what was committed and not what another
    // session still has open.
    auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
    Texts cells;
    for (const auto& row : sessionP->Run(prmQuery))
    {
        cells.push_back(row.at(0).AsText());
    }
    return cells;
}

void ToolSourceTest::ExpectReadings(const std::vector<Reading>& prmReadings) const
{
    for (const Reading& reading : prmReadings)
    {
        EXPECT_EQ(Column(reading.query), reading.rows) << reading.query;
    }
}

void ToolSourceTest::ExpectLines(const Texts& prmLines, const Texts& prmPatterns)
{
    // A wrong count is reported with all the lines, and the lines both lists have are still
    // compared. One line missing early therefore makes those behind it fail too.
    EXPECT_EQ(prmLines.size(), prmPatterns.size()) << ::testing::PrintToString(prmLines);
    for (std::size_t i = 0; i < prmLines.size() && i < prmPatterns.size(); ++i)
    {
        EXPECT_TRUE(LineMatches(prmLines[i], prmPatterns[i]))
            << prmLines[i] << "\n  against " << prmPatterns[i];
    }
}

Texts ToolSourceTest::Journal() const
{
    return wqstandin::JournalStatements(itsDatabase);
}

void ToolSourceTest::ClearJournal() const
{
    wqstandin::ClearJournal(itsDatabase);
}

// Example: the session sends the statement, a commit, a SELECT and another commit; the answer is
// two commits. Another statement that is no SELECT would empty the list again. If prmStatement was
// never sent, the answer is empty.
Texts ToolSourceTest::SessionEnd(const std::string& prmStatement) const
{
    std::string session;
    Texts kinds;
    for (const wqstandin::JournalRecord& record : wqstandin::ReadJournal(itsDatabase))
    {
        if (record.kind == "sql" && record.text == prmStatement)
        {
            // When several sessions sent the statement, the last one counts: the statement itself
            // then clears what was gathered for the session before.
            session = record.session;
        }
        if (session.empty() || record.session != session)
        {
            continue;
        }
        // Reads are recognized by "SELECT " at the very start. They neither clear the list nor
        // enter it, but the transaction ends after them do count.
        if (record.kind == "sql" && record.text.rfind("SELECT ", 0) == 0)
        {
            continue;
        }
        if (record.kind == "sql")
        {
            kinds.clear();
        }
        else
        {
            kinds.push_back(record.kind);
        }
    }
    return kinds;
}
} // namespace tooltest
