// Index drop and recreation on the ODBC backend: Microsoft SQL Server drops the index and hands back
// the statement that creates it again; Informix disables and re-enables it.
#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqlodbccatalogue.h"
#include "sqlodbcinternal.h"
#include "wqcoreassert.h"

namespace
{
// Native codes that these operations expect and absorb.
constexpr int SQLSERVER_LOCK_TIMEOUT = 1222;
constexpr int SQLSERVER_INDEX_EXISTS = 1913;
// Status bits of sysindexes: a unique index, an index serving a primary key.
constexpr int SQLSERVER_INDEX_UNIQUE = 2;
constexpr int SQLSERVER_INDEX_PRIMARY_KEY = 2048;

// Informix lock errors: another connection holds the index's table or catalogue rows.
bool IsInformixLockError(int prmNativeCode)
{
    return (prmNativeCode >= -246 && prmNativeCode <= -243) || prmNativeCode == -211;
}

// A catalogue name that the definition needs: a refused one raises, before anything is dropped.
WQString WrittenOrRaised(const OdbcDDLText& prmName)
{
    if (prmName.refusal)
    {
        throw *prmName.refusal;
    }
    return prmName.text;
}

// Switches an Informix index off or on when sysobjstate shows it in the opposite state. A failing
// execution of the catalogue query leaves; lock errors of the fetch and of the statement end the
// operation quietly; every other failure leaves it.
void InformixSetIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName, bool prmEnable)
{
    const WQString ddlName = SQLDDLName(prmIndexName, SQLDDLDialect::Informix);
    WQString lowerName(prmIndexName);
    lowerName.ToLower();
    SQLSelect query(prmConnectionP);
    char name[SQL_CATALOGUE_NAME_BYTES] = {};
    char state[SQL_CATALOGUE_NAME_BYTES] = {};
    query.BindColumn("os.name", name, sizeof(name));
    query.BindColumn("os.state", state, sizeof(state));
    query.AddTable("sysobjstate os");
    query.WhereClause() << "os.name"
                        << "=" << SQLCatalogueLiteral(lowerName) << " AND "
                        << (prmEnable ? "os.state = 'D'" : "os.state = 'E'");
    query.Execute();
    try
    {
        if (!query.Fetch())
        {
            return;
        }
        SQLStatement ddl(prmConnectionP);
        ddl << "set indexes " << ddlName << (prmEnable ? " enabled" : " disabled");
        ddl.Execute();
    }
    catch (const SQLException& prmException)
    {
        if (!IsInformixLockError(prmException.GetNativeCode()))
        {
            throw;
        }
        // Absorbed: another connection holds the index, which stays as it was.
    }
}
} // namespace

WQString SQLStatement::OdbcDropIndex(const WQString& prmIndexName, const WQString& prmTableName)
{
    WQString definition;
    const WQString& dbmsName = databaseConnectionP->GetProductName();

    if (dbmsName == ODBC_SQLSERVER)
    {
        const WQString indexName = SQLDDLName(prmIndexName, SQLDDLDialect::SqlServer);
        const WQString tableName = SQLDDLName(prmTableName, SQLDDLDialect::SqlServer);
        try
        {
            // Unique and primary-key indexes are never found, so never dropped.
            OdbcCatalogueQuery indexQuery(databaseConnectionP);
            int indexId = 0;
            const int indexIdIfNull = 0;
            char groupName[SQL_CATALOGUE_NAME_BYTES] = {};
            indexQuery.BindColumn("sysindexes.indid", &indexId, &indexIdIfNull);
            indexQuery.BindColumn("groupname", groupName, sizeof(groupName));
            indexQuery.AddTable("sysindexes, sysfilegroups");
            indexQuery.WhereClause() << "sysindexes.groupid = sysfilegroups.groupid"
                                     << " AND "
                                     << "sysindexes.name"
                                     << "=" << SQLCatalogueLiteral(prmIndexName) << " AND "
                                     << "sysindexes.status"
                                     << " & " << SQLSERVER_INDEX_UNIQUE << "=0"
                                     << " AND "
                                     << "sysindexes.status"
                                     << " & " << SQLSERVER_INDEX_PRIMARY_KEY
                                     << "=0"
                                     // Index names are unique per table only: the index of this table.
                                     << " AND sysindexes.id = object_id(" << SQLCatalogueLiteral(prmTableName)
                                     << ")";
            indexQuery.Execute();
            if (!indexQuery.Fetch())
            {
                return definition;
            }

            // The key columns in key order; index_col gives NULL past the last one.
            WQString columnList;
            for (int key = 1;; ++key)
            {
                WQString expression("index_col(");
                expression << SQLCatalogueLiteral(prmTableName) << ", " << indexId << ", " << key << ")";
                OdbcCatalogueQuery columnQuery(databaseConnectionP);
                char columnName[SQL_CATALOGUE_NAME_BYTES] = {};
                columnQuery.BindColumn(expression.c_str(), columnName, sizeof(columnName));
                columnQuery.AddTable("sysusers");
                columnQuery.WhereClause() << "uid=0";
                columnQuery.Execute();
                (void)columnQuery.Fetch();
                if (columnName[0] == '\0')
                {
                    break;
                }
                AppendToList(columnList, WrittenOrRaised(columnQuery.DDLName(1, OdbcSqlServerCatalogueName)));
            }
            if (columnList.empty())
            {
                // No key column to recreate it from: dropping it would lose the index for good.
                return definition;
            }

            definition << "create index " << indexName << " on " << tableName << "(" << columnList << ")"
                       << " on " << WrittenOrRaised(indexQuery.DDLName(2, OdbcSqlServerCatalogueName));

            SQLStatement ddl(databaseConnectionP);
            ddl << "drop index " << tableName << "." << indexName;
            ddl.Execute();
            (void)databaseConnectionP->Commit();
        }
        catch (const SQLException& prmException)
        {
            if (prmException.GetNativeCode() != SQLSERVER_LOCK_TIMEOUT)
            {
                throw;
            }
            // Absorbed: the definition as far as it was built goes back to the caller.
        }
        return definition;
    }

    if (dbmsName == ODBC_INFORMIX)
    {
        InformixSetIndex(databaseConnectionP, prmIndexName, false);
        return definition;
    }

    WQASSERT(("Default assertion failed", 0));
    return definition;
}

void SQLStatement::OdbcRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    const WQString& dbmsName = databaseConnectionP->GetProductName();

    if (dbmsName == ODBC_SQLSERVER)
    {
        // The definition is the text that DropIndex built.
        try
        {
            SQLStatement ddl(databaseConnectionP);
            ddl << prmDefinition;
            ddl.Execute();
            (void)databaseConnectionP->Commit();
        }
        catch (const SQLException& prmException)
        {
            if (prmException.GetNativeCode() != SQLSERVER_INDEX_EXISTS)
            {
                throw;
            }
            // Absorbed: the index is there already (a drop that ended in a lock time-out).
        }
        return;
    }

    if (dbmsName == ODBC_INFORMIX)
    {
        InformixSetIndex(databaseConnectionP, prmIndexName, true);
    }
}
