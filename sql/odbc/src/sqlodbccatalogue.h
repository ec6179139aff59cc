// What the ODBC schema operations share: catalogue queries of names, read into buffers that hold the
// products' longest names, and the statement texts built from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqlodbcinternal.h"
#include "sqlschemaobserver.h"

// A text for a statement, or the refusal of the name that could not go into it.
struct OdbcDDLText
{
    WQString text;
    std::optional<SQLException> refusal;
};

// The name written by prmWriteP, or its refusal.
inline OdbcDDLText OdbcWriteName(const WQString& prmName, WQString (*prmWriteP)(const WQString&))
{
    OdbcDDLText name;
    try
    {
        name.text = prmWriteP(prmName);
    }
    catch (const SQLException& prmRefusal)
    {
        name.refusal = prmRefusal;
    }
    return name;
}

// A select of catalogue names that tells a name cut to its buffer from a shorter name: for a value
// that did not fit, the driver's length indicator gives its whole length (or no total).
class OdbcCatalogueQuery : public SQLSelect
{
public:
    explicit OdbcCatalogueQuery(DatabaseConnection* prmConnectionP) : SQLSelect(prmConnectionP) {}

    // A catalogue read changes nothing: whether work is pending on the connection stays as it was.
    void Execute() override
    {
        DatabaseConnection* connectionP = GetDatabaseConnectionP();
        const bool pending = OdbcWorkPending(connectionP);
        SQLSelect::Execute();
        OdbcHandles* handlesP = OdbcHandlesOf(connectionP);
        if (handlesP != nullptr)
        {
            handlesP->workPending = pending;
        }
    }

    // Binds each of the columns, in order, to a name buffer of the query's own.
    void BindNames(std::initializer_list<const char*> prmColumns)
    {
        for (const char* columnP : prmColumns)
        {
            namesV_.emplace_back();
            BindColumn(columnP, namesV_.back().data(), static_cast<std::int32_t>(namesV_.back().size()));
        }
    }

    // The text of the prmIndex-th (0-based) name bound by BindNames, as fetched.
    const char* Name(std::size_t prmIndex) const { return namesV_.at(prmIndex).data(); }

    // Result column prmColumn (1-based, bound to a character buffer) of the row just fetched, written
    // by prmWriteP; a name that the buffer cut, or that the writer refuses, is a refusal instead.
    OdbcDDLText DDLName(int prmColumn, WQString (*prmWriteP)(const WQString&)) const
    {
        const ColumnBinding& binding = bindingsV_.at(static_cast<std::size_t>(prmColumn) - 1);
        const WQString fetched(static_cast<const char*>(binding.dataP));
        if (binding.lengthIndicator == SQL_NO_TOTAL || binding.lengthIndicator >= binding.bufferLength)
        {
            OdbcDDLText cut;
            cut.refusal = SQLNameRefusal(fetched + "...", "the catalogue name is longer than its buffer");
            return cut;
        }
        return OdbcWriteName(fetched, prmWriteP);
    }

    // A table behind its schema, from result columns prmSchemaColumn and prmNameColumn (1-based, bound
    // to character buffers) of the row just fetched, as SQLCatalogueQualifiedDDLName writes it; a name
    // that its buffer cut, or that the writer refuses, is a refusal instead.
    OdbcDDLText QualifiedDDLName(int prmSchemaColumn, int prmNameColumn, SQLDDLDialect prmDialect) const
    {
        const OdbcDDLText schema = DDLName(prmSchemaColumn, [](const WQString& prmName) { return prmName; });
        const OdbcDDLText name = DDLName(prmNameColumn, [](const WQString& prmName) { return prmName; });
        if (schema.refusal || name.refusal)
        {
            return schema.refusal ? schema : name;
        }
        OdbcDDLText qualified;
        try
        {
            qualified.text = SQLCatalogueQualifiedDDLName(schema.text, name.text, prmDialect);
        }
        catch (const SQLException& prmRefusal)
        {
            qualified.refusal = prmRefusal;
        }
        return qualified;
    }

private:
    // A deque: a buffer keeps its address while more are added.
    std::deque<std::array<char, SQL_CATALOGUE_NAME_BYTES>> namesV_;
};

// prmBeforeP, the name and prmAfterP; a refused name makes a refused text.
inline OdbcDDLText OdbcDDLAround(const char* prmBeforeP, const OdbcDDLText& prmName, const char* prmAfterP)
{
    OdbcDDLText ddl;
    ddl.refusal = prmName.refusal;
    if (!prmName.refusal)
    {
        ddl.text << prmBeforeP << prmName.text << prmAfterP;
    }
    return ddl;
}

// Names of each product as its DDL writes them: passed by the caller, or read from the catalogue.
inline WQString OdbcSqlServerName(const WQString& prmName)
{
    return SQLDDLName(prmName, SQLDDLDialect::SqlServer);
}

inline WQString OdbcSqlServerCatalogueName(const WQString& prmName)
{
    return SQLCatalogueDDLName(prmName, SQLDDLDialect::SqlServer);
}

inline WQString OdbcInformixCatalogueName(const WQString& prmName)
{
    return SQLCatalogueDDLName(prmName, SQLDDLDialect::Informix);
}

inline WQString OdbcPostgreSqlName(const WQString& prmName)
{
    return SQLDDLName(prmName, SQLDDLDialect::PostgreSql);
}

inline WQString OdbcPostgreSqlCatalogueName(const WQString& prmName)
{
    return SQLCatalogueDDLName(prmName, SQLDDLDialect::PostgreSql);
}

// A text as a PostgreSQL character literal whose meaning no setting changes: dollar-quoted, with a
// tag that the text cannot end early. A quoted literal would depend on standard_conforming_strings
// (off, a backslash escapes the closing quote) and, with backslashes doubled, on the client
// encoding (a multibyte character may end in the byte of a backslash).
inline WQString OdbcPostgreSqlLiteral(const WQString& prmText)
{
    for (int attempt = 0;; ++attempt)
    {
        const WQString tag =
            attempt == 0 ? WQString("$wq$") : "$wq" + WQString(std::to_string(attempt).c_str()) + "$";
        // The first tag in the text followed by the closing tag must be the closing tag itself.
        if ((prmText + tag).find(tag.c_str()) == prmText.size())
        {
            return tag + prmText + tag;
        }
    }
}

// A base table of a SQL Server database as the catalogue lists it: its schema and name, the name that
// reports show (the table's own name in dbo, "schema.table" in any other schema), and the name as a
// statement writes it, [schema].[table], or its refusal.
struct OdbcSqlServerTable
{
    WQString schema;
    WQString name;
    WQString shown;
    OdbcDDLText ddlName;
};

// Every base table of every schema of the connected SQL Server database, in the catalogue's order; a
// failure of the catalogue read raises.
std::vector<OdbcSqlServerTable> OdbcSqlServerTables(DatabaseConnection* prmConnectionP);

// One entry of the statement list: its DDL text, or the refusal of a name that cannot go into one,
// with the table and constraint it concerns.
struct OdbcDDLEntry
{
    WQString text;
    std::optional<SQLException> refusal;
    SQLSchemaStep Step() const { return SQLSchemaStep{table, constraint, text}; }
    WQString table;
    WQString constraint;
    // PostgreSQL: the statements of one constraint, which run in order and are undone together when
    // one fails; the text shows them joined by "; ".
    std::vector<WQString> unitV;
    // Added to the product's text when the statement was refused for lack of a privilege.
    const char* deniedHintP = nullptr;
};

// Builds an entry from pieces around one name, as written or refused.
OdbcDDLEntry OdbcMakeEntry(const char* prmBeforeP, const OdbcDDLText& prmName, const char* prmAfterP);

// Runs one entry on the DDL statement, which is left empty for the next one, and tells the schema
// observer how it went; a failure raises.
void OdbcRunEntry(SQLStatement& prmDDL, const OdbcDDLEntry& prmEntry);

// Runs the list in order, skipping empty entries. A failing entry makes the result false and the
// run goes on with the next one; with prmStopAtFailure its exception leaves instead.
bool OdbcRunEntries(DatabaseConnection* prmConnectionP, const std::vector<OdbcDDLEntry>& prmEntriesV,
                    bool prmStopAtFailure);

// PostgreSQL: runs a constraint's statements as one unit on the DDL statement, which comes empty:
// when one of them fails (that failure is raised), the unit is undone, by a rollback when the
// transaction held nothing else, or else to a savepoint of its own.
void OdbcPostgreSqlRunUnit(SQLStatement& prmDDL, const std::vector<WQString>& prmStatementsV);

// PostgreSQL: enables (with a check of the rows written meanwhile, where the schema observer asks
// for it, and validation of what was added unchecked) or disables the constraints of the current
// schema, or of the table when one is given as a statement names it.
bool OdbcPostgreSqlConstraintOperation(DatabaseConnection* prmConnectionP, const WQString* prmTableP,
                                       bool prmEnable);

// The same for a table named by the caller; a name that cannot be written is false.
bool OdbcPostgreSqlTableOperation(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                  bool prmEnable);

// PostgreSQL: the constraints of the current schema that enabling would switch on or validate and
// that are still not enforced (an internal trigger disabled) or not validated, each once (a
// partition's copy of a constraint counts as the constraint of the partitioned table).
std::vector<SQLDisabledConstraint> OdbcPostgreSqlDisabledConstraints(DatabaseConnection* prmConnectionP);

// PostgreSQL: switches off the internal triggers of the foreign keys that concern the table (its own
// and those of other tables that refer to it), each key's statements tried together up to
// prmAttempts times. The outcome of the last attempt made is the result; false when there was
// nothing to switch off.
bool OdbcPostgreSqlDisableForeignKeysRetry(DatabaseConnection* prmConnectionP, const WQString& prmTableName,
                                           int prmAttempts);
