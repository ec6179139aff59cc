// Index drop and recreation on the ODBC backend: Microsoft SQL Server and PostgreSQL drop the index and
// hand back the statement that creates it again; Informix disables and re-enables it.
#include <vector>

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
// The longest index definition that PostgreSQL's DropIndex takes; a longer one is not dropped.
constexpr std::int32_t POSTGRESQL_INDEX_DEFINITION_BYTES = 16384;
// Status bits of sysindexes: a unique index, an index serving a primary key.
constexpr int SQLSERVER_INDEX_UNIQUE = 2;
constexpr int SQLSERVER_INDEX_PRIMARY_KEY = 2048;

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
        if (!OdbcIsInformixLockError(prmException.GetNativeCode()))
        {
            throw;
        }
        // Absorbed: another connection holds the index, which stays as it was.
    }
}

// PostgreSQL: the index of that name on that table (both names read as a statement reads them), unless
// a primary key, unique or exclusion constraint stands behind it. Its whole definition comes from
// pg_indexes; the index is dropped only once that definition was read whole.
WQString PostgreSqlDropIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                             const WQString& prmTableName)
{
    WQString definition;
    WQString index;
    WQString table;
    if (!SQLTryDDLName(prmIndexName, SQLDDLDialect::PostgreSql, index) ||
        !SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, table))
    {
        return definition;
    }
    WQString drop;
    {
        std::vector<char> indexDef(POSTGRESQL_INDEX_DEFINITION_BYTES);
        char schema[SQL_CATALOGUE_NAME_BYTES] = {};
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        query.BindColumn("x.indexdef", indexDef.data(), POSTGRESQL_INDEX_DEFINITION_BYTES);
        query.BindColumn("x.schemaname", schema, sizeof(schema));
        query.BindColumn("x.indexname", name, sizeof(name));
        query.AddTable("pg_indexes x");
        query.AddTable("pg_class i");
        query.AddTable("pg_namespace n");
        query.WhereClause()
            << "i.relname = x.indexname AND i.relnamespace = n.oid AND n.nspname = x.schemaname"
            << " AND i.oid = to_regclass(" << OdbcPostgreSqlLiteral(index) << ")"
            << " AND to_regclass(quote_ident(x.schemaname) || '.' || quote_ident(x.tablename)) = "
            << "to_regclass(" << OdbcPostgreSqlLiteral(table) << ")"
            << " AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.oid AND "
               "c.contype IN ('p','u','x'))";
        query.Execute();
        if (!query.Fetch())
        {
            return definition;
        }
        // A definition cut to its buffer could not create the index again: nothing is dropped.
        if (query.DDLName(1, [](const WQString& prmText) { return prmText; }).refusal)
        {
            return definition;
        }
        drop << "DROP INDEX " << WrittenOrRaised(query.DDLName(2, OdbcPostgreSqlCatalogueName)) << "."
             << WrittenOrRaised(query.DDLName(3, OdbcPostgreSqlCatalogueName));
        definition = indexDef.data();
    }
    SQLStatement ddl(prmConnectionP);
    ddl << drop;
    ddl.Execute();
    return definition;
}

// PostgreSQL: the definition runs when no relation of the index's name is there (the drop may never
// have happened, or the index is back already).
void PostgreSqlRecreateIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                             const WQString& prmDefinition)
{
    WQString index;
    if (prmDefinition.empty() || !SQLTryDDLName(prmIndexName, SQLDDLDialect::PostgreSql, index))
    {
        return;
    }
    {
        char found[SQL_CATALOGUE_NAME_BYTES] = {};
        SQLSelect query(prmConnectionP);
        const WQString relation = "to_regclass(" + OdbcPostgreSqlLiteral(index) + ")";
        query.BindColumn(relation.c_str(), found, sizeof(found));
        query.Execute();
        (void)query.Fetch();
        if (found[0] != '\0')
        {
            return;
        }
    }
    SQLStatement ddl(prmConnectionP);
    ddl << prmDefinition;
    ddl.Execute();
}

// The key columns of a SQL Server index in key order, as a list for its definition; index_col gives
// NULL past the last one.
WQString SqlServerKeyColumns(DatabaseConnection* prmConnectionP, const WQString& prmTableName, int prmIndexId)
{
    WQString columnList;
    for (int key = 1;; ++key)
    {
        WQString expression("index_col(");
        expression << SQLCatalogueLiteral(prmTableName) << ", " << prmIndexId << ", " << key << ")";
        OdbcCatalogueQuery columnQuery(prmConnectionP);
        char columnName[SQL_CATALOGUE_NAME_BYTES] = {};
        columnQuery.BindColumn(expression.c_str(), columnName, sizeof(columnName));
        columnQuery.AddTable("sysusers");
        columnQuery.WhereClause() << "uid=0";
        columnQuery.Execute();
        (void)columnQuery.Fetch();
        if (columnName[0] == '\0')
        {
            return columnList;
        }
        AppendToList(columnList, WrittenOrRaised(columnQuery.DDLName(1, OdbcSqlServerCatalogueName)));
    }
}

// SQL Server: the definition of a plain index (unique and primary-key indexes are never found, so
// never dropped), then its drop, committed. A lock time-out ends the work; the definition as far as
// it was built goes back to the caller.
WQString SqlServerDropIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                            const WQString& prmTableName)
{
    WQString definition;
    const WQString indexName = SQLDDLName(prmIndexName, SQLDDLDialect::SqlServer);
    const WQString tableName = SQLDDLName(prmTableName, SQLDDLDialect::SqlServer);
    try
    {
        OdbcCatalogueQuery indexQuery(prmConnectionP);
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
        const WQString columnList = SqlServerKeyColumns(prmConnectionP, prmTableName, indexId);
        if (columnList.empty())
        {
            // No key column to recreate it from: dropping it would lose the index for good.
            return definition;
        }
        definition << "create index " << indexName << " on " << tableName << "(" << columnList << ")"
                   << " on " << WrittenOrRaised(indexQuery.DDLName(2, OdbcSqlServerCatalogueName));

        SQLStatement ddl(prmConnectionP);
        ddl << "drop index " << tableName << "." << indexName;
        ddl.Execute();
        (void)prmConnectionP->Commit();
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
} // namespace

WQString SQLStatement::OdbcDropIndex(const WQString& prmIndexName, const WQString& prmTableName)
{
    const WQString& dbmsName = databaseConnectionP->GetProductName();
    if (dbmsName == SQL_PRODUCT_SQLSERVER)
    {
        return SqlServerDropIndex(databaseConnectionP, prmIndexName, prmTableName);
    }
    if (dbmsName == SQL_PRODUCT_INFORMIX)
    {
        InformixSetIndex(databaseConnectionP, prmIndexName, false);
        return WQString();
    }
    if (dbmsName == SQL_PRODUCT_POSTGRESQL)
    {
        return PostgreSqlDropIndex(databaseConnectionP, prmIndexName, prmTableName);
    }
    WQASSERT(("Default assertion failed", 0));
    return WQString();
}

void SQLStatement::OdbcRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    const WQString& dbmsName = databaseConnectionP->GetProductName();

    if (dbmsName == SQL_PRODUCT_SQLSERVER)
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

    if (dbmsName == SQL_PRODUCT_INFORMIX)
    {
        InformixSetIndex(databaseConnectionP, prmIndexName, true);
    }

    if (dbmsName == SQL_PRODUCT_POSTGRESQL)
    {
        PostgreSqlRecreateIndex(databaseConnectionP, prmIndexName, prmDefinition);
    }
}
