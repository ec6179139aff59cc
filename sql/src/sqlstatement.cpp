// Statements: the base with its per-backend dispatch, selects, inserts, updates and deletes, as far
// as they do not depend on the backend.
#include "sqlstatement.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "databaseconnection.h"
#include "sqlafterfetch.h"
#include "sqlbackendsupport.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

namespace
{
const char* StatementClass()
{
    return "SQLStatement";
}

WQString Decimal(long prmValue)
{
    return WQString(std::to_string(prmValue));
}

// Splits at ",", dropping nothing (empty items stay).
std::vector<WQString> SplitAtCommas(const WQString& prmList)
{
    std::vector<WQString> items;
    if (prmList.empty())
    {
        return items;
    }
    std::size_t start = 0;
    while (true)
    {
        std::size_t comma = prmList.find(',', start);
        if (comma == std::string::npos)
        {
            items.emplace_back(prmList.substr(start));
            break;
        }
        items.emplace_back(prmList.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// Splits a list of SQL values at ",", except inside a quoted text literal (a doubled "'" inside
// one closes and reopens it, which keeps the count right).
std::vector<WQString> SplitValuesAtCommas(const WQString& prmList)
{
    std::vector<WQString> items;
    if (prmList.empty())
    {
        return items;
    }
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < prmList.size(); ++i)
    {
        if (prmList[i] == '\'')
        {
            quoted = !quoted;
        }
        else if (prmList[i] == ',' && !quoted)
        {
            items.emplace_back(prmList.substr(start, i - start));
            start = i + 1;
        }
    }
    items.emplace_back(prmList.substr(start));
    return items;
}

// Splits at the commas that stand outside parentheses and quoted texts, trimming blanks: the items
// of a column list or an ORDER BY list, where a function's arguments stay with their function.
std::vector<WQString> SplitOutsideParentheses(const WQString& prmList)
{
    std::vector<WQString> items;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= prmList.size(); ++i)
    {
        char c = i < prmList.size() ? prmList[i] : ',';
        if (c == '\'')
        {
            quoted = !quoted;
        }
        else if (!quoted && c == '(')
        {
            ++depth;
        }
        else if (!quoted && c == ')')
        {
            --depth;
        }
        else if (!quoted && depth <= 0 && c == ',')
        {
            WQString item(prmList.substr(start, i - start));
            item.TrimLeft(" ");
            item.TrimRight(" ");
            if (!item.empty())
            {
                items.push_back(item);
            }
            start = i + 1;
        }
    }
    return items;
}

// The names a result column answers to in an ORDER BY: its expression, and its alias when the
// expression ends in "AS alias" or in a plain name after an operand ("SUM(x) total", not "a + b").
std::vector<WQString> ColumnItemNames(const WQString& prmItem)
{
    std::vector<WQString> names{prmItem};
    std::size_t blank = prmItem.find_last_of(' ');
    if (blank == std::string::npos || prmItem.find(')', blank) != std::string::npos)
    {
        return names;
    }
    WQString alias(prmItem.substr(blank + 1));
    WQString before(prmItem.substr(0, blank));
    before.TrimRight(" ");
    auto isNameChar = [](char prmChar)
    { return std::isalnum(static_cast<unsigned char>(prmChar)) != 0 || prmChar == '_' || prmChar == '"'; };
    if (alias.empty() || before.empty() || !std::all_of(alias.begin(), alias.end(), isNameChar))
    {
        return names;
    }
    char last = before[before.size() - 1];
    if (isNameChar(last) || last == ')' || last == '\'')
    {
        names.push_back(alias);
    }
    return names;
}

bool ContainsIgnoringCase(const WQString& prmText, const char* prmPatternP)
{
    WQString upper(prmText);
    upper.ToUpper();
    return upper.find(prmPatternP) != std::string::npos;
}
} // namespace

// =====================================================================================================
// SQLStatement

SQLStatement::SQLStatement(DatabaseConnection* prmConnectionP)
    : databaseConnectionP(prmConnectionP != nullptr ? prmConnectionP
                                                    : DatabaseConnection::DefaultConnection()),
      isPrepared(false), cursorP_(nullptr), backendIndex_(SQL_BACKEND_ORACLE), useStagedArrays_(false),
      mayHoldResultSet_(true)
{
    WQASSERT(databaseConnectionP != 0);
    if (databaseConnectionP == nullptr)
    {
        throw SQLException("No database connection for the statement", nullptr, 0, WQString());
    }
    statementText.reserve(960);
    whereClause.itsStatementP = this;
    backendIndex_ = databaseConnectionP->GetBackendIndex();
    SQLStatement::FillOperationTable();
    OpenCursor();
}

SQLStatement::~SQLStatement()
{
    // Nothing may leave the destructor: a failing close is reported on the debugger channel.
    try
    {
        CloseCursor();
    }
    catch (const SQLException& prmException)
    {
        WQDebugOutput(prmException.GetText());
    }
    catch (...)
    {
    }
}

void SQLStatement::FillOperationTable()
{
    itsOps.Fill<VoidOp>(OP_THROW_ERROR, &SQLStatement::OracleThrowError, &SQLStatement::OdbcThrowError);
    itsOps.Fill<TextOp>(OP_THROW_ERROR_WITH_TEXT, nullptr, &SQLStatement::OdbcThrowErrorWithText);
    itsOps.Fill<CodeOp>(OP_GET_ERROR_CODE, &SQLStatement::OracleGetErrorCode,
                        &SQLStatement::OdbcGetErrorCode);
    itsOps.Fill<VoidOp>(OP_OPEN_CURSOR, &SQLStatement::OracleOpenCursor, &SQLStatement::OdbcOpenCursor);
    itsOps.Fill<VoidOp>(OP_CLOSE_CURSOR, &SQLStatement::OracleCloseCursor, &SQLStatement::OdbcCloseCursor);
    itsOps.Fill<VoidOp>(OP_PREPARE, &SQLStatement::OraclePrepare, &SQLStatement::OdbcPrepare);
    itsOps.Fill<VoidOp>(OP_EXECUTE, &SQLStatement::OracleExecute, &SQLStatement::OdbcExecute);
    itsOps.Fill<VoidOp>(OP_BIND_VARIABLES, &SQLStatement::OracleBindVariables,
                        &SQLStatement::OdbcBindVariables);
    itsOps.Fill<NewBindVariableOp>(OP_NEW_BIND_VARIABLE, &SQLStatement::OracleNewBindVariable,
                                   &SQLStatement::OdbcNewBindVariable);
    itsOps.Fill<VoidOp>(OP_UNUSED, nullptr, nullptr);
    itsOps.Fill<VoidOp>(OP_CANCEL_CURSOR, &SQLStatement::OracleCancelCursor, &SQLStatement::OdbcCancelCursor);
    itsOps.Fill<CursorOp>(OP_WRITE_LONG_PIECES, &SQLStatement::OracleWriteLongPieces, nullptr);
    itsOps.Fill<BoolOp>(OP_DISABLE_ALL_CONSTRAINTS, &SQLStatement::OracleDisableAllConstraints,
                        &SQLStatement::OdbcDisableAllConstraints);
    itsOps.Fill<BoolOp>(OP_ENABLE_ALL_CONSTRAINTS, &SQLStatement::OracleEnableAllConstraints,
                        &SQLStatement::OdbcEnableAllConstraints);
    itsOps.Fill<TableBoolOp>(OP_DISABLE_TABLE_FOREIGN_KEYS, &SQLStatement::OracleDisableTableForeignKeys,
                             &SQLStatement::OdbcDisableTableForeignKeys);
    itsOps.Fill<TableBoolOp>(OP_ENABLE_TABLE_FOREIGN_KEYS, &SQLStatement::OracleEnableTableForeignKeys,
                             &SQLStatement::OdbcEnableTableForeignKeys);
    itsOps.Fill<RetryOp>(OP_DISABLE_TABLE_FOREIGN_KEYS_RETRY,
                         &SQLStatement::OracleDisableTableForeignKeysRetry,
                         &SQLStatement::OdbcDisableTableForeignKeysRetry);
    itsOps.Fill<TableBoolOp>(OP_LOCK_TABLE, &SQLStatement::OracleLockTable, &SQLStatement::OdbcLockTable);
    itsOps.Fill<TableBoolOp>(OP_EMPTY_TABLE, &SQLStatement::OracleEmptyTable, &SQLStatement::OdbcEmptyTable);
    itsOps.Fill<DropIndexOp>(OP_DROP_INDEX, &SQLStatement::OracleDropIndex, &SQLStatement::OdbcDropIndex);
    itsOps.Fill<RecreateIndexOp>(OP_RECREATE_INDEX, &SQLStatement::OracleRecreateIndex,
                                 &SQLStatement::OdbcRecreateIndex);
}

SQLStatement& SQLStatement::operator<<(const WQString& prmText)
{
    statementText += prmText;
    return *this;
}

SQLStatement& SQLStatement::operator<<(const char* prmTextP)
{
    statementText += prmTextP;
    return *this;
}

DatabaseConnection* SQLStatement::GetDatabaseConnectionP() const
{
    WQASSERT(databaseConnectionP != 0);
    return databaseConnectionP;
}

void SQLStatement::AddTable(const WQString& prmStr)
{
    AppendToList(fromClause, prmStr);
}

void SQLStatement::AppendWhereText()
{
    if (!whereClause.Text().empty())
    {
        statementText += " WHERE ";
        statementText += whereClause.Text();
    }
}

void SQLStatement::GenerateOrRestore(const std::function<void()>& prmGenerate)
{
    WQString savedText = statementText;
    std::size_t savedVariables = dynAssignV.size();
    try
    {
        prmGenerate();
    }
    catch (...)
    {
        isPrepared = false;
        statementText = savedText;
        dynAssignV.erase(dynAssignV.begin() + static_cast<std::ptrdiff_t>(savedVariables), dynAssignV.end());
        throw;
    }
}

void SQLStatement::BindArrays(std::size_t prmRows, std::size_t prmDateSize, bool prmStage)
{
    // Rows of a structure are read a stride apart from every variable; a date-time variable has one
    // internal date only, and the rows after the first would be read from beyond it.
    if (!prmStage &&
        std::any_of(dynAssignV.begin(), dynAssignV.end(),
                    [](const DynamicVariable& prmVariable) { return prmVariable.type == SQL_DATETIME_T; }))
    {
        throw SQLException("Rows of a structure cannot carry a WQDateTime variable: bind an SQLDate field",
                           nullptr, 0, WQString());
    }
    if (prmStage)
    {
        stagedArraysV_.assign(dynAssignV.size(), StagedArray());
        for (std::size_t index = 0; index < dynAssignV.size(); ++index)
        {
            const DynamicVariable& variable = dynAssignV[index];
            std::size_t size =
                variable.type == SQL_DATETIME_T ? prmDateSize : SQLStagedSize(variable.type, prmDateSize);
            if (size == 0 || variable.valueP == nullptr)
            {
                continue;
            }
            StagedArray& staged = stagedArraysV_[index];
            staged.values.assign(prmRows * size, 0);
            staged.indicators.assign(prmRows, SQL_INDICATOR_NULL);
            SQLDate converted(databaseConnectionP);
            for (std::size_t row = 0; row < prmRows; ++row)
            {
                unsigned char* valueP = staged.values.data() + row * size;
                bool isNull = true;
                switch (variable.type)
                {
                case SQL_DATETIME_T:
                    converted.Set(static_cast<const WQDateTime*>(variable.valueP)[row].GetSeconds());
                    isNull = converted.IsNull();
                    std::memcpy(valueP, converted.PrivateDataP(), size);
                    break;
                case SQL_DATE_T:
                {
                    const SQLDate& date = static_cast<const SQLDate*>(variable.valueP)[row];
                    isNull = date.IsNull();
                    std::memcpy(valueP, date.PrivateDataP(), size);
                    break;
                }
                case SQL_ID_T:
                {
                    const SQLId& id = static_cast<const SQLId*>(variable.valueP)[row];
                    isNull = id.IsNull() || id.GetValue() == SQLId::INV_ID;
                    std::int32_t value = id.GetValue();
                    std::memcpy(valueP, &value, size);
                    break;
                }
                case SQL_NULLINT_T:
                {
                    const SQLNullableInt& number = static_cast<const SQLNullableInt*>(variable.valueP)[row];
                    isNull = number.IsNull();
                    std::int32_t value = number.GetValue();
                    std::memcpy(valueP, &value, size);
                    break;
                }
                default:
                    break;
                }
                staged.indicators[row] = isNull ? SQL_INDICATOR_NULL : SQL_INDICATOR_VALUE;
            }
        }
        useStagedArrays_ = true;
    }
    if (!isPrepared)
    {
        Prepare();
    }
    else
    {
        BindVariables();
    }
}

void SQLStatement::EndArrayExecution()
{
    if (!useStagedArrays_)
    {
        return;
    }
    useStagedArrays_ = false;
    // The staged arrays stay until the driver no longer points at them.
    if (isPrepared && HasBindVariables())
    {
        BindVariables();
    }
    stagedArraysV_.clear();
}

void SQLStatement::EndArrayExecutionAfterFailure()
{
    try
    {
        EndArrayExecution();
    }
    catch (const SQLException&)
    {
        // Absorbed: the staged arrays stay alive for the driver, and the next execution binds again.
    }
}

const SQLStatement::StagedArray* SQLStatement::StagedArrayOf(std::size_t prmVariable) const
{
    if (!useStagedArrays_ || prmVariable >= stagedArraysV_.size() ||
        stagedArraysV_[prmVariable].values.empty())
    {
        return nullptr;
    }
    return &stagedArraysV_[prmVariable];
}

char* SQLStatement::KeepTextCopy(const WQString& prmText)
{
    std::unique_ptr<char[]> copyP(new char[prmText.Length() + 1]);
    MbsNCopy(copyP.get(), prmText.c_str(), prmText.Length());
    textCopiesV_.push_back(std::move(copyP));
    return textCopiesV_.back().get();
}

// ---- dispatch of the statement table

void SQLStatement::ThrowError()
{
    (this->*itsOps.Get<VoidOp>(OP_THROW_ERROR, backendIndex_, StatementClass()))();
    throw SQLException("the backend reported no error", this, 0);
}

void SQLStatement::ThrowErrorWithText(const WQString& prmText)
{
    (this->*itsOps.Get<TextOp>(OP_THROW_ERROR_WITH_TEXT, backendIndex_, StatementClass()))(prmText);
    throw SQLException(prmText.c_str(), this, 0);
}

int SQLStatement::GetErrorCode()
{
    return (this->*itsOps.Get<CodeOp>(OP_GET_ERROR_CODE, backendIndex_, StatementClass()))();
}

void SQLStatement::OpenCursor()
{
    (this->*itsOps.Get<VoidOp>(OP_OPEN_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::CloseCursor()
{
    (this->*itsOps.Get<VoidOp>(OP_CLOSE_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::Prepare()
{
    (this->*itsOps.Get<VoidOp>(OP_PREPARE, backendIndex_, StatementClass()))();
}

void SQLStatement::Execute()
{
    (this->*itsOps.Get<VoidOp>(OP_EXECUTE, backendIndex_, StatementClass()))();
}

void SQLStatement::BindVariables()
{
    (this->*itsOps.Get<VoidOp>(OP_BIND_VARIABLES, backendIndex_, StatementClass()))();
}

WQString SQLStatement::NewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                       SQLDate* prmInternalDateP)
{
    return (this->*itsOps.Get<NewBindVariableOp>(OP_NEW_BIND_VARIABLE, backendIndex_, StatementClass()))(
        prmValueP, prmType, prmLength, prmInternalDateP);
}

void SQLStatement::CancelCursor()
{
    (this->*itsOps.Get<VoidOp>(OP_CANCEL_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::WriteLongPieces(void* prmCursorP)
{
    (this->*itsOps.Get<CursorOp>(OP_WRITE_LONG_PIECES, backendIndex_, StatementClass()))(prmCursorP);
}

bool SQLStatement::DisableAllConstraints()
{
    return (this->*itsOps.Get<BoolOp>(OP_DISABLE_ALL_CONSTRAINTS, backendIndex_, StatementClass()))();
}

bool SQLStatement::EnableAllConstraints()
{
    return (this->*itsOps.Get<BoolOp>(OP_ENABLE_ALL_CONSTRAINTS, backendIndex_, StatementClass()))();
}

bool SQLStatement::DisableTableForeignKeys(const WQString& prmTableName)
{
    return (this->*itsOps.Get<TableBoolOp>(OP_DISABLE_TABLE_FOREIGN_KEYS, backendIndex_, StatementClass()))(
        prmTableName);
}

bool SQLStatement::EnableTableForeignKeys(const WQString& prmTableName)
{
    return (this->*itsOps.Get<TableBoolOp>(OP_ENABLE_TABLE_FOREIGN_KEYS, backendIndex_, StatementClass()))(
        prmTableName);
}

bool SQLStatement::DisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts)
{
    return (this->*itsOps.Get<RetryOp>(OP_DISABLE_TABLE_FOREIGN_KEYS_RETRY, backendIndex_, StatementClass()))(
        prmTableName, prmAttempts);
}

bool SQLStatement::LockTable(const WQString& prmTableName)
{
    return (this->*itsOps.Get<TableBoolOp>(OP_LOCK_TABLE, backendIndex_, StatementClass()))(prmTableName);
}

bool SQLStatement::EmptyTable(const WQString& prmTableName)
{
    return (this->*itsOps.Get<TableBoolOp>(OP_EMPTY_TABLE, backendIndex_, StatementClass()))(prmTableName);
}

WQString SQLStatement::DropIndex(const WQString& prmIndexName, const WQString& prmTableName)
{
    return (this->*itsOps.Get<DropIndexOp>(OP_DROP_INDEX, backendIndex_, StatementClass()))(prmIndexName,
                                                                                            prmTableName);
}

void SQLStatement::RecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    (this->*itsOps.Get<RecreateIndexOp>(OP_RECREATE_INDEX, backendIndex_, StatementClass()))(prmIndexName,
                                                                                             prmDefinition);
}

// ---- common behaviour

void SQLStatement::Reset()
{
    CancelCursor();
    dynAssignV.clear();
    textCopiesV_.clear();
    stagedArraysV_.clear();
    useStagedArrays_ = false;
    isPrepared = false;
    statementText = "";
    fromClause = "";
    whereClause.Text() = "";
}

void SQLStatement::Describe(WQString& prmOutput, bool /*prmTextOnly*/)
{
    prmOutput += statementText;
}

void* SQLStatement::GetLongData()
{
    for (const DynamicVariable& variable : dynAssignV)
    {
        if (variable.type == SQL_LONGRAW_T)
        {
            return variable.valueP;
        }
    }
    return nullptr;
}

std::int32_t SQLStatement::GetLongDataLength()
{
    for (const DynamicVariable& variable : dynAssignV)
    {
        if (variable.type == SQL_LONGRAW_T)
        {
            return variable.length;
        }
    }
    return 0;
}

void SQLStatement::RefreshDateVariables()
{
    for (DynamicVariable& variable : dynAssignV)
    {
        if (variable.type > 9)
        {
            WQASSERT(("Default assertion failed", 0));
            continue;
        }
        if (variable.type == SQL_DATETIME_T && variable.externalDataTypeP != nullptr &&
            variable.valueP != nullptr)
        {
            SQLDate* dateP = variable.externalDataTypeP;
            dateP->Set(static_cast<WQDateTime*>(variable.valueP)->GetSeconds());
            if (!dateP->IsNull())
            {
                *dateP->IndicatorP() = SQL_INDICATOR_VALUE;
            }
        }
    }
}

void SQLStatement::DescribeWhereVariables(WQString& prmOutput, std::size_t prmFirstIndex)
{
    if (whereClause.Text().empty())
    {
        return;
    }
    prmOutput += whereClause.Text();
    prmOutput += "\n";
    for (std::size_t i = prmFirstIndex; i < dynAssignV.size(); ++i)
    {
        prmOutput += i == prmFirstIndex ? "BINDED WHERE VARIABLES:\n" : ",";
        prmOutput += "\t";
        prmOutput += GetVariableText(i);
        prmOutput += "\n";
    }
}

WQString SQLStatement::GetVariableText(std::size_t prmDynIndexToGet)
{
    WQASSERT(prmDynIndexToGet < dynAssignV.size());
    if (prmDynIndexToGet >= dynAssignV.size())
    {
        return WQString();
    }
    const DynamicVariable& variable = dynAssignV[prmDynIndexToGet];
    if (variable.valueP == nullptr)
    {
        return WQString();
    }
    switch (variable.type)
    {
    case SQL_STRING_T:
    {
        // Up to the terminating zero, and never past the buffer's length.
        const char* textP = static_cast<const char*>(variable.valueP);
        return variable.length > 0
                   ? WQString(textP, strnlen(textP, static_cast<std::size_t>(variable.length)))
                   : WQString(textP);
    }
    case SQL_INT_T:
        return Decimal(*static_cast<const int*>(variable.valueP));
    case SQL_ULONG_T:
        return WQString(std::to_string(*static_cast<const SQLULongValue*>(variable.valueP)));
    case SQL_DOUBLE_T:
    {
        char buffer[400];
        std::snprintf(buffer, sizeof(buffer), "%lf", *static_cast<const double*>(variable.valueP));
        return WQString(buffer);
    }
    case SQL_DATE_T:
    {
        const SQLDate* dateP = static_cast<const SQLDate*>(variable.valueP);
        return dateP->IsNull() ? WQString("NULL") : dateP->Format("%d/%m/%Y %H:%M:%S");
    }
    case SQL_ID_T:
    {
        std::int32_t value = static_cast<const SQLId*>(variable.valueP)->GetValue();
        return value == SQLId::INV_ID ? WQString("NULL") : Decimal(value);
    }
    case SQL_NULLINT_T:
    {
        const SQLNullableInt* valueP = static_cast<const SQLNullableInt*>(variable.valueP);
        return valueP->IsNull() ? WQString("NULL") : Decimal(valueP->GetValue());
    }
    case SQL_LONGRAW_T:
        return WQString();
    case SQL_DATETIME_T:
    {
        const SQLDate* dateP = variable.externalDataTypeP;
        if (dateP == nullptr || dateP->IsNull())
        {
            return WQString("NULL");
        }
        return dateP->Format("%d/%m/%Y %H:%M:%S");
    }
    case SQL_LONG_T:
        return Decimal(*static_cast<const SQLLongValue*>(variable.valueP));
    default:
        WQASSERT(("Default assertion failed", 0));
        return WQString();
    }
}

void SQLStatement::FormatNumber(double prmValue, char* prmBufP)
{
    WQASSERT(DatabaseConnection::DefaultConnection() != 0);
    WQASSERT(prmBufP != 0);
    if (prmBufP == nullptr)
    {
        return;
    }
    std::snprintf(prmBufP, 32, "%.15g", prmValue);
    const struct lconv* curLcl = std::localeconv();
    WQASSERT(strlen(curLcl->decimal_point) == 1);
    // The C locale has no thousands separator at all; only a one-character one can be mapped.
    if (*curLcl->thousands_sep != '\0')
    {
        WQASSERT(strlen(curLcl->thousands_sep) == 1);
    }
    char decimalPoint = curLcl->decimal_point[0];
    char thousandsSep = strlen(curLcl->thousands_sep) == 1 ? curLcl->thousands_sep[0] : '\0';
    if (decimalPoint == '.' && (thousandsSep == ',' || thousandsSep == '\0'))
    {
        return;
    }
    for (char* p = prmBufP; *p != '\0'; ++p)
    {
        if (*p == decimalPoint)
        {
            *p = '.';
        }
        else if (thousandsSep != '\0' && *p == thousandsSep)
        {
            *p = ',';
        }
    }
}

// =====================================================================================================
// SQLSelect

SQLSelect::SQLSelect(DatabaseConnection* prmConnectionP)
    : SQLStatement(prmConnectionP), distinct_(false), forUpdate_(false), noWait_(true),
      orderByPositions_(true), boundRowsetSize_(1)
{
    SQLSelect::FillOperationTable();
    columnList_.reserve(960);
}

SQLSelect::~SQLSelect() = default;

void SQLSelect::FillOperationTable()
{
    itsSelectOps.Fill<SelectVoidOp>(SOP_EXECUTE, &SQLSelect::OracleExecute, &SQLSelect::OdbcExecute);
    itsSelectOps.Fill<SelectBoolOp>(SOP_FETCH, &SQLSelect::OracleFetch, &SQLSelect::OdbcFetch);
    itsSelectOps.Fill<FetchRowsOp>(SOP_FETCH_ROWS, &SQLSelect::OracleFetchRows, &SQLSelect::OdbcFetchRows);
    itsSelectOps.Fill<SelectVoidOp>(SOP_PREPARE, &SQLSelect::OraclePrepare, &SQLSelect::OdbcPrepare);
    itsSelectOps.Fill<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, &SQLSelect::OracleIsNullIndicator,
                                         &SQLSelect::OdbcIsNullIndicator);
    itsSelectOps.Fill<SelectVoidOp>(SOP_BIND_COLUMNS, &SQLSelect::OracleBindColumns,
                                    &SQLSelect::OdbcBindColumns);
    itsSelectOps.Fill<OuterJoinOp>(SOP_OUTER_JOIN, &SQLSelect::OracleOuterJoin, &SQLSelect::OdbcOuterJoin);
}

void SQLSelect::AddBinding(const char* prmColumnP, ColumnBinding&& prmBinding)
{
    if (!columnList_.empty())
    {
        columnList_ += ",";
    }
    columnList_ += prmColumnP;
    bindingsV.push_back(std::move(prmBinding));
}

void SQLSelect::BindColumn(const char* prmColumnP, char* prmBufferP, std::int32_t prmSize)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_STRING_T, prmBufferP, prmSize, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, int* prmValueP, const int* prmValueIfNullP)
{
    WQASSERT(prmValueIfNullP != 0);
    ColumnBinding binding(SQL_INT_T, prmValueP, 0, backendIndex_);
    binding.SetValueIfNull(prmValueIfNullP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLULongValue* prmValueP,
                           const SQLULongValue* prmValueIfNullP)
{
    WQASSERT(prmValueIfNullP != 0);
    ColumnBinding binding(SQL_ULONG_T, prmValueP, 0, backendIndex_);
    binding.SetValueIfNull(prmValueIfNullP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::BindColumnLong(const char* prmColumnP, SQLLongValue* prmValueP,
                               const SQLLongValue* prmValueIfNullP)
{
    WQASSERT(prmValueIfNullP != 0);
    ColumnBinding binding(SQL_LONG_T, prmValueP, 0, backendIndex_);
    binding.SetValueIfNull(prmValueIfNullP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::BindColumn(const char* prmColumnP, double* prmValueP, const double* prmValueIfNullP)
{
    WQASSERT(prmValueIfNullP != 0);
    ColumnBinding binding(SQL_DOUBLE_T, prmValueP, 0, backendIndex_);
    binding.SetValueIfNull(prmValueIfNullP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLDate* prmDateP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_DATE_T, prmDateP, 0, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLId* prmIdP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_ID_T, prmIdP, 0, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLNullableInt* prmValueP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_NULLINT_T, prmValueP, 0, backendIndex_));
}

void SQLSelect::BindLongRawColumn(const char* prmColumnP, void* prmBufferP, std::int32_t prmSize)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_LONGRAW_T, prmBufferP, prmSize, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, WQDateTime* prmDateTimeP)
{
    ColumnBinding binding(SQL_DATE_T, new SQLDate(databaseConnectionP), 0, backendIndex_);
    binding.SetOriginalDateTime(prmDateTimeP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::BindIdColumn(const char* prmColumnP, int* prmTargetP)
{
    ColumnBinding binding(SQL_ID_T, new SQLId(), 0, backendIndex_);
    binding.SetTargetId(prmTargetP);
    AddBinding(prmColumnP, std::move(binding));
}

void SQLSelect::AddColumn(const char* prmColumnP)
{
    if (!columnList_.empty())
    {
        columnList_ += ",";
    }
    columnList_ += prmColumnP;
}

void SQLSelect::AddOrder(const WQString& prmText)
{
    trailingClause_ += prmText;
}

void SQLSelect::DeliverStagedValue(ColumnBinding& prmBinding, std::size_t prmRow,
                                   const unsigned char* prmValueP, std::size_t prmSize, bool prmIsNull)
{
    switch (prmBinding.dataType)
    {
    case SQL_DATE_T:
    {
        SQLDate& date = static_cast<SQLDate*>(prmBinding.dataP)[prmRow];
        if (prmIsNull)
        {
            date.SetNull();
        }
        else
        {
            std::memcpy(date.PrivateDataP(), prmValueP, prmSize);
            date.MarkFetchedValue();
        }
        break;
    }
    case SQL_ID_T:
    {
        std::int32_t value = SQLId::INV_ID;
        if (!prmIsNull)
        {
            std::memcpy(&value, prmValueP, prmSize);
        }
        static_cast<SQLId*>(prmBinding.dataP)[prmRow] = value;
        break;
    }
    case SQL_NULLINT_T:
    {
        SQLNullableInt& number = static_cast<SQLNullableInt*>(prmBinding.dataP)[prmRow];
        if (prmIsNull)
        {
            number.SetValue(-1);
            number.SetNull();
        }
        else
        {
            std::int32_t value = 0;
            std::memcpy(&value, prmValueP, prmSize);
            number.SetValue(value);
        }
        break;
    }
    default:
        break;
    }
}

void SQLSelect::ComposeSelectText(const WQString& prmFrom, const char* prmFromSuffixP)
{
    statementText = "SELECT ";
    if (distinct_)
    {
        statementText += "DISTINCT ";
    }
    statementText += columnList_;
    if (!prmFrom.empty())
    {
        statementText += " FROM ";
        statementText += prmFrom;
        statementText += prmFromSuffixP;
    }
    AppendWhereText();
    if (!trailingClause_.empty())
    {
        statementText += " ";
        statementText += trailingClause_;
    }
}

// ---- dispatch of the select table

void SQLSelect::Execute()
{
    (this->*itsSelectOps.Get<SelectVoidOp>(SOP_EXECUTE, backendIndex_, "SQLSelect"))();
}

bool SQLSelect::Fetch()
{
    return (this->*itsSelectOps.Get<SelectBoolOp>(SOP_FETCH, backendIndex_, "SQLSelect"))();
}

bool SQLSelect::FetchRows(int& prmNumRows)
{
    return (this->*itsSelectOps.Get<FetchRowsOp>(SOP_FETCH_ROWS, backendIndex_, "SQLSelect"))(prmNumRows);
}

void SQLSelect::Prepare()
{
    (this->*itsSelectOps.Get<SelectVoidOp>(SOP_PREPARE, backendIndex_, "SQLSelect"))();
}

bool SQLSelect::IsNullIndicator(SQLIndicator prmIndicator)
{
    return (this->*itsSelectOps.Get<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, backendIndex_, "SQLSelect"))(
        prmIndicator);
}

void SQLSelect::BindColumns()
{
    (this->*itsSelectOps.Get<SelectVoidOp>(SOP_BIND_COLUMNS, backendIndex_, "SQLSelect"))();
}

void SQLSelect::OuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                          const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2)
{
    (this->*itsSelectOps.Get<OuterJoinOp>(SOP_OUTER_JOIN, backendIndex_, "SQLSelect"))(
        prmMainTableName, prmOptionalFKTable, prmLinkedFieldTable1, prmLinkedFieldTable2);
}

bool SQLSelect::IsColumnNull(int prmColumn)
{
    WQASSERT(prmColumn >= 1 && static_cast<std::size_t>(prmColumn) <= bindingsV.size());
    if (prmColumn < 1 || static_cast<std::size_t>(prmColumn) > bindingsV.size())
    {
        return true;
    }
    return IsNullIndicator(bindingsV[static_cast<std::size_t>(prmColumn) - 1].lengthIndicator);
}

bool SQLSelect::IsColumnNullInRow(int prmColumn, int prmRow)
{
    if (boundRowsetSize_ <= 1)
    {
        return prmRow == 0 ? IsColumnNull(prmColumn) : true;
    }
    std::size_t column = static_cast<std::size_t>(prmColumn) - 1;
    std::size_t row = static_cast<std::size_t>(prmRow);
    WQASSERT(prmColumn >= 1 && column < bindingsV.size() && row < boundRowsetSize_);
    if (prmColumn < 1 || column >= bindingsV.size() || row >= boundRowsetSize_)
    {
        return true;
    }
    return IsNullIndicator(rowsetIndicatorsV_[column * boundRowsetSize_ + row]);
}

void SQLSelect::AfterFetch(bool prmDataEnded)
{
    // The backend's NULL test is looked up once per row, not once per column.
    const IsNullIndicatorOp isNullP =
        itsSelectOps.Get<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, backendIndex_, "SQLSelect");
    AfterFetchWith(prmDataEnded,
                   [this, isNullP](SQLIndicator prmIndicator) { return (this->*isNullP)(prmIndicator); });
}

void SQLSelect::SetNullForm(ColumnBinding& prmBinding)
{
    switch (prmBinding.dataType)
    {
    case SQL_STRING_T:
        static_cast<char*>(prmBinding.dataP)[0] = '\0';
        break;
    case SQL_INT_T:
    case SQL_ULONG_T:
    case SQL_LONG_T:
        if (prmBinding.valueIfNullP != nullptr)
        {
            std::memcpy(prmBinding.dataP, prmBinding.valueIfNullP, 4);
        }
        break;
    case SQL_DOUBLE_T:
        if (prmBinding.valueIfNullP != nullptr)
        {
            std::memcpy(prmBinding.dataP, prmBinding.valueIfNullP, 8);
        }
        break;
    case SQL_DATE_T:
        static_cast<SQLDate*>(prmBinding.dataP)->SetNull();
        if (prmBinding.originalWQDateTimeP != nullptr)
        {
            prmBinding.originalWQDateTimeP->SetSeconds(0);
        }
        break;
    case SQL_ID_T:
        *static_cast<SQLId*>(prmBinding.dataP) = SQLId::INV_ID;
        break;
    case SQL_NULLINT_T:
    {
        // The driver leaves the value alone for NULL: it would still hold the previous row's.
        SQLNullableInt* numberP = static_cast<SQLNullableInt*>(prmBinding.dataP);
        numberP->SetValue(-1);
        numberP->SetNull();
        break;
    }
    case SQL_DATETIME_T:
        static_cast<SQLDate*>(prmBinding.dataP)->SetNull();
        break;
    default:
        break;
    }
}

void SQLSelect::DeliverFetchedNumber(ColumnBinding& prmBinding)
{
    switch (prmBinding.dataType)
    {
    case SQL_ID_T:
    {
        SQLId* idP = static_cast<SQLId*>(prmBinding.dataP);
        idP->SetIndicatorFromValue();
        if (prmBinding.targetIdP != nullptr)
        {
            *prmBinding.targetIdP = idP->GetValue();
        }
        break;
    }
    case SQL_NULLINT_T:
        static_cast<SQLNullableInt*>(prmBinding.dataP)->TakeFetchedValue();
        break;
    default:
        break;
    }
}

void SQLSelect::Reset()
{
    SQLStatement::Reset();
    bindingsV.clear();
    rowsetIndicatorsV_.clear();
    boundRowsetSize_ = 1;
    columnList_ = "";
    distinct_ = false;
    forUpdate_ = false;
    trailingClause_ = "";
}

void SQLSelect::Describe(WQString& prmOutput, bool prmTextOnly)
{
    if (prmTextOnly)
    {
        SQLStatement::Describe(prmOutput, true);
        return;
    }
    prmOutput += statementText;
    prmOutput += "\n";
    prmOutput += "DETAILLED SELECT:\n";
    prmOutput += "TABLE(S):         ";
    prmOutput += fromClause;
    prmOutput += "\n";
    prmOutput += "COLUMN(S):        ";
    prmOutput += columnList_;
    prmOutput += "\n";
    if (!whereClause.Text().empty())
    {
        prmOutput += "WHERE CLAUSE:     ";
        DescribeWhereVariables(prmOutput, 0);
    }
}

void* SQLSelect::GetLongData()
{
    for (const ColumnBinding& binding : bindingsV)
    {
        if (binding.dataType == SQL_LONGRAW_T)
        {
            return binding.dataP;
        }
    }
    return nullptr;
}

std::int32_t SQLSelect::GetLongDataLength()
{
    for (const ColumnBinding& binding : bindingsV)
    {
        if (binding.dataType == SQL_LONGRAW_T)
        {
            return binding.bufferLength;
        }
    }
    return 0;
}

void SQLSelect::OrderByPositions(WQString& prmText, const WQString& prmColumnList)
{
    WQString text(prmText);
    text.ToUpper();
    WQString columns(prmColumnList);
    columns.ToUpper();

    // Each result column answers to its whole expression and to its alias, if it has one.
    std::vector<std::vector<WQString>> namesV;
    for (const WQString& item : SplitOutsideParentheses(columns))
    {
        namesV.push_back(ColumnItemNames(item));
    }

    // The last ORDER BY of the statement itself, not one inside a sub-select.
    std::size_t orderPos = WQNPOS;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        if (depth == 0 && text.compare(i, 8, "ORDER BY") == 0)
        {
            orderPos = i;
        }
    }
    if (orderPos == WQNPOS)
    {
        return;
    }
    std::size_t partPos = orderPos + 9;
    if (partPos > text.size())
    {
        return;
    }
    WQString result;
    for (WQString item : SplitOutsideParentheses(text.SubString(partPos)))
    {
        const char* direction = " ASC";
        std::size_t cut = item.Find(" DESC");
        if (cut != WQNPOS)
        {
            item.erase(cut);
            direction = " DESC";
        }
        else if ((cut = item.Find(" ASC")) != WQNPOS)
        {
            item.erase(cut);
        }
        item.TrimLeft(" ");
        item.TrimRight(" ");
        for (std::size_t i = 0; i < namesV.size(); ++i)
        {
            if (std::find(namesV[i].begin(), namesV[i].end(), item) != namesV[i].end())
            {
                if (!result.empty())
                {
                    result += ", ";
                }
                result += std::to_string(i + 1);
                result += direction;
            }
        }
    }
    if (!result.empty())
    {
        prmText.erase(partPos);
        prmText += result;
    }
}

int SQLSelect::ColumnPosition(const WQString& prmColumnName, const WQString& prmColumnList)
{
    std::size_t pos = prmColumnList.Find(prmColumnName);
    if (pos == WQNPOS)
    {
        WQASSERT(("Default assertion failed", 0));
        return 0;
    }
    int commas = 0;
    for (std::size_t i = 0; i < pos; ++i)
    {
        if (prmColumnList[i] == ',')
        {
            ++commas;
        }
    }
    return 1 + commas;
}

bool SQLSelect::FirstListItem(WQString& prmList, WQString& prmOutput)
{
    std::size_t start = prmList.find_first_not_of(" ,");
    if (start == std::string::npos)
    {
        prmList.clear();
    }
    else if (start > 0)
    {
        prmList.erase(0, start);
    }
    std::size_t comma = prmList.find(',');
    prmOutput = comma == std::string::npos ? prmList : WQString(prmList.substr(0, comma));
    return !prmOutput.empty();
}

// =====================================================================================================
// SQLPlainSelect

SQLPlainSelect::SQLPlainSelect() : SQLSelect(nullptr), plainBackendIndex_(SQL_BACKEND_ORACLE)
{
    DatabaseConnection* defaultP = DatabaseConnection::DefaultConnection();
    plainBackendIndex_ = defaultP != nullptr ? defaultP->GetBackendIndex() : backendIndex_;
    SQLPlainSelect::FillOperationTable();
}

SQLPlainSelect::~SQLPlainSelect() = default;

void SQLPlainSelect::FillOperationTable()
{
    itsPlainOps.Fill<PlainVoidOp>(0, &SQLPlainSelect::OraclePrepare, &SQLPlainSelect::OdbcPrepare);
}

void SQLPlainSelect::Prepare()
{
    (this->*itsPlainOps.Get<PlainVoidOp>(0, plainBackendIndex_, "SQLPlainSelect"))();
}

// =====================================================================================================
// SQLInsertUpdate

SQLInsertUpdate::SQLInsertUpdate(DatabaseConnection* prmConnectionP) : SQLStatement(prmConnectionP)
{
    mayHoldResultSet_ = false;
    SQLInsertUpdate::FillOperationTable();
}

SQLInsertUpdate::~SQLInsertUpdate() = default;

void SQLInsertUpdate::FillOperationTable()
{
    itsInsertUpdateOps.Fill<AssignSystemDateOp>(IUOP_ASSIGN_SYSTEM_DATE,
                                                &SQLInsertUpdate::OracleAssignSystemDate,
                                                &SQLInsertUpdate::OdbcAssignSystemDate);
    itsInsertUpdateOps.Fill<AssignDateTimeOp>(IUOP_ASSIGN_DATE_TIME, &SQLInsertUpdate::OracleAssignDateTime,
                                              &SQLInsertUpdate::OdbcAssignDateTime);
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, const char* prmValueP)
{
    if (prmValueP == nullptr)
    {
        AddAssignment(prmColumnNameP, nullptr);
        return;
    }
    AddAssignment(prmColumnNameP, SQLQuoteLiteral(prmValueP).c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, int prmValue)
{
    AddAssignment(prmColumnNameP, Decimal(prmValue).c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, long prmValue)
{
    AddAssignment(prmColumnNameP, Decimal(prmValue).c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, SQLULongValue prmValue)
{
    AddAssignment(prmColumnNameP, WQString(std::to_string(prmValue)).c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, double prmValue)
{
    static char gblNumberBuffer[64];
    FormatNumber(prmValue, gblNumberBuffer);
    AddAssignment(prmColumnNameP, gblNumberBuffer);
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, const SQLId& prmValue)
{
    if (prmValue.GetValue() == SQLId::INV_ID)
    {
        AddAssignment(prmColumnNameP, nullptr);
        return;
    }
    AddAssignment(prmColumnNameP, Decimal(prmValue.GetValue()).c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, const SQLDate& prmValue)
{
    AddAssignment(prmColumnNameP, prmValue.ToSQLText().c_str());
}

void SQLInsertUpdate::Assign(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    SQLDate date(prmValue);
    AddAssignment(prmColumnNameP, date.ToSQLText().c_str());
}

void SQLInsertUpdate::AssignSystemDate(const char* prmColumnNameP)
{
    (this->*itsInsertUpdateOps.Get<AssignSystemDateOp>(IUOP_ASSIGN_SYSTEM_DATE, backendIndex_,
                                                       "SQLInsertUpdate"))(prmColumnNameP);
}

void SQLInsertUpdate::AssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    (this->*itsInsertUpdateOps.Get<AssignDateTimeOp>(IUOP_ASSIGN_DATE_TIME, backendIndex_,
                                                     "SQLInsertUpdate"))(prmColumnNameP, prmValue);
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, char* prmBufferP, std::int32_t prmLength)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmBufferP, SQL_STRING_T, prmLength, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, int* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_INT_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, SQLNullableInt* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_NULLINT_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, SQLULongValue* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_ULONG_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssignLong(const char* prmColumnNameP, SQLLongValue* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_LONG_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, double* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_DOUBLE_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, SQLDate* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_DATE_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, SQLId* prmValueP)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmValueP, SQL_ID_T, -1, nullptr).c_str());
}

void SQLInsertUpdate::BindAssignLongRaw(const char* prmColumnNameP, void* prmBufferP, std::int32_t prmLength)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmBufferP, SQL_LONGRAW_T, prmLength, nullptr).c_str());
}

void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, WQDateTime* prmValueP)
{
    SQLDate* internalDateP = new SQLDate(databaseConnectionP);
    WQString placeholder;
    try
    {
        placeholder = NewBindVariable(prmValueP, SQL_DATETIME_T, -1, internalDateP);
    }
    catch (...)
    {
        delete internalDateP;
        throw;
    }
    AddAssignment(prmColumnNameP, placeholder.c_str());
}

std::vector<WQString> SQLInsertUpdate::SplitAssignmentList(const WQString& prmList)
{
    std::vector<WQString> itemsV;
    std::vector<WQString> rawV = SplitValuesAtCommas(prmList);
    for (std::size_t i = 0; i < rawV.size(); ++i)
    {
        WQString item = rawV[i];
        // A date function's two arguments are separated by a comma: keep them in one item.
        if (ContainsIgnoringCase(item, "TO_DATE") && i + 1 < rawV.size())
        {
            item += ",";
            item += rawV[++i];
        }
        itemsV.push_back(item);
    }
    return itemsV;
}

void SQLInsertUpdate::AnnotatePlaceholder(WQString& prmItem, std::size_t& prmVariableCounter)
{
    // A literal that happens to hold "?" must not run past the variables.
    if (prmVariableCounter >= dynAssignV.size())
    {
        return;
    }
    prmItem += " (";
    prmItem += GetVariableText(prmVariableCounter++);
    prmItem += ")";
}

void SQLInsertUpdate::Describe(WQString& prmOutput, bool prmTextOnly)
{
    if (prmTextOnly)
    {
        SQLStatement::Describe(prmOutput, true);
        return;
    }
    prmOutput = IsInsert() ? "INSERT\n" : "UPDATE\n";
    prmOutput += "TABLE(S): ";
    prmOutput += fromClause;
    prmOutput += "\n";
    std::vector<WQString> columnsV;
    std::vector<WQString> valuesV;
    std::size_t counter = 0;
    ListColumns(columnsV);
    ListValues(valuesV, counter);
    if (valuesV.size() == 1 && columnsV.size() > 1)
    {
        for (const WQString& column : columnsV)
        {
            prmOutput += "\t";
            prmOutput += column;
            prmOutput += "\n";
        }
    }
    else
    {
        WQASSERT(columnsV.size() == valuesV.size());
        prmOutput += "FIELDS ASSIGNATION:\n";
        for (std::size_t i = 0; i < columnsV.size() && i < valuesV.size(); ++i)
        {
            prmOutput += "\t";
            prmOutput += columnsV[i];
            prmOutput += " = ";
            prmOutput += valuesV[i];
            prmOutput += "\n";
        }
    }
    if (!whereClause.Text().empty())
    {
        prmOutput += "WHERE CLAUSE: ";
        DescribeWhereVariables(prmOutput, counter);
    }
}

void* SQLInsertUpdate::GetLongData()
{
    return SQLStatement::GetLongData();
}

std::int32_t SQLInsertUpdate::GetLongDataLength()
{
    return SQLStatement::GetLongDataLength();
}

// =====================================================================================================
// SQLInsert

SQLInsert::SQLInsert(DatabaseConnection* prmConnectionP)
    : SQLInsertUpdate(prmConnectionP), hasSubSelect_(false), arrayFlag_(false), rowStride_(0),
      identityVariable_(WQNPOS)
{
    SQLInsert::FillOperationTable();
    columnList_.reserve(960);
    valueList_.reserve(100);
}

SQLInsert::~SQLInsert() = default;

void SQLInsert::FillOperationTable()
{
    itsInsertOps.Fill<InsertVoidOp>(IOP_PREPARE, &SQLInsert::OraclePrepare, &SQLInsert::OdbcPrepare);
    itsInsertOps.Fill<GetInsertedIdOp>(IOP_GET_INSERTED_ID, &SQLInsert::OracleGetInsertedId,
                                       &SQLInsert::OdbcGetInsertedId);
    itsInsertOps.Fill<InsertRowsOp>(IOP_INSERT_ROWS, &SQLInsert::OracleInsertRows,
                                    &SQLInsert::OdbcInsertRows);
    itsInsertOps.Fill<AssignIdsOp>(IOP_ASSIGN_IDS, &SQLInsert::OracleAssignIds, &SQLInsert::OdbcAssignIds);
    itsInsertOps.Fill<InsertVoidOp>(IOP_BIND_VARIABLES, &SQLInsert::OracleBindVariables,
                                    &SQLInsert::OdbcBindVariables);
}

void SQLInsert::SetSubSelect(SQLSelect* prmSelectP)
{
    WQASSERT(prmSelectP != 0);
    if (prmSelectP == nullptr)
    {
        return;
    }
    valueList_ = "";
    prmSelectP->Prepare();
    subSelectText_ = prmSelectP->GetText();
    hasSubSelect_ = true;
}

void SQLInsert::RefuseIdentityOfSubSelect()
{
    // The rows come from the select: there is no value list to put the identifiers into.
    if (hasSubSelect_ && !identityColumn.empty())
    {
        throw SQLException("An insert from a sub-select cannot fill an identity column", nullptr, 0,
                           WQString());
    }
}

void SQLInsert::Prepare()
{
    WQString savedColumns = columnList_;
    WQString savedValues = valueList_;
    try
    {
        GenerateOrRestore(
            [this]() { (this->*itsInsertOps.Get<InsertVoidOp>(IOP_PREPARE, backendIndex_, "SQLInsert"))(); });
    }
    catch (...)
    {
        // The identity column's assignment goes too: the next generation adds it again.
        columnList_ = savedColumns;
        valueList_ = savedValues;
        throw;
    }
}

void SQLInsert::GetInsertedId(SQLId& prmRetId)
{
    (this->*itsInsertOps.Get<GetInsertedIdOp>(IOP_GET_INSERTED_ID, backendIndex_, "SQLInsert"))(prmRetId);
}

int SQLInsert::InsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV)
{
    return (this->*itsInsertOps.Get<InsertRowsOp>(IOP_INSERT_ROWS, backendIndex_, "SQLInsert"))(
        prmRowStride, prmNumElem, prmFirstRow, prmRetIdV);
}

void SQLInsert::AssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow)
{
    (this->*itsInsertOps.Get<AssignIdsOp>(IOP_ASSIGN_IDS, backendIndex_, "SQLInsert"))(prmRetIdV, prmNumElem,
                                                                                       prmFirstRow);
}

void SQLInsert::BindVariables()
{
    (this->*itsInsertOps.Get<InsertVoidOp>(IOP_BIND_VARIABLES, backendIndex_, "SQLInsert"))();
}

namespace
{
DatabaseConnection& SequenceConnectionOf(DatabaseConnection* prmConnectionP)
{
    DatabaseConnection* seqP = prmConnectionP != nullptr ? prmConnectionP->GetSeqConnection() : nullptr;
    if (seqP == nullptr || !seqP->IsConnected())
    {
        throw SQLException("no sequence connection to reserve identifiers from", nullptr, 0, WQString());
    }
    return *seqP;
}
} // namespace

void SQLInsert::PrepareIdentity()
{
    if (identityColumn.empty() || databaseConnectionP->HasAutoIncrementIdentityFields())
    {
        return;
    }
    RefuseIdentityOfSubSelect();
    if (HasBindVariables())
    {
        if (!arrayFlag_)
        {
            WQString placeholder = NewBindVariable(&identifier_, SQL_ID_T, -1, nullptr);
            AddAssignment(identityColumn.c_str(), placeholder.c_str());
        }
        return;
    }
    identifier_ = SequenceConnectionOf(databaseConnectionP).ReserveIds(fromClause, 1);
    AddAssignment(identityColumn.c_str(), Decimal(identifier_.GetValue()).c_str());
}

void SQLInsert::Execute()
{
    WQASSERT(fromClause.length() > 0);
    if (!arrayFlag_ && HasBindVariables() && !identityColumn.empty() &&
        !databaseConnectionP->HasAutoIncrementIdentityFields())
    {
        identifier_ = SequenceConnectionOf(databaseConnectionP).ReserveIds(fromClause, 1);
    }
    SQLStatement::Execute();
    if (!HasBindVariables())
    {
        Reset();
    }
}

void SQLInsert::Reset()
{
    SQLStatement::Reset();
    columnList_ = "";
    valueList_ = "";
    identityColumn = "";
    hasSubSelect_ = false;
    arrayFlag_ = false;
    identityVariable_ = WQNPOS;
}

void SQLInsert::BindIdentityArray(SQLId* prmRetIdV)
{
    if (!isPrepared)
    {
        WQString placeholder = NewBindVariable(prmRetIdV, SQL_ID_T, -1, nullptr);
        identityVariable_ = dynAssignV.size() - 1;
        AddAssignment(identityColumn.c_str(), placeholder.c_str());
    }
    else if (identityVariable_ < dynAssignV.size())
    {
        dynAssignV[identityVariable_].valueP = prmRetIdV;
    }
}

void SQLInsert::AddAssignment(const char* prmColumnNameP, const char* prmValueP)
{
    WQASSERT(prmColumnNameP != 0);
    if (prmColumnNameP == nullptr)
    {
        return;
    }
    if (hasSubSelect_)
    {
        // A value would turn the insert into one of values and drop the sub-select unseen.
        throw SQLException("An insert from a sub-select takes no values: assign its columns before "
                           "SetSubSelect",
                           nullptr, 0, WQString());
    }
    if (!columnList_.empty())
    {
        columnList_ += ",";
        valueList_ += ",";
    }
    columnList_ += prmColumnNameP;
    valueList_ += prmValueP != nullptr ? prmValueP : "NULL";
}

void SQLInsert::ListColumns(std::vector<WQString>& prmColumnsV)
{
    prmColumnsV = SplitAtCommas(columnList_);
}

void SQLInsert::ListValues(std::vector<WQString>& prmValuesV, std::size_t& prmVariableCounter)
{
    prmValuesV = SplitAssignmentList(valueList_);
    // An insert from a sub-select has no values: its empty list still reads as one (empty) value.
    if (prmValuesV.empty() && !columnList_.empty())
    {
        prmValuesV.emplace_back();
    }
    for (WQString& item : prmValuesV)
    {
        bool placeholder = item.find('?') != std::string::npos || (!item.empty() && item[0] == ':');
        if (placeholder && HasBindVariables() && !arrayFlag_)
        {
            AnnotatePlaceholder(item, prmVariableCounter);
        }
    }
}

// =====================================================================================================
// SQLUpdate

SQLUpdate::SQLUpdate(DatabaseConnection* prmConnectionP) : SQLInsertUpdate(prmConnectionP), arrayFlag_(false)
{
    SQLUpdate::FillOperationTable();
    assignmentList_.reserve(960);
}

SQLUpdate::~SQLUpdate() = default;

void SQLUpdate::FillOperationTable()
{
    itsUpdateOps.Fill<UpdateVoidOp>(UOP_PREPARE, &SQLUpdate::OraclePrepare, &SQLUpdate::OdbcPrepare);
    itsUpdateOps.Fill<ExecuteArrayOp>(UOP_EXECUTE_ARRAY, &SQLUpdate::OracleExecuteArray,
                                      &SQLUpdate::OdbcExecuteArray);
}

void SQLUpdate::Prepare()
{
    GenerateOrRestore(
        [this]() { (this->*itsUpdateOps.Get<UpdateVoidOp>(UOP_PREPARE, backendIndex_, "SQLUpdate"))(); });
}

int SQLUpdate::ExecuteArray(int prmNumElem, int prmRowOffset)
{
    return (this->*itsUpdateOps.Get<ExecuteArrayOp>(UOP_EXECUTE_ARRAY, backendIndex_, "SQLUpdate"))(
        prmNumElem, prmRowOffset);
}

void SQLUpdate::Execute()
{
    SQLStatement::Execute();
    if (!HasBindVariables())
    {
        Reset();
    }
}

void SQLUpdate::Reset()
{
    SQLStatement::Reset();
    assignmentList_ = "";
    arrayFlag_ = false;
}

void SQLUpdate::AddAssignment(const char* prmColumnNameP, const char* prmValueP)
{
    WQASSERT(prmColumnNameP != 0);
    if (prmColumnNameP == nullptr)
    {
        return;
    }
    if (!assignmentList_.empty())
    {
        assignmentList_ += ",";
    }
    assignmentList_ += prmColumnNameP;
    assignmentList_ += "=";
    assignmentList_ += prmValueP != nullptr ? prmValueP : "NULL";
}

void SQLUpdate::ListColumns(std::vector<WQString>& prmColumnsV)
{
    prmColumnsV.clear();
    for (const WQString& item : SplitAssignmentList(assignmentList_))
    {
        std::size_t equals = item.find('=');
        prmColumnsV.emplace_back(equals == std::string::npos ? item : WQString(item.substr(0, equals)));
    }
}

void SQLUpdate::ListValues(std::vector<WQString>& prmValuesV, std::size_t& prmVariableCounter)
{
    prmValuesV.clear();
    for (const WQString& item : SplitAssignmentList(assignmentList_))
    {
        std::size_t equals = item.find('=');
        WQString value = equals == std::string::npos ? WQString() : WQString(item.substr(equals + 1));
        bool placeholder = value.find('?') != std::string::npos || (!value.empty() && value[0] == ':');
        if (placeholder && HasBindVariables())
        {
            AnnotatePlaceholder(value, prmVariableCounter);
        }
        prmValuesV.push_back(value);
    }
}

// =====================================================================================================
// SQLDelete

SQLDelete::SQLDelete(DatabaseConnection* prmConnectionP) : SQLStatement(prmConnectionP)
{
    mayHoldResultSet_ = false;
    SQLDelete::FillOperationTable();
}

SQLDelete::~SQLDelete() = default;

void SQLDelete::FillOperationTable()
{
    itsDeleteOps.Fill<DeleteVoidOp>(DOP_PREPARE, &SQLDelete::OraclePrepare, &SQLDelete::OdbcPrepare);
}

void SQLDelete::Prepare()
{
    GenerateOrRestore(
        [this]() { (this->*itsDeleteOps.Get<DeleteVoidOp>(DOP_PREPARE, backendIndex_, "SQLDelete"))(); });
}

void SQLDelete::Execute()
{
    SQLStatement::Execute();
    if (!HasBindVariables())
    {
        Reset();
    }
}

void SQLDelete::DeleteInChunks(const WQString& prmTableName, const WQString& prmColumnName,
                               const std::vector<std::int32_t>& prmValues, DatabaseConnection* prmConnectionP)
{
    std::vector<std::int32_t> chunk;
    chunk.reserve(SQL_IN_LIST_CHUNK);
    auto deleteChunk = [&]()
    {
        SQLDelete statement(prmConnectionP);
        statement.AddTable(prmTableName);
        statement.WhereClause() << prmColumnName;
        AppendInList(statement.WhereClause().Text(), chunk, true, prmColumnName);
        statement.Execute();
        chunk.clear();
    };
    for (std::int32_t value : prmValues)
    {
        chunk.push_back(value);
        if (chunk.size() == SQL_IN_LIST_CHUNK)
        {
            deleteChunk();
        }
    }
    if (!chunk.empty())
    {
        deleteChunk();
    }
}
