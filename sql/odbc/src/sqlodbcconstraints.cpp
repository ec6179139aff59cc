// Constraint enabling and disabling on the ODBC backend, for Microsoft SQL Server, Informix and
// PostgreSQL.
//
// Each operation reads the catalogue first, builds the whole list of DDL texts, and only then runs
// them one by one on a plain statement of the same connection: no DDL statement runs while the
// catalogue query still has rows to deliver. Names from the catalogue or the caller go through
// SQLDDLName, so a name that is not an ordinary identifier cannot change what a statement does.
#include <map>
#include <optional>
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
#include "wqcoredebug.h"

namespace
{
// How long a fetch of the Informix catalogue is retried while another session holds a lock on it:
// a pause between attempts and a cap on consecutive lock errors (about half a minute), after which
// the lock error is raised, so that a lock held for good cannot hang the caller.
constexpr int INFORMIX_CATALOGUE_LOCK_ATTEMPTS = 300;
constexpr unsigned INFORMIX_CATALOGUE_LOCK_PAUSE_MS = 100;
// The pause between the attempts of a foreign-key statement that another session's lock refused.
constexpr unsigned ODBC_POSTGRESQL_RETRY_PAUSE_MS = 5000;

enum class OdbcProduct
{
    SqlServer,
    Informix,
    PostgreSql,
    Other
};

OdbcProduct ProductOf(const DatabaseConnection* prmConnectionP)
{
    const WQString& name = prmConnectionP->GetProductName();
    if (name == ODBC_SQLSERVER)
        return OdbcProduct::SqlServer;
    if (name == ODBC_INFORMIX)
        return OdbcProduct::Informix;
    if (name == ODBC_POSTGRESQL)
        return OdbcProduct::PostgreSql;
    return OdbcProduct::Other;
}

// One entry of the statement list: its DDL text, or the refusal of a name that cannot go into one,
// with the table and constraint it concerns.
struct DDLEntry
{
    WQString text;
    std::optional<SQLException> refusal;
    SQLSchemaStep Step() const { return SQLSchemaStep{table, constraint, text}; }
    WQString table;
    WQString constraint;
    // After the statement succeeded: the rows that violate the constraint, counted as
    // SELECT count(*) FROM violationsFrom WHERE violationsWhere; any such row fails the step.
    WQString violationsFrom;
    WQString violationsWhere;
    // Added to the product's text when the statement was refused for lack of a privilege.
    const char* deniedHintP = nullptr;
};

// The rows that violate the entry's constraint, where it asks for that count.
void CountViolations(DatabaseConnection* prmConnectionP, const DDLEntry& prmEntry)
{
    if (prmEntry.violationsFrom.empty())
        return;
    int violations = 0;
    const int violationsIfNull = 0;
    SQLSelect count(prmConnectionP);
    count.BindColumn("count(*)", &violations, &violationsIfNull);
    count.AddTable(prmEntry.violationsFrom);
    count.WhereClause() << prmEntry.violationsWhere;
    count.Execute();
    (void)count.Fetch();
    if (violations > 0)
    {
        WQString message("the constraint is enforced again, but ");
        message << violations << (violations == 1 ? " row violates it" : " rows violate it")
                << ": the product does not check the rows already there when it enables the triggers";
        throw SQLException(message.c_str(), nullptr, 0, prmEntry.text);
    }
}

// The product's text of a failure, with the entry's hint when the product refused it for lack of a
// privilege.
WQString FailureText(const DDLEntry& prmEntry, const WQString& prmMessage)
{
    if (prmEntry.deniedHintP == nullptr || prmMessage.find("permission denied") == std::string::npos)
        return prmMessage;
    return prmMessage + " (" + prmEntry.deniedHintP + ")";
}

// Builds an entry from pieces around one name, as written or refused.
DDLEntry MakeEntry(const char* prmBeforeP, const OdbcDDLText& prmName, const char* prmAfterP)
{
    OdbcDDLText text = OdbcDDLAround(prmBeforeP, prmName, prmAfterP);
    DDLEntry entry;
    entry.text = text.text;
    entry.refusal = text.refusal;
    return entry;
}

// Runs one entry on the DDL statement, which is left empty for the next one, and tells the schema
// observer how it went.
void RunEntry(SQLStatement& prmDDL, const DDLEntry& prmEntry)
{
    if (prmEntry.refusal)
    {
        SQLSchemaStepOutcome(prmEntry.Step(), SQLSchemaOutcome::Refused, prmEntry.refusal->GetNativeCode(),
                             prmEntry.refusal->GetMessage());
        throw *prmEntry.refusal;
    }
    prmDDL.Reset();
    try
    {
        prmDDL << prmEntry.text;
        prmDDL.Execute();
        CountViolations(prmDDL.GetDatabaseConnectionP(), prmEntry);
    }
    catch (const SQLException& e)
    {
        prmDDL.Reset();
        SQLSchemaStepOutcome(prmEntry.Step(), SQLSchemaOutcome::Failed, e.GetNativeCode(),
                             FailureText(prmEntry, e.GetMessage()));
        throw;
    }
    catch (const WQException& e)
    {
        prmDDL.Reset();
        SQLSchemaStepOutcome(prmEntry.Step(), SQLSchemaOutcome::Failed, 0, WQString(e.what()));
        throw;
    }
    catch (...)
    {
        prmDDL.Reset();
        throw;
    }
    prmDDL.Reset();
    SQLSchemaStepOutcome(prmEntry.Step(), SQLSchemaOutcome::Done);
}

// Runs the list in order, skipping empty entries. A failing entry makes the result false and the
// run goes on with the next one; with prmStopAtFailure its exception leaves instead.
bool RunEntries(DatabaseConnection* prmConnectionP, const std::vector<DDLEntry>& prmEntriesV,
                bool prmStopAtFailure)
{
    bool result = true;
    SQLStatement ddl(prmConnectionP);
    for (const DDLEntry& entry : prmEntriesV)
    {
        if (entry.text.empty() && !entry.refusal)
            continue;
        // A statement the schema observer holds back is work left undone.
        if (!entry.refusal && !SQLSchemaStepSends(entry.Step()))
        {
            result = false;
            continue;
        }
        if (prmStopAtFailure)
        {
            RunEntry(ddl, entry);
            continue;
        }
        // The failure of one statement is absorbed: the operation reports it in its result.
        try
        {
            RunEntry(ddl, entry);
        }
        catch (const SQLException&)
        {
            result = false;
        }
        catch (const WQException&)
        {
            result = false;
        }
    }
    return result;
}

// Informix: one "set constraints" entry per catalogue row. Lock errors while fetching are retried
// (bounded, see INFORMIX_CATALOGUE_LOCK_ATTEMPTS); the rows read before them stay in the list.
std::vector<DDLEntry> CollectInformix(OdbcCatalogueQuery& prmQuery, const char* prmNameBufferP,
                                      const char* prmSuffixP)
{
    std::vector<DDLEntry> entriesV;
    bool more = true;
    int lockErrors = 0;
    while (more)
    {
        try
        {
            more = prmQuery.Fetch();
            lockErrors = 0;
        }
        catch (const SQLException& e)
        {
            if (!OdbcIsInformixLockError(e.GetNativeCode()) ||
                ++lockErrors >= INFORMIX_CATALOGUE_LOCK_ATTEMPTS)
                throw;
            // The lock error is dropped and the fetch repeated after a pause.
            SQLSchemaPause(INFORMIX_CATALOGUE_LOCK_PAUSE_MS);
            continue;
        }
        if (more)
        {
            entriesV.push_back(
                MakeEntry("set constraints ", prmQuery.DDLName(1, OdbcInformixCatalogueName), prmSuffixP));
            entriesV.back().constraint = prmNameBufferP;
        }
    }
    return entriesV;
}

// Informix catalogue query of the schema-wide operations, for the wanted states ("('E','F')" or
// "('D','F')").
void BuildInformixSchemaQuery(SQLSelect& prmQuery, char* prmNameBufferP, std::int32_t prmSize,
                              const char* prmStatesP)
{
    prmQuery.BindColumn("constrname", prmNameBufferP, prmSize);
    prmQuery.AddTable(WQString("sysconstraints c"));
    prmQuery.AddTable(WQString("sysobjstate os"));
    prmQuery.WhereClause() << "c.constrname = os.name"
                           << " AND "
                           << "c.constrtype in ('C','N','R','U')"
                           << " AND "
                           << "os.state in " << prmStatesP;
}

// Informix catalogue query of the table operations: the foreign keys of one table.
void BuildInformixTableQuery(SQLSelect& prmQuery, char* prmNameBufferP, std::int32_t prmSize,
                             const WQString& prmTableName, const char* prmStatesP)
{
    WQString table(prmTableName);
    table.ToLower();
    prmQuery.BindColumn("constrname", prmNameBufferP, prmSize);
    prmQuery.AddTable(WQString("sysconstraints c"));
    prmQuery.AddTable(WQString("sysobjstate os"));
    prmQuery.AddTable(WQString("systables t"));
    // The table name is a character literal here, with its quotes doubled.
    prmQuery.WhereClause() << "c.constrname = os.name"
                           << " AND "
                           << "c.tabid = t.tabid"
                           << " AND "
                           << "t.tabname = " << SQLCatalogueLiteral(table) << " AND "
                           << "c.constrtype = 'R'"
                           << " AND "
                           << "os.state in " << prmStatesP;
}

// The tables of the Informix constraints, for a schema observer that wants each step to name its
// table: one more catalogue read, made only then.
void NameInformixTables(DatabaseConnection* prmConnectionP, std::vector<DDLEntry>& prmEntriesV)
{
    const SQLSchemaObserver* observerP = SQLGetSchemaObserver();
    if (observerP == nullptr || !observerP->NamesTables() || prmEntriesV.empty())
        return;
    std::map<std::string, std::string> tableOf;
    try
    {
        char constraint[SQL_CATALOGUE_NAME_BYTES] = {};
        char table[SQL_CATALOGUE_NAME_BYTES] = {};
        SQLSelect query(prmConnectionP);
        query.BindColumn("constrname", constraint, SQL_CATALOGUE_NAME_BYTES);
        query.BindColumn("tabname", table, SQL_CATALOGUE_NAME_BYTES);
        query.AddTable(WQString("sysconstraints c"));
        query.AddTable(WQString("systables t"));
        query.WhereClause() << "c.tabid = t.tabid";
        query.Execute();
        while (query.Fetch())
            tableOf[constraint] = table;
    }
    catch (const SQLException&)
    {
        // Absorbed: the names only describe the steps; without them the steps name no table.
        return;
    }
    for (DDLEntry& entry : prmEntriesV)
    {
        auto found = tableOf.find(entry.constraint.c_str());
        if (found != tableOf.end())
            entry.table = found->second.c_str();
    }
}

// What follows the table name when SQL Server enables a table's constraints: with the schema
// observer's asking, the rows already there are checked too, which leaves the constraints trusted.
const char* SqlServerEnableSuffix()
{
    const SQLSchemaObserver* observerP = SQLGetSchemaObserver();
    return observerP != nullptr && observerP->ChecksExistingRows() ? " WITH CHECK CHECK CONSTRAINT ALL"
                                                                   : " CHECK CONSTRAINT ALL";
}

bool InformixSchemaOperation(DatabaseConnection* prmConnectionP, const char* prmStatesP,
                             const char* prmSuffixP)
{
    std::vector<DDLEntry> entriesV;
    {
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        BuildInformixSchemaQuery(query, name, SQL_CATALOGUE_NAME_BYTES, prmStatesP);
        query.Execute();
        entriesV = CollectInformix(query, name, prmSuffixP);
    }
    NameInformixTables(prmConnectionP, entriesV);
    return RunEntries(prmConnectionP, entriesV, false);
}

bool InformixTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                            const char* prmStatesP, const char* prmSuffixP, bool prmStopAtFailure)
{
    std::vector<DDLEntry> entriesV;
    {
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        BuildInformixTableQuery(query, name, SQL_CATALOGUE_NAME_BYTES, prmTableName, prmStatesP);
        query.Execute();
        entriesV = CollectInformix(query, name, prmSuffixP);
    }
    for (DDLEntry& entry : entriesV)
        entry.table = prmTableName;
    return RunEntries(prmConnectionP, entriesV, prmStopAtFailure);
}

// SQL Server schema-wide operations: one statement per base table of the schema.
bool SqlServerSchemaOperation(DatabaseConnection* prmConnectionP, bool prmEnable)
{
    std::vector<DDLEntry> entriesV;
    {
        char table[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        query.BindColumn("table_name", table, SQL_CATALOGUE_NAME_BYTES);
        query.AddTable(WQString("INFORMATION_SCHEMA.TABLES"));
        query.WhereClause() << " table_type = 'BASE TABLE' "
                            << " AND "
                            << " table_schema != 'INFORMATION_SCHEMA' "
                            << " AND "
                            << " table_name != 'dtproperties' ";
        query.Execute();
        while (query.Fetch())
        {
            // Enabling writes the table name as a quoted identifier, disabling as it is.
            if (prmEnable)
                entriesV.push_back(MakeEntry("ALTER TABLE ", query.DDLName(1, SQLDoubleQuotedDDLName),
                                             SqlServerEnableSuffix()));
            else
                entriesV.push_back(MakeEntry("ALTER TABLE ", query.DDLName(1, OdbcSqlServerCatalogueName),
                                             " NOCHECK CONSTRAINT ALL"));
            entriesV.back().table = table;
        }
    }
    return RunEntries(prmConnectionP, entriesV, false);
}

// SQL Server table operations: one statement with the name as passed; its failure is the result.
bool SqlServerTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                             const char* prmSuffixP)
{
    std::vector<DDLEntry> entriesV{
        MakeEntry("ALTER TABLE ", OdbcWriteName(prmTableName, OdbcSqlServerName), prmSuffixP)};
    entriesV.back().table = prmTableName;
    return RunEntries(prmConnectionP, entriesV, false);
}

// ---- PostgreSQL
//
// A foreign key is enforced by internal triggers, linked to it through pg_trigger.tgconstraint;
// switching them off (tgenabled 'D') stops the checks, and switching them on again checks nothing of
// what was written meanwhile. A foreign key or check constraint added NOT VALID is enforced for new
// rows but its old rows were never checked (convalidated false) until VALIDATE CONSTRAINT runs. User
// triggers are not constraints and are never touched.

constexpr const char* PG_TRIGGERS_NEED_SUPERUSER =
    "switching a constraint's internal triggers needs a superuser of the product";

// The constraints that a catalogue read covers: those of the current schema, or, for a table named by
// the caller (as written into a statement, so read as the product reads it there), the table's own
// foreign keys and, with prmReferring, also those of other tables that refer to it.
WQString PgConstraintScope(const WQString* prmTableP, bool prmReferring)
{
    if (prmTableP == nullptr)
        return WQString("c.connamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    const WQString table = "to_regclass(" + SQLCatalogueLiteral(*prmTableP) + ")";
    if (prmReferring)
        return "(c.conrelid = " + table + " OR c.confrelid = " + table + ")";
    return "c.conrelid = " + table;
}

// "schema.table" of a catalogue row, each name as the product reads it back exactly.
OdbcDDLText PgQualifiedName(const OdbcCatalogueQuery& prmQuery, int prmSchemaColumn, int prmTableColumn)
{
    OdbcDDLText schema = prmQuery.DDLName(prmSchemaColumn, OdbcPostgreSqlCatalogueName);
    OdbcDDLText table = prmQuery.DDLName(prmTableColumn, OdbcPostgreSqlCatalogueName);
    if (schema.refusal)
        return schema;
    if (table.refusal)
        return table;
    schema.text << "." << table.text;
    return schema;
}

// The internal triggers to switch, one statement per constraint and table that names each of them:
// ALTER TABLE s.t ENABLE TRIGGER "a", ENABLE TRIGGER "b". Enabling takes the disabled triggers of
// every kind of constraint (prmForeignKeysOnly false), disabling those of foreign keys. With
// prmCheckedFks, the validated foreign keys whose triggers are enabled collect the keys of their
// entries (constraint oid), for the count of the rows written while they were off.
std::vector<DDLEntry> PgTriggerEntries(DatabaseConnection* prmConnectionP, const WQString& prmScope,
                                       bool prmEnable, bool prmForeignKeysOnly,
                                       std::vector<std::pair<std::string, std::size_t>>* prmCheckedFksP)
{
    std::vector<DDLEntry> entriesV;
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
            entriesV.push_back(MakeEntry("ALTER TABLE ", PgQualifiedName(query, 3, 4), actionP));
            entriesV.back().table = table;
            entriesV.back().constraint = constraint;
            entriesV.back().deniedHintP = PG_TRIGGERS_NEED_SUPERUSER;
            if (prmCheckedFksP != nullptr && checked[0] == 'y')
                prmCheckedFksP->emplace_back(oid, entriesV.size() - 1);
        }
        else if (!triggerName.refusal)
        {
            entriesV.back().text << "," << actionP;
        }
        DDLEntry& entry = entriesV.back();
        if (triggerName.refusal && !entry.refusal)
        {
            entry.refusal = triggerName.refusal;
            entry.text.clear();
        }
        if (!entry.refusal)
            entry.text << triggerName.text;
        lastKey = key;
    }
    return entriesV;
}

// The constraints not yet validated (foreign keys and check constraints added NOT VALID), one
// VALIDATE CONSTRAINT statement each.
std::vector<DDLEntry> PgValidateEntries(DatabaseConnection* prmConnectionP, const WQString& prmScope,
                                        bool prmForeignKeysOnly)
{
    std::vector<DDLEntry> entriesV;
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
            start.refusal = name.refusal;
        entriesV.push_back(MakeEntry("", start, ""));
        if (!entriesV.back().refusal)
            entriesV.back().text << name.text;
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
            check.from = child.text + " x";
        else
            check.keysSet << " AND ";
        check.keysSet << "x." << column.text << " IS NOT NULL";
        if (check.matches.empty())
            check.matches << "SELECT 1 FROM " << parent.text << " y WHERE ";
        else
            check.matches << " AND ";
        check.matches << "y." << referenced.text << " = x." << column.text;
    }
    return checks;
}

// For the foreign keys whose triggers are enabled again: the rows of the referencing table whose key
// (all of its columns set) has no row in the referenced table, attached to the last entry of each key.
void PgAttachViolationCounts(DatabaseConnection* prmConnectionP,
                             const std::vector<std::pair<std::string, std::size_t>>& prmCheckedFksV,
                             std::vector<DDLEntry>& prmEntriesV)
{
    if (prmCheckedFksV.empty())
        return;
    std::map<std::string, std::size_t> lastEntryOf;
    WQString oids;
    for (const auto& fk : prmCheckedFksV)
    {
        // An object identifier is a number; anything else never goes into the query.
        if (fk.first.empty() || fk.first.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (lastEntryOf.count(fk.first) == 0)
            AppendToList(oids, WQString(fk.first.c_str()));
        lastEntryOf[fk.first] = fk.second;
    }
    if (oids.empty())
        return;
    const std::map<std::string, PgKeyCheck> checks = PgReadKeyChecks(prmConnectionP, oids);
    for (const auto& last : lastEntryOf)
    {
        auto found = checks.find(last.first);
        // A key whose names cannot be written is not counted: its statement stands on its own.
        if (found == checks.end() || found->second.refused || found->second.from.empty())
            continue;
        DDLEntry& entry = prmEntriesV.at(last.second);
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
    std::vector<DDLEntry> entriesV = PgTriggerEntries(prmConnectionP, scope, true, prmTableP != nullptr,
                                                      PgCountsViolations() ? &checkedFksV : nullptr);
    PgAttachViolationCounts(prmConnectionP, checkedFksV, entriesV);
    std::vector<DDLEntry> validateV = PgValidateEntries(prmConnectionP, scope, prmTableP != nullptr);
    entriesV.insert(entriesV.end(), validateV.begin(), validateV.end());
    return RunEntries(prmConnectionP, entriesV, false);
}

bool PgDisableOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP)
{
    return RunEntries(
        prmConnectionP,
        PgTriggerEntries(prmConnectionP, PgConstraintScope(prmTableP, false), false, true, nullptr), false);
}

// A table operation on a name that the caller passes: written as a statement would name it, so that
// the catalogue finds the table the statement would alter. A name that cannot be written is false.
bool PgTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName, bool prmEnable)
{
    WQString table;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, table))
        return false;
    return prmEnable ? PgEnableOperation(prmConnectionP, &table) : PgDisableOperation(prmConnectionP, &table);
}
} // namespace

bool SQLConstraintOperationsServe(const DatabaseConnection& prmConnection)
{
    return prmConnection.GetBackendIndex() != SQL_BACKEND_ODBC ||
           ProductOf(&prmConnection) != OdbcProduct::Other;
}

bool SQLStatement::OdbcDisableAllConstraints()
{
    switch (ProductOf(databaseConnectionP))
    {
    case OdbcProduct::SqlServer:
        return SqlServerSchemaOperation(databaseConnectionP, false);
    case OdbcProduct::Informix:
        return InformixSchemaOperation(databaseConnectionP, "('E','F')", " disabled");
    case OdbcProduct::PostgreSql:
        return PgDisableOperation(databaseConnectionP, nullptr);
    case OdbcProduct::Other:
        break;
    }
    return false;
}

bool SQLStatement::OdbcEnableAllConstraints()
{
    switch (ProductOf(databaseConnectionP))
    {
    case OdbcProduct::SqlServer:
        return SqlServerSchemaOperation(databaseConnectionP, true);
    case OdbcProduct::Informix:
        return InformixSchemaOperation(databaseConnectionP, "('D','F')", " enabled");
    case OdbcProduct::PostgreSql:
        return PgEnableOperation(databaseConnectionP, nullptr);
    case OdbcProduct::Other:
        break;
    }
    return false;
}

bool SQLStatement::OdbcDisableTableForeignKeys(const WQString& prmTableName)
{
    switch (ProductOf(databaseConnectionP))
    {
    case OdbcProduct::SqlServer:
        return SqlServerTableOperation(databaseConnectionP, prmTableName, " NOCHECK CONSTRAINT ALL");
    case OdbcProduct::Informix:
        return InformixTableOperation(databaseConnectionP, prmTableName, "('E','F')", " disabled", false);
    case OdbcProduct::PostgreSql:
        return PgTableOperation(databaseConnectionP, prmTableName, false);
    case OdbcProduct::Other:
        break;
    }
    return false;
}

bool SQLStatement::OdbcEnableTableForeignKeys(const WQString& prmTableName)
{
    switch (ProductOf(databaseConnectionP))
    {
    case OdbcProduct::SqlServer:
        return SqlServerTableOperation(databaseConnectionP, prmTableName, SqlServerEnableSuffix());
    case OdbcProduct::Informix:
        // Enabling a table's foreign keys stops at the first statement that fails.
        return InformixTableOperation(databaseConnectionP, prmTableName, "('D','F')", " enabled", true);
    case OdbcProduct::PostgreSql:
        return PgTableOperation(databaseConnectionP, prmTableName, true);
    case OdbcProduct::Other:
        break;
    }
    return false;
}

bool OdbcPostgreSqlDisableForeignKeysRetry(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                           int prmAttempts)
{
    WQString table;
    if (!SQLTryDDLName(prmTableName, SQLDDLDialect::PostgreSql, table))
        return false;
    std::vector<DDLEntry> entriesV;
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
    for (const DDLEntry& entry : entriesV)
    {
        if (entry.refusal)
        {
            // A catalogue name that cannot be written safely: shown, and this constraint stays on.
            entry.refusal->Show();
            result = false;
            continue;
        }
        result = SQLAttemptWithPauses(
            prmAttempts, ODBC_POSTGRESQL_RETRY_PAUSE_MS, [&]() { RunEntry(ddl, entry); }, result);
    }
    return result;
}
