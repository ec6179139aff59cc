// Constraint enforcement: the session triggers of foreign keys, checks and NOT NULL constraints, the unique
// indexes of keys, validation of the rows when a constraint is enabled, and the errors of broken ones.
#include "standinschema.h"

#include <cstdio>
#include <cstdlib>

namespace wqstandin
{

// Drops the unique indexes that enforce the keys and indexes of the tables, as the catalogue
// records them now, and this session's enforcement triggers.
void Schema::DropEnforcement(const std::vector<std::string>& prmTables)
{
    // The triggers go for the whole session, not just for the named tables. EnforceTable makes
    // them again table by table.
    DropSessionTriggers(db_);
    for (const std::string& table : prmTables)
    {
        // GLOB treats the underscore as a plain character, where LIKE would let it match anything.
        // The pattern follows the names Unenforce uses, _wq_ix and the index id, so other indexes
        // of the table are left alone.
        for (const auto& r :
             Query(db_, "SELECT name FROM pragma_index_list(?1, ?2) WHERE name GLOB '_wq_ix[0-9]*'",
                   {table, PragmaSchema(db_, table)}))
        {
            Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent(r[0]));
        }
    }
}

// Makes them again from what the catalogue records; every session makes its triggers again.
void Schema::RestoreEnforcement(const std::vector<std::string>& prmTables)
{
    // Indexes are rebuilt from their catalogue rows, which DropEnforcement leaves in place. The
    // two calls therefore belong around a change to the tables, with the same list.
    for (const std::string& table : prmTables)
    {
        for (const auto& r : Query(db_, "SELECT idxid FROM _wq_indexes WHERE table_name = ?1", {table}))
        {
            BuildIndex(std::atol(r[0].c_str()));
        }
    }
    // With no tables nothing was rebuilt, so other sessions are not made to renew their triggers.
    if (!prmTables.empty())
    {
        ConstraintsChanged();
    }
}

// Creates this session's triggers that enforce the constraints on a table's rows: its own
// constraints and the foreign keys that refer to it.
void Schema::EnforceTable(const std::string& prmTable)
{
    // A foreign key concerns two tables, so it is looked up from both ends.
    for (const Constraint& c : Constraints("WHERE table_name = ?1 OR ref_table = ?1", {prmTable}))
    {
        for (const EnforcementTrigger& trigger : Triggers(c))
        {
            // Triggers returns the statements for both tables of a foreign key, and this keeps the
            // ones on prmTable. If ORDERS refers to CUSTOMERS, a call for CUSTOMERS makes just the
            // delete and update triggers of the parent side. A table that refers to itself gets
            // all four.
            if (SameStoredName(product_, trigger.table, prmTable))
            {
                Exec(db_, trigger.sql);
            }
        }
    }
}

// ---- enforcement -------------------------------------------------------------------------------
std::string Schema::Pairs(const std::vector<std::string>& a, const std::string& pa,
                          const std::vector<std::string>& b, const std::string& pb, const char* prmJoin) const
{
    // Pairs columns by position: a = (A, B) with prefix p. and b = (X, Y) with prefix NEW. gives
    // p.A = NEW.X and p.B = NEW.Y, joined by prmJoin. Surplus columns of the longer list are
    // ignored, so callers must pass lists of equal length.
    std::vector<std::string> parts;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        parts.push_back(pa + QuoteIdent(a[i]) + " = " + pb + QuoteIdent(b[i]));
    }
    return Join(parts, prmJoin);
}

std::string Schema::CheckRowSource(const std::string& prmTable, const std::string& prmPrefix) const
{
    std::vector<std::string> cols;
    for (const std::string& c : TableColumns(prmTable))
    {
        cols.push_back(prmPrefix + QuoteIdent(c) + " AS " + QuoteIdent(c));
    }
    return "(SELECT " + Join(cols, ", ") + ")";
}

// Triggers and Violated both take the check from here, so new rows and existing rows are tested by
// the same translated expression.
std::string Schema::CheckSql(const Constraint& c) const
{
    return TranslateExpression(Tokenize(c.checkExpr, product_), product_);
}

// The message is a small protocol with Failure: kind C of constraint 12 gives WQ:C:12, which
// Failure splits at the second colon. A kind must therefore hold no colon. ABORT undoes the
// failing statement but leaves the transaction open.
std::string Schema::Raise(const Constraint& c, const char* prmKind) const
{
    return " BEGIN SELECT RAISE(ABORT, 'WQ:" + std::string(prmKind) + ":" + std::to_string(c.id) + "'); END";
}

// Foreign keys, checks and the NOT NULL rules of constraints are enforced by triggers that act only
// while the constraint's catalogue row says enabled. They are temporary triggers of each session,
// made for a table just before the session first writes to it (EnforceTable): creating one
// changes only the session's own small schema, where a trigger in the database would make SQLite
// read its whole schema, which grows with every table. Keys are enforced by unique indexes in the
// database, made and dropped with their state.
std::string Schema::Gate(const Constraint& c) const
{
    // The state is read each time the trigger fires, so enabling or disabling needs no change to
    // triggers already made. If the constraint has been dropped the subquery yields NULL, the
    // condition is not true and a leftover trigger does nothing.
    return " WHEN wq_enforce() AND (SELECT enabled FROM _wq_constraints WHERE constrid = " +
           std::to_string(c.id) + ")";
}

// prmCondition is appended to the WHEN clause of Gate, so it must begin with " AND". The suffix
// must differ between the triggers of one constraint, since IF NOT EXISTS would silently skip a
// second one of the same name. That clause also lets EnforceTable run again for the same table.
Schema::EnforcementTrigger Schema::MakeTrigger(const Constraint& c, const char* prmSuffix,
                                               const std::string& prmTable, const std::string& prmEvent,
                                               const std::string& prmCondition, const char* prmKind) const
{
    return {prmTable, "CREATE TEMP TRIGGER IF NOT EXISTS " +
                          QuoteIdent("_wq_c" + std::to_string(c.id) + "_" + prmSuffix) + " BEFORE " +
                          prmEvent + " ON " + QuoteIdent(PragmaSchema(db_, prmTable)) + "." +
                          QuoteIdent(prmTable) + Gate(c) + prmCondition + Raise(c, prmKind)};
}

std::vector<Schema::EnforcementTrigger> Schema::Triggers(const Constraint& c) const
{
    std::vector<EnforcementTrigger> out;
    const std::string tbl = QuoteIdent(c.table);
    switch (c.type)
    {
    case 'R':
    {
        std::string notNull;
        for (const std::string& col : c.columns)
        {
            // A row with a NULL in one of its foreign key columns is exempt, as SQL's simple match
            // rule has it, so each column must be filled before the parent is looked for.
            notNull += " AND NEW." + QuoteIdent(col) + " IS NOT NULL";
        }
        // True when no parent row has the new values. It guards inserts and updates of the
        // referring table and reports kind R+.
        const std::string missing = " AND NOT EXISTS (SELECT 1 FROM " + QuoteIdent(c.refTable) + " p WHERE " +
                                    Pairs(c.refColumns, "p.", c.columns, "NEW.") + ")";
        std::vector<std::string> qcols, qref;
        for (const std::string& col : c.columns)
        {
            qcols.push_back(QuoteIdent(col));
        }
        for (const std::string& col : c.refColumns)
        {
            qref.push_back(QuoteIdent(col));
        }
        out.push_back(MakeTrigger(c, "ci", c.table, "INSERT", notNull + missing, "R+"));
        out.push_back(MakeTrigger(c, "cu", c.table, "UPDATE OF " + Join(qcols), notNull + missing, "R+"));
        // True when some child row still holds the old key values. It guards the referenced table
        // and reports kind R-.
        const std::string referenced = " AND EXISTS (SELECT 1 FROM " + tbl + " c WHERE " +
                                       Pairs(c.columns, "c.", c.refColumns, "OLD.") + ")";
        std::vector<std::string> changed;
        for (const std::string& col : c.refColumns)
        {
            // UPDATE OF fires when a column is named in SET, even if its value stays the same.
            // This comparison lets such an update through, and IS NOT also gives a plain yes or no
            // for NULLs.
            changed.push_back("NEW." + QuoteIdent(col) + " IS NOT OLD." + QuoteIdent(col));
        }
        out.push_back(MakeTrigger(c, "pd", c.refTable, "DELETE", referenced, "R-"));
        out.push_back(MakeTrigger(c, "pu", c.refTable, "UPDATE OF " + Join(qref),
                                  " AND (" + Join(changed, " OR ") + ")" + referenced, "R-"));
        break;
    }
    case 'C':
    {
        // A check is broken only when it is false, not when it is unknown. For PRICE > 0 a price
        // of -5 gives 0, and NOT 0 raises the error. A NULL price gives NULL, coalesce makes it 1,
        // and the row passes.
        const std::string condition = " AND EXISTS (SELECT 1 FROM " + CheckRowSource(c.table, "NEW.") +
                                      " WHERE NOT coalesce((" + CheckSql(c) + "), 1))";
        out.push_back(MakeTrigger(c, "i", c.table, "INSERT", condition, "C"));
        out.push_back(MakeTrigger(c, "u", c.table, "UPDATE", condition, "C"));
        break;
    }
    case 'N':
    {
        // The constraint must carry its column. With an empty list at(0) throws instead of reading
        // past the end.
        const std::string condition = " AND NEW." + QuoteIdent(c.columns.at(0)) + " IS NULL";
        out.push_back(MakeTrigger(c, "i", c.table, "INSERT", condition, "N"));
        out.push_back(MakeTrigger(c, "u", c.table, "UPDATE", condition, "N"));
        break;
    }
    // These triggers cover just the NULL half of a primary key, because a unique index in SQLite
    // accepts NULLs. Duplicates are caught by the index.
    case 'P':
    {
        std::vector<std::string> nulls;
        for (const std::string& col : c.columns)
        {
            nulls.push_back("NEW." + QuoteIdent(col) + " IS NULL");
        }
        const std::string condition = " AND (" + Join(nulls, " OR ") + ")";
        out.push_back(MakeTrigger(c, "i", c.table, "INSERT", condition, "PN"));
        out.push_back(MakeTrigger(c, "u", c.table, "UPDATE", condition, "PN"));
        break;
    }
    // A unique constraint ends here with no triggers, as its index does all the work.
    default:
        break;
    }
    return out;
}

// A new constraint's triggers are compiled once when it is added, so that a check that SQLite
// cannot read fails the statement that adds it; the triggers themselves are made when needed.
void Schema::CompileTriggers(const Constraint& c) const
{
    if (c.type != 'C')
    {
        return; // the others are written from names the statement has already checked
    }
    const EnforcementTrigger trigger = Triggers(c).front();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, trigger.sql.c_str(), -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
    {
        throw EngineError(rc, "HY000", sqlite3_errmsg(db_));
    }
}

// Every session makes its triggers again before it next writes.
void Schema::ConstraintsChanged() const
{
    // The value is a counter. Raising it is what marks triggers made under the old value as out of
    // date.
    Exec(db_, "UPDATE _wq_meta SET value = value + 1 WHERE key = 'enforcement'");
}

// Foreign keys and NOT NULL constraints need nothing here: their triggers come from EnforceTable,
// and Gate lets them act once the catalogue row says enabled. A key needs its index at once, found
// through the catalogue row that carries the constraint's name.
void Schema::Enforce(const Constraint& c)
{
    CompileTriggers(c);
    if (c.type == 'P' || c.type == 'U')
    {
        for (const auto& r : Query(db_, "SELECT idxid FROM _wq_indexes WHERE constraint_name = ?1", {c.name}))
        {
            BuildIndex(std::atol(r[0].c_str()));
        }
    }
}

// Drops the physical index but keeps its row in _wq_indexes, from which Enforce builds it again.
// For other types the stored enabled flag, read by Gate, is what stops enforcement.
void Schema::Unenforce(const Constraint& c)
{
    if (c.type == 'P' || c.type == 'U')
    {
        for (const auto& r : Query(db_, "SELECT idxid FROM _wq_indexes WHERE constraint_name = ?1", {c.name}))
        {
            Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + r[0]));
        }
    }
}

// A row that breaks the constraint, as a yes/no.
bool Schema::Violated(const Constraint& c) const
{
    // Each query stops at the first offending row, since the answer is just yes or no. The
    // conditions mirror those in Triggers, with stored rows in place of NEW, and the two must be
    // changed together.
    const std::string tbl = QuoteIdent(c.table);
    std::string sql;
    switch (c.type)
    {
    case 'R':
    {
        std::string notNull;
        for (const std::string& col : c.columns)
        {
            // The condition ends in AND because NOT EXISTS always follows it.
            notNull += "c." + QuoteIdent(col) + " IS NOT NULL AND ";
        }
        sql = "SELECT 1 FROM " + tbl + " c WHERE " + notNull + "NOT EXISTS (SELECT 1 FROM " +
              QuoteIdent(c.refTable) + " p WHERE " + Pairs(c.refColumns, "p.", c.columns, "c.") + ") LIMIT 1";
        break;
    }
    case 'C':
        sql = "SELECT 1 FROM " + tbl + " WHERE NOT coalesce((" + CheckSql(c) + "), 1) LIMIT 1";
        break;
    case 'N':
        sql = "SELECT 1 FROM " + tbl + " WHERE " + QuoteIdent(c.columns.at(0)) + " IS NULL LIMIT 1";
        break;
    default:
    {
        std::vector<std::string> qcols, nulls;
        for (const std::string& col : c.columns)
        {
            qcols.push_back(QuoteIdent(col));
            nulls.push_back(QuoteIdent(col) + " IS NULL");
        }
        // Two faults can break a key, so duplicates are looked for first. The NULL test is left to
        // the query below and applies to primary keys.
        if (!Query(db_, "SELECT 1 FROM " + tbl + " GROUP BY " + Join(qcols) + " HAVING count(*) > 1 LIMIT 1")
                 .empty())
        {
            return true;
        }
        if (c.type == 'P')
        {
            sql = "SELECT 1 FROM " + tbl + " WHERE " + Join(nulls, " OR ") + " LIMIT 1";
        }
    }
    }
    try
    {
        // The query is run inside the try because a check expression can fail on stored values.
        // The caller then sees the product's error instead of SQLite's.
        return !sql.empty() && !Query(db_, sql).empty();
    }
    catch (const Error& e)
    {
        throw MapSqliteError(product_, e.native, e.what());
    }
}

Error Schema::ValidationError(const Constraint& c) const
{
    return ValidationFailed(Words(), c);
}

void Schema::Validate(const Constraint& c) const
{
    if (Violated(c))
    {
        throw ValidationError(c);
    }
}

// ---- constraint state --------------------------------------------------------------------------
void Schema::Disable(Constraint c, bool prmCascade)
{
    // Foreign keys that rely on the key are dealt with before the key itself. Where the product
    // insists on enabled keys, they stop the call unless prmCascade is set. Otherwise they are
    // disabled too, even when the key is already off.
    if (c.type == 'P' || c.type == 'U')
    {
        const auto dependents =
            Constraints("WHERE type = 'R' AND ref_constraint = ?1 AND enabled = 1", {c.name});
        if (!dependents.empty() && Rules(product_).keysOfEnabledForeignKeys && !prmCascade)
        {
            throw DependenciesExist(Words(), c.name);
        }
        for (const Constraint& d : dependents)
        {
            // A foreign key has no dependents of its own, so this goes one level deep.
            Disable(d, true);
        }
    }
    if (!c.enabled)
    {
        return;
    }
    Unenforce(c);
    c.enabled = false;
    c.trusted = false; // rows may now break it unseen
    // c is a copy of the caller's constraint, so the new state is visible through the catalogue
    // and not in the caller's object.
    Store(c);
}

void Schema::Enable(Constraint c, bool prmValidate)
{
    if (c.enabled && (c.trusted || !prmValidate))
    {
        return;
    }
    if (c.type == 'R' && Rules(product_).keysOfEnabledForeignKeys)
    {
        Constraint key;
        if (!FindConstraint(c.refConstraint, key) || !key.enabled)
        {
            throw NoMatchingKey(Words(), c);
        }
    }
    if (prmValidate || c.type == 'P' || c.type == 'U')
    {
        Validate(c);
    }
    const bool wasEnabled = c.enabled;
    c.enabled = true;
    // Rows that replication agents write are not checked, so the product never trusts such a one.
    c.trusted = (prmValidate || c.type == 'P' || c.type == 'U' || c.type == 'N') && !c.notForReplication;
    Store(c);
    if (!wasEnabled)
    {
        Enforce(c);
    }
}

// ---- naming ------------------------------------------------------------------------------------
std::string Schema::DefaultName(const Constraint& c, long prmId, long prmTabid) const
{
    char buf[200];
    switch (Rules(product_).defaultNames)
    {
    case ConstraintNaming::SystemNumbered:
        std::snprintf(buf, sizeof buf, "SYS_C%06ld", prmId);
        return buf;
    case ConstraintNaming::TableAndId:
    {
        const char letter = static_cast<char>(std::tolower(c.type == 'P' ? 'u' : c.type));
        std::snprintf(buf, sizeof buf, "%c%ld_%ld", letter, prmTabid, prmId);
        return buf;
    }
    case ConstraintNaming::Hashed:
        break;
    }
    const char* prefix = c.type == 'P' ? "PK" : c.type == 'U' ? "UQ" : c.type == 'R' ? "FK" : "CK";
    // The table's own name, without the schema a table outside dbo has in the engine's name.
    std::string table = c.table;
    const auto schema =
        Query(db_,
              "SELECT s.name FROM _wq_tables t JOIN _wq_schemas s ON s.schema_id = t.schema_id "
              "WHERE t.name = ?1 AND t.schema_id <> 1",
              {c.table});
    if (!schema.empty())
    {
        table = c.table.substr(schema[0][0].size() + 1);
    }
    std::string middle = "__" + table;
    if ((c.type == 'R' || c.type == 'C') && !c.columns.empty())
    {
        middle += "__" + c.columns[0];
    }
    std::snprintf(buf, sizeof buf, "__%08lX",
                  static_cast<unsigned long>(prmId * 2654435761UL) & 0xFFFFFFFFUL);
    return prefix + middle + buf;
}

// Records a new constraint and, when it is enabled, validates and enforces it.
void Schema::AddConstraint(Constraint c, bool prmValidate)
{
    if (!c.name.empty())
    {
        Constraint existing;
        if (FindConstraint(c.name, existing))
        {
            throw ConstraintNameInUse(product_, c.name);
        }
    }
    RequireColumns(c.table, c.columns);
    if (c.type == 'R')
    {
        c.refTable = RequireTable(c.refTable);
        Constraint key;
        bool found = false;
        for (const Constraint& k : Constraints("WHERE table_name = ?1 AND type IN ('P','U')", {c.refTable}))
        {
            if ((c.refColumns.empty() && k.type == 'P') || SameColumns(k.columns, c.refColumns))
            {
                key = k;
                found = true;
                break;
            }
        }
        if (!found || key.columns.size() != c.columns.size())
        {
            throw NoMatchingKey(Words(), c);
        }
        c.refColumns = key.columns;
        c.refConstraint = key.name;
    }
    Query(db_,
          "INSERT INTO _wq_constraints(name, table_name, type, columns, ref_table, ref_columns, "
          "ref_constraint, "
          "check_expr, enabled, trusted, not_for_replication) VALUES(NULLIF(?1, ''), ?2, ?3, ?4, NULLIF(?5, "
          "''), NULLIF(?6, ''), NULLIF(?7, ''), NULLIF(?8, ''), 0, 0, ?9)",
          {c.name, c.table, std::string(1, c.type), Join(c.columns), c.refTable, Join(c.refColumns),
           c.refConstraint, c.checkExpr, c.notForReplication ? "1" : "0"});
    c.id = static_cast<long>(sqlite3_last_insert_rowid(db_));
    if (c.name.empty())
    {
        c.name = DefaultName(c, c.id, TabId(c.table));
        Query(db_, "UPDATE _wq_constraints SET name = ?1 WHERE constrid = ?2",
              {c.name, std::to_string(c.id)});
    }
    if ((c.type == 'P' || c.type == 'U') && !AdoptIndex(c))
    {
        // The key's index carries the constraint's name (Informix: a generated name with a blank first).
        const std::string indexName = product_ == Product::Informix
                                          ? " " + std::to_string(TabId(c.table)) + "_" + std::to_string(c.id)
                                          : c.name;
        const bool clustered =
            Rules(product_).clusteredIndexes && (c.clustered || (c.type == 'P' && !c.nonclustered));
        const long idx =
            RecordIndex(indexName, c.table, c.columns, c.descending, true, clustered, c.name, "", "");
        (void)idx;
    }
    const bool enable = c.enabled;
    c.enabled = false;
    c.trusted = false;
    ConstraintsChanged();
    if (enable)
    {
        Enable(c, prmValidate);
    }
    else
    {
        Store(c);
    }
}

void Schema::DropConstraint(const Constraint& c, bool prmCascade)
{
    if (c.type == 'P' || c.type == 'U')
    {
        const auto dependents = Constraints("WHERE type = 'R' AND ref_constraint = ?1", {c.name});
        if (!dependents.empty())
        {
            if (!Rules(product_).dropCascadesToForeignKeys && !prmCascade)
            {
                throw KeyReferenced(product_, c, dependents[0]);
            }
            for (const Constraint& d : dependents)
            {
                DropConstraint(d);
            }
        }
    }
    Unenforce(c);
    ReleaseAdoptedIndexes(c);
    Query(db_,
          "DELETE FROM _wq_index_columns WHERE idxid IN (SELECT idxid FROM _wq_indexes WHERE "
          "constraint_name = ?1)",
          {c.name});
    Query(db_, "DELETE FROM _wq_indexes WHERE constraint_name = ?1", {c.name});
    Query(db_, "DELETE FROM _wq_constraints WHERE constrid = ?1", {std::to_string(c.id)});
    ConstraintsChanged();
}

Error Schema::Failure(const std::string& prmMessage, const std::string& prmVerb)
{
    // Trigger tags: WQ:<kind>:<constraint id>.
    if (prmMessage.rfind("WQ:", 0) == 0)
    {
        const size_t colon = prmMessage.find(':', 3);
        const std::string kind = prmMessage.substr(3, colon - 3);
        const auto found = Constraints("WHERE constrid = ?1", {prmMessage.substr(colon + 1)});
        if (!found.empty())
        {
            return Violation(found[0], kind, prmVerb);
        }
    }
    // SQLite's own: "UNIQUE constraint failed: T.a, T.b" and "NOT NULL constraint failed: T.c".
    const size_t colon = prmMessage.find(": ");
    std::string table;
    std::vector<std::string> cols;
    if (colon != std::string::npos)
    {
        for (const std::string& item : Split(prmMessage.substr(colon + 2)))
        {
            std::string x = item;
            while (!x.empty() && x[0] == ' ')
            {
                x.erase(0, 1);
            }
            const size_t dot = x.find('.');
            table = x.substr(0, dot);
            cols.push_back(dot == std::string::npos ? x : x.substr(dot + 1));
        }
    }
    if (prmMessage.rfind("NOT NULL", 0) == 0 && !cols.empty())
    {
        Constraint c;
        c.type = 'N';
        c.table = table;
        c.columns = cols;
        return Violation(c, "N", prmVerb);
    }
    for (const auto& r :
         Query(db_,
               "SELECT idxid, name, ifnull(constraint_name, '') FROM _wq_indexes WHERE table_name = ?1 "
               "AND (is_unique = 1 OR constraint_name IS NOT NULL)",
               {table}))
    {
        std::vector<std::string> ixCols;
        for (const auto& c : Query(
                 db_, "SELECT column_name FROM _wq_index_columns WHERE idxid = ?1 ORDER BY position", {r[0]}))
        {
            ixCols.push_back(c[0]);
        }
        if (!SameColumns(ixCols, cols))
        {
            continue;
        }
        Constraint key;
        if (!r[2].empty() && FindConstraint(r[2], key))
        {
            return Violation(key, "U", prmVerb);
        }
        return UniqueIndexViolated(Words(), table, r[1]);
    }
    return MapSqliteError(product_, SQLITE_CONSTRAINT, prmMessage);
}

Error Schema::Violation(const Constraint& c, const std::string& prmKind, const std::string& prmVerb) const
{
    return ConstraintViolated(Words(), c, prmKind, prmVerb);
}

void DropSessionTriggers(sqlite3* prmDb)
{
    // The pattern matches the names MakeTrigger gives, and other temporary triggers of the session
    // are left alone.
    for (const auto& r : Query(prmDb, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND "
                                      "name GLOB '_wq_c[0-9]*'"))
    {
        Exec(prmDb, "DROP TRIGGER IF EXISTS temp." + QuoteIdent(r[0]));
    }
}

} // namespace wqstandin
