// SQL generation for the products behind ODBC (Microsoft SQL Server, Informix, Oracle, PostgreSQL): selects
// with their locking rules, inserts with identifiers, updates, deletes, outer joins and date values.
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
        const bool updateLockHint = dbmsName == ODBC_SQLSERVER && forUpdate_ && !fromClause.empty();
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
            if (dbmsName == ODBC_INFORMIX)
            {
                bool refused = SQLContainsAny(columnList_, {"AVG", "COUNT", "MAX", "MIN", "SUM"}) ||
                               SQLContainsAny(whereClause.Text(),
                                              {"UNION", "INTO TEMP", "ORDER BY", "UNIQUE", "MINUS"}) ||
                               SQLContainsAny(statementText, {"GROUP BY"}) ||
                               fromClause.find(',') != std::string::npos || distinct_;
                if (!refused)
                {
                    statementText += " FOR UPDATE";
                    // Informix locks the rows ahead of the select with an update that changes nothing.
                    WQString firstColumn = databaseConnectionP->GetColumnName(fromClause, 1);
                    OdbcRowLockStatement rowLock(databaseConnectionP);
                    rowLock << "UPDATE " << fromClause << " SET " << firstColumn << " = " << firstColumn;
                    if (!whereClause.Text().empty())
                    {
                        rowLock << " WHERE " << whereClause.Text();
                        rowLock.TakeVariablesOf(*this);
                    }
                    else
                    {
                        rowLock << " WHERE 1=1";
                    }
                    rowLock.PrepareAndExecute();
                }
            }
            else if (dbmsName == ODBC_SQLSERVER)
            {
                // The lock is the table hint written after the table list.
            }
            else if (dbmsName == ODBC_ORACLE)
            {
                bool refused =
                    SQLContainsAny(columnList_, {"AVG", "COUNT", "GLB", "LUB", "MAX", "MIN", "STDDEV", "SUM",
                                                 "VARIANCE"}) ||
                    SQLContainsAny(whereClause.Text(), {"UNION", "UNION ALL", "INTERSECT", "MINUS"}) ||
                    SQLContainsAny(statementText, {"GROUP BY"}) || distinct_;
                if (!refused)
                {
                    statementText += " FOR UPDATE";
                }
            }
            else if (dbmsName == ODBC_POSTGRESQL)
            {
                // PostgreSQL refuses a row lock on aggregates, groups, DISTINCT and set operations;
                // like Oracle, a locked row answers at once instead of waiting.
                bool refused = SQLContainsAny(columnList_, {"AVG", "COUNT", "MAX", "MIN", "SUM"}) ||
                               SQLContainsAny(whereClause.Text(), {"UNION", "INTERSECT", "EXCEPT"}) ||
                               SQLContainsAny(statementText, {"GROUP BY", "HAVING"}) || distinct_;
                if (!refused)
                {
                    statementText += " FOR UPDATE";
                    if (noWait_ || SQLTransaction::IsNoWait(databaseConnectionP))
                    {
                        statementText += " NOWAIT";
                    }
                }
            }
            else
            {
                WQString message = "unsupported RDBMS: " + dbmsName;
                throw SQLException(message.c_str(), nullptr, 0, WQString());
            }
        }

        OdbcReplaceConcatenation();
        if (orderByPositions_)
        {
            WQString upper(statementText);
            upper.ToUpper();
            if (upper.find("ORDER BY") != std::string::npos)
            {
                OrderByPositions(statementText, columnList_);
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

    if (databaseConnectionP->GetProductName().find(ODBC_ORACLE) == std::string::npos)
    {
        WQString join = "{oj " + prmMainTableName + " LEFT OUTER JOIN " + prmOptionalFKTable + " ON " +
                        sides.mainSide + " = " + sides.optionalSide + "} ";
        AppendToList(fromClause, join);
        return;
    }
    SQLAppendOracleOuterJoin(fromClause, whereClause.Text(), prmMainTableName, prmOptionalFKTable, sides);
}

// ---- inserts, updates, deletes

void SQLInsert::OdbcPrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OdbcPrepare();
    PrepareIdentity();
    statementText += "INSERT INTO ";
    statementText += fromClause;
    statementText += " (";
    if (!valueList_.empty())
    {
        statementText += columnList_;
        statementText += ") VALUES (";
        statementText += valueList_;
        statementText += ")";
    }
    else
    {
        statementText += columnList_;
        statementText += ") ";
        statementText += subSelectText_;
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
    statementText += "UPDATE ";
    statementText += fromClause;
    statementText += " SET ";
    statementText += assignmentList_;
    AppendWhereText();
    OdbcReplaceConcatenation();
    OdbcPrepareAtDriver();
}

void SQLDelete::OdbcPrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OdbcPrepare();
    statementText += "DELETE FROM ";
    statementText += fromClause;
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
