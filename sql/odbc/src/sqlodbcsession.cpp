// The ODBC session: log-on and session settings, auto-commit, commit and rollback, the handles,
// driver diagnostics turned into SQLException, and the isolation level of transaction scopes.
#include <iostream>
#include <string>

#include "connectionsettings.h"
#include "messagelib.h"
#include "sqlbackendsupport.h"
#include "sqlcancel.h"
#include "sqlcataloguenumbers.h"
#include "sqlexception.h"
#include "sqlodbcinternal.h"
#include "sqltransact.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

OdbcDiagnostic OdbcReadError(const DatabaseConnection* prmConnectionP, SQLHSTMT prmStatement,
                             const char* prmCallP)
{
    OdbcDiagnostic diagnostic;
    OdbcHandles* handlesP = OdbcHandlesOf(prmConnectionP);
    SQLHENV environment = handlesP != nullptr ? handlesP->environment : SQL_NULL_HENV;
    SQLHDBC connection = handlesP != nullptr ? handlesP->connection : SQL_NULL_HDBC;
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR text[ODBC_DIAGNOSTIC_TEXT_BYTES + 1] = {};
    SQLSMALLINT length = 0;
    SQLINTEGER native = 0;
    SQLRETURN rc = SQLError(environment, connection, prmStatement, state, &native, text,
                            ODBC_DIAGNOSTIC_TEXT_BYTES, &length);
    if (OdbcAccepted(rc, OdbcAccept::SuccessWithInfo))
    {
        text[sizeof(text) - 1] = '\0';
        diagnostic.message = reinterpret_cast<const char*>(text);
        diagnostic.nativeCode = native;
        diagnostic.sqlState = reinterpret_cast<const char*>(state);
        diagnostic.found = true;
    }
    else
    {
        // No record: a valid text that says so, and which call failed.
        diagnostic.message = prmCallP != nullptr ? WQString(prmCallP) + " failed: " : WQString();
        diagnostic.message += "no diagnostic record from the driver";
        diagnostic.nativeCode = 0;
    }
    return diagnostic;
}

namespace
{
// The SQLSTATEs that say the session with the server is gone, and its transaction with it: the
// connection exceptions (class 08: 08S01 link failure, 08003 connection not open, ...) and the
// PostgreSQL server's ending of the session (57P01 terminated by an administrator or a shutdown,
// 57P02 after a crash of another server process).
bool IsConnectionLostState(const WQString& prmState)
{
    return prmState.rfind("08", 0) == 0 || prmState == "57P01" || prmState == "57P02";
}
} // namespace

SQLException OdbcDiagnosticException(const OdbcDiagnostic& prmDiagnostic, const char* prmMessageP,
                                     SQLStatement* prmStatementP, const WQString& prmStatementText)
{
    SQLException exception(prmMessageP, prmStatementP, prmDiagnostic.nativeCode, prmStatementText);
    exception.SetSqlState(prmDiagnostic.sqlState);
    exception.SetConnectionLost(IsConnectionLostState(prmDiagnostic.sqlState));
    return exception;
}

void OdbcRaiseStatementError(SQLStatement* prmStatementP, const char* prmCallP)
{
    OdbcDiagnostic diagnostic =
        OdbcReadError(prmStatementP->GetDatabaseConnectionP(), OdbcStatementHandle(prmStatementP), prmCallP);
    WQString message =
        diagnostic.message + "(Error: " + WQString(std::to_string(diagnostic.nativeCode)) + ")";
    OdbcNoteStatementOutcome(prmStatementP->GetDatabaseConnectionP(), true);
    throw OdbcDiagnosticException(diagnostic, message.c_str(), prmStatementP, WQString());
}

SQLRETURN OdbcCheck(const DatabaseConnection* prmConnectionP, const char* prmCallP, OdbcAccept prmAccept,
                    SQLRETURN prmResult, const WQString& prmStatementText)
{
    if (!OdbcAccepted(prmResult, prmAccept))
    {
        OdbcDiagnostic diagnostic = OdbcReadError(prmConnectionP, SQL_NULL_HSTMT, prmCallP);
        throw OdbcDiagnosticException(diagnostic, diagnostic.message.c_str(), nullptr, prmStatementText);
    }
    return prmResult;
}

namespace
{
// The buffers of the log-on: the completed connection string that the driver hands back (read and
// wiped, never kept), and the DBMS name.
constexpr SQLSMALLINT ODBC_COMPLETED_CONNECTION_BYTES = 300;
constexpr SQLSMALLINT ODBC_DBMS_NAME_BYTES = 50;
// The library's lock time-out on SQL Server and PostgreSQL: a lock not granted within 2000
// milliseconds fails (1222, 55P03) instead of waiting; the other products do not wait by default.
constexpr const char* SQLSERVER_SESSION_LOCK_TIMEOUT = "SET LOCK_TIMEOUT 2000";
constexpr int ODBC_LIBRARY_LOCK_TIMEOUT_MS = 2000;
// PostgreSQL's SQLSTATE for a statement refused because the transaction had failed before it.
constexpr const char* PG_IN_FAILED_TRANSACTION = "25P02";
// The value passed to the driver for an isolation level outside 1 to 4: it names no level.
constexpr SQLUINTEGER ODBC_UNKNOWN_ISOLATION_LEVEL = 26;

// The environment and connection handles of a log-on, with the pooling, version and cursor
// settings that come before it; the driver's answers do not matter here.
void SetUpHandles(OdbcHandles& prmHandles)
{
    (void)SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING,
                        reinterpret_cast<SQLPOINTER>(SQL_CP_ONE_PER_DRIVER), SQL_IS_UINTEGER);
    (void)SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &prmHandles.environment);
    (void)SQLSetEnvAttr(prmHandles.environment, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_UINTEGER);
    (void)SQLAllocHandle(SQL_HANDLE_DBC, prmHandles.environment, &prmHandles.connection);
    (void)SQLSetConnectAttr(prmHandles.connection, SQL_ATTR_ODBC_CURSORS,
                            reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER), SQL_IS_UINTEGER);
}

// The session statement that bounds the lock wait, as each product words it; "" for none (Informix and
// Oracle keep their default of not waiting, and products the library does not serve get nothing).
WQString LockTimeoutStatement(const WQString& prmProduct, int prmSeconds)
{
    const bool libraryDefault = prmSeconds == SQL_LIBRARY_LOCK_TIMEOUT || prmSeconds < 0;
    const long milliseconds = libraryDefault ? ODBC_LIBRARY_LOCK_TIMEOUT_MS : prmSeconds * 1000L;
    WQString text;
    if (prmProduct == SQL_PRODUCT_SQLSERVER)
    {
        text = libraryDefault ? WQString(SQLSERVER_SESSION_LOCK_TIMEOUT) : "SET LOCK_TIMEOUT ";
        if (!libraryDefault)
        {
            text += WQString(std::to_string(milliseconds));
        }
    }
    else if (prmProduct == SQL_PRODUCT_POSTGRESQL)
    {
        // lock_timeout 0 would wait for ever: not waiting is the shortest wait, one millisecond.
        text = "SET lock_timeout = ";
        text += WQString(std::to_string(milliseconds > 0 ? milliseconds : 1L));
    }
    else if (prmProduct == SQL_PRODUCT_INFORMIX && !libraryDefault)
    {
        text = prmSeconds == 0 ? "SET LOCK MODE TO NOT WAIT" : "SET LOCK MODE TO WAIT ";
        if (prmSeconds > 0)
        {
            text += WQString(std::to_string(prmSeconds));
        }
    }
    return text;
}

// A refused log-on: the catalogue's failure line on the console, then the exception with the second
// diagnostic record, the first one standing in its statement text.
[[noreturn]] void RaiseConnectFailure(const DatabaseConnection* prmConnectionP)
{
    std::cout << CatalogueText(SQL_MSG_CONNECTION_FAILED) << std::endl;
    OdbcDiagnostic first = OdbcReadError(prmConnectionP, SQL_NULL_HSTMT);
    WQString statementText = CatalogueText(SQL_MSG_UNABLE_TO_CONNECT) + "\n" + first.message;
    OdbcDiagnostic second = OdbcReadError(prmConnectionP, SQL_NULL_HSTMT);
    // Drivers often give one record only: the exception then carries the first one's code.
    if (!second.found)
    {
        second.message = CatalogueText(SQL_MSG_CONNECTION_FAILED);
        second.nativeCode = first.nativeCode;
    }
    throw SQLException(second.message.c_str(), nullptr, second.nativeCode, statementText);
}

// A connection-string value: braced, with "}" doubled, when it holds ";", "{" or "}".
WQString ConnectionValue(const char* prmValueP)
{
    WQString value(prmValueP != nullptr ? prmValueP : "");
    if (value.find_first_of(";{}") == std::string::npos)
    {
        return value;
    }
    WQString braced("{");
    for (char c : value)
    {
        braced += c;
        if (c == '}')
        {
            braced += '}';
        }
    }
    braced += "}";
    return braced;
}
} // namespace

WQString OdbcConnectionString(const char* prmUserNameP, const char* prmPasswordP,
                              const char* prmDataSourceNameP, const char* prmDatabaseP)
{
    WQString text("DSN=");
    text += ConnectionValue(prmDataSourceNameP);
    text += ";UID=";
    text += ConnectionValue(prmUserNameP);
    text += ";PWD=";
    text += ConnectionValue(prmPasswordP);
    // Without a database the key is left out, so that the data source's own database is used: a
    // driver may read an empty value as a database of its own choice (PostgreSQL's: the user's name).
    if (prmDatabaseP != nullptr && *prmDatabaseP != '\0')
    {
        text += ";DATABASE=";
        text += ConnectionValue(prmDatabaseP);
    }
    return text;
}

OdbcHandles::~OdbcHandles()
{
    for (OdbcStatementHolder* holderP : statementsV)
    {
        holderP->handlesP = nullptr;
    }
    if (connection != SQL_NULL_HDBC)
    {
        (void)SQLFreeConnect(connection);
    }
    if (environment != SQL_NULL_HENV)
    {
        (void)SQLFreeEnv(environment);
    }
}

bool DatabaseConnection::OdbcBackendReady()
{
    return true;
}

bool DatabaseConnection::OdbcLoadLibrary()
{
    return true;
}

bool DatabaseConnection::OdbcUnloadLibrary()
{
    return true;
}

WQString DatabaseConnection::OdbcGetSystemTableName()
{
    // PostgreSQL selects without a table: there a plain select and the server date name none.
    return WQString(productName_ == SQL_PRODUCT_POSTGRESQL ? "" : "m_dummy");
}

bool DatabaseConnection::OdbcHasAutoIncrementIdentityFields()
{
    return false;
}

void DatabaseConnection::OdbcAllocateHandles()
{
    // A record left by an earlier, failed log-on is released first.
    if (handlesP_ != nullptr && !connected_)
    {
        OdbcDisconnect();
    }
    if (handlesP_ == nullptr)
    {
        handlesP_ = new OdbcHandles();
    }
}

void DatabaseConnection::OdbcDisconnect()
{
    OdbcHandles* handlesP = static_cast<OdbcHandles*>(handlesP_);
    if (handlesP == nullptr)
    {
        return;
    }
    if (connected_ && handlesP->connection != SQL_NULL_HDBC)
    {
        // Work that was never committed is dropped: a driver refuses to disconnect (25000) while a
        // transaction is open, and the session would live on with its locks.
        if (!autoCommit_)
        {
            (void)SQLTransact(handlesP->environment, handlesP->connection, SQL_ROLLBACK);
        }
        (void)SQLDisconnect(handlesP->connection);
    }
    // The handles of a log-on that failed are freed too, with the record.
    delete handlesP;
    handlesP_ = nullptr;
}

void DatabaseConnection::OdbcConnectBackend(const char* prmUserNameP, const char* prmPasswordP,
                                            const char* prmDataSourceNameP, const char* prmDatabaseP)
{
    WQASSERT(prmUserNameP != 0 && prmPasswordP != 0 && prmDataSourceNameP != 0);
    if (prmUserNameP == nullptr || prmPasswordP == nullptr || prmDataSourceNameP == nullptr)
    {
        return;
    }
    const char* databaseP = prmDatabaseP != nullptr ? prmDatabaseP : "";
    if (SQLTitleStopsLogOn())
    {
        return;
    }
    const ShownLogon shown = LogonAsShown(prmUserNameP, prmDataSourceNameP, databaseP);
    std::cout << CatalogueText(SQL_MSG_CONNECTING_ODBC, shown.database.c_str(), shown.dataSource.c_str(),
                               shown.userName.c_str())
              << std::flush;

    OdbcHandles* handlesP = static_cast<OdbcHandles*>(handlesP_);
    if (handlesP == nullptr)
    {
        OdbcAllocateHandles();
        handlesP = static_cast<OdbcHandles*>(handlesP_);
    }
    SetUpHandles(*handlesP);
    if (limits_.connectTimeoutSeconds > 0)
    {
        // A driver that does not know the attribute logs on without the limit.
        (void)SQLSetConnectAttr(
            handlesP->connection, SQL_ATTR_LOGIN_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(limits_.connectTimeoutSeconds)),
            SQL_IS_UINTEGER);
    }

    WQString connectionString =
        OdbcConnectionString(prmUserNameP, prmPasswordP, prmDataSourceNameP, databaseP);
    SQLCHAR outBuffer[ODBC_COMPLETED_CONNECTION_BYTES] = {};
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(handlesP->connection, nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                    static_cast<SQLSMALLINT>(connectionString.size()), outBuffer,
                                    ODBC_COMPLETED_CONNECTION_BYTES, &outLength, SQL_DRIVER_NOPROMPT);
    // The completed connection string carries the password: it is not kept.
    std::fill(std::begin(outBuffer), std::end(outBuffer), static_cast<SQLCHAR>(0));
    std::fill(connectionString.begin(), connectionString.end(), '\0');
    if (!OdbcAccepted(rc, OdbcAccept::SuccessWithInfo))
    {
        RaiseConnectFailure(this);
    }
    // The driver holds a session from here on: whatever fails next, the disconnect must end it.
    connected_ = true;

    userName_ = prmUserNameP;
    SQLCHAR dbmsName[ODBC_DBMS_NAME_BYTES] = {};
    SQLSMALLINT nameLength = 0;
    (void)SQLGetInfo(handlesP->connection, SQL_DBMS_NAME, dbmsName, sizeof(dbmsName), &nameLength);
    dbmsName[sizeof(dbmsName) - 1] = '\0';
    productName_ = reinterpret_cast<const char*>(dbmsName);
    productName_.ToUpper();
    std::cout << CatalogueText(SQL_MSG_CONNECTED) << std::endl;

    SetAutoCommit(false);
    (void)SQLTransact(handlesP->environment, handlesP->connection, SQL_COMMIT);
    (void)SQLSetConnectOption(handlesP->connection, SQL_TXN_ISOLATION, SQL_TXN_READ_COMMITTED);

    const WQString lockTimeoutText = LockTimeoutStatement(productName_, limits_.lockTimeoutSeconds);
    if (!lockTimeoutText.empty())
    {
        SQLStatement lockTimeout(this);
        lockTimeout << lockTimeoutText;
        lockTimeout.Execute();
        // PostgreSQL undoes a setting with the transaction it was made in: it is committed at once.
        if (productName_ == SQL_PRODUCT_POSTGRESQL)
        {
            (void)OdbcCheck(this, "SQLTransact", OdbcAccept::SuccessWithInfo,
                            SQLTransact(handlesP->environment, handlesP->connection, SQL_COMMIT),
                            WQString("Commit Error"));
            handlesP->workPending = false;
        }
    }
    RegisterLogin(prmUserNameP, prmPasswordP, prmDataSourceNameP, databaseP);
}

void DatabaseConnection::OdbcSetAutoCommit(bool prmAutoCommit)
{
    OdbcHandles* handlesP = static_cast<OdbcHandles*>(handlesP_);
    if (handlesP != nullptr)
    {
        (void)SQLSetConnectOption(handlesP->connection, SQL_AUTOCOMMIT,
                                  prmAutoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    }
    autoCommit_ = prmAutoCommit;
    WQASSERT(IsUsingAutoCommit() == prmAutoCommit);
}

namespace
{
// PostgreSQL: after a failed statement the transaction may be in the server's failed state (unless the
// driver rolled back to its savepoint of the statement), in which the server answers a COMMIT with a
// rollback and the driver reports success. A statement tells: the server refuses every one in that
// state (25P02). Then the transaction is rolled back and the commit raises.
void RefuseFailedPostgreSqlTransaction(DatabaseConnection* prmConnectionP, OdbcHandles& prmHandles)
{
    if (!prmHandles.lastStatementFailed || prmConnectionP->GetProductName() != SQL_PRODUCT_POSTGRESQL)
    {
        return;
    }
    try
    {
        SQLExceptionHookSilencer silence;
        // Part of the commit: a pending cancel neither refuses nor stops it.
        SQLCancelHeldOff commitPart(prmConnectionP);
        SQLStatement probe(prmConnectionP);
        probe << "SELECT 1";
        probe.Execute();
        return;
    }
    catch (const SQLException& e)
    {
        if (e.GetSqlState() != PG_IN_FAILED_TRANSACTION)
        {
            // Absorbed: the statement asks only whether the transaction failed. Any other failure (a
            // lost session) is for the commit itself to answer, and the caller to find out.
            return;
        }
        (void)SQLTransact(prmHandles.environment, prmHandles.connection, SQL_ROLLBACK);
        prmHandles.workPending = false;
        prmHandles.lastStatementFailed = false;
        SQLException failed("the transaction was rolled back instead of committed: a statement in it had "
                            "failed, and the server refused everything after it",
                            nullptr, e.GetNativeCode(), WQString("Commit Error"));
        failed.SetSqlState(e.GetSqlState());
        throw failed;
    }
}
} // namespace

bool DatabaseConnection::OdbcEndTransaction(bool prmCommit)
{
    if (autoCommit_)
    {
        return false;
    }
    OdbcHandles* handlesP = static_cast<OdbcHandles*>(handlesP_);
    if (prmCommit && handlesP != nullptr)
    {
        RefuseFailedPostgreSqlTransaction(this, *handlesP);
    }
    SQLRETURN rc = handlesP != nullptr ? SQLTransact(handlesP->environment, handlesP->connection,
                                                     prmCommit ? SQL_COMMIT : SQL_ROLLBACK)
                                       : SQL_INVALID_HANDLE;
    (void)OdbcCheck(this, "SQLTransact", OdbcAccept::SuccessWithInfo, rc,
                    WQString(prmCommit ? "Commit Error" : "Rollback Error"));
    handlesP->workPending = false;
    handlesP->lastStatementFailed = false;
    return true;
}

bool DatabaseConnection::OdbcCommit()
{
    return OdbcEndTransaction(true);
}

bool DatabaseConnection::OdbcRollback()
{
    return OdbcEndTransaction(false);
}

bool DatabaseConnection::OdbcCommitClosesCursors()
{
    OdbcHandles* handlesP = static_cast<OdbcHandles*>(handlesP_);
    SQLUSMALLINT behaviour = SQL_CB_DELETE;
    if (handlesP != nullptr)
    {
        (void)SQLGetInfo(handlesP->connection, SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof(behaviour),
                         nullptr);
    }
    return behaviour != SQL_CB_PRESERVE;
}

// ---- statement diagnostics

void SQLStatement::OdbcThrowError()
{
    OdbcRaiseStatementError(this, nullptr);
}

void SQLStatement::OdbcThrowErrorWithText(const WQString& prmText)
{
    OdbcDiagnostic diagnostic = OdbcReadError(databaseConnectionP, OdbcStatementHandle(this));
    OdbcNoteStatementOutcome(databaseConnectionP, true);
    throw OdbcDiagnosticException(diagnostic, prmText.c_str(), this, statementText_);
}

int SQLStatement::OdbcGetErrorCode()
{
    return OdbcReadError(databaseConnectionP, OdbcStatementHandle(this)).nativeCode;
}

// ---- isolation level of a transaction scope

bool SQLTransaction::OdbcSetIsolationLevel(int prmLevel)
{
    if (IsNested())
    {
        return false;
    }
    SQLUINTEGER wanted = ODBC_UNKNOWN_ISOLATION_LEVEL;
    switch (prmLevel)
    {
    case 1:
        wanted = SQL_TXN_READ_UNCOMMITTED;
        break;
    case 2:
        wanted = SQL_TXN_READ_COMMITTED;
        break;
    case 3:
        wanted = SQL_TXN_REPEATABLE_READ;
        break;
    case 4:
        wanted = SQL_TXN_SERIALIZABLE;
        break;
    default:
        break;
    }
    OdbcHandles* handlesP = OdbcHandlesOf(itsConnectP);
    SQLHDBC connection = handlesP != nullptr ? handlesP->connection : SQL_NULL_HDBC;
    // The driver writes 4 bytes; the buffer is 8 so that a wider write cannot harm.
    SQLULEN current = 0;
    // A failed read of the current level is not raised: the level is then set.
    if (OdbcAccepted(SQLGetConnectOption(connection, SQL_TXN_ISOLATION, &current),
                     OdbcAccept::SuccessWithInfo) &&
        static_cast<SQLUINTEGER>(current) == wanted)
    {
        return true;
    }
    // With information (SQLite's "option value changed") the level was still taken.
    (void)OdbcCheck(itsConnectP, "SQLSetConnectOption", OdbcAccept::SuccessWithInfo,
                    SQLSetConnectOption(connection, SQL_TXN_ISOLATION, wanted), WQString());
    return true;
}
