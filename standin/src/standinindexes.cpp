// Indexes: their catalogue rows, the SQLite indexes that stand for the enabled ones, and the statements
// that create, drop, enable and disable them.
#include "standinschema.h"

#include <cstdlib>

namespace wqstandin
{

// ---- indexes -----------------------------------------------------------------------------------
long Schema::RecordIndex(const std::string& prmName, const std::string& prmTable,
                         const std::vector<std::string>& prmColumns, const std::vector<bool>& prmDescending,
                         bool prmUnique, bool prmClustered, const std::string& prmConstraint,
                         const std::string& prmTablespace, const std::string& prmPct)
{
    long indid = 0;
    if (Rules(product_).clusteredIndexes)
    {
        if (prmClustered)
        {
            if (!Query(db_, "SELECT 1 FROM _wq_indexes WHERE table_name = ?1 AND indid = 1", {prmTable})
                     .empty())
            {
                throw SecondClusteredIndex(prmTable);
            }
            indid = 1;
        }
        else
        {
            const auto rows =
                Query(db_, "SELECT max(2, ifnull(max(indid) + 1, 2)) FROM _wq_indexes WHERE table_name = ?1",
                      {prmTable});
            indid = std::atol(rows[0][0].c_str());
        }
    }
    Query(db_,
          "INSERT INTO _wq_indexes(name, table_name, is_unique, clustered, constraint_name, enabled, "
          "indid, "
          "tablespace, pct_increase, filegroup) VALUES(?1, ?2, ?3, ?4, NULLIF(?5, ''), 1, NULLIF(?6, "
          "'0'), ?7, "
          "CAST(NULLIF(?8, '') AS INTEGER), 'PRIMARY')",
          {prmName, prmTable, prmUnique ? "1" : "0", prmClustered ? "1" : "0", prmConstraint,
           std::to_string(indid), prmTablespace.empty() ? "USERS" : ToUpper(prmTablespace),
           prmPct.empty() ? Rules(product_).defaultPctIncrease : prmPct});
    const long id = static_cast<long>(sqlite3_last_insert_rowid(db_));
    for (size_t k = 0; k < prmColumns.size(); ++k)
    {
        Query(db_, "INSERT INTO _wq_index_columns VALUES(?1, ?2, ?3, ?4)",
              {std::to_string(id), std::to_string(k + 1), prmColumns[k],
               k < prmDescending.size() && prmDescending[k] ? "1" : "0"});
    }
    return id;
}

// Creates the SQLite index of an index record when the record (and its constraint) is enabled.
void Schema::BuildIndex(long prmIdxId)
{
    const auto rows = Query(db_,
                            "SELECT i.table_name, i.is_unique OR ifnull(c.type IN ('P', 'U'), 0), i.enabled, "
                            "ifnull(c.enabled, 1), i.name FROM _wq_indexes i "
                            "LEFT JOIN _wq_constraints c ON c.name = i.constraint_name WHERE i.idxid = ?1",
                            {std::to_string(prmIdxId)});
    if (rows.empty() || rows[0][2] != "1" || rows[0][3] != "1")
    {
        return;
    }
    std::vector<std::string> cols;
    for (const auto& r : Query(
             db_, "SELECT column_name, descending FROM _wq_index_columns WHERE idxid = ?1 ORDER BY position",
             {std::to_string(prmIdxId)}))
    {
        cols.push_back(QuoteIdent(r[0]) + (r[1] == "1" ? " DESC" : ""));
    }
    // The index goes in the file of its table.
    const std::string schema = TableSchema(db_, rows[0][0]);
    const std::string sql = std::string("CREATE ") + (rows[0][1] == "1" ? "UNIQUE " : "") +
                            "INDEX IF NOT EXISTS " + (schema.empty() ? "" : QuoteIdent(schema) + ".") +
                            QuoteIdent("_wq_ix" + std::to_string(prmIdxId)) + " ON " +
                            QuoteIdent(rows[0][0]) + "(" + Join(cols) + ")";
    try
    {
        Exec(db_, sql);
    }
    catch (const Error& e)
    {
        if (std::string(e.what()).find("UNIQUE constraint failed") == std::string::npos)
        {
            throw MapSqliteError(product_, e.native, e.what());
        }
        throw DuplicateKeysForIndex(product_, rows[0][0], rows[0][4]);
    }
}

// Words of the storage clauses that cannot stand for a tablespace name.
bool Schema::IsStorageWord(size_t i) const
{
    static const char* const words[] = {"STORAGE",   "PCTFREE",    "INITRANS", "MAXTRANS", "LOGGING",
                                        "NOLOGGING", "COMPUTE",    "ONLINE",   "PARALLEL", "NOPARALLEL",
                                        "COMPRESS",  "NOCOMPRESS", "REVERSE"};
    for (const char* w : words)
    {
        if (Is(i, w))
        {
            return true;
        }
    }
    return false;
}

void Schema::CreateIndex()
{
    size_t i = 1;
    bool unique = false, clustered = false;
    while (Is(i, "UNIQUE") || Is(i, "CLUSTERED") || Is(i, "NONCLUSTERED") || Is(i, "DISTINCT"))
    {
        unique = unique || Is(i, "UNIQUE") || Is(i, "DISTINCT");
        clustered = clustered || Is(i, "CLUSTERED");
        ++i;
    }
    Expect(i, "INDEX");
    const std::string name = NameAt(i);
    Expect(i, "ON");
    const std::string table = RequireTable(TableNameAt(i).key);
    Touch(table);
    std::vector<bool> desc;
    const std::vector<std::string> cols = ColumnList(i, &desc);
    RequireColumns(table, cols);
    std::string tablespace, pct;
    while (i < T().size())
    {
        if (Is(i, "TABLESPACE"))
        {
            // An index definition read from a catalogue without a tablespace lacks the name.
            if (!IsName(i + 1) || IsStorageWord(i + 1))
            {
                throw TablespaceNameExpected();
            }
            tablespace = T()[i + 1].text;
            i += 2;
        }
        else if (Is(i, "STORAGE") && Is(i + 1, "("))
        {
            const size_t end = CloseParen(i + 1);
            for (size_t k = i + 2; k < end; ++k)
            {
                if (T()[k].Is("PCTINCREASE"))
                {
                    if (T()[k + 1].kind != TokenKind::Number)
                    {
                        throw IntegerValueRequired();
                    }
                    pct = T()[k + 1].text;
                }
            }
            i = end + 1;
        }
        else if (Is(i, "ON") && IsName(i + 1) && Rules(product_).clusteredIndexes)
        {
            if (ToUpper(T()[i + 1].text) != "PRIMARY")
            {
                throw InvalidFilegroup(T()[i + 1].text);
            }
            i += 2;
        }
        else
        {
            ++i; // other storage options play no part here
        }
    }
    const bool perTable = Rules(product_).indexNamesPerTable;
    const auto existing =
        Query(db_,
              std::string("SELECT table_name FROM _wq_indexes WHERE name = ?1") +
                  (perTable ? " AND table_name = ?2" : ""),
              perTable ? std::vector<std::string>{name, table} : std::vector<std::string>{name});
    if (!existing.empty() || (!perTable && !TableName(name).empty()))
    {
        throw IndexExists(product_, name, table);
    }
    const long id = RecordIndex(name, table, cols, desc, unique, clustered, "", tablespace, pct);
    BuildIndex(id);
}

std::vector<Schema::IndexRow> Schema::Indexes(const std::string& prmName, const std::string& prmTable) const
{
    std::vector<IndexRow> out;
    const std::string sql =
        "SELECT idxid, name, table_name, ifnull(constraint_name, ''), enabled FROM _wq_indexes "
        "WHERE name = ?1" +
        std::string(prmTable.empty() ? "" : " AND table_name = ?2");
    for (const auto& r : Query(db_, sql,
                               prmTable.empty() ? std::vector<std::string>{prmName}
                                                : std::vector<std::string>{prmName, prmTable}))
    {
        out.push_back({std::atol(r[0].c_str()), r[1], r[2], r[3], r[4] == "1"});
    }
    return out;
}

void Schema::DropIndex()
{
    size_t i = 2;
    std::string name, table;
    if (Rules(product_).indexNamesPerTable)
    {
        // "drop index [schema.]T.X" or "drop index X on [schema.]T".
        std::vector<std::string> parts;
        while (IsName(i) && (parts.empty() || Is(i - 1, ".")) && parts.size() < 3)
        {
            parts.push_back(StoredName(product_, T()[i++]));
            if (Is(i, ".") && IsName(i + 1))
            {
                ++i;
            }
        }
        if (parts.empty())
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        name = parts.back();
        parts.pop_back();
        table = TableKeyOfParts(parts);
        if (parts.empty() && Is(i, "ON"))
        {
            ++i;
            table = TableNameAt(i).key;
        }
    }
    else
    {
        name = NameAt(i);
    }
    const auto found = Indexes(name, table);
    if (found.empty())
    {
        throw NoSuchIndex(product_, name, table);
    }
    const IndexRow& ix = found[0];
    Touch(ix.table);
    if (!ix.constraint.empty())
    {
        throw IndexEnforcesKey(product_, ix.table, ix.name);
    }
    Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(ix.id)));
    Query(db_, "DELETE FROM _wq_index_columns WHERE idxid = ?1", {std::to_string(ix.id)});
    Query(db_, "DELETE FROM _wq_indexes WHERE idxid = ?1", {std::to_string(ix.id)});
}

void Schema::SetIndexes()
{
    size_t i = 2;
    std::vector<IndexRow> targets;
    if (Is(i, "FOR"))
    {
        ++i;
        const std::string table = RequireTable(NameAt(i));
        for (const auto& r : Query(db_, "SELECT name FROM _wq_indexes WHERE table_name = ?1", {table}))
        {
            for (const IndexRow& x : Indexes(r[0], table))
            {
                targets.push_back(x);
            }
        }
    }
    else
    {
        while (IsName(i) && !Is(i, "ENABLED") && !Is(i, "DISABLED"))
        {
            const std::string name = NameAt(i);
            const auto found = Indexes(name, "");
            if (found.empty())
            {
                throw NoSuchIndex(Product::Informix, name, ""); // the statement and its error are Informix's
            }
            targets.push_back(found[0]);
            if (Is(i, ","))
            {
                ++i;
            }
        }
    }
    const bool enable = Is(i, "ENABLED");
    if (!enable && !Is(i, "DISABLED"))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    for (const IndexRow& x : targets)
    {
        Touch(x.table);
        if (x.enabled == enable)
        {
            continue;
        }
        Query(db_, "UPDATE _wq_indexes SET enabled = ?1 WHERE idxid = ?2",
              {enable ? "1" : "0", std::to_string(x.id)});
        if (enable)
        {
            BuildIndex(x.id);
        }
        else
        {
            Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(x.id)));
        }
    }
}

} // namespace wqstandin
