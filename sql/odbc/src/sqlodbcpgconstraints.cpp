// Constraint enabling and disabling on PostgreSQL behind ODBC.
//
// A foreign key is enforced by internal triggers, linked to it through pg_trigger.tgconstraint;
// switching them off (tgenabled 'D') stops the checks, and switching them on again checks nothing of
// what was written meanwhile. A foreign key or check constraint added NOT VALID is enforced for new
// rows but its old rows were never checked (convalidated false) until VALIDATE CONSTRAINT runs. User
// triggers are not constraints and are never touched.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sqlbackendsupport.h"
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

// The constraints that a catalogue read covers: those of the current schema, or, for a table named by
// the caller (as written into a statement, so read as the product reads it there), the table's own
// foreign keys and, with prmReferring, also those of other tables that refer to it.
WQString PgConstraintScope(const WQString* prmTableP, bool prmReferring)
{
    if (prmTableP == nullptr)
    {
        return WQString("c.connamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    }
    const WQString table = "to_regclass(" + OdbcPostgreSqlLiteral(*prmTableP) + ")";
    if (prmReferring)
    {
        return "(c.conrelid = " + table + " OR c.confrelid = " + table + ")";
    }
    return "c.conrelid = " + table;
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

// The internal triggers to switch, one statement per constraint and table that names each of them:
// ALTER TABLE s.t ENABLE TRIGGER "a", ENABLE TRIGGER "b". Enabling takes the disabled triggers of
// every kind of constraint (prmForeignKeysOnly false), disabling those of foreign keys. With
// prmCheckedFks, the validated foreign keys whose triggers are enabled collect the keys of their
// entries (constraint oid), for the count of the rows written while they were off.
std::vector<OdbcDDLEntry> PgTriggerEntries(DatabaseConnection* prmConnectionP, const WQString& prmScope,
                                           bool prmEnable, bool prmForeignKeysOnly,
                                           std::vector<std::pair<std::string, std::size_t>>* prmCheckedFksP)
{
    std::vector<OdbcDDLEntry> entriesV;
    char checked[2] = {};
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"c.oid", "c.conname", "n.nspname", "r.relname", "g.tgname"});
    const char* oid = query.Name(0);
    const char* constraint = query.Name(1);
    const char* schema = query.Name(2);
    const char* table = query.Name(3);
    query.BindColumn("CASE WHEN c.contype = 'f' AND c.convalidated THEN 'y' ELSE 'n' END", checked,
                     sizeof(checked));
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("pg_trigger g"));
    query.AddTable(WQString("pg_class r"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "g.tgconstraint = c.oid AND g.tgisinternal AND g.tgrelid = r.oid AND "
                           "r.relnamespace = n.oid AND "
                        << prmScope << (prmForeignKeysOnly ? " AND c.contype = 'f'" : "")
                        << (prmEnable ? " AND g.tgenabled = 'D'" : " AND g.tgenabled <> 'D'");
    query.AddOrder(WQString("ORDER BY c.conname, c.oid, n.nspname, r.relname, g.tgname"));
    query.Execute();
    const char* actionP = prmEnable ? " ENABLE TRIGGER " : " DISABLE TRIGGER ";
    std::string lastKey;
    while (query.Fetch())
    {
        const std::string key = std::string(oid) + "/" + schema + "." + table;
        const OdbcDDLText triggerName = query.DDLName(5, OdbcPostgreSqlCatalogueName);
        if (key != lastKey || entriesV.back().refusal)
        {
            entriesV.push_back(OdbcMakeEntry("ALTER TABLE ", PgQualifiedName(query, 3, 4), actionP));
            entriesV.back().table = table;
            entriesV.back().constraint = constraint;
            entriesV.back().deniedHintP = PG_TRIGGERS_NEED_SUPERUSER;
            if (prmCheckedFksP != nullptr && checked[0] == 'y')
            {
                prmCheckedFksP->emplace_back(oid, entriesV.size() - 1);
            }
        }
        else if (!triggerName.refusal)
        {
            entriesV.back().text << "," << actionP;
        }
        OdbcDDLEntry& entry = entriesV.back();
        if (triggerName.refusal && !entry.refusal)
        {
            entry.refusal = triggerName.refusal;
            entry.text.clear();
        }
        if (!entry.refusal)
        {
            entry.text << triggerName.text;
        }
        lastKey = key;
    }
    return entriesV;
}

// The constraints not yet validated (foreign keys and check constraints added NOT VALID), one
// VALIDATE CONSTRAINT statement each.
std::vector<OdbcDDLEntry> PgValidateEntries(DatabaseConnection* prmConnectionP, const WQString& prmScope,
                                            bool prmForeignKeysOnly)
{
    std::vector<OdbcDDLEntry> entriesV;
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"c.conname", "n.nspname", "r.relname"});
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("pg_class r"));
    query.AddTable(WQString("pg_namespace n"));
    query.WhereClause() << "c.conrelid = r.oid AND r.relnamespace = n.oid AND NOT c.convalidated AND "
                        << prmScope
                        << (prmForeignKeysOnly ? " AND c.contype = 'f'" : " AND c.contype IN ('c','f')");
    query.AddOrder(WQString("ORDER BY n.nspname, r.relname, c.conname"));
    query.Execute();
    while (query.Fetch())
    {
        const OdbcDDLText name = query.DDLName(1, OdbcPostgreSqlCatalogueName);
        OdbcDDLText start =
            OdbcDDLAround("ALTER TABLE ", PgQualifiedName(query, 2, 3), " VALIDATE CONSTRAINT ");
        if (!start.refusal && name.refusal)
        {
            start.refusal = name.refusal;
        }
        entriesV.push_back(OdbcMakeEntry("", start, ""));
        if (!entriesV.back().refusal)
        {
            entriesV.back().text << name.text;
        }
        entriesV.back().table = query.Name(2);
        entriesV.back().constraint = query.Name(0);
    }
    return entriesV;
}

// The condition pieces of a foreign key's violation count: the referencing table, the test that all
// of its key columns are set, and the match in the referenced table. A key with a name that cannot be
// written is refused.
struct PgKeyCheck
{
    WQString from;
    WQString keysSet;
    WQString matches;
    bool refused = false;
};

// The checks of the foreign keys with these object identifiers, one per key, read column by column.
std::map<std::string, PgKeyCheck> PgReadKeyChecks(DatabaseConnection* prmConnectionP, const WQString& prmOids)
{
    std::map<std::string, PgKeyCheck> checks;
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames(
        {"c.oid", "cn.nspname", "cr.relname", "fn.nspname", "fr.relname", "ca.attname", "fa.attname"});
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("unnest(c.conkey, c.confkey) WITH ORDINALITY k(ck, fk, i)"));
    query.AddTable(WQString("pg_class cr"));
    query.AddTable(WQString("pg_namespace cn"));
    query.AddTable(WQString("pg_class fr"));
    query.AddTable(WQString("pg_namespace fn"));
    query.AddTable(WQString("pg_attribute ca"));
    query.AddTable(WQString("pg_attribute fa"));
    query.WhereClause()
        << "c.oid IN (" << prmOids << ") AND cr.oid = c.conrelid AND cn.oid = cr.relnamespace "
        << "AND fr.oid = c.confrelid AND fn.oid = fr.relnamespace AND ca.attrelid = c.conrelid "
        << "AND ca.attnum = k.ck AND fa.attrelid = c.confrelid AND fa.attnum = k.fk";
    query.AddOrder(WQString("ORDER BY c.oid, k.i"));
    query.Execute();
    while (query.Fetch())
    {
        PgKeyCheck& check = checks[query.Name(0)];
        const OdbcDDLText child = PgQualifiedName(query, 2, 3);
        const OdbcDDLText parent = PgQualifiedName(query, 4, 5);
        const OdbcDDLText column = query.DDLName(6, OdbcPostgreSqlCatalogueName);
        const OdbcDDLText referenced = query.DDLName(7, OdbcPostgreSqlCatalogueName);
        if (child.refusal || parent.refusal || column.refusal || referenced.refusal)
        {
            check.refused = true;
            continue;
        }
        if (check.from.empty())
        {
            check.from = child.text + " x";
        }
        else
        {
            check.keysSet << " AND ";
        }
        check.keysSet << "x." << column.text << " IS NOT NULL";
        if (check.matches.empty())
        {
            check.matches << "SELECT 1 FROM " << parent.text << " y WHERE ";
        }
        else
        {
            check.matches << " AND ";
        }
        check.matches << "y." << referenced.text << " = x." << column.text;
    }
    return checks;
}

// For the foreign keys whose triggers are enabled again: the rows of the referencing table whose key
// (all of its columns set) has no row in the referenced table, attached to the last entry of each key.
void PgAttachViolationCounts(DatabaseConnection* prmConnectionP,
                             const std::vector<std::pair<std::string, std::size_t>>& prmCheckedFksV,
                             std::vector<OdbcDDLEntry>& prmEntriesV)
{
    if (prmCheckedFksV.empty())
    {
        return;
    }
    std::map<std::string, std::size_t> lastEntryOf;
    WQString oids;
    for (const auto& fk : prmCheckedFksV)
    {
        // An object identifier is a number; anything else never goes into the query.
        if (fk.first.empty() || fk.first.find_first_not_of("0123456789") != std::string::npos)
        {
            continue;
        }
        if (lastEntryOf.count(fk.first) == 0)
        {
            AppendToList(oids, WQString(fk.first.c_str()));
        }
        lastEntryOf[fk.first] = fk.second;
    }
    if (oids.empty())
    {
        return;
    }
    const std::map<std::string, PgKeyCheck> checks = PgReadKeyChecks(prmConnectionP, oids);
    for (const auto& last : lastEntryOf)
    {
        auto found = checks.find(last.first);
        // A key whose names cannot be written is not counted: its statement stands on its own.
        if (found == checks.end() || found->second.refused || found->second.from.empty())
        {
            continue;
        }
        OdbcDDLEntry& entry = prmEntriesV.at(last.second);
        entry.violationsFrom = found->second.from;
        entry.violationsWhere = found->second.keysSet + " AND NOT EXISTS (" + found->second.matches + ")";
    }
}

// Whether enabling counts the rows that the foreign keys' triggers missed while they were off.
bool PgCountsViolations()
{
    const SQLSchemaObserver* observerP = SQLGetSchemaObserver();
    return observerP != nullptr && observerP->ChecksExistingRows();
}

// Enables the disabled internal triggers of the constraints in scope, then validates the constraints
// that are not validated. The whole catalogue is read before the first statement runs.
bool PgEnableOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP)
{
    const WQString scope = PgConstraintScope(prmTableP, false);
    std::vector<std::pair<std::string, std::size_t>> checkedFksV;
    std::vector<OdbcDDLEntry> entriesV = PgTriggerEntries(prmConnectionP, scope, true, prmTableP != nullptr,
                                                          PgCountsViolations() ? &checkedFksV : nullptr);
    PgAttachViolationCounts(prmConnectionP, checkedFksV, entriesV);
    std::vector<OdbcDDLEntry> validateV = PgValidateEntries(prmConnectionP, scope, prmTableP != nullptr);
    entriesV.insert(entriesV.end(), validateV.begin(), validateV.end());
    return OdbcRunEntries(prmConnectionP, entriesV, false);
}

bool PgDisableOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP)
{
    return OdbcRunEntries(
        prmConnectionP,
        PgTriggerEntries(prmConnectionP, PgConstraintScope(prmTableP, false), false, true, nullptr), false);
}
} // namespace

bool OdbcPostgreSqlConstraintOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP,
                                       bool prmEnable)
{
    return prmEnable ? PgEnableOperation(prmConnectionP, prmTableP)
                     : PgDisableOperation(prmConnectionP, prmTableP);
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
        entriesV = PgTriggerEntries(prmConnectionP, PgConstraintScope(&table, true), false, true, nullptr);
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
    static const char* const kLeft =
        "(WITH RECURSIVE k(oid, root) AS (SELECT oid, oid FROM pg_constraint WHERE conparentid = 0 "
        "UNION ALL SELECT p.oid, k.root FROM pg_constraint p, k WHERE p.conparentid = k.oid) "
        "SELECT k.root FROM k, pg_trigger g WHERE g.tgconstraint = k.oid AND g.tgisinternal AND "
        "g.tgenabled = 'D' UNION SELECT k.root FROM k, pg_constraint v WHERE v.oid = k.oid AND NOT "
        "v.convalidated AND v.contype IN ('c','f')) d";
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"r.relname", "c.conname"});
    query.AddTable(WQString(kLeft));
    query.AddTable(WQString("pg_constraint c"));
    query.AddTable(WQString("pg_class r"));
    query.WhereClause() << "c.oid = d.root AND r.oid = c.conrelid AND " << PgConstraintScope(nullptr, false);
    query.AddOrder(WQString("ORDER BY r.relname, c.conname"));
    query.Execute();
    std::vector<SQLDisabledConstraint> disabledV;
    while (query.Fetch())
    {
        disabledV.push_back({WQString(query.Name(0)), WQString(query.Name(1))});
    }
    return disabledV;
}
