// Index drop and recreation on Oracle: the index's definition is read from user_indexes and
// user_ind_columns, the index dropped, and the definition handed back for its recreation.
#include <cctype>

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

// A catalogue name in the definition: exact, so quoted unless Oracle reads it back unquoted as itself.
WQString DefinitionName(const WQString& prmName)
{
    return SQLCatalogueDDLName(prmName, SQLDDLDialect::Oracle);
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
    const WQString indexName = UpperCased(prmIndexName);

    char fetchedIndex[SQL_CATALOGUE_NAME_BYTES] = {};
    char fetchedTable[SQL_CATALOGUE_NAME_BYTES] = {};
    char uniqueness[SQL_CATALOGUE_NAME_BYTES] = {};
    char tablespace[SQL_CATALOGUE_NAME_BYTES] = {};
    char pctIncrease[SQL_CATALOGUE_NAME_BYTES] = {};
    char column[SQL_CATALOGUE_NAME_BYTES] = {};
    char descend[SQL_CATALOGUE_NAME_BYTES] = {};
    SQLSelect query(databaseConnectionP);
    query.BindColumn("i.INDEX_NAME", fetchedIndex, sizeof(fetchedIndex));
    query.BindColumn("i.TABLE_NAME", fetchedTable, sizeof(fetchedTable));
    query.BindColumn("i.UNIQUENESS", uniqueness, sizeof(uniqueness));
    query.BindColumn("i.TABLESPACE_NAME", tablespace, sizeof(tablespace));
    query.BindColumn("i.PCT_INCREASE", pctIncrease, sizeof(pctIncrease));
    query.BindColumn("c.COLUMN_NAME", column, sizeof(column));
    query.BindColumn("c.DESCEND", descend, sizeof(descend));
    query.AddTable("user_indexes i, user_ind_columns c");
    query.WhereClause() << "i.INDEX_NAME"
                        << "=" << SQLCatalogueLiteral(indexName) << " AND "
                        << "i.INDEX_NAME = c.INDEX_NAME";
    // One row per column of the index, in the order of its key.
    query.AddOrder("ORDER BY c.COLUMN_POSITION");
    query.Execute();

    // The index's own values repeat on every row; the end of the rows empties the buffers.
    WQString index, table, head, columns, storage;
    while (query.Fetch())
    {
        if (columns.empty())
        {
            index = fetchedIndex;
            table = fetchedTable;
            head << "CREATE " << (WQString(uniqueness).IsEqual("UNIQUE") ? "UNIQUE " : "") << "INDEX ";
            // Without a tablespace or a percent increase the clause is left out, so that the
            // definition still creates the index (in the user's default tablespace, with the default
            // increase).
            if (tablespace[0] != '\0')
            {
                storage << " TABLESPACE " << DefinitionName(WQString(tablespace));
            }
            if (IsDecimalNumber(pctIncrease))
            {
                storage << " STORAGE (PCTINCREASE " << pctIncrease << ")";
            }
        }
        else
        {
            columns << ", ";
        }
        columns << DefinitionName(WQString(column)) << (WQString(descend).IsEqual("DESC") ? " DESC" : " ASC");
    }

    // Names of one or two characters are never taken for an index; a name not found has none.
    if (index.size() <= 2)
    {
        return WQString();
    }
    const WQString definition =
        head + DefinitionName(index) + " ON " + DefinitionName(table) + " (" + columns + ")" + storage;

    SQLStatement ddl(databaseConnectionP);
    ddl << "DROP INDEX " << SQLDDLName(indexName, SQLDDLDialect::Oracle);
    ddl.Execute();
    return definition;
}

void SQLStatement::OracleRecreateIndex(const WQString& prmIndexName, const WQString& prmDefinition)
{
    const WQString indexName = UpperCased(prmIndexName);

    char fetchedIndex[SQL_CATALOGUE_NAME_BYTES] = {};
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
