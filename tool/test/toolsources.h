// The product sources the tool's end-to-end runs are tried on, each described by what its product
// does, and the fixture of the suite that runs the same cases on every one of them: a fresh database
// of the source, the tool started on it (toolprocess.h), and what a fresh connection reads once the
// tool has exited. The cases ask the description, never the product's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pgtestsupport.h"
#include "toolprocess.h"
#include "wqstandin.h"

namespace tooltest
{
using pgtest::Texts;

// A query run by a fresh connection after the tool has exited, and the first column of its rows.
struct Reading
{
    std::string query;
    Texts rows;
};

// A failure the stand-in gives on cue: from the first event of the kind ("statement", "commit", ...)
// whose text holds the pattern, prmTimes events fail with the product's code and text.
struct ScriptedFault
{
    std::string kind = "statement";
    std::string pattern;
    int native = 0;
    std::string message;
    int times = 1;
};

// A run in which one constraint cannot be enabled, and what the tool reports of it.
struct FailingRun
{
    Texts options;                     // besides --verbose
    Texts breakIt;                     // what the owner runs beforehand (rows that break it)
    Texts breakItAsSuperuser;          // and then the superuser
    std::vector<ScriptedFault> faults; // or what the stand-in is told to fail
    // The report's lines (enabled, failed, skipped, disabled, totals) in order: "#" stands for digits
    // and a final "*" for any rest of the line.
    Texts lines;
    std::string stoppedAt;         // the error text printed after the lines ("": none)
    Texts disabled;                // what stays disabled
    std::vector<Reading> readings; // and what else a fresh connection reads
    Texts repair;                  // what makes the constraint one that can be enabled again
};

// A commit that fails (every commit of the run, the log-on's too).
struct FailingCommit
{
    ScriptedFault fault;
    Texts options;
    std::string err; // the tool's report on standard error: the whole of it, or its start
    bool errIsWhole = true;
    Texts disabled;   // what a fresh connection reads afterwards
    Texts sessionEnd; // the transaction ends of the session that sent lastStatement ("": unchecked)
};

// A lock time-out the tool sets: its options, the session statement it sends for them (stand-ins;
// "": none) and how long the statement on the held table waits at least, in seconds.
struct LockTimeout
{
    Texts options;
    std::string sessionStatement;
    double waitsAtLeast = 0;
};

// The runs while other sessions use the database: three constraints enabled in turn (on Oracle two),
// a second session holding the table of the second or the last one.
struct LockRuns
{
    Texts schema;
    Texts superuserSchema;
    std::string disabledQuery;
    std::string first; // the constraint enabled first, on a table nobody holds
    std::string held;  // the one whose table holdMiddle holds
    std::string last;  // the one whose table holdLast holds, enabled last
    Texts holdMiddle;  // what the second session runs, its transaction left open
    Texts holdLast;
    std::string heldPattern; // a part of the statement on the held table, as the journal shows it
    std::string lastPattern;
    std::string lockError; // a part of the report line of a statement its lock wait failed
    int statements = 0;    // the constraint statements of a run
    std::vector<LockTimeout> timeouts;
    // What an interruption during the wait for holdMiddle reports, after "interrupted by SIG...".
    std::string interrupted;
    std::string neverSent;   // a part of the statements not sent after it ("": none)
    double cancelWithin = 5; // the seconds from the signal to the end of the run, at most
    // A write of a third session to the first constraint's table: what it runs, the product's lock
    // error when it waits too long, and the seconds a write that is not held up stays under.
    Texts writeFirst;
    std::string writeRefused;
    double writeWaits = 2.5;
    bool oneTransaction = true; // --single-transaction keeps every lock to the end
    // A run whose connection is lost at the statement on holdMiddle's table (on the server, when its
    // session is ended while it waits there): parts of the tool's report on standard error, the
    // statements it reports enabled, and what stays disabled.
    Texts lostErr;
    int lostCommit = 1; // stand-ins: the first commit that fails (the log-on's and its sequence's come first)
    std::size_t lostKept = 0;
    Texts lostDisabled;
    // The last progress line of a run whose statement on holdMiddle's table fails after a two-second
    // wait, after the line's erasing (a carriage return and ESC [K).
    std::string progressEnd;
};

// A run in one transaction (--single-transaction) whose commit is refused, or whose connection is lost:
// on a stand-in at the first statement that begins with lostAt, on the server while the tool waits
// for what a second session holds, when an administrator ends the tool's session.
struct LostTransaction
{
    std::string cannot; // why the source cannot play these runs ("": it can)
    Texts schema;
    Texts superuserSchema;
    std::string disabledQuery;
    Texts disabledBefore;
    std::string lostAt;
    Texts hold;
    std::string lostError;      // a part of the tool's report on standard error when the connection is lost
    std::string keptOff;        // a constraint that stays disabled whatever the run kept ("": none)
    bool nothingEnabled = true; // nothing is reported enabled (else what is, a fresh connection finds)
    // The statements sent before the one that lost the connection, reported as not kept.
    bool sentBefore = false;
    // A run by default whose Nth commit fails once some statements were kept (stand-ins; nth 0: none).
    struct MiddleCommit
    {
        int nth = 0; // the log-on's commit and its sequence connection's come first
        int native = 0;
        std::string message;
        std::string failsAt; // a part of the statement the commit was to keep
        std::string notSent; // and of one after it
        std::string err;     // the tool's whole report on standard error
        std::size_t keptBefore = 0;
        Texts disabledAfter;
    } commit;
};

// A failure the sweep gives once at the Nth event of a run, for every N a run reaches: on a stand-in
// the Nth event of a kind fails with the product's code and text; on the server an event trigger
// fails the Nth ALTER TABLE, or ends the tool's session there.
struct SweepFault
{
    std::string name; // test name suffix
    std::string kind; // the stand-in's event: "connect", "statement", "fetch", "commit", "rollback"
    int native = 0;
    std::string sqlState;
    std::string message;
    bool terminate = false; // the server ends the session
    Texts options;          // of every run
    // What a run that the failure reached shows besides a documented status: this status (-1: any
    // documented one); one constraint failed with the message, the others enabled and kept; what it
    // did not report enabled left as it was.
    int statusWhenFired = -1;
    bool oneFails = false;
    bool restAsBefore = false;
    int leastPoints = 1; // the failure points of a run at least
};

// The sweeps of a source: its schema, every constraint but the primary keys disabled; on a stand-in
// the queries of the names of every constraint and of those not enabled (the server's states are read
// from its catalogue); the failures; whether the allocation sweep runs on it, and why not.
struct FaultSweep
{
    Texts schema;
    Texts superuserSchema;
    std::string constraints;
    std::string notEnabled;
    std::vector<SweepFault> faults;
    int mostEvents = 200;
    std::string noAllocations; // why the allocation sweep does not run on the source ("": it runs)
    int shard = 0;             // the allocation points of a case: shard k takes k + 1, k + 1 + 8, ...
};

// A source of the suite and what its product does.
struct ToolSource
{
    std::string label;          // test name suffix
    bool server = false;        // the private PostgreSQL server; else a stand-in database file
    std::string standinProduct; // the stand-in's product (wqstandin::ParseProduct)
    std::string dsn;            // the ODBC data source; empty: the call interface, the file as its host
    std::string dbtype;         // the dbtype: argument ("": none)
    // A connection message, %db% and %user% standing for the database and the user; the connection
    // and its sequence connection each log on.
    std::string connectLine;
    bool journal = false; // the stand-in journals every statement and transaction end
    bool faults = false;  // failures can be scripted

    // The schema of the runs, constraints disabled: what the owner runs, then the superuser.
    Texts schema;
    Texts superuserSchema;
    std::string disabledQuery; // the names of the constraints left disabled, read by a fresh connection
    Texts disabledBefore;
    // A plain run: the last constraint statement, the transaction ends of its session after it, and
    // what else a fresh connection reads once every constraint is enabled.
    std::string lastStatement;
    Texts sessionEnd;
    int catalogueReads = 2; // the catalogue reads it sends: the operation's and those after the commit
    std::vector<Reading> afterRun;
    Texts planned; // the --list lines, as FailingRun::lines
    std::vector<Reading> afterList;
    FailingRun failing;    // a constraint the plain run cannot enable
    FailingRun validating; // a constraint that --validate finds broken
    FailingCommit commit;  // (faults only)
    // A catalogue read of the operation that fails (faults only), and the statement it reads with.
    ScriptedFault catalogueFault;
    std::string catalogueRead;
    LockRuns locking;
    LostTransaction lost;
    FaultSweep sweep;
    // A data source that names a database of its own, and that database: a stand-in's file, %sys%
    // standing for the folder of the test's ODBC configuration, or the name of a server database that
    // outlives the test (none: the call interface names its database in dsn: itself). A run with db:
    // works on the database db: names, a run without on the data source's. On the server the
    // database named as the user, which a driver takes for an empty name, is left alone too.
    std::string ownDsn;
    std::string ownDatabase;
    bool namesake = false;
    Texts dropSchema; // what takes the schema away from a database that outlives the test
    // A run without a password, which logs on with the user name as the password and is refused: a
    // part of each line on standard error, in order.
    Texts noPassword;
    // A run through the call interface whose client library cannot be loaded, %dir% standing for the
    // library search path: a part of each line on standard error (none: the source logs on through ODBC).
    Texts noClientLibrary;
    // A log-on to a server that never answers (toolprocess.h's SilentServer), where the product's
    // client reaches one over the network: the product's text when the time-out ends it ("": none).
    std::string silentError;
};

inline void PrintTo(const ToolSource& prmSource, std::ostream* prmStreamP)
{
    *prmStreamP << prmSource.label;
}

// The arguments that log on to prmDatabase of the source as prmUser, with psw: unless prmPassword is
// empty: through the source's data source, or through the call interface with the database as host.
Texts LogOnArguments(const ToolSource& prmSource, const std::string& prmDatabase,
                     const std::string& prmUser = "u", const std::string& prmPassword = "p");
// prmEnv and what a run on any source needs besides: the call interface library on the search path.
Environment ClientEnvironment(const Environment& prmEnv = {});
// A new stand-in database of the source's product at prmPath (logged unless prmLogged is false).
void CreateStandin(const ToolSource& prmSource, const std::string& prmPath, bool prmLogged = true);

// A message configuration in prmDirectory whose file has a record with a text length (2048) the
// reader cannot take: a run with it ends with a report. Answers the configuration's path.
std::string DamagedMessageConfiguration(const std::string& prmDirectory);

// The sources of the suite, and each alone for the cases of one product.
std::vector<ToolSource> ToolSources();
ToolSource SqlServerSource();
ToolSource InformixSource();
#ifdef WQ_OCI_DIR
ToolSource OracleSource();
#endif
ToolSource PostgresqlSource();
std::string SourceLabel(const ::testing::TestParamInfo<ToolSource>& prmInfo);

// Whether a line matches a pattern of FailingRun::lines.
bool LineMatches(const std::string& prmLine, const std::string& prmPattern);
// The lines of a report that begin with one of the report's kinds and a tab.
Texts ReportLines(const std::string& prmOut);
// Those that begin with prmKind and a tab.
Texts ReportLines(const std::string& prmOut, const std::string& prmKind);

class ToolSourceTest : public ::testing::TestWithParam<ToolSource>
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The schema of the test's database, and the query of what stays disabled in it.
    virtual void CreateSchema();
    virtual std::string DisabledQuery() const { return Source().disabledQuery; }
    // A new database in place of the test's, with the schema.
    void Recreate();

    const ToolSource& Source() const { return GetParam(); }

    // Runs statements on the test's database, committed: the owner's, then the superuser's.
    void RunStatements(const Texts& prmOwner, const Texts& prmSuperuser = {});
    void AddFault(const ScriptedFault& prmFault);

    Texts Arguments(const Texts& prmOptions) const;
    pid_t Start(const Texts& prmOptions, const Environment& prmEnv = {});
    ToolProcess Finish(pid_t prmChild);
    ToolProcess Run(const Texts& prmOptions = {}, const Environment& prmEnv = {});
    // Runs another program of the tool's build directory in its place (a copy built for a test).
    ToolProcess RunProgram(const std::string& prmProgram, const Texts& prmOptions, const Environment& prmEnv);
    // Runs it as a disk that is full for every file would.
    ToolProcess RunOnFullDisk(const Texts& prmOptions, const Environment& prmEnv);
    std::string ConnectMessages() const;
    // Runs the tool with the options on a server that listens on the loopback and never answers.
    ToolProcess RunOnSilentServer(const Texts& prmOptions);

    // Read by a fresh connection.
    Texts Column(const std::string& prmQuery) const;
    Texts Disabled() const { return Column(DisabledQuery()); }
    void ExpectReadings(const std::vector<Reading>& prmReadings) const;
    // The report's lines against FailingRun::lines.
    static void ExpectLines(const Texts& prmLines, const Texts& prmPatterns);

    // Stand-ins: the statements received, and the transaction ends of the session that sent
    // prmStatement after its last statement that is no catalogue read.
    Texts Journal() const;
    void ClearJournal() const;
    Texts SessionEnd(const std::string& prmStatement) const;

    // A second session that runs the statements and keeps its transaction open until Release.
    void Hold(const Texts& prmStatements);
    void Release();
    // Waits (up to 10 s) until the tool waits for a lock: on a stand-in until it has sent a statement
    // that holds prmPattern, on the server until a session of the database waits for a lock.
    bool WaitForLockWait(const std::string& prmPattern) const;
    // Runs the tool with the options and loses its connection: on a stand-in at the first statement
    // that holds prmLostAt, every commit from the prmFirstLostCommit-th on failing too; on the server
    // by ending the tool's session while it waits for what a second session holds (prmHold).
    ToolProcess RunLosingTheConnection(const Texts& prmOptions, const std::string& prmLostAt,
                                       const Texts& prmHold, int prmFirstLostCommit = 1);
    // A third session that writes and commits, waiting for a lock a few seconds at most: the
    // product's error when it was refused, "" when it wrote.
    std::string Write(const Texts& prmStatements);

    std::string itsDirectory; // lower case: the tool reads its arguments in lower case
    std::string itsDatabase;  // the stand-in's file, or the server database's name
    std::unique_ptr<pgtest::Database> itsServerP;
    std::unique_ptr<wqstandin::Session> itsHolderP;
    std::unique_ptr<DatabaseConnection> itsServerHolderP;
    int itsCount = 0;
};
} // namespace tooltest
