// The modifying statements: the assignments shared by inserts and updates, inserts with their
// identity column filled from the sequence connection, updates, deletes and the deletion of long
// value lists in chunks.
#include "sqlstatement.h"

#include <string>

#include "databaseconnection.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlstatementtext.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

using SQLText::Decimal;
using SQLText::HoldsPlaceholder;
using SQLText::SplitAtCommas;

// =====================================================================================================
// SQLInsertUpdate

SQLInsertUpdate::SQLInsertUpdate(DatabaseConnection* prmConnectionP) : SQLStatement(prmConnectionP)
{
    mayHoldResultSet_ = false;
    // The qualified call names the version that runs anyway, since virtual dispatch inside a
    // constructor stops at the class being built. Derived classes therefore fill their own tables
    // in their own constructors.
    SQLInsertUpdate::FillOperationTable();
}

SQLInsertUpdate::~SQLInsertUpdate() = default;

// Each operation is stored as a pair of member pointers, Oracle first and ODBC second, and
// `backendIndex_` picks one of them at call time. The operation type and the index used here have
// to match those passed to `Get` in the dispatching methods below.
void SQLInsertUpdate::FillOperationTable()
{
    insertUpdateOps_.Fill<AssignSystemDateOp>(IUOP_ASSIGN_SYSTEM_DATE,
                                              &SQLInsertUpdate::OracleAssignSystemDate,
                                              &SQLInsertUpdate::OdbcAssignSystemDate);
    insertUpdateOps_.Fill<AssignDateTimeOp>(IUOP_ASSIGN_DATE_TIME, &SQLInsertUpdate::OracleAssignDateTime,
                                            &SQLInsertUpdate::OdbcAssignDateTime);
}

// A null pointer is written as SQL NULL, while an empty string is still a value and goes through
// `SQLQuoteLiteral`. The text handed to `AddAssignment` enters the statement verbatim, so quoting
// has to happen here.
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
    static char gblNumberBuffer[SQLText::NUMBER_TEXT_SIZE];
    FormatNumber(prmValue, gblNumberBuffer);
    AddAssignment(prmColumnNameP, gblNumberBuffer);
}

// The invalid identifier stands for "no reference" and is written as NULL, so `INV_ID` never
// reaches the column as a number.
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

// Takes the detour over `SQLDate` so that both date types share one literal format.
// `AssignDateTime` instead lets the backend decide how the value is written.
void SQLInsertUpdate::Assign(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    SQLDate date(prmValue);
    AddAssignment(prmColumnNameP, date.ToSQLText().c_str());
}

void SQLInsertUpdate::AssignSystemDate(const char* prmColumnNameP)
{
    (this->*insertUpdateOps_.Get<AssignSystemDateOp>(IUOP_ASSIGN_SYSTEM_DATE, backendIndex_,
                                                     "SQLInsertUpdate"))(prmColumnNameP);
}

void SQLInsertUpdate::AssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    (this->*insertUpdateOps_.Get<AssignDateTimeOp>(IUOP_ASSIGN_DATE_TIME, backendIndex_, "SQLInsertUpdate"))(
        prmColumnNameP, prmValue);
}

// The bound forms put a placeholder into the statement and register the caller's address as the
// variable, so the buffer has to outlive every execution that uses it. `NewBindVariable` runs
// before `AddAssignment`, which keeps the variables in the same order as the assignments;
// `ListValues` counts on that order when it pairs placeholders with variables.
void SQLInsertUpdate::BindAssign(const char* prmColumnNameP, char* prmBufferP, std::int32_t prmLength)
{
    AddAssignment(prmColumnNameP, NewBindVariable(prmBufferP, SQL_STRING_T, prmLength, nullptr).c_str());
}

// The length is -1 for this and the other types whose size follows from the type code; the string
// and long raw forms pass a real buffer length.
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
    // A helper date that goes along with the variable for the caller's `WQDateTime`. Until
    // `NewBindVariable` has succeeded it belongs to this method, which is why the handler below
    // deletes it.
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
    // Stays outside the try block: by now the date has been handed over with the variable, and
    // deleting it after a failure here would leave the variable with a dangling pointer.
    AddAssignment(prmColumnNameP, placeholder.c_str());
}

// Appends the text of the next variable in parentheses, so an item "?" becomes "? (...)" and the
// counter moves on by one. One call uses up one variable, however many placeholders the item
// holds.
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
    // Counts the variables already shown, across both the assignments and the where clause. With
    // two bound assignments and one bound condition, `ListValues` shows variables 0 and 1 and
    // leaves the counter at 2, where `DescribeWhereVariables` carries on.
    std::size_t counter = 0;
    ListColumns(columnsV);
    ListValues(valuesV, counter);
    // A single value for several columns is how an insert from a sub-select shows up here, because
    // `ListValues` supplies one empty value for it. There is nothing to pair, so just the column
    // names are listed.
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
        // The loop checks both sizes itself, so lists of different length cannot cause a read past
        // the shorter one even where the assertion does not stop the program.
        for (std::size_t i = 0; i < columnsV.size() && i < valuesV.size(); ++i)
        {
            prmOutput += "\t";
            prmOutput += columnsV[i];
            prmOutput += " = ";
            prmOutput += valuesV[i];
            prmOutput += "\n";
        }
    }
    if (!whereClause_.Text().empty())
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
    columnList_.reserve(SQLText::TEXT_RESERVE);
    valueList_.reserve(SQLText::VALUE_LIST_RESERVE);
}

SQLInsert::~SQLInsert() = default;

void SQLInsert::FillOperationTable()
{
    insertOps_.Fill<InsertVoidOp>(IOP_PREPARE, &SQLInsert::OraclePrepare, &SQLInsert::OdbcPrepare);
    insertOps_.Fill<GetInsertedIdOp>(IOP_GET_INSERTED_ID, &SQLInsert::OracleGetInsertedId,
                                     &SQLInsert::OdbcGetInsertedId);
    insertOps_.Fill<InsertRowsOp>(IOP_INSERT_ROWS, &SQLInsert::OracleInsertRows, &SQLInsert::OdbcInsertRows);
    insertOps_.Fill<AssignIdsOp>(IOP_ASSIGN_IDS, &SQLInsert::OracleAssignIds, &SQLInsert::OdbcAssignIds);
    insertOps_.Fill<InsertVoidOp>(IOP_BIND_VARIABLES, &SQLInsert::OracleBindVariables,
                                  &SQLInsert::OdbcBindVariables);
}

// Turns the insert into one fed by a select. The target columns have to be assigned beforehand,
// because `AddAssignment` throws once the flag is set. A null select leaves the insert unchanged.
void SQLInsert::SetSubSelect(SQLSelect* prmSelectP)
{
    WQASSERT(prmSelectP != 0);
    if (prmSelectP == nullptr)
    {
        return;
    }
    // The columns were added together with values, for example "NULL,NULL"; those are dropped and
    // only the column names are kept.
    valueList_ = "";
    // The select has to be prepared first, as its text is generated by that step.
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
    // Generating the text may append the identity column to both lists. Without these copies, a
    // failed attempt on columns "A,B" would leave "A,B,ID" behind, and the next attempt would
    // produce "A,B,ID,ID".
    WQString savedColumns = columnList_;
    WQString savedValues = valueList_;
    try
    {
        GenerateOrRestore(
            [this]() { (this->*insertOps_.Get<InsertVoidOp>(IOP_PREPARE, backendIndex_, "SQLInsert"))(); });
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
    (this->*insertOps_.Get<GetInsertedIdOp>(IOP_GET_INSERTED_ID, backendIndex_, "SQLInsert"))(prmRetId);
}

int SQLInsert::InsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV)
{
    return (this->*insertOps_.Get<InsertRowsOp>(IOP_INSERT_ROWS, backendIndex_, "SQLInsert"))(
        prmRowStride, prmNumElem, prmFirstRow, prmRetIdV);
}

void SQLInsert::AssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow)
{
    (this->*insertOps_.Get<AssignIdsOp>(IOP_ASSIGN_IDS, backendIndex_, "SQLInsert"))(prmRetIdV, prmNumElem,
                                                                                     prmFirstRow);
}

void SQLInsert::BindVariables()
{
    (this->*insertOps_.Get<InsertVoidOp>(IOP_BIND_VARIABLES, backendIndex_, "SQLInsert"))();
}

namespace
{
// Returns a reference so that callers can reserve at once without checks of their own: a null
// connection, a missing sequence connection and a closed one all end in the same exception.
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

// Adds the identity column unless none is set or the database numbers the rows itself. The
// sub-select check comes after that test, so such an insert is still accepted where the database
// does the numbering. With bind variables a placeholder is added and the number follows at
// execution; without them the number is reserved now and written into the text. If 42 is reserved,
// columns "A" with values "1" become "A,ID" with "1,42".
void SQLInsert::PrepareIdentity()
{
    if (identityColumn.empty() || databaseConnectionP->HasAutoIncrementIdentityFields())
    {
        return;
    }
    RefuseIdentityOfSubSelect();
    if (HasBindVariables())
    {
        // An array insert needs one identifier per row, which the single `identifier_` cannot
        // hold; `BindIdentityArray` binds the caller's array instead.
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
    // The placeholder added by `PrepareIdentity` points at `identifier_`, so a new number has to
    // be stored there before each run; otherwise a repeated execution would insert the same
    // identifier again. Without bind variables the number is already part of the text.
    if (!arrayFlag_ && HasBindVariables() && !identityColumn.empty() &&
        !databaseConnectionP->HasAutoIncrementIdentityFields())
    {
        identifier_ = SequenceConnectionOf(databaseConnectionP).ReserveIds(fromClause, 1);
    }
    SQLStatement::Execute();
    // Without variables the text fits this one insert, so the object is emptied for the next one,
    // including table-specific settings such as `identityColumn`. With variables everything is
    // kept, so the caller can change the bound values and execute again. An exception from the
    // base call skips the reset.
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

// The first call, before preparation, binds the array and adds the identity column. Later calls
// leave the text alone and only point the existing variable at the new array, so a prepared insert
// can be run with another array each time.
void SQLInsert::BindIdentityArray(SQLId* prmRetIdV)
{
    if (!isPrepared)
    {
        WQString placeholder = NewBindVariable(prmRetIdV, SQL_ID_T, -1, nullptr);
        // The new variable is the last one, so with two variables bound earlier the index is 2. It
        // is remembered because the variable has to be found again after preparation.
        identityVariable_ = dynAssignV.size() - 1;
        AddAssignment(identityColumn.c_str(), placeholder.c_str());
    }
    else if (identityVariable_ < dynAssignV.size())
    {
        dynAssignV[identityVariable_].valueP = prmRetIdV;
    }
}

// Extends the column list and the value list in step: assigning 5 to A and null to B gives "A,B"
// and "5,NULL". The value is taken as finished SQL text, either a literal or a placeholder.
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
    // One test serves both lists, which works because they grow together and the value list is
    // cleared separately only by `SetSubSelect`, after which this point is not reached.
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
        // In an array insert the placeholders stay bare and the counter does not move.
        if (HoldsPlaceholder(item) && HasBindVariables() && !arrayFlag_)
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
    assignmentList_.reserve(SQLText::TEXT_RESERVE);
}

SQLUpdate::~SQLUpdate() = default;

void SQLUpdate::FillOperationTable()
{
    updateOps_.Fill<UpdateVoidOp>(UOP_PREPARE, &SQLUpdate::OraclePrepare, &SQLUpdate::OdbcPrepare);
    updateOps_.Fill<ExecuteArrayOp>(UOP_EXECUTE_ARRAY, &SQLUpdate::OracleExecuteArray,
                                    &SQLUpdate::OdbcExecuteArray);
}

void SQLUpdate::Prepare()
{
    GenerateOrRestore([this]()
                      { (this->*updateOps_.Get<UpdateVoidOp>(UOP_PREPARE, backendIndex_, "SQLUpdate"))(); });
}

int SQLUpdate::ExecuteArray(int prmNumElem, int prmRowOffset)
{
    return (this->*updateOps_.Get<ExecuteArrayOp>(UOP_EXECUTE_ARRAY, backendIndex_, "SQLUpdate"))(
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

// Keeps columns and values in one list, unlike the insert: assigning 5 to A and null to B gives
// "A=5,B=NULL". `ListColumns` and `ListValues` take it apart again for the description.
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
        // Only the first equals sign separates, so "A='x=y'" yields the column A and the value
        // 'x=y'.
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
        // An item without an equals sign counts as a column with an empty value. `ListColumns`
        // treats it the same way, so both lists keep the length `Describe` expects.
        WQString value = equals == std::string::npos ? WQString() : WQString(item.substr(equals + 1));
        if (HoldsPlaceholder(value) && HasBindVariables())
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
    deleteOps_.Fill<DeleteVoidOp>(DOP_PREPARE, &SQLDelete::OraclePrepare, &SQLDelete::OdbcPrepare);
}

void SQLDelete::Prepare()
{
    GenerateOrRestore([this]()
                      { (this->*deleteOps_.Get<DeleteVoidOp>(DOP_PREPARE, backendIndex_, "SQLDelete"))(); });
}

void SQLDelete::Execute()
{
    SQLStatement::Execute();
    // As for inserts and updates, a delete without variables is emptied after it ran, so its where
    // clause cannot carry over into the next use of the object.
    if (!HasBindVariables())
    {
        Reset();
    }
}

// Runs one DELETE for each group of at most `SQL_IN_LIST_CHUNK` values; with a chunk size of 3,
// seven values would give lists of 3, 3 and 1. An empty vector executes nothing. No transaction is
// started here, so if a later chunk throws, the earlier statements have already run and it is up
// to the caller to roll them back.
void SQLDelete::DeleteInChunks(const WQString& prmTableName, const WQString& prmColumnName,
                               const std::vector<std::int32_t>& prmValues, DatabaseConnection* prmConnectionP)
{
    std::vector<std::int32_t> chunk;
    chunk.reserve(SQL_IN_LIST_CHUNK);
    auto deleteChunk = [&]()
    {
        // A new statement for each chunk starts with an empty where clause, so the condition
        // covers the values of this chunk alone.
        SQLDelete statement(prmConnectionP);
        statement.AddTable(prmTableName);
        statement.WhereClause() << prmColumnName;
        AppendInList(statement.WhereClause().Text(), chunk, true, prmColumnName);
        statement.Execute();
        // Without this the next statement would repeat the old values, and the equality test in
        // the loop would not match again. Clearing keeps the reserved memory for the next chunk.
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
    // Deletes the remainder that did not fill a chunk. When the count is an exact multiple of the
    // chunk size nothing is left, and the test avoids a statement with an empty list.
    if (!chunk.empty())
    {
        deleteChunk();
    }
}
