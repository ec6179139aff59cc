// Selects: result columns bound to program variables, the select table's dispatch, the step after
// each fetch that gives NULL columns their NULL form, and the description of a select. The plain
// select, which always works on the default connection, is here too.
#include "sqlstatement.h"

#include <cstring>
#include <utility>

#include "databaseconnection.h"
#include "sqlafterfetch.h"
#include "sqldate.h"
#include "sqlstatementtext.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

// =====================================================================================================
// SQLSelect

SQLSelect::SQLSelect(DatabaseConnection* prmConnectionP)
    : SQLStatement(prmConnectionP), distinct_(false), forUpdate_(false), noWait_(true),
      orderByPositions_(true), boundRowsetSize_(1)
{
    // The qualified call fills this class's own table during construction. A derived class such as
    // SQLPlainSelect keeps a separate table and fills it in its own constructor.
    SQLSelect::FillOperationTable();
    // One reservation up front, so that the repeated appends of AddBinding and AddColumn seldom
    // have to move the text.
    columnList_.reserve(SQLText::TEXT_RESERVE);
}

SQLSelect::~SQLSelect() = default;

// Pairs each operation's slot with its Oracle and its ODBC method, Oracle first. The pointer type
// given to Fill is the same one the dispatch method below names in Get for that slot; change both
// together.
void SQLSelect::FillOperationTable()
{
    selectOps_.Fill<SelectVoidOp>(SOP_EXECUTE, &SQLSelect::OracleExecute, &SQLSelect::OdbcExecute);
    selectOps_.Fill<SelectBoolOp>(SOP_FETCH, &SQLSelect::OracleFetch, &SQLSelect::OdbcFetch);
    selectOps_.Fill<FetchRowsOp>(SOP_FETCH_ROWS, &SQLSelect::OracleFetchRows, &SQLSelect::OdbcFetchRows);
    selectOps_.Fill<SelectVoidOp>(SOP_PREPARE, &SQLSelect::OraclePrepare, &SQLSelect::OdbcPrepare);
    selectOps_.Fill<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, &SQLSelect::OracleIsNullIndicator,
                                       &SQLSelect::OdbcIsNullIndicator);
    selectOps_.Fill<SelectVoidOp>(SOP_BIND_COLUMNS, &SQLSelect::OracleBindColumns,
                                  &SQLSelect::OdbcBindColumns);
    selectOps_.Fill<OuterJoinOp>(SOP_OUTER_JOIN, &SQLSelect::OracleOuterJoin, &SQLSelect::OdbcOuterJoin);
}

namespace
{
// A numeric column with the value its variable takes when the column is NULL.
template <typename Value>
ColumnBinding NullableBinding(std::int32_t prmType, Value* prmValueP, const Value* prmValueIfNullP,
                              std::int32_t prmBackendIndex)
{
    // SetNullForm skips a numeric binding without such a value and would leave the variable as it
    // was, so callers must pass one.
    WQASSERT(prmValueIfNullP != 0);
    ColumnBinding binding(prmType, prmValueP, 0, prmBackendIndex);
    binding.SetValueIfNull(prmValueIfNullP);
    return binding;
}
} // namespace

// Adds the column's text and its binding together. IsColumnNull numbers the bindings from 1 in the
// order of these calls: after "id" and then "n" the list reads "id,n", and column 2 is
// bindingsV_[1].
void SQLSelect::AddBinding(const char* prmColumnP, ColumnBinding&& prmBinding)
{
    if (!columnList_.empty())
    {
        columnList_ += ",";
    }
    columnList_ += prmColumnP;
    bindingsV_.push_back(std::move(prmBinding));
}

// The buffer needs room for at least one character, since SetNullForm writes the closing zero into
// its first byte.
void SQLSelect::BindColumn(const char* prmColumnP, char* prmBufferP, std::int32_t prmSize)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_STRING_T, prmBufferP, prmSize, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, int* prmValueP, const int* prmValueIfNullP)
{
    AddBinding(prmColumnP, NullableBinding(SQL_INT_T, prmValueP, prmValueIfNullP, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLULongValue* prmValueP,
                           const SQLULongValue* prmValueIfNullP)
{
    AddBinding(prmColumnP, NullableBinding(SQL_ULONG_T, prmValueP, prmValueIfNullP, backendIndex_));
}

void SQLSelect::BindColumnLong(const char* prmColumnP, SQLLongValue* prmValueP,
                               const SQLLongValue* prmValueIfNullP)
{
    AddBinding(prmColumnP, NullableBinding(SQL_LONG_T, prmValueP, prmValueIfNullP, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, double* prmValueP, const double* prmValueIfNullP)
{
    AddBinding(prmColumnP, NullableBinding(SQL_DOUBLE_T, prmValueP, prmValueIfNullP, backendIndex_));
}

// No value for NULL is asked for here: the date object carries its own NULL state, which
// SetNullForm sets.
void SQLSelect::BindColumn(const char* prmColumnP, SQLDate* prmDateP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_DATE_T, prmDateP, 0, backendIndex_));
}

// A NULL column leaves SQLId::INV_ID in the identifier, so no separate value for NULL is needed.
void SQLSelect::BindColumn(const char* prmColumnP, SQLId* prmIdP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_ID_T, prmIdP, 0, backendIndex_));
}

void SQLSelect::BindColumn(const char* prmColumnP, SQLNullableInt* prmValueP)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_NULLINT_T, prmValueP, 0, backendIndex_));
}

// SetNullForm has no case for this type, so a NULL column does not clear the buffer there. Ask
// IsColumnNull before using the bytes.
void SQLSelect::BindLongRawColumn(const char* prmColumnP, void* prmBufferP, std::int32_t prmSize)
{
    AddBinding(prmColumnP, ColumnBinding(SQL_LONGRAW_T, prmBufferP, prmSize, backendIndex_));
}

// The column is received in an SQLDate created here, while the binding also remembers the caller's
// variable. For a NULL column SetNullForm sets both: the SQLDate to NULL and the caller's
// date-time to 0 seconds.
void SQLSelect::BindColumn(const char* prmColumnP, WQDateTime* prmDateTimeP)
{
    ColumnBinding binding(SQL_DATE_T, new SQLDate(databaseConnectionP), 0, backendIndex_);
    binding.SetOriginalDateTime(prmDateTimeP);
    AddBinding(prmColumnP, std::move(binding));
}

// The column is received in an SQLId created here, and DeliverFetchedNumber copies its value to
// the caller's integer. SetNullForm changes only the SQLId, so for NULL the integer keeps what it
// held before.
void SQLSelect::BindIdColumn(const char* prmColumnP, int* prmTargetP)
{
    ColumnBinding binding(SQL_ID_T, new SQLId(), 0, backendIndex_);
    binding.SetTargetId(prmTargetP);
    AddBinding(prmColumnP, std::move(binding));
}

// Adds text to the select list without a binding. The column numbers of IsColumnNull count
// bindings, so a column added this way has no number of its own.
void SQLSelect::AddColumn(const char* prmColumnP)
{
    if (!columnList_.empty())
    {
        columnList_ += ",";
    }
    columnList_ += prmColumnP;
}

// Pieces are joined exactly as given. ComposeSelectText puts one blank before the whole clause,
// but a second piece must bring its own leading blank.
void SQLSelect::AddOrder(const WQString& prmText)
{
    trailingClause_ += prmText;
}

// Moves one value from a staging area into element prmRow of the bound array. Dates, identifiers
// and nullable integers are objects that hold more than the raw value, so each is set through its
// own type; other types are left alone.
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
            // The raw bytes go past the date's own setters, so MarkFetchedValue must follow to
            // tell the object that it now holds a value.
            std::memcpy(date.PrivateDataP(), prmValueP, prmSize);
            date.MarkFetchedValue();
        }
        break;
    }
    case SQL_ID_T:
    {
        // Starting from INV_ID gives a NULL identifier its form without a second branch. For a
        // value, prmSize must not exceed the four bytes of this variable.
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
            // SetNull has to come last: in the other branch SetValue alone makes the number count
            // as not NULL.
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

// Builds the text anew from the collected parts. With distinct_ set, columns "id,n" and table "T"
// it starts as "SELECT DISTINCT id,n FROM T", followed by the WHERE text and then the trailing
// clause. The suffix is written only when there is a FROM list.
void SQLSelect::ComposeSelectText(const WQString& prmFrom, const char* prmFromSuffixP)
{
    statementText_ = "SELECT ";
    if (distinct_)
    {
        statementText_ += "DISTINCT ";
    }
    statementText_ += columnList_;
    if (!prmFrom.empty())
    {
        statementText_ += " FROM ";
        statementText_ += prmFrom;
        statementText_ += prmFromSuffixP;
    }
    AppendWhereText();
    if (!trailingClause_.empty())
    {
        statementText_ += " ";
        statementText_ += trailingClause_;
    }
}

// ---- dispatch of the select table

void SQLSelect::Execute()
{
    (this->*selectOps_.Get<SelectVoidOp>(SOP_EXECUTE, backendIndex_, "SQLSelect"))();
}

bool SQLSelect::Fetch()
{
    return (this->*selectOps_.Get<SelectBoolOp>(SOP_FETCH, backendIndex_, "SQLSelect"))();
}

// prmNumRows goes in as the number of rows wanted and comes back as the number delivered, so a
// caller in a loop must set it again before each call.
bool SQLSelect::FetchRows(int& prmNumRows)
{
    return (this->*selectOps_.Get<FetchRowsOp>(SOP_FETCH_ROWS, backendIndex_, "SQLSelect"))(prmNumRows);
}

void SQLSelect::Prepare()
{
    (this->*selectOps_.Get<SelectVoidOp>(SOP_PREPARE, backendIndex_, "SQLSelect"))();
}

// The backends mark NULL differently in a column's indicator, so the raw value must be judged by
// the method of the backend that filled it.
bool SQLSelect::IsNullIndicator(SQLIndicator prmIndicator)
{
    return (this->*selectOps_.Get<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, backendIndex_, "SQLSelect"))(
        prmIndicator);
}

void SQLSelect::BindColumns()
{
    (this->*selectOps_.Get<SelectVoidOp>(SOP_BIND_COLUMNS, backendIndex_, "SQLSelect"))();
}

void SQLSelect::OuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                          const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2)
{
    (this->*selectOps_.Get<OuterJoinOp>(SOP_OUTER_JOIN, backendIndex_, "SQLSelect"))(
        prmMainTableName, prmOptionalFKTable, prmLinkedFieldTable1, prmLinkedFieldTable2);
}

// Columns count from 1 in binding order. A number outside the bindings trips the assertion, and
// where execution goes on it is answered as NULL instead of reading past the vector.
bool SQLSelect::IsColumnNull(int prmColumn)
{
    WQASSERT(prmColumn >= 1 && static_cast<std::size_t>(prmColumn) <= bindingsV_.size());
    if (prmColumn < 1 || static_cast<std::size_t>(prmColumn) > bindingsV_.size())
    {
        return true;
    }
    return IsNullIndicator(bindingsV_[static_cast<std::size_t>(prmColumn) - 1].lengthIndicator);
}

// Columns count from 1, rows from 0. Without a rowset there is only row 0, judged by the binding's
// own indicator, and other rows read as NULL.
bool SQLSelect::IsColumnNullInRow(int prmColumn, int prmRow)
{
    if (boundRowsetSize_ <= 1)
    {
        return prmRow == 0 ? IsColumnNull(prmColumn) : true;
    }
    std::size_t column = static_cast<std::size_t>(prmColumn) - 1;
    std::size_t row = static_cast<std::size_t>(prmRow);
    WQASSERT(prmColumn >= 1 && column < bindingsV_.size() && row < boundRowsetSize_);
    // Testing prmColumn itself matters, because column 0 wraps to a huge index in the subtraction
    // above. A negative row also becomes huge and is caught by the upper bound.
    if (prmColumn < 1 || column >= bindingsV_.size() || row >= boundRowsetSize_)
    {
        return true;
    }
    // The indicators lie column by column, each column taking boundRowsetSize_ places. With a
    // rowset of four, column 5 in row 1 is at (5 - 1) * 4 + 1 = 17.
    return IsNullIndicator(rowsetIndicatorsV_[column * boundRowsetSize_ + row]);
}

void SQLSelect::AfterFetch(bool prmDataEnded)
{
    // The backend's NULL test is looked up once per row, not once per column.
    const IsNullIndicatorOp isNullP =
        selectOps_.Get<IsNullIndicatorOp>(SOP_IS_NULL_INDICATOR, backendIndex_, "SQLSelect");
    AfterFetchWith(prmDataEnded,
                   [this, isNullP](SQLIndicator prmIndicator) { return (this->*isNullP)(prmIndicator); });
}

// Gives a single bound variable the content that stands for NULL in its type, so that no value of
// an earlier row remains visible. It works on the first element of the binding only.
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
            // The three integer types share this copy of four bytes, so their variables and their
            // values for NULL must be four bytes wide.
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
            // A date-time bound by the caller is set here too, since the SQLDate beside it is not
            // what the caller reads.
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

// The counterpart of SetNullForm for number objects that are not NULL. The fetch filled in only
// the raw number, so the object's own NULL state still has to be brought into line with it.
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

// Empties the select so that it can be built again; columns must be bound afresh afterwards.
void SQLSelect::Reset()
{
    SQLStatement::Reset();
    bindingsV_.clear();
    rowsetIndicatorsV_.clear();
    // Back to one row, so that IsColumnNullInRow takes its single-row path and does not index the
    // indicators just cleared.
    boundRowsetSize_ = 1;
    columnList_ = "";
    distinct_ = false;
    forUpdate_ = false;
    trailingClause_ = "";
}

// Appends to prmOutput and never clears it. The text-only form is left to the base class; the
// detailed form lists tables and columns, and the WHERE variables only when there is a WHERE text.
void SQLSelect::Describe(WQString& prmOutput, bool prmTextOnly)
{
    if (prmTextOnly)
    {
        SQLStatement::Describe(prmOutput, true);
        return;
    }
    prmOutput += statementText_;
    prmOutput += "\n";
    prmOutput += "DETAILLED SELECT:\n";
    prmOutput += "TABLE(S):         ";
    prmOutput += fromClause;
    prmOutput += "\n";
    prmOutput += "COLUMN(S):        ";
    prmOutput += columnList_;
    prmOutput += "\n";
    if (!whereClause_.Text().empty())
    {
        prmOutput += "WHERE CLAUSE:     ";
        DescribeWhereVariables(prmOutput, 0);
    }
}

// Only the first long raw binding counts, and nullptr means there is none. GetLongDataLength
// searches in the same order, so the pointer and the length belong to the same column.
void* SQLSelect::GetLongData()
{
    for (const ColumnBinding& binding : bindingsV_)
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
    for (const ColumnBinding& binding : bindingsV_)
    {
        if (binding.dataType == SQL_LONGRAW_T)
        {
            return binding.bufferLength;
        }
    }
    return 0;
}

// =====================================================================================================
// SQLPlainSelect

SQLPlainSelect::SQLPlainSelect() : SQLSelect(nullptr), plainBackendIndex_(SQL_BACKEND_ORACLE)
{
    DatabaseConnection* defaultP = DatabaseConnection::DefaultConnection();
    // The base was given no connection, so the backend is taken from the default connection and
    // fixed for the life of this object. Without a default connection the base's index stands in.
    plainBackendIndex_ = defaultP != nullptr ? defaultP->GetBackendIndex() : backendIndex_;
    SQLPlainSelect::FillOperationTable();
}

SQLPlainSelect::~SQLPlainSelect() = default;

void SQLPlainSelect::FillOperationTable()
{
    plainOps_.Fill<PlainVoidOp>(0, &SQLPlainSelect::OraclePrepare, &SQLPlainSelect::OdbcPrepare);
}

// Uses this class's own table and plainBackendIndex_, not the select table and backendIndex_ that
// SQLSelect::Prepare goes by.
void SQLPlainSelect::Prepare()
{
    (this->*plainOps_.Get<PlainVoidOp>(0, plainBackendIndex_, "SQLPlainSelect"))();
}
