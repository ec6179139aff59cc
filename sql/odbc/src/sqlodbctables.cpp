// Table locking and emptying, and switching foreign keys off with repeated attempts, on the ODBC
// backend (Informix, Microsoft SQL Server, PostgreSQL, and Oracle behind ODBC for the lock).
#include <cstdint>
#include <vector>

#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqlodbccatalogue.h"
#include "sqlodbcinternal.h"
#include "wqplatform.h"

namespace
{
WQString LowerCased(const WQString& prmName)
{
    WQString lowered(prmName);
    lowered.ToLower();
    return lowered;
}

// Pauses between the attempts of a foreign-key statement, and between the fetch attempts of a count.
constexpr unsigned ODBC_RETRY_PAUSE_MS = 5000;
constexpr unsigned ODBC_COUNT_FETCH_PAUSE_MS = 3;
constexpr int ODBC_COUNT_FETCH_ATTEMPTS = 3;

// Runs one catalogue query of Informix constraint names and appends them to the list as the statement
// writes them. A failing execution is shown and the query then delivers nothing; a failing fetch
// leaves the operation.
void CollectConstraintNames(OdbcCatalogueQuery& prmQuery, const char* prmNameP,
                            std::vector<OdbcDDLText>& prmNamesV)
{
    try
    {
        prmQuery.Execute();
    }
    catch (const SQLException& prmException)
    {
        // Absorbed: the operation goes on with the names found by its other query.
        prmException.Show();
        return;
    }
    while (prmQuery.Fetch())
    {
        if (*prmNameP != '\0')
        {
            prmNamesV.push_back(prmQuery.DDLName(1, OdbcInformixCatalogueName));
        }
    }
}

// "select count(*) ..." on the invoking statement's own handle into the bound row count. Return codes
// are not looked at: a count that cannot be read leaves the row count as it was. A fetch that fails
// is tried again after a short pause.
void CountRows(SQLHSTMT prmStatement, const WQString& prmCountText, std::int32_t* prmRowCountP)
{
    (void)SQLBindCol(prmStatement, 1, SQL_C_SLONG, prmRowCountP, sizeof(std::int32_t), nullptr);
    (void)SQLExecDirect(prmStatement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(prmCountText.c_str())),
                        SQL_NTS);
    for (int attempt = 1; attempt <= ODBC_COUNT_FETCH_ATTEMPTS; ++attempt)
    {
        SQLRETURN rc = SQLFetch(prmStatement);
        if (rc != SQL_ERROR && rc != SQL_INVALID_HANDLE)
        {
            break;
        }
        if (attempt < ODBC_COUNT_FETCH_ATTEMPTS)
        {
            SQLSchemaPause(ODBC_COUNT_FETCH_PAUSE_MS);
        }
    }
    (void)SQLFreeStmt(prmStatement, SQL_CLOSE);
}

// Informix: the constraints of other tables that refer to the table, then the table's own foreign
// keys, each switched off with up to prmAttempts attempts.
bool InformixDisableForeignKeysRetry(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                     int prmAttempts)
{
    // Informix keeps names in lower case.
    const WQString tableName = LowerCased(prmTableName);
    WQString tableInDDL;
    if (!SQLTryDDLName(tableName, SQLDDLDialect::Informix, tableInDDL))
    {
        return false;
    }
    bool result = false;
    std::vector<OdbcDDLText> namesV;
    {
        // The constraints of other tables that refer to this table.
        OdbcCatalogueQuery referring(prmConnectionP);
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        referring.BindColumn("constrname", name, sizeof(name));
        referring.AddTable("sysconstraints");
        referring.WhereClause() << "constrid in (select constrid from sysreferences "
                                << "where ptabid = "
                                << "(select tabid from systables where tabname= "
                                << SQLCatalogueLiteral(tableName) << "))";
        CollectConstraintNames(referring, name, namesV);
    }
    {
        // The table's own foreign keys.
        OdbcCatalogueQuery own(prmConnectionP);
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        own.BindColumn("constrname", name, sizeof(name));
        own.AddTable("sysconstraints");
        own.WhereClause() << " tabid = (select tabid from systables "
                          << " where tabname = " << SQLCatalogueLiteral(tableName) << ")"
                          << " AND "
                          << "constrtype='R'";
        CollectConstraintNames(own, name, namesV);
    }
    for (const OdbcDDLText& constraintName : namesV)
    {
        if (constraintName.refusal)
        {
            // A catalogue name that cannot be written safely: shown, and this constraint stays on.
            constraintName.refusal->Show();
            result = false;
            continue;
        }
        SQLStatement ddl(prmConnectionP);
        result = SQLAttemptWithPauses(
            prmAttempts, ODBC_RETRY_PAUSE_MS,
            [&]()
            {
                ddl.Reset();
                ddl << "set constraints " << constraintName.text << " disabled";
                ddl.Execute();
            },
            result);
    }
    return result;
}

// SQL Server: one statement switches every constraint of the table, so one attempt only.
bool SqlServerDisableForeignKeysRetry(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                      int prmAttempts)
{
    WQString tableInDDL;
    if (prmAttempts < 1 || !SQLTryDDLName(prmTableName, SQLDDLDialect::SqlServer, tableInDDL))
    {
        return false;
    }
    SQLStatement ddl(prmConnectionP);
    ddl << "ALTER TABLE " << tableInDDL << " NOCHECK CONSTRAINT ALL";
    return SQLAttemptWithPauses(
        1, ODBC_RETRY_PAUSE_MS, [&]() { ddl.Execute(); }, false);
}
} // namespace

bool SQLStatement::OdbcDisableTableForeignKeysRetry(const WQString& prmTableName, int prmAttempts)
{
    SQLExceptionHookSilencer silencer;
    const WQString& dbmsName = databaseConnectionP->GetProductName();
    if (dbmsName == SQL_PRODUCT_INFORMIX)
    {
        return InformixDisableForeignKeysRetry(databaseConnectionP, prmTableName, prmAttempts);
    }
    if (dbmsName == SQL_PRODUCT_POSTGRESQL)
    {
        return OdbcPostgreSqlDisableForeignKeysRetry(databaseConnectionP, prmTableName, prmAttempts);
    }
    if (dbmsName == SQL_PRODUCT_SQLSERVER)
    {
        return SqlServerDisableForeignKeysRetry(databaseConnectionP, prmTableName, prmAttempts);
    }
    return false;
}

bool SQLStatement::OdbcLockTable(const WQString& prmTableName)
{
    WQString tableName(prmTableName);
    tableName.ToLower();
    const WQString& dbmsName = databaseConnectionP->GetProductName();

    // A name that cannot be written names no table that could be locked.
    WQString tableInDDL;
    SQLStatement lock(databaseConnectionP);
    if (dbmsName == SQL_PRODUCT_INFORMIX && SQLTryDDLName(tableName, SQLDDLDialect::Informix, tableInDDL))
    {
        lock << "lock table " << tableInDDL << " in exclusive mode";
    }
    else if (dbmsName == SQL_PRODUCT_ORACLE && SQLTryDDLName(tableName, SQLDDLDialect::Oracle, tableInDDL))
    {
        lock << "lock table " << tableInDDL << " in exclusive mode";
    }
    else if (dbmsName == SQL_PRODUCT_POSTGRESQL &&
             SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, tableInDDL))
    {
        // NOWAIT: a table that another session holds answers at once (55P03) instead of waiting.
        lock << "LOCK TABLE " << tableInDDL << " IN EXCLUSIVE MODE NOWAIT";
    }
    else if (dbmsName == SQL_PRODUCT_SQLSERVER &&
             SQLTryDDLName(tableName, SQLDDLDialect::SqlServer, tableInDDL))
    {
        lock << "select * from " << tableInDDL << " (updlock)";
        // A keyset cursor with lock concurrency keeps the update locks; the answers do not matter.
        OdbcSetCursor(OdbcStatementHandle(&lock), SQL_CURSOR_KEYSET_DRIVEN, SQL_CONCUR_LOCK);
    }
    else
    {
        return false;
    }

    // Another connection holding the table is a normal answer, not an error.
    return SQLExecuteSilenced(lock);
}

bool SQLStatement::OdbcEmptyTable(const WQString& prmTableName)
{
    const WQString& dbmsName = databaseConnectionP->GetProductName();
    // A name that cannot be written names no table that could be emptied.
    WQString tableInDDL;

    const bool sqlServer = dbmsName == SQL_PRODUCT_SQLSERVER &&
                           SQLTryDDLName(prmTableName, SQLDDLDialect::SqlServer, tableInDDL);
    const bool postgreSql = dbmsName == SQL_PRODUCT_POSTGRESQL &&
                            SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, tableInDDL);
    if (sqlServer || postgreSql)
    {
        SQLStatement emptying(databaseConnectionP);
        emptying << (sqlServer ? "delete from " : "TRUNCATE TABLE ") << tableInDDL;
        try
        {
            emptying.Execute();
            return true;
        }
        catch (...)
        {
            // Any failure of the delete is the answer false.
            return false;
        }
    }

    WQString tableName(prmTableName);
    tableName.ToLower();
    if (dbmsName == SQL_PRODUCT_INFORMIX && SQLTryDDLName(tableName, SQLDDLDialect::Informix, tableInDDL))
    {
        const WQString countText = WQString("select count(*) from ") + tableInDDL + " where 1=1";
        const WQString deleteText = WQString("delete from ") + tableInDDL + " where 1=1";

        // Count, delete when there is something, count again: all on this statement's own handle.
        SQLHSTMT statement = OdbcStatementHandle(this);
        OdbcNoteExecution(this);
        (void)SQLFreeStmt(statement, SQL_CLOSE);
        // Neither zero nor positive until a count is read: an unreadable count deletes nothing.
        std::int32_t rowCount = -1;
        CountRows(statement, countText, &rowCount);
        if (rowCount > 0)
        {
            (void)SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(deleteText.c_str())),
                                SQL_NTS);
            (void)SQLFreeStmt(statement, SQL_CLOSE);
        }
        CountRows(statement, countText, &rowCount);
        // No binding to the local row count may outlive the call.
        (void)SQLBindCol(statement, 1, SQL_C_SLONG, nullptr, 0, nullptr);
        return rowCount == 0;
    }

    return false;
}
