// Oracle SQL generation: selects with their row locks, plain selects, outer joins, inserts with
// identifiers and arrays of rows, updates, deletes, and date values.
#include "sqlbackendsupport.h"
#include "sqldate.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

// ---- selects

void SQLSelect::OraclePrepare()
{
    SQLStatement::OraclePrepare();
    ComposeSelectText(fromClause.empty() ? WQString("Dual") : fromClause);
    if (forUpdate_ || SQLTransaction::IsLockingReads(databaseConnectionP))
    {
        bool refused = distinct_ ||
                       SQLContainsAny(columnList_, {"AVG", "COUNT", "GLB", "LUB", "MAX", "MIN", "STDDEV",
                                                    "SUM", "VARIANCE"}) ||
                       SQLContainsAny(whereClause_.Text(), {"UNION", "UNION ALL", "INTERSECT", "MINUS"}) ||
                       SQLContainsAny(statementText_, {"GROUP BY"});
        if (!refused)
        {
            statementText_ += " FOR UPDATE";
            if (noWait_ || SQLTransaction::IsNoWait(databaseConnectionP))
            {
                statementText_ += " NOWAIT";
            }
        }
    }
    OracleParse(*this, statementText_);
    BindColumns();
    BindVariables();
}

void SQLPlainSelect::OraclePrepare()
{
    SQLStatement::OraclePrepare();
    ComposeSelectText(fromClause.empty() ? WQString("Dual") : fromClause);
    // Without a row lock; the parse is deferred, so a select used only for its text (a sub-select)
    // sends nothing, and one that is executed has its text, columns and variables in place.
    OracleParse(*this, statementText_);
    BindColumns();
    BindVariables();
}

void SQLSelect::OracleOuterJoin(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                                const WQString& prmLinkedFieldTable1, const WQString& prmLinkedFieldTable2)
{
    SQLAppendOracleOuterJoin(fromClause, whereClause_.Text(), prmMainTableName, prmOptionalFKTable,
                             SQLOuterJoinCondition(prmMainTableName, prmOptionalFKTable, prmLinkedFieldTable1,
                                                   prmLinkedFieldTable2));
}

// ---- inserts, updates, deletes

void SQLInsert::OraclePrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OraclePrepare();
    PrepareIdentity();
    statementText_ += "INSERT INTO ";
    statementText_ += fromClause;
    statementText_ += " (";
    statementText_ += columnList_;
    if (!valueList_.empty())
    {
        statementText_ += ") VALUES (";
        statementText_ += valueList_;
        statementText_ += ")";
    }
    else
    {
        statementText_ += ") ";
        statementText_ += subSelectText_;
    }
    OracleParse(*this, statementText_);
    if (HasBindVariables())
    {
        BindVariables();
    }
}

void SQLInsert::OracleBindVariables()
{
    if (!arrayFlag_)
    {
        SQLStatement::OracleBindVariables();
        return;
    }
    OracleBindArrays(rowStride_);
}

void SQLUpdate::OracleBindVariables()
{
    if (!arrayFlag_)
    {
        SQLStatement::OracleBindVariables();
        return;
    }
    OracleBindArrays(0);
}

void SQLUpdate::OraclePrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OraclePrepare();
    statementText_ += "UPDATE ";
    statementText_ += fromClause;
    statementText_ += " SET ";
    statementText_ += assignmentList_;
    AppendWhereText();
    OracleParse(*this, statementText_);
    if (HasBindVariables())
    {
        BindVariables();
    }
}

void SQLDelete::OraclePrepare()
{
    WQASSERT(fromClause.length() > 0);
    SQLStatement::OraclePrepare();
    statementText_ += "DELETE FROM ";
    statementText_ += fromClause;
    AppendWhereText();
    OracleParse(*this, statementText_);
    if (HasBindVariables())
    {
        BindVariables();
    }
}

void SQLInsertUpdate::OracleAssignSystemDate(const char* prmColumnNameP)
{
    AddAssignment(prmColumnNameP, "SYSDATE");
}

void SQLInsertUpdate::OracleAssignDateTime(const char* prmColumnNameP, const WQDateTime& prmValue)
{
    WQString value =
        WQString("To_Date('") + prmValue.Format(DefaultDateTimeFormat) + "','YYYY/MM/DD HH24:MI:SS')";
    AddAssignment(prmColumnNameP, value.c_str());
}

// ---- identifiers and arrays of rows of an insert

void SQLInsert::OracleGetInsertedId(SQLId& prmRetId)
{
    WQASSERT(!GetDatabaseConnectionP()->HasAutoIncrementIdentityFields());
    Execute();
    prmRetId = identifier_;
}

int SQLInsert::OracleInsertRows(int prmRowStride, int prmNumElem, int prmFirstRow, SQLId* prmRetIdV)
{
    WQASSERT(prmNumElem < 32768);
    if (prmNumElem > OCI_MAX_ARRAY_ROWS)
    {
        return 0;
    }
    if (prmRetIdV != nullptr)
    {
        WQASSERT(identityColumn.Length() != 0);
    }
    arrayFlag_ = true;
    rowStride_ = prmRowStride;
    try
    {
        if (prmRetIdV != nullptr)
        {
            AssignIds(prmRetIdV, prmNumElem, prmFirstRow);
        }
        BindArrays(static_cast<std::size_t>(prmNumElem > 0 ? prmNumElem : 0), sizeof(OracleDateFormat),
                   prmRowStride <= 0);
    }
    catch (...)
    {
        arrayFlag_ = false;
        EndArrayExecutionAfterFailure();
        throw;
    }
    // Failures of single rows are not raised: the count tells how many rows went in.
    (void)Oci().oexn(cursorP_, prmNumElem, prmFirstRow);
    arrayFlag_ = false;
    EndArrayExecution();
    return static_cast<int>(OracleRowsProcessed(cursorP_));
}

void SQLInsert::OracleAssignIds(SQLId* prmRetIdV, int prmNumElem, int prmFirstRow)
{
    WQASSERT(prmRetIdV != 0 && identityColumn.Length() > 0);
    if (prmRetIdV == nullptr || identityColumn.empty() || prmNumElem <= prmFirstRow)
    {
        return;
    }
    RefuseIdentityOfSubSelect();
    SQLReserveRowIds(databaseConnectionP, fromClause, prmRetIdV, rowStride_, prmNumElem, prmFirstRow);
    BindIdentityArray(prmRetIdV);
}
