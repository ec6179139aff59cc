// SQL generation for the products behind ODBC (Microsoft SQL Server, Informix, Oracle, PostgreSQL): selects
// with their locking rules, inserts with identifiers, updates, deletes, outer joins and date values.
#include <vector>

#include "sqlbackendsupport.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqlodbcinternal.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

namespace
{
// The row-locking update of an Informix select: a plain statement that takes the select's bound
// where variables and is prepared at the driver, so that its placeholders have values.
class OdbcRowLockStatement : public SQLStatement
{
public:
    explicit OdbcRowLockStatement(DatabaseConnection* prmConnectionP) : SQLStatement(prmConnectionP) {}

    void TakeVariablesOf(const SQLStatement& prmSelect)
    {
        for (std::size_t i = 0; i < prmSelect.GetVariableCount(); ++i)
        {
            const DynamicVariable& variable = prmSelect.GetVariable(i);
            (void)NewBindVariable(variable.valueP, variable.type, variable.length, nullptr);
        }
    }

    void PrepareAndExecute()
    {
        Prepare();
        OdbcPrepareAtDriver();
        Execute();
    }
};

// The keywords that keep a select of each product from locking its rows: each counts when it occurs
// anywhere in the part named, as an exact, case-sensitive substring. A distinct select is refused on
// every product; Informix also refuses a select over more than one table.
struct RowLockRules
{
    const char* productP;
    std::vector<const char*> columnKeywordsV;
    std::vector<const char*> whereKeywordsV;
    std::vector<const char*> textKeywordsV;
    bool refusesTableList;
};

const RowLockRules ROW_LOCK_RULES[] = {
    {SQL_PRODUCT_INFORMIX,
     {"AVG", "COUNT", "MAX", "MIN", "SUM"},
     {"UNION", "INTO TEMP", "ORDER BY", "UNIQUE", "MINUS"},
     {"GROUP BY"},
     true},
    {SQL_PRODUCT_ORACLE,
     {"AVG", "COUNT", "GLB", "LUB", "MAX", "MIN", "STDDEV", "SUM", "VARIANCE"},
     {"UNION", "UNION ALL", "INTERSECT", "MINUS"},
     {"GROUP BY"},
     false},
    // PostgreSQL refuses a row lock on aggregates, groups, DISTINCT and set operations.
    {SQL_PRODUCT_POSTGRESQL,
     {"AVG", "COUNT", "MAX", "MIN", "SUM"},
     {"UNION", "INTERSECT", "EXCEPT"},
     {"GROUP BY", "HAVING"},
     false},
};

// The parts of a select that its row lock depends on.
struct RowLockRequest
{
    const WQString& columnList;
    const WQString& whereText;
    const WQString& fromClause;
    bool distinct;
    bool noWait;
};

bool RowLockRefused(const RowLockRules& prmRules, const RowLockRequest& prmRequest, const WQString& prmText)
{
    return SQLContainsAny(prmRequest.columnList, prmRules.columnKeywordsV) ||
           SQLContainsAny(prmRequest.whereText, prmRules.whereKeywordsV) ||
           SQLContainsAny(prmText, prmRules.textKeywordsV) ||
           (prmRules.refusesTableList && prmRequest.fromClause.find(',') != std::string::npos) ||
           prmRequest.distinct;
}

// Informix locks the rows ahead of the select with an update that changes nothing, on the select's
// table and where text, with the select's where variables.
void LockInformixRows(DatabaseConnection* prmConnectionP, const RowLockRequest& prmRequest,
                      const SQLStatement& prmSelect)
{
    WQString firstColumn = prmConnectionP->GetColumnName(prmRequest.fromClause, 1);
    OdbcRowLockStatement rowLock(prmConnectionP);
    rowLock << "UPDATE " << prmRequest.fromClause << " SET " << firstColumn << " = " << firstColumn;
    if (!prmRequest.whereText.empty())
    {
        rowLock << " WHERE " << prmRequest.whereText;
        rowLock.TakeVariablesOf(prmSelect);
    }
    else
    {
        rowLock << " WHERE 1=1";
    }
    rowLock.PrepareAndExecute();
}

// The row lock of a select that must lock, appended to its text. SQL Server's lock is the table
// hint already written after the table list; a product without a row lock here is refused.
void AppendRowLock(DatabaseConnection* prmConnectionP, const WQString& prmDbmsName,
                   const RowLockRequest& prmRequest, const SQLStatement& prmSelect, WQString& prmText)
{
    if (prmDbmsName == SQL_PRODUCT_SQLSERVER)
    {
        return;
    }
    const RowLockRules* rulesP = nullptr;
    for (const RowLockRules& rules : ROW_LOCK_RULES)
    {
        rulesP = prmDbmsName == rules.productP ? &rules : rulesP;
    }
    if (rulesP == nullptr)
    {
        WQString message = "unsupported RDBMS: " + prmDbmsName;
        throw SQLException(message.c_str(), nullptr, 0, WQString());
    }
    if (RowLockRefused(*rulesP, prmRequest, prmText))
    {
        return;
    }
    prmText += " FOR UPDATE";
    if (prmDbmsName == SQL_PRODUCT_INFORMIX)
    {
        LockInformixRows(prmConnectionP, prmRequest, prmSelect);
    }
    // On PostgreSQL, as on Oracle, a locked row may answer at once instead of waiting.
    else if (prmDbmsName == SQL_PRODUCT_POSTGRESQL &&
             (prmRequest.noWait || SQLTransaction::IsNoWait(prmConnectionP)))
    {
        prmText += " NOWAIT";
    }
}
} // namespace

// ---- selects

void SQLSelect::OdbcPrepare()
{
    WQString dbmsName = databaseConnectionP->GetProductName();
    SQLStatement::OdbcPrepare();
    // A generation that fails leaves the select unprepared: executing it again generates it again,
    // rather than running a text whose lock or column bindings never came.
    try
    {
        SQLHSTMT statement = OdbcStatementHandle(this);

        // A select reads through a static, read-only cursor; SQL Server locks the rows through the
        // table hint and a keyset cursor with lock concurrency. Other statements keep the driver's
        // default cursor, through which it can send parameter arrays in one batch.
        const bool updateLockHint = dbmsName == SQL_PRODUCT_SQLSERVER && forUpdate_ && !fromClause.empty();
        if (updateLockHint)
        {
            OdbcSetCursor(statement, SQL_CURSOR_KEYSET_DRIVEN, SQL_CONCUR_LOCK);
        }
        else
        {
            OdbcSetCursor(statement, SQL_CURSOR_STATIC, SQL_CONCUR_READ_ONLY);
        }
        ComposeSelectText(fromClause, updateLockHint ? " (UPDLOCK) " : "");

        if (forUpdate_ || SQLTransaction::IsLockingReads(databaseConnectionP))
        {
            AppendRowLock(databaseConnectionP, dbmsName,
                          RowLockRequest{columnList_, whereClause_.Text(), fromClause, distinct_, noWait_},
                          *this, statementText_);
        }

        OdbcReplaceConcatenation();
        if (orderByPositions_)
        {
            WQString upper(statementText_);
            upper.ToUpper();
            if (upper.find("ORDER BY") != std::string::npos)
            {
                OrderByPositions(statementText_, columnList_);
            }
        }
        OdbcPrepareAtDriver();
        BindColumns();
    }
    catch (...)
    {
        isPrepared = false;
        throw;
    }
}

void SQLPlainSelect::OdbcPrepare()
{
    SQLStatement::OdbcPrepare();
    OdbcSetCursor(OdbcStatementHandle(this), SQL_CURSOR_STATIC, SQL_CONCUR_READ_ONLY);
    ComposeSelectText(fromClause.empty() ? databaseConnectionP->GetSystemTableName() : fromClause);
    OdbcReplaceConcatenation();
    // Nothing goes to the server, but a plain select that is executed must deliver its rows into
    // the bound variables: binding the columns only tells the driver where they go.
    BindColumns();
}

namespace
{
constexpr std::size_t ODBC_OUTER_JOINS_ANSWER_BYTES = 5;
} // namespace

void SQLSelect::OdbcOuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                              const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2)
{
    const SQLOuterJoinSides sides = SQLOuterJoinCondition(prmMainTableName, prmOptionalFKTable,
                                                          prmLinkedFieldTable1, prmLinkedFieldTable2);
    OdbcHandles* handlesP = OdbcHandlesOf(databaseConnectionP);
    // The driver answers "Y" or "N"; the buffer leaves room for a longer answer.
    char ret[ODBC_OUTER_JOINS_ANSWER_BYTES] = {};
    SQLSMALLINT length = 0;
    (void)SQLGetInfo(handlesP != nullptr ? handlesP->connection : SQL_NULL_HDBC, SQL_OUTER_JOINS, ret,
                     sizeof(ret), &length);
    WQASSERT(ret[0] == 'Y');

    if (databaseConnectionP->GetProductName().find(SQL_PRODUCT_ORACLE) == std::string::npos)
    {
        WQString join = "{oj " + prmMainTableName + " LEFT OUTER JOIN " + prmOptionalFKTable + " ON " +
                        sides.mainSide + " = " + sides.optionalSide + "} ";
        AppendToList(fromClause, join);
        return;
    }
    SQLAppendOracleOuterJoin(fromClause, whereClause_.Text(), prmMainTableName, prmOptionalFKTable, sides);
}

// ---- inserts, updates, deletes

void SQLInsert::OdbcPrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OdbcPrepare();
    PrepareIdentity();
    statementText_ << "INSERT INTO " << fromClause << " (" << columnList_;
    if (!valueList_.empty())
    {
        statementText_ << ") VALUES (" << valueList_ << ")";
    }
    else
    {
        statementText_ << ") " << subSelectText_;
    }
    OdbcReplaceConcatenation();
    OdbcPrepareAtDriver();
}

void SQLInsert::OdbcBindVariables()
{
    SQLStatement::OdbcBindVariables();
}

void SQLUpdate::OdbcPrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OdbcPrepare();
    statementText_ << "UPDATE " << fromClause << " SET " << assignmentList_;
    AppendWhereText();
    OdbcReplaceConcatenation();
    OdbcPrepareAtDriver();
}

void SQLDelete::OdbcPrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OdbcPrepare();
    statementText_ << "DELETE FROM " << fromClause;
    AppendWhereText();
    OdbcReplaceConcatenation();
    OdbcPrepareAtDriver();
}

void SQLInsertUpdate::OdbcAssignSystemDate(const char* prmColumnNameP)
{
    AddAssignment(prmColumnNameP, "{fn NOW()}");
}

void SQLInsertUpdate::OdbcAssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    WQString value = WQString("{ts '") + prmValue.Format("%Y-%m-%d %H:%M:%S") + "'}";
    AddAssignment(prmColumnNameP, value.c_str());
}

// ---- identifiers and row arrays of an insert

void SQLInsert::OdbcGetInsertedId(SQLId& prmRetId)
{
    constexpr std::int32_t INV_ID = SQLId::INV_ID;
    Execute();
    prmRetId = identifier_;
    WQASSERT(prmRetId != INV_ID);
}

int SQLInsert::OdbcInsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV)
{
    SQLHSTMT statement = OdbcStatementHandle(this);
    arrayFlag_ = true;
    rowStride_ = prmRowStride;
    // Rows of a structure: every parameter is one field of it, the structure's size apart.
    (void)SQLSetStmtAttr(
        statement, SQL_ATTR_PARAM_BIND_TYPE,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(prmRowStride > 0 ? prmRowStride : 0)), 0);
    (void)SQLParamOptions(statement, static_cast<SQLULEN>(prmNumElem), nullptr);
    auto restore = [&]()
    {
        arrayFlag_ = false;
        (void)SQLParamOptions(statement, 1, nullptr);
        (void)SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    };
    try
    {
        if (prmRetIdV != nullptr && !identityColumn.empty())
        {
            AssignIds(prmRetIdV, prmNumElem, prmFirstRow);
        }
        // Column-wise parameters need the values of the objects side by side.
        BindArrays(static_cast<std::size_t>(prmNumElem > 0 ? prmNumElem : 0), sizeof(TIMESTAMP_STRUCT),
                   prmRowStride <= 0);
        Execute();
    }
    catch (...)
    {
        restore();
        EndArrayExecutionAfterFailure();
        throw;
    }
    restore();
    EndArrayExecution();
    return prmNumElem;
}

void SQLInsert::OdbcAssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow)
{
    WQASSERT(prmRetIdV != 0 && identityColumn.Length() > 0 &&
             !GetDatabaseConnectionP()->HasAutoIncrementIdentityFields());
    if (prmRetIdV == nullptr || identityColumn.empty() || prmNumElem <= prmFirstRow)
    {
        return;
    }
    RefuseIdentityOfSubSelect();
    SQLReserveRowIds(databaseConnectionP, fromClause, prmRetIdV, rowStride_, prmNumElem, prmFirstRow);
    BindIdentityArray(prmRetIdV);
}
