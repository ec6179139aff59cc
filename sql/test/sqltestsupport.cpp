// Test support: data sources, fresh databases, connections, the stand-in's journal and faults.
#include "sqltestsupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "sqlbackendsupport.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqlutilities.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace sqltest
{
namespace
{
// Record and CountCall are installed as plain function pointers that carry no object, so they
// reach the living recorder through this pointer. It is null while no recorder exists. Keep at
// most one recorder alive at a time: a second would take the pointer over, and its destructor
// would clear it for both.
SchemaPauseRecorder* gblRecorderP = nullptr;

// Only the exact text "true" counts. An unset variable, "1" or "TRUE" all mean a run outside CI,
// where a missing service merely skips tests.
bool UnderCi()
{
    const char* ciP = std::getenv("CI");
    return ciP != nullptr && std::string(ciP) == "true";
}

struct DirectoryHolder
{
    std::string path;
    ~DirectoryHolder()
    {
        if (!path.empty())
        {
            // The overload taking an error code keeps a failed removal from throwing, since an
            // exception leaving a destructor ends the process.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};
} // namespace

// Tests only that both variables are set, not what they hold. Under CI it also records a non-fatal
// failure, so the test still counts as failed although WQ_REQUIRE then skips the rest of it.
bool OdbcConfigured(std::string& prmReason)
{
    if (std::getenv("ODBCINI") != nullptr && std::getenv("ODBCSYSINI") != nullptr)
    {
        return true;
    }
    prmReason = "no test ODBC configuration: run the tests under scripts/with-services";
    if (UnderCi())
    {
        ADD_FAILURE() << prmReason;
    }
    return false;
}

bool SourceAvailable(const DataSource& prmSource, std::string& prmReason)
{
    if (!prmSource.can.sharedServer)
    {
        return true;
    }
    const char* pgP = std::getenv("WQ_PG_DSN");
    // A variable that is set but empty counts as unset.
    if (pgP != nullptr && *pgP != '\0')
    {
        return true;
    }
    prmReason = "PostgreSQL is not running (WQ_PG_DSN is unset): scripts/with-services starts it";
    if (UnderCi())
    {
        ADD_FAILURE() << prmReason;
    }
    return false;
}

// The lock and emptying statements and the whole schema part keep their defaults, which tell the
// suites that the library does not serve those operations on this product.
DataSource SqliteSource()
{
    DataSource source{"SQLite", "wq_sqlite", "u", "p", "sqlite", false, Backend::Odbc, {}};
    source.can.rowLocks = false;
    source.can.unknownColumnCode = 1;
    return source;
}

// The product text feeds the label, the DSN and the choice of branch: "informix" gives
// "StandinInformix" and "wq_informix". Any text other than "sqlserver" and "informix" takes the
// Oracle label and branch, so a misspelt product is not refused here.
DataSource StandinSource(const std::string& prmProduct)
{
    std::string label = prmProduct == "sqlserver"  ? "SqlServer"
                        : prmProduct == "informix" ? "Informix"
                                                   : "Oracle";
    DataSource source{"Standin" + label, "wq_" + prmProduct, "u", "p", prmProduct, true, Backend::Odbc, {}};
    // This must stay a reference, as must the schema references below: the settings have to land
    // in the source that is returned, not in a copy.
    Capabilities& can = source.can;
    can.logins = true;
    can.faults = true;
    if (prmProduct == "sqlserver")
    {
        can.integerType = "INT";
        can.wideType = "BIGINT";
        can.dateType = "DATETIME";
        can.longType = "IMAGE";
        can.concatenation = "+";
        can.unknownColumnCode = 207;
        can.lockStatement = "select * from %s (updlock)";
        can.emptyStatement = "delete from %s";
        SchemaCapabilities& schema = can.schema;
        schema.constraints = true;
        schema.indexes = true;
        schema.quoteOpen = "[";
        // The closing delimiter is the one doubled inside a name, so a]b is written [a]]b].
        schema.quoteClose = "]";
        schema.disabledKinds = "CR";
        schema.tableOperationsTakeChecks = true;
        schema.unitIsTable = true;
        schema.missingTableFails = true;
        schema.disabledQuery =
            "SELECT name FROM sys.foreign_keys WHERE is_disabled = 1 UNION ALL SELECT name "
            "FROM sys.check_constraints WHERE is_disabled = 1";
        schema.idleEnableStatements = -1;
        schema.retryPauseMs = 5000;
        schema.retriesEachStatement = false;
        schema.uniqueIndexesTakenOut = false;
        schema.lockErrorCode = 1222;
        schema.retryStatementPattern = "NOCHECK";
        schema.violationCode = "547";
        // Each part asks index_col for one key position, so the query sees the first three key
        // columns of an index. A test with a longer key needs another part here.
        schema.indexColumnsQuery =
            "SELECT index_col('%t', indid, 1) FROM sysindexes WHERE name = '%i' UNION ALL "
            "SELECT index_col('%t', indid, 2) FROM sysindexes WHERE name = '%i' UNION ALL "
            "SELECT index_col('%t', indid, 3) FROM sysindexes WHERE name = '%i'";
        schema.descendingKeysQuery =
            "SELECT c.name FROM sys.indexes i, sys.index_columns ic, sys.columns c WHERE i.name = '%i' AND "
            "ic.object_id = i.object_id AND ic.index_id = i.index_id AND c.object_id = ic.object_id AND "
            "c.column_id = ic.column_id AND ic.is_descending_key = 1";
    }
    else if (prmProduct == "informix")
    {
        // The wide column has to hold 4000000000, which is above 2147483647, the largest value of
        // a signed 32-bit integer.
        can.wideType = "INT8";
        can.dateType = "DATETIME YEAR TO SECOND";
        can.longType = "BYTE";
        can.unknownColumnCode = -217;
        can.lockStatement = "lock table %s in exclusive mode";
        can.emptyStatement = "delete from %s where 1=1";
        SchemaCapabilities& schema = can.schema;
        schema.constraints = true;
        schema.indexes = true;
        schema.nameAfterDefinition = true;
        // P is absent, so a primary key is expected to stay enforced after the schema-wide
        // disabling.
        schema.disabledKinds = "CNRU";
        schema.notNullKind = 'N';
        schema.delimitedNames = false;
        schema.disabledQuery =
            "SELECT c.constrname FROM sysconstraints c, sysobjstate os WHERE c.constrname = "
            "os.name AND c.tabid = os.tabid AND os.objtype = 'C' AND os.state = 'D'";
        schema.idleEnableStatements = 1;
        schema.validatesRows = true;
        schema.violationCode = "-971";
        schema.retryPauseMs = 5000;
        schema.retryTakesReferringKeys = true;
        schema.lockErrorCode = -244;
        schema.retryStatementPattern = "set constraints";
        // Answers the index's own name while its state is 'E', not its key columns. That form
        // belongs with indexDisabledInPlace below; change the two together.
        schema.indexColumnsQuery =
            "SELECT name FROM sysobjstate WHERE objtype = 'I' AND name = '%i' AND state = 'E'";
        schema.indexDisabledInPlace = true;
        schema.keyIndexNamedAsKey = false;
    }
    else
    {
        can.integerType = "NUMBER(10)";
        // Ten decimal digits are enough for 4000000000, so the wide type can be the same as the
        // integer type here.
        can.wideType = "NUMBER(10)";
        can.textType = "VARCHAR2(20)";
        can.dateType = "DATE";
        can.unknownColumnCode = 904;
        // Through ODBC without NOWAIT: the product waits for the other session.
        can.lockStatement = "lock table %s in exclusive mode";
        // Goes with the missing NOWAIT above. The schema part is left at its defaults in this
        // branch; the call interface source fills it in and reverses this flag.
        can.lockWaits = true;
    }
    return source;
}

namespace
{
DataSource PostgresqlSource()
{
    DataSource source{"PostgreSQL", "wq_pg", "u", "p", "postgresql", false, Backend::Odbc, {}};
    Capabilities& can = source.can;
    can.wideType = "BIGINT";
    can.realType = "DOUBLE PRECISION";
    can.longType = "BYTEA";
    can.logins = true;
    // Has three effects: SourceAvailable asks for WQ_PG_DSN, FreshDatabase hands out the shared
    // database, and tests must name and drop their own tables.
    can.sharedServer = true;
    can.unknownColumnCode = 1;
    can.lockStatement = "LOCK TABLE %s IN EXCLUSIVE MODE NOWAIT";
    can.emptyStatement = "TRUNCATE TABLE %s";
    // Switching a key's triggers needs a superuser: the schema suite connects as one.
    SchemaCapabilities& schema = can.schema;
    schema.constraints = true;
    schema.indexes = true;
    schema.disabledKinds = "R";
    // The first half finds keys whose internal triggers are switched off, the second those
    // switched on again without their rows being validated. A foreign key has several internal
    // triggers, so UNION rather than UNION ALL is needed to name each constraint once.
    schema.disabledQuery =
        "SELECT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint "
        "WHERE g.tgisinternal AND g.tgenabled = 'D' UNION SELECT conname FROM pg_constraint "
        "WHERE NOT convalidated";
    schema.idleEnableStatements = 2;
    schema.violationCode = "23503";
    schema.retryPauseMs = 5000;
    schema.retryTakesReferringKeys = true;
    // Joining on ANY loses the key order, so array_position restores it: for an index on (b, a), b
    // comes first even if a is the earlier column of the table.
    schema.indexColumnsQuery =
        "SELECT a.attname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN "
        "pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = ANY(x.indkey) WHERE "
        "i.relname = '%i' ORDER BY array_position(x.indkey::int2[], a.attnum)";
    // The subscript k walks the key columns and their option flags in step, so each column is
    // judged by its own flag. The lowest bit of that flag marks a descending column.
    schema.descendingKeysQuery =
        "SELECT a.attname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid CROSS JOIN "
        "generate_subscripts(x.indkey::int2[], 1) k JOIN pg_attribute a ON a.attrelid = x.indrelid AND "
        "a.attnum = x.indkey[k] WHERE i.relname = '%i' AND (x.indoption[k] & 1) = 1 ORDER BY k";
    return source;
}

#ifdef WQ_HAVE_ORACLE
// The Oracle stand-in through the call interface: the database file is the host of the log-on.
DataSource OracleCallInterfaceSource()
{
    // Column types, logins, scripted faults and the unknown-column code carry over from the ODBC
    // source, so a change to the Oracle branch of StandinSource reaches this source too unless it
    // is overridden below.
    DataSource source = StandinSource("oracle");
    source.label = "StandinOracleOci";
    // Connect does not use the DSN for this backend; it passes the database path in that
    // argument's place.
    source.dsn.clear();
    source.backend = Backend::OracleCallInterface;
    Capabilities& can = source.can;
    can.longType = "LONG";
    can.longDataIsText = true;
    can.endsAnswerTrueUnderAutoCommit = true;
    can.failedCommitRaises = false;
    can.refusedIsolationLevel = 1;
    can.arrayAnswersRowsProcessed = true;
    can.errorEndsWithCode = false;
    // With nowait, a lock held by another session is refused at once, so lockWaits must be false
    // here. Change the two together.
    can.lockStatement = "lock table %s in exclusive mode nowait";
    can.lockWaits = false;
    can.emptyStatement = "TRUNCATE TABLE %s DROP STORAGE";
    SchemaCapabilities& schema = can.schema;
    schema.constraints = true;
    schema.indexes = true;
    schema.upperCaseNames = true;
    schema.disabledKinds = "CPRU";
    // Oracle's catalogue records a NOT NULL column as a check constraint, hence 'C' where Informix
    // has 'N'.
    schema.notNullKind = 'C';
    schema.disabledQuery = "SELECT constraint_name FROM user_constraints WHERE status = 'DISABLED'";
    schema.idleEnableStatements = 1;
    // Each DDL statement commits by itself.
    schema.ddlTransactional = false;
    schema.validatesRows = true;
    schema.stopsAtFirstFailure = true;
    schema.violationCode = "2298";
    schema.retryPauseMs = 5;
    schema.retryAnswersWithNothingRun = true;
    schema.lockErrorCode = 54;
    schema.retryStatementPattern = "disable constraint";
    schema.indexColumnsQuery = "SELECT column_name FROM user_ind_columns WHERE index_name = '%i' ORDER BY "
                               "column_position";
    // Oracle keeps a descending key column as an expression, and user_ind_columns shows a
    // generated name for it. The real column name therefore comes from user_ind_expressions,
    // matched by position.
    schema.descendingKeysQuery =
        "SELECT e.column_expression FROM user_ind_expressions e, user_ind_columns c WHERE c.index_name = "
        "'%i' AND c.descend = 'DESC' AND e.index_name = c.index_name AND e.column_position = "
        "c.column_position";
    schema.keyIndexDropRaises = true;
    return source;
}
#endif
} // namespace

std::vector<DataSource> OdbcDataSources()
{
    return {SqliteSource(), PostgresqlSource(), StandinSource("sqlserver"), StandinSource("informix"),
            StandinSource("oracle")};
}

std::vector<DataSource> BehaviourDataSources()
{
    std::vector<DataSource> sources = OdbcDataSources();
#ifdef WQ_HAVE_ORACLE
    sources.push_back(OracleCallInterfaceSource());
#endif
    return sources;
}

// The directory is chosen on the first call and kept in a function-local static, so later calls
// answer the same path and the removal happens when the process's static objects are destroyed.
std::string TestDirectory()
{
    static DirectoryHolder gblDirectory;
    if (gblDirectory.path.empty())
    {
        std::string base = std::filesystem::temp_directory_path().string();
        // One capital anywhere in the path is enough to reject it: "/var/folders/x/T" falls back
        // to "/tmp". The lambda takes an unsigned char because isupper is undefined for negative
        // values.
        if (std::any_of(base.begin(), base.end(), [](unsigned char prmC) { return std::isupper(prmC); }))
        {
            base = "/tmp";
        }
        // A name of this process's own; create_directory refuses one that is there already (perhaps
        // a link placed by someone else), and the next number is tried.
        for (int attempt = 0; gblDirectory.path.empty() && attempt < 100; ++attempt)
        {
            std::string path = base + "/wqsql-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            std::error_code failed;
            // For a directory that already exists the call answers false without setting an error,
            // so the answer has to be tested as well as the error code.
            if (std::filesystem::create_directory(path, failed) && !failed)
            {
                std::filesystem::permissions(path, std::filesystem::perms::owner_all, failed);
                gblDirectory.path = path;
            }
        }
        if (gblDirectory.path.empty())
        {
            ADD_FAILURE() << "no test directory could be created under " << base;
            gblDirectory.path = base;
        }
    }
    return gblDirectory.path;
}

// The process number keeps test processes running at once on a shared server apart, and the
// counter separates names within one process. In process 4711 the first call with "t" gives
// "t_4711_1", the next "t_4711_2".
std::string UniqueName(const std::string& prmStem)
{
    static int gblCounter = 0;
    return prmStem + "_" + std::to_string(getpid()) + "_" + std::to_string(++gblCounter);
}

std::string FreshDatabase(const DataSource& prmSource)
{
    if (prmSource.can.sharedServer)
    {
        // The database of the server that every test shares.
        return "d";
    }
    std::string path = TestDirectory() + "/" + UniqueName(prmSource.product) + ".db";
    if (prmSource.IsStandin())
    {
        wqstandin::Product product = wqstandin::Product::SqlServer;
        wqstandin::ParseProduct(prmSource.product, product);
        wqstandin::CreateDatabase(path, product);
    }
    return path;
}

std::unique_ptr<DatabaseConnection> Connect(const DataSource& prmSource, const std::string& prmDatabase,
                                            bool prmMakeDefault, bool prmWithoutSeqConnection)
{
    const bool oracle = prmSource.backend == Backend::OracleCallInterface;
    auto connectionP = std::make_unique<DatabaseConnection>(
        prmMakeDefault, oracle ? SQL_BACKEND_ORACLE : SQL_BACKEND_ODBC, prmWithoutSeqConnection);
    if (oracle)
    {
        // The database goes third here, where the ODBC call below has the DSN and puts the
        // database last.
        connectionP->Connect(prmSource.user.c_str(), prmSource.password.c_str(), prmDatabase.c_str(), "");
    }
    else
    {
        connectionP->Connect(prmSource.user.c_str(), prmSource.password.c_str(), prmSource.dsn.c_str(),
                             prmDatabase.c_str());
    }
    return connectionP;
}

// The answer of the commit is dropped, so a caller that needs to know it must commit by itself.
void Run(DatabaseConnection& prmConnection, const std::string& prmText)
{
    SQLStatement statement(&prmConnection);
    statement << prmText.c_str();
    statement.Execute();
    (void)prmConnection.Commit();
}

std::vector<std::string> Journal(const std::string& prmDatabase)
{
    return wqstandin::JournalStatements(prmDatabase);
}

void ClearJournal(const std::string& prmDatabase)
{
    wqstandin::ClearJournal(prmDatabase);
}

// Counts the records whose kind equals prmKind exactly, so "commit" has to be passed to count
// commits.
int JournalCount(const std::string& prmDatabase, const std::string& prmKind)
{
    int count = 0;
    for (const wqstandin::JournalRecord& record : wqstandin::ReadJournal(prmDatabase))
    {
        if (record.kind == prmKind)
        {
            ++count;
        }
    }
    return count;
}

// Compares whole texts, not parts of them: "drop table t" is not found in a list that holds only
// "drop table t1".
bool Contains(const std::vector<std::string>& prmTexts, const std::string& prmText)
{
    return std::find(prmTexts.begin(), prmTexts.end(), prmText) != prmTexts.end();
}

std::string InformixState(DatabaseConnection& prmConnection, const std::string& prmName)
{
    SQLSelect select(&prmConnection);
    // Zeroed so that a fetch that finds no row leaves an empty text to return. That is also why
    // the answer of Fetch can be ignored below.
    char state[31] = {};
    select.BindColumn("state", state, sizeof(state));
    select.AddTable("sysobjstate");
    select.WhereClause() << "name = " << SQLQuoteLiteral(prmName.c_str());
    select.Execute();
    (void)select.Fetch();
    return state;
}

// The struct counts years from 1900 and months from 0, and timegm reads it as UTC whatever the
// local time zone: 1970, 1, 2, 0, 0, 0 becomes year 70, month 0, day 2 and gives 86400. The 32-bit
// result reaches to 19 January 2038, 03:14:07.
std::int32_t Seconds(int prmYear, int prmMonth, int prmDay, int prmHour, int prmMinute, int prmSecond)
{
    struct tm fields = {};
    fields.tm_year = prmYear - 1900;
    fields.tm_mon = prmMonth - 1;
    fields.tm_mday = prmDay;
    fields.tm_hour = prmHour;
    fields.tm_min = prmMinute;
    fields.tm_sec = prmSecond;
    return static_cast<std::int32_t>(timegm(&fields));
}

SchemaPauseRecorder::SchemaPauseRecorder()
{
    // Set before the two callbacks are installed, as both use it without a null check. The
    // destructor goes the other way round for the same reason.
    gblRecorderP = this;
    gblSQLSchemaPauseP = &Record;
    SQLExceptionHook = &CountCall;
}

SchemaPauseRecorder::~SchemaPauseRecorder()
{
    // Both pointers are left null, whatever they held before the recorder was made.
    gblSQLSchemaPauseP = nullptr;
    SQLExceptionHook = nullptr;
    gblRecorderP = nullptr;
}

void SchemaPauseRecorder::ExpectHookUntouched() const
{
    // An operation may swap the hook out while it absorbs a failure, so the pointer is checked as
    // well as the count. The count covers the recorder's whole life and is not reset here.
    EXPECT_EQ(SQLExceptionHook, &CountCall);
    EXPECT_EQ(hookCalls, 0);
}

void SchemaPauseRecorder::Record(unsigned prmMilliseconds)
{
    // Recorded before onPause runs, so the callback already finds the current pause last in
    // pausesV. A test can use the callback to change something between two attempts, such as
    // releasing a lock.
    gblRecorderP->pausesV.push_back(prmMilliseconds);
    if (gblRecorderP->onPause)
    {
        gblRecorderP->onPause(prmMilliseconds);
    }
}

WQString SchemaPauseRecorder::CountCall(SQLException&)
{
    ++gblRecorderP->hookCalls;
    return WQString("hook text");
}
} // namespace sqltest
