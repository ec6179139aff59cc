// Statements that database scripts hold besides tables, indexes and data: privileges granted and
// revoked, comments, views dropped, and the statements that carry others (SQL Server's IF, CREATE
// SCHEMA AUTHORIZATION).
#include "standinscripts.h"

#include <cctype>

#include <strings.h>

namespace wqstandin
{

namespace
{

using Tokens = std::vector<Token>;

bool Is(const Tokens& t, size_t i, const char* w)
{
    return i < t.size() && t[i].Is(w);
}

bool IsName(const Tokens& t, size_t i)
{
    return i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::Quoted);
}

Error Syntax(Product prmProduct, const Tokens& t, size_t i)
{
    return SyntaxError(prmProduct, i < t.size() ? t[i].text : "");
}

// [owner.]name at i: the name as the product keeps it (the stand-in has one schema).
std::string ObjectName(Product prmProduct, const Tokens& t, size_t& i)
{
    if (!IsName(t, i))
    {
        throw Syntax(prmProduct, t, i);
    }
    if (Is(t, i + 1, ".") && IsName(t, i + 2))
    {
        i += 2;
    }
    return StoredName(prmProduct, t[i++]);
}

size_t CloseParen(Product prmProduct, const Tokens& t, size_t prmOpen)
{
    int depth = 0;
    for (size_t i = prmOpen; i < t.size(); ++i)
    {
        depth += t[i].Is("(") ? 1 : t[i].Is(")") ? -1 : 0;
        if (depth == 0)
        {
            return i;
        }
    }
    throw SyntaxError(prmProduct, "(", SyntaxFault::MissingParenthesis);
}

// ---- GRANT and REVOKE ------------------------------------------------------------------------------

const char* const kPrivilegeTable =
    "CREATE TABLE IF NOT EXISTS main._wq_privileges(table_name TEXT NOT NULL, "
    "grantee TEXT NOT NULL, privilege TEXT NOT NULL, grantable INTEGER NOT "
    "NULL, PRIMARY KEY(table_name, grantee, privilege))";

bool IsTablePrivilege(const Token& prmToken)
{
    for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE", "REFERENCES", "INDEX", "ALTER", "ALL"})
    {
        if (prmToken.Is(p))
        {
            return true;
        }
    }
    return false;
}

Error NoSuchGrantTable(Product prmProduct, const std::string& prmTable)
{
    if (prmProduct == Product::SqlServer)
    {
        return Error(15151, "42000",
                     "Cannot find the object '" + prmTable +
                         "', because it does not exist or you do not have permission.");
    }
    return NoSuchTable(prmProduct, prmTable);
}

// The privileges before ON: words, UPDATE (columns), ALL [PRIVILEGES]. Answers where ON is.
size_t ReadPrivileges(Product prmProduct, const Tokens& t, size_t i, std::vector<std::string>& prmOut)
{
    for (;;)
    {
        if (i >= t.size() || !IsTablePrivilege(t[i]))
        {
            throw Syntax(prmProduct, t, i);
        }
        prmOut.push_back(t[i].Upper());
        i += Is(t, i, "ALL") && Is(t, i + 1, "PRIVILEGES") ? 2 : 1;
        if (Is(t, i, "("))
        {
            i = CloseParen(prmProduct, t, i) + 1;
        }
        if (!Is(t, i, ","))
        {
            return i;
        }
        ++i;
    }
}

// The grantees after TO or FROM at i, and what follows them: WITH GRANT OPTION, Informix's AS grantor,
// CASCADE | RESTRICT (Oracle: CASCADE CONSTRAINTS). Answers whether the grant option was given.
bool ReadGrantees(Product prmProduct, const Tokens& t, size_t i, std::vector<std::string>& prmOut)
{
    for (;; ++i)
    {
        if (!IsName(t, i))
        {
            throw Syntax(prmProduct, t, i);
        }
        prmOut.push_back(ToLower(t[i++].text));
        if (!Is(t, i, ","))
        {
            break;
        }
    }
    const bool option = Is(t, i, "WITH") && Is(t, i + 1, "GRANT") && Is(t, i + 2, "OPTION");
    i += option ? 3 : 0;
    i += Is(t, i, "AS") && IsName(t, i + 1) ? 2 : 0;
    i += Is(t, i, "CASCADE") || Is(t, i, "RESTRICT") ? 1 : 0;
    i += Is(t, i, "CONSTRAINTS") ? 1 : 0;
    if (i != t.size() && !(i + 1 == t.size() && Is(t, i, ";") && prmProduct != Product::Oracle))
    {
        throw Syntax(prmProduct, t, i);
    }
    return option;
}

void RecordPrivileges(sqlite3* prmDb, bool prmGrant, const std::string& prmTable,
                      const std::vector<std::string>& prmGrantees,
                      const std::vector<std::string>& prmPrivileges, bool prmOption)
{
    Exec(prmDb, kPrivilegeTable);
    for (const std::string& grantee : prmGrantees)
    {
        for (const std::string& privilege : prmPrivileges)
        {
            if (prmGrant)
            {
                Query(prmDb, "INSERT OR REPLACE INTO _wq_privileges VALUES(?1, ?2, ?3, ?4)",
                      {prmTable, grantee, privilege, prmOption ? "1" : "0"});
                continue;
            }
            Query(prmDb,
                  "DELETE FROM _wq_privileges WHERE table_name = ?1 AND grantee = ?2 AND (privilege = ?3 OR "
                  "?3 = "
                  "'ALL')",
                  {prmTable, grantee, privilege});
        }
    }
}

// GRANT privileges ON table TO grantees [WITH GRANT OPTION] [AS grantor], REVOKE privileges ON table
// FROM grantees [CASCADE | RESTRICT]; database privileges and roles (GRANT CONNECT TO ..., GRANT
// CREATE SESSION TO ...) are taken as they are: the stand-in has no users of its own to give them to.
void RunPrivileges(SchemaContext& prmContext, const Tokens& t)
{
    const Product product = prmContext.product;
    const bool grant = t[0].Is("GRANT");
    size_t on = 1;
    while (on < t.size() && !t[on].Is("ON") && !t[on].Is(grant ? "TO" : "FROM"))
    {
        ++on;
    }
    if (on >= t.size() || on == 1)
    {
        throw Syntax(product, t, on);
    }
    if (!t[on].Is("ON"))
    {
        return; // a database privilege or a role
    }
    std::vector<std::string> privileges;
    if (ReadPrivileges(product, t, 1, privileges) != on)
    {
        throw Syntax(product, t, on);
    }
    size_t i = on + 1;
    if (Is(t, i, "TABLE") || Is(t, i, "OBJECT"))
    {
        i += Is(t, i + 1, "::") ? 2 : 1;
    }
    const std::string written = IsName(t, i) ? t[i].text : "";
    const std::string table = DatabaseSchema(prmContext.db).FindTable(ObjectName(product, t, i));
    if (table.empty())
    {
        throw NoSuchGrantTable(product, written);
    }
    if (!Is(t, i, grant ? "TO" : "FROM"))
    {
        throw Syntax(product, t, i);
    }
    std::vector<std::string> grantees;
    const bool option = ReadGrantees(product, t, i + 1, grantees);
    RecordPrivileges(prmContext.db, grant, table, grantees, privileges, option);
}

// ---- COMMENT ON (Oracle) ------------------------------------------------------------------------

void RunComment(SchemaContext& prmContext, const Tokens& t)
{
    const Product product = prmContext.product;
    // COMMENT ON TABLE [schema.]t IS 'text' | COMMENT ON COLUMN [schema.]t.c IS 'text'
    const bool column = Is(t, 2, "COLUMN");
    if (!column && !Is(t, 2, "TABLE"))
    {
        throw Error(905, "42000", "ORA-00905: missing keyword");
    }
    size_t i = 3;
    std::vector<Token> parts;
    while (IsName(t, i))
    {
        parts.push_back(t[i++]);
        if (!Is(t, i, "."))
        {
            break;
        }
        ++i;
    }
    const size_t needed = column ? 2 : 1;
    if (parts.size() < needed || parts.size() > needed + 1)
    {
        throw Syntax(product, t, i);
    }
    if (!Is(t, i, "IS") || i + 2 != t.size() || t[i + 1].kind != TokenKind::String)
    {
        throw Error(905, "42000", "ORA-00905: missing keyword");
    }
    const DatabaseSchema schema(prmContext.db);
    const Token& tableToken = parts[parts.size() - needed];
    const std::string table = schema.FindTable(StoredName(product, tableToken));
    if (table.empty())
    {
        throw NoSuchTable(product, tableToken.text);
    }
    std::string columnName;
    if (column)
    {
        columnName = StoredName(product, parts.back());
        bool found = false;
        for (const auto& c : schema.Columns(table))
        {
            found = found || c.first == columnName;
        }
        if (!found)
        {
            throw Error(904, "42S22", "ORA-00904: \"" + columnName + "\": invalid identifier");
        }
    }
    Exec(prmContext.db, "CREATE TABLE IF NOT EXISTS main._wq_comments(table_name TEXT NOT NULL, column_name "
                        "TEXT NOT NULL, comments TEXT, PRIMARY KEY(table_name, column_name))");
    Query(prmContext.db, "INSERT OR REPLACE INTO _wq_comments VALUES(?1, ?2, ?3)",
          {table, columnName, t[i + 1].text});
}

// ---- DROP VIEW --------------------------------------------------------------------------------------

Error NoSuchView(Product prmProduct, const std::string& prmName)
{
    if (prmProduct == Product::SqlServer)
    {
        return Error(3701, "42S02",
                     "Cannot drop the view '" + prmName +
                         "', because it does not exist or you do not have "
                         "permission.");
    }
    return NoSuchTable(prmProduct, prmName);
}

// The definition goes, and this session's view with it; the other sessions' views of that name go
// when they next open the database.
void RunDropView(SchemaContext& prmContext, const Tokens& t)
{
    const Product product = prmContext.product;
    size_t i = 2;
    const std::string written = IsName(t, i) ? t[i].text : "";
    const std::string name = ObjectName(product, t, i);
    if (i < t.size() && !(Is(t, i, ";") && i + 1 == t.size() && product != Product::Oracle) &&
        !(product == Product::Oracle && Is(t, i, "CASCADE") && Is(t, i + 1, "CONSTRAINTS") &&
          i + 2 == t.size()))
    {
        throw Syntax(product, t, i);
    }
    const auto rows = Query(prmContext.db, "SELECT name FROM _wq_views WHERE name = ?1", {name});
    if (rows.empty() || (Rules(product).namesKeepCase && rows[0][0] != name && ToUpper(name) != rows[0][0]))
    {
        throw NoSuchView(product, written);
    }
    Query(prmContext.db, "DELETE FROM _wq_views WHERE name = ?1", {rows[0][0]});
    Query(prmContext.db, "UPDATE _wq_meta SET value = value + 1 WHERE key = ?1", {"views"});
    Exec(prmContext.db, "DROP VIEW IF EXISTS temp." + QuoteIdent(rows[0][0]));
}

// ---- compound statements ---------------------------------------------------------------------------

bool StartsStatement(const Tokens& t, size_t i)
{
    for (const char* w : {"CREATE", "DROP", "ALTER", "INSERT", "UPDATE", "DELETE", "GRANT", "REVOKE",
                          "TRUNCATE", "SET", "SELECT", "BEGIN", "COMMENT"})
    {
        if (t[i].Is(w))
        {
            return true;
        }
    }
    return false;
}

// The statements after CREATE SCHEMA AUTHORIZATION owner: each starts with CREATE or GRANT outside
// parentheses.
std::vector<Tokens> SchemaMembers(Product prmProduct, const Tokens& t, size_t i)
{
    std::vector<Tokens> members;
    int depth = 0;
    for (; i < t.size(); ++i)
    {
        const bool starts = depth == 0 && (t[i].Is("CREATE") || t[i].Is("GRANT"));
        depth += t[i].Is("(") ? 1 : t[i].Is(")") ? -1 : 0;
        if (starts)
        {
            members.emplace_back();
        }
        else if (members.empty() || (t[i].Is(";") && i + 1 == t.size() && prmProduct != Product::Oracle))
        {
            if (members.empty())
            {
                throw Syntax(prmProduct, t, i);
            }
            continue;
        }
        members.back().push_back(t[i]);
    }
    return members;
}

Compound ReadSchema(Product prmProduct, const Tokens& t, const std::string& prmUser)
{
    // CREATE SCHEMA AUTHORIZATION owner member ...; Oracle takes only the connected user's name.
    if (!Is(t, 2, "AUTHORIZATION") || !IsName(t, 3))
    {
        throw Syntax(prmProduct, t, 2);
    }
    if (prmProduct == Product::Oracle &&
        !SameStoredName(prmProduct, StoredName(prmProduct, t[3]), ToUpper(prmUser)))
    {
        throw Error(2421, "42000", "ORA-02421: missing or invalid schema authorization identifier");
    }
    Compound c;
    c.members = SchemaMembers(prmProduct, t, 4);
    for (const Tokens& m : c.members)
    {
        const bool allowed = Is(m, 0, "GRANT") || (Is(m, 1, "TABLE") || Is(m, 1, "VIEW")) ||
                             (prmProduct == Product::Informix &&
                              (Is(m, 1, "INDEX") || Is(m, 1, "UNIQUE") || Is(m, 1, "DISTINCT")));
        if (!allowed && prmProduct == Product::Oracle)
        {
            throw Error(2422, "42000", "ORA-02422: missing or invalid schema element");
        }
        if (!allowed)
        {
            throw Syntax(prmProduct, m, 1);
        }
    }
    if (c.members.empty())
    {
        throw Syntax(prmProduct, t, 4);
    }
    return c;
}

// IF condition statement | BEGIN statement; ... END, with an ELSE branch.
Compound ReadIf(const Tokens& t, const SchemaLookup& prmSchema)
{
    const Product product = Product::SqlServer;
    size_t i = 1;
    int depth = 0;
    for (; i < t.size() && (depth > 0 || i == 1 || !StartsStatement(t, i)); ++i)
    {
        depth += t[i].Is("(") ? 1 : t[i].Is(")") ? -1 : 0;
    }
    if (i >= t.size())
    {
        throw Syntax(product, t, i);
    }
    Tokens condition{{TokenKind::Word, "SELECT"}, {TokenKind::Word, "CASE"}, {TokenKind::Word, "WHEN"}};
    condition.insert(condition.end(), t.begin() + 1, t.begin() + static_cast<long>(i));
    for (const char* w : {"THEN", "1", "ELSE", "0", "END"})
    {
        condition.push_back(
            {std::isdigit(static_cast<unsigned char>(w[0])) ? TokenKind::Number : TokenKind::Word, w});
    }
    Compound c;
    c.conditionSql = TranslateStatement(condition, product, &prmSchema).sql;
    const bool block = t[i].Is("BEGIN") && !Is(t, i + 1, "TRAN") && !Is(t, i + 1, "TRANSACTION");
    size_t end = t.size();
    if (block)
    {
        end = t.size() - 1;
        end -= Is(t, end, ";") ? 1 : 0;
        if (!Is(t, end, "END"))
        {
            throw Syntax(product, t, end);
        }
        ++i;
    }
    c.members.emplace_back();
    for (; i < end; ++i)
    {
        if (t[i].Is(";"))
        {
            c.members.emplace_back();
            continue;
        }
        c.members.back().push_back(t[i]);
    }
    if (c.members.back().empty())
    {
        c.members.pop_back();
    }
    return c;
}

// OBJECTPROPERTY(id, property): 1 or 0 for the properties of the kinds of objects there are (ids as
// sys.objects numbers them), NULL for an unknown id or property, as on the product.
void ObjectPropertyFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    static const struct
    {
        const char* property;
        const char* sql; // answers 1 when the object has it, 0 when not, no row for no object
    } kProperties[] = {
        {"IsUserTable", "SELECT type = 'U' FROM sys_objects WHERE object_id = ?1"},
        {"IsTable", "SELECT type = 'U' FROM sys_objects WHERE object_id = ?1"},
        {"IsView", "SELECT type = 'V' FROM sys_objects WHERE object_id = ?1"},
        {"IsConstraint", "SELECT type IN ('PK', 'UQ', 'F', 'C') FROM sys_objects WHERE object_id = ?1"},
        {"IsPrimaryKey", "SELECT type = 'PK' FROM sys_objects WHERE object_id = ?1"},
        {"IsForeignKey", "SELECT type = 'F' FROM sys_objects WHERE object_id = ?1"},
        {"IsCheckCnst", "SELECT type = 'C' FROM sys_objects WHERE object_id = ?1"},
    };
    const unsigned char* text = sqlite3_value_text(prmArgs[1]);
    const char* sql = nullptr;
    for (const auto& p : kProperties)
    {
        sql = text && strcasecmp(p.property, reinterpret_cast<const char*>(text)) == 0 ? p.sql : sql;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3* db = sqlite3_context_db_handle(prmContext);
    if (sql && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_value(stmt, 1, prmArgs[0]);
        if (sqlite3_step(stmt) == SQLITE_ROW)
        {
            sqlite3_result_value(prmContext, sqlite3_column_value(stmt, 0));
            sqlite3_finalize(stmt);
            return;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_result_null(prmContext);
}

} // namespace

void ForgetComments(sqlite3* prmDb, const std::string& prmTable)
{
    if (!Query(prmDb, "SELECT 1 FROM main.sqlite_master WHERE name = ?1", {"_wq_comments"}).empty())
    {
        Query(prmDb, "DELETE FROM _wq_comments WHERE table_name = ?1", {prmTable});
    }
}

void RegisterScriptFunctions(sqlite3* prmDb)
{
    sqlite3_create_function(prmDb, "wq_objectproperty", 2, SQLITE_UTF8, nullptr, ObjectPropertyFunction,
                            nullptr, nullptr);
}

bool IsScriptSchemaStatement(Product prmProduct, const std::vector<Token>& t)
{
    return Is(t, 0, "GRANT") || Is(t, 0, "REVOKE") || (Is(t, 0, "DROP") && Is(t, 1, "VIEW")) ||
           (prmProduct == Product::Oracle &&
            (Is(t, 0, "COMMENT") || ((Is(t, 0, "CREATE") || Is(t, 0, "DROP")) && Is(t, 1, "SEQUENCE"))));
}

bool RunScriptSchemaStatement(SchemaContext& prmContext, const std::vector<Token>& t)
{
    if (!IsScriptSchemaStatement(prmContext.product, t))
    {
        return false;
    }
    if (RunSequenceStatement(prmContext.db, prmContext.product, t))
    {
        return true;
    }
    if (Is(t, 0, "COMMENT"))
    {
        if (!Is(t, 1, "ON"))
        {
            throw Error(905, "42000", "ORA-00905: missing keyword");
        }
        RunComment(prmContext, t);
    }
    else if (Is(t, 0, "DROP"))
    {
        RunDropView(prmContext, t);
    }
    else
    {
        RunPrivileges(prmContext, t);
    }
    return true;
}

bool IsCompound(Product prmProduct, const std::vector<Token>& t)
{
    return (prmProduct == Product::SqlServer && Is(t, 0, "IF")) ||
           (prmProduct != Product::SqlServer && Is(t, 0, "CREATE") && Is(t, 1, "SCHEMA"));
}

Compound ReadCompound(Product prmProduct, const std::vector<Token>& prmTokens, const SchemaLookup& prmSchema,
                      const std::string& prmUser)
{
    return Is(prmTokens, 0, "IF") ? ReadIf(prmTokens, prmSchema) : ReadSchema(prmProduct, prmTokens, prmUser);
}

} // namespace wqstandin
