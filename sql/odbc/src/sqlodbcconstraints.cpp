// Constraint enabling and disabling on the ODBC backend, for Microsoft SQL Server and Informix, the
// list of DDL statements that the operations of every product run.
//
// Each operation reads the catalogue first, builds the whole list of DDL texts, and only then runs
// them one by one on a plain statement of the same connection: no DDL statement runs while the
// catalogue query still has rows to deliver. Names from the catalogue or the caller go through
// SQLDDLName, so a name that is not an ordinary identifier cannot change what a statement does.
#include <algorithm>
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
#include "sqlproductoperations.h"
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

// The product's text of a failure, with the entry's hint when the product refused it for lack of a
// privilege.
WQString FailureText(const OdbcDDLEntry& prmEntry, const WQString& prmMessage)
{
    if (prmEntry.deniedHintP == nullptr || prmMessage.find("permission denied") == std::string::npos)
    {
        return prmMessage;
    }
    return prmMessage + " (" + prmEntry.deniedHintP + ")";
}

// Informix: one "set constraints" entry per catalogue row. Lock errors while fetching are retried
// (bounded, see INFORMIX_CATALOGUE_LOCK_ATTEMPTS); the rows read before them stay in the list. With a
// type buffer, the entries of primary and unique keys come first: a foreign key can only be enabled
// once the key it refers to is.
std::vector<OdbcDDLEntry> CollectInformix(OdbcCatalogueQuery& prmQuery, const char* prmNameBufferP,
                                          const char* prmSuffixP, const char* prmTypeBufferP = nullptr)
{
    std::vector<OdbcDDLEntry> keysV;
    std::vector<OdbcDDLEntry> entriesV;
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
            {
                throw;
            }
            // The lock error is dropped and the fetch repeated after a pause.
            SQLSchemaPause(INFORMIX_CATALOGUE_LOCK_PAUSE_MS);
            continue;
        }
        if (more)
        {
            const bool key =
                prmTypeBufferP != nullptr && (prmTypeBufferP[0] == 'P' || prmTypeBufferP[0] == 'U');
            std::vector<OdbcDDLEntry>& listV = key ? keysV : entriesV;
            listV.push_back(OdbcMakeEntry("set constraints ", prmQuery.DDLName(1, OdbcInformixCatalogueName),
                                          prmSuffixP));
            listV.back().constraint = prmNameBufferP;
        }
    }
    keysV.insert(keysV.end(), entriesV.begin(), entriesV.end());
    return keysV;
}

// Informix: the state of a constraint, not of an index or trigger of the same name (an index made
// before the key it serves often carries the key's name).
constexpr const char* INFORMIX_CONSTRAINT_STATE =
    "c.constrname = os.name AND c.tabid = os.tabid AND os.objtype = 'C'";

// Informix catalogue query of the schema-wide operations, for the wanted states ("('E','F')" or
// "('D','F')"). Disabling leaves primary keys alone. Enabling takes them too, with each constraint's
// type: a primary key is switched off with everything else by "set constraints for t disabled", and
// would otherwise stay off.
void BuildInformixSchemaQuery(SQLSelect& prmQuery, char* prmNameBufferP, char* prmTypeBufferP,
                              std::int32_t prmSize, const char* prmStatesP)
{
    prmQuery.BindColumn("constrname", prmNameBufferP, prmSize);
    if (prmTypeBufferP != nullptr)
    {
        prmQuery.BindColumn("constrtype", prmTypeBufferP, prmSize);
    }
    prmQuery.AddTable(WQString("sysconstraints c"));
    prmQuery.AddTable(WQString("sysobjstate os"));
    prmQuery.WhereClause() << INFORMIX_CONSTRAINT_STATE << " AND "
                           << (prmTypeBufferP != nullptr ? "c.constrtype in ('C','N','P','R','U')"
                                                         : "c.constrtype in ('C','N','R','U')")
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
    prmQuery.WhereClause() << INFORMIX_CONSTRAINT_STATE << " AND "
                           << "c.tabid = t.tabid"
                           << " AND "
                           << "t.tabname = " << SQLCatalogueLiteral(table) << " AND "
                           << "c.constrtype = 'R'"
                           << " AND "
                           << "os.state in " << prmStatesP;
}

// The tables of the Informix constraints, for a schema observer that wants each step to name its
// table: one more catalogue read, made only then.
void NameInformixTables(DatabaseConnection* prmConnectionP, std::vector<OdbcDDLEntry>& prmEntriesV)
{
    const SQLSchemaObserver* observerP = SQLGetSchemaObserver();
    if (observerP == nullptr || !observerP->NamesTables() || prmEntriesV.empty())
    {
        return;
    }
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
        {
            tableOf[constraint] = table;
        }
    }
    catch (const SQLException&)
    {
        // Absorbed: the names only describe the steps; without them the steps name no table.
        return;
    }
    for (OdbcDDLEntry& entry : prmEntriesV)
    {
        auto found = tableOf.find(entry.constraint.c_str());
        if (found != tableOf.end())
        {
            entry.table = found->second.c_str();
        }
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

bool InformixSchemaOperation(DatabaseConnection* prmConnectionP, bool prmEnable)
{
    const char* statesP = prmEnable ? "('D','F')" : "('E','F')";
    const char* suffixP = prmEnable ? " enabled" : " disabled";
    std::vector<OdbcDDLEntry> entriesV;
    {
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        char type[SQL_CATALOGUE_NAME_BYTES] = {};
        char* typeP = prmEnable ? type : nullptr;
        OdbcCatalogueQuery query(prmConnectionP);
        BuildInformixSchemaQuery(query, name, typeP, SQL_CATALOGUE_NAME_BYTES, statesP);
        query.Execute();
        entriesV = CollectInformix(query, name, suffixP, typeP);
    }
    NameInformixTables(prmConnectionP, entriesV);
    return OdbcRunEntries(prmConnectionP, entriesV, false);
}

bool InformixTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                            const char* prmStatesP, const char* prmSuffixP, bool prmStopAtFailure)
{
    std::vector<OdbcDDLEntry> entriesV;
    {
        char name[SQL_CATALOGUE_NAME_BYTES] = {};
        OdbcCatalogueQuery query(prmConnectionP);
        BuildInformixTableQuery(query, name, SQL_CATALOGUE_NAME_BYTES, prmTableName, prmStatesP);
        query.Execute();
        entriesV = CollectInformix(query, name, prmSuffixP);
    }
    for (OdbcDDLEntry& entry : entriesV)
    {
        entry.table = prmTableName;
    }
    return OdbcRunEntries(prmConnectionP, entriesV, prmStopAtFailure);
}

// SQL Server schema-wide operations: one statement per base table, of every schema, each table named
// behind its schema (an unqualified name would find only the table of the user's default schema).
bool SqlServerSchemaOperation(DatabaseConnection* prmConnectionP, bool prmEnable)
{
    std::vector<OdbcDDLEntry> entriesV;
    for (const OdbcSqlServerTable& table : OdbcSqlServerTables(prmConnectionP))
    {
        entriesV.push_back(OdbcMakeEntry("ALTER TABLE ", table.ddlName,
                                         prmEnable ? SqlServerEnableSuffix() : " NOCHECK CONSTRAINT ALL"));
        entriesV.back().table = table.shown;
    }
    return OdbcRunEntries(prmConnectionP, entriesV, false);
}

// SQL Server table operations: one statement with the name as passed; its failure is the result.
bool SqlServerTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                             const char* prmSuffixP)
{
    std::vector<OdbcDDLEntry> entriesV{
        OdbcMakeEntry("ALTER TABLE ", OdbcWriteName(prmTableName, OdbcSqlServerName), prmSuffixP)};
    entriesV.back().table = prmTableName;
    return OdbcRunEntries(prmConnectionP, entriesV, false);
}

} // namespace

std::vector<OdbcSqlServerTable> OdbcSqlServerTables(DatabaseConnection* prmConnectionP)
{
    std::vector<OdbcSqlServerTable> tablesV;
    char schema[SQL_CATALOGUE_NAME_BYTES] = {};
    char table[SQL_CATALOGUE_NAME_BYTES] = {};
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindColumn("table_schema", schema, SQL_CATALOGUE_NAME_BYTES);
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
        OdbcSqlServerTable entry;
        entry.schema = schema;
        entry.name = table;
        entry.shown = entry.schema == "dbo" ? entry.name : entry.schema + "." + entry.name;
        entry.ddlName = query.QualifiedDDLName(1, 2, SQLDDLDialect::SqlServer);
        tablesV.push_back(entry);
    }
    return tablesV;
}

// Builds an entry from pieces around one name, as written or refused.
OdbcDDLEntry OdbcMakeEntry(const char* prmBeforeP, const OdbcDDLText& prmName, const char* prmAfterP)
{
    OdbcDDLText text = OdbcDDLAround(prmBeforeP, prmName, prmAfterP);
    OdbcDDLEntry entry;
    entry.text = text.text;
    entry.refusal = text.refusal;
    return entry;
}

// Runs one entry on the DDL statement, which is left empty for the next one, and tells the schema
// observer how it went.
void OdbcRunEntry(SQLStatement& prmDDL, const OdbcDDLEntry& prmEntry)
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
        if (prmEntry.unitV.empty())
        {
            prmDDL << prmEntry.text;
            prmDDL.Execute();
        }
        else
        {
            OdbcPostgreSqlRunUnit(prmDDL, prmEntry.unitV);
        }
    }
    catch (const SQLException& e)
    {
        prmDDL.Reset();
        SQLSchemaStepOutcome(
            prmEntry.Step(), e.IsNotSent() ? SQLSchemaOutcome::NotSent : SQLSchemaOutcome::Failed,
            SQLSchemaErrorCode(*prmDDL.GetDatabaseConnectionP(), e), FailureText(prmEntry, e.GetMessage()));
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
// run goes on with the next one (after a failure that lost the connection, the later entries are
// told as not tried); with prmStopAtFailure its exception leaves instead.
bool OdbcRunEntries(DatabaseConnection* prmConnectionP, const std::vector<OdbcDDLEntry>& prmEntriesV,
                    bool prmStopAtFailure)
{
    bool result = true;
    bool connectionLost = false;
    SQLStatement ddl(prmConnectionP);
    SQLSchemaPlanned(static_cast<int>(std::count_if(prmEntriesV.begin(), prmEntriesV.end(),
                                                    [](const OdbcDDLEntry& prmEntry)
                                                    { return !prmEntry.text.empty() || prmEntry.refusal; })));
    for (const OdbcDDLEntry& entry : prmEntriesV)
    {
        if (entry.text.empty() && !entry.refusal)
        {
            continue;
        }
        if (connectionLost)
        {
            SQLSchemaStepOutcome(entry.Step(), SQLSchemaOutcome::NotTried, 0,
                                 WQString("not tried: the connection was lost"));
            continue;
        }
        // A statement the schema observer holds back is work left undone.
        if (!entry.refusal && !SQLSchemaStepSends(entry.Step()))
        {
            result = false;
            continue;
        }
        if (prmStopAtFailure)
        {
            OdbcRunEntry(ddl, entry);
            SQLSchemaUnitDone();
            continue;
        }
        // The failure of one statement is absorbed: the operation reports it in its result.
        try
        {
            OdbcRunEntry(ddl, entry);
        }
        catch (const SQLException& e)
        {
            result = false;
            // Once the session is gone nothing more can be sent.
            connectionLost = e.IsConnectionLost();
        }
        catch (const WQException&)
        {
            result = false;
        }
        // Each entry is one unit: one constraint's statements, or one table's on SQL Server.
        if (!connectionLost)
        {
            SQLSchemaUnitDone();
        }
    }
    return result;
}

bool SQLStatement::OdbcDisableAllConstraints()
{
    switch (SQLOperationsProductOf(*databaseConnectionP))
    {
    case SQLOperationsProduct::SqlServer:
        return SqlServerSchemaOperation(databaseConnectionP, false);
    case SQLOperationsProduct::Informix:
        return InformixSchemaOperation(databaseConnectionP, false);
    case SQLOperationsProduct::PostgreSql:
        return OdbcPostgreSqlConstraintOperation(databaseConnectionP, nullptr, false);
    case SQLOperationsProduct::Oracle:
    case SQLOperationsProduct::None:
        break;
    }
    return false;
}

bool SQLStatement::OdbcEnableAllConstraints()
{
    switch (SQLOperationsProductOf(*databaseConnectionP))
    {
    case SQLOperationsProduct::SqlServer:
        return SqlServerSchemaOperation(databaseConnectionP, true);
    case SQLOperationsProduct::Informix:
        return InformixSchemaOperation(databaseConnectionP, true);
    case SQLOperationsProduct::PostgreSql:
        return OdbcPostgreSqlConstraintOperation(databaseConnectionP, nullptr, true);
    case SQLOperationsProduct::Oracle:
    case SQLOperationsProduct::None:
        break;
    }
    return false;
}

bool SQLStatement::OdbcDisableTableForeignKeys(const WQString& prmTableName)
{
    switch (SQLOperationsProductOf(*databaseConnectionP))
    {
    case SQLOperationsProduct::SqlServer:
        return SqlServerTableOperation(databaseConnectionP, prmTableName, " NOCHECK CONSTRAINT ALL");
    case SQLOperationsProduct::Informix:
        return InformixTableOperation(databaseConnectionP, prmTableName, "('E','F')", " disabled", false);
    case SQLOperationsProduct::PostgreSql:
        return OdbcPostgreSqlTableOperation(databaseConnectionP, prmTableName, false);
    case SQLOperationsProduct::Oracle:
    case SQLOperationsProduct::None:
        break;
    }
    return false;
}

bool SQLStatement::OdbcEnableTableForeignKeys(const WQString& prmTableName)
{
    switch (SQLOperationsProductOf(*databaseConnectionP))
    {
    case SQLOperationsProduct::SqlServer:
        return SqlServerTableOperation(databaseConnectionP, prmTableName, SqlServerEnableSuffix());
    case SQLOperationsProduct::Informix:
        // Enabling a table's foreign keys stops at the first statement that fails.
        return InformixTableOperation(databaseConnectionP, prmTableName, "('D','F')", " enabled", true);
    case SQLOperationsProduct::PostgreSql:
        return OdbcPostgreSqlTableOperation(databaseConnectionP, prmTableName, true);
    case SQLOperationsProduct::Oracle:
    case SQLOperationsProduct::None:
        break;
    }
    return false;
}

namespace
{
// SQL Server: the foreign keys and check constraints of every schema that are disabled (or, with
// prmUntrusted, enabled without their rows checked), from one catalogue view. A NOT FOR REPLICATION
// constraint is never trusted, whatever checks its rows, so its trust is not asked. A table outside
// dbo is named schema.table, as the operation's steps name it.
void ReadSqlServerDisabled(DatabaseConnection* prmConnectionP, const char* prmViewP, bool prmUntrusted,
                           std::vector<SQLDisabledConstraint>& prmDisabledV)
{
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"s.name", "t.name", "o.name"});
    query.AddTable(WQString(prmViewP) + " o");
    query.AddTable(WQString("sys.tables t"));
    query.AddTable(WQString("sys.schemas s"));
    query.WhereClause() << "o.parent_object_id = t.object_id AND t.schema_id = s.schema_id AND "
                        << (prmUntrusted ? "(o.is_disabled = 1 OR (o.is_not_trusted = 1 AND "
                                           "o.is_not_for_replication = 0))"
                                         : "o.is_disabled = 1");
    query.Execute();
    while (query.Fetch())
    {
        const WQString schema(query.Name(0));
        const WQString table = schema == "dbo" ? WQString(query.Name(1)) : schema + "." + query.Name(1);
        prmDisabledV.push_back({table, WQString(query.Name(2))});
    }
}

// Informix: the constraints whose state is disabled, of the kinds that enabling switches.
void ReadInformixDisabled(DatabaseConnection* prmConnectionP,
                          std::vector<SQLDisabledConstraint>& prmDisabledV)
{
    OdbcCatalogueQuery query(prmConnectionP);
    query.BindNames({"t.tabname", "c.constrname"});
    query.AddTable(WQString("sysconstraints c"));
    query.AddTable(WQString("sysobjstate os"));
    query.AddTable(WQString("systables t"));
    query.WhereClause()
        << INFORMIX_CONSTRAINT_STATE
        << " AND c.tabid = t.tabid AND c.constrtype in ('C','N','P','R','U') AND os.state = 'D'";
    query.Execute();
    while (query.Fetch())
    {
        prmDisabledV.push_back({WQString(query.Name(0)), WQString(query.Name(1))});
    }
}
} // namespace

std::vector<SQLDisabledConstraint> SQLStatement::OdbcReadDisabledConstraints(bool prmUntrusted)
{
    std::vector<SQLDisabledConstraint> disabledV;
    switch (SQLOperationsProductOf(*databaseConnectionP))
    {
    case SQLOperationsProduct::SqlServer:
        ReadSqlServerDisabled(databaseConnectionP, "sys.foreign_keys", prmUntrusted, disabledV);
        ReadSqlServerDisabled(databaseConnectionP, "sys.check_constraints", prmUntrusted, disabledV);
        break;
    case SQLOperationsProduct::Informix:
        ReadInformixDisabled(databaseConnectionP, disabledV);
        break;
    case SQLOperationsProduct::PostgreSql:
        disabledV = OdbcPostgreSqlDisabledConstraints(databaseConnectionP);
        break;
    case SQLOperationsProduct::Oracle:
    case SQLOperationsProduct::None:
        break;
    }
    std::sort(disabledV.begin(), disabledV.end(),
              [](const SQLDisabledConstraint& prmLeft, const SQLDisabledConstraint& prmRight)
              {
                  return prmLeft.table != prmRight.table ? prmLeft.table < prmRight.table
                                                         : prmLeft.constraint < prmRight.constraint;
              });
    return disabledV;
}
