// Constraint enabling and disabling on Oracle: the constraints of the user's schema or the foreign keys
// of one table, read from user_constraints in the order of their type letter and switched one by one
// while the catalogue query is read.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"
#include "sqlschemaobserver.h"

namespace
{
enum class ConstraintScope
{
    Schema,
    TableForeignKeys
};

struct ConstraintRun
{
    ConstraintScope scope;
    const char* whereP;        // the catalogue condition (for one table: up to the table name)
    const char* wantedStatusP; // rows in this state are switched
    const char* actionP;       // " enable constraint " or " disable constraint "
    const char* suffixP;       // after the constraint name
};

// Writes the DDL text of one step; a refused name is told to the schema observer and leaves.
WQString WriteStep(const ConstraintRun& prmRun, SQLSchemaStep& prmStep)
{
    try
    {
        // Catalogue names are exact; the table the caller names keeps the caller's form.
        const WQString table = prmRun.scope == ConstraintScope::Schema
                                   ? SQLCatalogueDDLName(prmStep.table, SQLDDLDialect::Oracle)
                                   : SQLDDLName(prmStep.table, SQLDDLDialect::Oracle);
        WQString text;
        text << "alter table " << table << prmRun.actionP
             << SQLCatalogueDDLName(prmStep.constraint, SQLDDLDialect::Oracle) << prmRun.suffixP;
        return text;
    }
    catch (const SQLException& e)
    {
        SQLSchemaStepOutcome(prmStep, SQLSchemaOutcome::Refused, e.GetNativeCode(), e.GetMessage());
        throw;
    }
}

// Sends one step on the DDL statement and tells the schema observer how it went.
void RunStep(SQLStatement& prmDDL, const SQLSchemaStep& prmStep)
{
    try
    {
        prmDDL << prmStep.text;
        prmDDL.Execute();
    }
    catch (const SQLException& e)
    {
        SQLSchemaStepOutcome(prmStep, e.IsNotSent() ? SQLSchemaOutcome::NotSent : SQLSchemaOutcome::Failed,
                             e.GetNativeCode(), e.GetMessage());
        throw;
    }
    SQLSchemaStepOutcome(prmStep, SQLSchemaOutcome::Done);
}

// The catalogue rows of one run, read into buffers of the call.
struct CatalogueRow
{
    char constraintName[SQL_CATALOGUE_NAME_BYTES] = {};
    char tableName[SQL_CATALOGUE_NAME_BYTES] = {};
    char status[9] = {};
};

// The next row: false at the end. A row with a value longer than its buffer (a name of more bytes
// than the catalogue read takes) comes cut, with the server's error in prmCut.
bool FetchRow(SQLSelect& prmQuery, std::optional<SQLException>& prmCut)
{
    prmCut.reset();
    try
    {
        return prmQuery.Fetch();
    }
    catch (const SQLException& e)
    {
        if (e.GetNativeCode() != ORA_FETCHED_TRUNCATED)
        {
            throw;
        }
        prmCut = e;
        return true;
    }
}

// A name that came cut, as far as it could be read: without the last character when only part of
// its bytes came, and with "..." after it.
WQString CutName(const char* prmNameP)
{
    std::string name(prmNameP);
    std::size_t last = name.size();
    while (last > 0 && (static_cast<unsigned char>(name[last - 1]) & 0xC0) == 0x80)
    {
        --last;
    }
    if (last > 0)
    {
        const unsigned char lead = static_cast<unsigned char>(name[last - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (name.size() - (last - 1) < length)
        {
            name.resize(last - 1);
        }
    }
    return WQString(name.c_str()) + "...";
}

// A name of a row that came cut: marked as cut when it filled its buffer.
WQString CutNameOf(const WQString& prmName, const char* prmBufferP)
{
    return std::strlen(prmBufferP) + 1 >= static_cast<std::size_t>(SQL_CATALOGUE_NAME_BYTES)
               ? CutName(prmBufferP)
               : prmName;
}

// The refusal of a step whose name came cut: no statement is written for it.
void RefuseCutName(SQLSchemaStep& prmStep, const SQLException& prmCut)
{
    prmStep.text.clear();
    WQString message("the name in the catalogue is longer than the ");
    message << (SQL_CATALOGUE_NAME_BYTES - 1) << " bytes that can be read, so no statement can name it ("
            << prmCut.GetMessage() << ")";
    SQLSchemaStepOutcome(prmStep, SQLSchemaOutcome::Refused, prmCut.GetNativeCode(), message);
}

// The step of a qualifying catalogue row; false when a name of it came cut, after the observer was
// told that the step is refused.
bool StepOfRow(const ConstraintRun& prmRun, const CatalogueRow& prmRow, const WQString& prmTableInDDL,
               const std::optional<SQLException>& prmCut, SQLSchemaStep& prmStep)
{
    prmStep.table = prmRun.scope == ConstraintScope::Schema ? WQString(prmRow.tableName) : prmTableInDDL;
    prmStep.constraint = prmRow.constraintName;
    if (!prmCut)
    {
        return true;
    }
    prmStep.table = CutNameOf(prmStep.table, prmRow.tableName);
    prmStep.constraint = CutNameOf(prmStep.constraint, prmRow.constraintName);
    RefuseCutName(prmStep, *prmCut);
    return false;
}

// After the failure the operation stops at: each later row that would have had a statement is told
// to the schema observer as not tried.
void TellNotTried(SQLSelect& prmQuery, const ConstraintRun& prmRun, const CatalogueRow& prmRow,
                  const WQString& prmTableInDDL)
{
    const WQString reason(WQString(prmRun.wantedStatusP).IsEqual("DISABLED")
                              ? "not tried: enabling stops at the first failure"
                              : "not tried: disabling stops at the first failure");
    std::optional<SQLException> cut;
    while (FetchRow(prmQuery, cut))
    {
        if (!WQString(prmRow.status).IsEqual(prmRun.wantedStatusP))
        {
            continue;
        }
        SQLSchemaStep step;
        if (!StepOfRow(prmRun, prmRow, prmTableInDDL, cut, step))
        {
            continue;
        }
        try
        {
            step.text = WriteStep(prmRun, step);
        }
        catch (const SQLException&)
        {
            // Absorbed: WriteStep told the observer of the refused name.
            continue;
        }
        SQLSchemaStepOutcome(step, SQLSchemaOutcome::NotTried, 0, reason);
    }
}

// One DDL statement per qualifying catalogue row. A failed statement leaves the operation with its
// SQLException, the statements run before it staying executed; with a schema observer the rows not
// reached are told to it first, and an observer that keeps going has every row tried (the answer is
// then false). A name that came cut is refused and the run goes on; so is a statement the schema
// observer holds back. Either makes the answer false.
bool SwitchConstraints(DatabaseConnection* prmConnectionP, const ConstraintRun& prmRun,
                       const WQString& prmTableCondition, const WQString& prmTableInDDL)
{
    CatalogueRow row;
    SQLSelect query(prmConnectionP);
    query.BindColumn("constraint_name", row.constraintName, sizeof(row.constraintName));
    if (prmRun.scope == ConstraintScope::Schema)
    {
        query.BindColumn("table_name", row.tableName, sizeof(row.tableName));
    }
    query.BindColumn("status", row.status, sizeof(row.status));
    query.AddTable("user_constraints");
    query.WhereClause() << prmRun.whereP;
    if (prmRun.scope == ConstraintScope::TableForeignKeys)
    {
        query.WhereClause() << SQLQuoteLiteral(prmTableCondition.c_str());
    }
    query.AddOrder(" ORDER BY ");
    query.AddOrder(" constraint_type ");
    query.Execute();

    SQLStatement ddl(prmConnectionP);
    bool result = true;
    std::optional<SQLException> cut;
    while (FetchRow(query, cut))
    {
        ddl.Reset();
        if (!WQString(row.status).IsEqual(prmRun.wantedStatusP))
        {
            continue;
        }
        SQLSchemaStep step;
        if (!StepOfRow(prmRun, row, prmTableInDDL, cut, step))
        {
            result = false;
            continue;
        }
        step.text = WriteStep(prmRun, step);
        if (!SQLSchemaStepSends(step))
        {
            result = false;
            continue;
        }
        try
        {
            RunStep(ddl, step);
            SQLSchemaUnitDone();
        }
        catch (const SQLException& e)
        {
            if (SQLGetSchemaObserver() == nullptr)
            {
                throw;
            }
            // Nothing more can be sent once the session is gone.
            if (SQLSchemaKeepsGoing() && !e.IsConnectionLost())
            {
                result = false;
                SQLSchemaUnitDone();
                continue;
            }
            try
            {
                TellNotTried(query, prmRun, row, prmTableInDDL);
            }
            catch (const SQLException&)
            {
                // Absorbed: the failure the operation stopped at is the one it raises.
            }
            throw;
        }
    }
    return result;
}

WQString UpperCased(const WQString& prmName)
{
    WQString upper(prmName);
    upper.ToUpper();
    return upper;
}
} // namespace

bool SQLStatement::OracleDisableAllConstraints()
{
    static const ConstraintRun run = {ConstraintScope::Schema, "constraint_type in ('P','C','U','R')",
                                      "ENABLED", " disable constraint ", " cascade "};
    return SwitchConstraints(databaseConnectionP, run, WQString(), WQString());
}

bool SQLStatement::OracleEnableAllConstraints()
{
    static const ConstraintRun run = {ConstraintScope::Schema, "constraint_type in ('C','U','P','R')",
                                      "DISABLED", " enable constraint ", ""};
    return SwitchConstraints(databaseConnectionP, run, WQString(), WQString());
}

bool SQLStatement::OracleDisableTableForeignKeys(const WQString& prmTableName)
{
    static const ConstraintRun run = {ConstraintScope::TableForeignKeys,
                                      "constraint_type = 'R' AND table_name = ", "ENABLED",
                                      " disable constraint ", " cascade "};
    WQString upper = UpperCased(prmTableName);
    return SwitchConstraints(databaseConnectionP, run, upper, upper);
}

bool SQLStatement::OracleEnableTableForeignKeys(const WQString& prmTableName)
{
    // The DDL text names the table as the caller wrote it.
    static const ConstraintRun run = {ConstraintScope::TableForeignKeys,
                                      "constraint_type = 'R' AND table_name =", "DISABLED",
                                      " enable constraint ", ""};
    return SwitchConstraints(databaseConnectionP, run, UpperCased(prmTableName), prmTableName);
}

std::vector<SQLDisabledConstraint> SQLStatement::OracleReadDisabledConstraints(bool /*prmUntrusted*/)
{
    // Enabling validates on this product: an enabled constraint has had its rows checked.
    CatalogueRow row;
    SQLSelect query(databaseConnectionP);
    query.BindColumn("table_name", row.tableName, sizeof(row.tableName));
    query.BindColumn("constraint_name", row.constraintName, sizeof(row.constraintName));
    query.AddTable("user_constraints");
    query.WhereClause() << "constraint_type in ('C','U','P','R') AND status = 'DISABLED'";
    query.AddOrder("ORDER BY table_name, constraint_name");
    query.Execute();
    std::vector<SQLDisabledConstraint> disabledV;
    std::optional<SQLException> cut;
    // A name that came cut is still a disabled constraint; it is shown as far as it could be read.
    while (FetchRow(query, cut))
    {
        disabledV.push_back(
            {cut ? CutNameOf(row.tableName, row.tableName) : WQString(row.tableName),
             cut ? CutNameOf(row.constraintName, row.constraintName) : WQString(row.constraintName)});
    }
    return disabledV;
}
