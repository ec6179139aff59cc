// Index drop and recreation on Oracle: the index's definition is read from user_indexes and
// user_ind_columns, the index dropped, and the definition handed back for its recreation.
#include <cctype>
#include <cstring>
#include <vector>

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

// The longest column expression of a function-based index that DropIndex takes.
constexpr std::int32_t ORACLE_EXPRESSION_BYTES = 4000;

// The expressions of a function-based index's key columns, by key position (1-based). False when one
// did not fit its buffer: the definition could not create the index again.
bool ColumnExpressions(DatabaseConnection* prmConnectionP, const WQString& prmIndexName,
                       std::vector<WQString>& prmExpressionsV)
{
    std::vector<char> expression(ORACLE_EXPRESSION_BYTES);
    int position = 0;
    const int zero = 0;
    SQLSelect query(prmConnectionP);
    query.BindColumn("COLUMN_EXPRESSION", expression.data(), ORACLE_EXPRESSION_BYTES);
    query.BindColumn("COLUMN_POSITION", &position, &zero);
    query.AddTable("user_ind_expressions");
    query.WhereClause() << "INDEX_NAME"
                        << "=" << SQLCatalogueLiteral(prmIndexName);
    query.Execute();
    while (query.Fetch())
    {
        if (std::strlen(expression.data()) + 1 >= expression.size() || position < 1)
        {
            return false;
        }
        if (prmExpressionsV.size() < static_cast<std::size_t>(position))
        {
            prmExpressionsV.resize(static_cast<std::size_t>(position));
        }
        prmExpressionsV[static_cast<std::size_t>(position) - 1] = expression.data();
    }
    return true;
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
    char indexType[SQL_CATALOGUE_NAME_BYTES] = {};
    char partitioned[SQL_CATALOGUE_NAME_BYTES] = {};
    char status[SQL_CATALOGUE_NAME_BYTES] = {};
    SQLSelect query(databaseConnectionP);
    query.BindColumn("i.INDEX_NAME", fetchedIndex, sizeof(fetchedIndex));
    query.BindColumn("i.TABLE_NAME", fetchedTable, sizeof(fetchedTable));
    query.BindColumn("i.UNIQUENESS", uniqueness, sizeof(uniqueness));
    query.BindColumn("i.TABLESPACE_NAME", tablespace, sizeof(tablespace));
    query.BindColumn("i.PCT_INCREASE", pctIncrease, sizeof(pctIncrease));
    query.BindColumn("c.COLUMN_NAME", column, sizeof(column));
    query.BindColumn("c.DESCEND", descend, sizeof(descend));
    query.BindColumn("i.INDEX_TYPE", indexType, sizeof(indexType));
    query.BindColumn("i.PARTITIONED", partitioned, sizeof(partitioned));
    query.BindColumn("i.STATUS", status, sizeof(status));
    query.AddTable("user_indexes i, user_ind_columns c");
    query.WhereClause() << "i.INDEX_NAME"
                        << "=" << SQLCatalogueLiteral(indexName) << " AND "
                        << "i.INDEX_NAME = c.INDEX_NAME";
    // One row per column of the index, in the order of its key.
    query.AddOrder("ORDER BY c.COLUMN_POSITION");
    query.Execute();

    // The index's own values repeat on every row; the end of the rows empties the buffers. The kinds
    // whose definition this does not write (bitmap, domain, index-organised, reverse key, partitioned)
    // are not dropped: the definition would create a plain index in their place. Nor is an unusable
    // one, which would come back built and in use.
    WQString index, table, head, columns, storage;
    bool functionBased = false;
    std::vector<WQString> expressionsV;
    std::vector<WQString> columnsV;
    std::vector<const char*> directionsV;
    while (query.Fetch())
    {
        if (columnsV.empty())
        {
            const WQString type(indexType);
            functionBased = type.IsEqual("FUNCTION-BASED NORMAL");
            if ((!type.IsEqual("NORMAL") && !functionBased) || !WQString(partitioned).IsEqual("NO") ||
                !WQString(status).IsEqual("VALID"))
            {
                return WQString();
            }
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
        columnsV.push_back(WQString(column));
        directionsV.push_back(WQString(descend).IsEqual("DESC") ? " DESC" : " ASC");
    }
    // A function-based index names hidden columns; its expressions stand in their place (a descending
    // key column is such an expression too).
    if (functionBased && !ColumnExpressions(databaseConnectionP, indexName, expressionsV))
    {
        return WQString();
    }
    for (std::size_t k = 0; k < columnsV.size(); ++k)
    {
        columns << (k == 0 ? "" : ", ")
                << (k < expressionsV.size() && !expressionsV[k].empty() ? expressionsV[k]
                                                                        : DefinitionName(columnsV[k]))
                << directionsV[k];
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
