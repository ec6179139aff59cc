// Constraint enabling and disabling on PostgreSQL behind ODBC.
//
// A foreign key is enforced by internal triggers, linked to it through pg_trigger.tgconstraint, on
// the referencing table (checks of its inserts and updates) and on the referenced table (checks of
// its deletes and updates); switching them off (tgenabled 'D') stops the checks, and switching them
// on again checks nothing of what was written meanwhile. A foreign key or check constraint added NOT
// VALID is enforced for new rows but its old rows were never checked (convalidated false) until
// VALIDATE CONSTRAINT runs. User triggers are not constraints and are never touched.
//
// A foreign key of a partitioned table has a copy in the catalogue for each partition, and one of a
// partitioned referenced table for each of its partitions; each copy names its parent (conparentid)
// and carries triggers of its own. The operations treat the key and its copies as one constraint,
// reported under the key's name on its own table.
//
// A deferrable primary key, unique or exclusion constraint is checked by an internal trigger beside
// its index: with the trigger off, rows that break it are written without an error, and switching it
// on again checks none of them either.
//
// Each constraint is one unit: its statements are undone together when one of them fails, so that
// no key is left half switched; by a rollback when the unit is all its transaction holds (the caller
// commits after each unit), or else to a savepoint of the library's own.
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sqlbackendsupport.h"
#include "sqlcancel.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqlodbccatalogue.h"
#include "sqlodbcinternal.h"
#include "sqlschemaobserver.h"
#include "sqlstatement.h"

namespace
{
// The pause between the attempts of a foreign-key statement that another session's lock refused.
constexpr unsigned ODBC_POSTGRESQL_RETRY_PAUSE_MS = 5000;

constexpr const char* PG_TRIGGERS_NEED_SUPERUSER =
    "switching a constraint's internal triggers needs a superuser of the product";

// The savepoint around the statements of one constraint.
constexpr const char* PG_UNIT_SAVEPOINT = "wq_constraint";

// The root of the catalogue row c: the foreign key whose copy it is, or c itself.
constexpr const char* PG_ROOT_OF_C =
    "LATERAL (WITH RECURSIVE up(oid, parent) AS (SELECT c.oid, c.conparentid UNION ALL SELECT p.oid, "
    "p.conparentid FROM pg_constraint p, up WHERE p.oid = up.parent) SELECT oid FROM up WHERE parent = 0) "
    "top(oid)";

// The constraints that a catalogue read covers, for the constraint alias prmAliasP: those of the
// current schema, or, for a table named by the caller (as written into a statement, so read as the
// product reads it there), the table's own and, with prmReferring, also those of other tables that
// refer to it.
WQString PgConstraintScope(const char* prmAliasP, const WQString* prmTableP, bool prmReferring)
{
    const WQString alias(prmAliasP);
    if (prmTableP == nullptr)
    {
        return alias + ".connamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())";
    }
    const WQString table = "to_regclass(" + OdbcPostgreSqlLiteral(*prmTableP) + ")";
    if (prmReferring)
    {
        return "(" + alias + ".conrelid = " + table + " OR " + alias + ".confrelid = " + table + ")";
    }
    return alias + ".conrelid = " + table;
}

// For the constraint alias prmAliasP: a check constraint that a partition or child table only
// inherits from a parent (in prmParentScope, for the alias p) whose own is not validated either.
// Validating the parent's validates it too, so it is no constraint of its own.
WQString PgInheritedFromUnvalidated(const char* prmAliasP, const WQString& prmParentScope)
{
    const WQString alias(prmAliasP);
    return "(" + alias + ".contype = 'c' AND NOT " + alias +
           ".conislocal AND EXISTS (SELECT 1 FROM pg_inherits i, pg_constraint p WHERE i.inhrelid = " +
           alias + ".conrelid AND p.conrelid = i.inhparent AND p.conname = " + alias +
           ".conname AND p.contype = 'c' AND NOT p.convalidated AND " + prmParentScope + "))";
}

// "schema.table" of a catalogue row, each name as the product reads it back exactly.
OdbcDDLText PgQualifiedName(const OdbcCatalogueQuery& prmQuery, int prmSchemaColumn, int prmTableColumn)
{
    OdbcDDLText schema = prmQuery.DDLName(prmSchemaColumn, OdbcPostgreSqlCatalogueName);
    OdbcDDLText table = prmQuery.DDLName(prmTableColumn, OdbcPostgreSqlCatalogueName);
    if (schema.refusal)
    {
        return schema;
    }
    if (table.refusal)
    {
        return table;
    }
    schema.text << "." << table.text;
    return schema;
}

// One constraint's entry under construction: its statements, or the refusal of a name one of them
// needed (then none of them is sent).
class PgUnit
{
public:
    PgUnit(const WQString& prmTable, const WQString& prmConstraint)
    {
        entry_.table = prmTable;
        entry_.constraint = prmConstraint;
    }

    // Starts a statement: prmBeforeP, the name and prmAfterP.
    void Start(const char* prmBeforeP, const OdbcDDLText& prmName, const char* prmAfterP)
    {
        Refuse(prmName);
        statementsV_.emplace_back();
        if (!prmName.refusal)
        {
            statementsV_.back() << prmBeforeP << prmName.text << prmAfterP;
        }
    }

    // Continues the statement just started.
    void Append(const WQString& prmText) { statementsV_.back() << prmText; }
    void Append(const OdbcDDLText& prmName)
    {
        Refuse(prmName);
        if (!prmName.refusal)
        {
            Append(prmName.text);
        }
    }

    void DeniedHint(const char* prmHintP) { entry_.deniedHintP = prmHintP; }

    // The entry, taken once the unit is complete: its statements as one unit, shown joined by "; ".
    OdbcDDLEntry TakeEntry()
    {
        if (entry_.refusal)
        {
            return std::move(entry_);
        }
        for (const WQString& statement : statementsV_)
        {
            if (!entry_.text.empty())
            {
                entry_.text << "; ";
            }
            entry_.text << statement;
        }
        entry_.unitV = std::move(statementsV_);
        return std::move(entry_);
    }

private:
    void Refuse(const OdbcDDLText& prmName)
    {
        if (prmName.refusal && !entry_.refusal)
        {
            entry_.refusal = prmName.refusal;
        }
    }

    OdbcDDLEntry entry_;
    std::vector<WQString> statementsV_;
};

// The units in the order they were first met, by the key of their constraint.
struct PgUnits
{
    std::vector<std::string> orderV;
    std::unordered_map<std::string, PgUnit> units;

    // The unit of the key, made when it is first met (then prmMadeP, when given, is set).
    PgUnit& Of(const char* prmKeyP, const WQString& prmTable, const WQString& prmConstraint,
               bool* prmMadeP = nullptr)
    {
        key_.assign(prmKeyP);
        auto found = units.find(key_);
        const bool made = found == units.end();
        if (made)
        {
            orderV.push_back(key_);
            found = units.emplace(key_, PgUnit(prmTable, prmConstraint)).first;
        }
        if (prmMadeP != nullptr)
        {
            *prmMadeP = made;
        }
        return found->second;
    }

    // The unit of the key, or null.
    PgUnit* Find(const std::string& prmKey)
    {
        auto found = units.find(prmKey);
        return found != units.end() ? &found->second : nullptr;
    }

    // The entries, once every unit is complete; the units are left empty.
    std::vector<OdbcDDLEntry> TakeEntries()
    {
        std::vector<OdbcDDLEntry> entriesV;
        entriesV.reserve(orderV.size());
        for (const std::string& key : orderV)
        {
            entriesV.push_back(units.at(key).TakeEntry());
        }
        orderV.clear();
        units.clear();
        return entriesV;
    }

private:
    std::string key_;
};

// The constraints whose triggers are enabled again and whose rows the server is to check: validated
// foreign keys, and keys and exclusion constraints, by object identifier.
struct PgRowChecks
{
    std::vector<std::string> foreignKeysV;
    std::vector<std::string> indexKeysV;
};

// An object identifier as read from the catalogue: digits only, or it never goes into a statement.
bool IsObjectId(const std::string& prmText)
{
    return !prmText.empty() && prmText.find_first_not_of("0123456789") == std::string::npos;
}

// The object identifiers, as a list for IN (...).
WQString OidList(const std::vector<std::string>& prmOidsV)
{
    WQString oids;
    for (const std::string& oid : prmOidsV)
    {
        AppendToList(oids, WQString(oid.c_str()));
    }
    return oids;
}

// The internal triggers to switch, by constraint: one statement per table that names each of them,
// ALTER TABLE s.t ENABLE TRIGGER "a", ENABLE TRIGGER "b", for the constraint and its copies. Enabling
// takes the disabled triggers of every kind of constraint (prmForeignKeysOnly false), disabling those
// of foreign keys. The scope applies to the constraint whose copies they are. prmRecheckP collects
// the validated foreign keys and the keys and exclusion constraints whose triggers are enabled again
// (their rows written meanwhile were not checked).
void PgTriggerUnits(DatabaseConnection* prmConnectionP, const WQString& prmScope, bool prmEnable,
                    bool prmForeignKeysOnly, PgUnits& prmUnits, PgRowChecks* prmRecheckP)
{
    char checked[2] = {};
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"t.oid", "t.conname", "tr.relname", "n.nspname", "r.relname", "g.tgname"});
    const char* oid = query.Name(0);
    const char* constraint = query.Name(1);
    const char* ownTable = query.Name(2);
    const char* schema = query.Name(3);
    const char* table = query.Name(4);
    query.BindColumn("CASE WHEN t.contype = 'f' AND t.convalidated THEN 'f' WHEN t.contype IN ('p','u','x') "
                     "THEN 'k' ELSE 'n' END",
                     checked, sizeof(checked));
    query.AddTable(WQString("pg_trigger g"));
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString(PG_ROOT_OF_C));
    query.AddTable(WQString("pg_constraint t"));
    query.AddTable(WQString("pg_class tr"));
    query.AddTable(WQString("pg_class r"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "g.tgconstraint = c.oid AND g.tgisinternal AND t.oid = top.oid AND "
                           "tr.oid = t.conrelid AND g.tgrelid = r.oid AND r.relnamespace = n.oid AND "
                        << prmScope << (prmForeignKeysOnly ? " AND t.contype = 'f'" : "")
                        << (prmEnable ? " AND g.tgenabled = 'D'" : " AND g.tgenabled <> 'D'");
    query.AddOrder(WQString("ORDER BY t.conname, t.oid, n.nspname, r.relname, g.tgname"));
    query.Execute();
    const char* actionP = prmEnable ? " ENABLE TRIGGER " : " DISABLE TRIGGER ";
    const WQString nextTrigger = WQString(",") + actionP;
    std::string tableKey;
    std::string lastTable;
    while (query.Fetch())
    {
        bool first = false;
        PgUnit& unit = prmUnits.Of(oid, WQString(ownTable), WQString(constraint), &first);
        unit.DeniedHint(PG_TRIGGERS_NEED_SUPERUSER);
        if (first && prmRecheckP != nullptr && checked[0] != 'n' && IsObjectId(oid))
        {
            (checked[0] == 'f' ? prmRecheckP->foreignKeysV : prmRecheckP->indexKeysV).push_back(oid);
        }
        tableKey.assign(oid).append("/").append(schema).append(".").append(table);
        if (first || tableKey != lastTable)
        {
            unit.Start("ALTER TABLE ", PgQualifiedName(query, 4, 5), actionP);
        }
        else
        {
            unit.Append(nextTrigger);
        }
        unit.Append(query.DDLName(6, OdbcPostgreSqlCatalogueName));
        lastTable.swap(tableKey);
    }
}

// With the rows checked: for the keys and exclusion constraints whose triggers are enabled again, the
// server builds each index that holds their rows again (the key's own, or the partitions' where its
// table is partitioned), which refuses rows that break the constraint; REINDEX of a partitioned index
// cannot run in a transaction, that of each partition's can.
void PgReindexUnits(DatabaseConnection* prmConnectionP, const std::vector<std::string>& prmKeysV,
                    PgUnits& prmUnits)
{
    if (prmKeysV.empty())
    {
        return;
    }
    const WQString oids = OidList(prmKeysV);
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"t.oid", "n.nspname", "i.relname"});
    const char* root = query.Name(0);
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString(PG_ROOT_OF_C));
    query.AddTable(WQString("pg_constraint t"));
    query.AddTable(WQString("pg_class i"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "t.oid = top.oid AND t.oid IN (" << oids
                        << ") AND c.contype IN ('p','u','x') AND i.oid = c.conindid AND i.relkind = 'i' AND "
                           "n.oid = i.relnamespace";
    query.AddOrder(WQString("ORDER BY t.oid, n.nspname, i.relname"));
    query.Execute();
    while (query.Fetch())
    {
        if (PgUnit* unitP = prmUnits.Find(root))
        {
            unitP->Start("REINDEX INDEX ", PgQualifiedName(query, 2, 3), "");
        }
    }
}

// With the rows checked: for the validated foreign keys whose triggers are enabled again, the server
// checks their rows as VALIDATE CONSTRAINT does, exactly as the key covers them (ONLY the tables
// themselves with table inheritance, every partition of a partitioned table, the key's match type).
// The key is marked not validated and validated again, on each table that holds its rows: the key's
// own table, or the partitions' copies when its table is partitioned. A row that violates it fails
// the constraint with the product's own message; the savepoint then undoes the whole unit.
void PgRecheckUnits(DatabaseConnection* prmConnectionP, const std::vector<std::string>& prmKeysV,
                    PgUnits& prmUnits)
{
    if (prmKeysV.empty())
    {
        return;
    }
    const WQString oids = OidList(prmKeysV);
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"t.oid", "c.oid", "n.nspname", "r.relname", "c.conname"});
    const char* root = query.Name(0);
    const char* copy = query.Name(1);
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString(PG_ROOT_OF_C));
    query.AddTable(WQString("pg_constraint t"));
    query.AddTable(WQString("pg_class r"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "t.oid = top.oid AND t.oid IN (" << oids
                        << ") AND c.contype = 'f' AND c.confrelid = t.confrelid AND r.oid = c.conrelid AND "
                           "r.relkind = 'r' AND n.oid = r.relnamespace";
    query.AddOrder(WQString("ORDER BY t.oid, n.nspname, r.relname, c.oid"));
    query.Execute();
    // The catalogue rows of each key's copies that hold rows: the copy, its table and its name.
    struct KeyTable
    {
        std::string copy;
        OdbcDDLText table;
        OdbcDDLText name;
    };
    std::map<std::string, std::vector<KeyTable>> tablesOf;
    while (query.Fetch())
    {
        if (!IsObjectId(copy))
        {
            continue;
        }
        tablesOf[root].push_back(
            {copy, PgQualifiedName(query, 3, 4), query.DDLName(5, OdbcPostgreSqlCatalogueName)});
    }
    for (const auto& keyTables : tablesOf)
    {
        PgUnit* unitP = prmUnits.Find(keyTables.first);
        if (unitP == nullptr)
        {
            continue;
        }
        PgUnit& unit = *unitP;
        WQString copies;
        for (const auto& tableOf : keyTables.second)
        {
            AppendToList(copies, WQString(tableOf.copy.c_str()));
        }
        unit.Start("UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (",
                   OdbcDDLText{copies, {}}, ")");
        for (const auto& tableOf : keyTables.second)
        {
            unit.Start("ALTER TABLE ", tableOf.table, " VALIDATE CONSTRAINT ");
            unit.Append(tableOf.name);
        }
    }
}

// The constraints not yet validated (foreign keys and check constraints added NOT VALID): a VALIDATE
// CONSTRAINT statement each, added to the constraint's unit of trigger statements where it has one.
// A check constraint that a partition or child table inherits is validated with its parent's.
void PgValidateUnits(DatabaseConnection* prmConnectionP, const WQString& prmScope,
                     const WQString& prmParentScope, bool prmForeignKeysOnly, PgUnits& prmUnits)
{
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"c.oid", "c.conname", "n.nspname", "r.relname"});
    const char* oid = query.Name(0);
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("pg_class r"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "c.conrelid = r.oid AND r.relnamespace = n.oid AND NOT c.convalidated AND "
                           "c.conparentid = 0 AND "
                        << prmScope;
    if (prmForeignKeysOnly)
    {
        query.WhereClause() << " AND c.contype = 'f'";
    }
    else
    {
        query.WhereClause() << " AND c.contype IN ('c','f') AND NOT "
                            << PgInheritedFromUnvalidated("c", prmParentScope);
    }
    query.AddOrder(WQString("ORDER BY n.nspname, r.relname, c.conname"));
    query.Execute();
    while (query.Fetch())
    {
        PgUnit& unit = prmUnits.Of(oid, WQString(query.Name(3)), WQString(query.Name(1)));
        unit.Start("ALTER TABLE ", PgQualifiedName(query, 3, 4), " VALIDATE CONSTRAINT ");
        unit.Append(query.DDLName(2, OdbcPostgreSqlCatalogueName));
    }
}

// Whether enabling has the server check the rows that the constraints' triggers missed while off.
bool PgChecksExistingRows()
{
    const SQLSchemaObserver* observerP = SQLGetSchemaObserver();
    return observerP != nullptr && observerP->ChecksExistingRows();
}

// Enables the disabled internal triggers of the constraints in scope and validates the constraints
// that are not validated, one unit per constraint. The whole catalogue is read before the first
// statement runs.
bool PgEnableOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP)
{
    PgUnits units;
    PgRowChecks checks;
    PgTriggerUnits(prmConnectionP, PgConstraintScope("t", prmTableP, false), true, prmTableP != nullptr,
                   units, PgChecksExistingRows() ? &checks : nullptr);
    PgReindexUnits(prmConnectionP, checks.indexKeysV, units);
    PgRecheckUnits(prmConnectionP, checks.foreignKeysV, units);
    PgValidateUnits(prmConnectionP, PgConstraintScope("c", prmTableP, false),
                    PgConstraintScope("p", prmTableP, false), prmTableP != nullptr, units);
    return OdbcRunEntries(prmConnectionP, units.TakeEntries(), false);
}

std::vector<OdbcDDLEntry> PgDisableEntries(DatabaseConnection* prmConnectionP, const WQString* prmTableP,
                                           bool prmReferring)
{
    PgUnits units;
    PgTriggerUnits(prmConnectionP, PgConstraintScope("t", prmTableP, prmReferring), false, true, units,
                   nullptr);
    return units.TakeEntries();
}

// Runs one statement of a unit on the DDL statement, which comes empty and is left empty. The
// statements of a unit return no rows, so the handle is not closed after each (the driver's close
// costs as much as a short statement's other work).
void PgExecute(SQLStatement& prmDDL, const WQString& prmText)
{
    prmDDL << prmText;
    prmDDL.Execute();
    OdbcNothingToClose(prmDDL);
    prmDDL.Reset();
}
} // namespace

namespace
{
// A savepoint needs a transaction: on a connection in auto-commit mode, auto-commit is switched off
// for the unit, whose work is committed (or rolled back after a failure) before it is switched on
// again.
class PgUnitTransaction
{
public:
    explicit PgUnitTransaction(DatabaseConnection* prmConnectionP)
        : connectionP_(prmConnectionP), autoCommit_(prmConnectionP->IsUsingAutoCommit())
    {
        if (autoCommit_)
        {
            connectionP_->SetAutoCommit(false);
        }
    }
    ~PgUnitTransaction()
    {
        if (!autoCommit_)
        {
            return;
        }
        try
        {
            SQLExceptionHookSilencer silence;
            (void)connectionP_->Rollback();
        }
        catch (const SQLException&)
        {
            // Absorbed: the unit's failure is the one reported; nothing of it was committed.
        }
        connectionP_->SetAutoCommit(true);
    }
    // The unit succeeded: its work is committed, as auto-commit would have done.
    void Commit()
    {
        if (autoCommit_)
        {
            (void)connectionP_->Commit();
        }
    }
    PgUnitTransaction(const PgUnitTransaction&) = delete;
    PgUnitTransaction& operator=(const PgUnitTransaction&) = delete;

private:
    DatabaseConnection* connectionP_;
    bool autoCommit_;
};
} // namespace

void OdbcPostgreSqlRunUnit(SQLStatement& prmDDL, const std::vector<WQString>& prmStatementsV)
{
    DatabaseConnection* connectionP = prmDDL.GetDatabaseConnectionP();
    PgUnitTransaction transaction(connectionP);
    // A transaction that holds nothing else is the unit's own: a rollback undoes the unit and no
    // more, and the savepoint (two more statements) is not needed.
    const bool ownTransaction = !OdbcWorkPending(connectionP);
    const WQString savepoint(PG_UNIT_SAVEPOINT);
    if (!ownTransaction)
    {
        PgExecute(prmDDL, "SAVEPOINT " + savepoint);
    }
    try
    {
        bool sent = false;
        for (const WQString& statement : prmStatementsV)
        {
            try
            {
                PgExecute(prmDDL, statement);
            }
            catch (SQLException& e)
            {
                // Held back after part of the unit reached the server: the unit was sent, and is undone.
                e.SetNotSent(e.IsNotSent() && !sent);
                throw;
            }
            sent = true;
        }
    }
    catch (...)
    {
        try
        {
            SQLExceptionHookSilencer silence;
            prmDDL.Reset();
            if (ownTransaction)
            {
                (void)connectionP->Rollback();
            }
            else
            {
                // A pending cancel (a signal stopped the unit) must not refuse the undo, or the commit
                // after it would keep the statements before the failed one.
                SQLCancelHeldOff undo(connectionP);
                PgExecute(prmDDL, "ROLLBACK TO SAVEPOINT " + savepoint);
                PgExecute(prmDDL, "RELEASE SAVEPOINT " + savepoint);
            }
        }
        catch (const SQLException&)
        {
            // Absorbed: the session or its transaction is lost, and nothing of the unit lasts; the
            // statement's own failure is the one reported.
            prmDDL.Reset();
        }
        throw;
    }
    if (!ownTransaction)
    {
        PgExecute(prmDDL, "RELEASE SAVEPOINT " + savepoint);
    }
    transaction.Commit();
}

bool OdbcPostgreSqlConstraintOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP,
                                       bool prmEnable)
{
    if (prmEnable)
    {
        return PgEnableOperation(prmConnectionP, prmTableP);
    }
    return OdbcRunEntries(prmConnectionP, PgDisableEntries(prmConnectionP, prmTableP, false), false);
}

// A table operation on a name that the caller passes: written as a statement would name it, so that
// the catalogue finds the table the statement would alter. A name that cannot be written is false.
bool OdbcPostgreSqlTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                  bool prmEnable)
{
    WQString table;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, table))
    {
        return false;
    }
    return OdbcPostgreSqlConstraintOperation(prmConnectionP, &table, prmEnable);
}

bool OdbcPostgreSqlDisableForeignKeysRetry(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                           int prmAttempts)
{
    WQString table;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, table))
    {
        return false;
    }
    std::vector<OdbcDDLEntry> entriesV;
    try
    {
        entriesV = PgDisableEntries(prmConnectionP, &table, true);
    }
    catch (const SQLException& prmException)
    {
        // Absorbed, as the other products' catalogue failures here: shown, and nothing is switched off.
        prmException.Show();
        return false;
    }
    bool result = false;
    SQLStatement ddl(prmConnectionP);
    for (const OdbcDDLEntry& entry : entriesV)
    {
        if (entry.refusal)
        {
            // A catalogue name that cannot be written safely: shown, and this constraint stays on.
            entry.refusal->Show();
            result = false;
            continue;
        }
        result = SQLAttemptWithPauses(
            prmAttempts, ODBC_POSTGRESQL_RETRY_PAUSE_MS, [&]() { OdbcRunEntry(ddl, entry); }, result);
    }
    return result;
}

std::vector<SQLDisabledConstraint> OdbcPostgreSqlDisabledConstraints(DatabaseConnection* prmConnectionP)
{
    // Each constraint with its root: itself, or for a partition's copy the constraint of the
    // partitioned table it was cloned from.
    // A check that a partition inherits unvalidated from its table is listed once, on that table.
    const WQString left =
        "(WITH RECURSIVE k(oid, root) AS (SELECT oid, oid FROM pg_constraint WHERE conparentid = 0 "
        "UNION ALL SELECT p.oid, k.root FROM pg_constraint p, k WHERE p.conparentid = k.oid) "
        "SELECT k.root FROM k, pg_trigger g WHERE g.tgconstraint = k.oid AND g.tgisinternal AND "
        "g.tgenabled = 'D' UNION SELECT k.root FROM k, pg_constraint v WHERE v.oid = k.oid AND NOT "
        "v.convalidated AND v.contype IN ('c','f') AND NOT " +
        PgInheritedFromUnvalidated("v", PgConstraintScope("p", nullptr, false)) + ") d";
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"r.relname", "c.conname"});
    query.AddTable(left);
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("pg_class r"));
    query.WhereClause() << "c.oid = d.root AND r.oid = c.conrelid AND "
                        << PgConstraintScope("c", nullptr, false);
    query.AddOrder(WQString("ORDER BY r.relname, c.conname"));
    query.Execute();
    std::vector<SQLDisabledConstraint> disabledV;
    while (query.Fetch())
    {
        disabledV.push_back({WQString(query.Name(0)), WQString(query.Name(1))});
    }
    return disabledV;
}
