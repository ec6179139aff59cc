// Handle allocation, environment attributes, diagnostics, transactions and value conversion.
#include "standinodbc.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

using namespace wqstandinodbc;

namespace wqstandinodbc
{

// Ends the open transaction on this connection and, for one product, the cursors that depend on
// it. With no session it returns quietly, so a caller that must report a closed connection has to
// test session first, as SQLEndTran does. An exception from Commit or Rollback leaves before the
// cursor loop, so the cursors stay as they were.
void Dbc::EndTransaction(bool prmCommit)
{
    if (!session)
    {
        return;
    }
    if (prmCommit)
    {
        session->Commit();
    }
    else
    {
        session->Rollback();
    }
    // SQL Server closes cursors at the end of a transaction; the other two keep them.
    if (session->GetProduct() == wqstandin::Product::SqlServer)
    {
        for (Stmt* s : statements)
        {
            s->CloseCursor();
        }
    }
}

// Gives the byte size of a C type whose size does not depend on the value. Zero means character,
// binary or unknown, and WriteValue then leaves the indicator for a later step to fill.
SQLLEN FixedSize(SQLSMALLINT prmCType)
{
    switch (prmCType)
    {
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_LONG:
        return 4;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
    case SQL_C_SHORT:
        return 2;
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_TINYINT:
    case SQL_C_BIT:
        return 1;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
        return 8;
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    default:
        return 0;
    }
}

// Builds a string from an ODBC text argument and its length. A null pointer gives an empty string.
std::string Text(SQLCHAR* prmText, SQLINTEGER prmLength)
{
    if (!prmText)
    {
        return "";
    }
    // SQL_NTS is itself a negative number, so it has to be tested before the clamp below, which
    // turns other negative lengths into an empty string.
    if (prmLength == SQL_NTS)
    {
        return reinterpret_cast<const char*>(prmText);
    }
    return std::string(reinterpret_cast<const char*>(prmText),
                       static_cast<size_t>(prmLength < 0 ? 0 : prmLength));
}

// Copies text into a caller's buffer, always terminated when there is room for at least one byte.
// The reported length is that of the whole text without the terminator, even when the copy is cut.
// For "HELLO" and a 4-byte buffer, room is 3, the buffer receives "HEL" plus the terminator, the
// length is 5 and the result is the 01004 truncation record.
SQLRETURN CopyText(Handle& prmOwner, const std::string& prmText, SQLCHAR* prmBuffer, SQLLEN prmBufferLength,
                   SQLLEN* prmLength)
{
    if (prmLength)
    {
        *prmLength = static_cast<SQLLEN>(prmText.size());
    }
    // Without a usable buffer nothing is written, but the length above is already set, so a caller
    // can ask for the size first. Empty text counts as success because nothing was lost.
    if (!prmBuffer || prmBufferLength <= 0)
    {
        return prmText.empty() ? SQL_SUCCESS : prmOwner.Info("01004", "String data, right truncated");
    }
    const size_t room = static_cast<size_t>(prmBufferLength) - 1;
    const size_t n = prmText.size() < room ? prmText.size() : room;
    std::memcpy(prmBuffer, prmText.data(), n);
    prmBuffer[n] = '\0';
    return n < prmText.size() ? prmOwner.Info("01004", "String data, right truncated") : SQL_SUCCESS;
}

namespace
{

// Text or bytes from prmOffset on (a later SQLGetData call on the same column).
SQLRETURN WriteBytes(Handle& prmOwner, const wqstandin::Value& prmValue, SQLSMALLINT prmCType,
                     SQLPOINTER prmBuffer, SQLLEN prmBufferLength, SQLLEN* prmIndicator, SQLLEN prmOffset)
{
    std::string bytes = prmValue.AsText();
    // Drops the part already delivered, so the length reported is what remains: 10 bytes at offset
    // 4 leave 6. An offset at or past the end gives an empty value rather than letting substr
    // throw.
    if (prmOffset > 0)
    {
        bytes =
            prmOffset < static_cast<SQLLEN>(bytes.size()) ? bytes.substr(static_cast<size_t>(prmOffset)) : "";
    }
    if (prmCType == SQL_C_CHAR)
    {
        return CopyText(prmOwner, bytes, static_cast<SQLCHAR*>(prmBuffer), prmBufferLength, prmIndicator);
    }
    if (prmIndicator)
    {
        *prmIndicator = static_cast<SQLLEN>(bytes.size());
    }
    // Binary data gets no terminator, so the whole buffer is usable, unlike in CopyText, which
    // keeps one byte back.
    const size_t room = prmBufferLength > 0 ? static_cast<size_t>(prmBufferLength) : 0;
    const size_t n = bytes.size() < room ? bytes.size() : room;
    if (prmBuffer && n)
    {
        std::memcpy(prmBuffer, bytes.data(), n);
    }
    return n < bytes.size() ? prmOwner.Info("01004", "String data, right truncated") : SQL_SUCCESS;
}

// A number into the C type's variable, cut to its size as a cast cuts it.
bool WriteNumber(const wqstandin::Value& prmValue, SQLSMALLINT prmCType, SQLPOINTER prmBuffer)
{
    // WithNumberType calls the lambda with a zero whose only use is to carry the target type T.
    // With an 8-bit unsigned T, 300 is stored as 44. A false result makes WriteValue report an
    // unsupported buffer type.
    return WithNumberType(prmCType,
                          [&](auto prmZero)
                          {
                              using T = decltype(prmZero);
                              if constexpr (std::is_floating_point<T>::value)
                              {
                                  *static_cast<T*>(prmBuffer) = static_cast<T>(prmValue.AsDouble());
                              }
                              else
                              {
                                  *static_cast<T*>(prmBuffer) = static_cast<T>(prmValue.AsInt());
                              }
                          });
}

// A date and time value into a date, time or timestamp structure.
SQLRETURN WriteDateTime(Handle& prmOwner, const wqstandin::Value& prmValue, SQLSMALLINT prmCType,
                        SQLPOINTER prmBuffer)
{
    wqstandin::DateTime d;
    // Parsing works on the text form of the value and comes before any write, so a value that
    // cannot be read as a date leaves the caller's structure untouched.
    if (!wqstandin::ParseDateTime(prmValue.AsText(), d))
    {
        return prmOwner.Fail("22018", "Invalid character value for the conversion to the parameter's type");
    }
    if (prmCType == SQL_C_TIMESTAMP || prmCType == SQL_C_TYPE_TIMESTAMP)
    {
        SQL_TIMESTAMP_STRUCT* ts = static_cast<SQL_TIMESTAMP_STRUCT*>(prmBuffer);
        ts->year = static_cast<SQLSMALLINT>(d.year);
        ts->month = static_cast<SQLUSMALLINT>(d.month);
        ts->day = static_cast<SQLUSMALLINT>(d.day);
        ts->hour = static_cast<SQLUSMALLINT>(d.hour);
        ts->minute = static_cast<SQLUSMALLINT>(d.minute);
        ts->second = static_cast<SQLUSMALLINT>(d.second);
        // Set explicitly because the structure is the caller's memory and may hold anything
        // beforehand.
        ts->fraction = 0;
    }
    else if (prmCType == SQL_C_DATE || prmCType == SQL_C_TYPE_DATE)
    {
        SQL_DATE_STRUCT* ds = static_cast<SQL_DATE_STRUCT*>(prmBuffer);
        ds->year = static_cast<SQLSMALLINT>(d.year);
        ds->month = static_cast<SQLUSMALLINT>(d.month);
        ds->day = static_cast<SQLUSMALLINT>(d.day);
    }
    else
    {
        // Whatever is neither a timestamp nor a date lands here as a time, so callers must filter
        // the type first, as WriteValue does with IsDateTimeType.
        SQL_TIME_STRUCT* t = static_cast<SQL_TIME_STRUCT*>(prmBuffer);
        t->hour = static_cast<SQLUSMALLINT>(d.hour);
        t->minute = static_cast<SQLUSMALLINT>(d.minute);
        t->second = static_cast<SQLUSMALLINT>(d.second);
    }
    return SQL_SUCCESS;
}

} // namespace

// Converts one value into the application's variable, choosing the writer by C type. prmOffset
// matters for text and bytes only; numbers and dates are written whole each time. For those
// fixed-size types the buffer length is not consulted, so prmBuffer must point to a full variable
// of the type.
SQLRETURN WriteValue(Handle& prmOwner, const wqstandin::Value& prmValue, SQLSMALLINT prmCType,
                     SQLPOINTER prmBuffer, SQLLEN prmBufferLength, SQLLEN* prmIndicator, SQLLEN prmOffset)
{
    // Null is settled before any conversion because the indicator is the only place to report it.
    // The data buffer is not touched.
    if (prmValue.IsNull())
    {
        if (!prmIndicator)
        {
            return prmOwner.Fail("22002", "Indicator variable required but not supplied");
        }
        *prmIndicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    // The default type must be resolved before FixedSize and the branches below, which know only
    // concrete types. A blob goes out as bytes and everything else as text.
    if (prmCType == SQL_C_DEFAULT)
    {
        prmCType = prmValue.type == wqstandin::ValueType::Blob ? SQL_C_BINARY : SQL_C_CHAR;
    }
    const SQLLEN fixed = FixedSize(prmCType);
    if (fixed > 0 && prmIndicator)
    {
        *prmIndicator = fixed;
    }
    if (prmCType == SQL_C_CHAR || prmCType == SQL_C_BINARY)
    {
        return WriteBytes(prmOwner, prmValue, prmCType, prmBuffer, prmBufferLength, prmIndicator, prmOffset);
    }
    if (IsDateTimeType(prmCType))
    {
        return WriteDateTime(prmOwner, prmValue, prmCType, prmBuffer);
    }
    if (WriteNumber(prmValue, prmCType, prmBuffer))
    {
        return SQL_SUCCESS;
    }
    return prmOwner.Fail("HY003", "Invalid application buffer type");
}

} // namespace wqstandinodbc

// The application fills and reads this structure by its own binary layout, so the size has to
// agree: six 2-byte fields make 12, and the 4-byte fraction brings it to 16.
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "TIMESTAMP_STRUCT is 16 bytes");
static_assert(sizeof(SQLLEN) == 8, "64-bit lengths and indicators");

extern "C"
{

    // Creates an environment, connection or statement and enters it in its parent's set, which the
    // free and transaction calls later rely on. The try block around the whole body keeps C++
    // exceptions from crossing the C interface.
    SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle)
    try
    {
        if (!OutputHandle)
        {
            return SQL_ERROR;
        }
        // A handle is owned here until it is entered with its parent, so that running out of memory
        // in between loses nothing.
        switch (HandleType)
        {
        case SQL_HANDLE_ENV:
            *OutputHandle = new Env();
            return SQL_SUCCESS;
        case SQL_HANDLE_DBC:
        {
            Env* env = Cast<Env>(InputHandle, Kind::Env);
            if (!env)
            {
                // There is no valid handle to hold a diagnostic record, so the return code is all
                // the caller gets. The other entry points that use Cast follow the same pattern.
                return SQL_INVALID_HANDLE;
            }
            std::unique_ptr<Dbc> dbc(new Dbc(env));
            env->connections.insert(dbc.get());
            *OutputHandle = dbc.release();
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT:
        {
            Dbc* dbc = Cast<Dbc>(InputHandle, Kind::Dbc);
            if (!dbc)
            {
                return SQL_INVALID_HANDLE;
            }
            // A statement needs an open session, so the connection must be made before this call.
            // The error is recorded on the connection because no statement exists yet.
            if (!dbc->session)
            {
                return dbc->Fail("08003", "Connection not open");
            }
            std::unique_ptr<Stmt> stmt(new Stmt(dbc));
            dbc->statements.insert(stmt.get());
            *OutputHandle = stmt.release();
            return SQL_SUCCESS;
        }
        default:
            return SQL_ERROR;
        }
    }
    catch (...)
    {
        return EntryFailed(InputHandle);
    }

    SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
    try
    {
        switch (HandleType)
        {
        case SQL_HANDLE_ENV:
        {
            Env* env = Cast<Env>(Handle, Kind::Env);
            if (!env)
            {
                return SQL_INVALID_HANDLE;
            }
            // Connections keep a pointer to their environment, so it may go only after the last of
            // them has been freed. Statements are treated differently: freeing a connection frees
            // them too.
            if (!env->connections.empty())
            {
                return env->Fail("HY010", "Function sequence error");
            }
            delete env;
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_DBC:
        {
            Dbc* dbc = Cast<Dbc>(Handle, Kind::Dbc);
            if (!dbc)
            {
                return SQL_INVALID_HANDLE;
            }
            // The set is walked while its members are deleted, so a Stmt destructor must not
            // remove itself from it; that would invalidate the iterator. The stale pointers
            // disappear with the connection just below.
            for (Stmt* s : dbc->statements)
            {
                delete s;
            }
            // Leaves the environment's set before deletion, since the line reads dbc->env and the
            // environment must not keep a dead pointer. Statements are removed from their
            // connection in the same order.
            dbc->env->connections.erase(dbc);
            delete dbc;
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT:
        {
            Stmt* stmt = Cast<Stmt>(Handle, Kind::Stmt);
            if (!stmt)
            {
                return SQL_INVALID_HANDLE;
            }
            stmt->dbc->statements.erase(stmt);
            delete stmt;
            return SQL_SUCCESS;
        }
        default:
            return SQL_ERROR;
        }
    }
    catch (...)
    {
        return EntryFailed(Handle);
    }

    SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER)
    try
    {
        Env* env = Cast<Env>(EnvironmentHandle, Kind::Env);
        if (!env)
        {
            return SQL_INVALID_HANDLE;
        }
        env->ClearDiags();
        switch (Attribute)
        {
        case SQL_ATTR_ODBC_VERSION:
            // The attribute passes an integer in the pointer argument itself. It goes through the
            // pointer-wide SQLLEN first and is then narrowed; Value is never dereferenced.
            env->version = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(Value));
            return SQL_SUCCESS;
        // These are accepted but not stored, so setting them does not stop an application.
        case SQL_ATTR_CONNECTION_POOLING:
        case SQL_ATTR_CP_MATCH:
        case SQL_ATTR_OUTPUT_NTS:
            return SQL_SUCCESS;
        default:
            return env->Fail("HY092", "Invalid attribute/option identifier");
        }
    }
    catch (...)
    {
        return EntryFailed(EnvironmentHandle);
    }

    SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER, SQLINTEGER* StringLength)
    try
    {
        Env* env = Cast<Env>(EnvironmentHandle, Kind::Env);
        if (!env)
        {
            return SQL_INVALID_HANDLE;
        }
        SQLINTEGER answer = 0;
        switch (Attribute)
        {
        case SQL_ATTR_ODBC_VERSION:
            answer = env->version;
            break;
        case SQL_ATTR_OUTPUT_NTS:
            answer = SQL_TRUE;
            break;
        default:
            return env->Fail("HY092", "Invalid attribute/option identifier");
        }
        if (Value)
        {
            *static_cast<SQLINTEGER*>(Value) = answer;
        }
        if (StringLength)
        {
            *StringLength = sizeof answer;
        }
        return SQL_SUCCESS;
    }
    catch (...)
    {
        return EntryFailed(EnvironmentHandle);
    }

    // Commits or rolls back one connection, or each open connection of an environment in turn. The
    // parameter named Handle hides the class of that name, which is why the class is written with
    // its namespace here.
    SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType)
    try
    {
        std::vector<Dbc*> targets;
        wqstandinodbc::Handle* owner = nullptr;
        if (HandleType == SQL_HANDLE_ENV)
        {
            Env* env = Cast<Env>(Handle, Kind::Env);
            if (!env)
            {
                return SQL_INVALID_HANDLE;
            }
            owner = env;
            targets.assign(env->connections.begin(), env->connections.end());
        }
        else if (HandleType == SQL_HANDLE_DBC)
        {
            Dbc* dbc = Cast<Dbc>(Handle, Kind::Dbc);
            if (!dbc)
            {
                return SQL_INVALID_HANDLE;
            }
            owner = dbc;
            targets.push_back(dbc);
        }
        else
        {
            return SQL_ERROR;
        }
        owner->ClearDiags();
        // The operation code is checked before any connection is touched, so a bad code changes no
        // transaction.
        if (CompletionType != SQL_COMMIT && CompletionType != SQL_ROLLBACK)
        {
            return owner->Fail("HY012", "Invalid transaction operation code");
        }
        for (Dbc* dbc : targets)
        {
            if (!dbc->session)
            {
                // A closed connection is an error when it was named directly, but under an
                // environment it simply has nothing to end and is passed over.
                if (HandleType == SQL_HANDLE_DBC)
                {
                    return dbc->Fail("08003", "Connection not open");
                }
                continue;
            }
            try
            {
                dbc->EndTransaction(CompletionType == SQL_COMMIT);
            }
            catch (const wqstandin::Error& e)
            {
                // The work stops at the first failure and is not undone: if the second of three
                // connections fails, the first has already been ended and the third is untouched.
                // The error is recorded on the failing connection and also on the environment,
                // where the caller will look; the comparison avoids recording it twice.
                dbc->Fail(e);
                if (owner != dbc)
                {
                    owner->Fail(e);
                }
                return SQL_ERROR;
            }
        }
        return SQL_SUCCESS;
    }
    catch (...)
    {
        return EntryFailed(Handle);
    }

    // Reads one diagnostic record by its number, counted from 1. Existing records are not cleared,
    // so an application can ask for 1, 2, 3 and so on until SQL_NO_DATA.
    SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                    SQLCHAR* Sqlstate, SQLINTEGER* NativeError, SQLCHAR* MessageText,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* TextLength)
    try
    {
        (void)HandleType;
        wqstandinodbc::Handle* h = static_cast<wqstandinodbc::Handle*>(Handle);
        if (!h)
        {
            return SQL_INVALID_HANDLE;
        }
        if (RecNumber < 1)
        {
            return SQL_ERROR;
        }
        if (static_cast<size_t>(RecNumber) > h->diags.size())
        {
            return SQL_NO_DATA;
        }
        // Taken as a copy because CopyText may add a truncation record to the same list, which
        // could move the elements while a reference was in use.
        const Diag d = h->diags[static_cast<size_t>(RecNumber) - 1];
        if (Sqlstate)
        {
            // Writes exactly five characters and a terminator, padding a shorter state with
            // blanks, so the caller's buffer must hold 6 bytes.
            std::snprintf(reinterpret_cast<char*>(Sqlstate), 6, "%-5.5s", d.state.c_str());
        }
        if (NativeError)
        {
            *NativeError = d.native;
        }
        SQLLEN length = 0;
        const SQLRETURN rc = CopyText(*h, d.message, MessageText, BufferLength, &length);
        if (rc == SQL_SUCCESS_WITH_INFO)
        {
            // Relies on the truncation record being the last one. If it stayed, each cut read
            // would lengthen the list, and a loop with a small buffer might never reach
            // SQL_NO_DATA.
            h->diags.pop_back(); // the cut is reported by the return code alone
        }
        if (TextLength)
        {
            *TextLength = static_cast<SQLSMALLINT>(length);
        }
        return rc;
    }
    catch (...)
    {
        return EntryFailed(Handle);
    }

    SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                      SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo,
                                      SQLSMALLINT BufferLength, SQLSMALLINT* StringLength)
    try
    {
        wqstandinodbc::Handle* h = static_cast<wqstandinodbc::Handle*>(Handle);
        if (!h)
        {
            return SQL_INVALID_HANDLE;
        }
        // Record 0 is the header, which describes the whole list rather than one entry. Row count
        // is answered for statement handles only, since the cast to Stmt depends on it.
        if (RecNumber == 0)
        {
            if (DiagIdentifier == SQL_DIAG_NUMBER)
            {
                if (DiagInfo)
                {
                    *static_cast<SQLINTEGER*>(DiagInfo) = static_cast<SQLINTEGER>(h->diags.size());
                }
                return SQL_SUCCESS;
            }
            if (DiagIdentifier == SQL_DIAG_ROW_COUNT && HandleType == SQL_HANDLE_STMT)
            {
                if (DiagInfo)
                {
                    *static_cast<SQLLEN*>(DiagInfo) = static_cast<Stmt*>(h)->rowCount;
                }
                return SQL_SUCCESS;
            }
            return SQL_ERROR;
        }
        if (RecNumber < 0 || static_cast<size_t>(RecNumber) > h->diags.size())
        {
            return SQL_NO_DATA;
        }
        const Diag d = h->diags[static_cast<size_t>(RecNumber) - 1];
        SQLLEN length = 0;
        SQLRETURN rc = SQL_SUCCESS;
        switch (DiagIdentifier)
        {
        // An integer field, so it returns at once and skips the text length handling after the
        // switch.
        case SQL_DIAG_NATIVE:
            if (DiagInfo)
            {
                *static_cast<SQLINTEGER*>(DiagInfo) = d.native;
            }
            return SQL_SUCCESS;
        case SQL_DIAG_SQLSTATE:
            rc = CopyText(*h, d.state, static_cast<SQLCHAR*>(DiagInfo), BufferLength, &length);
            break;
        case SQL_DIAG_MESSAGE_TEXT:
            rc = CopyText(*h, d.message, static_cast<SQLCHAR*>(DiagInfo), BufferLength, &length);
            break;
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
            // rfind with position 0 tests only the start of the string. State IM001 gives "ODBC
            // 3.0", while HY010 gives "ISO 9075".
            rc = CopyText(*h, d.state.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075",
                          static_cast<SQLCHAR*>(DiagInfo), BufferLength, &length);
            break;
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            rc = CopyText(*h, "", static_cast<SQLCHAR*>(DiagInfo), BufferLength, &length);
            break;
        default:
            return SQL_ERROR;
        }
        if (rc == SQL_SUCCESS_WITH_INFO)
        {
            // Removes the record CopyText has just added, so that reading a field leaves the list
            // as it was, as in SQLGetDiagRec.
            h->diags.pop_back();
        }
        if (StringLength)
        {
            *StringLength = static_cast<SQLSMALLINT>(length);
        }
        return rc;
    }
    catch (...)
    {
        return EntryFailed(Handle);
    }

} // extern "C"
