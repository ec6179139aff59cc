// Constraint enabling and disabling on Oracle: the constraints of the user's schema or the foreign keys
// of one table, read from user_constraints in the order of their type letter and switched one by one
// while the catalogue query is read.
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
        SQLSchemaStepOutcome(prmStep, SQLSchemaOutcome::Failed, e.GetNativeCode(), e.GetMessage());
        throw;
    }
    SQLSchemaStepOutcome(prmStep, SQLSchemaOutcome::Done);
}

// One DDL statement per qualifying catalogue row; any SQLException leaves the operation, and the
// statements run before it stay executed. A statement the schema observer holds back makes the result
// false.
bool SwitchConstraints(DatabaseConnection* prmConnectionP, const ConstraintRun& prmRun,
                       const WQString& prmTableCondition, const WQString& prmTableInDDL)
{
    char constraintName[SQL_CATALOGUE_NAME_BYTES] = {};
    char tableName[SQL_CATALOGUE_NAME_BYTES] = {};
    char status[9] = {};

    SQLSelect query(prmConnectionP);
    query.BindColumn("constraint_name", constraintName, sizeof(constraintName));
    if (prmRun.scope == ConstraintScope::Schema)
    {
        query.BindColumn("table_name", tableName, sizeof(tableName));
    }
    query.BindColumn("status", status, sizeof(status));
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
    while (query.Fetch())
    {
        ddl.Reset();
        if (!WQString(status).IsEqual(prmRun.wantedStatusP))
        {
            continue;
        }
        SQLSchemaStep step;
        step.table = prmRun.scope == ConstraintScope::Schema ? WQString(tableName) : prmTableInDDL;
        step.constraint = constraintName;
        step.text = WriteStep(prmRun, step);
        if (!SQLSchemaStepSends(step))
        {
            result = false;
            continue;
        }
        RunStep(ddl, step);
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
