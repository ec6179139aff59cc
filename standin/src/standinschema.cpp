// Schema statements: tables and constraints with their enabled state, and the catalogue rows that record
// them; each product's statements are read into the same steps.
#include "standinschema.h"
#include "standinscripts.h"

#include <algorithm>
#include <cstdlib>

namespace wqstandin
{

// Dispatches a tokenised schema statement by its leading words, then walks the tokens with an
// index that the reading helpers move forward. What is read ends up in two places: the real table
// in SQLite, and the _wq_ rows that record tables, constraints and indexes. A constraint is read
// back from its row as a Constraint, changed, and passed on to be enforced, switched or dropped.
// Tables a statement changes are reported through Touch. When the context has a log, CreateTable
// and DropTable also leave statements there for rollback and commit.
std::string Join(const std::vector<std::string>& prmItems, const char* prmSep)
{
    std::string out;
    for (size_t i = 0; i < prmItems.size(); ++i)
    {
        out += (i ? prmSep : "") + prmItems[i];
    }
    return out;
}

// Empty text gives an empty list, not a list of one empty name. Otherwise there is one item more
// than there are commas: "a,b" gives a and b, and "a," gives a and an empty item, because start
// may equal the size.
std::vector<std::string> Split(const std::string& prmText)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= prmText.size() && !prmText.empty())
    {
        const size_t comma = prmText.find(',', start);
        items.push_back(
            prmText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
        {
            break;
        }
        start = comma + 1;
    }
    return items;
}

// Columns are compared position by position, so (a, b) and (B, A) are different lists although
// they hold the same names.
bool SameColumns(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (ToUpper(a[i]) != ToUpper(b[i]))
        {
            return false;
        }
    }
    return true;
}

bool Schema::Run(const Tokens& t)
{
    t_ = &t;
    if (t.empty())
    {
        return false;
    }
    if (RunScriptSchemaStatement(ctx_, t))
    {
        return true;
    }
    if (Is(0, "CREATE") && Is(1, "TABLE"))
    {
        return CreateTable(2), true;
    }
    if (Is(0, "CREATE") &&
        (Is(1, "INDEX") || Is(1, "UNIQUE") || Is(1, "CLUSTERED") || Is(1, "NONCLUSTERED") ||
         Is(1, "DISTINCT") || (product_ == Product::Oracle && Is(1, "BITMAP"))))
    {
        return CreateIndex(), true;
    }
    if (Is(0, "DROP") && Is(1, "TABLE"))
    {
        return DropTable(), true;
    }
    if (Is(0, "DROP") && Is(1, "INDEX"))
    {
        return DropIndex(), true;
    }
    if (Is(0, "ALTER") && Is(1, "TABLE"))
    {
        return AlterTable(), true;
    }
    if (Is(0, "SET") && Is(1, "CONSTRAINTS"))
    {
        return SetConstraints(), true;
    }
    if (Is(0, "SET") && Is(1, "INDEXES"))
    {
        return SetIndexes(), true;
    }
    if (product_ == Product::SqlServer && Is(0, "ALTER") && Is(1, "INDEX"))
    {
        return AlterIndex(), true;
    }
    if (product_ == Product::Oracle && Is(0, "ALTER") && Is(1, "INDEX"))
    {
        return OracleAlterIndex(), true;
    }
    if (product_ == Product::SqlServer && Is(1, "SCHEMA") && (Is(0, "CREATE") || Is(0, "DROP")))
    {
        return (Is(0, "CREATE") ? CreateSchemaStatement() : DropSchemaStatement()), true;
    }
    return false;
}

// ---- metadata ----------------------------------------------------------------------------------
std::string Schema::TableName(const std::string& prmName) const
{
    // Gives back the name as the catalogue stores it, which later queries and quoted identifiers
    // then use. An empty result means there is no such table.
    const auto rows = Query(db_, "SELECT name FROM _wq_tables WHERE name = ?1", {prmName});
    return rows.empty() ? std::string() : rows[0][0];
}

std::string Schema::RequireTable(const std::string& prmName) const
{
    const std::string name = TableName(prmName);
    if (name.empty())
    {
        throw NoSuchTable(product_, prmName);
    }
    return name;
}

std::vector<std::string> Schema::TableColumns(const std::string& prmTable) const
{
    std::vector<std::string> cols;
    for (const auto& row :
         Query(db_, "SELECT name FROM pragma_table_info(?1, ?2)", {prmTable, PragmaSchema(db_, prmTable)}))
    {
        cols.push_back(row[0]);
    }
    return cols;
}

// Columns named in a definition exist, by the product's rule for names.
void Schema::RequireColumns(const std::string& prmTable, const std::vector<std::string>& prmColumns) const
{
    const std::vector<std::string> tableCols = TableColumns(prmTable);
    for (const std::string& col : prmColumns)
    {
        if (std::none_of(tableCols.begin(), tableCols.end(),
                         [&](const std::string& x) { return SameStoredName(product_, x, col); }))
        {
            // The text has the form of SQLite's own message, so this case goes through the same
            // mapping to the product's error as a failure from SQLite itself.
            throw MapSqliteError(product_, SQLITE_ERROR, "no such column: " + col);
        }
    }
}

Constraint Schema::FromRow(const std::vector<std::string>& r)
{
    Constraint c;
    c.id = std::atol(r[0].c_str());
    c.name = r[1];
    c.table = r[2];
    c.type = r[3].empty() ? 'C' : r[3][0];
    c.columns = Split(r[4]);
    c.refTable = r[5];
    c.refColumns = Split(r[6]);
    c.refConstraint = r[7];
    c.checkExpr = r[8];
    c.enabled = r[9] == "1";
    c.trusted = r[10] == "1";
    c.notForReplication = r[11] == "1";
    return c;
}

const char* Schema::ConstraintColumns()
{
    return "SELECT constrid, name, table_name, type, columns, ifnull(ref_table,''), "
           "ifnull(ref_columns,''), "
           "ifnull(ref_constraint,''), ifnull(check_expr,''), enabled, trusted, not_for_replication "
           "FROM _wq_constraints ";
}

// The condition is pasted into the SQL as it stands, so values belong in prmParams, numbered from
// ?1. An empty condition selects every constraint. Rows come in order of constrid.
std::vector<Constraint> Schema::Constraints(const std::string& prmWhere,
                                            const std::vector<std::string>& prmParams) const
{
    std::vector<Constraint> out;
    for (const auto& r :
         Query(db_, std::string(ConstraintColumns()) + prmWhere + " ORDER BY constrid", prmParams))
    {
        out.push_back(FromRow(r));
    }
    return out;
}

// Leaves prmOut untouched when nothing is found. The search is by name alone, across all tables,
// so callers that act on one table compare the constraint's table themselves.
bool Schema::FindConstraint(const std::string& prmName, Constraint& prmOut) const
{
    const auto found = Constraints("WHERE name = ?1", {prmName});
    if (found.empty())
    {
        return false;
    }
    prmOut = found[0];
    return true;
}

// Writes only the state, not the definition. It also resets filtering to 0, so a caller that wants
// filtering must set it afterwards, as SetConstraints does.
void Schema::Store(const Constraint& c)
{
    Touch(c.table);
    Query(db_, "UPDATE _wq_constraints SET enabled = ?2, trusted = ?3, filtering = 0 WHERE constrid = ?1",
          {std::to_string(c.id), c.enabled ? "1" : "0", c.trusted ? "1" : "0"});
}

// A table whose definition or constraint state the statement changes: the statement needs its lock.
void Schema::Touch(const std::string& prmTable) const
{
    if (ctx_.touched && !prmTable.empty())
    {
        ctx_.touched->push_back(prmTable);
    }
}

// Returns 0 when the catalogue has no row for the table, so it has to be asked before that row is
// deleted.
long Schema::TabId(const std::string& prmTable) const
{
    const auto rows = Query(db_, "SELECT tabid FROM _wq_tables WHERE name = ?1", {prmTable});
    return rows.empty() ? 0 : std::atol(rows[0][0].c_str());
}

// No table, view or index has the name, without regard to case: the user's tables and the views of
// every session in the catalogue, the engine's objects and the views of files of an earlier format in
// the main file, and this session's views. The table files hold no other names than the catalogue's
// tables (and the engine's), so their schemas are not read.
void Schema::RequireNewName(const std::string& prmTable) const
{
    if (!TableName(prmTable).empty() ||
        !Query(db_, "SELECT 1 FROM _wq_tables WHERE name = ?1 COLLATE NOCASE", {prmTable}).empty() ||
        !Query(db_, "SELECT 1 FROM _wq_views WHERE name = ?1", {prmTable}).empty() ||
        !Query(db_,
               "SELECT 1 FROM pragma_table_info(?1, 'main') UNION ALL SELECT 1 FROM pragma_table_info(?1, "
               "'temp') UNION ALL SELECT 1 FROM pragma_index_info(?1, 'main') LIMIT 1",
               {prmTable})
             .empty())
    {
        throw NameInUse(product_, prmTable);
    }
}

// The column list of CREATE TABLE from prmOpen to prmClose: each element read whole, as a column (with
// its own constraints) or a table constraint.
Schema::TableDefinition Schema::ReadTableDefinition(size_t prmOpen, size_t prmClose,
                                                    const std::string& prmTable) const
{
    TableDefinition out;
    for (const auto& el : Elements(prmOpen, prmClose))
    {
        size_t k = el.first;
        if (IsConstraintStart(k))
        {
            out.constraints.push_back(TableConstraint(k, el.second, prmTable));
            continue;
        }
        ColumnDef def = Column(el.first, el.second, prmTable);
        out.columns.push_back(def.sqlite);
        out.constraints.insert(out.constraints.end(), def.constraints.begin(), def.constraints.end());
        if (def.generated)
        {
            out.generated.push_back(def);
        }
    }
    if (out.columns.empty())
    {
        throw SyntaxError(product_, ")");
    }
    return out;
}

void Schema::CreateTable(size_t i)
{
    const TableRef ref = TableNameAt(i);
    const std::string& table = ref.key;
    const int schemaId = ref.schema.empty() ? kDefaultSchemaId : UsableSchemaId(db_, ref.schema);
    if (schemaId == 0)
    {
        throw NoSuchSchema(ref.schema);
    }
    RequireNewName(table);
    if (!Is(i, "("))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    const size_t close = CloseParen(i);
    TableOptions(close + 1);
    TableDefinition definition = ReadTableDefinition(i, close, table);
    std::vector<Constraint>& constraints = definition.constraints;
    try
    {
        Exec(db_, "CREATE TABLE " + QuoteIdent(NewTableSchema(table)) + "." + QuoteIdent(table) + " (" +
                      Join(definition.columns, ", ") + ")");
    }
    catch (const Error& e)
    {
        throw MapSqliteError(product_, e.native, e.what());
    }
    // The new name is the creator's until it commits: another session waits for it (or for a
    // table of that name dropped in an open transaction).
    Touch(table);
    if (ctx_.log)
    {
        ctx_.log('u', "DROP TABLE " + QuoteIdent(table));
    }
    Query(db_, "INSERT INTO _wq_tables(name, schema_id) VALUES(?1, ?2)", {table, std::to_string(schemaId)});
    RecordGeneratedColumn(table, definition.generated);
    ForgetComments(db_, table);
    // Keys first, so that foreign keys of the same table can refer to them.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const Constraint& a, const Constraint& b)
                     { return (a.type == 'P' || a.type == 'U') && !(b.type == 'P' || b.type == 'U'); });
    // The new table has no rows: its enabled constraints hold, and are trusted, from the start.
    for (const Constraint& c : constraints)
    {
        AddConstraint(c, c.validate);
    }
}

// What may follow DROP TABLE's name at i: Oracle CASCADE CONSTRAINTS [PURGE] (the stand-in has no
// recycle bin: a table goes at once), Informix CASCADE. Answers whether the table's foreign keys go
// with it; any other word is the product's syntax error.
bool Schema::DropTableCascade(size_t i) const
{
    bool cascade = false;
    if (product_ == Product::Oracle && Is(i, "CASCADE") && Is(i + 1, "CONSTRAINTS"))
    {
        cascade = true;
        i += 2;
    }
    else if (product_ == Product::Informix && Is(i, "CASCADE"))
    {
        cascade = true;
        ++i;
    }
    if (product_ == Product::Oracle && Is(i, "PURGE"))
    {
        ++i;
    }
    if (i < StatementEnd())
    {
        throw SyntaxError(product_, T()[i].text, SyntaxFault::NotEnded);
    }
    return cascade;
}

void Schema::DropTable()
{
    size_t i = 2;
    const TableRef ref = TableNameAt(i);
    const bool cascade = DropTableCascade(i);
    const std::string table = TableName(ref.key);
    if (table.empty() && product_ == Product::SqlServer)
    {
        throw Error(3701, "42S02",
                    "Cannot drop the table '" + ref.written +
                        "', because it does not exist or you do not have permission.");
    }
    if (table.empty())
    {
        throw NoSuchTable(product_, ref.written);
    }
    Touch(table);
    const auto referencing = Constraints("WHERE type = 'R' AND ref_table = ?1 AND table_name <> ?1", {table});
    if (!referencing.empty() && !cascade && !Rules(product_).dropCascadesToForeignKeys)
    {
        throw TableReferenced(product_, table);
    }
    for (const Constraint& c : referencing)
    {
        Unenforce(c);
        Query(db_, "DELETE FROM _wq_constraints WHERE constrid = ?1", {std::to_string(c.id)});
    }
    for (const Constraint& c : Constraints("WHERE table_name = ?1", {table}))
    {
        Unenforce(c);
    }
    Query(db_, "DELETE FROM _wq_constraints WHERE table_name = ?1", {table});
    Query(db_,
          "DELETE FROM _wq_index_columns WHERE idxid IN (SELECT idxid FROM _wq_indexes WHERE table_name "
          "= ?1)",
          {table});
    Query(db_, "DELETE FROM _wq_indexes WHERE table_name = ?1", {table});
    const std::string tabid = std::to_string(TabId(table));
    Query(db_, "DELETE FROM _wq_tables WHERE name = ?1", {table});
    ConstraintsChanged();
    if (!ctx_.log)
    {
        Exec(db_, "DROP TABLE " + QuoteIdent(table));
        return;
    }
    // Inside a transaction the table is put aside with its rows, to come back on rollback; it goes
    // for good when the transaction commits.
    const std::string aside = QuoteIdent("_wq_dropped_" + tabid);
    Exec(db_, "ALTER TABLE " + QuoteIdent(table) + " RENAME TO " + aside);
    ctx_.log('u', "ALTER TABLE " + aside + " RENAME TO " + QuoteIdent(table));
    ctx_.log('c', "DROP TABLE IF EXISTS " + aside);
}

void Schema::AlterTable()
{
    size_t i = 2;
    const TableRef ref = TableNameAt(i);
    const std::string table = TableName(ref.key);
    if (table.empty())
    {
        throw NoSuchAlteredTable(product_, ref.written);
    }
    Touch(table);
    // SQL Server: [WITH CHECK | WITH NOCHECK] before ADD or CHECK CONSTRAINT.
    int withCheck = -1;
    if (Is(i, "WITH") && (Is(i + 1, "CHECK") || Is(i + 1, "NOCHECK")))
    {
        withCheck = Is(i + 1, "CHECK") ? 1 : 0;
        i += 2;
    }
    if ((Is(i, "CHECK") || Is(i, "NOCHECK")) && Is(i + 1, "CONSTRAINT"))
    {
        return CheckConstraints(table, Is(i, "CHECK"), withCheck == 1, i + 2);
    }
    if (Is(i, "ENABLE") || Is(i, "DISABLE"))
    {
        return EnableDisable(table, Is(i, "ENABLE"), i + 1);
    }
    if (Is(i, "ADD") && IsAddedDefault(i + 1))
    {
        return AddDefault(table, i + 1);
    }
    if (Is(i, "ADD"))
    {
        return Add(table, i + 1, withCheck != 0);
    }
    if (Is(i, "DROP") && Is(i + 1, "CONSTRAINT") && product_ == Product::Informix && Is(i + 2, "("))
    {
        return DropConstraintList(table, i + 2);
    }
    if (Is(i, "DROP") && Is(i + 1, "CONSTRAINT"))
    {
        i += 2;
        const std::string name = NameAt(i);
        const bool cascade = ConstraintCascade(i);
        Constraint c;
        if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(table))
        {
            throw NoSuchConstraint(product_, name);
        }
        if (c.type == 'D')
        {
            return DropDefault(c);
        }
        DropConstraint(c, cascade);
        return;
    }
    throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
}

// Informix: DROP CONSTRAINT (c1, c2, ...) from the parenthesis at i: every name is found before any
// constraint goes, so that an unknown one drops none. One that an earlier one took with it (a foreign
// key of a dropped key, or a name given twice) is not dropped again.
void Schema::DropConstraintList(const std::string& prmTable, size_t i)
{
    const size_t close = CloseParen(i);
    if (close + 1 < StatementEnd())
    {
        throw UnexpectedWord(close + 1, T().size());
    }
    std::vector<std::string> names;
    for (const auto& el : Elements(i, close))
    {
        size_t k = el.first;
        names.push_back(NameAt(k));
        if (k < el.second)
        {
            throw UnexpectedWord(k, T().size());
        }
    }
    if (names.empty() || T()[close - 1].Is(","))
    {
        throw SyntaxError(product_, ")");
    }
    for (const std::string& name : names)
    {
        Constraint c;
        if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(prmTable))
        {
            throw NoSuchConstraint(product_, name);
        }
    }
    for (const std::string& name : names)
    {
        Constraint c;
        if (FindConstraint(name, c))
        {
            DropConstraint(c);
        }
    }
}

// Where a statement ends: its last token, or a closing ';' where the product takes one.
size_t Schema::StatementEnd() const
{
    const size_t n = T().size();
    return n > 0 && product_ != Product::Oracle && T()[n - 1].Is(";") ? n - 1 : n;
}

// What ALTER TABLE ... ADD adds, from i on. SQL Server: columns and constraints separated by commas,
// without parentheses. Informix and Oracle: a parenthesised list of them (Informix: CONSTRAINT (...)),
// or one of them up to the end of the statement.
std::vector<std::pair<size_t, size_t>> Schema::AddedElements(size_t i) const
{
    const size_t end = StatementEnd();
    if (product_ == Product::SqlServer)
    {
        if (Is(i, "("))
        {
            throw SyntaxError(product_, "(");
        }
        if (Is(i, "CONSTRAINT") && Is(i + 1, "("))
        {
            throw SyntaxError(product_, "(");
        }
        // Elements reads the tokens after its opening position, up to the closing one.
        std::vector<std::pair<size_t, size_t>> parts = Elements(i - 1, end);
        if (parts.empty() || T()[end - 1].Is(","))
        {
            throw SyntaxError(product_, T()[end - 1].text);
        }
        for (const auto& p : parts)
        {
            if (p.first == p.second)
            {
                throw SyntaxError(product_, ",");
            }
            if (Is(p.first, "COLUMN"))
            {
                throw UnexpectedWord(p.first, T().size());
            }
        }
        return parts;
    }
    const size_t open = Is(i, "CONSTRAINT") && Is(i + 1, "(") ? i + 1 : i;
    if (Is(open, "("))
    {
        const size_t close = CloseParen(open);
        if (close + 1 < end)
        {
            throw UnexpectedWord(close + 1, T().size());
        }
        return Elements(open, close);
    }
    // Informix: ADD CONSTRAINT PRIMARY KEY (...) [CONSTRAINT name].
    if (Is(i, "CONSTRAINT") && Rules(product_).namesFollowConstraints &&
        (!IsName(i + 1) || Is(i + 1, "PRIMARY") || Is(i + 1, "UNIQUE") || IsDistinct(i + 1) ||
         Is(i + 1, "CHECK") || Is(i + 1, "FOREIGN")))
    {
        ++i;
    }
    if (Is(i, "COLUMN"))
    {
        throw UnexpectedWord(i, T().size());
    }
    return {{i, end}};
}

void Schema::Add(const std::string& prmTable, size_t i, bool prmValidate)
{
    const std::vector<std::pair<size_t, size_t>> parts = AddedElements(i);
    for (const auto& p : parts)
    {
        size_t k = p.first;
        if (IsConstraintStart(k))
        {
            Constraint c = TableConstraint(k, p.second, prmTable);
            AddConstraint(c, prmValidate && c.enabled && c.validate);
        }
        else
        {
            ColumnDef def = Column(p.first, p.second, prmTable);
            try
            {
                Exec(db_, "ALTER TABLE " + QuoteIdent(prmTable) + " ADD COLUMN " + def.sqlite);
            }
            catch (const Error& e)
            {
                throw MapSqliteError(product_, e.native, e.what());
            }
            // Inside a transaction the column goes again on rollback, with its values; its
            // constraints' catalogue rows are undone before it, and the objects that enforce them
            // are put aside while the log replays.
            if (ctx_.log)
            {
                ctx_.log('u', "ALTER TABLE " + QuoteIdent(prmTable) + " DROP COLUMN " + QuoteIdent(def.name));
            }
            ConstraintsChanged(); // a check's triggers read every column of the row
            for (const Constraint& c : def.constraints)
            {
                AddConstraint(c, true);
            }
        }
    }
}

// SQL Server: [WITH CHECK] CHECK CONSTRAINT ALL | names, NOCHECK CONSTRAINT ALL | names.
void Schema::CheckConstraints(const std::string& prmTable, bool prmEnable, bool prmValidate, size_t i)
{
    std::vector<Constraint> targets;
    const bool all = Is(i, "ALL");
    if (all)
    {
        targets = Constraints("WHERE table_name = ?1 AND type IN ('R','C')", {prmTable});
        ++i;
    }
    else
    {
        while (IsName(i))
        {
            const std::string name = NameAt(i);
            Constraint c;
            if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(prmTable) ||
                (c.type != 'R' && c.type != 'C'))
            {
                throw NoSuchCheckConstraint(name);
            }
            targets.push_back(c);
            if (Is(i, ","))
            {
                ++i;
            }
        }
    }
    if (i < StatementEnd() || (!all && targets.empty()))
    {
        throw UnexpectedWord(i, T().size());
    }
    for (const Constraint& c : targets)
    {
        if (prmEnable)
        {
            Enable(c, prmValidate);
        }
        else
        {
            Disable(c, false);
        }
    }
}

// What may follow the constraint's name of ALTER TABLE ... DROP | ENABLE | DISABLE CONSTRAINT at i, to
// the end: Oracle [CASCADE] [DROP INDEX]. Answers whether CASCADE was there. KEEP INDEX is not taken:
// the stand-in drops the SQLite index of a key that goes or is disabled.
bool Schema::ConstraintCascade(size_t i) const
{
    bool cascade = false;
    if (product_ == Product::Oracle && Is(i, "CASCADE"))
    {
        cascade = true;
        ++i;
    }
    if (product_ == Product::Oracle && Is(i, "DROP") && Is(i + 1, "INDEX"))
    {
        i += 2;
    }
    if (i < StatementEnd())
    {
        throw UnexpectedWord(i, T().size());
    }
    return cascade;
}

// Oracle: ENABLE | DISABLE [VALIDATE | NOVALIDATE] CONSTRAINT name [CASCADE] [KEEP INDEX | DROP INDEX].
void Schema::EnableDisable(const std::string& prmTable, bool prmEnable, size_t i)
{
    bool validate = prmEnable;
    if (Is(i, "VALIDATE") || Is(i, "NOVALIDATE"))
    {
        validate = Is(i, "VALIDATE");
        ++i;
    }
    Expect(i, "CONSTRAINT");
    const std::string name = NameAt(i);
    const bool cascade = ConstraintCascade(i);
    Constraint c;
    if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(prmTable))
    {
        throw NoSuchConstraintToSwitch(prmEnable, name);
    }
    if (prmEnable)
    {
        Enable(c, validate);
    }
    else
    {
        Disable(c, cascade);
    }
}

// The constraints SET CONSTRAINTS names from i on: FOR table, ALL (prmAll) or a list of names.
std::vector<Constraint> Schema::SetConstraintTargets(size_t& i, bool& prmAll) const
{
    std::vector<Constraint> targets;
    prmAll = false;
    if (Is(i, "FOR"))
    {
        ++i;
        return Constraints("WHERE table_name = ?1", {RequireTable(TableNameAt(i).key)});
    }
    if (Is(i, "ALL"))
    {
        prmAll = true;
        ++i;
        return targets;
    }
    while (IsName(i) && !Is(i, "ENABLED") && !Is(i, "DISABLED") && !Is(i, "FILTERING"))
    {
        const std::string name = NameAt(i);
        Constraint c;
        if (!FindConstraint(name, c))
        {
            throw NoSuchConstraint(product_, name);
        }
        targets.push_back(c);
        if (Is(i, ","))
        {
            ++i;
        }
    }
    return targets;
}

// Informix: SET CONSTRAINTS names | ALL | FOR table ENABLED | DISABLED | FILTERING | IMMEDIATE |
// DEFERRED.
void Schema::SetConstraints()
{
    size_t i = 2;
    bool all = false;
    std::vector<Constraint> targets = SetConstraintTargets(i, all);
    // FILTERING [WITH ERROR | WITHOUT ERROR]: a filtering constraint is kept as such in the catalogue
    // and enforced as an enabled one.
    const bool errorMode =
        Is(i, "FILTERING") && (Is(i + 1, "WITH") || Is(i + 1, "WITHOUT")) && Is(i + 2, "ERROR");
    const size_t end = errorMode ? i + 3 : i + 1;
    if (end < StatementEnd())
    {
        throw SyntaxError(product_, T()[end].text);
    }
    if (Is(i, "IMMEDIATE") || Is(i, "DEFERRED"))
    {
        return; // constraint checking is always immediate here
    }
    if (all)
    {
        targets = Constraints("", {});
    }
    for (const Constraint& c : targets)
    {
        Touch(c.table);
    }
    if (Is(i, "ENABLED") || Is(i, "FILTERING"))
    {
        EnableAll(targets, Is(i, "FILTERING"));
    }
    else if (Is(i, "DISABLED"))
    {
        DisableAll(targets);
    }
    else
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
}

// Enabled and filtering are two modes of an enabled constraint: the statement sets one. Keys go before
// the foreign keys that refer to them.
void Schema::EnableAll(std::vector<Constraint> prmTargets, bool prmFiltering)
{
    std::stable_partition(prmTargets.begin(), prmTargets.end(),
                          [](const Constraint& c) { return c.type == 'P' || c.type == 'U'; });
    for (const Constraint& c : prmTargets)
    {
        Enable(c, true);
        Query(db_, "UPDATE _wq_constraints SET filtering = ?2 WHERE constrid = ?1",
              {std::to_string(c.id), prmFiltering ? "1" : "0"});
    }
}

// Keys go after the constraints that refer to them, read again as those left them.
void Schema::DisableAll(const std::vector<Constraint>& prmTargets)
{
    for (const Constraint& c : prmTargets)
    {
        if (c.type != 'P' && c.type != 'U')
        {
            Disable(c, true);
        }
    }
    for (const Constraint& c : prmTargets)
    {
        if (c.type == 'P' || c.type == 'U')
        {
            Constraint fresh;
            if (FindConstraint(c.name, fresh))
            {
                Disable(fresh, true);
            }
        }
    }
}

// Each of these entry points makes its own Schema, so nothing is carried from one call to the next
// except through the context and the database.
bool ExecuteSchemaStatement(SchemaContext& prmContext, const std::vector<Token>& prmTokens)
{
    Schema schema(prmContext);
    return schema.Run(prmTokens);
}

// Run is not called on this path or in the functions below, so the token pointer stays null: what
// they call must not use T(), Is or NameAt.
void DropEnforcement(SchemaContext& prmContext, const std::vector<std::string>& prmTables)
{
    Schema(prmContext).DropEnforcement(prmTables);
}

void RestoreEnforcement(SchemaContext& prmContext, const std::vector<std::string>& prmTables)
{
    Schema(prmContext).RestoreEnforcement(prmTables);
}

void EnforceTable(SchemaContext& prmContext, const std::string& prmTable)
{
    Schema(prmContext).EnforceTable(prmTable);
}

Error ConstraintFailure(SchemaContext& prmContext, const std::string& prmSqliteMessage,
                        const std::string& prmVerb)
{
    Schema schema(prmContext);
    return schema.Failure(prmSqliteMessage, prmVerb);
}

} // namespace wqstandin
