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
// The kinds of SQL Server index (sys.indexes.type) whose definition we write: rowstore clustered and
// nonclustered. XML, spatial, columnstore and hash indexes have clauses of their own that the definition
// would lose, so they are never dropped.
constexpr int SQLSERVER_CLUSTERED = 1;
constexpr int SQLSERVER_NONCLUSTERED = 2;
// sys.partitions.data_compression of a rowstore index.
constexpr int SQLSERVER_ROW_COMPRESSION = 1;
constexpr int SQLSERVER_PAGE_COMPRESSION = 2;
// The longest filter that SQL Server's DropIndex takes; an index with a longer one is not dropped.
constexpr std::int32_t SQLSERVER_FILTER_BYTES = 4096;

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
// pg_indexes, which leaves out the tablespace: a tablespace other than the database's default is added,
// before the predicate of a partial index.
// The index is dropped only once that definition was read whole. The index of a partitioned table is
// not dropped: its definition creates it ON ONLY that table, without the partitions' indexes that the
// drop takes with it. Nor is an invalid index (a concurrent build that failed), which would come back
// built and in use or not at all, nor the one its table is clustered on, a mark the definition lacks.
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
        std::vector<char> predicate(POSTGRESQL_INDEX_DEFINITION_BYTES);
        char schema[SQL_CATALOGUE_NAME_BYTES] = {};
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        char tablespace[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        query.BindColumn("x.indexdef", indexDef.data(), POSTGRESQL_INDEX_DEFINITION_BYTES);
        query.BindColumn("x.schemaname", schema, sizeof(schema));
        query.BindColumn("x.indexname", name, sizeof(name));
        query.BindColumn("x.tablespace", tablespace, sizeof(tablespace));
        query.BindColumn("pg_get_expr(ix.indpred, ix.indrelid)", predicate.data(),
                         POSTGRESQL_INDEX_DEFINITION_BYTES);
        query.AddTable("pg_indexes x");
        query.AddTable("pg_class i");
        query.AddTable("pg_namespace n");
        query.AddTable("pg_index ix");
        query.WhereClause()
            << "i.relname = x.indexname AND i.relnamespace = n.oid AND n.nspname = x.schemaname"
            << " AND ix.indexrelid = i.oid AND ix.indisvalid AND NOT ix.indisclustered"
            << " AND i.relkind = 'i'"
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
        if (tablespace[0] != '\0')
        {
            // The server takes the tablespace before a partial index's predicate, which ends the text.
            if (query.DDLName(5, [](const WQString& prmText) { return prmText; }).refusal)
            {
                return WQString();
            }
            const WQString where = predicate[0] != '\0' ? " WHERE " + WQString(predicate.data()) : WQString();
            if (definition.size() < where.size() ||
                definition.compare(definition.size() - where.size(), where.size(), where) != 0)
            {
                return WQString();
            }
            definition.insert(definition.size() - where.size(),
                              " TABLESPACE " +
                                  WrittenOrRaised(query.DDLName(4, OdbcPostgreSqlCatalogueName)));
        }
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

// What a SQL Server index's definition holds besides its name and table, read from the catalogue.
struct SqlServerIndex
{
    int id = 0;
    bool clustered = false;
    WQString keys;     // "a DESC,b": every key column in key order, with its direction
    WQString included; // "c,d"
    WQString filter;   // as the product keeps it: "([qty]>(10))"
    WQString options;  // "FILLFACTOR = 90,ALLOW_PAGE_LOCKS = OFF"
    WQString filegroup;
};

// The key and included columns of the index, in key order. False where a column is neither (a
// partitioning column) or the index has no key column: the definition could not create it again.
bool SqlServerIndexColumns(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                           SqlServerIndex& prmIndex)
{
    OdbcCatalogueQuery query(prmConnectionP);
    char column[SQL_CATALOGUE_NAME_BYTES] = {};
    int keyOrdinal = 0;
    int descending = 0;
    int included = 0;
    const int zero = 0;
    query.BindColumn("c.name", column, sizeof(column));
    query.BindColumn("ic.key_ordinal", &keyOrdinal, &zero);
    query.BindColumn("ic.is_descending_key", &descending, &zero);
    query.BindColumn("ic.is_included_column", &included, &zero);
    query.AddTable("sys.index_columns ic, sys.columns c");
    query.WhereClause() << "ic.object_id = c.object_id AND ic.column_id = c.column_id"
                        << " AND ic.object_id = object_id(" << SQLCatalogueLiteral(prmTableName) << ")"
                        << " AND ic.index_id = " << prmIndex.id;
    query.AddOrder("ORDER BY ic.is_included_column, ic.key_ordinal, ic.index_column_id");
    query.Execute();
    while (query.Fetch())
    {
        const WQString name = WrittenOrRaised(query.DDLName(1, OdbcSqlServerCatalogueName));
        if (included != 0)
        {
            AppendToList(prmIndex.included, name);
        }
        else if (keyOrdinal > 0)
        {
            AppendToList(prmIndex.keys, descending != 0 ? name + " DESC" : name);
        }
        else
        {
            return false;
        }
    }
    return !prmIndex.keys.empty();
}

// The index of that name on that table, when its definition can be written exactly: not unique, not a
// key's, a rowstore index on a filegroup (one on a partition scheme would come back on one
// filegroup), enabled, and a filter that arrived whole. Its options, its compression and whether its
// statistics are recomputed go into the definition too. False otherwise: the index is not dropped.
bool SqlServerReadIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                        const WQString& prmTableName, SqlServerIndex& prmIndex)
{
    {
        OdbcCatalogueQuery query(prmConnectionP);
        int type = 0;
        int fillFactor = 0;
        int padded = 0;
        int rowLocks = 1;
        int pageLocks = 1;
        int compression = 0;
        int noRecompute = 0;
        const int zero = 0;
        const int one = 1;
        std::vector<char> filter(SQLSERVER_FILTER_BYTES);
        char spaceType[SQL_CATALOGUE_NAME_BYTES] = {};
        char space[SQL_CATALOGUE_NAME_BYTES] = {};
        query.BindColumn("i.index_id", &prmIndex.id, &zero);
        query.BindColumn("i.type", &type, &zero);
        query.BindColumn("i.fill_factor", &fillFactor, &zero);
        query.BindColumn("i.is_padded", &padded, &zero);
        query.BindColumn("i.allow_row_locks", &rowLocks, &one);
        query.BindColumn("i.allow_page_locks", &pageLocks, &one);
        query.BindColumn("i.filter_definition", filter.data(), SQLSERVER_FILTER_BYTES);
        query.BindColumn("d.type", spaceType, sizeof(spaceType));
        query.BindColumn("d.name", space, sizeof(space));
        query.BindColumn("p.data_compression", &compression, &zero);
        query.BindColumn("s.no_recompute", &noRecompute, &zero);
        query.AddTable("sys.indexes i, sys.data_spaces d, sys.partitions p, sys.stats s");
        query.WhereClause() << "i.data_space_id = d.data_space_id"
                            << " AND p.object_id = i.object_id AND p.index_id = i.index_id"
                            << " AND s.object_id = i.object_id AND s.stats_id = i.index_id"
                            << " AND i.object_id = object_id(" << SQLCatalogueLiteral(prmTableName) << ")"
                            << " AND i.name"
                            << "=" << SQLCatalogueLiteral(prmIndexName)
                            << " AND i.is_unique = 0 AND i.is_primary_key = 0 AND i.is_unique_constraint = 0"
                            << " AND i.is_disabled = 0 AND i.is_hypothetical = 0";
        query.Execute();
        if (!query.Fetch() || (type != SQLSERVER_CLUSTERED && type != SQLSERVER_NONCLUSTERED) ||
            !WQString(spaceType).IsEqual("FG"))
        {
            return false;
        }
        // A filter cut to its buffer would create another index.
        const OdbcDDLText filterText = query.DDLName(7, [](const WQString& prmText) { return prmText; });
        if (filterText.refusal)
        {
            return false;
        }
        prmIndex.clustered = type == SQLSERVER_CLUSTERED;
        prmIndex.filter = filterText.text;
        // Always between brackets: the default filegroup's name PRIMARY is a reserved word of the product.
        prmIndex.filegroup = WrittenOrRaised(query.DDLName(9, OdbcSqlServerCatalogueName));
        if (prmIndex.filegroup[0] != '[')
        {
            prmIndex.filegroup = "[" + prmIndex.filegroup + "]";
        }
        // The options that differ from the product's defaults.
        if (fillFactor != 0)
        {
            WQString fill("FILLFACTOR = ");
            fill << fillFactor;
            AppendToList(prmIndex.options, fill);
        }
        if (padded != 0)
        {
            AppendToList(prmIndex.options, "PAD_INDEX = ON");
        }
        if (rowLocks == 0)
        {
            AppendToList(prmIndex.options, "ALLOW_ROW_LOCKS = OFF");
        }
        if (pageLocks == 0)
        {
            AppendToList(prmIndex.options, "ALLOW_PAGE_LOCKS = OFF");
        }
        if (noRecompute != 0)
        {
            AppendToList(prmIndex.options, "STATISTICS_NORECOMPUTE = ON");
        }
        // A rowstore index on one filegroup has one partition: its compression is the index's.
        if (compression == SQLSERVER_ROW_COMPRESSION || compression == SQLSERVER_PAGE_COMPRESSION)
        {
            AppendToList(prmIndex.options, compression == SQLSERVER_ROW_COMPRESSION
                                               ? "DATA_COMPRESSION = ROW"
                                               : "DATA_COMPRESSION = PAGE");
        }
        else if (compression != 0)
        {
            return false;
        }
    }
    return SqlServerIndexColumns(prmConnectionP, prmTableName, prmIndex);
}

// SQL Server: the definition of a plain index (unique and primary-key indexes are never found, so
// never dropped), then its drop, committed. An index whose definition would create a different one is
// not dropped either. A lock time-out ends the work; the definition as far as it was built goes back
// to the caller.
WQString SqlServerDropIndex(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                            const WQString& prmTableName)
{
    WQString definition;
    const WQString indexName = SQLDDLName(prmIndexName, SQLDDLDialect::SqlServer);
    const WQString tableName = SQLDDLName(prmTableName, SQLDDLDialect::SqlServer);
    try
    {
        SqlServerIndex index;
        if (!SqlServerReadIndex(prmConnectionP, prmIndexName, prmTableName, index))
        {
            return definition;
        }
        definition << "create " << (index.clustered ? "clustered " : "") << "index " << indexName << " on "
                   << tableName << "(" << index.keys << ")";
        if (!index.included.empty())
        {
            definition << " include (" << index.included << ")";
        }
        if (!index.filter.empty())
        {
            definition << " where " << index.filter;
        }
        if (!index.options.empty())
        {
            definition << " with (" << index.options << ")";
        }
        definition << " on " << index.filegroup;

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
        // The definition is the text that DropIndex built; an empty one says that nothing was dropped.
        if (prmDefinition.empty())
        {
            return;
        }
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
