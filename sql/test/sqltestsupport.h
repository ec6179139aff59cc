// What the tests of the SQL library share: the data sources of the test run, fresh databases,
// connections made for one test, the stand-in's statement journal and scripted failures, and the
// catalogue reads and dates several suites check against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "wqstandintest.h"
#include "wqcorestring.h"

namespace sqltest
{
// What the schema operations (constraints, table locks, emptying, indexes) do on a product, for the
// schema operations suite. The defaults describe a product the operations do not serve.
struct SchemaCapabilities
{
    bool constraints = false; // the constraint operations serve it; false: they answer false, send nothing
    bool indexes = false;     // the index operations serve it; false: DropIndex reports a broken precondition
    // Writing the test schema: a constraint's name after its definition ("check (n > 0) constraint c")
    // rather than before it; unquoted names kept in upper case by the catalogue; the delimiters of a
    // name, whose closing one is doubled inside it.
    bool nameAfterDefinition = false;
    bool upperCaseNames = false;
    std::string quoteOpen = "\"";
    std::string quoteClose = "\"";
    // The kinds the schema-wide disabling switches off: P(rimary), U(nique), C(heck), R(eferential),
    // N(ot null); and the kind of the unnamed constraint a NOT NULL column is (0: none).
    std::string disabledKinds;
    char notNullKind = 0;
    bool tableOperationsTakeChecks = false; // a table's foreign-key operations switch its checks too
    bool unitIsTable = false;       // one statement switches all of a table's constraints: they fail together
    bool delimitedNames = true;     // a name that needs delimiters is switched; false: it is refused
    bool missingTableFails = false; // the table operations answer false for a table that is not there
    // Every constraint that is not enforced, one name a row (read by a fresh session).
    std::string disabledQuery;
    // The statements EnableAllConstraints sends when nothing is disabled; -1: the catalogue query and
    // one statement for every base table.
    int idleEnableStatements = 0;
    bool ddlTransactional = true;     // a rollback undoes what the operations switched
    bool validatesRows = false;       // enabling checks the rows there without being asked
    bool stopsAtFirstFailure = false; // EnableAllConstraints raises the first refusal
    std::string violationCode;        // the code a schema observer hears for enabling over violating rows
    // The key columns of an index in order, one a row, and none while it is out of service ("%i" the
    // index, "%t" its table, as the catalogue keeps them); where the index is disabled in place and
    // DropIndex hands back no definition, the index's name while it is in service.
    std::string indexColumnsQuery;
    bool indexDisabledInPlace = false;
    // The descending key columns of an index, one a row ("%i" the index as the catalogue keeps it);
    // empty where the library keeps no direction of a key column.
    std::string descendingKeysQuery;
    bool uniqueIndexesTakenOut = true; // false: DropIndex leaves a unique index, handing back no definition
    // The index that serves a primary key carries the key's name; DropIndex of it fails with the
    // product's refusal (false: it finds nothing to drop). Either way the index stays.
    bool keyIndexNamedAsKey = true;
    bool keyIndexDropRaises = false;
    // Switching a table's foreign keys off with repeated attempts: the pause after a failed attempt;
    // whether each statement is tried as often as asked (false: once); whether the keys of other
    // tables that refer to the table are switched too; the answer when no statement ran; and, for a
    // scripted failure, the product's lock error and a text of each such statement.
    unsigned retryPauseMs = 0;
    bool retriesEachStatement = true;
    bool retryTakesReferringKeys = false;
    bool retryAnswersWithNothingRun = false;
    int lockErrorCode = 0;
    std::string retryStatementPattern;
};

// What a data source's product and backend do where they differ, for the behaviour suite: the suite
// asks these, never the product's name.
struct Capabilities
{
    // Column types of the suite's table: a 32-bit integer, one that holds 4000000000, a double, a
    // text of 20, a date with time, and long data.
    std::string integerType = "INTEGER";
    std::string wideType = "INTEGER";
    std::string realType = "FLOAT";
    std::string textType = "VARCHAR(20)";
    std::string dateType = "TIMESTAMP";
    std::string longType = "BLOB";
    bool longDataIsText = false; // long data is a text type there: bytes a text cannot hold do not come back
    bool rowLocks = true; // a locking select runs; false: the library knows no row lock for the product
    std::string concatenation = "||"; // the operator that "||" of a select reaches the product as
    bool logins = false;              // a wrong password is refused
    // Commit and Rollback with auto-commit on: what they answer (there is nothing to do either way).
    bool endsAnswerTrueUnderAutoCommit = false;
    bool failedCommitRaises = true; // a failed commit raises; false: it answers false
    int refusedIsolationLevel = 0;  // the level of 1 to 4 a scope cannot set (0: none)
    // ExecuteArray answers the rows the server processed; false: the element count it was given.
    bool arrayAnswersRowsProcessed = false;
    int unknownColumnCode = 0;     // the native code of a select naming a column that is not there
    bool errorEndsWithCode = true; // the message of a failure ends with "(Error: <native code>)"
    bool faults = false;           // failures can be scripted (the stand-ins)
    bool sharedServer = false;     // one database serves every test: each drops the tables it made
    // The statement that locks a table, "%s" standing for its name; empty where the library locks no
    // table on the product. lockWaits: a lock another connection holds is waited for, not refused.
    std::string lockStatement;
    bool lockWaits = false;
    // The statement that removes a table's rows, "%s" for its name; empty where the library empties
    // no table on the product.
    std::string emptyStatement;
    SchemaCapabilities schema;
};

enum class Backend
{
    Odbc,
    OracleCallInterface,
};

// One data source of the test run and what its product can do.
struct DataSource
{
    std::string label; // test name suffix
    std::string dsn;   // ODBC data source name
    std::string user;
    std::string password;
    std::string product; // "sqlite", "postgresql", "sqlserver", "informix", "oracle"
    bool standin = false;
    Backend backend = Backend::Odbc;
    Capabilities can;

    bool IsStandin() const { return standin; }
};

inline void PrintTo(const DataSource& prmSource, std::ostream* prmStreamP)
{
    *prmStreamP << prmSource.label;
}

// The data sources of the behaviour suite: through ODBC the real SQLite and PostgreSQL drivers and
// the stand-in products, and the Oracle stand-in through the call interface (where the build has
// that backend). PostgreSQL is always listed; its cases skip (or fail under CI) without the server.
std::vector<DataSource> BehaviourDataSources();
// Those reached through ODBC.
std::vector<DataSource> OdbcDataSources();
DataSource StandinSource(const std::string& prmProduct);
DataSource SqliteSource();

// Skips the test (or fails it under CI=true) when the ODBC test configuration is missing.
bool OdbcConfigured(std::string& prmReason);
// Whether the source's server runs; PostgreSQL needs the test services (under CI=true: a failure).
bool SourceAvailable(const DataSource& prmSource, std::string& prmReason);

// A directory of this test process, removed at its end. Its path is in lower case, as the tool reads
// its arguments (a database path among them) in lower case.
std::string TestDirectory();

// A fresh database for the source: a new file for SQLite and the stand-ins (passed as DATABASE=, or
// as the host of the call interface), the shared server database for PostgreSQL, whose tables the
// tests name uniquely.
std::string FreshDatabase(const DataSource& prmSource);

// A name unique to this process, for tables on a shared server.
std::string UniqueName(const std::string& prmStem);

// Connects a new connection through the source's backend (the default connection when prmMakeDefault).
std::unique_ptr<DatabaseConnection> Connect(const DataSource& prmSource, const std::string& prmDatabase,
                                            bool prmMakeDefault = true, bool prmWithoutSeqConnection = true);

// Runs a statement text directly on the connection and commits.
void Run(DatabaseConnection& prmConnection, const std::string& prmText);

// The statements the stand-in received for the database, and clearing them.
std::vector<std::string> Journal(const std::string& prmDatabase);
void ClearJournal(const std::string& prmDatabase);
// The commits the stand-in received.
int JournalCount(const std::string& prmDatabase, const std::string& prmKind);

bool Contains(const std::vector<std::string>& prmTexts, const std::string& prmText);

// Scripts a failure on the stand-in database: from the prmNth event of the kind ("statement",
// "fetch", "commit", "rollback", "connect") whose text holds prmPattern, prmTimes events fail. Inline,
// for the tool's tests too, which share only this header.
inline void AddFault(const std::string& prmDatabase, const std::string& prmKind,
                     const std::string& prmPattern, int prmNative,
                     const std::string& prmMessage = "scripted failure", int prmTimes = 1, int prmNth = 1)
{
    wqstandin::Fault fault;
    fault.kind = prmKind;
    fault.pattern = prmPattern;
    fault.native = prmNative;
    fault.message = prmMessage;
    fault.times = prmTimes;
    fault.nth = prmNth;
    wqstandin::AddFault(prmDatabase, fault);
}

// Informix: the state letter of a constraint or an index in sysobjstate ("" when it is not there).
std::string InformixState(DatabaseConnection& prmConnection, const std::string& prmName);

// The base of the test objects that hold a process-wide setting or a server object for their life:
// a copy would give it back twice.
struct NotCopied
{
    NotCopied() = default;
    NotCopied(const NotCopied&) = delete;
    NotCopied& operator=(const NotCopied&) = delete;
};

// For its life, the schema operations' pauses are recorded instead of slept (onPause, when set, runs
// at each), and the exception hook is one that counts its calls: a failure that an operation absorbs
// must not reach it.
class SchemaPauseRecorder : private NotCopied
{
public:
    SchemaPauseRecorder();
    ~SchemaPauseRecorder();

    // The hook is back in place and ran for none of the absorbed failures.
    void ExpectHookUntouched() const;

    std::vector<unsigned> pausesV;
    std::function<void(unsigned)> onPause;
    int hookCalls = 0;

private:
    static void Record(unsigned prmMilliseconds);
    static WQString CountCall(SQLException& prmException);
};

// The seconds since 1970 of a date and time in UTC.
std::int32_t Seconds(int prmYear, int prmMonth, int prmDay, int prmHour, int prmMinute, int prmSecond);
} // namespace sqltest

// Skips the test with the reason prmCheck gives when it answers false (prmCheck: bool(std::string&)).
#define WQ_REQUIRE(prmCheck)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        std::string reason_;                                                                                 \
        if (!(prmCheck)(reason_))                                                                            \
        {                                                                                                    \
            GTEST_SKIP() << reason_;                                                                         \
        }                                                                                                    \
    } while (0)

#define WQ_REQUIRE_ODBC() WQ_REQUIRE(sqltest::OdbcConfigured)
