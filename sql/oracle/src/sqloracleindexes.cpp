// Index drop and recreation on Oracle: the index's definition is read from user_indexes and
// user_ind_columns, the index dropped, and the definition handed back for its recreation.
#include <cctype>
#include <cstring>

#include "sqlbackendsupport.h"
#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"

namespace
{
WQString UpperCased(const WQString& prmText)
{
    WQString upper(prmText);
    upper.ToUpper();
    return upper;
}

// A catalogue name in the definition, which is all upper case: an ordinary name upper-cased, any
// other in its quoted form as it is (upper-casing it would name another object).
WQString DefinitionName(const WQString& prmName)
{
    if (SQLIsPlainName(prmName))
    {
        return UpperCased(prmName);
    }
    return SQLDDLName(prmName, SQLDDLDialect::Oracle);
}

bool IsDecimalNumber(const char* prmTextP)
{
    if (*prmTextP == '\0')
    {
        return false;
    }
    for (const char* p = prmTextP; *p != '\0'; ++p)
    {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
        {
            return false;
        }
    }
    return true;
}
} // namespace

WQString SQLStatement::OracleDropIndex(const WQString& prmIndexName, const WQString& /*prmTableName*/)
{
    WQString definition;
    const WQString indexName = UpperCased(prmIndexName);

    char fetchedIndex[31] = {};
    char fetchedTable[31] = {};
    char uniqueness[31] = {};
    char tablespace[31] = {};
    char pctIncrease[31] = {};
    char column[31] = {};
    SQLSelect query(databaseConnectionP);
    query.BindColumn("i.INDEX_NAME", fetchedIndex, sizeof(fetchedIndex));
    query.BindColumn("i.TABLE_NAME", fetchedTable, sizeof(fetchedTable));
    query.BindColumn("i.UNIQUENESS", uniqueness, sizeof(uniqueness));
    query.BindColumn("i.TABLESPACE_NAME", tablespace, sizeof(tablespace));
    query.BindColumn("i.PCT_INCREASE", pctIncrease, sizeof(pctIncrease));
    query.BindColumn("c.COLUMN_NAME", column, sizeof(column));
    query.AddTable("user_indexes i, user_ind_columns c");
    query.WhereClause() << "i.INDEX_NAME"
                        << "=" << SQLCatalogueLiteral(indexName) << " AND "
                        << "i.INDEX_NAME = c.INDEX_NAME";
    query.Execute();
    (void)query.Fetch();

    // Names of one or two characters are never taken for an index.
    if (std::strlen(fetchedIndex) > 2)
    {
        definition << "CREATE " << (WQString(uniqueness).IsEqual("UNIQUE") ? "UNIQUE " : "") << "INDEX "
                   << DefinitionName(WQString(fetchedIndex)) << " ON "
                   << DefinitionName(WQString(fetchedTable)) << " (" << DefinitionName(WQString(column))
                   << " ASC)";
        // Without a tablespace or a percent increase the clause is left out, so that the definition
        // still creates the index (in the user's default tablespace, with the default increase).
        if (tablespace[0] != '\0')
        {
            definition << " TABLESPACE " << DefinitionName(WQString(tablespace));
        }
        if (IsDecimalNumber(pctIncrease))
        {
            definition << " STORAGE (PCTINCREASE " << pctIncrease << ")";
        }

        SQLStatement ddl(databaseConnectionP);
        ddl << "DROP INDEX " << SQLDDLName(indexName, SQLDDLDialect::Oracle);
        ddl.Execute();
    }
    return definition;
}

void SQLStatement::OracleRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    const WQString indexName = UpperCased(prmIndexName);

    char fetchedIndex[31] = {};
    SQLSelect query(databaseConnectionP);
    query.BindColumn("INDEX_NAME", fetchedIndex, sizeof(fetchedIndex));
    query.AddTable("user_indexes");
    query.WhereClause() << "INDEX_NAME"
                        << "=" << SQLCatalogueLiteral(indexName);
    query.Execute();
    (void)query.Fetch();

    // Only an index that is not there again is created; the definition is the one DropIndex built.
    if (fetchedIndex[0] == '\0' && !prmDefinition.empty())
    {
        SQLStatement ddl(databaseConnectionP);
        ddl << prmDefinition;
        ddl.Execute();
    }
}
