// The statement base: one SQL statement on one connection, its per-backend dispatch through the
// operation table, its bound variables and how they are described. Selects and the modifying
// statements derive from it (sqlstatementselect.cpp, sqlstatementmodify.cpp); the text helpers they
// share are in sqlstatementtext.cpp.
#include "sqlstatement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "databaseconnection.h"
#include "sqlbackendsupport.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatementtext.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

using SQLText::Decimal;

namespace
{
const char* StatementClass()
{
    return "SQLStatement";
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
    // The argument and the default connection can both be null. This has to be settled before the
    // pointer is used below. As the constructor has not finished, a throw here does not run the
    // destructor, and no cursor is closed that was never opened.
    if (databaseConnectionP == nullptr)
    {
        throw SQLException("No database connection for the statement", nullptr, 0, WQString());
    }
    statementText_.reserve(SQLText::TEXT_RESERVE);
    whereClause_.itsStatementP = this;
    // Replaces the Oracle index from the initialiser list with the connection's own. Each dispatch
    // method uses this index to choose the backend's function, so it has to be right before the
    // first dispatched call.
    backendIndex_ = databaseConnectionP->GetBackendIndex();
    // Named with its class, so that this class's own table is filled whatever a derived class
    // declares under the same name.
    SQLStatement::FillOperationTable();
    // Comes last because it is itself dispatched: it needs both the backend index and the filled
    // table.
    OpenCursor();
}

// A destructor is noexcept by default, so an exception that got out would end the program.
// Anything other than an SQLException is dropped without a report.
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

// Each row gives an operation number, then the Oracle function, then the ODBC one. The type in
// angle brackets must be the one that the dispatch method names for the same number, as VoidOp is
// for OP_EXECUTE here and in Execute. A null marks an operation that the backend does not have:
// error with text on Oracle, long pieces on ODBC.
void SQLStatement::FillOperationTable()
{
    ops_.Fill<VoidOp>(OP_THROW_ERROR, &SQLStatement::OracleThrowError, &SQLStatement::OdbcThrowError);
    ops_.Fill<TextOp>(OP_THROW_ERROR_WITH_TEXT, nullptr, &SQLStatement::OdbcThrowErrorWithText);
    ops_.Fill<CodeOp>(OP_GET_ERROR_CODE, &SQLStatement::OracleGetErrorCode, &SQLStatement::OdbcGetErrorCode);
    ops_.Fill<VoidOp>(OP_OPEN_CURSOR, &SQLStatement::OracleOpenCursor, &SQLStatement::OdbcOpenCursor);
    ops_.Fill<VoidOp>(OP_CLOSE_CURSOR, &SQLStatement::OracleCloseCursor, &SQLStatement::OdbcCloseCursor);
    ops_.Fill<VoidOp>(OP_PREPARE, &SQLStatement::OraclePrepare, &SQLStatement::OdbcPrepare);
    ops_.Fill<VoidOp>(OP_EXECUTE, &SQLStatement::OracleExecute, &SQLStatement::OdbcExecute);
    ops_.Fill<VoidOp>(OP_BIND_VARIABLES, &SQLStatement::OracleBindVariables,
                      &SQLStatement::OdbcBindVariables);
    ops_.Fill<NewBindVariableOp>(OP_NEW_BIND_VARIABLE, &SQLStatement::OracleNewBindVariable,
                                 &SQLStatement::OdbcNewBindVariable);
    ops_.Fill<VoidOp>(OP_UNUSED, nullptr, nullptr);
    ops_.Fill<VoidOp>(OP_CANCEL_CURSOR, &SQLStatement::OracleCancelCursor, &SQLStatement::OdbcCancelCursor);
    ops_.Fill<CursorOp>(OP_WRITE_LONG_PIECES, &SQLStatement::OracleWriteLongPieces, nullptr);
    ops_.Fill<BoolOp>(OP_DISABLE_ALL_CONSTRAINTS, &SQLStatement::OracleDisableAllConstraints,
                      &SQLStatement::OdbcDisableAllConstraints);
    ops_.Fill<BoolOp>(OP_ENABLE_ALL_CONSTRAINTS, &SQLStatement::OracleEnableAllConstraints,
                      &SQLStatement::OdbcEnableAllConstraints);
    ops_.Fill<TableBoolOp>(OP_DISABLE_TABLE_FOREIGN_KEYS, &SQLStatement::OracleDisableTableForeignKeys,
                           &SQLStatement::OdbcDisableTableForeignKeys);
    ops_.Fill<TableBoolOp>(OP_ENABLE_TABLE_FOREIGN_KEYS, &SQLStatement::OracleEnableTableForeignKeys,
                           &SQLStatement::OdbcEnableTableForeignKeys);
    ops_.Fill<RetryOp>(OP_DISABLE_TABLE_FOREIGN_KEYS_RETRY, &SQLStatement::OracleDisableTableForeignKeysRetry,
                       &SQLStatement::OdbcDisableTableForeignKeysRetry);
    ops_.Fill<TableBoolOp>(OP_LOCK_TABLE, &SQLStatement::OracleLockTable, &SQLStatement::OdbcLockTable);
    ops_.Fill<TableBoolOp>(OP_EMPTY_TABLE, &SQLStatement::OracleEmptyTable, &SQLStatement::OdbcEmptyTable);
    ops_.Fill<DropIndexOp>(OP_DROP_INDEX, &SQLStatement::OracleDropIndex, &SQLStatement::OdbcDropIndex);
    ops_.Fill<RecreateIndexOp>(OP_RECREATE_INDEX, &SQLStatement::OracleRecreateIndex,
                               &SQLStatement::OdbcRecreateIndex);
    ops_.Fill<DisabledConstraintsOp>(OP_READ_DISABLED_CONSTRAINTS,
                                     &SQLStatement::OracleReadDisabledConstraints,
                                     &SQLStatement::OdbcReadDisabledConstraints);
}

SQLStatement& SQLStatement::operator<<(const WQString& prmText)
{
    statementText_ += prmText;
    return *this;
}

SQLStatement& SQLStatement::operator<<(const char* prmTextP)
{
    statementText_ += prmTextP;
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

// An empty where clause adds nothing, not even the keyword, so the statement then stands without a
// condition.
void SQLStatement::AppendWhereText()
{
    if (!whereClause_.Text().empty())
    {
        statementText_ += " WHERE ";
        statementText_ += whereClause_.Text();
    }
}

// Runs a generator that appends to the statement text and the bound variables, and undoes its work
// if it throws. The text comes back from a copy, while the variables are cut back to their earlier
// count, so the generator may only add variables at the end. With 2 variables before and 5 at the
// failure, the last 3 go and the first 2 stay.
void SQLStatement::GenerateOrRestore(const std::function<void()>& prmGenerate)
{
    WQString savedText = statementText_;
    std::size_t savedVariables = dynAssignV.size();
    try
    {
        prmGenerate();
    }
    catch (...)
    {
        // Whatever was prepared may belong to the half-built text, so the next execution has to
        // prepare again.
        isPrepared = false;
        statementText_ = savedText;
        dynAssignV.erase(dynAssignV.begin() + static_cast<std::ptrdiff_t>(savedVariables), dynAssignV.end());
        throw;
    }
}

namespace
{
// Rows of a structure are read a stride apart from every variable; a date-time variable has one
// internal date only, and the rows after the first would be read from beyond it.
void RefuseDateTimeRows(const std::vector<DynamicVariable>& prmVariablesV)
{
    if (std::any_of(prmVariablesV.begin(), prmVariablesV.end(),
                    [](const DynamicVariable& prmVariable) { return prmVariable.type == SQL_DATETIME_T; }))
    {
        throw SQLException("Rows of a structure cannot carry a WQDateTime variable: bind an SQLDate field",
                           nullptr, 0, WQString());
    }
}

// Copies the driver value of one row of an array variable to prmValueP (prmSize bytes); answers
// whether that row is NULL. prmConvertedDate is the scratch date of a date-time variable.
bool StageRowValue(const DynamicVariable& prmVariable, std::size_t prmRow, unsigned char* prmValueP,
                   std::size_t prmSize, SQLDate& prmConvertedDate)
{
    // Stays true for a type without a case below, so such a row is staged as NULL and its bytes
    // keep the zeros that StageVariable put there.
    bool isNull = true;
    switch (prmVariable.type)
    {
    case SQL_DATETIME_T:
        // The program's array holds WQDateTime values, which are turned into the date's internal
        // form in the scratch date. Its bytes are copied out at once, because the next row
        // overwrites it.
        prmConvertedDate.Set(static_cast<const WQDateTime*>(prmVariable.valueP)[prmRow].GetSeconds());
        isNull = prmConvertedDate.IsNull();
        std::memcpy(prmValueP, prmConvertedDate.PrivateDataP(), prmSize);
        break;
    case SQL_DATE_T:
    {
        const SQLDate& date = static_cast<const SQLDate*>(prmVariable.valueP)[prmRow];
        isNull = date.IsNull();
        std::memcpy(prmValueP, date.PrivateDataP(), prmSize);
        break;
    }
    case SQL_ID_T:
    {
        const SQLId& id = static_cast<const SQLId*>(prmVariable.valueP)[prmRow];
        // An id counts as NULL in two ways: by its own null state, or by holding INV_ID. The value
        // bytes are copied in either case, and the indicator tells the driver whether to use them.
        isNull = id.IsNull() || id.GetValue() == SQLId::INV_ID;
        std::int32_t value = id.GetValue();
        // The source is a 32-bit local, so prmSize must not be more than 4 here or in the nullable
        // integer case.
        std::memcpy(prmValueP, &value, prmSize);
        break;
    }
    case SQL_NULLINT_T:
    {
        const SQLNullableInt& number = static_cast<const SQLNullableInt*>(prmVariable.valueP)[prmRow];
        isNull = number.IsNull();
        std::int32_t value = number.GetValue();
        std::memcpy(prmValueP, &value, prmSize);
        break;
    }
    default:
        break;
    }
    return isNull;
}

// Fills the value and indicator arrays of one variable for prmRows rows; a variable whose values
// the driver reads in place (or that points nowhere) keeps empty arrays.
void StageVariable(const DynamicVariable& prmVariable, std::size_t prmRows, std::size_t prmDateSize,
                   DatabaseConnection* prmConnectionP, std::vector<unsigned char>& prmValues,
                   std::vector<SQLIndicator>& prmIndicators)
{
    // A date-time variable takes the internal date's size, since that is the form StageRowValue
    // writes for it, and not the size of a WQDateTime.
    std::size_t size =
        prmVariable.type == SQL_DATETIME_T ? prmDateSize : SQLStagedSize(prmVariable.type, prmDateSize);
    if (size == 0 || prmVariable.valueP == nullptr)
    {
        // The arrays stay empty, and StagedArrayOf reads an empty value array as the sign that
        // this variable is not staged.
        return;
    }
    // Rows lie one after another without gaps. With 3 rows of 4 bytes the array has 12 bytes and
    // row 2 starts at byte 8. The full size is allocated here, so the addresses stay put while the
    // rows are filled and later read by the driver.
    prmValues.assign(prmRows * size, 0);
    prmIndicators.assign(prmRows, SQL_INDICATOR_NULL);
    SQLDate converted(prmConnectionP);
    for (std::size_t row = 0; row < prmRows; ++row)
    {
        bool isNull = StageRowValue(prmVariable, row, prmValues.data() + row * size, size, converted);
        prmIndicators[row] = isNull ? SQL_INDICATOR_NULL : SQL_INDICATOR_VALUE;
    }
}
} // namespace

// Binds the variables for several rows in one of two ways. With prmStage the values are first
// copied into arrays owned by the statement; without it the driver reads the rows of the program's
// own structure. Staging has to be followed by EndArrayExecution, which takes the arrays out of
// use.
void SQLStatement::BindArrays(std::size_t prmRows, std::size_t prmDateSize, bool prmStage)
{
    if (!prmStage)
    {
        // Checked before anything is prepared or bound, so a refusal leaves the statement as it
        // was.
        RefuseDateTimeRows(dynAssignV);
    }
    else
    {
        // One entry for each variable, in the same order as dynAssignV, so that StagedArrayOf can
        // use the variable's index. The list is not resized while it is being filled, which keeps
        // the reference in the loop valid.
        stagedArraysV_.assign(dynAssignV.size(), StagedArray());
        for (std::size_t index = 0; index < dynAssignV.size(); ++index)
        {
            StagedArray& staged = stagedArraysV_[index];
            StageVariable(dynAssignV[index], prmRows, prmDateSize, databaseConnectionP, staged.values,
                          staged.indicators);
        }
        // Set only when all variables are staged, so a throw during staging leaves it untouched.
        // It must come before the binding below, because StagedArrayOf answers null until it is
        // set.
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
    // Without staged arrays there is nothing to undo, so a second call, or a call after an
    // unstaged execution, does no harm.
    if (!useStagedArrays_)
    {
        return;
    }
    // Lowered before binding, so that StagedArrayOf answers null and the variables are bound to
    // their own addresses again. If that binding throws, the clear at the end is not reached and
    // the arrays stay allocated.
    useStagedArrays_ = false;
    // The staged arrays stay until the driver no longer points at them.
    if (isPrepared && HasBindVariables())
    {
        BindVariables();
    }
    stagedArraysV_.clear();
}

// For the path where an execution has already failed: an SQLException from binding again does not
// replace the first error. Exceptions of other types still pass through.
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

// Null means that the variable is to be bound at its own address: no staged execution is under
// way, the index is out of range, or StageVariable left its arrays empty. A pointer that is
// returned holds until the list is next assigned or cleared.
const SQLStatement::StagedArray* SQLStatement::StagedArrayOf(std::size_t prmVariable) const
{
    if (!useStagedArrays_ || prmVariable >= stagedArraysV_.size() ||
        stagedArraysV_[prmVariable].values.empty())
    {
        return nullptr;
    }
    return &stagedArraysV_[prmVariable];
}

// Gives the text an address that lasts until Reset or the end of the statement. Growing the list
// moves only the owning pointers, not the characters, so earlier addresses stay valid. A length of
// 3 takes 4 characters, the last for the terminating zero.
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
    (this->*ops_.Get<VoidOp>(OP_THROW_ERROR, backendIndex_, StatementClass()))();
    // Reached only when the backend's function returns without throwing, so ThrowError itself does
    // not return to its caller. Passing the statement lets the exception describe it.
    throw SQLException("the backend reported no error", this, 0);
}

void SQLStatement::ThrowErrorWithText(const WQString& prmText)
{
    (this->*ops_.Get<TextOp>(OP_THROW_ERROR_WITH_TEXT, backendIndex_, StatementClass()))(prmText);
    // As in ThrowError, this makes sure that the call ends in an exception, here with the caller's
    // text as its message.
    throw SQLException(prmText.c_str(), this, 0);
}

int SQLStatement::GetErrorCode()
{
    // Get chooses a pointer to a member function by operation and backend, and the call is made on
    // this object. With the ODBC index this runs OdbcGetErrorCode. The other dispatch methods work
    // the same way.
    return (this->*ops_.Get<CodeOp>(OP_GET_ERROR_CODE, backendIndex_, StatementClass()))();
}

void SQLStatement::OpenCursor()
{
    (this->*ops_.Get<VoidOp>(OP_OPEN_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::CloseCursor()
{
    (this->*ops_.Get<VoidOp>(OP_CLOSE_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::Prepare()
{
    (this->*ops_.Get<VoidOp>(OP_PREPARE, backendIndex_, StatementClass()))();
}

void SQLStatement::Execute()
{
    (this->*ops_.Get<VoidOp>(OP_EXECUTE, backendIndex_, StatementClass()))();
}

void SQLStatement::BindVariables()
{
    (this->*ops_.Get<VoidOp>(OP_BIND_VARIABLES, backendIndex_, StatementClass()))();
}

WQString SQLStatement::NewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                       SQLDate* prmInternalDateP)
{
    return (this->*ops_.Get<NewBindVariableOp>(OP_NEW_BIND_VARIABLE, backendIndex_, StatementClass()))(
        prmValueP, prmType, prmLength, prmInternalDateP);
}

void SQLStatement::CancelCursor()
{
    (this->*ops_.Get<VoidOp>(OP_CANCEL_CURSOR, backendIndex_, StatementClass()))();
}

void SQLStatement::WriteLongPieces(void* prmCursorP)
{
    (this->*ops_.Get<CursorOp>(OP_WRITE_LONG_PIECES, backendIndex_, StatementClass()))(prmCursorP);
}

bool SQLStatement::DisableAllConstraints()
{
    return (this->*ops_.Get<BoolOp>(OP_DISABLE_ALL_CONSTRAINTS, backendIndex_, StatementClass()))();
}

bool SQLStatement::EnableAllConstraints()
{
    return (this->*ops_.Get<BoolOp>(OP_ENABLE_ALL_CONSTRAINTS, backendIndex_, StatementClass()))();
}

bool SQLStatement::DisableTableForeignKeys(const WQString& prmTableName)
{
    return (this->*ops_.Get<TableBoolOp>(OP_DISABLE_TABLE_FOREIGN_KEYS, backendIndex_, StatementClass()))(
        prmTableName);
}

bool SQLStatement::EnableTableForeignKeys(const WQString& prmTableName)
{
    return (this->*ops_.Get<TableBoolOp>(OP_ENABLE_TABLE_FOREIGN_KEYS, backendIndex_, StatementClass()))(
        prmTableName);
}

bool SQLStatement::DisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts)
{
    return (this->*ops_.Get<RetryOp>(OP_DISABLE_TABLE_FOREIGN_KEYS_RETRY, backendIndex_, StatementClass()))(
        prmTableName, prmAttempts);
}

bool SQLStatement::LockTable(const WQString& prmTableName)
{
    return (this->*ops_.Get<TableBoolOp>(OP_LOCK_TABLE, backendIndex_, StatementClass()))(prmTableName);
}

bool SQLStatement::EmptyTable(const WQString& prmTableName)
{
    return (this->*ops_.Get<TableBoolOp>(OP_EMPTY_TABLE, backendIndex_, StatementClass()))(prmTableName);
}

WQString SQLStatement::DropIndex(const WQString& prmIndexName, const WQString& prmTableName)
{
    return (this->*ops_.Get<DropIndexOp>(OP_DROP_INDEX, backendIndex_, StatementClass()))(prmIndexName,
                                                                                          prmTableName);
}

void SQLStatement::RecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    (this->*ops_.Get<RecreateIndexOp>(OP_RECREATE_INDEX, backendIndex_, StatementClass()))(prmIndexName,
                                                                                           prmDefinition);
}

std::vector<SQLDisabledConstraint> SQLStatement::ReadDisabledConstraints(bool prmUntrusted)
{
    return (this->*ops_.Get<DisabledConstraintsOp>(OP_READ_DISABLED_CONSTRAINTS, backendIndex_,
                                                   StatementClass()))(prmUntrusted);
}

// ---- common behaviour

void SQLStatement::Reset()
{
    // Done first, while the buffers that the cursor may still refer to exist. If it throws,
    // nothing below has been cleared.
    CancelCursor();
    dynAssignV.clear();
    // Addresses handed out by KeepTextCopy end here; the variables that could hold them were
    // removed just before.
    textCopiesV_.clear();
    stagedArraysV_.clear();
    useStagedArrays_ = false;
    isPrepared = false;
    statementText_ = "";
    fromClause = "";
    whereClause_.Text() = "";
}

// Appends to the output and does not replace it, which is why the SQLException constructor empties
// its text between two calls. The flag makes no difference in this base version.
void SQLStatement::Describe(WQString& prmOutput, bool /*prmTextOnly*/)
{
    prmOutput += statementText_;
}

// The first long raw variable decides. GetLongDataLength searches in the same order, so the
// address and the length belong to the same variable. Null can mean that there is no such variable
// or that its own address is null.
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

// Copies the present value of each WQDateTime into its internal SQLDate, so that a value changed
// by the program after binding is taken up.
void SQLStatement::RefreshDateVariables()
{
    for (DynamicVariable& variable : dynAssignV)
    {
        if (variable.type > 9)
        {
            // The comma expression has the value 0, so the assertion fails whenever it is reached.
            // If the program carries on, only this variable is skipped.
            WQASSERT(("Default assertion failed", 0));
            continue;
        }
        if (variable.type == SQL_DATETIME_T && variable.externalDataTypeP != nullptr &&
            variable.valueP != nullptr)
        {
            SQLDate* dateP = variable.externalDataTypeP;
            dateP->Set(static_cast<WQDateTime*>(variable.valueP)->GetSeconds());
            // Only a date that holds a value has its indicator written here; for a null date it
            // stays as Set left it.
            if (!dateP->IsNull())
            {
                *dateP->IndicatorP() = SQL_INDICATOR_VALUE;
            }
        }
    }
}

// Variables before prmFirstIndex are left out, so the caller must pass the index of the first one
// that belongs to the where clause. An empty clause adds nothing at all.
void SQLStatement::DescribeWhereVariables(WQString& prmOutput, std::size_t prmFirstIndex)
{
    if (whereClause_.Text().empty())
    {
        return;
    }
    prmOutput += whereClause_.Text();
    prmOutput += "\n";
    for (std::size_t i = prmFirstIndex; i < dynAssignV.size(); ++i)
    {
        // The heading is written with the first variable, so it is missing when there are none.
        // Values A and B give the heading, a line with a tab and A, then a line with a comma, a
        // tab and B.
        prmOutput += i == prmFirstIndex ? "BINDED WHERE VARIABLES:\n" : ",";
        prmOutput += "\t";
        prmOutput += GetVariableText(i);
        prmOutput += "\n";
    }
}

// Gives a value as readable text for descriptions, with strings unquoted. A variable that points
// nowhere gives an empty text, while a null date, id or number gives NULL.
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
        // With a length of 5, a buffer of five characters and no zero gives all five. With a
        // length of zero or less there is no such limit, so the text must end in a zero.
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
        // "%lf" writes every digit before the point: the largest double takes 316 characters.
        char buffer[400];
        // Six digits follow the point: 2.5 reads 2.500000, and 0.0000001 reads 0.000000.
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
        // The content is left out; GetLongData and GetLongDataLength give access to it.
        return WQString();
    case SQL_DATETIME_T:
    {
        // Read from the internal date and not from the program's WQDateTime, so a change made
        // since the last RefreshDateVariables does not show.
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
