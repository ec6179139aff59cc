// Oracle statement execution: cursors, parsing, variable and column binding, long data in pieces,
// fetch, arrays of elements, the error path, and the column name lookup of the connection.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sqldate.h"
#include "sqlbackendsupport.h"
#include "sqlexception.h"
#include "sqlcancel.h"
#include "sqloracleinternal.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

namespace
{
// Room for a column name read from the catalogue, with its terminator (Oracle names have 30 bytes).
constexpr std::size_t ORACLE_COLUMN_NAME_BYTES = 40;

WQString PlaceholderName(std::int32_t prmPosition)
{
    char name[16];
    std::snprintf(name, sizeof(name), ":%d", static_cast<int>(prmPosition));
    return WQString(name);
}

// Sends a long value in pieces: the execution asks for each piece of it.
void BindLongData(void* prmCdaP, const DynamicVariable& prmVariable)
{
    WQString name = PlaceholderName(prmVariable.position);
    (void)Oci().obindps(prmCdaP, 0, OracleText(name.c_str()), -1, nullptr, prmVariable.length, OCI_TYPE_LONG,
                        0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0);
}

// How a value travels to the call interface: its address, length and external type, the indicator
// of a value object (null: none is passed), and the bytes from one value object to the next in an
// array of them.
struct OracleValueForm
{
    OciUb1* valueP = nullptr;
    OciSword length = 0;
    OciSword type = OCI_TYPE_INTEGER;
    OciSb2* indicatorP = nullptr;
    OciSb4 objectSize = 0;
};

// The form of a value of a type code at prmValueP: a string of prmLength bytes, a number, a date as
// its SQLDate's private data of prmDateLength bytes with its indicator, an identifier or a nullable
// integer as its 32-bit value with its indicator. False for the codes without such a form (long data,
// date-times, unknown codes): their callers treat them themselves.
bool OracleFormOf(std::int32_t prmType, void* prmValueP, std::int32_t prmLength, OciSword prmDateLength,
                  OracleValueForm& prmForm)
{
    OciUb1* valueP = static_cast<OciUb1*>(prmValueP);
    switch (prmType)
    {
    case SQL_STRING_T:
        prmForm = {valueP, prmLength, OCI_TYPE_STRING, nullptr, prmLength};
        return true;
    case SQL_INT_T:
    case SQL_LONG_T:
        prmForm = {valueP, 4, OCI_TYPE_INTEGER, nullptr, 4};
        return true;
    case SQL_ULONG_T:
        // Unsigned: values above 2147483647 must not reach the server as negative numbers.
        prmForm = {valueP, 4, OCI_TYPE_UNSIGNED, nullptr, 4};
        return true;
    case SQL_DOUBLE_T:
        prmForm = {valueP, 8, OCI_TYPE_FLOAT, nullptr, 8};
        return true;
    case SQL_DATE_T:
    {
        SQLDate* dateP = static_cast<SQLDate*>(prmValueP);
        prmForm = {dateP != nullptr ? dateP->PrivateDataP() : nullptr, prmDateLength, OCI_TYPE_DATE,
                   dateP != nullptr ? OracleIndicator(dateP->IndicatorP()) : nullptr,
                   static_cast<OciSb4>(sizeof(SQLDate))};
        return true;
    }
    case SQL_ID_T:
    {
        SQLId* idP = static_cast<SQLId*>(prmValueP);
        prmForm = {idP != nullptr ? reinterpret_cast<OciUb1*>(idP->ValueP()) : nullptr, 4, OCI_TYPE_INTEGER,
                   idP != nullptr ? OracleIndicator(idP->IndicatorP()) : nullptr,
                   static_cast<OciSb4>(sizeof(SQLId))};
        return true;
    }
    case SQL_NULLINT_T:
    {
        SQLNullableInt* numberP = static_cast<SQLNullableInt*>(prmValueP);
        prmForm = {numberP != nullptr ? reinterpret_cast<OciUb1*>(numberP->ValueP()) : nullptr, 4,
                   OCI_TYPE_INTEGER, numberP != nullptr ? OracleIndicator(numberP->IndicatorP()) : nullptr,
                   static_cast<OciSb4>(sizeof(SQLNullableInt))};
        return true;
    }
    default:
        return false;
    }
}

// The form of a bound variable's value, a date-time variable's being that of its internal SQLDate;
// false, after the report, for a type code without one.
bool VariableFormOf(const DynamicVariable& prmVariable, OracleValueForm& prmForm)
{
    const bool dateTime = prmVariable.type == SQL_DATETIME_T;
    if (!OracleFormOf(dateTime ? SQL_DATE_T : prmVariable.type,
                      dateTime ? prmVariable.externalDataTypeP : prmVariable.valueP, prmVariable.length,
                      static_cast<OciSword>(SQLDate::PRIVATE_DATA_SIZE), prmForm))
    {
        WQASSERT(("Default assertion failed", 0));
        return false;
    }
    return true;
}
} // namespace

// ---- errors

void OracleRaiseFailedCall(SQLStatement& prmStatement, const char* prmCallP, int prmCode)
{
    const std::string line =
        std::string(prmCallP) + " failed with return code " + std::to_string(prmCode) + "\n";
    WQDebugOutput(line.c_str());
    prmStatement.ThrowError();
    // ThrowError always raises on this backend; should it not, the call's failure still does.
    throw SQLException((WQString(prmCallP) + " failed").c_str(), &prmStatement, prmCode);
}

void SQLStatement::OracleThrowError()
{
    int code = GetErrorCode();
    void* ldaP = OracleLdaOf(databaseConnectionP);
    const WQString message = ldaP != nullptr ? OracleErrorText(ldaP, code) : WQString();
    SQLException exception(message.c_str(), this, code, statementText_);
    exception.SetConnectionLost(OracleIsConnectionLost(code));
    throw exception;
}

int SQLStatement::OracleGetErrorCode()
{
    return OracleReturnCode(cursorP_);
}

// ---- cursor

void SQLStatement::OracleOpenCursor()
{
    // A failed open frees the area again: the constructor fails, and nothing else would.
    OracleCursorHolder cursor(cursorP_);
    OracleCheckedCall(*this, "oopen", Oci().oopen, cursor.Get(), OracleLdaOf(databaseConnectionP), nullptr,
                      -1, -1, nullptr, -1);
    cursor.Keep();
}

void SQLStatement::OracleCloseCursor()
{
    OracleDataArea* cdaP = OracleCursorOf(this);
    if (cdaP == nullptr)
    {
        return;
    }
    if (DatabaseConnection::DefaultConnection() != nullptr && databaseConnectionP->IsConnected())
    {
        // A failed close raises before the area is freed: the cursor is still open at the server.
        OracleCheckedCall(*this, "oclose", Oci().oclose, cdaP);
    }
    OracleCursorHolder::Free(cursorP_);
}

void SQLStatement::OracleCancelCursor()
{
    if (cursorP_ != nullptr)
    {
        (void)Oci().ocan(cursorP_);
    }
}

// ---- plain statement

void SQLStatement::OraclePrepare()
{
    WQASSERT(!isPrepared);
    if (!statementText_.empty())
    {
        OracleParse(*this, statementText_);
    }
    isPrepared = true;
}

namespace
{
// The break call on the logon, from another thread: the call in progress fails with ORA-01013.
void OracleBreakExecution(void* prmLdaP)
{
    if (OracleBreakCall() != nullptr)
    {
        (void)OracleBreakCall()(prmLdaP);
    }
}
} // namespace

void SQLStatement::OracleExecute()
{
    if (!isPrepared)
    {
        Prepare();
    }
    RefreshDateVariables();
    SQLCancellable cancellable(databaseConnectionP, OracleBreakExecution, OracleLdaOf(databaseConnectionP));
    if (cancellable.Refused())
    {
        SQLException refused("ORA-01013: user requested cancel of current operation", this, 1013);
        refused.SetNotSent(true);
        throw refused;
    }
    if (OracleCheckedCall(*this, "oexec", {ORA_NEXT_PIECE_INSERT, ORA_NEXT_PIECE_FETCH}, Oci().oexec,
                          cursorP_) != 0)
    {
        WriteLongPieces(cursorP_);
    }
}

void SQLStatement::OracleBindVariables()
{
    for (auto dynIter = dynAssignV.begin(); dynIter != dynAssignV.end(); ++dynIter)
    {
        DynamicVariable& variable = *dynIter;
        if (variable.type == SQL_LONGRAW_T)
        {
            BindLongData(cursorP_, variable);
            continue;
        }
        if (variable.type == SQL_DATETIME_T)
        {
            WQASSERT((*dynIter).externalDataTypeP != 0);
            if (variable.externalDataTypeP == nullptr)
            {
                continue;
            }
        }
        OracleValueForm form;
        if (!VariableFormOf(variable, form))
        {
            continue;
        }
        // Bind results are not examined: their errors surface at the next execution.
        (void)Oci().obndrn(cursorP_, variable.position, form.valueP, form.length, form.type, -1,
                           form.indicatorP, nullptr, -1, -1);
    }
}

void SQLStatement::OracleBindArrays(int prmRowStride)
{
    // Arrays of rows: each variable is one field of the rows, a stride apart. Without a row stride
    // each value lies its own size after the one before: the value objects travel as their staged
    // arrays, with their indicators one SQLIndicator apart.
    for (std::size_t index = 0; index < dynAssignV.size(); ++index)
    {
        DynamicVariable& variable = dynAssignV[index];
        if (variable.type == SQL_LONGRAW_T)
        {
            BindLongData(cursorP_, variable);
            continue;
        }
        OracleValueForm form;
        if (!VariableFormOf(variable, form))
        {
            continue;
        }
        const bool date = variable.type == SQL_DATE_T || variable.type == SQL_DATETIME_T;
        if (date && form.valueP == nullptr)
        {
            continue;
        }
        // A date-time variable's one internal date is the same for every row.
        const OciSb4 naturalStride = variable.type == SQL_DATETIME_T ? 0 : form.objectSize;
        OciSb4 valueStride = prmRowStride > 0 ? prmRowStride : naturalStride;
        OciSb4 indicatorStride = form.indicatorP != nullptr ? valueStride : 0;
        if (const StagedArray* stagedP = StagedArrayOf(index))
        {
            form.valueP = const_cast<OciUb1*>(stagedP->values.data());
            form.indicatorP = OracleIndicator(const_cast<SQLIndicator*>(stagedP->indicators.data()));
            valueStride = form.length;
            indicatorStride = static_cast<OciSb4>(sizeof(SQLIndicator));
        }
        const WQString name = PlaceholderName(variable.position);
        const OciSword scale = variable.type == SQL_STRING_T ? 0 : -1;
        (void)Oci().obindps(cursorP_, 1, OracleText(name.c_str()), static_cast<OciSb4>(name.size()),
                            form.valueP, form.length, form.type, scale, form.indicatorP, nullptr, nullptr,
                            valueStride, indicatorStride, 0, 0, 0, nullptr, nullptr, 0, 0);
    }
}

WQString SQLStatement::OracleNewBindVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                             SQLDate* prmInternalDateP)
{
    std::int32_t position = static_cast<std::int32_t>(dynAssignV.size()) + 1;
    WQString generatedVarName = PlaceholderName(position);
    WQASSERT(generatedVarName.Length() > 1);
    dynAssignV.emplace_back(prmValueP, prmType, prmLength, prmInternalDateP);
    dynAssignV.back().position = position;
    return generatedVarName;
}

void SQLStatement::OracleWriteLongPieces(void* prmCursorP)
{
    void* cdaDefP = prmCursorP;
    WQASSERT(cdaDefP != 0);
    if (cdaDefP == nullptr)
    {
        return;
    }
    std::int32_t remaining = GetLongDataLength();
    const unsigned char* dataP = static_cast<const unsigned char*>(GetLongData());
    OciUb4 pieceLength = static_cast<OciUb4>(std::min(remaining, OCI_PIECE_SIZE));
    std::size_t offset = 0;
    OciUb1 piece = OCI_FIRST_PIECE;
    while (true)
    {
        void* context = nullptr;
        OciUb4 iteration = 0;
        OciUb4 index = 0;
        (void)Oci().ogetpi(cdaDefP, &piece, &context, &iteration, &index);
        if (remaining <= OCI_PIECE_SIZE)
        {
            piece = OCI_LAST_PIECE;
        }
        (void)Oci().osetpi(cdaDefP, piece,
                           const_cast<unsigned char*>(dataP != nullptr ? dataP + offset : dataP),
                           &pieceLength);
        if (OracleCheckedCall(*this, "oexec", {ORA_NEXT_PIECE_INSERT, ORA_NEXT_PIECE_FETCH}, Oci().oexec,
                              cdaDefP) == 0)
        {
            return;
        }
        if (remaining <= OCI_PIECE_SIZE)
        {
            // The data is used up; the library's further requests are not answered.
            return;
        }
        remaining -= OCI_PIECE_SIZE;
        pieceLength = static_cast<OciUb4>(std::min(remaining, OCI_PIECE_SIZE));
        offset += static_cast<std::size_t>(OCI_PIECE_SIZE);
    }
}

// ---- selects

void SQLSelect::OracleExecute()
{
    try
    {
        SQLStatement::OracleExecute();
    }
    catch (const SQLException& prmException)
    {
        // A query that finds nothing has run: its first fetch answers no row.
        if (prmException.GetNativeCode() != ORA_NO_DATA_FOUND)
        {
            throw;
        }
    }
}

bool SQLSelect::OracleFetch()
{
    int rows = 1;
    return FetchRows(rows);
}

namespace
{
// Per-row size of a staged value, with this backend's date form.
std::size_t OracleStagedSize(std::int32_t prmType)
{
    return SQLStagedSize(prmType, sizeof(OracleDateFormat));
}
} // namespace

bool SQLSelect::OracleFetchRows(int& prmNumRowsToFetch)
{
    WQASSERT(prmNumRowsToFetch >= 1 && prmNumRowsToFetch <= 32767);
    if (prmNumRowsToFetch < 1 || prmNumRowsToFetch > OCI_MAX_ARRAY_ROWS)
    {
        return false;
    }
    std::size_t rows = static_cast<std::size_t>(prmNumRowsToFetch);
    if (boundRowsetSize_ != rows)
    {
        // Columns defined for another number of rows are defined again for this one.
        OracleBindColumnsTo(rows);
    }
    // The library writes 16-bit indicators: the rest of each indicator word must read as zero.
    for (ColumnBinding& binding : bindingsV_)
    {
        binding.lengthIndicator = 0;
    }
    std::size_t columns = bindingsV_.size();
    if (rows > 1)
    {
        for (std::size_t column = 0; column < columns; ++column)
        {
            std::fill(rowsetStagingV_[columns + column].begin(), rowsetStagingV_[columns + column].end(), 0);
        }
    }
    std::uint32_t before = OracleRowsProcessed(cursorP_);
    // A fetched null still delivers its row; no data found delivers none.
    const int code = OracleCheckedCall(*this, "ofen", {ORA_FETCHED_NULL, ORA_NO_DATA_FOUND}, Oci().ofen,
                                       cursorP_, static_cast<OciSword>(rows));
    bool rowsCame = code == 0 || code == ORA_FETCHED_NULL;
    if (rows == 1)
    {
        AfterFetch(code == ORA_NO_DATA_FOUND);
        return rowsCame;
    }

    // The count the library keeps grows with every fetch of the cursor: this fetch's rows are the
    // difference.
    std::uint32_t after = OracleRowsProcessed(cursorP_);
    std::size_t fetched = std::min<std::size_t>(after >= before ? after - before : after, rows);
    for (std::size_t column = 0; column < columns; ++column)
    {
        ColumnBinding& binding = bindingsV_[column];
        const OciSb2* indicatorsP = reinterpret_cast<const OciSb2*>(rowsetStagingV_[columns + column].data());
        for (std::size_t row = 0; row < rows; ++row)
        {
            rowsetIndicatorsV_[column * rows + row] = row < fetched ? indicatorsP[row] : SQL_INDICATOR_NULL;
        }
        std::size_t size = OracleStagedSize(binding.dataType);
        if (size == 0 || binding.dataP == nullptr)
        {
            continue;
        }
        const unsigned char* stagedP = rowsetStagingV_[column].data();
        for (std::size_t row = 0; row < fetched; ++row)
        {
            bool isNull = indicatorsP[row] < 0;
            DeliverStagedValue(binding, row, stagedP + row * size, size, isNull);
        }
    }
    prmNumRowsToFetch = static_cast<int>(fetched);
    // The last, shorter batch comes with "no data found": it still counts as rows that came, so that a
    // caller fetching while rows come gets it, and the next fetch answers false with none, as on ODBC.
    return rowsCame || fetched > 0;
}

void SQLSelect::OracleBindColumns()
{
    OracleBindColumnsTo(1);
}

void SQLSelect::OracleBindColumnsTo(std::size_t prmRowsetSize)
{
    bool rowset = prmRowsetSize > 1;
    std::size_t columns = bindingsV_.size();
    if (rowset)
    {
        // Values of dates, identifiers and nullable integers in [0, columns), 16-bit indicators after.
        rowsetIndicatorsV_.assign(prmRowsetSize * columns, 0);
        rowsetStagingV_.assign(2 * columns, std::vector<unsigned char>());
        for (std::size_t column = 0; column < columns; ++column)
        {
            rowsetStagingV_[columns + column].assign(prmRowsetSize * sizeof(OciSb2), 0);
        }
    }
    else
    {
        rowsetIndicatorsV_.clear();
        rowsetStagingV_.clear();
    }
    for (std::size_t index = 0; index < columns; ++index)
    {
        ColumnBinding& binding = bindingsV_[index];
        OciSb2* indicatorP = rowset ? reinterpret_cast<OciSb2*>(rowsetStagingV_[columns + index].data())
                                    : OracleIndicator(&binding.lengthIndicator);
        // Long data is fetched as a string of the binding's length; date-times cannot be fetched here.
        const std::int32_t type = binding.dataType == SQL_LONGRAW_T ? SQL_STRING_T : binding.dataType;
        OracleValueForm form;
        if (binding.dataType == SQL_DATETIME_T ||
            !OracleFormOf(type, binding.dataP, binding.bufferLength,
                          static_cast<OciSword>(sizeof(OracleDateFormat)), form))
        {
            WQASSERT(("Default assertion failed", 0));
            continue;
        }
        OciUb1* bufferP = form.valueP;
        std::size_t staged = OracleStagedSize(binding.dataType);
        if (rowset && staged > 0)
        {
            // The value objects are not laid out as arrays of the library's values: stage them.
            if (binding.originalWQDateTimeP != nullptr || binding.targetIdP != nullptr)
            {
                throw SQLException(
                    "FetchRows cannot deliver into a date-time or integer target; bind arrays of "
                    "SQLDate, SQLId or SQLNullableInt",
                    this, 0);
            }
            rowsetStagingV_[index].assign(prmRowsetSize * staged, 0);
            bufferP = rowsetStagingV_[index].data();
        }
        // A define that failed would leave its column undelivered by every fetch, silently: raise.
        OracleCheckedCall(*this, "odefin", Oci().odefin, cursorP_, static_cast<OciSword>(index + 1), bufferP,
                          form.length, form.type, -1, indicatorP, nullptr, -1, -1, nullptr, nullptr);
    }
    boundRowsetSize_ = rowset ? prmRowsetSize : 1;
}

bool SQLSelect::OracleIsNullIndicator(SQLIndicator prmIndicator)
{
    std::int16_t lowHalf = static_cast<std::int16_t>(static_cast<std::uint64_t>(prmIndicator) & 0xFFFFu);
    std::int32_t word = static_cast<std::int32_t>(static_cast<std::uint64_t>(prmIndicator) & 0xFFFFFFFFu);
    return lowHalf < 0 || word < 0;
}

// ---- arrays of elements

int SQLUpdate::OracleExecuteArray(int prmNumElem, int prmRowOffset)
{
    WQASSERT(prmNumElem < 32768);
    if (prmNumElem > OCI_MAX_ARRAY_ROWS)
    {
        return 0;
    }
    arrayFlag_ = true;
    try
    {
        BindArrays(static_cast<std::size_t>(prmNumElem > 0 ? prmNumElem : 0), sizeof(OracleDateFormat), true);
    }
    catch (...)
    {
        arrayFlag_ = false;
        EndArrayExecutionAfterFailure();
        throw;
    }
    // Failures of single elements are not raised: the count tells how many were processed.
    (void)Oci().oexn(cursorP_, prmNumElem, prmRowOffset);
    arrayFlag_ = false;
    EndArrayExecution();
    return static_cast<int>(OracleRowsProcessed(cursorP_));
}

// ---- column names

WQString DatabaseConnection::OracleGetColumnName(const WQString& prmTableName, int prmPosition)
{
    char columnName[ORACLE_COLUMN_NAME_BYTES] = {};
    WQString tableName(prmTableName);
    tableName.ToUpper();
    SQLSelect select(this);
    select.BindColumn("COLUMN_NAME", columnName, sizeof(columnName));
    select.AddTable("USER_TAB_COLUMNS");
    select.WhereClause() << "TABLE_NAME=" << SQLQuoteLiteral(tableName.c_str()) << " AND "
                         << "COLUMN_ID=" << prmPosition;
    select.Execute();
    bool rowCame = select.Fetch();
    columnName[sizeof(columnName) - 1] = '\0';
    return rowCame ? WQString(columnName) : WQString();
}
