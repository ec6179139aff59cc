// Library against raw ODBC on the same driver: fetching rows of four columns (an integer, a double, a
// short text, a date) through SQLSelect::Fetch and FetchRows, and inserting rows through a prepared
// SQLInsert and InsertRows, each beside the same work written with ODBC calls as an ODBC programmer
// writes them (the driver's default cursor, the ODBC 3 rowset attributes).
//
//   wqsql_bench setup DRIVER ROWS            creates bench_fetch (ROWS rows) and bench_insert
//   wqsql_bench run WORKLOAD IMPL DRIVER ROWS runs one case; prints "checksum N"
//   wqsql_bench time WORKLOAD IMPL DRIVER ROWS the same, timed: "seconds S checksum N"
//   wqsql_bench smoke [ROWS]                 every case on SQLite, checking both sides agree
//   wqsql_bench replay DSN JOURNAL           sends a stand-in's journal (--all) again, raw ODBC
//   wqsql_bench replay-oci HOST JOURNAL      the same through the call interface (olog's host string)
//
// DRIVER is sqlite (DSN wq_sqlite, database $WQ_BENCH_DIR/bench.db) or pg ($WQ_PG_DSN, user u);
// WORKLOAD is fetch, fetchrows, insert or insertrows; IMPL is lib or raw. Only the function
// wq_bench_measured runs the measured work, so that callgrind can count it alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "databaseconnection.h"
#include "messagelib.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "wqplatform.h"
#include "wqreplay.h"

namespace
{
// Rows asked for in one array fetch. The library and the raw side share it, so both make the same
// number of fetch calls.
constexpr int ROWSET = 100;
// Rows sent by one array insert, again the same on both sides: 2500 rows go out as 1000, 1000 and
// 500.
constexpr int INSERT_CHUNK = 1000;
constexpr std::time_t BASE_TIME = 1704067200; // 2024-01-01 00:00:00

// SourceOf and the replay session fill this by position, so the order of the fields matters.
struct Source
{
    std::string dsn;
    std::string user;
    std::string password;
    std::string database;
};

// Turns the driver argument into log-on data. Only pg needs its environment variable; any other
// name gets the SQLite source.
Source SourceOf(const std::string& prmDriver)
{
    if (prmDriver == "pg")
    {
        const char* dsnP = std::getenv("WQ_PG_DSN");
        if (dsnP == nullptr || *dsnP == '\0')
        {
            throw std::runtime_error("WQ_PG_DSN is not set: PostgreSQL is not running");
        }
        return Source{dsnP, "u", "p", "d"};
    }
    const char* dirP = std::getenv("WQ_BENCH_DIR");
    std::string dir = dirP != nullptr ? dirP : "/tmp";
    return Source{"wq_sqlite", "u", "p", dir + "/bench.db"};
}

// The database is named here and not left to the data source, which lets MakeCase point a case at
// a copy of the SQLite file.
std::string ConnectionString(const Source& prmSource)
{
    return "DSN=" + prmSource.dsn + ";UID=" + prmSource.user + ";PWD=" + prmSource.password +
           ";DATABASE=" + prmSource.database;
}

// Throws the first diagnostic text of the handle when a call failed. SQL_NO_DATA passes, since it
// is the normal end of a fetch loop and also the ODBC 3 answer to a DELETE that touches no row.
// The type must match the handle, or no diagnostic is found.
void Check(SQLRETURN prmResult, SQLSMALLINT prmType, SQLHANDLE prmHandle, const char* prmWhatP)
{
    if (prmResult == SQL_SUCCESS || prmResult == SQL_SUCCESS_WITH_INFO || prmResult == SQL_NO_DATA)
    {
        return;
    }
    // A SQLSTATE has five characters, plus the terminating zero.
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    (void)SQLGetDiagRec(prmType, prmHandle, 1, state, &native, text, sizeof(text), &length);
    throw std::runtime_error(std::string(prmWhatP) + ": " + reinterpret_cast<const char*>(text));
}

// A raw ODBC session with auto-commit off, as the library runs its connections.
struct RawSession
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;

    // The order is fixed by ODBC: the version must be set on the environment before a connection
    // can be allocated from it. A refused connection throws.
    explicit RawSession(const Source& prmSource)
    {
        (void)SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        (void)SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                            0);
        (void)SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
        // The driver manager takes a non-const pointer, hence a local string with a writable
        // buffer.
        std::string text = ConnectionString(prmSource);
        SQLCHAR out[300];
        SQLSMALLINT outLength = 0;
        Check(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                               static_cast<SQLSMALLINT>(text.size()), out, sizeof(out), &outLength,
                               SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection, "connect");
        (void)SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    }
    // Ends any open transaction first, because SQLDisconnect refuses to work while one is pending.
    // Work that was not committed is therefore lost. The handles then go in the reverse order of
    // their creation.
    ~RawSession()
    {
        (void)SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        (void)SQLDisconnect(connection);
        (void)SQLFreeHandle(SQL_HANDLE_DBC, connection);
        (void)SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }
    // Sends one statement on a handle of its own. With auto-commit off, its effect lasts only if
    // Commit follows.
    void Run(const std::string& prmText)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        (void)SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        SQLRETURN rc =
            SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(prmText.c_str())), SQL_NTS);
        (void)SQLFreeHandle(SQL_HANDLE_STMT, statement);
        Check(rc, SQL_HANDLE_DBC, connection, prmText.c_str());
    }
    void Commit()
    {
        Check(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT), SQL_HANDLE_DBC, connection, "commit");
    }
};

// Success with info still delivers a row, for example one with a text cut to its buffer.
bool OdbcRowCame(SQLRETURN prmResult)
{
    return prmResult == SQL_SUCCESS || prmResult == SQL_SUCCESS_WITH_INFO;
}

// A statement as an ODBC programmer opens one: the driver's default cursor.
SQLHSTMT RawStatement(SQLHDBC prmConnection)
{
    // The caller owns the handle and frees it while the connection is still open.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    (void)SQLAllocHandle(SQL_HANDLE_STMT, prmConnection, &statement);
    return statement;
}

// Breaks a time into the ODBC timestamp fields in UTC, so the rows do not depend on the machine's
// time zone. The C library counts years from 1900 and months from 0: BASE_TIME gives 124 and 0,
// stored as 2024 and 1.
void Fields(std::time_t prmTime, TIMESTAMP_STRUCT& prmStamp)
{
    struct tm fields = {};
    gmtime_r(&prmTime, &fields);
    prmStamp.year = static_cast<SQLSMALLINT>(fields.tm_year + 1900);
    prmStamp.month = static_cast<SQLUSMALLINT>(fields.tm_mon + 1);
    prmStamp.day = static_cast<SQLUSMALLINT>(fields.tm_mday);
    prmStamp.hour = static_cast<SQLUSMALLINT>(fields.tm_hour);
    prmStamp.minute = static_cast<SQLUSMALLINT>(fields.tm_min);
    prmStamp.second = static_cast<SQLUSMALLINT>(fields.tm_sec);
    prmStamp.fraction = 0;
}

// Year and month are left out, so a wrong year or month does not show in a checksum. BASE_TIME
// itself gives 1, from the day.
long StampSum(const TIMESTAMP_STRUCT& prmStamp)
{
    return prmStamp.day + prmStamp.hour + prmStamp.minute + prmStamp.second;
}

long RowSum(int prmI, double prmD, const char* prmTextP, const TIMESTAMP_STRUCT& prmStamp)
{
    return prmI + static_cast<long>(prmD * 2) + static_cast<long>(std::strlen(prmTextP)) + StampSum(prmStamp);
}

// Views the date's own storage as an ODBC timestamp without copying it. The reference holds only
// as long as the date object, and shows the new value after the next fetch or Set.
const TIMESTAMP_STRUCT& StampOf(const SQLDate& prmDate)
{
    return *reinterpret_cast<const TIMESTAMP_STRUCT*>(prmDate.PrivateDataP());
}

// ---- the cases

struct Case
{
    // Run by RunCase before the clock starts; empties bench_insert.
    std::function<void()> prepare; // not measured
    std::function<void()> measured;
    // Sum of RowSum over the rows handled. Besides letting two sides be compared, it makes the
    // fetched values needed, as a real client would need them.
    long checksum = 0;
};

// The open session of the current case. MakeCase fills one of the two, the case functions take it
// from here, and RunCase closes it. Setup borrows the raw one to fill the table.
std::unique_ptr<DatabaseConnection> gblConnectionP;
std::unique_ptr<RawSession> gblRawP;

void LibraryConnect(const Source& prmSource)
{
    gblConnectionP = std::make_unique<DatabaseConnection>(true, SQL_BACKEND_ODBC, true);
    gblConnectionP->Connect(prmSource.user.c_str(), prmSource.password.c_str(), prmSource.dsn.c_str(),
                            prmSource.database.c_str());
}

// Binds four local variables once; each Fetch then overwrites them, so a row must be added to the
// sum before the next call.
void LibraryFetch(Case& prmCase)
{
    SQLSelect select(gblConnectionP.get());
    int i = 0;
    double d = 0;
    char s[21] = {};
    SQLDate dt(gblConnectionP.get());
    const int iIfNull = 0;
    const double dIfNull = 0;
    select.BindColumn("i", &i, &iIfNull);
    select.BindColumn("d", &d, &dIfNull);
    select.BindColumn("s", s, sizeof(s));
    select.BindColumn("dt", &dt);
    select.AddTable(WQString("bench_fetch"));
    select.Execute();
    long sum = 0;
    while (select.Fetch())
    {
        sum += RowSum(i, d, s, StampOf(dt));
    }
    prmCase.checksum = sum;
}

// The same query with arrays in place of single variables, each large enough for ROWSET rows.
void LibraryFetchRows(Case& prmCase)
{
    SQLSelect select(gblConnectionP.get());
    int is[ROWSET] = {};
    double ds[ROWSET] = {};
    char ss[ROWSET][21] = {};
    // Every element is a copy of a date made for this connection, and the vector keeps them side
    // by side as the bound array requires.
    std::vector<SQLDate> dts(ROWSET, SQLDate(gblConnectionP.get()));
    const int iIfNull = 0;
    const double dIfNull = 0;
    select.BindColumn("i", is, &iIfNull);
    select.BindColumn("d", ds, &dIfNull);
    // The size of one text is also the step to the next: the two-dimensional array has its rows 21
    // bytes apart, so row r lands in ss[r].
    select.BindColumn("s", ss[0], sizeof(ss[0]));
    select.BindColumn("dt", dts.data());
    select.AddTable(WQString("bench_fetch"));
    select.Execute();
    long sum = 0;
    // Goes in as the room available and comes back as the number of rows fetched. With 250 rows,
    // the last round sums only 50 and leaves the older values behind them alone.
    int rows = ROWSET;
    while (select.FetchRows(rows))
    {
        for (int row = 0; row < rows; ++row)
        {
            sum += RowSum(is[row], ds[row], ss[row], StampOf(dts[static_cast<std::size_t>(row)]));
        }
        // Restored before each call, since the call before has put its own count here.
        rows = ROWSET;
    }
    prmCase.checksum = sum;
}

// The variables are bound once, and each Execute sends what they hold at that moment. The commit
// is part of the measured work, as it is in RawInsert.
void LibraryInsert(Case& prmCase, int prmRows)
{
    SQLInsert insert(gblConnectionP.get());
    int i = 0;
    double d = 0;
    char s[21] = {};
    SQLDate dt(gblConnectionP.get());
    insert.AddTable(WQString("bench_insert"));
    insert.BindAssign("i", &i);
    insert.BindAssign("d", &d);
    insert.BindAssign("s", s, sizeof(s));
    insert.BindAssign("dt", &dt);
    long sum = 0;
    for (int k = 0; k < prmRows; ++k)
    {
        i = k;
        d = k * 0.5;
        // The remainder keeps the text at eight characters or fewer, well within the VARCHAR(20)
        // column. Row 1234 gets "text 234".
        std::snprintf(s, sizeof(s), "text %d", k % 1000);
        dt.Set(static_cast<std::int32_t>(BASE_TIME + k));
        insert.Execute();
        // Summed from the bound variables, not read back from the table.
        sum += RowSum(i, d, s, StampOf(dt));
    }
    (void)gblConnectionP->Commit();
    prmCase.checksum = sum;
}

// One row of the array insert. InsertRows gets the size of this struct as the step from one row to
// the next, so all the bound values must lie inside it.
struct LibraryRow
{
    int i;
    double d;
    char s[21];
    SQLDate dt;
};

void LibraryInsertRows(Case& prmCase, int prmRows)
{
    // Allocated at full size before binding and never resized, because the insert holds the
    // addresses of the first row's fields.
    std::vector<LibraryRow> rows(INSERT_CHUNK, LibraryRow{0, 0, {}, SQLDate(gblConnectionP.get())});
    SQLInsert insert(gblConnectionP.get());
    insert.AddTable(WQString("bench_insert"));
    insert.BindAssign("i", &rows[0].i);
    insert.BindAssign("d", &rows[0].d);
    insert.BindAssign("s", rows[0].s, sizeof(rows[0].s));
    insert.BindAssign("dt", &rows[0].dt);
    long sum = 0;
    for (int start = 0; start < prmRows; start += INSERT_CHUNK)
    {
        // The last chunk may be short. The rows behind it still hold the previous chunk's values,
        // so only this count may be sent.
        int count = std::min(INSERT_CHUNK, prmRows - start);
        for (int r = 0; r < count; ++r)
        {
            int k = start + r;
            LibraryRow& row = rows[static_cast<std::size_t>(r)];
            row.i = k;
            row.d = k * 0.5;
            std::snprintf(row.s, sizeof(row.s), "text %d", k % 1000);
            row.dt.Set(static_cast<std::int32_t>(BASE_TIME + k));
            sum += RowSum(row.i, row.d, row.s, StampOf(row.dt));
        }
        (void)insert.InsertRows(static_cast<int>(sizeof(LibraryRow)), count, 0, nullptr);
    }
    (void)gblConnectionP->Commit();
    prmCase.checksum = sum;
}

// Covers both raw fetch cases: row by row, or in rowsets of ROWSET rows when prmRowset is true.
// The select list's order must match the column numbers bound below.
void RawFetch(Case& prmCase, bool prmRowset)
{
    SQLHSTMT statement = RawStatement(gblRawP->connection);
    const char* textP = "SELECT i,d,s,dt FROM bench_fetch";
    Check(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(textP)), SQL_NTS),
          SQL_HANDLE_STMT, statement, "select");
    long sum = 0;
    if (!prmRowset)
    {
        int i = 0;
        double d = 0;
        char s[21] = {};
        TIMESTAMP_STRUCT dt = {};
        // The driver reports each value's length or a null here. The loop does not look at it, as
        // the rows Setup writes contain no nulls.
        SQLLEN indicators[4] = {};
        (void)SQLBindCol(statement, 1, SQL_C_SLONG, &i, 0, &indicators[0]);
        (void)SQLBindCol(statement, 2, SQL_C_DOUBLE, &d, 0, &indicators[1]);
        (void)SQLBindCol(statement, 3, SQL_C_CHAR, s, sizeof(s), &indicators[2]);
        (void)SQLBindCol(statement, 4, SQL_C_TIMESTAMP, &dt, sizeof(dt), &indicators[3]);
        SQLRETURN rc;
        while ((rc = SQLFetch(statement)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        {
            sum += RowSum(i, d, s, dt);
        }
        // The loop stops at the end of the rows and at an error alike. This tells them apart, so a
        // broken fetch throws and does not return a sum that is merely too small.
        Check(rc, SQL_HANDLE_STMT, statement, "fetch");
    }
    else
    {
        // Column-wise binding, the ODBC default: one array per column. For the text column the
        // buffer length given at binding is the step between rows.
        int is[ROWSET] = {};
        double ds[ROWSET] = {};
        char ss[ROWSET][21] = {};
        TIMESTAMP_STRUCT dts[ROWSET] = {};
        // One array per column as well, since each row of a rowset gets its own indicator.
        SQLLEN indicators[4][ROWSET] = {};
        // The driver sets this at each SQLFetch. A last, partial rowset fills only that many
        // elements, and the rest must not be summed.
        SQLULEN fetched = 0;
        (void)SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                             reinterpret_cast<SQLPOINTER>(SQLULEN{ROWSET}), 0);
        (void)SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        (void)SQLBindCol(statement, 1, SQL_C_SLONG, is, 0, indicators[0]);
        (void)SQLBindCol(statement, 2, SQL_C_DOUBLE, ds, 0, indicators[1]);
        (void)SQLBindCol(statement, 3, SQL_C_CHAR, ss[0], sizeof(ss[0]), indicators[2]);
        (void)SQLBindCol(statement, 4, SQL_C_TIMESTAMP, dts, sizeof(dts[0]), indicators[3]);
        SQLRETURN rc;
        while ((rc = SQLFetch(statement)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        {
            for (SQLULEN row = 0; row < fetched; ++row)
            {
                sum += RowSum(is[row], ds[row], ss[row], dts[row]);
            }
        }
        Check(rc, SQL_HANDLE_STMT, statement, "fetch");
    }
    (void)SQLFreeHandle(SQL_HANDLE_STMT, statement);
    prmCase.checksum = sum;
}

// Prepares the single-row insert once, so that its text is not parsed again for every row. The
// caller binds the four parameters and frees the handle.
SQLHSTMT RawPrepareInsert()
{
    SQLHSTMT statement = RawStatement(gblRawP->connection);
    const char* textP = "INSERT INTO bench_insert (i,d,s,dt) VALUES (?,?,?,?)";
    Check(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(textP)), SQL_NTS),
          SQL_HANDLE_STMT, statement, "prepare");
    return statement;
}

void RawInsert(Case& prmCase, int prmRows)
{
    SQLHSTMT statement = RawPrepareInsert();
    int i = 0;
    double d = 0;
    char s[21] = {};
    TIMESTAMP_STRUCT dt = {};
    // Zero marks the timestamp as not null. The driver reads it at each execution and not at
    // binding, so it must live as long as the loop. The other parameters pass no indicator, which
    // means not null and, for the text, ended by a zero.
    SQLLEN dtIndicator = 0;
    (void)SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &i, 0, nullptr);
    (void)SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &d, 0, nullptr);
    (void)SQLBindParameter(statement, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof(s) - 1, 0, s,
                           sizeof(s), nullptr);
    (void)SQLBindParameter(statement, 4, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19, 0, &dt,
                           sizeof(dt), &dtIndicator);
    long sum = 0;
    for (int k = 0; k < prmRows; ++k)
    {
        // The parameters are bound by address, so filling these variables is all that is needed
        // before SQLExecute.
        i = k;
        d = k * 0.5;
        std::snprintf(s, sizeof(s), "text %d", k % 1000);
        Fields(BASE_TIME + k, dt);
        Check(SQLExecute(statement), SQL_HANDLE_STMT, statement, "insert");
        sum += RowSum(i, d, s, dt);
    }
    gblRawP->Commit();
    (void)SQLFreeHandle(SQL_HANDLE_STMT, statement);
    prmCase.checksum = sum;
}

// Row-wise binding adds the size of this struct to every bound address, those of indicators
// included. That is why the indicator sits in the row and not in an array of its own.
struct RawRow
{
    int i;
    double d;
    char s[21];
    TIMESTAMP_STRUCT dt;
    SQLLEN dtIndicator;
};

// Builds the rows in memory and sends them a chunk at a time. Setup also uses it to fill the
// tables, so the rows it makes are the ones the fetch cases read.
void RawInsertRows(Case& prmCase, int prmRows)
{
    // The binding type and the number of rows are set before the statement is prepared, which is
    // why RawPrepareInsert is not used here.
    SQLHSTMT statement = RawStatement(gblRawP->connection);
    (void)SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(RawRow)),
                         0);
    (void)SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE,
                         reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::min(INSERT_CHUNK, prmRows))),
                         0);
    const char* textP = "INSERT INTO bench_insert (i,d,s,dt) VALUES (?,?,?,?)";
    Check(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(textP)), SQL_NTS),
          SQL_HANDLE_STMT, statement, "prepare");
    // Sized once: the bindings point into the first row, and the driver finds row r by adding r
    // times the struct's size.
    std::vector<RawRow> rows(INSERT_CHUNK, RawRow{});
    (void)SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &rows[0].i, 0,
                           nullptr);
    (void)SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &rows[0].d, 0,
                           nullptr);
    (void)SQLBindParameter(statement, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof(rows[0].s) - 1, 0,
                           rows[0].s, sizeof(rows[0].s), nullptr);
    (void)SQLBindParameter(statement, 4, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19, 0, &rows[0].dt,
                           sizeof(rows[0].dt), &rows[0].dtIndicator);
    long sum = 0;
    for (int start = 0; start < prmRows; start += INSERT_CHUNK)
    {
        // This count becomes the parameter set size before each execution. Without that, 2500 rows
        // would end with a third chunk of 1000, whose last 500 rows are left over from the second.
        int count = std::min(INSERT_CHUNK, prmRows - start);
        for (int r = 0; r < count; ++r)
        {
            int k = start + r;
            RawRow& row = rows[static_cast<std::size_t>(r)];
            row.i = k;
            row.d = k * 0.5;
            std::snprintf(row.s, sizeof(row.s), "text %d", k % 1000);
            Fields(BASE_TIME + k, row.dt);
            row.dtIndicator = 0;
            sum += RowSum(row.i, row.d, row.s, row.dt);
        }
        (void)SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)), 0);
        Check(SQLExecute(statement), SQL_HANDLE_STMT, statement, "insert rows");
    }
    gblRawP->Commit();
    (void)SQLFreeHandle(SQL_HANDLE_STMT, statement);
    prmCase.checksum = sum;
}
} // namespace

// ---- replaying a journal

namespace
{
// One recorded session replayed through ODBC: a connection with auto-commit off, a statement handle
// per statement, every column of every row read as text.
class OdbcReplaySession
{
public:
    // Logs on through the data source with a fixed user, whatever user was recorded. A refused
    // connection throws and ends the replay.
    explicit OdbcReplaySession(const std::string& prmDsn) : raw_(Source{prmDsn, "u", "p", ""}) {}

    // Results are not examined, as the recorded run may have seen them fail.
    void Commit() { (void)SQLEndTran(SQL_HANDLE_DBC, raw_.connection, SQL_COMMIT); }
    void Rollback() { (void)SQLEndTran(SQL_HANDLE_DBC, raw_.connection, SQL_ROLLBACK); }
    // Commits at once, because the destructor of the raw session rolls back before it disconnects.
    // ReplayJournal destroys the session directly after this call, so nothing can come in between.
    void CommitAtLogOff() { Commit(); }

    // Answers whether the statement was executed, and adds its rows and values to the counts.
    bool Run(const std::string& prmText, wqreplay::ReplayCounts& prmCounts)
    {
        SQLHSTMT statement = RawStatement(raw_.connection);
        std::string text = prmText;
        SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size()));
        // An UPDATE or DELETE that matches no row answers SQL_NO_DATA, which is not a failure.
        const bool ran = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA;
        // Stays 0 for a statement without a result set, so the fetch loop is not entered.
        SQLSMALLINT columns = 0;
        (void)SQLNumResultCols(statement, &columns);
        while (columns > 0 && OdbcRowCame(SQLFetch(statement)))
        {
            ++prmCounts.rows;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                // A longer value is cut to 255 characters and a zero, and still counts as one
                // value; the remainder is not asked for.
                char value[256];
                SQLLEN length = 0;
                (void)SQLGetData(statement, column, SQL_C_CHAR, value, sizeof(value), &length);
                ++prmCounts.values;
            }
        }
        (void)SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return ran;
    }

private:
    // Destroying the session rolls back what the recorded run left uncommitted, then disconnects.
    RawSession raw_;
};

void PrintCounts(const wqreplay::ReplayCounts& prmCounts)
{
    std::cout << "statements " << prmCounts.statements << " rows " << prmCounts.rows << " values "
              << prmCounts.values << " failed " << prmCounts.failures << std::endl;
}
} // namespace

// The measured work: callgrind counts the instructions of this function and what it calls.
extern "C" __attribute__((noinline)) void wq_bench_measured(Case* prmCaseP)
{
    // The C linkage gives the function a plain symbol name to select in callgrind, and noinline
    // keeps it a real call that can be told from its caller.
    prmCaseP->measured();
}

namespace
{
// Recreates both tables, fills bench_fetch and leaves bench_insert empty. Whatever they held
// before is lost.
void Setup(const std::string& prmDriver, int prmRows)
{
    Source source = SourceOf(prmDriver);
    if (prmDriver == "sqlite")
    {
        // For SQLite the whole file goes, so the tables start without free pages from earlier
        // runs. A file that is not there is no problem, as the result is ignored.
        std::remove(source.database.c_str());
    }
    RawSession session(source);
    for (const char* tableP : {"bench_fetch", "bench_insert"})
    {
        try
        {
            session.Run(std::string("DROP TABLE ") + tableP);
        }
        catch (const std::exception&)
        {
            // Not there yet.
        }
        // Needed after a failed DROP too: PostgreSQL refuses every further statement until the
        // failed transaction has ended.
        session.Commit();
        session.Run(std::string("CREATE TABLE ") + tableP +
                    " (i INTEGER, d DOUBLE PRECISION, s VARCHAR(20), dt TIMESTAMP)");
        session.Commit();
    }
    // Fill bench_fetch through the raw array insert, with the rows the insert cases write.
    gblRawP = std::make_unique<RawSession>(source);
    Case fill;
    // The array insert writes to bench_insert only, so the rows are made there, copied to
    // bench_fetch and then deleted.
    RawInsertRows(fill, prmRows);
    gblRawP->Run("INSERT INTO bench_fetch SELECT * FROM bench_insert");
    gblRawP->Run("DELETE FROM bench_insert");
    gblRawP->Commit();
    gblRawP.reset();
}

// Opens the connection and sets the two functions of the case, so that neither connecting nor
// choosing the workload falls within the measured part.
void MakeCase(Case& prmCase, const std::string& prmWorkload, const std::string& prmImpl,
              const std::string& prmDriver, int prmRows)
{
    Source source = SourceOf(prmDriver);
    if (prmDriver == "sqlite")
    {
        // Every case starts from the same file: the rows an earlier case inserted and deleted would
        // leave free pages that change what the next one's inserts cost.
        std::string copy = source.database + ".run";
        std::filesystem::copy_file(source.database, copy, std::filesystem::copy_options::overwrite_existing);
        source.database = copy;
    }
    // The functions below keep this pointer and write the checksum through it, so the case must
    // stay at its address until it has run.
    Case* caseP = &prmCase;
    // Any name other than lib selects the raw side.
    bool library = prmImpl == "lib";
    if (library)
    {
        LibraryConnect(source);
    }
    else
    {
        gblRawP = std::make_unique<RawSession>(source);
    }
    // Runs after MakeCase has returned, so it captures the flag by value and finds the session
    // through the globals.
    auto emptyInsertTable = [library]()
    {
        if (library)
        {
            SQLStatement statement(gblConnectionP.get());
            statement << "DELETE FROM bench_insert";
            statement.Execute();
            (void)gblConnectionP->Commit();
        }
        else
        {
            gblRawP->Run("DELETE FROM bench_insert");
            gblRawP->Commit();
        }
    };
    // Set for the fetch workloads as well, where the table is already empty.
    prmCase.prepare = emptyInsertTable;
    if (prmWorkload == "fetch")
    {
        // The two lambdas have different types, and the conditional needs a common one. Naming
        // std::function on the first lets the second convert to it.
        prmCase.measured = library ? std::function<void()>([caseP] { LibraryFetch(*caseP); })
                                   : [caseP] { RawFetch(*caseP, false); };
    }
    else if (prmWorkload == "fetchrows")
    {
        prmCase.measured = library ? std::function<void()>([caseP] { LibraryFetchRows(*caseP); })
                                   : [caseP] { RawFetch(*caseP, true); };
    }
    else if (prmWorkload == "insert")
    {
        prmCase.measured = library
                               ? std::function<void()>([caseP, prmRows] { LibraryInsert(*caseP, prmRows); })
                               : [caseP, prmRows] { RawInsert(*caseP, prmRows); };
    }
    else if (prmWorkload == "insertrows")
    {
        prmCase.measured =
            library ? std::function<void()>([caseP, prmRows] { LibraryInsertRows(*caseP, prmRows); })
                    : [caseP, prmRows] { RawInsertRows(*caseP, prmRows); };
    }
    else
    {
        throw std::runtime_error("unknown workload " + prmWorkload);
    }
}

// Runs one case; prmSecondsP, when given, receives the wall-clock time of the measured work.
long RunCase(const std::string& prmWorkload, const std::string& prmImpl, const std::string& prmDriver,
             int prmRows, double* prmSecondsP = nullptr)
{
    // Stays in this frame for the whole run, which keeps the pointer held by its functions valid.
    Case measuredCase;
    MakeCase(measuredCase, prmWorkload, prmImpl, prmDriver, prmRows);
    // Emptying the table and committing that come before the clock starts, so they count neither
    // in the time nor in the instructions.
    measuredCase.prepare();
    auto start = std::chrono::steady_clock::now();
    wq_bench_measured(&measuredCase);
    if (prmSecondsP != nullptr)
    {
        *prmSecondsP = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Closed after the time is taken, so the disconnect is not measured. It must happen before the
    // next case, which copies a fresh database over the file in use.
    gblConnectionP.reset();
    gblRawP.reset();
    return measuredCase.checksum;
}

// Every case on SQLite with a few rows: both sides must read and write the same rows.
int Smoke(int prmRows)
{
    Setup("sqlite", prmRows);
    int failures = 0;
    // Negative means no reference yet. The first raw checksum becomes the reference for all four
    // workloads, because the insert cases write the same rows that Setup put in bench_fetch.
    long expected = -1;
    for (const char* workloadP : {"insert", "insertrows", "fetch", "fetchrows"})
    {
        long library = RunCase(workloadP, "lib", "sqlite", prmRows);
        long raw = RunCase(workloadP, "raw", "sqlite", prmRows);
        if (expected < 0)
        {
            expected = raw;
        }
        std::cout << workloadP << " lib " << library << " raw " << raw << std::endl;
        // The two sides must agree with each other and with the reference. The test for a positive
        // sum catches a run without rows, where both sides would agree on 0.
        if (library != raw || raw != expected || raw <= 0)
        {
            ++failures;
        }
    }
    std::cout << (failures == 0 ? "smoke passed" : "smoke FAILED") << std::endl;
    return failures == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        std::cerr
            << "usage: wqsql_bench setup DRIVER ROWS | run|time WORKLOAD IMPL DRIVER ROWS | smoke [ROWS] | "
               "replay DSN JOURNAL | replay-oci HOST JOURNAL\n";
        return 2;
    }
    if (args[0] == "replay-oci" && args.size() == 3)
    {
        // A client of the call interface alone: neither the driver manager nor the message catalogue.
        try
        {
            // The host string goes to olog unchanged. A refused log-on or an unreadable journal
            // arrives as an exception and gives exit code 1.
            PrintCounts(wqreplay::ReplayOci(args[1], args[2]));
            return 0;
        }
        catch (const std::exception& prmException)
        {
            std::cerr << "wqsql_bench: " << prmException.what() << "\n";
            return 1;
        }
    }
    // Held for the whole run so that the driver manager never unloads it with its ini cache (the
    // sanitizer build's leak checker would report that cache).
    (void)WQLoadLibrary("libodbcinst.so.2");
    (void)InitMessageLib(WQString("ENU"), WQString());
    try
    {
        if (args[0] == "setup" && args.size() == 3)
        {
            Setup(args[1], std::atoi(args[2].c_str()));
        }
        else if (args[0] == "smoke")
        {
            // Without a row count 200 rows are used: two full rowsets for the fetches, and one
            // partial chunk for the array inserts.
            return Smoke(args.size() > 1 ? std::atoi(args[1].c_str()) : 200);
        }
        else if (args[0] == "run" && args.size() == 5)
        {
            std::cout << "checksum " << RunCase(args[1], args[2], args[3], std::atoi(args[4].c_str()))
                      << std::endl;
        }
        else if (args[0] == "replay" && args.size() == 3)
        {
            const std::string dsn = args[1];
            // The factory ignores the recorded user, as each session logs on with the fixed one.
            // The data source name is captured by reference, which is enough because the replay
            // ends within this statement.
            PrintCounts(wqreplay::ReplayJournal<OdbcReplaySession>(
                args[2], [&dsn](const std::string&) { return std::make_unique<OdbcReplaySession>(dsn); }));
        }
        else if (args[0] == "time" && args.size() == 5)
        {
            // Passing the address asks RunCase to store the time; the run command leaves it out
            // and prints the checksum alone.
            double seconds = 0;
            long checksum = RunCase(args[1], args[2], args[3], std::atoi(args[4].c_str()), &seconds);
            std::cout << "seconds " << seconds << " checksum " << checksum << std::endl;
        }
        else
        {
            std::cerr << "wqsql_bench: bad arguments\n";
            return 2;
        }
    }
    catch (const SQLException& prmException)
    {
        // The library's exceptions carry their message in GetText, hence a handler apart from the
        // one for standard exceptions.
        std::cerr << "wqsql_bench: " << prmException.GetText() << "\n";
        return 1;
    }
    catch (const std::exception& prmException)
    {
        std::cerr << "wqsql_bench: " << prmException.what() << "\n";
        return 1;
    }
    // Connections go before the message library is released. After a completed case both pointers
    // are already empty, and resetting them again does nothing.
    gblConnectionP.reset();
    gblRawP.reset();
    ReleaseMessageLib();
    return 0;
}
