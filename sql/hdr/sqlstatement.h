// Statements: the base SQLStatement with its per-backend operation table, the composed selects
// (SQLSelect, SQLPlainSelect) and the modifying statements (SQLInsertUpdate, SQLInsert, SQLUpdate,
// SQLDelete).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dynamicvariable.h"
#include "sqloptable.h"
#include "sqlschemaobserver.h"
#include "sqlutilities.h"
#include "sqlwhere.h"
#include "wqcorestring.h"

class DatabaseConnection;
class SQLDate;
class WQDateTime;

class SQLStatement
{
public:
    // Operation numbers of the statement table.
    enum Operation : std::size_t
    {
        OP_THROW_ERROR = 0,
        OP_THROW_ERROR_WITH_TEXT = 1,
        OP_GET_ERROR_CODE = 2,
        OP_OPEN_CURSOR = 3,
        OP_CLOSE_CURSOR = 4,
        OP_PREPARE = 5,
        OP_EXECUTE = 6,
        OP_BIND_VARIABLES = 7,
        OP_NEW_BIND_VARIABLE = 8,
        OP_UNUSED = 9,
        OP_CANCEL_CURSOR = 10,
        OP_WRITE_LONG_PIECES = 11,
        OP_DISABLE_ALL_CONSTRAINTS = 12,
        OP_ENABLE_ALL_CONSTRAINTS = 13,
        OP_DISABLE_TABLE_FOREIGN_KEYS = 14,
        OP_ENABLE_TABLE_FOREIGN_KEYS = 15,
        OP_DISABLE_TABLE_FOREIGN_KEYS_RETRY = 16,
        OP_LOCK_TABLE = 17,
        OP_EMPTY_TABLE = 18,
        OP_DROP_INDEX = 19,
        OP_RECREATE_INDEX = 20,
        OP_READ_DISABLED_CONSTRAINTS = 21
    };

    explicit SQLStatement(DatabaseConnection* prmConnectionP = nullptr);
    SQLStatement(const SQLStatement&) = delete;
    SQLStatement& operator=(const SQLStatement&) = delete;
    virtual ~SQLStatement();

    // Appends to the statement text.
    SQLStatement& operator<<(const WQString& prmText);
    SQLStatement& operator<<(const char* prmTextP);

    DatabaseConnection* GetDatabaseConnectionP() const;
    SQLWhereClause& WhereClause() { return whereClause_; }
    WQString& TableList() { return fromClause; }
    void AddTable(const WQString& prmStr);
    bool HasBindVariables() const { return !dynAssignV.empty(); }
    std::size_t GetVariableCount() const { return dynAssignV.size(); }
    const DynamicVariable& GetVariable(std::size_t prmIndex) const { return dynAssignV[prmIndex]; }
    void RefreshDateVariables();
    const WQString& GetText() const { return statementText_; }
    bool IsPrepared() const { return isPrepared; }
    std::int32_t GetBackendIndex() const { return backendIndex_; }
    // The backend's statement handle record (ODBC: the holder of the statement handle).
    void* GetCursorP() const { return cursorP_; }

    // The statement table, dispatched by the backend index.
    void ThrowError();
    void ThrowErrorWithText(const WQString& prmText);
    int GetErrorCode();
    void OpenCursor();
    void CloseCursor();
    virtual void Prepare();
    virtual void Execute();
    virtual void BindVariables();
    WQString NewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                             SQLDate* prmInternalDateP);
    void CancelCursor();
    void WriteLongPieces(void* prmCursorP);
    bool DisableAllConstraints();
    bool EnableAllConstraints();
    bool DisableTableForeignKeys(const WQString& prmTableName);
    bool EnableTableForeignKeys(const WQString& prmTableName);
    bool DisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts);
    bool LockTable(const WQString& prmTableName);
    bool EmptyTable(const WQString& prmTableName);
    WQString DropIndex(const WQString& prmIndexName, const WQString& prmTableName);
    void RecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition);
    // A fresh read of the catalogue after EnableAllConstraints: every constraint of the schema that
    // the operation would enable (or validate) and that is still not enforced; with prmUntrusted also
    // those enabled without their rows checked (SQL Server: not trusted). Raises SQLException.
    std::vector<SQLDisabledConstraint> ReadDisabledConstraints(bool prmUntrusted);

    virtual void Reset();
    virtual void Describe(WQString& prmOutput, bool prmTextOnly);
    virtual void* GetLongData();
    virtual std::int32_t GetLongDataLength();
    virtual void OracleExecute();
    virtual void OdbcExecute();
    virtual void FillOperationTable();
    virtual void DescribeWhereVariables(WQString& prmOutput, std::size_t prmFirstIndex);
    virtual WQString GetVariableText(std::size_t prmDynIndexToGet);
    virtual void OraclePrepare();
    virtual void OracleBindVariables();
    virtual void OdbcPrepare();
    virtual void OdbcBindVariables();

    // "%.15g" with "." as decimal point and "," as thousands separator, whatever the locale.
    static void FormatNumber(double prmValue, char* prmBufP);

protected:
    // Appends " WHERE " and the where text to the statement text, when there is a where text.
    void AppendWhereText();
    // Runs a generator; when it fails the statement is left unprepared with the text and variables
    // it had, so that the next Execute generates it again instead of sending what never came.
    void GenerateOrRestore(const std::function<void()>& prmGenerate);
    // Multi-row executions. Dates, identifiers, nullable integers and date-times bound to arrays of
    // their objects are copied into arrays of driver values side by side (the objects themselves are
    // not laid out as such arrays); BindArrays stages them when asked, then prepares the statement
    // or binds its variables again; EndArrayExecution binds the objects in place once more.
    struct StagedArray
    {
        std::vector<unsigned char> values;
        std::vector<SQLIndicator> indicators;
    };
    void BindArrays(std::size_t prmRows, std::size_t prmDateSize, bool prmStage);
    void EndArrayExecution();
    // The same on the way out of a failed array execution, whose own failure is the one raised.
    void EndArrayExecutionAfterFailure();
    // The staged array of a variable while an array execution binds them, else null.
    const StagedArray* StagedArrayOf(std::size_t prmVariable) const;
    // Keeps a copy of a bound text for the statement's life (until Reset).
    char* KeepTextCopy(const WQString& prmText);
    // ODBC helpers of the generators: "||" to "+" on Microsoft SQL Server; preparing the text at the
    // driver and binding the variables when there are any.
    void OdbcReplaceConcatenation();
    void OdbcPrepareAtDriver();

    // Oracle call interface halves (sql/oracle).
    void OracleThrowError();
    int OracleGetErrorCode();
    void OracleOpenCursor();
    void OracleCloseCursor();
    WQString OracleNewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                   SQLDate* prmInternalDateP);
    // Binds every variable as an array of rows, a row stride apart (0: each value's own size).
    void OracleBindArrays(int prmRowStride);
    void OracleCancelCursor();
    void OracleWriteLongPieces(void* prmCursorP);
    bool OracleDisableAllConstraints();
    bool OracleEnableAllConstraints();
    bool OracleDisableTableForeignKeys(const WQString& prmTableName);
    bool OracleEnableTableForeignKeys(const WQString& prmTableName);
    bool OracleDisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts);
    bool OracleLockTable(const WQString& prmTableName);
    bool OracleEmptyTable(const WQString& prmTableName);
    WQString OracleDropIndex(const WQString& prmIndexName, const WQString& prmTableName);
    void OracleRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition);
    std::vector<SQLDisabledConstraint> OracleReadDisabledConstraints(bool prmUntrusted);

    // ODBC halves (sql/odbc).
    void OdbcThrowError();
    void OdbcThrowErrorWithText(const WQString& prmText);
    int OdbcGetErrorCode();
    void OdbcOpenCursor();
    void OdbcCloseCursor();
    WQString OdbcNewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                 SQLDate* prmInternalDateP);
    void OdbcCancelCursor();
    bool OdbcDisableAllConstraints();
    bool OdbcEnableAllConstraints();
    bool OdbcDisableTableForeignKeys(const WQString& prmTableName);
    bool OdbcEnableTableForeignKeys(const WQString& prmTableName);
    bool OdbcDisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts);
    bool OdbcLockTable(const WQString& prmTableName);
    bool OdbcEmptyTable(const WQString& prmTableName);
    WQString OdbcDropIndex(const WQString& prmIndexName, const WQString& prmTableName);
    void OdbcRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition);
    std::vector<SQLDisabledConstraint> OdbcReadDisabledConstraints(bool prmUntrusted);

    using VoidOp = void (SQLStatement::*)();
    using TextOp = void (SQLStatement::*)(const WQString&);
    using CodeOp = int (SQLStatement::*)();
    using NewBindVariableOp = WQString (SQLStatement::*)(void*, std::int32_t, std::int32_t, SQLDate*);
    using CursorOp = void (SQLStatement::*)(void*);
    using BoolOp = bool (SQLStatement::*)();
    using TableBoolOp = bool (SQLStatement::*)(const WQString&);
    using RetryOp = bool (SQLStatement::*)(const WQString&, int);
    using DropIndexOp = WQString (SQLStatement::*)(const WQString&, const WQString&);
    using RecreateIndexOp = void (SQLStatement::*)(const WQString&, const WQString&);
    using DisabledConstraintsOp = std::vector<SQLDisabledConstraint> (SQLStatement::*)(bool);

    SQLWhereClause whereClause_;
    WQString fromClause;
    std::vector<DynamicVariable> dynAssignV;
    DatabaseConnection* databaseConnectionP;
    bool isPrepared;
    void* cursorP_;
    WQString statementText_;
    std::int32_t backendIndex_;
    SQLOperationTable<SQLStatement, OP_READ_DISABLED_CONSTRAINTS + 1> ops_;
    std::vector<std::unique_ptr<char[]>> textCopiesV_;
    std::vector<StagedArray> stagedArraysV_;
    bool useStagedArrays_;
    // False for inserts, updates and deletes: no result set can be open on their handle, so a
    // re-execution has none to close first.
    bool mayHoldResultSet_;

    friend class SQLWhereClause;
    friend class DatabaseConnection;
};

class SQLSelect : public SQLStatement
{
public:
    enum SelectOperation : std::size_t
    {
        SOP_EXECUTE = 0,
        SOP_FETCH = 1,
        SOP_FETCH_ROWS = 2,
        SOP_PREPARE = 3,
        SOP_IS_NULL_INDICATOR = 4,
        SOP_BIND_COLUMNS = 5,
        SOP_OUTER_JOIN = 6
    };

    explicit SQLSelect(DatabaseConnection* prmConnectionP = nullptr);
    ~SQLSelect() override;

    // Result columns bound to program variables, in column order. The value for NULL is copied.
    void BindColumn(const char* prmColumnP, char* prmBufferP, std::int32_t prmSize);
    void BindColumn(const char* prmColumnP, int* prmValueP, const int* prmValueIfNullP);
    void BindColumn(const char* prmColumnP, SQLULongValue* prmValueP, const SQLULongValue* prmValueIfNullP);
    void BindColumnLong(const char* prmColumnP, SQLLongValue* prmValueP, const SQLLongValue* prmValueIfNullP);
    void BindColumn(const char* prmColumnP, double* prmValueP, const double* prmValueIfNullP);
    void BindColumn(const char* prmColumnP, SQLDate* prmDateP);
    void BindColumn(const char* prmColumnP, SQLId* prmIdP);
    void BindColumn(const char* prmColumnP, SQLNullableInt* prmValueP);
    void BindLongRawColumn(const char* prmColumnP, void* prmBufferP, std::int32_t prmSize);
    void BindColumn(const char* prmColumnP, WQDateTime* prmDateTimeP);
    // An identifier column delivered into a plain int (NULL leaves the int unchanged).
    void BindIdColumn(const char* prmColumnP, int* prmTargetP);
    // 8-byte integers cannot be bound: the drivers write 4 bytes.
    void BindColumn(const char*, long*, const long*) = delete;
    void BindColumn(const char*, unsigned long*, const unsigned long*) = delete;

    void AddColumn(const char* prmColumnP);
    void AddOrder(const WQString& prmText);
    void SetDistinct(bool prmDistinct = true) { distinct_ = prmDistinct; }
    void SetForUpdate(bool prmForUpdate = true) { forUpdate_ = prmForUpdate; }

    // The select table, dispatched by the backend index.
    void Execute() override;
    virtual bool Fetch();
    // Fetches up to n rows into column buffers of n elements each; n receives the count fetched.
    bool FetchRows(int& prmNumRows);
    void Prepare() override;
    bool IsNullIndicator(SQLIndicator prmIndicator);
    virtual void BindColumns();
    void OuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                   const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2);

    bool IsColumnNull(int prmColumn);
    // NULL test of one row of the last FetchRows.
    bool IsColumnNullInRow(int prmColumn, int prmRow);
    // NULL handling and conversions after a fetch; the data has ended when no row came.
    void AfterFetch(bool prmDataEnded);

    void Reset() override;
    void Describe(WQString& prmOutput, bool prmTextOnly) override;
    void* GetLongData() override;
    std::int32_t GetLongDataLength() override;
    void OracleExecute() override;
    void OdbcExecute() override;
    void FillOperationTable() override;
    void OraclePrepare() override;
    void OdbcPrepare() override;
    virtual bool OracleFetch();
    virtual bool OdbcFetch();
    virtual void OracleBindColumns();
    virtual void OdbcBindColumns();

    // Rewrites the names after ORDER BY into result column positions.
    static void OrderByPositions(WQString& prmText, const WQString& prmColumnList);
    static int ColumnPosition(const WQString& prmColumnName, const WQString& prmColumnList);
    static bool FirstListItem(WQString& prmList, WQString& prmOutput);

    const WQString& GetColumnList() const { return columnList_; }
    const WQString& GetTrailingClause() const { return trailingClause_; }
    bool IsDistinct() const { return distinct_; }
    bool IsForUpdate() const { return forUpdate_; }
    bool IsNoWait() const { return noWait_; }
    bool IsOrderByPositions() const { return orderByPositions_; }
    std::size_t GetBindingCount() const { return bindingsV_.size(); }

protected:
    void AddBinding(const char* prmColumnP, ColumnBinding&& prmBinding);
    // Sets the statement text every backend composes for a select: "SELECT [DISTINCT] columns", then
    // " FROM " + prmFrom + prmFromSuffixP when prmFrom is not empty, " WHERE " + the where text when
    // there is one, and one blank + the trailing clause when there is one.
    void ComposeSelectText(const WQString& prmFrom, const char* prmFromSuffixP = "");
    // A multi-row fetch: hands the driver's value of one row, staged at prmValueP (prmSize bytes), to
    // the date, identifier or nullable integer of that row in the binding's array.
    void DeliverStagedValue(ColumnBinding& prmBinding, std::size_t prmRow, const unsigned char* prmValueP,
                            std::size_t prmSize, bool prmIsNull);

    bool OracleFetchRows(int& prmNumRows);
    bool OdbcFetchRows(int& prmNumRows);
    bool OracleIsNullIndicator(SQLIndicator prmIndicator);
    bool OdbcIsNullIndicator(SQLIndicator prmIndicator);
    void OracleOuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                         const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2);
    void OdbcOuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                       const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2);
    // AfterFetch with the backend's NULL test given, so that a backend's own fetch tests each column
    // without a dispatch (sql/src/sqlafterfetch.h); the NULL form of a column, and a fetched
    // identifier or nullable integer handed to its object (and an identifier to its target integer).
    template <typename IsNull> void AfterFetchWith(bool prmDataEnded, IsNull prmIsNull);
    static void SetNullForm(ColumnBinding& prmBinding);
    static void DeliverFetchedNumber(ColumnBinding& prmBinding);
    // ODBC: binds every column to its own indicator, or to a rowset of indicators for FetchRows.
    void OdbcBindColumnsTo(std::size_t prmRowsetSize);
    // Oracle: defines every column for one row, or for arrays of rows staged for FetchRows.
    void OracleBindColumnsTo(std::size_t prmRowsetSize);

    using SelectVoidOp = void (SQLSelect::*)();
    using SelectBoolOp = bool (SQLSelect::*)();
    using FetchRowsOp = bool (SQLSelect::*)(int&);
    using IsNullIndicatorOp = bool (SQLSelect::*)(SQLIndicator);
    using OuterJoinOp = void (SQLSelect::*)(const WQString&, const WQString&, const WQString&,
                                            const WQString&);

    WQString columnList_;
    WQString trailingClause_;
    bool distinct_;
    bool forUpdate_;
    bool noWait_;
    bool orderByPositions_;
    std::vector<ColumnBinding> bindingsV_;
    SQLOperationTable<SQLSelect, 7> selectOps_;
    // Indicators of a multi-row fetch: rowset size × columns, column by column.
    std::vector<SQLIndicator> rowsetIndicatorsV_;
    // Driver values of a multi-row fetch for columns of dates, identifiers and nullable integers.
    std::vector<std::vector<unsigned char>> rowsetStagingV_;
    std::size_t boundRowsetSize_;
};

class SQLPlainSelect : public SQLSelect
{
public:
    SQLPlainSelect();
    ~SQLPlainSelect() override;

    void FillOperationTable() override;
    void Prepare() override;
    void OraclePrepare() override;
    void OdbcPrepare() override;

private:
    using PlainVoidOp = void (SQLPlainSelect::*)();
    std::int32_t plainBackendIndex_;
    SQLOperationTable<SQLPlainSelect, 1> plainOps_;
};

class SQLInsertUpdate : public SQLStatement
{
public:
    enum InsertUpdateOperation : std::size_t
    {
        IUOP_ASSIGN_SYSTEM_DATE = 0,
        IUOP_ASSIGN_DATE_TIME = 1
    };

    explicit SQLInsertUpdate(DatabaseConnection* prmConnectionP = nullptr);
    ~SQLInsertUpdate() override;

    // Literal assignments.
    void Assign(const char* prmColumnNameP, const char* prmValueP); // null: NULL; else a quoted literal
    void Assign(const char* prmColumnNameP, int prmValue);
    void Assign(const char* prmColumnNameP, long prmValue);
    void Assign(const char* prmColumnNameP, SQLULongValue prmValue); // printed as unsigned
    void Assign(const char* prmColumnNameP, double prmValue);
    void Assign(const char* prmColumnNameP, const SQLId& prmValue);
    void Assign(const char* prmColumnNameP, const SQLDate& prmValue);
    void Assign(const char* prmColumnNameP, const WQDateTime& prmValue);
    void AssignSystemDate(const char* prmColumnNameP);
    void AssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue);

    // Bound assignments: the program variables must outlive the statement's executions.
    void BindAssign(const char* prmColumnNameP, char* prmBufferP, std::int32_t prmLength);
    void BindAssign(const char* prmColumnNameP, int* prmValueP);
    void BindAssign(const char* prmColumnNameP, SQLNullableInt* prmValueP);
    void BindAssign(const char* prmColumnNameP, SQLULongValue* prmValueP);
    void BindAssignLong(const char* prmColumnNameP, SQLLongValue* prmValueP);
    void BindAssign(const char* prmColumnNameP, double* prmValueP);
    void BindAssign(const char* prmColumnNameP, SQLDate* prmValueP);
    void BindAssign(const char* prmColumnNameP, SQLId* prmValueP);
    void BindAssignLongRaw(const char* prmColumnNameP, void* prmBufferP, std::int32_t prmLength);
    void BindAssign(const char* prmColumnNameP, WQDateTime* prmValueP);
    void BindAssign(const char*, long*) = delete;
    void BindAssign(const char*, unsigned long*) = delete;

    void Describe(WQString& prmOutput, bool prmTextOnly) override;
    void* GetLongData() override;
    std::int32_t GetLongDataLength() override;
    void FillOperationTable() override;
    virtual bool IsInsert() { return false; }
    virtual void AddAssignment(const char* prmColumnNameP, const char* prmValueP) = 0;
    virtual void ListColumns(std::vector<WQString>& prmColumnsV) = 0;
    virtual void ListValues(std::vector<WQString>& prmValuesV, std::size_t& prmVariableCounter) = 0;

protected:
    // Splits a comma-separated list, keeping a date function's two arguments together.
    static std::vector<WQString> SplitAssignmentList(const WQString& prmList);
    // " (" value text ")" after a placeholder item.
    void AnnotatePlaceholder(WQString& prmItem, std::size_t& prmVariableCounter);

    void OracleAssignSystemDate(const char* prmColumnNameP);
    void OdbcAssignSystemDate(const char* prmColumnNameP);
    void OracleAssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue);
    void OdbcAssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue);

    using AssignSystemDateOp = void (SQLInsertUpdate::*)(const char*);
    using AssignDateTimeOp = void (SQLInsertUpdate::*)(const char*, const WQDateTime&);
    SQLOperationTable<SQLInsertUpdate, 2> insertUpdateOps_;
};

class SQLInsert : public SQLInsertUpdate
{
public:
    enum InsertOperation : std::size_t
    {
        IOP_PREPARE = 0,
        IOP_GET_INSERTED_ID = 1,
        IOP_INSERT_ROWS = 2,
        IOP_ASSIGN_IDS = 3,
        IOP_BIND_VARIABLES = 4
    };

    explicit SQLInsert(DatabaseConnection* prmConnectionP = nullptr);
    ~SQLInsert() override;

    void SetIdentityColumn(const WQString& prmColumnName) { identityColumn = prmColumnName; }
    const WQString& GetIdentityColumn() const { return identityColumn; }
    const SQLId& GetIdentifier() const { return identifier_; }
    // INSERT ... SELECT: the select is prepared and its text kept.
    void SetSubSelect(SQLSelect* prmSelectP);

    // The insert table, dispatched by the backend index.
    void Prepare() override;
    void GetInsertedId(SQLId& prmRetId);
    // Inserts n rows from arrays: with a stride above 0 every bound variable is one field of an
    // array of rows of that many bytes, else an array of n consecutive values.
    int InsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV);
    virtual void AssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow);
    void BindVariables() override;

    void Execute() override;
    void Reset() override;
    void FillOperationTable() override;
    void OraclePrepare() override;
    void OdbcPrepare() override;
    void OracleBindVariables() override;
    void OdbcBindVariables() override;
    bool IsInsert() override { return true; }
    void AddAssignment(const char* prmColumnNameP, const char* prmValueP) override;
    void ListColumns(std::vector<WQString>& prmColumnsV) override;
    void ListValues(std::vector<WQString>& prmValuesV, std::size_t& prmVariableCounter) override;
    virtual void OracleAssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow);
    virtual void OdbcAssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow);

    bool IsArrayInsert() const { return arrayFlag_; }
    int GetRowStride() const { return rowStride_; }

protected:
    // The identity column at preparation: bound when there are variables, else one reserved literal.
    void PrepareIdentity();
    // An identity column with a sub-select is refused before any identifier is reserved.
    void RefuseIdentityOfSubSelect();
    // The identity column of an InsertRows: bound to the caller's identifier array at the first
    // call, pointed at the array of each later call.
    void BindIdentityArray(SQLId* prmRetIdV);

    void OracleGetInsertedId(SQLId& prmRetId);
    void OdbcGetInsertedId(SQLId& prmRetId);
    int OracleInsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV);
    int OdbcInsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV);

    using InsertVoidOp = void (SQLInsert::*)();
    using GetInsertedIdOp = void (SQLInsert::*)(SQLId&);
    using InsertRowsOp = int (SQLInsert::*)(int, int, int, SQLId*);
    using AssignIdsOp = void (SQLInsert::*)(SQLId*, int, int);

    WQString columnList_;
    WQString valueList_;
    WQString identityColumn;
    WQString subSelectText_;
    // SetSubSelect was called since the last Reset: the rows come from the sub-select.
    bool hasSubSelect_;
    SQLId identifier_;
    bool arrayFlag_;
    int rowStride_;
    SQLOperationTable<SQLInsert, 5> insertOps_;
    // The variable of the identity column bound by InsertRows, or none.
    std::size_t identityVariable_;
};

class SQLUpdate : public SQLInsertUpdate
{
public:
    enum UpdateOperation : std::size_t
    {
        UOP_PREPARE = 0,
        UOP_EXECUTE_ARRAY = 1
    };

    explicit SQLUpdate(DatabaseConnection* prmConnectionP = nullptr);
    ~SQLUpdate() override;

    void Prepare() override;
    // Executes with every bound variable pointing to n consecutive values; answers n.
    int ExecuteArray(int prmNumElem, int prmRowOffset);

    void Execute() override;
    void Reset() override;
    void FillOperationTable() override;
    void OraclePrepare() override;
    void OdbcPrepare() override;
    void OracleBindVariables() override;
    void AddAssignment(const char* prmColumnNameP, const char* prmValueP) override;
    void ListColumns(std::vector<WQString>& prmColumnsV) override;
    void ListValues(std::vector<WQString>& prmValuesV, std::size_t& prmVariableCounter) override;

    bool IsArrayUpdate() const { return arrayFlag_; }

protected:
    int OracleExecuteArray(int prmNumElem, int prmRowOffset);
    int OdbcExecuteArray(int prmNumElem, int prmRowOffset);

    using UpdateVoidOp = void (SQLUpdate::*)();
    using ExecuteArrayOp = int (SQLUpdate::*)(int, int);

    WQString assignmentList_;
    bool arrayFlag_;
    SQLOperationTable<SQLUpdate, 2> updateOps_;
};

class SQLDelete : public SQLStatement
{
public:
    enum DeleteOperation : std::size_t
    {
        DOP_PREPARE = 0
    };

    explicit SQLDelete(DatabaseConnection* prmConnectionP = nullptr);
    ~SQLDelete() override;

    void Prepare() override;
    void Execute() override;
    void FillOperationTable() override;
    void OraclePrepare() override;
    void OdbcPrepare() override;

    // Deletes the rows whose column value is in the list, 254 values per statement.
    static void DeleteInChunks(const WQString& prmTableName, const WQString& prmColumnName,
                               const std::vector<std::int32_t>& prmValues,
                               DatabaseConnection* prmConnectionP);

private:
    using DeleteVoidOp = void (SQLDelete::*)();
    SQLOperationTable<SQLDelete, 1> deleteOps_;
};
