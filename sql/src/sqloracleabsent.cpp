// The Oracle call interface halves of the operation tables, for a build without that backend: every
// entry raises a clear SQLException, except those that release resources, which have none to release.
#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltransact.h"

namespace
{
// Shared body of the entries that cannot work without the library. The FillOperationTable methods
// take the addresses of the Oracle functions, so those functions need definitions with matching
// signatures even where no call reaches them. Because this is marked noreturn, entries with a
// result type need no return statement after calling it; it must therefore never be changed to
// return.
[[noreturn]] void Absent()
{
    throw SQLException("Oracle call interface backend is not available in this build", nullptr, 0,
                       WQString());
}
} // namespace

// ---- connection

bool DatabaseConnection::OracleBackendReady()
{
    // A plain answer instead of an exception, so a caller can ask before it picks this backend.
    return false;
}
bool DatabaseConnection::OracleCommit()
{
    Absent();
}
bool DatabaseConnection::OracleRollback()
{
    Absent();
}
WQString DatabaseConnection::OracleGetSystemTableName()
{
    Absent();
}
bool DatabaseConnection::OracleHasAutoIncrementIdentityFields()
{
    // This question is answered, not refused: it needs nothing from the library.
    return false;
}
void DatabaseConnection::OracleConnectBackend(const char*, const char*, const char*, const char*)
{
    Absent();
}
void DatabaseConnection::OracleSetAutoCommit(bool)
{
    Absent();
}
bool DatabaseConnection::OracleCommitClosesCursors()
{
    // Also a plain answer, with no call into the library.
    return false;
}
void DatabaseConnection::OracleAllocateHandles()
{
    Absent();
}
void DatabaseConnection::OracleDisconnect()
{
    // Nothing was allocated: the log-on never got past the library.
}
WQString DatabaseConnection::OracleGetColumnName(const WQString&, int)
{
    Absent();
}
bool DatabaseConnection::OracleLoadLibrary()
{
    Absent();
}
bool DatabaseConnection::OracleUnloadLibrary()
{
    // There is no library to unload, so the request counts as fulfilled.
    return true;
}

// ---- statement

void SQLStatement::OracleThrowError()
{
    // SQLStatement::ThrowError calls this through the table; the exception raised here leaves
    // before its own fallback text is reached.
    Absent();
}
int SQLStatement::OracleGetErrorCode()
{
    Absent();
}
void SQLStatement::OracleOpenCursor()
{
    // The SQLStatement constructor opens a cursor as its last step, so a statement on an Oracle
    // connection already fails here, while it is being constructed.
    Absent();
}
void SQLStatement::OracleCloseCursor()
{
    // No cursor was ever opened.
}
WQString SQLStatement::OracleNewBindVariable(void*, std::int32_t, std::int32_t, SQLDate*)
{
    Absent();
}
void SQLStatement::OracleCancelCursor()
{
    Absent();
}
void SQLStatement::OracleWriteLongPieces(void*)
{
    // The ODBC slot of this operation is null, which makes this the one function registered for
    // it.
    Absent();
}
bool SQLStatement::OracleDisableAllConstraints()
{
    Absent();
}
bool SQLStatement::OracleEnableAllConstraints()
{
    Absent();
}
bool SQLStatement::OracleDisableTableForeignKeys(const WQString&)
{
    Absent();
}
bool SQLStatement::OracleEnableTableForeignKeys(const WQString&)
{
    Absent();
}
bool SQLStatement::OracleDisableTableForeignKeysRetry(const WQString&, int)
{
    Absent();
}
bool SQLStatement::OracleLockTable(const WQString&)
{
    Absent();
}
bool SQLStatement::OracleEmptyTable(const WQString&)
{
    Absent();
}
WQString SQLStatement::OracleDropIndex(const WQString&, const WQString&)
{
    Absent();
}
void SQLStatement::OracleRecreateIndex(const WQString&, const WQString&)
{
    Absent();
}
void SQLStatement::OracleExecute()
{
    Absent();
}
void SQLStatement::OraclePrepare()
{
    Absent();
}
void SQLStatement::OracleBindVariables()
{
    Absent();
}

// ---- selects

void SQLSelect::OracleExecute()
{
    Absent();
}
void SQLSelect::OraclePrepare()
{
    Absent();
}
bool SQLSelect::OracleFetch()
{
    Absent();
}
void SQLSelect::OracleBindColumns()
{
    Absent();
}
bool SQLSelect::OracleFetchRows(int&)
{
    Absent();
}
bool SQLSelect::OracleIsNullIndicator(SQLIndicator)
{
    Absent();
}
void SQLSelect::OracleOuterJoin(const WQString&, const WQString&, const WQString&, const WQString&)
{
    Absent();
}
void SQLPlainSelect::OraclePrepare()
{
    Absent();
}

// ---- inserts, updates, deletes

void SQLInsertUpdate::OracleAssignSystemDate(const char*)
{
    Absent();
}
void SQLInsertUpdate::OracleAssignDateTime(const char*, const WQDateTime&)
{
    Absent();
}
void SQLInsert::OraclePrepare()
{
    // SQLInsert::Prepare calls this inside GenerateOrRestore, so the exception leaves the text,
    // the variables and the column lists as they were before the call.
    Absent();
}
void SQLInsert::OracleBindVariables()
{
    Absent();
}
void SQLInsert::OracleAssignIds(SQLId*, int, int)
{
    Absent();
}
void SQLInsert::OracleGetInsertedId(SQLId&)
{
    Absent();
}
int SQLInsert::OracleInsertRows(int, int, int, SQLId*)
{
    Absent();
}
void SQLUpdate::OraclePrepare()
{
    Absent();
}
int SQLUpdate::OracleExecuteArray(int, int)
{
    Absent();
}
void SQLDelete::OraclePrepare()
{
    // SQLDelete::Prepare wraps this in GenerateOrRestore too, so the statement text is put back
    // before the exception goes on.
    Absent();
}

// ---- transactions

bool SQLTransaction::OracleSetIsolationLevel(int)
{
    Absent();
}
