// ODBC statement execution, parameter and column binding, fetch, parameter arrays and the column
// name lookup of the connection.
#include <algorithm>
#include <cstring>
#include <memory>

#include "sqlafterfetch.h"
#include "sqldate.h"
#include "sqlbackendsupport.h"
#include "sqlexception.h"
#include "sqlcancel.h"
#include "sqlodbcinternal.h"
#include "wqcoredebug.h"

namespace
{
// The column-name lookup: a buffer of 40 characters, and up to three fetches 3 seconds apart while
// the Informix catalogue is busy.
constexpr int ODBC_COLUMN_NAME_BYTES = 40;
constexpr int ODBC_COLUMN_NAME_FETCH_ATTEMPTS = 3;
constexpr unsigned ODBC_COLUMN_NAME_BUSY_PAUSE_MS = 3000;

SQLHSTMT HandleOf(const SQLStatement* prmStatementP)
{
    return OdbcStatementHandle(prmStatementP);
}

// The NULL test of a column's length indicator.
inline bool OdbcIsNull(SQLIndicator prmIndicator)
{
    return prmIndicator == SQL_NULL_DATA;
}

// Where and how a parameter is bound: C type, SQL type, column size, value, buffer length and
// indicator, as the type table gives them; the decimal digits are always 0.
struct ParameterTarget
{
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize;
    SQLPOINTER valueP;
    SQLLEN bufferLength;
    SQLLEN* indicatorP;
};

// A value object (date, identifier, nullable integer) is bound with its own value and indicator,
// or, during an array execution, with the staged arrays of its values and indicators.
struct ValueSource
{
    bool staged;
    SQLPOINTER stagedValueP;
    SQLLEN* stagedIndicatorP;

    void Fill(ParameterTarget& prmTarget, SQLPOINTER prmOwnValueP, SQLLEN* prmOwnIndicatorP) const
    {
        prmTarget.valueP = staged ? stagedValueP : prmOwnValueP;
        prmTarget.indicatorP = staged ? stagedIndicatorP : prmOwnIndicatorP;
    }
};

// A parameter of column size 0 and buffer length 0, without an indicator.
ParameterTarget PlainTarget(SQLSMALLINT prmCType, SQLSMALLINT prmSqlType, void* prmValueP)
{
    return ParameterTarget{prmCType, prmSqlType, 0, prmValueP, 0, nullptr};
}

ParameterTarget DateTarget(SQLDate& prmDate, const ValueSource& prmSource)
{
    ParameterTarget target = PlainTarget(SQL_C_TIMESTAMP, SQL_TIMESTAMP, nullptr);
    target.columnSize = ODBC_TIMESTAMP_COLUMN_SIZE;
    target.bufferLength = ODBC_TIMESTAMP_BYTES;
    prmSource.Fill(target, prmDate.PrivateDataP(), prmDate.IndicatorP());
    return target;
}

// The binding of one variable; false for a type code outside 0 to 9 or a date-time variable without
// its internal date, a failed bind.
bool ParameterTargetOf(DynamicVariable& prmVariable, const ValueSource& prmSource, ParameterTarget& prmTarget)
{
    switch (prmVariable.type)
    {
    case SQL_STRING_T:
        prmTarget = PlainTarget(SQL_C_DEFAULT, SQL_CHAR, prmVariable.valueP);
        prmTarget.columnSize = static_cast<SQLULEN>(prmVariable.length);
        prmTarget.bufferLength = prmVariable.length;
        return true;
    case SQL_INT_T:
        prmTarget = PlainTarget(SQL_C_SLONG, SQL_INTEGER, prmVariable.valueP);
        return true;
    case SQL_ULONG_T:
        prmTarget = PlainTarget(SQL_C_ULONG, SQL_INTEGER, prmVariable.valueP);
        return true;
    case SQL_DOUBLE_T:
        prmTarget = PlainTarget(SQL_C_DOUBLE, SQL_DOUBLE, prmVariable.valueP);
        return true;
    case SQL_DATE_T:
        prmTarget = DateTarget(*static_cast<SQLDate*>(prmVariable.valueP), prmSource);
        return true;
    case SQL_ID_T:
    {
        SQLId* idP = static_cast<SQLId*>(prmVariable.valueP);
        prmTarget = PlainTarget(SQL_C_LONG, SQL_INTEGER, nullptr);
        prmSource.Fill(prmTarget, idP->ValueP(), idP->IndicatorP());
        return true;
    }
    case SQL_NULLINT_T:
    {
        SQLNullableInt* valueP = static_cast<SQLNullableInt*>(prmVariable.valueP);
        prmTarget = PlainTarget(SQL_C_SLONG, SQL_INTEGER, nullptr);
        prmSource.Fill(prmTarget, valueP->ValueP(), valueP->IndicatorP());
        return true;
    }
    case SQL_LONGRAW_T:
        // The length travels in the indicator: binary data is not zero-terminated.
        prmVariable.lengthIndicator = prmVariable.length;
        prmTarget = PlainTarget(SQL_C_BINARY, SQL_LONGVARBINARY, prmVariable.valueP);
        prmTarget.columnSize = static_cast<SQLULEN>(prmVariable.length);
        prmTarget.bufferLength = prmVariable.length;
        prmTarget.indicatorP = &prmVariable.lengthIndicator;
        return true;
    case SQL_DATETIME_T:
        if (prmVariable.externalDataTypeP == nullptr)
        {
            return false;
        }
        prmTarget = DateTarget(*prmVariable.externalDataTypeP, prmSource);
        return true;
    case SQL_LONG_T:
        prmTarget = PlainTarget(SQL_C_LONG, SQL_FLOAT, prmVariable.valueP);
        return true;
    default:
        WQASSERT(("Default assertion failed", 0));
        return false;
    }
}

SQLRETURN BindParameter(SQLHSTMT prmStatement, SQLUSMALLINT prmParameter, const ParameterTarget& prmTarget)
{
    return SQLBindParameter(prmStatement, prmParameter, SQL_PARAM_INPUT, prmTarget.cType, prmTarget.sqlType,
                            prmTarget.columnSize, 0, prmTarget.valueP, prmTarget.bufferLength,
                            prmTarget.indicatorP);
}
} // namespace

// ---- statement handle

OdbcStatementHolder::OdbcStatementHolder(const DatabaseConnection* prmConnectionP, OdbcHandles* prmHandlesP)
    : connectionP(prmConnectionP), handlesP(prmHandlesP)
{
    if (handlesP != nullptr)
    {
        handlesP->statementsV.push_back(this);
    }
}

OdbcStatementHolder::~OdbcStatementHolder()
{
    if (handlesP == nullptr)
    {
        // The connection has gone, and its disconnect freed this handle with it.
        return;
    }
    auto& statementsV = handlesP->statementsV;
    statementsV.erase(std::remove(statementsV.begin(), statementsV.end(), this), statementsV.end());
    if (handle != SQL_NULL_HSTMT && DatabaseConnection::DefaultConnection() != nullptr &&
        connectionP->IsConnected())
    {
        (void)SQLFreeStmt(handle, SQL_DROP);
    }
}

void SQLStatement::OdbcOpenCursor()
{
    OdbcHandles* handlesP = OdbcHandlesOf(databaseConnectionP);
    auto holderP = std::make_unique<OdbcStatementHolder>(databaseConnectionP, handlesP);
    // A failure ends the constructor: the holder goes, and the diagnostics come from the connection.
    (void)OdbcCheck(
        this, "SQLAllocStmt", OdbcAccept::Success,
        SQLAllocStmt(handlesP != nullptr ? handlesP->connection : SQL_NULL_HDBC, &holderP->handle));
    cursorP_ = holderP.release();
    // The handle keeps the driver's default cursor; the select generators choose the cursor of a read.
}

void SQLStatement::OdbcCloseCursor()
{
    delete static_cast<OdbcStatementHolder*>(cursorP_);
    cursorP_ = nullptr;
}

void SQLStatement::OdbcCancelCursor()
{
    OdbcStatementHolder* holderP = static_cast<OdbcStatementHolder*>(cursorP_);
    if (holderP != nullptr && holderP->nothingToClose)
    {
        return;
    }
    (void)SQLFreeStmt(HandleOf(this), SQL_CLOSE);
    if (holderP != nullptr)
    {
        holderP->nothingToClose = true;
    }
}

// ---- plain statement

void SQLStatement::OdbcReplaceConcatenation()
{
    if (statementText_.empty() || databaseConnectionP->GetProductName() != SQL_PRODUCT_SQLSERVER)
    {
        return;
    }
    std::size_t pos = statementText_.Find("||");
    while (pos != WQNPOS)
    {
        statementText_.erase(pos, 2);
        statementText_.insert(pos, "+");
        pos = statementText_.Find("||", pos);
    }
}

void SQLStatement::OdbcPrepare()
{
    WQASSERT(!isPrepared);
    OdbcReplaceConcatenation();
    isPrepared = true;
}

void SQLStatement::OdbcPrepareAtDriver()
{
    if (!HasBindVariables())
    {
        return;
    }
    SQLHSTMT statement = HandleOf(this);
    (void)SQLFreeStmt(statement, SQL_CLOSE);
    OdbcHandleInUse(this);
    // A text the driver cannot prepare is a database failure with the driver's own text.
    (void)OdbcCheck(this, "SQLPrepare", OdbcAccept::SuccessWithInfo,
                    SQLPrepare(statement,
                               reinterpret_cast<SQLCHAR*>(const_cast<char*>(statementText_.c_str())),
                               SQL_NTS));
    BindVariables();
}

namespace
{
// Cancels an execution from another thread, as ODBC allows; the executing call then fails (HY008).
void OdbcCancelExecution(void* prmStatementP)
{
    (void)SQLCancel(static_cast<SQLHSTMT>(prmStatementP));
}
} // namespace

void SQLStatement::OdbcExecute()
{
    if (!isPrepared)
    {
        Prepare();
    }
    SQLHSTMT statement = HandleOf(this);
    SQLCancellable cancellable(databaseConnectionP, OdbcCancelExecution, statement);
    if (cancellable.Refused())
    {
        SQLException refused("Operation canceled: the statement was not sent(Error: 0)", this, 0);
        refused.SetNotSent(true);
        throw refused;
    }
    OdbcNoteExecution(this);
    // SQL_NO_DATA: an update or delete that touched no row.
    if (HasBindVariables())
    {
        RefreshDateVariables();
        if (mayHoldResultSet_)
        {
            (void)SQLFreeStmt(statement, SQL_CLOSE);
        }
        (void)OdbcCheck(this, "SQLExecute", OdbcAccept::SuccessWithInfoOrNoData, SQLExecute(statement));
    }
    else
    {
        (void)OdbcCheck(this, "SQLExecDirect", OdbcAccept::SuccessWithInfoOrNoData,
                        SQLExecDirect(statement,
                                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(statementText_.c_str())),
                                      static_cast<SQLINTEGER>(statementText_.size())));
    }
    // A server that takes a statement is not in a failed transaction.
    OdbcNoteStatementOutcome(databaseConnectionP, false);
}

void SQLStatement::OdbcBindVariables()
{
    SQLHSTMT statement = HandleOf(this);
    SQLUSMALLINT parameter = 0;
    for (auto dynIter = dynAssignV.begin(); dynIter != dynAssignV.end(); ++dynIter)
    {
        DynamicVariable& variable = *dynIter;
        // During an array execution value objects go as their staged arrays of driver values.
        const StagedArray* stagedP = StagedArrayOf(parameter);
        ++parameter;
        if (variable.type == SQL_DATETIME_T)
        {
            WQASSERT((*dynIter).externalDataTypeP != 0);
        }
        const ValueSource source = stagedP != nullptr
                                       ? ValueSource{true, const_cast<unsigned char*>(stagedP->values.data()),
                                                     const_cast<SQLIndicator*>(stagedP->indicators.data())}
                                       : ValueSource{false, nullptr, nullptr};
        ParameterTarget target{};
        const bool known = ParameterTargetOf(variable, source, target);
        SQLRETURN rc = known ? BindParameter(statement, parameter, target) : SQL_ERROR;
        if (known && rc != SQL_SUCCESS && variable.type == SQL_ULONG_T)
        {
            // A driver without unsigned integers takes the value as a signed one.
            target.cType = SQL_C_LONG;
            rc = BindParameter(statement, parameter, target);
        }
        // Information counts as a failed bind too.
        (void)OdbcCheck(this, "SQLBindParameter", OdbcAccept::Success, rc);
    }
}

WQString SQLStatement::OdbcNewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                           SQLDate* prmInternalDateP)
{
    dynAssignV.emplace_back(prmValueP, prmType, prmLength, prmInternalDateP);
    return WQString("?");
}

// ---- selects

void SQLSelect::OdbcExecute()
{
    SQLStatement::OdbcExecute();
}

bool SQLSelect::OdbcFetch()
{
    if (boundRowsetSize_ != 1)
    {
        OdbcBindColumnsTo(1);
    }
    const bool noData = OdbcCheck(this, "SQLFetch", OdbcAccept::SuccessWithInfoOrNoData,
                                  SQLFetch(HandleOf(this))) == SQL_NO_DATA;
    AfterFetchWith(noData, [](SQLIndicator prmIndicator) { return OdbcIsNull(prmIndicator); });
    return !noData;
}

namespace
{
// Per-row size of a staged value, with this backend's date form.
std::size_t StagedSize(std::int32_t prmType)
{
    return SQLStagedSize(prmType, sizeof(TIMESTAMP_STRUCT));
}

// The 32-bit value of an identifier or nullable integer bound to a column; null for no object.
template <typename ValueObject> SQLPOINTER ValueInside(void* prmObjectP)
{
    return prmObjectP != nullptr ? static_cast<ValueObject*>(prmObjectP)->ValueP() : nullptr;
}

// How a column is bound, as the type table gives it: C type, buffer length and where the value
// goes; false for a type code outside 0 to 9.
bool ColumnTargetOf(const ColumnBinding& prmBinding, SQLSMALLINT& prmCType, SQLLEN& prmBufferLength,
                    SQLPOINTER& prmDataP)
{
    prmBufferLength = 0;
    prmDataP = prmBinding.dataP;
    switch (prmBinding.dataType)
    {
    case SQL_STRING_T:
        prmCType = SQL_C_CHAR;
        prmBufferLength = prmBinding.bufferLength;
        return true;
    case SQL_INT_T:
        prmCType = SQL_C_SLONG;
        return true;
    case SQL_ULONG_T:
        prmCType = SQL_C_ULONG;
        return true;
    case SQL_DOUBLE_T:
        prmCType = SQL_C_DOUBLE;
        return true;
    case SQL_DATE_T:
        prmCType = SQL_C_TIMESTAMP;
        prmBufferLength = ODBC_TIMESTAMP_BYTES;
        prmDataP =
            prmBinding.dataP != nullptr ? static_cast<SQLDate*>(prmBinding.dataP)->PrivateDataP() : nullptr;
        return true;
    case SQL_ID_T:
        prmCType = SQL_C_LONG;
        prmDataP = ValueInside<SQLId>(prmBinding.dataP);
        return true;
    case SQL_NULLINT_T:
        prmCType = SQL_C_SLONG;
        prmDataP = ValueInside<SQLNullableInt>(prmBinding.dataP);
        return true;
    case SQL_LONGRAW_T:
        prmCType = SQL_C_BINARY;
        prmBufferLength = prmBinding.bufferLength;
        return true;
    case SQL_DATETIME_T:
    case SQL_LONG_T:
        prmCType = SQL_C_LONG;
        return true;
    default:
        WQASSERT(("Default assertion failed", 0));
        return false;
    }
}
} // namespace

bool SQLSelect::OdbcFetchRows(int& prmNumRows)
{
    if (prmNumRows == 1)
    {
        return Fetch();
    }
    if (prmNumRows < 1)
    {
        throw SQLException("FetchRows needs a row count of at least 1", this, 0);
    }
    SQLHSTMT statement = HandleOf(this);
    std::size_t rows = static_cast<std::size_t>(prmNumRows);
    (void)SQLSetStmtOption(statement, SQL_BIND_TYPE, SQL_BIND_BY_COLUMN);
    (void)SQLSetStmtOption(statement, SQL_ROWSET_SIZE, rows);
    if (boundRowsetSize_ != rows)
    {
        OdbcBindColumnsTo(rows);
    }
    SQLULEN fetched = 0;
    const bool rowsCame = OdbcCheck(this, "SQLExtendedFetch", OdbcAccept::SuccessWithInfoOrNoData,
                                    SQLExtendedFetch(statement, SQL_FETCH_NEXT, static_cast<SQLLEN>(rows),
                                                     &fetched, nullptr)) != SQL_NO_DATA;
    if (!rowsCame)
    {
        fetched = 0;
    }
    // Dates, identifiers and nullable integers arrive in staging arrays and go to the value objects.
    for (std::size_t column = 0; column < bindingsV_.size(); ++column)
    {
        ColumnBinding& binding = bindingsV_[column];
        std::size_t size = StagedSize(binding.dataType);
        if (size == 0 || binding.dataP == nullptr)
        {
            continue;
        }
        const unsigned char* stagedP = rowsetStagingV_[column].data();
        for (std::size_t row = 0; row < fetched; ++row)
        {
            bool isNull = IsNullIndicator(rowsetIndicatorsV_[column * rows + row]);
            DeliverStagedValue(binding, row, stagedP + row * size, size, isNull);
        }
    }
    prmNumRows = static_cast<int>(fetched);
    return rowsCame;
}

void SQLSelect::OdbcBindColumns()
{
    OdbcBindColumnsTo(1);
}

void SQLSelect::OdbcBindColumnsTo(std::size_t prmRowsetSize)
{
    SQLHSTMT statement = HandleOf(this);
    // The driver keeps earlier bindings until told otherwise; after a Reset they point at buffers
    // that are gone, and a column beyond the new result makes the fetch fail.
    (void)SQLFreeStmt(statement, SQL_UNBIND);
    bool rowset = prmRowsetSize > 1;
    if (rowset)
    {
        rowsetIndicatorsV_.assign(prmRowsetSize * bindingsV_.size(), 0);
        rowsetStagingV_.assign(bindingsV_.size(), std::vector<unsigned char>());
    }
    else
    {
        rowsetIndicatorsV_.clear();
        rowsetStagingV_.clear();
    }
    SQLUSMALLINT column = 0;
    for (std::size_t index = 0; index < bindingsV_.size(); ++index)
    {
        ColumnBinding& binding = bindingsV_[index];
        ++column;
        SQLLEN* indicatorP = rowset ? &rowsetIndicatorsV_[index * prmRowsetSize] : &binding.lengthIndicator;
        SQLSMALLINT cType = SQL_C_DEFAULT;
        SQLLEN bufferLength = 0;
        SQLPOINTER dataP = nullptr;
        if (!ColumnTargetOf(binding, cType, bufferLength, dataP))
        {
            ThrowError();
        }
        if (rowset && StagedSize(binding.dataType) > 0)
        {
            // The value objects are not laid out as arrays of driver values: stage them.
            if (binding.originalWQDateTimeP != nullptr || binding.targetIdP != nullptr)
            {
                throw SQLException(
                    "FetchRows cannot deliver into a date-time or integer target; bind arrays of "
                    "SQLDate, SQLId or SQLNullableInt",
                    this, 0);
            }
            rowsetStagingV_[index].assign(prmRowsetSize * StagedSize(binding.dataType), 0);
            dataP = rowsetStagingV_[index].data();
        }
        (void)OdbcCheck(this, "SQLBindCol", OdbcAccept::Success,
                        SQLBindCol(statement, column, cType, dataP, bufferLength, indicatorP));
    }
    boundRowsetSize_ = rowset ? prmRowsetSize : 1;
}

bool SQLSelect::OdbcIsNullIndicator(SQLIndicator prmIndicator)
{
    return OdbcIsNull(prmIndicator);
}

// ---- parameter arrays of an update

int SQLUpdate::OdbcExecuteArray(int prmNumElem, int /*prmRowOffset*/)
{
    SQLHSTMT statement = HandleOf(this);
    arrayFlag_ = true;
    (void)SQLParamOptions(statement, static_cast<SQLULEN>(prmNumElem), nullptr);
    try
    {
        BindArrays(static_cast<std::size_t>(prmNumElem > 0 ? prmNumElem : 0), sizeof(TIMESTAMP_STRUCT), true);
        Execute();
    }
    catch (...)
    {
        arrayFlag_ = false;
        (void)SQLParamOptions(statement, 1, nullptr);
        EndArrayExecutionAfterFailure();
        throw;
    }
    arrayFlag_ = false;
    // Later single executions send one set of values again, from the objects themselves.
    (void)SQLParamOptions(statement, 1, nullptr);
    EndArrayExecution();
    return prmNumElem;
}

// ---- column names

WQString DatabaseConnection::OdbcGetColumnName(const WQString& prmTableName, int prmPosition)
{
    char columnName[ODBC_COLUMN_NAME_BYTES] = {};
    SQLSelect select(this);
    if (productName_ == SQL_PRODUCT_INFORMIX)
    {
        WQString tableName(prmTableName);
        tableName.ToLower();
        select.BindColumn("c.colname", columnName, sizeof(columnName));
        select.AddTable("systables t, syscolumns c");
        select.WhereClause() << "t.tabname=" << SQLQuoteLiteral(tableName.c_str()) << " AND "
                             << "t.tabid=c.tabid"
                             << " AND "
                             << "c.colno=" << prmPosition;
        select.Execute();
        for (int attempt = 0; attempt < ODBC_COLUMN_NAME_FETCH_ATTEMPTS; ++attempt)
        {
            try
            {
                (void)select.Fetch();
                break;
            }
            catch (const SQLException& prmException)
            {
                if (!OdbcIsInformixLockError(prmException.GetNativeCode()))
                {
                    throw;
                }
                // Absorbed: a busy catalogue is read again after a pause; after the last attempt the
                // name is left empty.
                SQLSchemaPause(ODBC_COLUMN_NAME_BUSY_PAUSE_MS);
            }
        }
    }
    else if (productName_ == SQL_PRODUCT_SQLSERVER)
    {
        select.BindColumn("column_name", columnName, sizeof(columnName));
        select.AddTable("INFORMATION_SCHEMA.COLUMNS");
        select.WhereClause() << "table_name"
                             << " = " << SQLQuoteLiteral(prmTableName.c_str()) << " AND "
                             << "ordinal_position = " << prmPosition;
        select.Execute();
        (void)select.Fetch();
    }
    columnName[sizeof(columnName) - 1] = '\0';
    return WQString(columnName);
}
