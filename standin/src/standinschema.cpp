// Schema statements: tables, constraints and indexes with their enabled state, as each product words them.
#include "standinparser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace wqstandin
{

namespace
{

using Tokens = std::vector<Token>;

struct Constraint
{
    long id = 0;
    std::string name;
    char type = 'C'; // P primary key, U unique, C check, R foreign key, N not null
    std::vector<std::string> columns;
    std::string table;
    std::string refTable;
    std::vector<std::string> refColumns;
    std::string refConstraint;
    std::string checkExpr; // as the product wrote it
    bool enabled = true;
    bool trusted = true;
    bool clustered = false;
    bool nonclustered = false;
};

std::string Join(const std::vector<std::string>& prmItems, const char* prmSep = ",")
{
    std::string out;
    for (size_t i = 0; i < prmItems.size(); ++i)
    {
        out += (i ? prmSep : "") + prmItems[i];
    }
    return out;
}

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

class Schema
{
public:
    explicit Schema(SchemaContext& prmContext)
        : ctx_(prmContext), db_(prmContext.db), product_(prmContext.product)
    {
    }

    bool Run(const Tokens& t)
    {
        t_ = &t;
        if (t.empty())
        {
            return false;
        }
        if (Is(0, "CREATE") && Is(1, "TABLE"))
        {
            return CreateTable(2), true;
        }
        if (Is(0, "CREATE") &&
            (Is(1, "INDEX") || Is(1, "UNIQUE") || Is(1, "CLUSTERED") || Is(1, "NONCLUSTERED")))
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
        return false;
    }

    // Drops the unique indexes that enforce the keys and indexes of the tables, as the catalogue
    // records them now, and this session's enforcement triggers.
    void DropEnforcement(const std::vector<std::string>& prmTables)
    {
        DropSessionTriggers(db_);
        for (const std::string& table : prmTables)
        {
            for (const auto& r :
                 Query(db_, "SELECT name FROM pragma_index_list(?1) WHERE name GLOB '_wq_ix[0-9]*'", {table}))
            {
                Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent(r[0]));
            }
        }
    }

    // Makes them again from what the catalogue records; every session makes its triggers again.
    void RestoreEnforcement(const std::vector<std::string>& prmTables)
    {
        for (const std::string& table : prmTables)
        {
            for (const auto& r : Query(db_, "SELECT idxid FROM _wq_indexes WHERE table_name = ?1", {table}))
            {
                BuildIndex(std::atol(r[0].c_str()));
            }
        }
        if (!prmTables.empty())
        {
            ConstraintsChanged();
        }
    }

    // Creates this session's triggers that enforce the constraints on a table's rows: its own
    // constraints and the foreign keys that refer to it.
    void EnforceTable(const std::string& prmTable)
    {
        for (const Constraint& c : Constraints("WHERE table_name = ?1 OR ref_table = ?1", {prmTable}))
        {
            for (const EnforcementTrigger& trigger : Triggers(c))
            {
                if (SameStoredName(product_, trigger.table, prmTable))
                {
                    Exec(db_, trigger.sql);
                }
            }
        }
    }

private:
    SchemaContext& ctx_;
    sqlite3* db_;
    Product product_;
    const Tokens* t_ = nullptr;

    const Tokens& T() const { return *t_; }
    bool Is(size_t i, const char* w) const { return i < T().size() && T()[i].Is(w); }
    bool IsName(size_t i) const
    {
        return i < T().size() && (T()[i].kind == TokenKind::Word || T()[i].kind == TokenKind::Quoted);
    }
    std::string NameAt(size_t& i) const
    {
        if (!IsName(i))
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        std::string name = StoredName(product_, T()[i++]);
        // owner.name: the stand-in has one schema, the owner is dropped.
        if (Is(i, ".") && IsName(i + 1))
        {
            i += 1;
            name = StoredName(product_, T()[i++]);
        }
        return name;
    }
    void Expect(size_t& i, const char* w) const
    {
        if (!Is(i, w))
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        ++i;
    }
    size_t CloseParen(size_t prmOpen) const
    {
        int depth = 0;
        for (size_t i = prmOpen; i < T().size(); ++i)
        {
            if (T()[i].Is("("))
            {
                ++depth;
            }
            else if (T()[i].Is(")") && --depth == 0)
            {
                return i;
            }
        }
        throw SyntaxError(product_, "(");
    }
    // (a, b DESC, c): names, with the DESC flag when asked for.
    std::vector<std::string> ColumnList(size_t& i, std::vector<bool>* prmDescending = nullptr) const
    {
        Expect(i, "(");
        std::vector<std::string> cols;
        while (!Is(i, ")"))
        {
            cols.push_back(NameAt(i));
            bool desc = false;
            if (Is(i, "ASC"))
            {
                ++i;
            }
            else if (Is(i, "DESC"))
            {
                desc = true;
                ++i;
            }
            if (prmDescending)
            {
                prmDescending->push_back(desc);
            }
            if (Is(i, ","))
            {
                ++i;
            }
            else if (!Is(i, ")"))
            {
                throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
            }
        }
        ++i;
        return cols;
    }

    // ---- metadata ----------------------------------------------------------------------------------

    std::string TableName(const std::string& prmName) const
    {
        const auto rows = Query(db_, "SELECT name FROM _wq_tables WHERE name = ?1", {prmName});
        return rows.empty() ? std::string() : rows[0][0];
    }

    std::string RequireTable(const std::string& prmName) const
    {
        const std::string name = TableName(prmName);
        if (name.empty())
        {
            throw NoSuchTable(product_, prmName);
        }
        return name;
    }

    std::vector<std::string> TableColumns(const std::string& prmTable) const
    {
        std::vector<std::string> cols;
        for (const auto& row : Query(db_, "SELECT name FROM pragma_table_info(?1)", {prmTable}))
        {
            cols.push_back(row[0]);
        }
        return cols;
    }

    // Columns named in a definition exist, by the product's rule for names.
    void RequireColumns(const std::string& prmTable, const std::vector<std::string>& prmColumns) const
    {
        const std::vector<std::string> tableCols = TableColumns(prmTable);
        for (const std::string& col : prmColumns)
        {
            if (std::none_of(tableCols.begin(), tableCols.end(),
                             [&](const std::string& x) { return SameStoredName(product_, x, col); }))
            {
                throw MapSqliteError(product_, SQLITE_ERROR, "no such column: " + col);
            }
        }
    }

    static Constraint FromRow(const std::vector<std::string>& r)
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
        return c;
    }

    static const char* ConstraintColumns()
    {
        return "SELECT constrid, name, table_name, type, columns, ifnull(ref_table,''), "
               "ifnull(ref_columns,''), "
               "ifnull(ref_constraint,''), ifnull(check_expr,''), enabled, trusted FROM _wq_constraints ";
    }

    std::vector<Constraint> Constraints(const std::string& prmWhere,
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

    bool FindConstraint(const std::string& prmName, Constraint& prmOut) const
    {
        const auto found = Constraints("WHERE name = ?1", {prmName});
        if (found.empty())
        {
            return false;
        }
        prmOut = found[0];
        return true;
    }

    void Store(const Constraint& c)
    {
        Touch(c.table);
        Query(db_, "UPDATE _wq_constraints SET enabled = ?2, trusted = ?3, filtering = 0 WHERE constrid = ?1",
              {std::to_string(c.id), c.enabled ? "1" : "0", c.trusted ? "1" : "0"});
    }

    // A table whose definition or constraint state the statement changes: the statement needs its lock.
    void Touch(const std::string& prmTable) const
    {
        if (ctx_.touched && !prmTable.empty())
        {
            ctx_.touched->push_back(prmTable);
        }
    }

    std::string Owner() const { return ToUpper(ctx_.user.empty() ? std::string("WQ") : ctx_.user); }

    std::string Qualified(const std::string& prmName) const
    {
        switch (product_)
        {
        case Product::Oracle:
            return Owner() + "." + ToUpper(prmName);
        case Product::Informix:
            return "informix." + ToLower(prmName);
        default:
            return prmName;
        }
    }

    // ---- enforcement -------------------------------------------------------------------------------

    std::string Pairs(const std::vector<std::string>& a, const std::string& pa,
                      const std::vector<std::string>& b, const std::string& pb,
                      const char* prmJoin = " AND ") const
    {
        std::vector<std::string> parts;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        {
            parts.push_back(pa + QuoteIdent(a[i]) + " = " + pb + QuoteIdent(b[i]));
        }
        return Join(parts, prmJoin);
    }

    std::string CheckRowSource(const std::string& prmTable, const std::string& prmPrefix) const
    {
        std::vector<std::string> cols;
        for (const std::string& c : TableColumns(prmTable))
        {
            cols.push_back(prmPrefix + QuoteIdent(c) + " AS " + QuoteIdent(c));
        }
        return "(SELECT " + Join(cols, ", ") + ")";
    }

    std::string CheckSql(const Constraint& c) const
    {
        return TranslateExpression(Tokenize(c.checkExpr, product_), product_);
    }

    std::string Raise(const Constraint& c, const char* prmKind) const
    {
        return " BEGIN SELECT RAISE(ABORT, 'WQ:" + std::string(prmKind) + ":" + std::to_string(c.id) +
               "'); END";
    }

    // Foreign keys, checks and the NOT NULL rules of constraints are enforced by triggers that act only
    // while the constraint's catalogue row says enabled. They are temporary triggers of each session,
    // made for a table just before the session first writes to it (EnforceTable): creating one
    // changes only the session's own small schema, where a trigger in the database would make SQLite
    // read its whole schema, which grows with every table. Keys are enforced by unique indexes in the
    // database, made and dropped with their state.
    std::string Gate(const Constraint& c) const
    {
        return " WHEN wq_enforce() AND (SELECT enabled FROM _wq_constraints WHERE constrid = " +
               std::to_string(c.id) + ")";
    }

    struct EnforcementTrigger
    {
        std::string table; // the table whose writes fire it
        std::string sql;
    };

    EnforcementTrigger MakeTrigger(const Constraint& c, const char* prmSuffix, const std::string& prmTable,
                                   const std::string& prmEvent, const std::string& prmCondition,
                                   const char* prmKind) const
    {
        return {prmTable, "CREATE TEMP TRIGGER IF NOT EXISTS " +
                              QuoteIdent("_wq_c" + std::to_string(c.id) + "_" + prmSuffix) + " BEFORE " +
                              prmEvent + " ON main." + QuoteIdent(prmTable) + Gate(c) + prmCondition +
                              Raise(c, prmKind)};
    }

    std::vector<EnforcementTrigger> Triggers(const Constraint& c) const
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
                notNull += " AND NEW." + QuoteIdent(col) + " IS NOT NULL";
            }
            const std::string missing = " AND NOT EXISTS (SELECT 1 FROM " + QuoteIdent(c.refTable) +
                                        " p WHERE " + Pairs(c.refColumns, "p.", c.columns, "NEW.") + ")";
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
            const std::string referenced = " AND EXISTS (SELECT 1 FROM " + tbl + " c WHERE " +
                                           Pairs(c.columns, "c.", c.refColumns, "OLD.") + ")";
            std::vector<std::string> changed;
            for (const std::string& col : c.refColumns)
            {
                changed.push_back("NEW." + QuoteIdent(col) + " IS NOT OLD." + QuoteIdent(col));
            }
            out.push_back(MakeTrigger(c, "pd", c.refTable, "DELETE", referenced, "R-"));
            out.push_back(MakeTrigger(c, "pu", c.refTable, "UPDATE OF " + Join(qref),
                                      " AND (" + Join(changed, " OR ") + ")" + referenced, "R-"));
            break;
        }
        case 'C':
        {
            const std::string condition = " AND EXISTS (SELECT 1 FROM " + CheckRowSource(c.table, "NEW.") +
                                          " WHERE NOT coalesce((" + CheckSql(c) + "), 1))";
            out.push_back(MakeTrigger(c, "i", c.table, "INSERT", condition, "C"));
            out.push_back(MakeTrigger(c, "u", c.table, "UPDATE", condition, "C"));
            break;
        }
        case 'N':
        {
            const std::string condition = " AND NEW." + QuoteIdent(c.columns.at(0)) + " IS NULL";
            out.push_back(MakeTrigger(c, "i", c.table, "INSERT", condition, "N"));
            out.push_back(MakeTrigger(c, "u", c.table, "UPDATE", condition, "N"));
            break;
        }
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
        default:
            break;
        }
        return out;
    }

    // A new constraint's triggers are compiled once when it is added, so that a check that SQLite
    // cannot read fails the statement that adds it; the triggers themselves are made when needed.
    void CompileTriggers(const Constraint& c) const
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
            throw Error(rc, "HY000", sqlite3_errmsg(db_));
        }
    }

    // Every session makes its triggers again before it next writes.
    void ConstraintsChanged() const
    {
        Exec(db_, "UPDATE _wq_meta SET value = value + 1 WHERE key = 'enforcement'");
    }

    void Enforce(const Constraint& c)
    {
        CompileTriggers(c);
        if (c.type == 'P' || c.type == 'U')
        {
            for (const auto& r :
                 Query(db_, "SELECT idxid FROM _wq_indexes WHERE constraint_name = ?1", {c.name}))
            {
                BuildIndex(std::atol(r[0].c_str()));
            }
        }
    }

    void Unenforce(const Constraint& c)
    {
        if (c.type == 'P' || c.type == 'U')
        {
            for (const auto& r :
                 Query(db_, "SELECT idxid FROM _wq_indexes WHERE constraint_name = ?1", {c.name}))
            {
                Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + r[0]));
            }
        }
    }

    // A row that breaks the constraint, as a yes/no.
    bool Violated(const Constraint& c) const
    {
        const std::string tbl = QuoteIdent(c.table);
        std::string sql;
        switch (c.type)
        {
        case 'R':
        {
            std::string notNull;
            for (const std::string& col : c.columns)
            {
                notNull += "c." + QuoteIdent(col) + " IS NOT NULL AND ";
            }
            sql = "SELECT 1 FROM " + tbl + " c WHERE " + notNull + "NOT EXISTS (SELECT 1 FROM " +
                  QuoteIdent(c.refTable) + " p WHERE " + Pairs(c.refColumns, "p.", c.columns, "c.") +
                  ") LIMIT 1";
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
            if (!Query(db_,
                       "SELECT 1 FROM " + tbl + " GROUP BY " + Join(qcols) + " HAVING count(*) > 1 LIMIT 1")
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
            return !sql.empty() && !Query(db_, sql).empty();
        }
        catch (const Error& e)
        {
            throw MapSqliteError(product_, e.native, e.what());
        }
    }

    Error ValidationError(const Constraint& c) const
    {
        switch (product_)
        {
        case Product::Oracle:
        {
            const std::string q = "(" + Qualified(c.name) + ")";
            switch (c.type)
            {
            case 'R':
                return Error(2298, "23000", "ORA-02298: cannot validate " + q + " - parent keys not found");
            case 'P':
                return Error(2437, "23000", "ORA-02437: cannot validate " + q + " - primary key violated");
            case 'U':
                return Error(2299, "23000", "ORA-02299: cannot validate " + q + " - duplicate keys found");
            default:
                return Error(2293, "23000",
                             "ORA-02293: cannot validate " + q + " - check constraint violated");
            }
        }
        case Product::Informix:
            return Error(-971, "23000", "Integrity violations detected.");
        case Product::SqlServer:
            break;
        }
        if (c.type == 'P' || c.type == 'U')
        {
            return Error(
                1505, "23000",
                "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the "
                "object name 'dbo." +
                    c.table + "' and the index name '" + c.name + "'.");
        }
        const bool fk = c.type == 'R';
        return Error(547, "23000",
                     std::string("The ALTER TABLE statement conflicted with the ") +
                         (fk ? "FOREIGN KEY" : "CHECK") + " constraint \"" + c.name +
                         "\". The conflict occurred in database \"" + ctx_.database + "\", table \"dbo." +
                         (fk ? c.refTable : c.table) + "\"" +
                         (fk && !c.refColumns.empty() ? ", column '" + c.refColumns[0] + "'" : "") + ".");
    }

    void Validate(const Constraint& c) const
    {
        if (Violated(c))
        {
            throw ValidationError(c);
        }
    }

    // ---- constraint state --------------------------------------------------------------------------

    void Disable(Constraint c, bool prmCascade)
    {
        if (c.type == 'P' || c.type == 'U')
        {
            const auto dependents =
                Constraints("WHERE type = 'R' AND ref_constraint = ?1 AND enabled = 1", {c.name});
            if (!dependents.empty() && product_ == Product::Oracle && !prmCascade)
            {
                throw Error(2297, "HY000",
                            "ORA-02297: cannot disable constraint (" + Qualified(c.name) +
                                ") - dependencies exist");
            }
            for (const Constraint& d : dependents)
            {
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
        Store(c);
    }

    void Enable(Constraint c, bool prmValidate)
    {
        if (c.enabled && (c.trusted || !prmValidate))
        {
            return;
        }
        if (c.type == 'R' && product_ == Product::Oracle)
        {
            Constraint key;
            if (!FindConstraint(c.refConstraint, key) || !key.enabled)
            {
                throw Error(2270, "HY000",
                            "ORA-02270: no matching unique or primary key for this column-list");
            }
        }
        if (prmValidate || c.type == 'P' || c.type == 'U')
        {
            Validate(c);
        }
        const bool wasEnabled = c.enabled;
        c.enabled = true;
        c.trusted = prmValidate || c.type == 'P' || c.type == 'U' || c.type == 'N';
        Store(c);
        if (!wasEnabled)
        {
            Enforce(c);
        }
    }

    // ---- naming ------------------------------------------------------------------------------------

    std::string DefaultName(const Constraint& c, long prmId, long prmTabid) const
    {
        char buf[200];
        switch (product_)
        {
        case Product::Oracle:
            std::snprintf(buf, sizeof buf, "SYS_C%06ld", prmId);
            return buf;
        case Product::Informix:
        {
            const char letter = static_cast<char>(std::tolower(c.type == 'P' ? 'u' : c.type));
            std::snprintf(buf, sizeof buf, "%c%ld_%ld", letter, prmTabid, prmId);
            return buf;
        }
        case Product::SqlServer:
            break;
        }
        const char* prefix = c.type == 'P' ? "PK" : c.type == 'U' ? "UQ" : c.type == 'R' ? "FK" : "CK";
        std::string middle = "__" + c.table;
        if ((c.type == 'R' || c.type == 'C') && !c.columns.empty())
        {
            middle += "__" + c.columns[0];
        }
        std::snprintf(buf, sizeof buf, "__%08lX",
                      static_cast<unsigned long>(prmId * 2654435761UL) & 0xFFFFFFFFUL);
        return prefix + middle + buf;
    }

    long TabId(const std::string& prmTable) const
    {
        const auto rows = Query(db_, "SELECT tabid FROM _wq_tables WHERE name = ?1", {prmTable});
        return rows.empty() ? 0 : std::atol(rows[0][0].c_str());
    }

    // Records a new constraint and, when it is enabled, validates and enforces it.
    void AddConstraint(Constraint c, bool prmValidate)
    {
        if (!c.name.empty())
        {
            Constraint existing;
            if (FindConstraint(c.name, existing))
            {
                if (product_ == Product::Oracle)
                {
                    throw Error(2264, "42S01", "ORA-02264: name already used by an existing constraint");
                }
                throw NameInUse(product_, c.name);
            }
        }
        RequireColumns(c.table, c.columns);
        if (c.type == 'R')
        {
            c.refTable = RequireTable(c.refTable);
            Constraint key;
            bool found = false;
            for (const Constraint& k :
                 Constraints("WHERE table_name = ?1 AND type IN ('P','U')", {c.refTable}))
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
                switch (product_)
                {
                case Product::Oracle:
                    throw Error(2270, "HY000",
                                "ORA-02270: no matching unique or primary key for this column-list");
                case Product::Informix:
                    throw Error(-297, "HY000",
                                "Cannot find unique constraint or primary key on referenced table (" +
                                    ToLower(c.refTable) + ").");
                case Product::SqlServer:
                    throw Error(
                        1776, "HY000",
                        "There are no primary or candidate keys in the referenced table 'dbo." + c.refTable +
                            "' that match the referencing column list in the foreign key '" + c.name + "'.");
                }
            }
            c.refColumns = key.columns;
            c.refConstraint = key.name;
        }
        Query(db_,
              "INSERT INTO _wq_constraints(name, table_name, type, columns, ref_table, ref_columns, "
              "ref_constraint, "
              "check_expr, enabled, trusted) VALUES(NULLIF(?1, ''), ?2, ?3, ?4, NULLIF(?5, ''), NULLIF(?6, "
              "''), "
              "NULLIF(?7, ''), NULLIF(?8, ''), 0, 0)",
              {c.name, c.table, std::string(1, c.type), Join(c.columns), c.refTable, Join(c.refColumns),
               c.refConstraint, c.checkExpr});
        c.id = static_cast<long>(sqlite3_last_insert_rowid(db_));
        if (c.name.empty())
        {
            c.name = DefaultName(c, c.id, TabId(c.table));
            Query(db_, "UPDATE _wq_constraints SET name = ?1 WHERE constrid = ?2",
                  {c.name, std::to_string(c.id)});
        }
        if (c.type == 'P' || c.type == 'U')
        {
            // The key's index carries the constraint's name (Informix: a generated name with a blank first).
            const std::string indexName =
                product_ == Product::Informix
                    ? " " + std::to_string(TabId(c.table)) + "_" + std::to_string(c.id)
                    : c.name;
            const bool clustered =
                product_ == Product::SqlServer && (c.clustered || (c.type == 'P' && !c.nonclustered));
            const long idx = RecordIndex(indexName, c.table, c.columns, {}, true, clustered, c.name, "", "");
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

    void DropConstraint(const Constraint& c)
    {
        if (c.type == 'P' || c.type == 'U')
        {
            const auto dependents = Constraints("WHERE type = 'R' AND ref_constraint = ?1", {c.name});
            if (!dependents.empty())
            {
                if (product_ == Product::Oracle)
                {
                    throw Error(2273, "HY000",
                                "ORA-02273: this unique/primary key is referenced by some foreign keys");
                }
                if (product_ == Product::SqlServer)
                {
                    throw Error(3725, "HY000",
                                "The constraint '" + c.name + "' is being referenced by table '" +
                                    dependents[0].table + "', foreign key constraint '" + dependents[0].name +
                                    "'.");
                }
                for (const Constraint& d : dependents)
                {
                    DropConstraint(d);
                }
            }
        }
        Unenforce(c);
        Query(db_,
              "DELETE FROM _wq_index_columns WHERE idxid IN (SELECT idxid FROM _wq_indexes WHERE "
              "constraint_name = ?1)",
              {c.name});
        Query(db_, "DELETE FROM _wq_indexes WHERE constraint_name = ?1", {c.name});
        Query(db_, "DELETE FROM _wq_constraints WHERE constrid = ?1", {std::to_string(c.id)});
        ConstraintsChanged();
    }

    // ---- indexes -----------------------------------------------------------------------------------

    long RecordIndex(const std::string& prmName, const std::string& prmTable,
                     const std::vector<std::string>& prmColumns, const std::vector<bool>& prmDescending,
                     bool prmUnique, bool prmClustered, const std::string& prmConstraint,
                     const std::string& prmTablespace, const std::string& prmPct)
    {
        long indid = 0;
        if (product_ == Product::SqlServer)
        {
            if (prmClustered)
            {
                if (!Query(db_, "SELECT 1 FROM _wq_indexes WHERE table_name = ?1 AND indid = 1", {prmTable})
                         .empty())
                {
                    throw Error(1902, "HY000",
                                "Cannot create more than one clustered index on table 'dbo." + prmTable +
                                    "'. Drop the existing clustered index before creating another.");
                }
                indid = 1;
            }
            else
            {
                const auto rows = Query(
                    db_, "SELECT max(2, ifnull(max(indid) + 1, 2)) FROM _wq_indexes WHERE table_name = ?1",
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
               prmPct.empty() && product_ == Product::Oracle ? "50" : prmPct});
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
    void BuildIndex(long prmIdxId)
    {
        const auto rows = Query(
            db_,
            "SELECT i.table_name, i.is_unique, i.enabled, ifnull(c.enabled, 1), i.name FROM _wq_indexes i "
            "LEFT JOIN _wq_constraints c ON c.name = i.constraint_name WHERE i.idxid = ?1",
            {std::to_string(prmIdxId)});
        if (rows.empty() || rows[0][2] != "1" || rows[0][3] != "1")
        {
            return;
        }
        std::vector<std::string> cols;
        for (const auto& r :
             Query(db_,
                   "SELECT column_name, descending FROM _wq_index_columns WHERE idxid = ?1 ORDER BY position",
                   {std::to_string(prmIdxId)}))
        {
            cols.push_back(QuoteIdent(r[0]) + (r[1] == "1" ? " DESC" : ""));
        }
        const std::string sql = std::string("CREATE ") + (rows[0][1] == "1" ? "UNIQUE " : "") +
                                "INDEX IF NOT EXISTS " + QuoteIdent("_wq_ix" + std::to_string(prmIdxId)) +
                                " ON " + QuoteIdent(rows[0][0]) + "(" + Join(cols) + ")";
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
            switch (product_)
            {
            case Product::Oracle:
                throw Error(1452, "23000", "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found");
            case Product::Informix:
                throw Error(-371, "23000", "Cannot create unique index on column with duplicate data.");
            case Product::SqlServer:
                throw Error(
                    1505, "23000",
                    "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the "
                    "object name 'dbo." +
                        rows[0][0] + "' and the index name '" + rows[0][4] + "'.");
            }
        }
    }

    // Words of the storage clauses that cannot stand for a tablespace name.
    bool IsStorageWord(size_t i) const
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

    void CreateIndex()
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
        const std::string table = RequireTable(NameAt(i));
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
                    throw Error(2216, "42000", "ORA-02216: tablespace name expected");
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
                            throw Error(2017, "42000", "ORA-02017: integer value required");
                        }
                        pct = T()[k + 1].text;
                    }
                }
                i = end + 1;
            }
            else if (Is(i, "ON") && IsName(i + 1) && product_ == Product::SqlServer)
            {
                if (ToUpper(T()[i + 1].text) != "PRIMARY")
                {
                    throw Error(1921, "HY000", "Invalid filegroup '" + T()[i + 1].text + "' specified.");
                }
                i += 2;
            }
            else
            {
                ++i; // other storage options play no part here
            }
        }
        const bool perTable = product_ == Product::SqlServer;
        const auto existing =
            Query(db_,
                  std::string("SELECT table_name FROM _wq_indexes WHERE name = ?1") +
                      (perTable ? " AND table_name = ?2" : ""),
                  perTable ? std::vector<std::string>{name, table} : std::vector<std::string>{name});
        if (!existing.empty() || (!perTable && !TableName(name).empty()))
        {
            switch (product_)
            {
            case Product::SqlServer:
                throw Error(1913, "42S11",
                            "The operation failed because an index or statistics with name '" + name +
                                "' already exists on table 'dbo." + table + "'.");
            case Product::Informix:
                throw Error(-316, "42S11", "Index (" + ToLower(name) + ") already exists in database.");
            case Product::Oracle:
                throw NameInUse(product_, name);
            }
        }
        const long id = RecordIndex(name, table, cols, desc, unique, clustered, "", tablespace, pct);
        BuildIndex(id);
    }

    struct IndexRow
    {
        long id = 0;
        std::string name, table, constraint;
        bool enabled = true;
    };

    std::vector<IndexRow> Indexes(const std::string& prmName, const std::string& prmTable) const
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

    void DropIndex()
    {
        size_t i = 2;
        std::string first = NameAt(i), name = first, table;
        if (product_ == Product::SqlServer)
        {
            // "drop index T.X" (NameAt dropped the T) or "drop index X on T".
            if (i >= 2 && T().size() > 4 && T()[3].Is("."))
            {
                table = T()[2].text;
                name = T()[4].text;
            }
            else if (Is(i, "ON"))
            {
                ++i;
                table = NameAt(i);
            }
        }
        const auto found = Indexes(name, table);
        if (found.empty())
        {
            switch (product_)
            {
            case Product::Oracle:
                throw Error(1418, "42S12", "ORA-01418: specified index does not exist");
            case Product::Informix:
                throw Error(-319, "42S12", "Index (" + ToLower(name) + ") does not exist.");
            case Product::SqlServer:
                throw Error(3701, "42S12",
                            "Cannot drop the index '" + (table.empty() ? name : table + "." + name) +
                                "', because it does not exist or you do not have permission.");
            }
        }
        const IndexRow& ix = found[0];
        Touch(ix.table);
        if (!ix.constraint.empty())
        {
            if (product_ == Product::Oracle)
            {
                throw Error(2429, "HY000",
                            "ORA-02429: cannot drop index used for enforcement of unique/primary key");
            }
            throw Error(product_ == Product::SqlServer ? 3723 : -8, "HY000",
                        "An explicit DROP INDEX is not allowed on index '" + ix.table + "." + ix.name +
                            "'. It is being used for constraint enforcement.");
        }
        Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(ix.id)));
        Query(db_, "DELETE FROM _wq_index_columns WHERE idxid = ?1", {std::to_string(ix.id)});
        Query(db_, "DELETE FROM _wq_indexes WHERE idxid = ?1", {std::to_string(ix.id)});
    }

    void SetIndexes()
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
                    throw Error(-319, "42S12", "Index (" + ToLower(name) + ") does not exist.");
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

    // ---- tables ------------------------------------------------------------------------------------

    bool IsConstraintStart(size_t i) const
    {
        return Is(i, "CONSTRAINT") || Is(i, "PRIMARY") || Is(i, "UNIQUE") || Is(i, "CHECK") ||
               Is(i, "FOREIGN");
    }

    // Trailing "CONSTRAINT name" (Informix names a constraint after it) and ENABLE/DISABLE words.
    void ConstraintTail(size_t& i, size_t prmEnd, Constraint& c) const
    {
        while (i < prmEnd)
        {
            if (Is(i, "CONSTRAINT") && product_ == Product::Informix && c.name.empty() && IsName(i + 1))
            {
                ++i;
                c.name = NameAt(i);
            }
            else if (Is(i, "DISABLE") || Is(i, "DISABLED"))
            {
                c.enabled = false;
                ++i;
            }
            else if (Is(i, "ENABLE") || Is(i, "ENABLED") || Is(i, "VALIDATE") || Is(i, "NOVALIDATE") ||
                     Is(i, "CLUSTERED") || Is(i, "NONCLUSTERED"))
            {
                if (Is(i, "CLUSTERED"))
                {
                    c.clustered = true;
                }
                if (Is(i, "NONCLUSTERED"))
                {
                    c.nonclustered = true;
                }
                ++i;
            }
            else if (Is(i, "ON") && (Is(i + 1, "DELETE") || Is(i + 1, "UPDATE")))
            {
                i += 2;
                while (i < prmEnd && (Is(i, "CASCADE") || Is(i, "NO") || Is(i, "ACTION") || Is(i, "SET") ||
                                      Is(i, "NULL") || Is(i, "RESTRICT")))
                {
                    ++i;
                }
            }
            else if (Is(i, "USING") && Is(i + 1, "INDEX"))
            {
                i += 2; // index options of the key play no part here
            }
            else
            {
                return;
            }
        }
    }

    std::string ExpressionText(size_t prmOpen, size_t& prmNext) const
    {
        const size_t close = CloseParen(prmOpen);
        prmNext = close + 1;
        return Untokenize(T(), prmOpen + 1, close);
    }

    // A table constraint starting at i (after an optional CONSTRAINT name).
    Constraint TableConstraint(size_t& i, size_t prmEnd, const std::string& prmTable) const
    {
        Constraint c;
        c.table = prmTable;
        if (Is(i, "CONSTRAINT"))
        {
            ++i;
            c.name = NameAt(i);
        }
        if (Is(i, "PRIMARY"))
        {
            i += 2;
            ConstraintTail(i, prmEnd, c);
            c.type = 'P';
            c.columns = ColumnList(i);
        }
        else if (Is(i, "UNIQUE") || Is(i, "DISTINCT"))
        {
            ++i;
            ConstraintTail(i, prmEnd, c);
            c.type = 'U';
            c.columns = ColumnList(i);
        }
        else if (Is(i, "CHECK"))
        {
            ++i;
            c.type = 'C';
            c.checkExpr = ExpressionText(i, i);
        }
        else if (Is(i, "FOREIGN"))
        {
            i += 2;
            c.type = 'R';
            c.columns = ColumnList(i);
            Expect(i, "REFERENCES");
            c.refTable = NameAt(i);
            if (Is(i, "("))
            {
                c.refColumns = ColumnList(i);
            }
        }
        else
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        ConstraintTail(i, prmEnd, c);
        return c;
    }

    struct ColumnDef
    {
        std::string sqlite;
        std::vector<Constraint> constraints;
    };

    ColumnDef Column(size_t i, size_t prmEnd, const std::string& prmTable) const
    {
        ColumnDef def;
        const std::string name = NameAt(i);
        const size_t typeStart = i;
        auto isKeyword = [&](size_t k)
        {
            static const char* const words[] = {"CONSTRAINT", "PRIMARY",    "NOT",     "NULL",     "UNIQUE",
                                                "CHECK",      "REFERENCES", "DEFAULT", "IDENTITY", "COLLATE",
                                                "GENERATED",  "ENABLE",     "DISABLE", "DISTINCT"};
            for (const char* w : words)
            {
                if (Is(k, w))
                {
                    return true;
                }
            }
            return false;
        };
        while (i < prmEnd && !isKeyword(i))
        {
            i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
        }
        const std::string type = Untokenize(T(), typeStart, i);
        def.sqlite = QuoteIdent(name) + (type.empty() ? "" : " " + QuoteIdent(type));
        std::string pendingName;
        auto add = [&](Constraint c)
        {
            c.table = prmTable;
            c.name = pendingName;
            pendingName.clear();
            if (c.columns.empty())
            {
                c.columns = {name};
            }
            ConstraintTail(i, prmEnd, c);
            def.constraints.push_back(c);
        };
        while (i < prmEnd)
        {
            if (Is(i, "CONSTRAINT"))
            {
                ++i;
                pendingName = NameAt(i);
            }
            else if (Is(i, "NOT") && Is(i + 1, "NULL"))
            {
                i += 2;
                if (product_ == Product::SqlServer)
                {
                    def.sqlite += " NOT NULL";
                    pendingName.clear();
                }
                else
                {
                    Constraint c;
                    c.type = 'N';
                    add(c);
                }
            }
            else if (Is(i, "NULL"))
            {
                ++i;
            }
            else if (Is(i, "PRIMARY"))
            {
                i += 2;
                Constraint c;
                c.type = 'P';
                add(c);
            }
            else if (Is(i, "UNIQUE") || Is(i, "DISTINCT"))
            {
                ++i;
                Constraint c;
                c.type = 'U';
                add(c);
            }
            else if (Is(i, "CHECK"))
            {
                ++i;
                Constraint c;
                c.type = 'C';
                c.checkExpr = ExpressionText(i, i);
                add(c);
            }
            else if (Is(i, "REFERENCES"))
            {
                ++i;
                Constraint c;
                c.type = 'R';
                c.refTable = NameAt(i);
                if (Is(i, "("))
                {
                    c.refColumns = ColumnList(i);
                }
                add(c);
            }
            else if (Is(i, "DEFAULT"))
            {
                ++i;
                const size_t start = i;
                while (i < prmEnd && !isKeyword(i))
                {
                    i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
                }
                const Tokens expr(T().begin() + static_cast<long>(start), T().begin() + static_cast<long>(i));
                def.sqlite += " DEFAULT (" + TranslateExpression(expr, product_) + ")";
            }
            else if (Is(i, "IDENTITY"))
            {
                ++i;
                if (Is(i, "("))
                {
                    i = CloseParen(i) + 1;
                }
            }
            else
            {
                ++i; // COLLATE and options without effect here
            }
        }
        return def;
    }

    // Splits "( a, b, c )" at top-level commas: pairs of [begin, end).
    std::vector<std::pair<size_t, size_t>> Elements(size_t prmOpen, size_t prmClose) const
    {
        std::vector<std::pair<size_t, size_t>> parts;
        int depth = 0;
        size_t start = prmOpen + 1;
        for (size_t i = prmOpen + 1; i < prmClose; ++i)
        {
            if (T()[i].Is("("))
            {
                ++depth;
            }
            else if (T()[i].Is(")"))
            {
                --depth;
            }
            else if (T()[i].Is(",") && depth == 0)
            {
                parts.push_back({start, i});
                start = i + 1;
            }
        }
        if (start < prmClose)
        {
            parts.push_back({start, prmClose});
        }
        return parts;
    }

    void CreateTable(size_t i)
    {
        const std::string table = NameAt(i);
        // Any table or view SQLite knows by that name, without regard to case, found by its name.
        if (!TableName(table).empty() ||
            !Query(db_, "SELECT 1 FROM pragma_table_info(?1) LIMIT 1", {table}).empty() ||
            !Query(db_, "SELECT 1 FROM pragma_index_info(?1) LIMIT 1", {table}).empty())
        {
            throw NameInUse(product_, table);
        }
        if (!Is(i, "("))
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        const size_t close = CloseParen(i);
        std::vector<std::string> columns;
        std::vector<Constraint> constraints;
        for (const auto& el : Elements(i, close))
        {
            size_t k = el.first;
            if (IsConstraintStart(k) && !(Is(k, "CONSTRAINT") && product_ == Product::Informix && false))
            {
                constraints.push_back(TableConstraint(k, el.second, table));
            }
            else
            {
                ColumnDef def = Column(el.first, el.second, table);
                columns.push_back(def.sqlite);
                constraints.insert(constraints.end(), def.constraints.begin(), def.constraints.end());
            }
        }
        if (columns.empty())
        {
            throw SyntaxError(product_, ")");
        }
        try
        {
            Exec(db_, "CREATE TABLE " + QuoteIdent(table) + " (" + Join(columns, ", ") + ")");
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
        Query(db_, "INSERT INTO _wq_tables(name) VALUES(?1)", {table});
        // Keys first, so that foreign keys of the same table can refer to them.
        std::stable_sort(constraints.begin(), constraints.end(),
                         [](const Constraint& a, const Constraint& b)
                         { return (a.type == 'P' || a.type == 'U') && !(b.type == 'P' || b.type == 'U'); });
        // The new table has no rows: its enabled constraints hold, and are trusted, from the start.
        for (const Constraint& c : constraints)
        {
            AddConstraint(c, true);
        }
    }

    void DropTable()
    {
        size_t i = 2;
        const std::string table = RequireTable(NameAt(i));
        Touch(table);
        const bool cascade = Is(i, "CASCADE");
        const auto referencing =
            Constraints("WHERE type = 'R' AND ref_table = ?1 AND table_name <> ?1", {table});
        if (!referencing.empty() && !cascade && product_ != Product::Informix)
        {
            if (product_ == Product::Oracle)
            {
                throw Error(2449, "HY000",
                            "ORA-02449: unique/primary keys in table referenced by foreign keys");
            }
            throw Error(3726, "HY000",
                        "Could not drop object 'dbo." + table +
                            "' because it is referenced by a FOREIGN KEY constraint.");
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

    void AlterTable()
    {
        size_t i = 2;
        const std::string rawName = T().size() > 2 ? T()[2].text : "";
        const std::string table = TableName(NameAt(i));
        if (table.empty())
        {
            if (product_ == Product::SqlServer)
            {
                throw Error(4902, "42S02",
                            "Cannot find the object \"" + rawName +
                                "\" because it does not exist or you do not have "
                                "permissions.");
            }
            throw NoSuchTable(product_, rawName);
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
        if (Is(i, "ADD"))
        {
            return Add(table, i + 1, withCheck != 0);
        }
        if (Is(i, "DROP") && Is(i + 1, "CONSTRAINT"))
        {
            i += 2;
            const std::string name = NameAt(i);
            Constraint c;
            if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(table))
            {
                if (product_ == Product::Oracle)
                {
                    throw Error(2443, "HY000", "ORA-02443: Cannot drop constraint  - nonexistent constraint");
                }
                if (product_ == Product::Informix)
                {
                    throw Error(-623, "HY000", "Unable to find CONSTRAINT (" + ToLower(name) + ").");
                }
                throw Error(3728, "HY000", "'" + name + "' is not a constraint.");
            }
            DropConstraint(c);
            return;
        }
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }

    void Add(const std::string& prmTable, size_t i, bool prmValidate)
    {
        std::vector<std::pair<size_t, size_t>> parts;
        if (Is(i, "CONSTRAINT") && Is(i + 1, "("))
        {
            parts = Elements(i + 1, CloseParen(i + 1));
        }
        else if (Is(i, "("))
        {
            parts = Elements(i, CloseParen(i));
        }
        else
        {
            if (Is(i, "CONSTRAINT") && product_ == Product::Informix && !IsName(i + 1))
            {
                ++i;
            }
            if (Is(i, "CONSTRAINT") && product_ == Product::Informix &&
                (Is(i + 1, "PRIMARY") || Is(i + 1, "UNIQUE") || Is(i + 1, "CHECK") || Is(i + 1, "FOREIGN")))
            {
                ++i;
            }
            if (Is(i, "COLUMN"))
            {
                ++i;
            }
            parts.push_back({i, T().size()});
        }
        for (const auto& p : parts)
        {
            size_t k = p.first;
            if (IsConstraintStart(k))
            {
                Constraint c = TableConstraint(k, p.second, prmTable);
                AddConstraint(c, prmValidate && c.enabled);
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
                ConstraintsChanged(); // a check's triggers read every column of the row
                for (const Constraint& c : def.constraints)
                {
                    AddConstraint(c, true);
                }
            }
        }
    }

    // SQL Server: [WITH CHECK] CHECK CONSTRAINT ALL | names, NOCHECK CONSTRAINT ALL | names.
    void CheckConstraints(const std::string& prmTable, bool prmEnable, bool prmValidate, size_t i)
    {
        std::vector<Constraint> targets;
        if (Is(i, "ALL"))
        {
            targets = Constraints("WHERE table_name = ?1 AND type IN ('R','C')", {prmTable});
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
                    throw Error(4917, "HY000", "Constraint '" + name + "' does not exist.");
                }
                targets.push_back(c);
                if (Is(i, ","))
                {
                    ++i;
                }
            }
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

    // Oracle: ENABLE | DISABLE [VALIDATE | NOVALIDATE] CONSTRAINT name [CASCADE] [KEEP INDEX | DROP INDEX].
    void EnableDisable(const std::string& prmTable, bool prmEnable, size_t i)
    {
        bool validate = prmEnable;
        if (Is(i, "VALIDATE") || Is(i, "NOVALIDATE"))
        {
            validate = Is(i, "VALIDATE");
            ++i;
        }
        Expect(i, "CONSTRAINT");
        const std::string name = NameAt(i);
        const bool cascade = Is(i, "CASCADE");
        Constraint c;
        if (!FindConstraint(name, c) || ToUpper(c.table) != ToUpper(prmTable))
        {
            if (prmEnable)
            {
                throw Error(2430, "HY000",
                            "ORA-02430: cannot enable constraint (" + ToUpper(name) +
                                ") - no such constraint");
            }
            throw Error(2431, "HY000",
                        "ORA-02431: cannot disable constraint (" + ToUpper(name) + ") - no such constraint");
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

    // Informix: SET CONSTRAINTS names | ALL | FOR table ENABLED | DISABLED | FILTERING | IMMEDIATE |
    // DEFERRED.
    void SetConstraints()
    {
        size_t i = 2;
        std::vector<Constraint> targets;
        bool all = false;
        if (Is(i, "FOR"))
        {
            ++i;
            targets = Constraints("WHERE table_name = ?1", {RequireTable(NameAt(i))});
        }
        else if (Is(i, "ALL"))
        {
            all = true;
            ++i;
        }
        else
        {
            while (IsName(i) && !Is(i, "ENABLED") && !Is(i, "DISABLED") && !Is(i, "FILTERING"))
            {
                const std::string name = NameAt(i);
                Constraint c;
                if (!FindConstraint(name, c))
                {
                    throw Error(-623, "HY000", "Unable to find CONSTRAINT (" + ToLower(name) + ").");
                }
                targets.push_back(c);
                if (Is(i, ","))
                {
                    ++i;
                }
            }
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
            const bool filtering = Is(i, "FILTERING");
            for (const Constraint& c : targets)
            {
                Enable(c, true);
                // Enabled and filtering are two modes of an enabled constraint: the statement sets one.
                Query(db_, "UPDATE _wq_constraints SET filtering = ?2 WHERE constrid = ?1",
                      {std::to_string(c.id), filtering ? "1" : "0"});
            }
        }
        else if (Is(i, "DISABLED"))
        {
            // Keys go after the constraints that refer to them.
            for (const Constraint& c : targets)
            {
                if (c.type != 'P' && c.type != 'U')
                {
                    Disable(c, true);
                }
            }
            for (const Constraint& c : targets)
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
        else
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
    }

public:
    Error Failure(const std::string& prmMessage, const std::string& prmVerb)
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
                   "AND is_unique = 1",
                   {table}))
        {
            std::vector<std::string> ixCols;
            for (const auto& c :
                 Query(db_, "SELECT column_name FROM _wq_index_columns WHERE idxid = ?1 ORDER BY position",
                       {r[0]}))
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
            switch (product_)
            {
            case Product::Oracle:
                return Error(1, "23000", "ORA-00001: unique constraint (" + Qualified(r[1]) + ") violated");
            case Product::Informix:
                return Error(-239, "23000",
                             "Could not insert new row - duplicate value in a UNIQUE INDEX column.");
            case Product::SqlServer:
                return Error(2601, "23000",
                             "Cannot insert duplicate key row in object 'dbo." + table +
                                 "' with unique index '" + r[1] + "'.");
            }
        }
        return MapSqliteError(product_, SQLITE_CONSTRAINT, prmMessage);
    }

private:
    Error Violation(const Constraint& c, const std::string& prmKind, const std::string& prmVerb) const
    {
        const std::string column = c.columns.empty() ? std::string() : c.columns[0];
        if (prmKind == "N" || prmKind == "PN")
        {
            switch (product_)
            {
            case Product::Oracle:
                return Error(1400, "23000",
                             "ORA-01400: cannot insert NULL into (\"" + Owner() + "\".\"" + ToUpper(c.table) +
                                 "\".\"" + ToUpper(column) + "\")");
            case Product::Informix:
                return Error(-391, "23000",
                             "Cannot insert a null into column (" + ToLower(c.table + "." + column) + ").");
            case Product::SqlServer:
                return Error(515, "23000",
                             "Cannot insert the value NULL into column '" + column + "', table '" +
                                 ctx_.database + ".dbo." + c.table + "'; column does not allow nulls. " +
                                 prmVerb + " fails.");
            }
        }
        switch (product_)
        {
        case Product::Oracle:
        {
            const std::string q = "(" + Qualified(c.name) + ")";
            if (prmKind == "R+")
            {
                return Error(2291, "23000",
                             "ORA-02291: integrity constraint " + q + " violated - parent key not found");
            }
            if (prmKind == "R-")
            {
                return Error(2292, "23000",
                             "ORA-02292: integrity constraint " + q + " violated - child record found");
            }
            if (prmKind == "C")
            {
                return Error(2290, "23000", "ORA-02290: check constraint " + q + " violated");
            }
            return Error(1, "23000", "ORA-00001: unique constraint " + q + " violated");
        }
        case Product::Informix:
        {
            const std::string q = "(" + Qualified(c.name) + ")";
            if (prmKind == "R+")
            {
                return Error(-691, "23000",
                             "Missing key in referenced table for referential constraint " + q + ".");
            }
            if (prmKind == "R-")
            {
                return Error(-692, "23000", "Key value for constraint " + q + " is still being referenced.");
            }
            if (prmKind == "C")
            {
                return Error(-530, "23000", "Check constraint " + q + " failed.");
            }
            return Error(-268, "23000", "Unique constraint " + q + " violated.");
        }
        case Product::SqlServer:
            break;
        }
        const std::string where = "The conflict occurred in database \"" + ctx_.database + "\", table \"dbo.";
        if (prmKind == "R+")
        {
            return Error(547, "23000",
                         "The " + prmVerb + " statement conflicted with the FOREIGN KEY constraint \"" +
                             c.name + "\". " + where + c.refTable + "\", column '" +
                             (c.refColumns.empty() ? "" : c.refColumns[0]) + "'.");
        }
        if (prmKind == "R-")
        {
            return Error(547, "23000",
                         "The " + prmVerb + " statement conflicted with the REFERENCE constraint \"" +
                             c.name + "\". " + where + c.table + "\", column '" + column + "'.");
        }
        if (prmKind == "C")
        {
            return Error(547, "23000",
                         "The " + prmVerb + " statement conflicted with the CHECK constraint \"" + c.name +
                             "\". " + where + c.table + "\", column '" + column + "'.");
        }
        return Error(2627, "23000",
                     std::string("Violation of ") + (c.type == 'P' ? "PRIMARY KEY" : "UNIQUE KEY") +
                         " constraint '" + c.name + "'. Cannot insert duplicate key in object 'dbo." +
                         c.table + "'.");
    }
};

} // namespace

bool ExecuteSchemaStatement(SchemaContext& prmContext, const std::vector<Token>& prmTokens)
{
    Schema schema(prmContext);
    return schema.Run(prmTokens);
}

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

void DropSessionTriggers(sqlite3* prmDb)
{
    for (const auto& r : Query(prmDb, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND "
                                      "name GLOB '_wq_c[0-9]*'"))
    {
        Exec(prmDb, "DROP TRIGGER IF EXISTS temp." + QuoteIdent(r[0]));
    }
}

Error ConstraintFailure(SchemaContext& prmContext, const std::string& prmSqliteMessage,
                        const std::string& prmVerb)
{
    Schema schema(prmContext);
    return schema.Failure(prmSqliteMessage, prmVerb);
}

} // namespace wqstandin
