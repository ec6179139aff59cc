// The engine's own tables, the catalogue views each product serves, and the functions they use.
#include "standininternal.h"
#include "standinscripts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <new>
#include <mutex>
#include <unordered_map>

#include <strings.h>

namespace wqstandin
{

// Runs a script of one or more statements separated by semicolons and drops the rows they return.
// SQLite stops at the first statement that fails, and no transaction is opened here, so the
// statements before it stay done unless the caller has a transaction open to roll back.
void Exec(sqlite3* prmDb, const std::string& prmSql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(prmDb, prmSql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
    {
        // The text is copied before sqlite3_free releases SQLite's buffer. SQLite can leave the
        // message null, for instance when it has no memory for it, and then the general text of
        // the result code is used.
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw EngineError(rc, "HY000", text);
    }
}

namespace
{

// The engine's own queries are few texts run many times (a lookup by name per statement and per
// constraint): each connection keeps its latest ones prepared, so that a statement does not pay for
// parsing and planning them again. Texts without parameters are the ones written for one object and
// are not kept. The cache holds memory only while a connection it serves is open.
class StatementCache
{
public:
    // A prepared statement for the text, reset and ready, or null. It leaves the cache until the caller
    // gives it back (Keep), so that no other caller on the connection, further up the stack or on
    // another thread, runs it at the same time.
    static sqlite3_stmt* Take(sqlite3* prmDb, const std::string& prmSql)
    {
        // The lock covers the lookup only, not the run of the statement. Once it has left the maps
        // the statement belongs to the caller alone.
        std::lock_guard<std::mutex> guard(gblMutex);
        if (!gblConnections)
        {
            return nullptr;
        }
        // find rather than operator[], so that a lookup does not leave an empty entry for a
        // connection that has kept nothing yet.
        const auto connection = gblConnections->find(prmDb);
        if (connection == gblConnections->end())
        {
            return nullptr;
        }
        Entries& entries = connection->second;
        const auto found = entries.index.find(prmSql);
        if (found == entries.index.end())
        {
            return nullptr;
        }
        // The pointer is read first and the list node erased through the iterator held in the
        // index; the index entry goes last, because found is still needed for both steps.
        sqlite3_stmt* stmt = found->second->second;
        entries.order.erase(found->second);
        entries.index.erase(found);
        return stmt;
    }

    // Keeps a statement that the caller prepared or took, reset; the oldest one goes when there are too
    // many. Out of memory, the statement is finalized instead and prepared again next time.
    static void Keep(sqlite3* prmDb, const std::string& prmSql, sqlite3_stmt* prmStmt)
    {
        // Takes ownership of the statement in every case: it ends up in the cache or is finalized
        // here, so the caller must not touch it afterwards. The statement must belong to prmDb and
        // must have been prepared from exactly this text, which is the key that Take looks for.
        std::lock_guard<std::mutex> guard(gblMutex);
        try
        {
            if (!gblConnections)
            {
                gblConnections = new Connections;
            }
            Entries& entries = (*gblConnections)[prmDb];
            // Happens when two callers ran the same text at once: the first took the cached
            // statement, the second found none and prepared its own. The one that comes back
            // second finds the text present and its copy is finalized, so a text has at most one
            // entry per connection.
            if (entries.index.count(prmSql))
            {
                sqlite3_finalize(prmStmt);
                return;
            }
            // The list gets the statement first, since the index stores an iterator to its node.
            // Returned statements go to the front, so the back holds the one given back longest
            // ago.
            entries.order.emplace_front(prmSql, prmStmt);
            try
            {
                entries.index[prmSql] = entries.order.begin();
            }
            catch (...)
            {
                // The list must not hold a node the index lacks. Here it would also lead to a
                // double release: the outer handler finalizes prmStmt itself, then ForgetLocked
                // finalizes whatever is still in the list.
                entries.order.pop_front();
                throw;
            }
            // The limit is per connection. With 128 statements kept, adding another makes 129 and
            // the one at the back is dropped, so one removal is enough to be within the limit
            // again.
            if (entries.order.size() > kKept)
            {
                // The index entry goes before the list node, because the key passed to erase is
                // the string stored in that node.
                entries.index.erase(entries.order.back().first);
                sqlite3_finalize(entries.order.back().second);
                entries.order.pop_back();
            }
        }
        catch (const std::bad_alloc&)
        {
            // By now prmStmt is in neither container, so it is released here. The connection's
            // other kept statements go as well, which gives memory back; they are prepared again
            // when next needed.
            sqlite3_finalize(prmStmt);
            ForgetLocked(prmDb);
        }
    }

    // Finalizes what is kept for a connection. It has to run before the connection is closed:
    // SQLite refuses to close one with open statements, and a later connection at the same address
    // would otherwise find statements that are not its own.
    static void Forget(sqlite3* prmDb)
    {
        std::lock_guard<std::mutex> guard(gblMutex);
        ForgetLocked(prmDb);
    }

private:
    static constexpr size_t kKept = 128; // more than the engine's distinct catalogue queries
    using Order = std::list<std::pair<std::string, sqlite3_stmt*>>;
    // Two ways into the same set of statements: the list gives the order of use, the index finds a
    // text without walking the list. The stored iterators stay valid while other nodes come and
    // go, which std::list guarantees and a vector would not. Each change must be made to both.
    struct Entries
    {
        Order order; // most recently used first
        std::unordered_map<std::string, Order::iterator> index;
    };
    using Connections = std::unordered_map<sqlite3*, Entries>;

    // The caller must hold gblMutex. Keep comes here with the lock already taken, and as
    // std::mutex is not recursive, calling Forget from there would lock it twice.
    static void ForgetLocked(sqlite3* prmDb)
    {
        if (!gblConnections)
        {
            return;
        }
        const auto found = gblConnections->find(prmDb);
        if (found != gblConnections->end())
        {
            // The list holds bare pointers, so erasing the entry alone would leak the statements;
            // they are finalized one by one first.
            for (auto& entry : found->second.order)
            {
                sqlite3_finalize(entry.second);
            }
            gblConnections->erase(found);
        }
        // When the last connection is gone the map itself is deleted and the pointer set back to
        // null, the state that Take and Keep test for. The next Keep builds a new map.
        if (gblConnections->empty())
        {
            delete gblConnections;
            gblConnections = nullptr;
        }
    }

    // Guards gblConnections and everything reached through it, for all connections of the process.
    static std::mutex gblMutex;
    // Null until the first Keep, and again after the last connection with kept statements is
    // forgotten.
    static Connections* gblConnections;
};

std::mutex StatementCache::gblMutex;
StatementCache::Connections* StatementCache::gblConnections = nullptr;

} // namespace

// Runs one statement and returns its whole result as text, held in memory. Parameters are bound as
// text in order, the first to ?1, the second to ?2. A NULL column comes back as an empty string,
// so a caller that must tell the two apart has to do so in the SQL. Throws EngineError when the
// statement cannot be prepared or fails while running.
std::vector<std::vector<std::string>> Query(sqlite3* prmDb, const std::string& prmSql,
                                            const std::vector<std::string>& prmParams)
{
    // A question mark anywhere in the text decides, even one inside a literal. It settles both the
    // lookup here and the way the statement is given up below, so the two places must use the same
    // answer.
    const bool keep = prmSql.find('?') != std::string::npos;
    sqlite3_stmt* stmt = keep ? StatementCache::Take(prmDb, prmSql) : nullptr;
    if (!stmt)
    {
        // The persistent flag tells SQLite that the statement will live long, so that it does not
        // take up the small memory pool meant for short-lived ones. It is set just for the texts
        // that go to the cache.
        const int rc = sqlite3_prepare_v3(prmDb, prmSql.c_str(), -1, keep ? SQLITE_PREPARE_PERSISTENT : 0,
                                          &stmt, nullptr);
        // When preparing fails SQLite leaves stmt null, so there is nothing to finalize before the
        // exception.
        if (rc != SQLITE_OK)
        {
            throw EngineError(rc, "HY000", sqlite3_errmsg(prmDb));
        }
    }
    for (size_t i = 0; i < prmParams.size(); ++i)
    {
        // SQLite numbers parameters from 1, the vector from 0. SQLITE_TRANSIENT makes SQLite take
        // its own copy of the text, and the length of -1 makes it read up to the terminating zero.
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), prmParams[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::vector<std::string>> rows;
    int rc = SQLITE_OK;
    try
    {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                // A null pointer here means an SQL NULL; it must be replaced because a std::string
                // cannot be built from a null pointer.
                row.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
    }
    catch (...)
    {
        // While it runs the statement is not in the cache, so finalizing it leaves no stale entry
        // behind.
        sqlite3_finalize(stmt); // out of memory: prepared again next time
        throw;
    }
    // The message is fetched before the reset or finalize below, as those calls can replace the
    // connection's last error. The throw waits until the statement has been handed back, so that a
    // failed step does not leak it.
    const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(prmDb);
    if (keep)
    {
        (void)sqlite3_reset(stmt); // its failure is the step's, reported below
        (void)sqlite3_clear_bindings(stmt);
        // A statement whose step failed is kept too: after the reset it can run again, and its
        // bindings are cleared so that values of this call do not reach the next one.
        StatementCache::Keep(prmDb, prmSql, stmt);
    }
    else
    {
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_DONE)
    {
        throw EngineError(rc, "HY000", error);
    }
    return rows;
}

// The order matters: statements still kept for the connection would make sqlite3_close return
// SQLITE_BUSY and leave the connection open.
void CloseDatabase(sqlite3* prmDb)
{
    StatementCache::Forget(prmDb);
    sqlite3_close(prmDb);
}

// Goes by the rows of _wq_tables, not by what SQLite's own schema holds, so the engine's tables
// and the catalogue views do not count. Upper and lower case are compared as the collation of the
// name column says, which depends on the product.
bool IsUserTable(sqlite3* prmDb, const std::string& prmTable)
{
    return !Query(prmDb, "SELECT 1 FROM _wq_tables WHERE name = ?1", {prmTable}).empty();
}

namespace
{

// Gives the name of the schema that holds the table, judged by what the connection has loaded, or
// an empty string when no schema has it. TableSchema checks the answer against the file.
std::string CachedTableSchema(sqlite3* prmDb, const std::string& prmTable)
{
    // A lookup in each schema's table of names, with no read of the files; the file the name hashes to
    // first, as it holds every table made since the table files came.
    auto holds = [&](const std::string& prmSchema)
    {
        // With a null column name SQLite checks just whether the table exists. It reports an error
        // for a view, so names of views come back as not found and ObjectSchema has to look for
        // them in another way.
        return sqlite3_table_column_metadata(prmDb, prmSchema.c_str(), prmTable.c_str(), nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    const std::string hashed = NewTableSchema(prmTable);
    if (holds(hashed))
    {
        return hashed;
    }
    // The main file comes second; it holds the engine's own tables as well as tables made before
    // table files were in use.
    if (holds("main"))
    {
        return "main";
    }
    // Files are numbered from 1 to kTableFiles inclusive. The file the name hashes to was tried
    // above and is skipped.
    for (int n = 1; n <= kTableFiles; ++n)
    {
        const std::string schema = TableFileSchema(n);
        if (schema != hashed && holds(schema))
        {
            return schema; // a table put aside keeps the file of the name it had
        }
    }
    return std::string();
}

} // namespace

// Finds the schema of a table in two rounds, and returns an empty string when the table exists in
// none of them. Unlike CachedTableSchema it notices changes made by other connections, at the
// price of running a statement.
std::string TableSchema(sqlite3* prmDb, const std::string& prmTable)
{
    // The connection knows the schemas as it last read them, which other sessions may have changed
    // since: a statement over the one file found reads its schema again and confirms the table; a
    // statement over every file finds a table made elsewhere since.
    const std::string cached = CachedTableSchema(prmDb, prmTable);
    // If another session has dropped the table, the cached lookup still names its file, but this
    // statement makes SQLite reread that schema and returns no row. The code then goes on to the
    // search over every file instead of returning the old answer.
    if (!cached.empty() &&
        !Query(prmDb, "SELECT 1 FROM pragma_table_info(?1, ?2) LIMIT 1", {prmTable, cached}).empty())
    {
        return cached;
    }
    (void)Query(prmDb, "SELECT 1 FROM pragma_table_info(?1) LIMIT 1", {prmTable});
    // The rows of the statement above do not matter, only that SQLite has reread the schemas. The
    // same cached lookup can now give a different result from the first one.
    return CachedTableSchema(prmDb, prmTable);
}

std::string PragmaSchema(sqlite3* prmDb, const std::string& prmName)
{
    const std::string schema = ObjectSchema(prmDb, prmName);
    return schema.empty() ? std::string("main") : schema;
}

// Finds tables and views alike, or returns an empty string. Tables are tried first, so a table
// wins over a view of the same name.
std::string ObjectSchema(sqlite3* prmDb, const std::string& prmName)
{
    const std::string schema = TableSchema(prmDb, prmName);
    if (!schema.empty())
    {
        return schema;
    }
    for (const char* views : {"temp", "main"})
    {
        if (!Query(prmDb, "SELECT 1 FROM pragma_table_info(?1, ?2) LIMIT 1", {prmName, views}).empty())
        {
            return views;
        }
    }
    return std::string();
}

namespace
{

// Engine tables. Constraints and indexes keep their state here. The unique indexes (_wq_ix...) of keys
// and indexes exist only while they are enabled; foreign keys, checks and NOT NULL constraints are
// enforced by each session's temporary triggers, which act while their row here says enabled and are
// made again when the 'enforcement' count in _wq_meta moves. 'format' is the layout of the file. User
// views are kept in _wq_views and made by every session as temporary views (a view in this file could
// read no table of the table files), again when the 'views' count moves.
// WQ_NAMES stands for the collation of the product's names.
const char* const kEngineTables = R"SQL(
CREATE TABLE _wq_meta(key TEXT PRIMARY KEY, value TEXT);
INSERT INTO _wq_meta VALUES('format', 'WQ_FORMAT'), ('enforcement', '0'), ('views', '0');
CREATE TABLE _wq_tables(tabid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE WQ_NAMES,
  schema_id INTEGER NOT NULL DEFAULT 1);
CREATE INDEX _wq_tables_any_case ON _wq_tables(name COLLATE NOCASE);
CREATE TABLE _wq_constraints(constrid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE COLLATE WQ_NAMES,
  table_name TEXT COLLATE WQ_NAMES, type TEXT, columns TEXT, ref_table TEXT COLLATE WQ_NAMES, ref_columns TEXT,
  ref_constraint TEXT COLLATE WQ_NAMES, check_expr TEXT, enabled INTEGER NOT NULL DEFAULT 1,
  trusted INTEGER NOT NULL DEFAULT 1, filtering INTEGER NOT NULL DEFAULT 0,
  not_for_replication INTEGER NOT NULL DEFAULT 0);
CREATE TABLE _wq_indexes(idxid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE WQ_NAMES,
  table_name TEXT COLLATE WQ_NAMES, is_unique INTEGER NOT NULL DEFAULT 0, clustered INTEGER NOT NULL DEFAULT 0,
  constraint_name TEXT COLLATE WQ_NAMES, enabled INTEGER NOT NULL DEFAULT 1, indid INTEGER,
  tablespace TEXT, pct_increase INTEGER, filegroup TEXT, WQ_INDEX_OPTIONS, UNIQUE(name, table_name));
CREATE TABLE _wq_index_columns(idxid INTEGER, position INTEGER, column_name TEXT COLLATE WQ_NAMES,
  descending INTEGER NOT NULL DEFAULT 0, included INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(idxid, position));
-- A table's constraints and indexes, a key's foreign keys and a constraint's index are found by
-- index: a statement on one table costs the same however many tables the schema holds.
CREATE INDEX _wq_constraints_table ON _wq_constraints(table_name);
CREATE INDEX _wq_constraints_ref_table ON _wq_constraints(ref_table);
CREATE INDEX _wq_constraints_ref_constraint ON _wq_constraints(ref_constraint);
CREATE INDEX _wq_indexes_table ON _wq_indexes(table_name);
CREATE INDEX _wq_indexes_constraint ON _wq_indexes(constraint_name);
CREATE TABLE _wq_catalog(name TEXT PRIMARY KEY COLLATE NOCASE);
WQ_SCHEMAS
CREATE TABLE _wq_views(name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL);
CREATE TABLE _wq_undo(seq INTEGER PRIMARY KEY AUTOINCREMENT, slot INTEGER NOT NULL, session TEXT NOT NULL,
  kind TEXT NOT NULL, sql TEXT NOT NULL);
CREATE INDEX _wq_undo_session ON _wq_undo(session, kind);
INSERT INTO sqlite_sequence(name, seq) VALUES('_wq_tables', 99);
CREATE TABLE m_dummy(dummy INTEGER);
INSERT INTO m_dummy VALUES(0);
INSERT INTO _wq_tables(name) VALUES('m_dummy');
INSERT INTO _wq_catalog VALUES('m_dummy');
)SQL";

// SQL Server's index options: the kind (NULL a rowstore index, 5 or 6 a columnstore one), the filter as
// the product writes it and as SQLite reads it, and the options of WITH (...).
const char* const kIndexOptionColumns =
    "index_type INTEGER, filter_definition TEXT, sqlite_filter TEXT, fill_factor INTEGER NOT NULL DEFAULT 0, "
    "is_padded INTEGER NOT NULL DEFAULT 0, allow_row_locks INTEGER NOT NULL DEFAULT 1, "
    "allow_page_locks INTEGER NOT NULL DEFAULT 1";
// The same, added by a later format: the compression (0 none, 1 row, 2 page) and STATISTICS_NORECOMPUTE.
const char* const kIndexStorageColumns =
    "data_compression INTEGER NOT NULL DEFAULT 0, no_recompute INTEGER NOT NULL DEFAULT 0";

// The schemas: SQL Server's own (dbo the default, then guest, INFORMATION_SCHEMA and sys, with the
// product's ids) and those that users create; every table of the other products is in dbo.
const char* const kSchemaTable = R"SQL(
CREATE TABLE IF NOT EXISTS _wq_schemas(schema_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  principal_id INTEGER NOT NULL DEFAULT 1);
INSERT OR IGNORE INTO _wq_schemas VALUES (1, 'dbo', 1), (2, 'guest', 2), (3, 'INFORMATION_SCHEMA', 3), (4, 'sys', 4);
)SQL";

// A table's name within its schema, from the engine's name (see SchemaTableKey). WQ_SHORT stands for it
// in the views below, over _wq_tables t and _wq_schemas s.
const char* const kShortName =
    "(CASE WHEN t.schema_id = 1 THEN t.name ELSE substr(t.name, length(s.name) + 2) END)";

// The user views of every session, and those that files of an earlier format keep in the main file.
const char* const kSqlServerTablesView = R"SQL(
CREATE VIEW INFORMATION_SCHEMA_TABLES AS
  SELECT 'master' AS table_catalog, s.name COLLATE NOCASE AS table_schema, WQ_SHORT COLLATE NOCASE AS table_name,
         'BASE TABLE' AS table_type, t.tabid AS object_id FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id
  UNION ALL SELECT 'master', 'dbo', name COLLATE NOCASE, 'VIEW', NULL FROM sqlite_master
  WHERE type = 'view' AND name NOT IN (SELECT name FROM _wq_catalog)
  UNION ALL SELECT 'master', 'dbo', name COLLATE NOCASE, 'VIEW', NULL FROM _wq_views;
)SQL";

// Object ids are kept apart by range in sys_objects: a table has its tabid, a view 1000000000 plus
// its rowid, a constraint 2000000000 plus its constrid, so constraint 7 is 2000000007. A declared
// type is split at the bracket: varchar(20) gives varchar and 20. In sysindexes the status bits
// are added up, so a unique clustered primary key shows 2 + 16 + 2048 = 2066. A view added here
// must also go into kSqlServerViewNames, or remaking the views fails on its CREATE.
const char* const kSqlServerViews = R"SQL(
CREATE VIEW INFORMATION_SCHEMA_COLUMNS AS
  SELECT 'master' AS table_catalog, s.name COLLATE NOCASE AS table_schema, WQ_SHORT COLLATE NOCASE AS table_name,
         p.name COLLATE NOCASE AS column_name, p.cid + 1 AS ordinal_position, p.dflt_value AS column_default,
         CASE WHEN p."notnull" THEN 'NO' ELSE 'YES' END AS is_nullable,
         lower(rtrim(CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, 1, instr(p.type, '(') - 1) ELSE p.type END))
           AS data_type,
         CASE WHEN instr(p.type, '(') > 0 THEN CAST(substr(p.type, instr(p.type, '(') + 1) AS INTEGER) END
           AS character_maximum_length
  FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id, pragma_table_info(t.name) p;
CREATE VIEW sysindexes AS
  SELECT t.tabid AS id, i.indid AS indid, i.name COLLATE NOCASE AS name,
         (CASE WHEN i.is_unique THEN 2 ELSE 0 END) | (CASE WHEN c.type = 'P' THEN 2048 ELSE 0 END) |
         (CASE WHEN c.type = 'U' THEN 4096 ELSE 0 END) | (CASE WHEN i.clustered THEN 16 ELSE 0 END) AS status,
         1 AS groupid, t.name COLLATE NOCASE AS tablename
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name
  LEFT JOIN _wq_constraints c ON c.name = i.constraint_name;
CREATE VIEW sysfilegroups AS SELECT 1 AS groupid, 'PRIMARY' AS groupname;
CREATE VIEW sys_indexes AS
  SELECT t.tabid AS object_id, i.name COLLATE NOCASE AS name, i.indid AS index_id,
         ifnull(i.index_type, CASE WHEN i.clustered THEN 1 ELSE 2 END) AS type,
         CASE ifnull(i.index_type, CASE WHEN i.clustered THEN 1 ELSE 2 END) WHEN 1 THEN 'CLUSTERED'
           WHEN 2 THEN 'NONCLUSTERED' WHEN 5 THEN 'CLUSTERED COLUMNSTORE' ELSE 'NONCLUSTERED COLUMNSTORE' END
           AS type_desc,
         (i.is_unique OR ifnull(c.type IN ('P', 'U'), 0)) AS is_unique, 1 AS data_space_id, 0 AS ignore_dup_key,
         ifnull(c.type = 'P', 0) AS is_primary_key, ifnull(c.type = 'U', 0) AS is_unique_constraint,
         i.fill_factor AS fill_factor, i.is_padded AS is_padded, 1 - i.enabled AS is_disabled,
         0 AS is_hypothetical, i.allow_row_locks AS allow_row_locks, i.allow_page_locks AS allow_page_locks,
         i.filter_definition IS NOT NULL AS has_filter, i.filter_definition AS filter_definition
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name
  LEFT JOIN _wq_constraints c ON c.name = i.constraint_name
  UNION ALL SELECT t.tabid, NULL, 0, 0, 'HEAP', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, NULL FROM _wq_tables t
  WHERE NOT EXISTS (SELECT 1 FROM _wq_indexes x WHERE x.table_name = t.name AND x.indid = 1);
CREATE VIEW sys_index_columns AS
  SELECT t.tabid AS object_id, i.indid AS index_id, ic.position AS index_column_id, p.cid + 1 AS column_id,
         CASE WHEN ic.included THEN 0 ELSE ic.position END AS key_ordinal, 0 AS partition_ordinal,
         ic.descending AS is_descending_key, ic.included AS is_included_column
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name JOIN _wq_index_columns ic ON ic.idxid = i.idxid
  JOIN pragma_table_info(t.name) p ON p.name = ic.column_name COLLATE NOCASE;
CREATE VIEW sys_columns AS
  SELECT t.tabid AS object_id, p.name COLLATE NOCASE AS name, p.cid + 1 AS column_id,
         1 - p."notnull" AS is_nullable
  FROM _wq_tables t, pragma_table_info(t.name) p;
CREATE VIEW sys_partitions AS
  SELECT t.tabid * 1000 + i.indid AS partition_id, t.tabid AS object_id, i.indid AS index_id,
         1 AS partition_number, i.data_compression AS data_compression,
         CASE i.data_compression WHEN 1 THEN 'ROW' WHEN 2 THEN 'PAGE' ELSE 'NONE' END AS data_compression_desc
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name;
CREATE VIEW sys_stats AS
  SELECT t.tabid AS object_id, i.name COLLATE NOCASE AS name, i.indid AS stats_id, 0 AS auto_created,
         0 AS user_created, i.no_recompute AS no_recompute
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name;
CREATE VIEW sys_data_spaces AS
  SELECT 'PRIMARY' AS name, 1 AS data_space_id, 'FG' AS type, 'ROWS_FILEGROUP' AS type_desc, 1 AS is_default;
CREATE VIEW sys_filegroups AS SELECT * FROM sys_data_spaces;
CREATE VIEW sysusers AS SELECT 0 AS uid, 'public' AS name UNION ALL SELECT 1, 'dbo';
CREATE VIEW sys_objects AS
  SELECT WQ_SHORT COLLATE NOCASE AS name, t.tabid AS object_id, t.schema_id AS schema_id, 0 AS parent_object_id,
         'U' AS type, 'USER_TABLE' AS type_desc FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id
  UNION ALL SELECT name COLLATE NOCASE, 1000000000 + rowid, 1, 0, 'V', 'VIEW' FROM _wq_views
  UNION ALL SELECT c.name COLLATE NOCASE, 2000000000 + c.constrid, pt.schema_id, pt.tabid,
         CASE c.type WHEN 'P' THEN 'PK' WHEN 'U' THEN 'UQ' WHEN 'R' THEN 'F' WHEN 'D' THEN 'D' ELSE 'C' END,
         CASE c.type WHEN 'P' THEN 'PRIMARY_KEY_CONSTRAINT' WHEN 'U' THEN 'UNIQUE_CONSTRAINT'
           WHEN 'R' THEN 'FOREIGN_KEY_CONSTRAINT' WHEN 'D' THEN 'DEFAULT_CONSTRAINT' ELSE 'CHECK_CONSTRAINT' END
  FROM _wq_constraints c JOIN _wq_tables pt ON pt.name = c.table_name WHERE c.type IN ('P', 'U', 'R', 'C', 'D');
CREATE VIEW sysobjects AS SELECT name, object_id AS id, type AS xtype, type, schema_id AS uid,
         parent_object_id AS parent_obj FROM sys_objects;
CREATE VIEW sys_foreign_keys AS
  SELECT c.name COLLATE NOCASE AS name, c.constrid AS object_id, pt.schema_id AS schema_id,
         pt.tabid AS parent_object_id, rt.tabid AS referenced_object_id, 'F' AS type,
         'FOREIGN_KEY_CONSTRAINT' AS type_desc, 1 - c.enabled AS is_disabled, 1 - c.trusted AS is_not_trusted,
         c.not_for_replication AS is_not_for_replication, c.table_name COLLATE NOCASE AS parent_table, c.ref_table COLLATE NOCASE AS referenced_table
  FROM _wq_constraints c LEFT JOIN _wq_tables pt ON pt.name = c.table_name
  LEFT JOIN _wq_tables rt ON rt.name = c.ref_table WHERE c.type = 'R';
CREATE VIEW sys_check_constraints AS
  SELECT c.name COLLATE NOCASE AS name, c.constrid AS object_id, pt.schema_id AS schema_id,
         pt.tabid AS parent_object_id, 'C' AS type, 'CHECK_CONSTRAINT' AS type_desc,
         '(' || c.check_expr || ')' AS definition, 1 - c.enabled AS is_disabled, 1 - c.trusted AS is_not_trusted,
         c.not_for_replication AS is_not_for_replication, c.table_name COLLATE NOCASE AS parent_table
  FROM _wq_constraints c LEFT JOIN _wq_tables pt ON pt.name = c.table_name WHERE c.type = 'C';
CREATE VIEW sys_default_constraints AS
  SELECT c.name COLLATE NOCASE AS name, 2000000000 + c.constrid AS object_id, pt.schema_id AS schema_id,
         pt.tabid AS parent_object_id, p.cid + 1 AS parent_column_id, 'D' AS type,
         'DEFAULT_CONSTRAINT' AS type_desc, c.check_expr AS definition
  FROM _wq_constraints c JOIN _wq_tables pt ON pt.name = c.table_name
  JOIN pragma_table_info(pt.name) p ON p.name = c.columns WHERE c.type = 'D';
CREATE VIEW sys_tables AS SELECT WQ_SHORT COLLATE NOCASE AS name, t.tabid AS object_id, t.schema_id AS schema_id,
         'U' AS type, 'USER_TABLE' AS type_desc FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id;
CREATE VIEW sys_schemas AS SELECT name COLLATE NOCASE AS name, schema_id, principal_id FROM _wq_schemas;
INSERT OR IGNORE INTO _wq_catalog VALUES ('INFORMATION_SCHEMA_TABLES'), ('INFORMATION_SCHEMA_COLUMNS'), ('sysindexes'),
  ('sysfilegroups'), ('sysusers'), ('sysobjects'), ('sys_foreign_keys'), ('sys_check_constraints'),
  ('sys_default_constraints'), ('sys_tables'),
  ('sys_schemas'), ('sys_objects'), ('sys_indexes'), ('sys_index_columns'), ('sys_columns'), ('sys_data_spaces'),
  ('sys_filegroups'), ('sys_partitions'), ('sys_stats');
)SQL";

// The names of the views above, dropped before a file of an earlier format gets them anew.
const char* const kSqlServerViewNames[] = {"INFORMATION_SCHEMA_TABLES",
                                           "INFORMATION_SCHEMA_COLUMNS",
                                           "sysindexes",
                                           "sysfilegroups",
                                           "sysusers",
                                           "sysobjects",
                                           "sys_objects",
                                           "sys_foreign_keys",
                                           "sys_check_constraints",
                                           "sys_default_constraints",
                                           "sys_tables",
                                           "sys_schemas",
                                           "sys_indexes",
                                           "sys_index_columns",
                                           "sys_columns",
                                           "sys_filegroups",
                                           "sys_data_spaces",
                                           "sys_partitions",
                                           "sys_stats"};

// A view's text with the short name of a table written out.
std::string WithShortNames(std::string prmSql)
{
    // The search goes on from the place just replaced, and ends because the inserted expression
    // does not contain WQ_SHORT itself. That expression cuts the schema off a name: for
    // sales.orders the schema has 5 letters, so substr starts at 7 and gives orders, while names
    // in schema 1 are left whole. The views that use it must call the tables t and s.
    for (size_t at = prmSql.find("WQ_SHORT"); at != std::string::npos; at = prmSql.find("WQ_SHORT", at))
    {
        prmSql.replace(at, 8, kShortName);
    }
    return prmSql;
}

// Meant for a new file only: a second run would fail on the first CREATE. In sysobjstate the
// filtering mark is tested before enabled, so a constraint with both set shows F, not E. The
// numbering of views, 1000000000 plus the rowid, keeps them clear of the tabids in the same
// column.
const char* const kInformixViews = R"SQL(
CREATE VIEW systables AS
  SELECT name AS tabname, tabid, 'informix' AS owner, 'T' AS tabtype,
         (SELECT count(*) FROM pragma_table_info(name)) AS ncols FROM _wq_tables
  UNION ALL SELECT name, 1000000000 + rowid, 'informix', 'V', NULL FROM _wq_views;
CREATE VIEW syscolumns AS
  SELECT p.name AS colname, t.tabid AS tabid, p.cid + 1 AS colno, 0 AS coltype, 0 AS collength
  FROM _wq_tables t, pragma_table_info(t.name) p;
CREATE VIEW sysconstraints AS
  SELECT c.constrid AS constrid, c.name AS constrname, 'informix' AS owner, t.tabid AS tabid,
         c.type AS constrtype, i.name AS idxname
  FROM _wq_constraints c JOIN _wq_tables t ON t.name = c.table_name
  LEFT JOIN _wq_indexes i ON i.constraint_name = c.name;
CREATE VIEW sysobjstate AS
  SELECT 'C' AS objtype, 'informix' AS owner, c.name AS name, t.tabid AS tabid,
         CASE WHEN c.filtering THEN 'F' WHEN c.enabled THEN 'E' ELSE 'D' END AS state
  FROM _wq_constraints c JOIN _wq_tables t ON t.name = c.table_name
  UNION ALL
  SELECT 'I', 'informix', i.name, t.tabid, CASE WHEN i.enabled THEN 'E' ELSE 'D' END
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name;
CREATE VIEW sysreferences AS
  SELECT c.constrid AS constrid, pc.constrid AS "primary", rt.tabid AS ptabid, 'R' AS updrule, 'R' AS delrule
  FROM _wq_constraints c LEFT JOIN _wq_constraints pc ON pc.name = c.ref_constraint
  LEFT JOIN _wq_tables rt ON rt.name = c.ref_table WHERE c.type = 'R';
CREATE VIEW sysindexes AS
  SELECT i.name AS idxname, 'informix' AS owner, t.tabid AS tabid,
         CASE WHEN i.is_unique THEN 'U' ELSE 'D' END AS idxtype, CASE WHEN i.clustered THEN 'C' ELSE '-' END AS clustered
  FROM _wq_indexes i JOIN _wq_tables t ON t.name = i.table_name;
INSERT INTO _wq_catalog VALUES ('systables'), ('syscolumns'), ('sysconstraints'), ('sysobjstate'),
  ('sysreferences'), ('sysindexes');
)SQL";

// NOT NULL constraints are stored with type N but shown as checks of type C, with a condition
// built from the column: QTY gives "QTY" IS NOT NULL. Nullability in USER_TAB_COLUMNS comes from
// those rows and not from SQLite's own column flag, since the table is not declared NOT NULL for
// them. The list of catalogue names at the end includes user_indexes and user_ind_columns, which
// OracleIndexViews creates, so both scripts have to run.
const char* const kOracleViews = R"SQL(
CREATE TABLE Dual(dummy TEXT);
INSERT INTO Dual VALUES('X');
CREATE VIEW user_tables AS SELECT name AS table_name, 'USERS' AS tablespace_name FROM _wq_tables
  WHERE name <> 'm_dummy';
CREATE VIEW user_views AS SELECT name AS view_name FROM _wq_views;
CREATE VIEW user_constraints AS
  SELECT 'WQ' AS owner, c.name AS constraint_name,
         CASE c.type WHEN 'N' THEN 'C' ELSE c.type END AS constraint_type, c.table_name AS table_name,
         CASE WHEN c.type = 'N' THEN '"' || c.columns || '" IS NOT NULL' ELSE c.check_expr END
           AS search_condition,
         CASE WHEN c.type = 'R' THEN 'WQ' END AS r_owner, c.ref_constraint AS r_constraint_name,
         CASE WHEN c.enabled THEN 'ENABLED' ELSE 'DISABLED' END AS status,
         CASE WHEN c.enabled AND c.trusted THEN 'VALIDATED' ELSE 'NOT VALIDATED' END AS validated,
         i.name AS index_name
  FROM _wq_constraints c LEFT JOIN _wq_indexes i ON i.constraint_name = c.name;
CREATE VIEW user_cons_columns AS
  SELECT 'WQ' AS owner, c.name AS constraint_name, c.table_name AS table_name,
         ic.column_name AS column_name, ic.position AS position
  FROM _wq_constraints c JOIN _wq_indexes i ON i.constraint_name = c.name
  JOIN _wq_index_columns ic ON ic.idxid = i.idxid;
CREATE VIEW USER_TAB_COLUMNS AS
  SELECT t.name AS table_name, p.name AS column_name,
         upper(rtrim(CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, 1, instr(p.type, '(') - 1) ELSE p.type END))
           AS data_type,
         CASE WHEN instr(p.type, '(') > 0 THEN CAST(substr(p.type, instr(p.type, '(') + 1) AS INTEGER) END
           AS data_length,
         CASE WHEN EXISTS (SELECT 1 FROM _wq_constraints n WHERE n.table_name = t.name AND n.type = 'N'
                           AND n.columns = p.name) THEN 'N' ELSE 'Y' END AS nullable,
         p.cid + 1 AS column_id
  FROM _wq_tables t, pragma_table_info(t.name) p WHERE t.name <> 'm_dummy';
CREATE TABLE IF NOT EXISTS _wq_comments(table_name TEXT NOT NULL, column_name TEXT NOT NULL, comments TEXT,
  PRIMARY KEY(table_name, column_name));
CREATE VIEW user_tab_comments AS
  SELECT t.name AS table_name, 'TABLE' AS table_type, c.comments AS comments FROM _wq_tables t
  LEFT JOIN _wq_comments c ON c.table_name = t.name AND c.column_name = '' WHERE t.name <> 'm_dummy';
CREATE VIEW user_col_comments AS
  SELECT t.name AS table_name, p.name AS column_name, c.comments AS comments FROM _wq_tables t
  JOIN pragma_table_info(t.name) p LEFT JOIN _wq_comments c ON c.table_name = t.name AND c.column_name = p.name
  WHERE t.name <> 'm_dummy';
INSERT INTO _wq_catalog VALUES ('user_tables'), ('user_views'), ('user_constraints'), ('user_cons_columns'), ('user_indexes'),
  ('user_ind_columns'), ('USER_TAB_COLUMNS'), ('user_tab_comments'), ('user_col_comments'), ('Dual');
)SQL";

// Oracle's views of indexes.
const char* const kOracleIndexViews = R"SQL(
CREATE VIEW user_indexes AS
  SELECT i.name AS index_name,
         CASE WHEN i.index_type = 'BITMAP' THEN 'BITMAP'
           WHEN EXISTS (SELECT 1 FROM _wq_index_columns d WHERE d.idxid = i.idxid AND d.descending)
           THEN 'FUNCTION-BASED NORMAL' ELSE 'NORMAL' END AS index_type, i.table_name AS table_name,
         'TABLE' AS table_type, CASE WHEN i.is_unique THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS uniqueness,
         upper(i.tablespace) AS tablespace_name, i.pct_increase AS pct_increase,
         CASE WHEN i.enabled THEN 'VALID' ELSE 'UNUSABLE' END AS status, 'NO' AS partitioned
  FROM _wq_indexes i LEFT JOIN _wq_constraints c ON c.name = i.constraint_name
  WHERE i.constraint_name IS NULL OR c.enabled;
CREATE VIEW user_ind_columns AS
  SELECT i.name AS index_name, i.table_name AS table_name,
         CASE WHEN ic.descending THEN WQ_HIDDEN_COLUMN ELSE ic.column_name END AS column_name,
         ic.position AS column_position, CASE WHEN ic.descending THEN 'DESC' ELSE 'ASC' END AS descend
  FROM _wq_indexes i JOIN _wq_index_columns ic ON ic.idxid = i.idxid
  LEFT JOIN _wq_constraints c ON c.name = i.constraint_name
  WHERE i.constraint_name IS NULL OR c.enabled;
CREATE VIEW user_ind_expressions AS
  SELECT i.name AS index_name, i.table_name AS table_name, '"' || ic.column_name || '"' AS column_expression,
         ic.position AS column_position
  FROM _wq_indexes i JOIN _wq_index_columns ic ON ic.idxid = i.idxid
  LEFT JOIN _wq_constraints c ON c.name = i.constraint_name
  WHERE ic.descending AND (i.constraint_name IS NULL OR c.enabled);
)SQL";

// The Oracle views. A descending key column is an expression of a hidden column of the table, as on the
// product: user_ind_columns names the hidden column (SYS_NC00005$, numbered after the table's own
// columns), user_ind_expressions the expression ("QTY"), and the index is function-based.
std::string OracleIndexViews()
{
    // An index that belongs to a constraint appears in these views only while the constraint is
    // enabled; an index without one is listed whatever its state, as VALID or UNUSABLE.
    std::string views = kOracleIndexViews;
    // The number is the table's column count plus the key's position in the index. With 4 columns
    // and a descending first key it is 4 + 1, printed with five digits as SYS_NC00005$.
    const std::string hidden =
        "printf('SYS_NC%05d$', (SELECT count(*) FROM pragma_table_info(i.table_name)) + "
        "ic.position)";
    // One replacement is enough because the placeholder occurs once in the script; 16 is its
    // length. A second use would need a loop like the one in WithShortNames.
    views.replace(views.find("WQ_HIDDEN_COLUMN"), 16, hidden);
    // OR IGNORE because UpgradeIndexCatalogue runs this text on existing files too, where the name
    // may already be listed.
    return views + "INSERT OR IGNORE INTO _wq_catalog VALUES ('user_ind_expressions');";
}

// ---- functions ------------------------------------------------------------------------------------

void EnforceFunction(sqlite3_context* prmContext, int, sqlite3_value**)
{
    // The flag is read through the pointer on each call, so a session switches enforcement by
    // changing the bool, without registering the function again. No flag at all counts as off. The
    // function is not registered as deterministic, so SQLite does not treat its result as a
    // constant.
    const bool* flag = static_cast<const bool*>(sqlite3_user_data(prmContext));
    sqlite3_result_int(prmContext, flag && *flag ? 1 : 0);
}

// A name argument of a catalogue function, as the engine names the table: 'sales.orders' is the table
// orders of the schema sales, 'orders' the one of dbo.
std::string TableKeyArgument(sqlite3_value* prmArg)
{
    // An SQL NULL gives an empty string, so callers that must return NULL for it test the argument
    // themselves, as ObjectIdFunction does.
    const unsigned char* text = sqlite3_value_text(prmArg);
    return text ? TableKeyOfText(Product::SqlServer, reinterpret_cast<const char*>(text)) : std::string();
}

// index_col('table', index id, key number): the key column's name, NULL past the last one.
void IndexColFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    // Works on the connection that is running the outer statement. Errors end in an SQL NULL
    // rather than an exception, which must not pass through SQLite's C code.
    sqlite3* db = sqlite3_context_db_handle(prmContext);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT ic.column_name FROM _wq_indexes i JOIN _wq_index_columns ic ON ic.idxid = i.idxid "
            "WHERE i.table_name = ?1 AND i.indid = ?2 AND ic.position = ?3 AND ic.included = 0",
            -1, &stmt, nullptr) != SQLITE_OK)
    {
        sqlite3_result_null(prmContext);
        return;
    }
    // The table name goes through TableKeyArgument first, as _wq_indexes stores the engine's name
    // for a table; the two numbers are bound as they came.
    const std::string key = TableKeyArgument(prmArgs[0]);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_value(stmt, 2, prmArgs[1]);
    sqlite3_bind_value(stmt, 3, prmArgs[2]);
    if (sqlite3_step(stmt) == SQLITE_ROW)
    {
        // SQLite copies the value into the result, so finalizing the statement afterwards does not
        // take it away. The same order is kept in the other lookup functions.
        sqlite3_result_value(prmContext, sqlite3_column_value(stmt, 0));
    }
    else
    {
        sqlite3_result_null(prmContext);
    }
    sqlite3_finalize(stmt);
}

// Shared by the functions that turn one argument into one value. The query must have a single
// parameter ?1; the first column of its first row becomes the result. No row, or a query that
// cannot be prepared, gives NULL, and so does a NULL argument, because an equality with NULL
// matches nothing.
void LookupFunction(sqlite3_context* prmContext, const char* prmSql, sqlite3_value* prmArg)
{
    sqlite3* db = sqlite3_context_db_handle(prmContext);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, prmSql, -1, &stmt, nullptr) != SQLITE_OK)
    {
        sqlite3_result_null(prmContext);
        return;
    }
    // The argument keeps its SQL type, so an id arrives as a number and a name as text.
    sqlite3_bind_value(stmt, 1, prmArg);
    if (sqlite3_step(stmt) == SQLITE_ROW)
    {
        sqlite3_result_value(prmContext, sqlite3_column_value(stmt, 0));
    }
    else
    {
        sqlite3_result_null(prmContext);
    }
    sqlite3_finalize(stmt);
}

// Returns the name without its schema, which object_schema_name gives separately. The text is put
// together from the shared short-name expression; the temporary string lives until the call ends,
// so its c_str pointer stays good throughout.
void ObjectNameFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    LookupFunction(prmContext,
                   (std::string("SELECT ") + kShortName +
                    " FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id WHERE t.tabid = ?1")
                       .c_str(),
                   prmArgs[0]);
}

// object_id(name [, type]): a table's id, or a view's (numbered after the tables' ids); type U or V
// takes only that kind.
void ObjectIdFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    // Tested here because TableKeyArgument would turn the NULL into an empty name and the lookup
    // would go on with it.
    if (sqlite3_value_type(prmArgs[0]) == SQLITE_NULL)
    {
        sqlite3_result_null(prmContext);
        return;
    }
    // A missing type and a NULL type both become the empty kind, which looks for tables and views.
    const unsigned char* text = prmCount > 1 ? sqlite3_value_text(prmArgs[1]) : nullptr;
    const char* kind = text ? reinterpret_cast<const char*>(text) : "";
    // The kind is compared without regard to case. For an unknown kind the query yields one NULL
    // row, and as it has no parameter the bind below does nothing. Where both kinds are searched
    // the table part stands first and one row is read. The view number is made as in sys_objects,
    // so view row 3 is 1000000003 in both places.
    const char* sql =
        strcasecmp(kind, "U") == 0   ? "SELECT tabid FROM _wq_tables WHERE name = ?1"
        : strcasecmp(kind, "V") == 0 ? "SELECT 1000000000 + rowid FROM _wq_views WHERE name = ?1"
        : !*kind ? "SELECT tabid FROM _wq_tables WHERE name = ?1 UNION ALL SELECT 1000000000 + rowid FROM "
                   "_wq_views WHERE name = ?1"
                 : "SELECT NULL";
    const std::string key = TableKeyArgument(prmArgs[0]);
    sqlite3_stmt* stmt = nullptr;
    sqlite3* db = sqlite3_context_db_handle(prmContext);
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW)
        {
            sqlite3_result_value(prmContext, sqlite3_column_value(stmt, 0));
            sqlite3_finalize(stmt);
            return;
        }
    }
    // Reached when the statement could not be prepared or returned no row; sqlite3_finalize does
    // nothing for a null pointer, so one call serves both cases.
    sqlite3_finalize(stmt);
    sqlite3_result_null(prmContext);
}

void ObjectSchemaNameFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    LookupFunction(prmContext,
                   "SELECT s.name FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id "
                   "WHERE t.tabid = ?1",
                   prmArgs[0]);
}

// SCHEMA_NAME([id]): without an id, the default schema of the user.
void SchemaNameFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    if (prmCount == 0)
    {
        // SQLITE_STATIC tells SQLite to use the constant in place without a copy, which requires
        // that it outlive the statement.
        sqlite3_result_text(prmContext, kDefaultSchema, -1, SQLITE_STATIC);
        return;
    }
    LookupFunction(prmContext, "SELECT name FROM _wq_schemas WHERE schema_id = ?1", prmArgs[0]);
}

// SCHEMA_ID([name]): without a name, the id of the user's default schema.
void SchemaIdFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    if (prmCount == 0)
    {
        sqlite3_result_int(prmContext, kDefaultSchemaId);
        return;
    }
    // The name column of _wq_schemas is NOCASE, so DBO and dbo both give 1. An unknown schema
    // gives NULL.
    LookupFunction(prmContext, "SELECT schema_id FROM _wq_schemas WHERE name = ?1", prmArgs[0]);
}

// Joins the text forms of its arguments. A NULL argument is skipped instead of making the whole
// result NULL, which is how Oracle's || behaves and SQLite's does not.
void ConcatFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    std::string out;
    for (int i = 0; i < prmCount; ++i)
    {
        const unsigned char* text = sqlite3_value_text(prmArgs[i]);
        if (text)
        {
            out += reinterpret_cast<const char*>(text);
        }
    }
    sqlite3_result_text(prmContext, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// SQL Server's +, typed by its operands: two texts are concatenated, numbers added, a text beside a
// number is read as a number (or, holding a date, moved by that many days).
void AddFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    const int a = sqlite3_value_type(prmArgs[0]), b = sqlite3_value_type(prmArgs[1]);
    // A NULL on either side makes the sum NULL, before the types are looked at.
    if (a == SQLITE_NULL || b == SQLITE_NULL)
    {
        sqlite3_result_null(prmContext);
        return;
    }
    // A blob counts as text here. From this point an operand is either text or a number, which
    // leaves three cases: two texts, two numbers, or one of each.
    const bool textA = a == SQLITE_TEXT || a == SQLITE_BLOB, textB = b == SQLITE_TEXT || b == SQLITE_BLOB;
    if (textA && textB)
    {
        std::string out = reinterpret_cast<const char*>(sqlite3_value_text(prmArgs[0]));
        out += reinterpret_cast<const char*>(sqlite3_value_text(prmArgs[1]));
        sqlite3_result_text(prmContext, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
        return;
    }
    if (!textA && !textB)
    {
        // Two integers stay a 64-bit integer; a single floating-point operand makes the result
        // floating-point.
        if (a == SQLITE_INTEGER && b == SQLITE_INTEGER)
        {
            sqlite3_result_int64(prmContext,
                                 sqlite3_value_int64(prmArgs[0]) + sqlite3_value_int64(prmArgs[1]));
        }
        else
        {
            sqlite3_result_double(prmContext,
                                  sqlite3_value_double(prmArgs[0]) + sqlite3_value_double(prmArgs[1]));
        }
        return;
    }
    // The operands are sorted by kind, so the text may stand on either side of the plus.
    sqlite3_value* text = textA ? prmArgs[0] : prmArgs[1];
    sqlite3_value* number = textA ? prmArgs[1] : prmArgs[0];
    const std::string value = reinterpret_cast<const char*>(sqlite3_value_text(text));
    DateTime d;
    // A date is tried before a number, so a text that ParseDateTime accepts is moved by days and
    // does not reach the numeric reading below.
    if (ParseDateTime(value, d))
    {
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, hence the shifts here and the opposite
        // ones when the result is read back.
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.month - 1;
        tm.tm_mday = d.day;
        tm.tm_hour = d.hour;
        tm.tm_min = d.minute;
        tm.tm_sec = d.second;
        // timegm reads the fields as UTC, so a day is 86400 seconds whatever the local time zone
        // does. Fractions of a day count: 0.5 adds 43200 seconds, and parts of a second are cut
        // off. Going through seconds also carries over month ends, so 31 January plus 1 becomes 1
        // February.
        const std::time_t moved =
            ::timegm(&tm) + static_cast<std::time_t>(sqlite3_value_double(number) * 86400.0);
        std::tm out{};
        (void)::gmtime_r(&moved, &out);
        const DateTime r{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
                         out.tm_hour,        out.tm_min,     out.tm_sec};
        sqlite3_result_text(prmContext, FormatDateTime(r).c_str(), -1, SQLITE_TRANSIENT);
        return;
    }
    char* end = nullptr;
    const double parsed = std::strtod(value.c_str(), &end);
    // Blanks after the number are accepted. What is left over then decides: with 12a the end
    // stands at the a, and the conversion error is raised.
    while (end && *end == ' ')
    {
        ++end;
    }
    if (value.empty() || !end || *end != '\0')
    {
        // The type named in the message follows the other operand: int for an integer, float
        // otherwise.
        const std::string message = "Conversion failed when converting the varchar value '" + value +
                                    "' to data type " +
                                    (sqlite3_value_type(number) == SQLITE_INTEGER ? "int." : "float.");
        sqlite3_result_error(prmContext, message.c_str(), -1);
        return;
    }
    // The result is an integer only if both sides look like one. Text 5 plus 1 gives the integer
    // 6, while text 5.0 plus 1 gives the floating-point 6.0 because of the dot.
    if (sqlite3_value_type(number) == SQLITE_INTEGER && value.find_first_of(".eE") == std::string::npos)
    {
        sqlite3_result_int64(prmContext, static_cast<sqlite3_int64>(parsed) + sqlite3_value_int64(number));
    }
    else
    {
        sqlite3_result_double(prmContext, parsed + sqlite3_value_double(number));
    }
}

// DECODE(x, a1, r1, a2, r2, ..., default)
void DecodeFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    // i stands on a search value and i + 1 on its result; the condition makes sure that the result
    // exists. With four arguments (x, a1, r1, default) only i = 1 is tried, since at i = 3 there
    // is no partner left.
    for (int i = 1; i + 1 < prmCount; i += 2)
    {
        // Two NULLs match each other, unlike in an SQL comparison; this is what DECODE is often
        // used for.
        const bool bothNull =
            sqlite3_value_type(prmArgs[0]) == SQLITE_NULL && sqlite3_value_type(prmArgs[i]) == SQLITE_NULL;
        const unsigned char* a = sqlite3_value_text(prmArgs[0]);
        const unsigned char* b = sqlite3_value_text(prmArgs[i]);
        // Values are compared by their text and case-sensitively, so the number 1 matches the text
        // 1. A NULL beside a value has a null pointer on one side and matches nothing.
        if (bothNull ||
            (a && b && std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0))
        {
            // The result argument is passed on with its own type, not as the text used for the
            // comparison.
            sqlite3_result_value(prmContext, prmArgs[i + 1]);
            return;
        }
    }
    // x and the pairs make an odd number of arguments, so an even number means that the last one
    // is the default. Three arguments have none and give NULL when nothing matches.
    if (prmCount % 2 == 0)
    {
        sqlite3_result_value(prmContext, prmArgs[prmCount - 1]);
    }
    else
    {
        sqlite3_result_null(prmContext);
    }
}

// Oracle date format elements used by the library: YYYY, MM, DD, HH24, HH, MI, SS.
bool ApplyOracleFormat(const std::string& prmText, const std::string& prmFormat, DateTime& prmOut)
{
    // Fields that the format does not mention keep the values of a fresh DateTime.
    DateTime d;
    // The text has a position of its own, apart from i in the format, because an element and its
    // digits can differ in length: HH24 is four characters of format for at most two digits of
    // text.
    size_t t = 0;
    const std::string f = ToUpper(prmFormat);
    // Reads up to prmDigits digits and moves t past them; it fails only when there is no digit at
    // all. Fewer digits are fine, so 5/3/2024 fits MM/DD/YYYY. The limit is what separates fields
    // without punctuation: 20240131 with YYYYMMDD is read as 2024, 01 and 31.
    auto number = [&](size_t prmDigits, int& prmField)
    {
        size_t n = 0;
        int v = 0;
        while (n < prmDigits && t < prmText.size() && std::isdigit(static_cast<unsigned char>(prmText[t])))
        {
            v = v * 10 + (prmText[t++] - '0');
            ++n;
        }
        prmField = v;
        return n > 0;
    };
    for (size_t i = 0; i < f.size();)
    {
        // Longer elements are tested before shorter ones. If HH were tried before HH24, the 24
        // would be left over and taken for two separator characters.
        if (f.compare(i, 4, "YYYY") == 0)
        {
            if (!number(4, d.year))
            {
                return false;
            }
            i += 4;
        }
        else if (f.compare(i, 4, "HH24") == 0)
        {
            if (!number(2, d.hour))
            {
                return false;
            }
            i += 4;
        }
        else if (f.compare(i, 2, "MM") == 0 || f.compare(i, 2, "DD") == 0 || f.compare(i, 2, "MI") == 0 ||
                 f.compare(i, 2, "SS") == 0 || f.compare(i, 2, "HH") == 0)
        {
            // The first letter settles the field except for M, where the second tells MM, the
            // month, from MI, the minutes. HH is what remains.
            int& field = f[i] == 'M'   ? (f[i + 1] == 'M' ? d.month : d.minute)
                         : f[i] == 'D' ? d.day
                         : f[i] == 'S' ? d.second
                                       : d.hour;
            if (!number(2, field))
            {
                return false;
            }
            i += 2;
        }
        else
        {
            // Another character of the format steps over one character of the text without
            // comparing the two, so 2024/01/31 is read with YYYY-MM-DD. At the end of the text the
            // format simply runs on; a later element then finds no digit and fails.
            if (t < prmText.size())
            {
                ++t;
            }
            ++i;
        }
    }
    // The output is filled in before the range test, so it may have changed even when the function
    // returns false; callers should use it only on true.
    prmOut = d;
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

// Returns the date as text in the form that FormatDateTime writes, whatever format it was read
// with. A NULL text gives NULL.
void ToDateFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    const unsigned char* text = sqlite3_value_text(prmArgs[0]);
    if (!text)
    {
        sqlite3_result_null(prmContext);
        return;
    }
    DateTime d;
    // Without a format, or with a NULL one, the text is left to ParseDateTime to recognise.
    const bool ok = prmCount > 1 && sqlite3_value_text(prmArgs[1])
                        ? ApplyOracleFormat(reinterpret_cast<const char*>(text),
                                            reinterpret_cast<const char*>(sqlite3_value_text(prmArgs[1])), d)
                        : ParseDateTime(reinterpret_cast<const char*>(text), d);
    // One message stands for every failure, also for a month or day out of range.
    if (!ok)
    {
        sqlite3_result_error(prmContext,
                             "ORA-01858: a non-numeric character was found where a numeric was expected", -1);
        return;
    }
    const std::string out = FormatDateTime(d);
    sqlite3_result_text(prmContext, out.c_str(), -1, SQLITE_TRANSIENT);
}

void ToCharFunction(sqlite3_context* prmContext, int prmCount, sqlite3_value** prmArgs)
{
    const unsigned char* text = sqlite3_value_text(prmArgs[0]);
    DateTime d;
    // Only a text that reads as a date is formatted, and only if a format is given. Other values,
    // numbers among them, come back as their plain text, and NULL stays NULL.
    if (!text || prmCount < 2 || sqlite3_value_type(prmArgs[0]) != SQLITE_TEXT ||
        !ParseDateTime(reinterpret_cast<const char*>(text), d))
    {
        if (text)
        {
            sqlite3_result_text(prmContext, reinterpret_cast<const char*>(text), -1, SQLITE_TRANSIENT);
        }
        else
        {
            sqlite3_result_null(prmContext);
        }
        return;
    }
    // Upper case makes yyyy and YYYY the same element. The rest of the format goes through it too,
    // so letters that are copied literally come out in upper case.
    const std::string f = ToUpper(reinterpret_cast<const char*>(sqlite3_value_text(prmArgs[1])));
    std::string out;
    char buf[8];
    // Each round handles one element or one literal character and moves i by its length. For 31
    // January 2024, DD/MM/YYYY yields 31, a slash, 01, a slash and 2024. Elements are padded with
    // zeros to their full width.
    for (size_t i = 0; i < f.size();)
    {
        if (f.compare(i, 4, "YYYY") == 0)
        {
            std::snprintf(buf, sizeof buf, "%04d", d.year);
            i += 4;
        }
        else if (f.compare(i, 4, "HH24") == 0)
        {
            std::snprintf(buf, sizeof buf, "%02d", d.hour);
            i += 4;
        }
        else if (f.compare(i, 2, "MM") == 0 || f.compare(i, 2, "DD") == 0 || f.compare(i, 2, "MI") == 0 ||
                 f.compare(i, 2, "SS") == 0)
        {
            // As in ApplyOracleFormat, the second letter tells the month from the minutes; what is
            // neither M nor D can only be SS here.
            const int v = f[i] == 'M'   ? (f[i + 1] == 'M' ? d.month : d.minute)
                          : f[i] == 'D' ? d.day
                                        : d.second;
            std::snprintf(buf, sizeof buf, "%02d", v);
            i += 2;
        }
        else
        {
            // The character is made into a one-letter string so that the append below works for
            // both cases.
            buf[0] = f[i++];
            buf[1] = '\0';
        }
        out += buf;
    }
    sqlite3_result_text(prmContext, out.c_str(), -1, SQLITE_TRANSIENT);
}

} // namespace

// Builds the engine tables and the product's catalogue in a new file. The statements are plain
// CREATEs, so running it on a file that has these tables fails. The placeholders of kEngineTables
// must all be filled in before the script runs.
void CreateSchema(sqlite3* prmDb, Product prmProduct)
{
    std::string tables = kEngineTables;
    // The collation's name occurs in many columns, so this placeholder is replaced in a loop; the
    // three below occur once each. A collation that is not built into SQLite must be registered on
    // the connection beforehand, as the UNIQUE columns build indexes with it.
    for (size_t at = tables.find("WQ_NAMES"); at != std::string::npos; at = tables.find("WQ_NAMES", at))
    {
        tables.replace(at, 8, NameCollation(prmProduct));
    }
    tables.replace(tables.find("WQ_FORMAT"), 9, std::to_string(kDatabaseFormat));
    tables.replace(tables.find("WQ_SCHEMAS"), 10, kSchemaTable);
    // The joined definitions carry no comma at the end, because the template already has one
    // between the placeholder and the UNIQUE clause.
    tables.replace(tables.find("WQ_INDEX_OPTIONS"), 16,
                   std::string(kIndexOptionColumns) + ", " + kIndexStorageColumns);
    // The script sets the sequence of _wq_tables to 99 before it registers a table, so m_dummy
    // gets tabid 100 and the tables made later follow from 101.
    Exec(prmDb, tables);
    Exec(prmDb, std::string("INSERT INTO _wq_meta VALUES('product', '") + ProductKey(prmProduct) + "');");
    switch (prmProduct)
    {
    case Product::SqlServer:
        // The catalogue scripts come after the engine tables because they also insert the names of
        // their views into _wq_catalog.
        Exec(prmDb, WithShortNames(kSqlServerTablesView));
        Exec(prmDb, WithShortNames(kSqlServerViews));
        break;
    case Product::Informix:
        Exec(prmDb, kInformixViews);
        break;
    case Product::Oracle:
        Exec(prmDb, kOracleViews);
        Exec(prmDb, OracleIndexViews());
        break;
    }
}

// Gives a file of an earlier format the table of user views and its counter. The steps can be
// repeated: what exists is left as it is, and OR IGNORE keeps a views count that has already
// moved.
void UpgradeViewCatalogue(sqlite3* prmDb, Product prmProduct)
{
    Exec(prmDb,
         "CREATE TABLE IF NOT EXISTS _wq_views(name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL); "
         "INSERT OR IGNORE INTO _wq_meta VALUES('views', '0')");
    if (prmProduct == Product::SqlServer)
    {
        Exec(prmDb, "DROP VIEW IF EXISTS INFORMATION_SCHEMA_TABLES");
        // Brings in the schemas and remakes the views, since INFORMATION_SCHEMA_TABLES reads both
        // _wq_views and _wq_schemas.
        UpgradeSchemaCatalogue(prmDb, prmProduct);
    }
}

namespace
{
// The SQL Server catalogue views made anew over the engine tables of the current format.
void RemakeSqlServerViews(sqlite3* prmDb)
{
    // Dropping from main by name leaves alone a session's temporary view of the same name, which
    // an unqualified DROP would hit first. The names in _wq_catalog stay, as the script inserts
    // them with OR IGNORE.
    for (const char* view : kSqlServerViewNames)
    {
        Exec(prmDb, std::string("DROP VIEW IF EXISTS main.") + QuoteIdent(view));
    }
    Exec(prmDb, WithShortNames(kSqlServerTablesView));
    Exec(prmDb, WithShortNames(kSqlServerViews));
}
} // namespace

// Adds schemas to a file made without them. It can run again on a file that has them, because the
// table is created only if absent and the column is looked for first.
void UpgradeSchemaCatalogue(sqlite3* prmDb, Product prmProduct)
{
    Exec(prmDb, kSchemaTable);
    // SQLite has no IF NOT EXISTS for ADD COLUMN, so the column list is asked. Naming main keeps
    // the question to the main file.
    if (Query(prmDb, "SELECT 1 FROM pragma_table_info('_wq_tables', 'main') WHERE name = 'schema_id'")
            .empty())
    {
        // SQLite accepts a new NOT NULL column only with a default that is not NULL. Existing
        // tables get 1, which is dbo, so their names go on meaning what they did.
        Exec(prmDb, "ALTER TABLE _wq_tables ADD COLUMN schema_id INTEGER NOT NULL DEFAULT 1");
    }
    if (prmProduct == Product::SqlServer)
    {
        // Comes last, so that the new views stand over _wq_schemas and the schema_id column that
        // they read.
        RemakeSqlServerViews(prmDb);
    }
}

// Existing constraints get 0, which means not marked. The views are not touched here;
// sys_foreign_keys and sys_check_constraints read the column, and RemakeCatalogueViews makes them
// anew.
void UpgradeReplicationMark(sqlite3* prmDb)
{
    if (Query(prmDb, "SELECT 1 FROM pragma_table_info('_wq_constraints', 'main') WHERE name = "
                     "'not_for_replication'")
            .empty())
    {
        Exec(prmDb, "ALTER TABLE _wq_constraints ADD COLUMN not_for_replication INTEGER NOT NULL DEFAULT 0");
    }
}

// Does something for SQL Server only. It relies on the engine tables having their current columns,
// so it belongs after the upgrades that add them.
void RemakeCatalogueViews(sqlite3* prmDb, Product prmProduct)
{
    if (prmProduct == Product::SqlServer)
    {
        RemakeSqlServerViews(prmDb);
    }
}

// Adds the columns that index options need, then remakes Oracle's index views. SQL Server's views
// over these columns are left to RemakeCatalogueViews.
void UpgradeIndexCatalogue(sqlite3* prmDb, Product prmProduct)
{
    if (Query(prmDb, "SELECT 1 FROM pragma_table_info('_wq_index_columns', 'main') WHERE name = 'included'")
            .empty())
    {
        Exec(prmDb, "ALTER TABLE _wq_index_columns ADD COLUMN included INTEGER NOT NULL DEFAULT 0");
    }
    // Each pair is the first column of a group and the definitions of the whole group. Finding
    // that one column counts as having them all, so a column added to an existing group later
    // would not reach files that already have the first; it needs a group of its own.
    for (const auto& added : {std::make_pair("index_type", kIndexOptionColumns),
                              std::make_pair("data_compression", kIndexStorageColumns)})
    {
        if (!Query(prmDb, "SELECT 1 FROM pragma_table_info('_wq_indexes', 'main') WHERE name = ?1",
                   {added.first})
                 .empty())
        {
            continue;
        }
        const std::string columns = added.second;
        // One ALTER TABLE adds one column, so the list is cut at each comma and blank. The last
        // piece has no separator: end becomes the size of the string, start moves 2 past it and
        // the loop ends.
        for (std::size_t start = 0; start < columns.size();)
        {
            std::size_t end = columns.find(", ", start);
            end = end == std::string::npos ? columns.size() : end;
            // The column definitions hold no ", " of their own.
            Exec(prmDb, "ALTER TABLE _wq_indexes ADD COLUMN " + columns.substr(start, end - start));
            start = end + 2;
        }
    }
    if (prmProduct == Product::Oracle)
    {
        // All three are dropped because OracleIndexViews creates all three again; IF EXISTS covers
        // files that lack user_ind_expressions.
        Exec(prmDb, "DROP VIEW IF EXISTS main.user_indexes; DROP VIEW IF EXISTS main.user_ind_columns; DROP "
                    "VIEW IF EXISTS main.user_ind_expressions");
        Exec(prmDb, OracleIndexViews());
    }
}

// Functions belong to a connection and are not stored in the file, so each connection has to
// register them before it runs SQL that uses them. The enforcement flag is kept as a pointer and
// must stay valid for as long as the connection can call wq_enforce.
void RegisterFunctions(sqlite3* prmDb, Product prmProduct, bool* prmEnforceFlag)
{
    // SQLITE_INNOCUOUS lets triggers and views call these functions even when the connection's
    // trusted_schema setting is off; wq_enforce, for one, is of use only from within the schema.
    const int utf8 = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function(prmDb, "wq_enforce", 0, utf8, prmEnforceFlag, EnforceFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "index_col", 3, utf8, nullptr, IndexColFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "object_name", 1, utf8, nullptr, ObjectNameFunction, nullptr, nullptr);
    // An argument count of -1 accepts a varying number, used for functions with optional arguments
    // or lists; they look at prmCount themselves. The others are registered with their exact
    // count, and SQLite rejects a call that differs.
    sqlite3_create_function(prmDb, "object_id", -1, utf8, nullptr, ObjectIdFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "object_schema_name", 1, utf8, nullptr, ObjectSchemaNameFunction, nullptr,
                            nullptr);
    sqlite3_create_function(prmDb, "schema_name", -1, utf8, nullptr, SchemaNameFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "schema_id", -1, utf8, nullptr, SchemaIdFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "wq_concat", -1, utf8, nullptr, ConcatFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "wq_add", 2, utf8, nullptr, AddFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "wq_decode", -1, utf8, nullptr, DecodeFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "wq_to_date", -1, utf8, nullptr, ToDateFunction, nullptr, nullptr);
    sqlite3_create_function(prmDb, "wq_to_char", -1, utf8, nullptr, ToCharFunction, nullptr, nullptr);
    // These run last. In SQLite a function registered with the same name, argument count and
    // encoding replaces the earlier one, so a clash of names would be settled in favour of these.
    RegisterGeneratedFunctions(prmDb, prmProduct);
    RegisterScriptFunctions(prmDb);
}

} // namespace wqstandin
