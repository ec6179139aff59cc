// What the ODBC backend's sources share: the handle records, the one checked call with the
// diagnostics reader behind it, and the product names (sqlproductnames.h) behind a data source.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "databaseconnection.h"
#include "sqlproductnames.h"
#include "sqlstatement.h"
#include "wqcorestring.h"

static_assert(sizeof(SQLIndicator) == sizeof(SQLLEN), "indicator storage is SQLLEN");
static_assert(std::is_same<SQLIndicator, SQLLEN>::value, "indicators are handed to the driver as SQLLEN");

// Informix's answers when another session holds what a read needs: -211 (the system catalogue cannot
// be read) and -246 to -243 (a table or index cannot be positioned in or read on). The schema
// operations and the column-name lookup try such a read again.
constexpr int INFORMIX_CATALOGUE_UNREADABLE = -211;
constexpr int INFORMIX_READ_LOCKED_FIRST = -246;
constexpr int INFORMIX_READ_LOCKED_LAST = -243;

inline bool OdbcIsInformixLockError(int prmNativeCode)
{
    return prmNativeCode == INFORMIX_CATALOGUE_UNREADABLE ||
           (prmNativeCode >= INFORMIX_READ_LOCKED_FIRST && prmNativeCode <= INFORMIX_READ_LOCKED_LAST);
}

// Sizes the driver is told for a date: TIMESTAMP_STRUCT's bytes, and the column size of its text form
// "yyyy-mm-dd hh:mm:ss".
constexpr SQLLEN ODBC_TIMESTAMP_BYTES = sizeof(TIMESTAMP_STRUCT);
constexpr SQLULEN ODBC_TIMESTAMP_COLUMN_SIZE = 19;
static_assert(ODBC_TIMESTAMP_BYTES == 16, "TIMESTAMP_STRUCT is 16 bytes");

struct OdbcStatementHolder;

// The connection's handle record: environment, then connection. It owns both handles and frees
// them when it goes; the session is ended before that, by the disconnect, which also takes the
// handles of the connection's statements with it: the record tells their holders so.
struct OdbcHandles
{
    OdbcHandles() = default;
    ~OdbcHandles();
    OdbcHandles(const OdbcHandles&) = delete;
    OdbcHandles& operator=(const OdbcHandles&) = delete;

    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    // The holders of the statement handles allocated on this connection that are still open.
    std::vector<OdbcStatementHolder*> statementsV;
    // Whether the open transaction may hold work of the connection's users: set by every execution
    // while auto-commit is off, cleared by a commit or rollback that succeeded. The library's own
    // catalogue reads leave it as it was.
    bool workPending = false;
    // Whether the last statement the server answered failed and nothing ended the transaction since.
    // PostgreSQL: the transaction may then be in its failed state, in which the server answers a
    // COMMIT with a rollback while the driver reports success.
    bool lastStatementFailed = false;
};

// The block behind a statement's cursor pointer: it owns the statement's handle and drops it when it
// goes, unless the connection is not connected, there is no default connection, or the connection's
// handles are gone already (a statement that outlives its connection), when nothing is called.
struct OdbcStatementHolder
{
    OdbcStatementHolder(const DatabaseConnection* prmConnectionP, OdbcHandles* prmHandlesP);
    ~OdbcStatementHolder();
    OdbcStatementHolder(const OdbcStatementHolder&) = delete;
    OdbcStatementHolder& operator=(const OdbcStatementHolder&) = delete;

    SQLHSTMT handle = SQL_NULL_HSTMT;
    const DatabaseConnection* connectionP;
    // The connection's record, null once it has gone.
    OdbcHandles* handlesP;
    // The handle holds nothing to close: nothing was prepared or executed on it since it was last
    // closed (SQL_CLOSE), or what ran last returns no rows. Closing it would change nothing, and costs
    // the driver as much as a short statement's other work.
    bool nothingToClose = false;
};

// The handle comes first, so that the cursor pointer also reads as a pointer to the handle.
static_assert(std::is_standard_layout<OdbcStatementHolder>::value &&
                  offsetof(OdbcStatementHolder, handle) == 0,
              "a statement's cursor pointer points at its handle");

inline OdbcHandles* OdbcHandlesOf(const DatabaseConnection* prmConnectionP)
{
    return prmConnectionP != nullptr ? static_cast<OdbcHandles*>(prmConnectionP->GetHandles()) : nullptr;
}

// How the server answered a statement of the connection (see OdbcHandles::lastStatementFailed).
inline void OdbcNoteStatementOutcome(const DatabaseConnection* prmConnectionP, bool prmFailed)
{
    OdbcHandles* handlesP = OdbcHandlesOf(prmConnectionP);
    if (handlesP != nullptr)
    {
        handlesP->lastStatementFailed = prmFailed;
    }
}

// Whether the connection's open transaction may hold work that a rollback would lose: true unless
// nothing but the library's catalogue reads ran since the last commit or rollback.
inline bool OdbcWorkPending(const DatabaseConnection* prmConnectionP)
{
    const OdbcHandles* handlesP = OdbcHandlesOf(prmConnectionP);
    return handlesP == nullptr || handlesP->workPending;
}

inline SQLHSTMT OdbcStatementHandle(const SQLStatement* prmStatementP)
{
    const OdbcStatementHolder* holderP = static_cast<const OdbcStatementHolder*>(prmStatementP->GetCursorP());
    return holderP != nullptr ? holderP->handle : SQL_NULL_HSTMT;
}

// The statement's handle is about to be prepared: a later close has work to do.
inline void OdbcHandleInUse(const SQLStatement* prmStatementP)
{
    OdbcStatementHolder* holderP = static_cast<OdbcStatementHolder*>(prmStatementP->GetCursorP());
    if (holderP != nullptr)
    {
        holderP->nothingToClose = false;
    }
}

// The statement just executed returns no rows (a DDL statement, an update, a savepoint): the driver
// drops what it kept of it at the handle's next execution, and the statement's reset need not close
// the handle first.
inline void OdbcNothingToClose(const SQLStatement& prmStatement)
{
    OdbcStatementHolder* holderP = static_cast<OdbcStatementHolder*>(prmStatement.GetCursorP());
    if (holderP != nullptr)
    {
        holderP->nothingToClose = true;
    }
}

// A statement is about to be executed: a later close of its handle has work to do, and with
// auto-commit off its work is pending on the connection.
inline void OdbcNoteExecution(const SQLStatement* prmStatementP)
{
    OdbcStatementHolder* holderP = static_cast<OdbcStatementHolder*>(prmStatementP->GetCursorP());
    if (holderP == nullptr)
    {
        return;
    }
    holderP->nothingToClose = false;
    if (holderP->handlesP != nullptr && !holderP->connectionP->IsUsingAutoCommit())
    {
        holderP->handlesP->workPending = true;
    }
}

// The cursor a statement's next result set is read through; the driver's answers do not matter.
inline void OdbcSetCursor(SQLHSTMT prmStatement, SQLULEN prmType, SQLULEN prmConcurrency)
{
    (void)SQLSetStmtAttr(prmStatement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(prmType), 0);
    (void)SQLSetStmtAttr(prmStatement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(prmConcurrency), 0);
}

// The results that a checked call accepts.
enum class OdbcAccept
{
    Success,                 // SQL_SUCCESS only: allocation and binding
    SuccessWithInfo,         // also SQL_SUCCESS_WITH_INFO: log-on, prepare, end of transaction
    SuccessWithInfoOrNoData, // also SQL_NO_DATA: execution (no row touched) and fetch (no row left)
};

// Inline: it runs on every execution and fetch.
inline bool OdbcAccepted(SQLRETURN prmResult, OdbcAccept prmAccept)
{
    switch (prmAccept)
    {
    case OdbcAccept::Success:
        return prmResult == SQL_SUCCESS;
    case OdbcAccept::SuccessWithInfo:
        return prmResult == SQL_SUCCESS || prmResult == SQL_SUCCESS_WITH_INFO;
    case OdbcAccept::SuccessWithInfoOrNoData:
        return prmResult == SQL_SUCCESS || prmResult == SQL_SUCCESS_WITH_INFO || prmResult == SQL_NO_DATA;
    }
    return false;
}

// The most text that SQLError is asked for.
constexpr SQLSMALLINT ODBC_DIAGNOSTIC_TEXT_BYTES = 511;

// One diagnostic record, as SQLError hands it out. Without a record the message says so and names
// the call that failed, when one is given.
struct OdbcDiagnostic
{
    WQString message;
    SQLINTEGER nativeCode = 0;
    WQString sqlState;
    bool found = false;
};

// An exception of the driver's diagnostic: its SQLSTATE, and whether that says the session is gone.
SQLException OdbcDiagnosticException(const OdbcDiagnostic& prmDiagnostic, const char* prmMessageP,
                                     SQLStatement* prmStatementP, const WQString& prmStatementText);

OdbcDiagnostic OdbcReadError(const DatabaseConnection* prmConnectionP, SQLHSTMT prmStatement,
                             const char* prmCallP = nullptr);

// The statement's error: the driver's text followed by "(Error: ", its native code and ")", raised
// as an SQLException that carries the statement.
[[noreturn]] void OdbcRaiseStatementError(SQLStatement* prmStatementP, const char* prmCallP);

// The one checked call of the backend: answers the call's result when it is one of the accepted
// ones, and otherwise raises the statement's error, named by the call.
inline SQLRETURN OdbcCheck(SQLStatement* prmStatementP, const char* prmCallP, OdbcAccept prmAccept,
                           SQLRETURN prmResult)
{
    if (!OdbcAccepted(prmResult, prmAccept))
    {
        OdbcRaiseStatementError(prmStatementP, prmCallP);
    }
    return prmResult;
}

// The same for a call on the connection: its SQLException carries the driver's text, no statement
// and the given statement text.
SQLRETURN OdbcCheck(const DatabaseConnection* prmConnectionP, const char* prmCallP, OdbcAccept prmAccept,
                    SQLRETURN prmResult, const WQString& prmStatementText);
