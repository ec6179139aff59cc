// Handles and helpers of the stand-in ODBC driver.
#ifndef STANDINODBC_H
#define STANDINODBC_H

#include "wqstandin.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace wqstandinodbc
{

struct Diag
{
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

enum class Kind
{
    Env,
    Dbc,
    Stmt
};

struct Handle
{
    explicit Handle(Kind prmKind) : kind(prmKind) {}
    virtual ~Handle() = default;
    Kind kind;
    std::vector<Diag> diags;

    void ClearDiags() { diags.clear(); }
    SQLRETURN Fail(const char* prmState, const std::string& prmMessage, SQLINTEGER prmNative = 0)
    {
        diags.push_back({prmState, prmNative, prmMessage});
        return SQL_ERROR;
    }
    SQLRETURN Fail(const wqstandin::Error& prmError)
    {
        diags.push_back({prmError.sqlState, prmError.native, prmError.what()});
        return SQL_ERROR;
    }
    SQLRETURN Info(const char* prmState, const std::string& prmMessage)
    {
        diags.push_back({prmState, 0, prmMessage});
        return SQL_SUCCESS_WITH_INFO;
    }
};

struct Stmt;

struct Env : Handle
{
    Env() : Handle(Kind::Env) {}
    SQLINTEGER version = SQL_OV_ODBC3;
    std::set<struct Dbc*> connections;
};

struct Dbc : Handle
{
    explicit Dbc(Env* prmEnv) : Handle(Kind::Dbc), env(prmEnv) {}
    Env* env;
    std::unique_ptr<wqstandin::Session> session;
    bool autoCommit = true;
    SQLUINTEGER isolation = SQL_TXN_READ_COMMITTED;
    bool refuseULong = false;
    std::string dsn;
    std::set<Stmt*> statements;

    // Closes the result sets of the connection's statements when the product's cursors do not
    // survive the end of a transaction.
    void EndTransaction(bool prmCommit);
};

struct ParamBinding
{
    SQLSMALLINT cType = SQL_C_DEFAULT;
    SQLSMALLINT sqlType = SQL_CHAR;
    SQLULEN columnSize = 0;
    SQLPOINTER buffer = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

struct ColumnBinding
{
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER buffer = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

struct Stmt : Handle
{
    explicit Stmt(Dbc* prmDbc) : Handle(Kind::Stmt), dbc(prmDbc) {}
    Dbc* dbc;
    std::unique_ptr<wqstandin::Statement> statement;
    bool hasResult = false;
    std::vector<wqstandin::Value> row; // last row of a one-row fetch, for SQLGetData
    bool haveRow = false;
    std::map<SQLUSMALLINT, SQLLEN> getDataOffset;
    std::map<SQLUSMALLINT, ParamBinding> params;
    std::map<SQLUSMALLINT, ColumnBinding> columns;
    SQLLEN rowCount = -1;
    // Whether an execution runs: SQLCancel, called from another thread, cancels only then.
    std::atomic<bool> executing{false};

    // Attributes.
    SQLULEN cursorType = SQL_CURSOR_FORWARD_ONLY;
    SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
    SQLULEN rowArraySize = 1; // SQLFetch
    SQLULEN rowsetSize = 1;   // SQLExtendedFetch
    SQLULEN rowBindType = SQL_BIND_BY_COLUMN;
    SQLULEN* rowsFetchedPtr = nullptr;
    SQLUSMALLINT* rowStatusPtr = nullptr;
    SQLLEN* rowBindOffsetPtr = nullptr;
    SQLULEN paramsetSize = 1;
    SQLULEN paramBindType = SQL_PARAM_BIND_BY_COLUMN;
    SQLULEN* paramsProcessedPtr = nullptr;
    SQLUSMALLINT* paramStatusPtr = nullptr;
    SQLLEN* paramBindOffsetPtr = nullptr;
    SQLULEN queryTimeout = 0, maxRows = 0, maxLength = 0, noScan = 0, retrieveData = 1, keysetSize = 0;

    void CloseCursor()
    {
        if (statement)
        {
            statement->CloseCursor();
        }
        hasResult = false;
        haveRow = false;
        getDataOffset.clear();
    }
};

// Writes one fetched value into an application buffer of the given C type. Returns SQL_SUCCESS,
// SQL_SUCCESS_WITH_INFO (text or bytes cut: 01004) or SQL_ERROR with a diagnostic on prmOwner.
SQLRETURN WriteValue(Handle& prmOwner, const wqstandin::Value& prmValue, SQLSMALLINT prmCType,
                     SQLPOINTER prmBuffer, SQLLEN prmBufferLength, SQLLEN* prmIndicator,
                     SQLLEN prmOffset = 0);
// Calls prmUse with a zero of the C++ type that holds a number of C type prmCType and answers true;
// answers false for a C type that is not a number. Reading and writing share this one table.
template <typename F> bool WithNumberType(SQLSMALLINT prmCType, F&& prmUse)
{
    switch (prmCType)
    {
    case SQL_C_SLONG:
    case SQL_C_LONG:
        prmUse(SQLINTEGER{});
        return true;
    case SQL_C_ULONG:
        prmUse(SQLUINTEGER{});
        return true;
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
        prmUse(SQLSMALLINT{});
        return true;
    case SQL_C_USHORT:
        prmUse(SQLUSMALLINT{});
        return true;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
        prmUse(SQLSCHAR{});
        return true;
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
        prmUse(SQLCHAR{});
        return true;
    case SQL_C_SBIGINT:
        prmUse(SQLBIGINT{});
        return true;
    case SQL_C_UBIGINT:
        prmUse(SQLUBIGINT{});
        return true;
    case SQL_C_DOUBLE:
        prmUse(SQLDOUBLE{});
        return true;
    case SQL_C_FLOAT:
        prmUse(SQLREAL{});
        return true;
    default:
        return false;
    }
}

// Whether the C type is one of the date, time and timestamp structures.
inline bool IsDateTimeType(SQLSMALLINT prmCType)
{
    switch (prmCType)
    {
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME:
        return true;
    default:
        return false;
    }
}

// Size of one element of a fixed-size C type, 0 for text and bytes.
SQLLEN FixedSize(SQLSMALLINT prmCType);
// An application's text argument: SQL_NTS reads to the terminating zero, a negative length is empty.
std::string Text(SQLCHAR* prmText, SQLINTEGER prmLength);
// Copies a text into an ODBC character buffer; answers SQL_SUCCESS_WITH_INFO when it was cut.
SQLRETURN CopyText(Handle& prmOwner, const std::string& prmText, SQLCHAR* prmBuffer, SQLLEN prmBufferLength,
                   SQLLEN* prmLength);

template <typename T> T* Cast(SQLHANDLE prmHandle, Kind prmKind)
{
    Handle* h = static_cast<Handle*>(prmHandle);
    return h && h->kind == prmKind ? static_cast<T*>(h) : nullptr;
}

// The end of an entry point that an exception reached (from a catch block): the exception becomes a
// diagnostic record of the handle, running out of memory HY001, since no exception may cross into
// the driver manager.
inline SQLRETURN EntryFailed(SQLHANDLE prmHandle) noexcept
{
    Handle* handleP = static_cast<Handle*>(prmHandle);
    try
    {
        try
        {
            throw;
        }
        catch (const wqstandin::Error& e)
        {
            return handleP != nullptr ? handleP->Fail(e) : SQL_ERROR;
        }
        catch (const std::bad_alloc&)
        {
            return handleP != nullptr ? handleP->Fail("HY001", "Memory allocation error") : SQL_ERROR;
        }
        catch (const std::exception& e)
        {
            return handleP != nullptr ? handleP->Fail("HY000", e.what()) : SQL_ERROR;
        }
    }
    catch (...)
    {
        // Not even the record could be made, or the exception is of no known kind.
    }
    return SQL_ERROR;
}

// The frame of every entry point on a connection or statement handle: a handle of another kind is
// refused, the diagnostics of the handle's last call are cleared, and an exception ends as
// EntryFailed makes it.
template <typename T, typename F>
SQLRETURN EntryFrame(SQLHANDLE prmHandle, Kind prmKind, F&& prmBody) noexcept
{
    try
    {
        T* handleP = Cast<T>(prmHandle, prmKind);
        if (!handleP)
        {
            return SQL_INVALID_HANDLE;
        }
        handleP->ClearDiags();
        return prmBody(handleP);
    }
    catch (...)
    {
        return EntryFailed(prmHandle);
    }
}

} // namespace wqstandinodbc

#endif
