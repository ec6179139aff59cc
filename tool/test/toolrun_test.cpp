// The real tool run end to end on every product source (toolsources.h): what it enables, lists and
// reports, how it ends when a statement or a commit fails or a signal comes, and what a fresh
// connection reads once it has exited.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "pgtestsupport.h"
#include "toolsources.h"
#include "wqstandin.h"
#include "wqstandintest.h"

using tooltest::Texts;
using tooltest::ToolProcess;
using tooltest::ToolSourceTest;

namespace
{
const char* const kNotice = "enableconstraints: not every constraint could be enabled; ";

// The lines of standard output after the connection messages.
Texts LinesAfter(const std::string& prmOut, const std::string& prmPrefix)
{
    if (prmOut.rfind(prmPrefix, 0) != 0)
    {
        return {"unexpected output: " + prmOut};
    }
    Texts lines;
    std::istringstream rest(prmOut.substr(prmPrefix.size()));
    for (std::string line; std::getline(rest, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// The statement of the failed line of a run's report.
std::string FailedStatement(const tooltest::FailingRun& prmRun)
{
    for (const std::string& line : prmRun.lines)
    {
        if (line.rfind("failed\t", 0) == 0)
        {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 4; ++i)
            {
                std::getline(fields, field, '\t');
            }
            return field;
        }
    }
    return "no failed line";
}

// A database besides the test's, with the source's schema: a stand-in's file, made anew and removed
// at the end, or a database of the server that outlives the test.
class OtherDatabase
{
public:
    OtherDatabase(const tooltest::ToolSource& prmSource, const std::string& prmName) : source_(prmSource)
    {
        if (prmSource.server)
        {
            serverP_ = std::make_unique<pgtest::Database>(prmName);
            serverP_->Run(false, prmSource.dropSchema);
            serverP_->Run(false, prmSource.schema);
            serverP_->Run(true, prmSource.superuserSchema);
            return;
        }
        path_ = prmName;
        const char* sysIniP = std::getenv("ODBCSYSINI");
        path_.replace(path_.find("%sys%"), 5, sysIniP != nullptr ? sysIniP : ".");
        RemoveFiles();
        tooltest::CreateStandin(prmSource, path_);
        auto sessionP = wqstandin::Session::Open(path_, "u", "p");
        for (const std::string& text : prmSource.schema)
        {
            sessionP->Run(text);
        }
    }
    ~OtherDatabase() { RemoveFiles(); }
    OtherDatabase(const OtherDatabase&) = delete;
    OtherDatabase& operator=(const OtherDatabase&) = delete;

    Texts Column(const std::string& prmQuery) const
    {
        if (serverP_ != nullptr)
        {
            return serverP_->Column(prmQuery);
        }
        Texts cells;
        for (const auto& row : wqstandin::Session::Open(path_, "u", "p")->Run(prmQuery))
        {
            cells.push_back(row.at(0).AsText());
        }
        return cells;
    }
    Texts Disabled() const { return Column(source_.disabledQuery); }
    void ExpectReadings(const std::vector<tooltest::Reading>& prmReadings) const
    {
        for (const tooltest::Reading& reading : prmReadings)
        {
            EXPECT_EQ(Column(reading.query), reading.rows) << reading.query;
        }
    }

private:
    void RemoveFiles() const
    {
        for (const std::string& file : path_.empty() ? Texts() : wqstandin::DatabaseFiles(path_))
        {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }

    const tooltest::ToolSource& source_;
    std::string path_;
    std::unique_ptr<pgtest::Database> serverP_;
};

class ToolRunSuite : public ToolSourceTest
{
protected:
    // Breaks one constraint as the run describes and runs the tool with --verbose: it reports each
    // statement's outcome, the notice, and what stays disabled, which a fresh connection reads too.
    void ExpectFailingRun(const tooltest::FailingRun& prmRun, const Texts& prmOptions = {})
    {
        RunStatements(prmRun.breakIt, prmRun.breakItAsSuperuser);
        for (const tooltest::ScriptedFault& fault : prmRun.faults)
        {
            AddFault(fault);
        }
        Texts options = prmRun.options;
        options.insert(options.end(), prmOptions.begin(), prmOptions.end());
        Texts verbose = options;
        verbose.push_back("--verbose");
        const ToolProcess run = Run(verbose);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.rfind(kNotice, 0), 0u) << run.err;
        ExpectLines(tooltest::ReportLines(run.out), prmRun.lines);
        ExpectReport(LinesAfter(run.out, ConnectMessages()), prmRun.stoppedAt);
        EXPECT_EQ(Disabled(), prmRun.disabled);
        ExpectReadings(prmRun.readings);
        ExpectQuietRun(prmRun, options);
    }

    // Breaks one constraint as the run describes, its scripted failures given to every run of the test.
    void BreakForEveryRun(const tooltest::FailingRun& prmRun)
    {
        RunStatements(prmRun.breakIt, prmRun.breakItAsSuperuser);
        for (tooltest::ScriptedFault fault : prmRun.faults)
        {
            fault.times = 100;
            AddFault(fault);
        }
    }

    // Run again without --verbose, the notice says how many stay disabled and how to see which.
    void ExpectQuietRun(const tooltest::FailingRun& prmRun, const Texts& prmOptions)
    {
        const ToolProcess quiet = Run(prmOptions);
        EXPECT_EQ(quiet.status, 0) << quiet.err;
        EXPECT_EQ(quiet.err, QuietNotice(prmRun) + "\n");
        if (prmRun.stoppedAt.empty())
        {
            EXPECT_EQ(quiet.out, ConnectMessages());
        }
        else
        {
            EXPECT_NE(quiet.out.find(prmRun.stoppedAt), std::string::npos) << quiet.out;
        }
        EXPECT_EQ(Disabled(), prmRun.disabled);
    }

    // The notice of a run without --verbose, without its line end. A run stopped at an error printed
    // its text: the notice says what stays disabled first.
    static std::string QuietNotice(const tooltest::FailingRun& prmRun)
    {
        const auto left =
            std::count_if(prmRun.lines.begin(), prmRun.lines.end(),
                          [](const std::string& prmLine) { return prmLine.rfind("disabled\t", 0) == 0; });
        const std::string count =
            std::to_string(left) + (left == 1 ? " constraint stays disabled" : " constraints stay disabled");
        if (prmRun.stoppedAt.empty())
        {
            return std::string(kNotice) +
                   "run again with --verbose to see which statements failed and why; " + count;
        }
        return std::string(kNotice) + count + "; run again with --verbose to see which";
    }

    // After the connection messages only report lines, but where the run stopped at an error: its
    // text, after the statements' lines and before what stays disabled.
    static void ExpectReport(const Texts& prmLines, const std::string& prmStoppedAt)
    {
        Texts others;
        std::size_t lastStatement = 0;
        std::size_t firstClosing = prmLines.size(); // what stays disabled, and the totals
        bool inPlace = true;
        for (std::size_t i = 0; i < prmLines.size(); ++i)
        {
            const std::string& line = prmLines[i];
            if (tooltest::ReportLines(line + "\n").empty())
            {
                others.push_back(line);
                inPlace = inPlace && firstClosing == prmLines.size();
            }
            else if (line.rfind("disabled\t", 0) == 0 || line.rfind("totals\t", 0) == 0)
            {
                firstClosing = std::min(firstClosing, i);
            }
            else
            {
                lastStatement = i;
                inPlace = inPlace && others.empty();
            }
        }
        if (prmStoppedAt.empty())
        {
            EXPECT_EQ(others, Texts{}) << ::testing::PrintToString(prmLines);
            return;
        }
        ASSERT_FALSE(others.empty()) << ::testing::PrintToString(prmLines);
        EXPECT_EQ(others.front().rfind(prmStoppedAt, 0), 0u) << others.front();
        EXPECT_TRUE(inPlace && lastStatement < firstClosing) << ::testing::PrintToString(prmLines);
    }
};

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

TEST_P(ToolRunSuite, VerboseReportsTheConstraintThatFailsAndStrictGivesItsStatus)
{
    const tooltest::FailingRun& failing = Source().failing;
    ExpectFailingRun(failing);
    // With --strict the constraint left disabled is the exit status; the report is the same.
    const ToolProcess strict = Run({"-v", "--strict"});
    EXPECT_EQ(strict.status, 4) << strict.err;
    Texts disabledLines;
    for (const std::string& line : failing.lines)
    {
        if (line.rfind("disabled\t", 0) == 0)
        {
            disabledLines.push_back(line);
        }
    }
    EXPECT_EQ(tooltest::ReportLines(strict.out, "disabled"), disabledLines) << strict.out;
    EXPECT_EQ(tooltest::ReportLines(strict.out, "failed").size(), 1u) << strict.out;
    EXPECT_EQ(strict.err.rfind(kNotice, 0), 0u) << strict.err;
    EXPECT_EQ(Disabled(), failing.disabled);
    // Every constraint enabled gives 0.
    RunStatements(failing.repair);
    const ToolProcess clean = Run({"--strict"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, ConnectMessages());
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(Disabled(), Texts{});
}

// With QUILLDBG the notice names the trace only when the trace holds the failures; a trace that could
// not be written is said once, why.
TEST_P(ToolRunSuite, TraceOfTheFailedStatementsIsNamedOnlyWhenItHoldsThem)
{
    const tooltest::FailingRun& failing = Source().failing;
    BreakForEveryRun(failing);
    const std::string directory = itsDirectory + "/logs";
    const std::string trace = directory + "/QuillDBG.txt";
    const std::string missing =
        QuietNotice(failing) +
        "\nenableconstraints: the trace of the failed statements is missing or incomplete: " + trace;
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::string err;
        bool fullDisk = false;
    };
    const Case cases[] = {
        {"written", [] {}, QuietNotice(failing) + " (they are also traced in " + trace + ")\n"},
        // A full device behind a link: the link is not followed.
        {"link", [&] { ASSERT_EQ(::symlink("/dev/full", trace.c_str()), 0); },
         missing + " could not be opened: it is a symbolic link, which is never followed\n"},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(trace.c_str(), 0644), 0); },
         missing + " could not be opened: it is not a regular file\n"},
        {"full disk", [] {}, missing + " could not be written: File too large\n", true},
    };
    const tooltest::Environment env{{"QUILLDBG", "1"}, {"SCHEDULERLOGFILES", directory}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A stand-in keeps its database in the tool's process, which a full disk would fail too.
        if (c.fullDisk && !Source().server)
        {
            continue;
        }
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        c.prepare();
        const ToolProcess run = c.fullDisk ? RunOnFullDisk({}, env) : Run({}, env);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(Disabled(), failing.disabled);
        ExpectReadings(failing.readings);
        // A trace written holds the failure and its statement; one on a full disk is empty.
        if (c.fullDisk)
        {
            EXPECT_EQ(std::filesystem::file_size(trace), 0u);
        }
        else if (c.err.find("also traced in") != std::string::npos)
        {
            const std::string written = tooltest::ReadWholeFile(trace);
            EXPECT_NE(written.find("SQLException: "), std::string::npos) << written;
            EXPECT_NE(written.find(FailedStatement(failing)), std::string::npos) << written;
        }
    }
}

TEST_P(ToolRunSuite, ValidateHasTheRowsCheckedAndReportsTheConstraintTheyBreak)
{
    ExpectFailingRun(Source().validating, {"--validate"});
}

// In one transaction the failed constraint is undone alone: what succeeded before and after it is
// committed at the end, as a commit after each constraint keeps it.
TEST_P(ToolRunSuite, OneTransactionKeepsWhatSucceededBeforeAndAfterAFailedConstraint)
{
    ExpectFailingRun(Source().failing, {"--single-transaction"});
}

TEST_P(ToolRunSuite, OneTransactionWithValidateUndoesTheWholeOfTheConstraintThatFails)
{
    ExpectFailingRun(Source().validating, {"--validate", "--single-transaction"});
}

TEST_P(ToolRunSuite, FailingCommitIsReportedWithItsOwnStatusAndAFreshConnectionReadsWhatWasKept)
{
    if (!Source().faults)
    {
        GTEST_SKIP() << "a commit cannot be made to fail on the real server";
    }
    const tooltest::FailingCommit& commit = Source().commit;
    AddFault(commit.fault);
    const ToolProcess run = Run(commit.options);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, ConnectMessages());
    if (commit.errIsWhole)
    {
        EXPECT_EQ(run.err, commit.err);
    }
    else
    {
        EXPECT_EQ(run.err.rfind(commit.err, 0), 0u) << run.err;
    }
    EXPECT_EQ(Disabled(), commit.disabled);
    if (!commit.sessionEnd.empty())
    {
        EXPECT_EQ(SessionEnd(Source().lastStatement), commit.sessionEnd);
    }
}

// The text of a database error of the operation goes to standard output without a line end, after
// the connection messages; the catalogue read again after the run finds every constraint disabled.
TEST_P(ToolRunSuite, DatabaseErrorOfTheOperationIsPrintedWithoutLineEndAndStrictGivesItsStatus)
{
    if (!Source().faults)
    {
        GTEST_SKIP() << "a catalogue read cannot be made to fail on the real server";
    }
    tooltest::ScriptedFault fault = Source().catalogueFault;
    fault.times = 2;
    AddFault(fault);
    const ToolProcess run = Run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, std::string(kNotice) + std::to_string(Source().disabledBefore.size()) +
                           " constraints stay disabled; run again with --verbose to see which\n");
    const std::string statementLine = "\nSQLStatement: " + Source().catalogueRead;
    ASSERT_EQ(run.out.rfind(ConnectMessages(), 0), 0u) << run.out;
    const std::string report = run.out.substr(ConnectMessages().size());
    EXPECT_NE(report.find(fault.message), std::string::npos) << report;
    ASSERT_GE(report.size(), statementLine.size());
    EXPECT_EQ(report.substr(report.size() - statementLine.size()), statementLine) << report;
    EXPECT_EQ(report.find('\n'), report.size() - statementLine.size()) << "one line break only: " << report;
    EXPECT_EQ(Disabled(), Source().disabledBefore);
    // With --strict, the error gives the status too.
    EXPECT_EQ(Run({"--strict"}).status, 4);
}

TEST_P(ToolRunSuite, LogOnToAServerThatDoesNotAnswerEndsWithinTheConnectTimeOut)
{
    if (Source().silentError.empty())
    {
        GTEST_SKIP() << "the stand-in's driver reaches no server over the network";
    }
    const auto start = std::chrono::steady_clock::now();
    const ToolProcess run = RunOnSilentServer({"--connect-timeout=1"});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 6.0) << "the log-on was not bounded";
    EXPECT_NE(run.err.find(Source().silentError), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find("\nenableconstraints: the server did not answer within 1 second (--connect-timeout)\n"),
        std::string::npos)
        << run.err;
}

TEST_P(ToolRunSuite, EveryLineTheToolWritesOnStandardErrorBeginsWithItsName)
{
    const tooltest::FailingRun& failing = Source().failing;
    BreakForEveryRun(failing);
    if (!Source().server)
    {
        wqstandin::AddLogin(itsDatabase, "u", "p");
    }
    const std::string emptyDirectory = itsDirectory + "/nolib";
    std::filesystem::create_directories(emptyDirectory);
    Texts noPassword = Arguments({});
    noPassword.erase(std::find(noPassword.begin(), noPassword.end(), "psw:p"));
    struct Case
    {
        const char* name;
        Texts arguments;
        tooltest::Environment environment;
        int status;
        Texts contains; // texts of the lines, in order
    };
    std::vector<Case> cases = {
        {"no password", noPassword, tooltest::ClientEnvironment(), 1, Source().noPassword},
        {"a statement fails", Arguments({}), tooltest::ClientEnvironment(), 0, {QuietNotice(failing)}},
    };
    if (!Source().noClientLibrary.empty())
    {
        Texts contains = Source().noClientLibrary;
        for (std::string& text : contains)
        {
            const std::size_t at = text.find("%dir%");
            if (at != std::string::npos)
            {
                text.replace(at, 5, emptyDirectory);
            }
        }
        // The library search path holds no client library.
        cases.push_back(
            {"no client library", Arguments({}), {{"LD_LIBRARY_PATH", emptyDirectory}}, 1, contains});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolProcess run = tooltest::RunToolProgram(c.arguments, c.environment, itsDirectory + "/stdout",
                                                         itsDirectory + "/stderr");
        EXPECT_EQ(run.status, c.status) << run.err;
        Texts lines;
        std::istringstream in(run.err);
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), c.contains.size()) << run.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].rfind("enableconstraints: ", 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find(c.contains[i]), std::string::npos) << lines[i];
        }
    }
}

TEST_P(ToolRunSuite, WorksOnTheDatabaseThatDbNamesOrElseOnTheDataSourcesOwn)
{
    if (Source().ownDsn.empty())
    {
        GTEST_SKIP() << "the call interface names its database in dsn: itself";
    }
    // Both hold disabled constraints of their own.
    const OtherDatabase own(Source(), Source().ownDatabase);
    const char* superuserP = std::getenv("WQ_PG_SUPERUSER");
    std::unique_ptr<OtherDatabase> namesakeP;
    if (Source().namesake && superuserP != nullptr)
    {
        namesakeP = std::make_unique<OtherDatabase>(Source(), superuserP);
    }
    Texts named = Arguments({});
    for (std::string& argument : named)
    {
        argument = argument.rfind("dsn:", 0) == 0 ? "dsn:" + Source().ownDsn : argument;
    }
    const ToolProcess namedRun = tooltest::RunToolProgram(named, tooltest::ClientEnvironment(),
                                                          itsDirectory + "/stdout", itsDirectory + "/stderr");
    EXPECT_EQ(namedRun.status, 0) << namedRun.out << namedRun.err;
    EXPECT_EQ(Disabled(), Texts{});
    EXPECT_EQ(own.Disabled(), Source().disabledBefore);

    Texts withoutDb = named;
    withoutDb.erase(std::find(withoutDb.begin(), withoutDb.end(), "db:" + itsDatabase));
    const ToolProcess ownRun = tooltest::RunToolProgram(withoutDb, tooltest::ClientEnvironment(),
                                                        itsDirectory + "/stdout", itsDirectory + "/stderr");
    EXPECT_EQ(ownRun.status, 0) << ownRun.out << ownRun.err;
    EXPECT_EQ(own.Disabled(), Texts{}) << ownRun.out;
    own.ExpectReadings(Source().afterRun);
    if (namesakeP != nullptr)
    {
        EXPECT_EQ(namesakeP->Disabled(), Source().disabledBefore);
        namesakeP->ExpectReadings(Source().afterList);
    }
}

TEST_P(ToolRunSuite, PasswordComesFromTheVariableWhenTheCommandLineGivesNone)
{
    // A stand-in's login u is given a password; the server's logins are the test services'.
    std::string password = "p";
    if (!Source().server)
    {
        password = "S3cret";
        wqstandin::AddLogin(itsDatabase, "u", password);
    }
    const char* superuserP = std::getenv("WQ_PG_SUPERUSER");
    const std::string user = Source().server && superuserP != nullptr ? superuserP : "u";
    struct Case
    {
        std::string password; // psw: ("" for none)
        const char* variable; // ENABLECONSTRAINTS_PASSWORD (null for unset)
        int status;
    };
    const Case cases[] = {
        {"", password.c_str(), 0},      // the variable
        {"wrong", password.c_str(), 1}, // psw: wins
        {password, "wrong", 0},         // psw: wins
        {"", nullptr, 1},               // the user name
        {"", "", 1},                    // an empty variable counts as none
    };
    for (const Case& c : cases)
    {
        tooltest::Environment env;
        if (c.variable != nullptr)
        {
            env.push_back({"ENABLECONSTRAINTS_PASSWORD", c.variable});
        }
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        const Texts logOn = tooltest::LogOnArguments(Source(), itsDatabase, user, c.password);
        arguments.insert(arguments.end(), logOn.begin(), logOn.end());
        const ToolProcess run = tooltest::RunToolProgram(arguments, tooltest::ClientEnvironment(env),
                                                         itsDirectory + "/stdout", itsDirectory + "/stderr");
        EXPECT_EQ(run.status, c.status)
            << c.password << "/" << (c.variable ? c.variable : "unset") << run.err;
    }
}

// The tool never enables the error log: WQOUTPUT changes nothing it prints and no log file appears,
// whether the run succeeds or ends with a report. Asked for the leak listing, a run prints the same and
// creates no listing file: the tool releases everything it allocates.
TEST_P(ToolRunSuite, OutputTargetsOfTheErrorLogAndTheLeakListingChangeNothing)
{
    // The damaged message file ends the run through an error report.
    const std::string configuration = tooltest::DamagedMessageConfiguration(itsDirectory);
    const std::string listing = itsDirectory + "/leaks.txt";
    const auto files = [&]
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(itsDirectory))
        {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    const auto runBoth = [&](const tooltest::Environment& prmEnv)
    {
        tooltest::Environment withConfiguration = prmEnv;
        withConfiguration.emplace_back("MSGLIBINI", configuration);
        return std::make_pair(Run({}, prmEnv),
                              tooltest::RunToolProgram({WQ_TOOL_DIR "/enableconstraints", "user:u"},
                                                       withConfiguration, itsDirectory + "/stdout",
                                                       itsDirectory + "/stderr"));
    };
    const auto plain = runBoth({});
    EXPECT_EQ(plain.first.status, 0);
    EXPECT_EQ(plain.second.status, 2);
    const auto filesAfterPlain = files();
    struct Case
    {
        const char* name;
        tooltest::Environment env;
    };
    const Case cases[] = {{"error log", {{"WQOUTPUT", "LCD"}, {"WQDEBUGOUTPUT", "1"}}},
                          {"leak listing", {{"WQDUMPLEAKS", listing}}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto targeted = runBoth(c.env);
        for (const auto& pair :
             {std::make_pair(plain.first, targeted.first), std::make_pair(plain.second, targeted.second)})
        {
            EXPECT_EQ(pair.first.status, pair.second.status);
            EXPECT_EQ(pair.first.out, pair.second.out);
            EXPECT_EQ(pair.first.err, pair.second.err);
        }
        EXPECT_EQ(files(), filesAfterPlain);
    }
    EXPECT_FALSE(std::filesystem::exists(listing)) << tooltest::ReadWholeFile(listing);
}

INSTANTIATE_TEST_SUITE_P(Sources, ToolRunSuite, ::testing::ValuesIn(tooltest::ToolSources()),
                         tooltest::SourceLabel);
