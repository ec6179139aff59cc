// Statements: attributes, preparation and execution, parameters, columns and fetching.
// About 750 lines, as wide as ODBC's statement interface: one entry point per statement function, each
// inside the one entry frame, and the conversions of parameters they share.
#include "standinodbc.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

using namespace wqstandinodbc;

namespace
{

// Address of element prmRow of a bound buffer, column-wise (element size) or row-wise (bind type).
char* Element(SQLPOINTER prmBase, SQLLEN* prmOffsetPtr, SQLULEN prmBindType, SQLLEN prmElementSize,
              SQLULEN prmRow)
{
    if (!prmBase)
    {
        return nullptr;
    }
    char* base = static_cast<char*>(prmBase) + (prmOffsetPtr ? *prmOffsetPtr : 0);
    const SQLULEN stride = prmBindType > 0 ? prmBindType : static_cast<SQLULEN>(prmElementSize);
    return base + stride * prmRow;
}

SQLLEN* Indicator(SQLLEN* prmBase, SQLLEN* prmOffsetPtr, SQLULEN prmBindType, SQLULEN prmRow)
{
    if (!prmBase)
    {
        return nullptr;
    }
    char* base = reinterpret_cast<char*>(prmBase) + (prmOffsetPtr ? *prmOffsetPtr : 0);
    const SQLULEN stride = prmBindType > 0 ? prmBindType : sizeof(SQLLEN);
    return reinterpret_cast<SQLLEN*>(base + stride * prmRow);
}

SQLSMALLINT DefaultCType(SQLSMALLINT prmSqlType)
{
    switch (prmSqlType)
    {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT:
        return SQL_C_SLONG;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_REAL:
        return SQL_C_DOUBLE;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    default:
        return SQL_C_CHAR;
    }
}

std::string Two(int prmValue)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", prmValue);
    return buf;
}

// Text or bytes of a parameter: the indicator's length, else the whole buffer for bytes and the
// text up to its terminator (within the buffer) for text.
wqstandin::Value ReadBytes(const ParamBinding& prmBinding, SQLSMALLINT prmCType, const char* prmData,
                           const SQLLEN* prmIndicator)
{
    size_t length;
    if (prmIndicator && *prmIndicator >= 0)
    {
        length = static_cast<size_t>(*prmIndicator);
    }
    else if (prmCType == SQL_C_BINARY)
    {
        length = static_cast<size_t>(prmBinding.bufferLength > 0 ? prmBinding.bufferLength : 0);
    }
    else
    {
        length = prmBinding.bufferLength > 0 ? strnlen(prmData, static_cast<size_t>(prmBinding.bufferLength))
                                             : std::strlen(prmData);
    }
    return prmCType == SQL_C_CHAR ? wqstandin::Value::Text(std::string(prmData, length))
                                  : wqstandin::Value::Blob(std::string(prmData, length));
}

// A number parameter; false for a C type that is not a number.
bool ReadNumber(SQLSMALLINT prmCType, const char* prmData, wqstandin::Value& prmOut)
{
    return WithNumberType(prmCType,
                          [&](auto prmZero)
                          {
                              using T = decltype(prmZero);
                              const T number = *reinterpret_cast<const T*>(prmData);
                              if constexpr (std::is_floating_point<T>::value)
                              {
                                  prmOut = wqstandin::Value::Double(number);
                              }
                              else
                              {
                                  prmOut = wqstandin::Value::Int(static_cast<std::int64_t>(number));
                              }
                          });
}

// A date, time or timestamp structure as the engine's text of it.
wqstandin::Value ReadDateTime(SQLSMALLINT prmCType, const char* prmData)
{
    if (prmCType == SQL_C_TIMESTAMP || prmCType == SQL_C_TYPE_TIMESTAMP)
    {
        const SQL_TIMESTAMP_STRUCT* ts = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(prmData);
        wqstandin::DateTime d{ts->year, ts->month, ts->day, ts->hour, ts->minute, ts->second};
        return wqstandin::Value::Text(wqstandin::FormatDateTime(d));
    }
    if (prmCType == SQL_C_DATE || prmCType == SQL_C_TYPE_DATE)
    {
        const SQL_DATE_STRUCT* ds = reinterpret_cast<const SQL_DATE_STRUCT*>(prmData);
        return wqstandin::Value::Text(std::to_string(ds->year) + "-" + Two(ds->month) + "-" + Two(ds->day));
    }
    const SQL_TIME_STRUCT* t = reinterpret_cast<const SQL_TIME_STRUCT*>(prmData);
    return wqstandin::Value::Text(Two(t->hour) + ":" + Two(t->minute) + ":" + Two(t->second));
}

// The value of parameter binding prmBinding for parameter set prmRow; false for a C type that cannot
// be read.
bool ReadParam(Stmt& prmStmt, const ParamBinding& prmBinding, SQLULEN prmRow, wqstandin::Value& prmOut)
{
    const SQLSMALLINT cType =
        prmBinding.cType == SQL_C_DEFAULT ? DefaultCType(prmBinding.sqlType) : prmBinding.cType;
    const SQLLEN fixed = FixedSize(cType);
    const SQLLEN element = fixed > 0 ? fixed : prmBinding.bufferLength;
    const char* p =
        Element(prmBinding.buffer, prmStmt.paramBindOffsetPtr, prmStmt.paramBindType, element, prmRow);
    const SQLLEN* ind =
        Indicator(prmBinding.indicator, prmStmt.paramBindOffsetPtr, prmStmt.paramBindType, prmRow);
    if ((ind && *ind == SQL_NULL_DATA) || !p)
    {
        prmOut = wqstandin::Value::Null();
        return true;
    }
    if (cType == SQL_C_CHAR || cType == SQL_C_BINARY)
    {
        prmOut = ReadBytes(prmBinding, cType, p, ind);
        return true;
    }
    if (IsDateTimeType(cType))
    {
        prmOut = ReadDateTime(cType, p);
        return true;
    }
    return ReadNumber(cType, p, prmOut);
}

SQLRETURN Execute(Stmt* prmStmt)
{
    wqstandin::Statement& st = *prmStmt->statement;
    prmStmt->CloseCursor();
    prmStmt->rowCount = -1;
    const int needed = st.ParameterCount();
    for (int p = 1; p <= needed; ++p)
    {
        if (prmStmt->params.find(static_cast<SQLUSMALLINT>(p)) == prmStmt->params.end())
        {
            return prmStmt->Fail("07002", "COUNT field incorrect");
        }
    }
    const SQLULEN sets = prmStmt->paramsetSize > 0 ? prmStmt->paramsetSize : 1;
    SQLLEN total = 0;
    bool counted = false;
    for (SQLULEN row = 0; row < sets; ++row)
    {
        for (const auto& b : prmStmt->params)
        {
            wqstandin::Value v;
            if (!ReadParam(*prmStmt, b.second, row, v))
            {
                return prmStmt->Fail("HY003", "Invalid application buffer type");
            }
            st.Bind(b.first, v);
        }
        try
        {
            prmStmt->executing.store(true);
            st.Execute();
            prmStmt->executing.store(false);
        }
        catch (const wqstandin::Error& e)
        {
            prmStmt->executing.store(false);
            if (prmStmt->paramStatusPtr)
            {
                prmStmt->paramStatusPtr[row] = SQL_PARAM_ERROR;
            }
            if (prmStmt->paramsProcessedPtr)
            {
                *prmStmt->paramsProcessedPtr = row + 1;
            }
            return prmStmt->Fail(e);
        }
        if (prmStmt->paramStatusPtr)
        {
            prmStmt->paramStatusPtr[row] = SQL_PARAM_SUCCESS;
        }
        if (prmStmt->paramsProcessedPtr)
        {
            *prmStmt->paramsProcessedPtr = row + 1;
        }
        if (st.RowsAffected() >= 0)
        {
            total += static_cast<SQLLEN>(st.RowsAffected());
            counted = true;
        }
    }
    prmStmt->rowCount = counted ? total : -1;
    prmStmt->hasResult = !st.Columns().empty();
    // A searched UPDATE or DELETE that touches no row answers "no data".
    if (st.IsSearchedWrite() && counted && total == 0)
    {
        return SQL_NO_DATA;
    }
    return SQL_SUCCESS;
}

SQLRETURN FetchRows(Stmt* prmStmt, SQLULEN prmRows, SQLULEN* prmFetched, SQLUSMALLINT* prmStatus)
{
    if (!prmStmt->statement || !prmStmt->hasResult)
    {
        return prmStmt->Fail("24000", "Invalid cursor state");
    }
    if (prmRows == 0)
    {
        prmRows = 1;
    }
    SQLRETURN result = SQL_SUCCESS;
    SQLULEN fetched = 0;
    std::vector<wqstandin::Value> row;
    prmStmt->haveRow = false;
    prmStmt->getDataOffset.clear();
    for (; fetched < prmRows; ++fetched)
    {
        try
        {
            if (!prmStmt->statement->Fetch(row))
            {
                break;
            }
        }
        catch (const wqstandin::Error& e)
        {
            return prmStmt->Fail(e);
        }
        for (const auto& c : prmStmt->columns)
        {
            if (c.first < 1 || c.first > row.size())
            {
                return prmStmt->Fail("07009", "Invalid descriptor index");
            }
            const SQLLEN fixed = FixedSize(c.second.cType);
            char* target = Element(c.second.buffer, prmStmt->rowBindOffsetPtr, prmStmt->rowBindType,
                                   fixed > 0 ? fixed : c.second.bufferLength, fetched);
            SQLLEN* ind =
                Indicator(c.second.indicator, prmStmt->rowBindOffsetPtr, prmStmt->rowBindType, fetched);
            const SQLRETURN rc =
                WriteValue(*prmStmt, row[c.first - 1], c.second.cType, target, c.second.bufferLength, ind);
            if (rc == SQL_ERROR)
            {
                return rc;
            }
            if (rc == SQL_SUCCESS_WITH_INFO)
            {
                result = rc;
            }
        }
        if (prmStatus)
        {
            prmStatus[fetched] = SQL_ROW_SUCCESS;
        }
        prmStmt->row = row;
        prmStmt->haveRow = true;
    }
    for (SQLULEN i = fetched; prmStatus && i < prmRows; ++i)
    {
        prmStatus[i] = SQL_ROW_NOROW;
    }
    if (prmFetched)
    {
        *prmFetched = fetched;
    }
    if (prmRows > 1)
    {
        prmStmt->haveRow = false; // SQLGetData works on one-row fetches only
    }
    return fetched == 0 ? SQL_NO_DATA : result;
}

SQLSMALLINT SqlTypeOf(const std::string& prmDeclared)
{
    std::string t;
    for (char c : prmDeclared)
    {
        t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (t.find("INT") != std::string::npos)
    {
        return SQL_INTEGER;
    }
    if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos)
    {
        return SQL_VARCHAR;
    }
    if (t.find("DATE") != std::string::npos || t.find("TIME") != std::string::npos)
    {
        return SQL_TYPE_TIMESTAMP;
    }
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos || t.find("NUM") != std::string::npos ||
        t.find("DEC") != std::string::npos)
    {
        return SQL_DOUBLE;
    }
    if (t.find("BLOB") != std::string::npos || t.find("BINARY") != std::string::npos ||
        t.find("RAW") != std::string::npos || t.find("BYTE") != std::string::npos)
    {
        return SQL_LONGVARBINARY;
    }
    return SQL_VARCHAR;
}

SQLRETURN Prepare(Stmt* prmStmt, const std::string& prmText)
{
    prmStmt->CloseCursor();
    try
    {
        prmStmt->statement = prmStmt->dbc->session->Prepare(prmText);
    }
    catch (const wqstandin::Error& e)
    {
        return prmStmt->Fail(e);
    }
    return SQL_SUCCESS;
}

// The statement attributes that are plain numbers, each kept in its member of the statement.
struct NumberAttribute
{
    SQLINTEGER attribute;
    SQLULEN Stmt::*member;
};

const NumberAttribute kNumberAttributes[] = {
    {SQL_ATTR_CURSOR_TYPE, &Stmt::cursorType},
    {SQL_ATTR_CONCURRENCY, &Stmt::concurrency},
    {SQL_ATTR_ROW_ARRAY_SIZE, &Stmt::rowArraySize},
    {SQL_ROWSET_SIZE, &Stmt::rowsetSize},
    {SQL_ATTR_ROW_BIND_TYPE, &Stmt::rowBindType},
    {SQL_ATTR_PARAMSET_SIZE, &Stmt::paramsetSize},
    {SQL_ATTR_PARAM_BIND_TYPE, &Stmt::paramBindType},
    {SQL_ATTR_QUERY_TIMEOUT, &Stmt::queryTimeout},
    {SQL_ATTR_MAX_ROWS, &Stmt::maxRows},
    {SQL_ATTR_MAX_LENGTH, &Stmt::maxLength},
    {SQL_ATTR_NOSCAN, &Stmt::noScan},
    {SQL_ATTR_RETRIEVE_DATA, &Stmt::retrieveData},
    {SQL_ATTR_KEYSET_SIZE, &Stmt::keysetSize},
};

// The member that keeps a number attribute; null for an attribute that is not one.
SQLULEN* NumberAttributeOf(Stmt& prmStmt, SQLINTEGER prmAttribute)
{
    for (const NumberAttribute& a : kNumberAttributes)
    {
        if (a.attribute == prmAttribute)
        {
            return &(prmStmt.*a.member);
        }
    }
    return nullptr;
}

} // namespace

extern "C"
{

    SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    const SQLULEN n = reinterpret_cast<SQLULEN>(Value);
                                    if (SQLULEN* number = NumberAttributeOf(*s, Attribute))
                                    {
                                        *number = n;
                                        return SQL_SUCCESS;
                                    }
                                    switch (Attribute)
                                    {
                                    case SQL_ATTR_ROWS_FETCHED_PTR:
                                        s->rowsFetchedPtr = static_cast<SQLULEN*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_ROW_STATUS_PTR:
                                        s->rowStatusPtr = static_cast<SQLUSMALLINT*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
                                        s->rowBindOffsetPtr = static_cast<SQLLEN*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_PARAMS_PROCESSED_PTR:
                                        s->paramsProcessedPtr = static_cast<SQLULEN*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_PARAM_STATUS_PTR:
                                        s->paramStatusPtr = static_cast<SQLUSMALLINT*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
                                        s->paramBindOffsetPtr = static_cast<SQLLEN*>(Value);
                                        return SQL_SUCCESS;
                                    case SQL_ATTR_USE_BOOKMARKS:
                                    case SQL_ATTR_ASYNC_ENABLE:
                                    case SQL_ATTR_CURSOR_SCROLLABLE:
                                    case SQL_ATTR_CURSOR_SENSITIVITY:
                                    case SQL_ATTR_ENABLE_AUTO_IPD:
                                    case SQL_ATTR_SIMULATE_CURSOR:
                                        return n == 0 ? SQL_SUCCESS
                                                      : s->Info("01S02", "Option value changed");
                                    default:
                                        return s->Fail("HY092", "Invalid attribute/option identifier");
                                    }
                                });
    }

    SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER, SQLINTEGER* StringLength)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    // Bookmarks and asynchronous execution are never on.
                                    const SQLULEN* number = NumberAttributeOf(*s, Attribute);
                                    if (!number && Attribute != SQL_ATTR_USE_BOOKMARKS &&
                                        Attribute != SQL_ATTR_ASYNC_ENABLE)
                                    {
                                        return s->Fail("HY092", "Invalid attribute/option identifier");
                                    }
                                    const SQLULEN answer = number ? *number : 0;
                                    if (Value)
                                    {
                                        *static_cast<SQLULEN*>(Value) = answer;
                                    }
                                    if (StringLength)
                                    {
                                        *StringLength = sizeof answer;
                                    }
                                    return SQL_SUCCESS;
                                });
    }

    SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                { return Prepare(s, Text(StatementText, TextLength)); });
    }

    SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (!s->statement)
                                    {
                                        return s->Fail("HY010", "Function sequence error");
                                    }
                                    return Execute(s);
                                });
    }

    SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    const SQLRETURN rc = Prepare(s, Text(StatementText, TextLength));
                                    return rc == SQL_SUCCESS ? Execute(s) : rc;
                                });
    }

    SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (RowCount)
                                    {
                                        *RowCount = s->rowCount;
                                    }
                                    return SQL_SUCCESS;
                                });
    }

    SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (ColumnCount)
                                    {
                                        *ColumnCount =
                                            s->statement
                                                ? static_cast<SQLSMALLINT>(s->statement->Columns().size())
                                                : 0;
                                    }
                                    return SQL_SUCCESS;
                                });
    }

    SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCount)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (ParameterCount)
                                    {
                                        *ParameterCount =
                                            s->statement
                                                ? static_cast<SQLSMALLINT>(s->statement->ParameterCount())
                                                : 0;
                                    }
                                    return SQL_SUCCESS;
                                });
    }

    SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName,
                                     SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                     SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
    {
        return EntryFrame<Stmt>(
            StatementHandle, Kind::Stmt,
            [&](Stmt* s) -> SQLRETURN
            {
                if (!s->statement || ColumnNumber < 1 || ColumnNumber > s->statement->Columns().size())
                {
                    return s->Fail("07009", "Invalid descriptor index");
                }
                const wqstandin::ColumnInfo& c = s->statement->Columns()[ColumnNumber - 1];
                SQLLEN length = 0;
                const SQLRETURN rc = CopyText(*s, c.name, ColumnName, BufferLength, &length);
                if (NameLength)
                {
                    *NameLength = static_cast<SQLSMALLINT>(length);
                }
                const SQLSMALLINT type = SqlTypeOf(c.declaredType);
                if (DataType)
                {
                    *DataType = type;
                }
                if (ColumnSize)
                {
                    *ColumnSize = type == SQL_INTEGER          ? 10
                                  : type == SQL_DOUBLE         ? 15
                                  : type == SQL_TYPE_TIMESTAMP ? 19
                                                               : 255;
                }
                if (DecimalDigits)
                {
                    *DecimalDigits = 0;
                }
                if (Nullable)
                {
                    *Nullable = SQL_NULLABLE_UNKNOWN;
                }
                return rc;
            });
    }

    SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                       SQLSMALLINT InputOutputType, SQLSMALLINT ValueType,
                                       SQLSMALLINT ParameterType, SQLULEN ColumnSize, SQLSMALLINT,
                                       SQLPOINTER ParameterValuePtr, SQLLEN BufferLength,
                                       SQLLEN* StrLen_or_IndPtr)
    {
        return EntryFrame<Stmt>(
            StatementHandle, Kind::Stmt,
            [&](Stmt* s) -> SQLRETURN
            {
                if (ParameterNumber < 1)
                {
                    return s->Fail("07009", "Invalid descriptor index");
                }
                if (InputOutputType != SQL_PARAM_INPUT)
                {
                    return s->Fail("HYC00", "Optional feature not implemented: output parameters");
                }
                if (ValueType == SQL_C_ULONG && s->dbc->refuseULong)
                {
                    return s->Fail("HY003", "Invalid application buffer type");
                }
                const SQLSMALLINT effective =
                    ValueType == SQL_C_DEFAULT ? DefaultCType(ParameterType) : ValueType;
                if (effective != SQL_C_CHAR && effective != SQL_C_BINARY && FixedSize(effective) == 0)
                {
                    return s->Fail("HY003", "Invalid application buffer type");
                }
                ParamBinding b;
                b.cType = ValueType;
                b.sqlType = ParameterType;
                b.columnSize = ColumnSize;
                b.buffer = ParameterValuePtr;
                b.bufferLength = BufferLength;
                b.indicator = StrLen_or_IndPtr;
                s->params[ParameterNumber] = b;
                return SQL_SUCCESS;
            });
    }

    SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                                 SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (ColumnNumber < 1)
                                    {
                                        return s->Fail("07009", "Invalid descriptor index");
                                    }
                                    if (!TargetValue && !StrLen_or_Ind)
                                    {
                                        s->columns.erase(ColumnNumber);
                                        return SQL_SUCCESS;
                                    }
                                    if (TargetType != SQL_C_CHAR && TargetType != SQL_C_BINARY &&
                                        TargetType != SQL_C_DEFAULT && FixedSize(TargetType) == 0)
                                    {
                                        return s->Fail("HY003", "Invalid application buffer type");
                                    }
                                    ColumnBinding b;
                                    b.cType = TargetType;
                                    b.buffer = TargetValue;
                                    b.bufferLength = BufferLength;
                                    b.indicator = StrLen_or_Ind;
                                    s->columns[ColumnNumber] = b;
                                    return SQL_SUCCESS;
                                });
    }

    SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN {
                                    return FetchRows(s, s->rowArraySize, s->rowsFetchedPtr, s->rowStatusPtr);
                                });
    }

    SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle, SQLUSMALLINT FetchOrientation, SQLLEN,
                                       SQLULEN* RowCountPtr, SQLUSMALLINT* RowStatusArray)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (FetchOrientation != SQL_FETCH_NEXT)
                                    {
                                        return s->Fail("HY106", "Fetch type out of range");
                                    }
                                    return FetchRows(s, s->rowsetSize, RowCountPtr, RowStatusArray);
                                });
    }

    SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                                 SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
    {
        return EntryFrame<Stmt>(
            StatementHandle, Kind::Stmt,
            [&](Stmt* s) -> SQLRETURN
            {
                if (!s->haveRow)
                {
                    return s->Fail("24000", "Invalid cursor state");
                }
                if (ColumnNumber < 1 || ColumnNumber > s->row.size())
                {
                    return s->Fail("07009", "Invalid descriptor index");
                }
                const wqstandin::Value& v = s->row[ColumnNumber - 1];
                const bool pieces =
                    (TargetType == SQL_C_CHAR || TargetType == SQL_C_BINARY || TargetType == SQL_C_DEFAULT) &&
                    !v.IsNull();
                SQLLEN& offset = s->getDataOffset[ColumnNumber];
                if (offset < 0)
                {
                    return SQL_NO_DATA;
                }
                const SQLRETURN rc =
                    WriteValue(*s, v, TargetType, TargetValue, BufferLength, StrLen_or_Ind, offset);
                if (pieces && rc == SQL_SUCCESS_WITH_INFO)
                {
                    offset += TargetType == SQL_C_BINARY ? BufferLength : BufferLength - 1;
                }
                else if (rc != SQL_ERROR)
                {
                    offset = -1;
                }
                return rc;
            });
    }

    SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    switch (Option)
                                    {
                                    case SQL_CLOSE:
                                        s->CloseCursor();
                                        return SQL_SUCCESS;
                                    case SQL_DROP:
                                        s->dbc->statements.erase(s);
                                        delete s;
                                        return SQL_SUCCESS;
                                    case SQL_UNBIND:
                                        s->columns.clear();
                                        return SQL_SUCCESS;
                                    case SQL_RESET_PARAMS:
                                        s->params.clear();
                                        return SQL_SUCCESS;
                                    default:
                                        return s->Fail("HY092", "Invalid attribute/option identifier");
                                    }
                                });
    }

    SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt,
                                [&](Stmt* s) -> SQLRETURN
                                {
                                    if (!s->hasResult)
                                    {
                                        return s->Fail("24000", "Invalid cursor state");
                                    }
                                    s->CloseCursor();
                                    return SQL_SUCCESS;
                                });
    }

    // Called from another thread while the statement executes (as ODBC allows): the session cancels
    // the statement, which then fails with the product's cancel error (HY008). The statement's
    // diagnostics belong to the executing call and are left alone.
    SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
    {
        Stmt* stmtP = Cast<Stmt>(StatementHandle, Kind::Stmt);
        if (stmtP == nullptr)
        {
            return SQL_INVALID_HANDLE;
        }
        if (stmtP->executing.load() && stmtP->dbc != nullptr && stmtP->dbc->session)
        {
            stmtP->dbc->session->Cancel();
        }
        return SQL_SUCCESS;
    }

    SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle)
    {
        return EntryFrame<Stmt>(StatementHandle, Kind::Stmt, [&](Stmt*) -> SQLRETURN { return SQL_NO_DATA; });
    }

} // extern "C"
