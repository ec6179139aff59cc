// The one writer of names that go into DDL text: ordinary names as they are, names already in the
// product's quoted form as given, every other name quoted for its product or refused, so that no
// name read from a catalogue or given by a caller can change what a statement does.
#include "sqlddlname.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "sqlexception.h"

namespace
{
bool IsNameStart(unsigned char prmC, SQLDDLDialect prmDialect)
{
    return std::isalpha(prmC) || prmC == '_' ||
           ((prmDialect == SQLDDLDialect::Informix || prmDialect == SQLDDLDialect::PostgreSql) &&
            prmC >= 0x80);
}

bool IsNamePart(unsigned char prmC, SQLDDLDialect prmDialect)
{
    // PostgreSQL's identifiers have no "#" or "@": those are operators there.
    return IsNameStart(prmC, prmDialect) || std::isdigit(prmC) || prmC == '$' ||
           (prmDialect != SQLDDLDialect::PostgreSql && (prmC == '#' || prmC == '@'));
}

// PostgreSQL's reserved words, which it never reads as a table, column or constraint name unquoted;
// in byte order, for the binary search below.
// clang-format off
constexpr const char* gblPostgreSqlReservedWords[] = {
    "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization",
    "binary", "both", "case", "cast", "check", "collate", "collation", "column", "concurrently",
    "constraint", "create", "cross", "current_catalog", "current_date", "current_role",
    "current_schema", "current_time", "current_timestamp", "current_user", "default", "deferrable",
    "desc", "distinct", "do", "else", "end", "except", "false", "fetch", "for", "foreign", "freeze",
    "from", "full", "grant", "group", "having", "ilike", "in", "initially", "inner", "intersect",
    "into", "is", "isnull", "join", "lateral", "leading", "left", "like", "limit", "localtime",
    "localtimestamp", "natural", "not", "notnull", "null", "offset", "on", "only", "or", "order",
    "outer", "overlaps", "placing", "primary", "references", "returning", "right", "select",
    "session_user", "similar", "some", "symmetric", "system_user", "table", "tablesample", "then",
    "to", "trailing", "true", "union", "unique", "user", "using", "variadic", "verbose", "when",
    "where", "window", "with"};
// clang-format on

bool IsBefore(const char* prmLeftP, const char* prmRightP)
{
    return std::strcmp(prmLeftP, prmRightP) < 0;
}

constexpr bool IsInByteOrder(const char* prmLeftP, const char* prmRightP)
{
    for (; *prmLeftP != '\0' && *prmLeftP == *prmRightP; ++prmLeftP, ++prmRightP)
    {
    }
    return static_cast<unsigned char>(*prmLeftP) < static_cast<unsigned char>(*prmRightP);
}

// A list of words is kept in byte order, so that a look-up is a binary search.
template <std::size_t N> constexpr bool IsSortedList(const char* const (&prmWords)[N])
{
    for (std::size_t i = 1; i < N; ++i)
    {
        if (!IsInByteOrder(prmWords[i - 1], prmWords[i]))
        {
            return false;
        }
    }
    return true;
}

template <std::size_t N> bool IsInSortedList(const char* const (&prmWords)[N], const char* prmWordP)
{
    return std::binary_search(std::begin(prmWords), std::end(prmWords), prmWordP, IsBefore);
}
static_assert(IsSortedList(gblPostgreSqlReservedWords),
              "the reserved words must stay in byte order for the binary search");

// Every catalogue name passes here, so the look-up is a binary search of the sorted list.
bool IsPostgreSqlReservedWord(const WQString& prmName)
{
    return IsInSortedList(gblPostgreSqlReservedWords, prmName.c_str());
}

// SQL Server's reserved keywords, which it never reads as a name unless between brackets or quotes;
// upper case, in byte order, for the binary search below.
// clang-format off
constexpr const char* gblSqlServerReservedWords[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN",
    "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED",
    "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE",
    "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE",
    "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMP",
    "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL",
    "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL",
    "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITYCOL",
    "IDENTITY_INSERT", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY",
    "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT",
    "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET",
    "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION",
    "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE",
    "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT",
    "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT",
    "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE",
    "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE",
    "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
    "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER",
    "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WITHIN", "WRITETEXT"};
// clang-format on

static_assert(IsSortedList(gblSqlServerReservedWords),
              "the reserved words must stay in byte order for the binary search");

// The product reads its keywords in any case.
bool IsSqlServerReservedWord(const WQString& prmName)
{
    WQString upper(prmName);
    upper.ToUpper();
    return IsInSortedList(gblSqlServerReservedWords, upper.c_str());
}

// Oracle's reserved words, which it never reads as a name unquoted; upper case, in byte order.
// clang-format off
constexpr const char* gblOracleReservedWords[] = {
    "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR",
    "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE",
    "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE",
    "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT",
    "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG",
    "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT",
    "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR",
    "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT",
    "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE",
    "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES",
    "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH"};
// clang-format on

static_assert(IsSortedList(gblOracleReservedWords),
              "the reserved words must stay in byte order for the binary search");

bool IsOracleReservedWord(const WQString& prmName)
{
    return IsInSortedList(gblOracleReservedWords, prmName.c_str());
}

// PostgreSQL reads an unquoted name back as this very name only when it is lower case throughout and
// no reserved word.
bool IsPostgreSqlLowerCaseName(const WQString& prmName)
{
    const unsigned char first = static_cast<unsigned char>(prmName[0]);
    if (!std::islower(first) && first != '_')
    {
        return false;
    }
    for (char ch : prmName)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::islower(c) && !std::isdigit(c) && c != '_' && c != '$')
        {
            return false;
        }
    }
    return !IsPostgreSqlReservedWord(prmName);
}

// End of the ordinary identifier that starts at prmStart, or prmStart when none starts there.
std::size_t OrdinaryEnd(const WQString& prmName, std::size_t prmStart, SQLDDLDialect prmDialect)
{
    std::size_t i = prmStart;
    if (i < prmName.size() && IsNameStart(static_cast<unsigned char>(prmName[i]), prmDialect))
    {
        for (++i; i < prmName.size() && IsNamePart(static_cast<unsigned char>(prmName[i]), prmDialect); ++i)
        {
        }
    }
    return i;
}

// End of the quoted identifier prmOpen ... prmClose that starts at prmStart, with every prmClose inside
// doubled and at least one character; prmStart when none starts there.
std::size_t QuotedEnd(const WQString& prmName, std::size_t prmStart, char prmOpen, char prmClose)
{
    if (prmStart >= prmName.size() || prmName[prmStart] != prmOpen)
    {
        return prmStart;
    }
    for (std::size_t i = prmStart + 1; i < prmName.size(); ++i)
    {
        if (prmName[i] != prmClose)
        {
            continue;
        }
        if (i + 1 < prmName.size() && prmName[i + 1] == prmClose)
        {
            ++i; // a doubled closing quote stands for one
            continue;
        }
        return i > prmStart + 1 ? i + 1 : prmStart;
    }
    return prmStart;
}

// True when the whole name is one quoted identifier that the product reads.
bool IsOneQuotedName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    const std::size_t size = prmName.size();
    if (prmDialect == SQLDDLDialect::Informix)
    {
        return false;
    }
    return QuotedEnd(prmName, 0, '"', '"') == size ||
           (prmDialect == SQLDDLDialect::SqlServer && QuotedEnd(prmName, 0, '[', ']') == size);
}

WQString Quoted(const WQString& prmName, char prmOpen, char prmClose)
{
    WQString quoted;
    quoted.reserve(prmName.size() + 2);
    quoted += prmOpen;
    // Copied run by run up to each closing quote inside the name, which is written twice.
    std::size_t from = 0;
    for (std::size_t close = prmName.find(prmClose); close != std::string::npos;
         close = prmName.find(prmClose, from))
    {
        quoted.append(prmName, from, close + 1 - from);
        quoted += prmClose;
        from = close + 1;
    }
    quoted.append(prmName, from, std::string::npos);
    quoted += prmClose;
    return quoted;
}

// Why the name cannot go into a statement on any product, or null.
const char* RefusedEverywhere(const WQString& prmName)
{
    if (prmName.empty())
    {
        return "the name is empty";
    }
    if (prmName.find('\0') != std::string::npos)
    {
        return "it holds a zero byte";
    }
    return nullptr;
}

// The product's quoted form of an exact name; Informix has none.
const char* WriteQuoted(const WQString& prmName, SQLDDLDialect prmDialect, WQString& prmWritten)
{
    switch (prmDialect)
    {
    case SQLDDLDialect::SqlServer:
        prmWritten = Quoted(prmName, '[', ']');
        return nullptr;
    case SQLDDLDialect::Oracle:
    case SQLDDLDialect::PostgreSql:
        prmWritten = Quoted(prmName, '"', '"');
        return nullptr;
    case SQLDDLDialect::Informix:
        break;
    }
    return "it is not an ordinary identifier";
}

// The caller's name as written, or why it cannot be.
const char* WriteCallerName(const WQString& prmName, SQLDDLDialect prmDialect, WQString& prmWritten)
{
    if (const char* whyP = RefusedEverywhere(prmName))
    {
        return whyP;
    }
    if (SQLIsPlainName(prmName, prmDialect) || IsOneQuotedName(prmName, prmDialect))
    {
        prmWritten = prmName;
        return nullptr;
    }
    return WriteQuoted(prmName, prmDialect, prmWritten);
}

// Oracle reads an unquoted name back as this very name only when it is upper case throughout (and no
// reserved word, see IsOneOrdinaryName).
bool IsOracleUpperCaseName(const WQString& prmName)
{
    if (!std::isupper(static_cast<unsigned char>(prmName[0])))
    {
        return false;
    }
    for (char ch : prmName)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isupper(c) && !std::isdigit(c) && c != '_' && c != '$' && c != '#')
        {
            return false;
        }
    }
    return true;
}

bool IsOneOrdinaryName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    if (prmDialect == SQLDDLDialect::Oracle)
    {
        return IsOracleUpperCaseName(prmName) && !IsOracleReservedWord(prmName);
    }
    if (prmDialect == SQLDDLDialect::PostgreSql)
    {
        return IsPostgreSqlLowerCaseName(prmName);
    }
    return OrdinaryEnd(prmName, 0, prmDialect) == prmName.size() &&
           !(prmDialect == SQLDDLDialect::SqlServer && IsSqlServerReservedWord(prmName));
}
} // namespace

SQLException SQLNameRefusal(const WQString& prmName, const char* prmWhyP)
{
    WQString message = WQString("Refusing to write the name '") + prmName + "' into a statement: " + prmWhyP;
    return SQLException(message.c_str(), nullptr, 0, WQString());
}

bool SQLIsPlainName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    // Dot-separated ordinary parts, none of them empty.
    for (std::size_t i = 0;; ++i)
    {
        const std::size_t end = OrdinaryEnd(prmName, i, prmDialect);
        if (end == i)
        {
            return false;
        }
        if (end == prmName.size())
        {
            return true;
        }
        if (prmName[end] != '.')
        {
            return false;
        }
        i = end;
    }
}

WQString SQLDDLName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    WQString written;
    if (const char* whyP = WriteCallerName(prmName, prmDialect, written))
    {
        throw SQLNameRefusal(prmName, whyP);
    }
    return written;
}

bool SQLTryDDLName(const WQString& prmName, SQLDDLDialect prmDialect, WQString& prmWritten)
{
    return WriteCallerName(prmName, prmDialect, prmWritten) == nullptr;
}

WQString SQLCatalogueDDLName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    if (const char* whyP = RefusedEverywhere(prmName))
    {
        throw SQLNameRefusal(prmName, whyP);
    }
    if (IsOneOrdinaryName(prmName, prmDialect))
    {
        return prmName;
    }
    WQString written;
    if (const char* whyP = WriteQuoted(prmName, prmDialect, written))
    {
        throw SQLNameRefusal(prmName, whyP);
    }
    return written;
}

WQString SQLCatalogueQualifiedDDLName(const WQString& prmSchema, const WQString& prmName,
                                      SQLDDLDialect prmDialect)
{
    if (prmDialect != SQLDDLDialect::SqlServer)
    {
        return SQLCatalogueDDLName(prmSchema, prmDialect) + "." + SQLCatalogueDDLName(prmName, prmDialect);
    }
    for (const WQString* partP : {&prmSchema, &prmName})
    {
        if (const char* whyP = RefusedEverywhere(*partP))
        {
            throw SQLNameRefusal(prmSchema + "." + prmName, whyP);
        }
    }
    return Quoted(prmSchema, '[', ']') + "." + Quoted(prmName, '[', ']');
}
