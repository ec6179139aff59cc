// Table locking and emptying, and switching a table's foreign keys off with repeated attempts, on
// Oracle.
#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"

namespace
{
// The pause between two attempts of one constraint statement.
constexpr unsigned ORACLE_RETRY_PAUSE_MS = 5;
} // namespace

bool SQLStatement::OracleDisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts)
{
    bool result = true;
    WQString tableName(prmTableName);
    tableName.ToUpper();
    WQString tableInDDL;
    if (!SQLTryDDLName(tableName, SQLDDLDialect::Oracle, tableInDDL))
    {
        // No table can have this name: nothing is sent.
        return false;
    }
    SQLExceptionHookSilencer silencer;

    char constraintName[SQL_CATALOGUE_NAME_BYTES] = {};
    char status[9] = {};
    SQLSelect query(databaseConnectionP);
    query.BindColumn("constraint_name", constraintName, sizeof(constraintName));
    query.BindColumn("status", status, sizeof(status));
    query.AddTable("user_constraints");
    query.WhereClause() << "constraint_type = 'R'"
                        << " AND "
                        << "table_name = " << SQLCatalogueLiteral(tableName);
    query.AddOrder(" ORDER BY ");
    query.AddOrder(" constraint_type ");
    try
    {
        query.Execute();
    }
    catch (const SQLException& prmException)
    {
        // Absorbed: shown, and the answer says that nothing was switched off.
        prmException.Show();
        return false;
    }

    SQLStatement ddl(databaseConnectionP);
    while (query.Fetch())
    {
        if (!WQString(status).IsEqual("ENABLED"))
        {
            continue;
        }
        WQString constraintInDDL;
        try
        {
            constraintInDDL = SQLCatalogueDDLName(WQString(constraintName), SQLDDLDialect::Oracle);
        }
        catch (const SQLException& prmException)
        {
            // A catalogue name that cannot be written: shown, and this constraint stays on.
            prmException.Show();
            result = false;
            continue;
        }
        result = SQLAttemptWithPauses(
            prmAttempts, ORACLE_RETRY_PAUSE_MS,
            [&]()
            {
                ddl.Reset();
                ddl << "alter table " << tableInDDL << " disable constraint " << constraintInDDL;
                ddl.Execute();
            },
            result);
    }
    return result;
}

bool SQLStatement::OracleLockTable(const WQString& prmTableName)
{
    WQString tableInDDL;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::Oracle, tableInDDL))
    {
        return false;
    }
    // "nowait": a table held by another session answers at once.
    SQLStatement lock(databaseConnectionP);
    lock << "lock table " << tableInDDL << " in exclusive mode nowait";
    // Another session holding the table is a normal answer, not an error.
    return SQLExecuteSilenced(lock);
}

bool SQLStatement::OracleEmptyTable(const WQString& prmTableName)
{
    WQString tableInDDL;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::Oracle, tableInDDL))
    {
        return false;
    }
    SQLStatement truncation(databaseConnectionP);
    truncation << "TRUNCATE TABLE " << tableInDDL << " DROP STORAGE";
    try
    {
        truncation.Execute();
        return true;
    }
    catch (const SQLException&)
    {
        return false;
    }
}
