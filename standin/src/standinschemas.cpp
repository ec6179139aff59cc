// SQL Server's schemas: CREATE SCHEMA and DROP SCHEMA, the names of tables behind their schema, and how
// the engine names a table of a schema.
#include "standinschema.h"

#include <strings.h>

namespace wqstandin
{

const char* const kDefaultSchema = "dbo";

std::string SchemaTableKey(const std::string& prmSchema, const std::string& prmTable)
{
    if (prmSchema.empty() || strcasecmp(prmSchema.c_str(), kDefaultSchema) == 0)
    {
        return prmTable;
    }
    return prmSchema + "." + prmTable;
}

std::string TableKeyOfParts(const std::vector<std::string>& prmParts)
{
    if (prmParts.empty())
    {
        return std::string();
    }
    // database.schema.table names the schema second; the database is the connected one.
    return SchemaTableKey(prmParts.size() >= 2 ? prmParts[prmParts.size() - 2] : std::string(),
                          prmParts.back());
}

std::string TableKeyOfText(Product prmProduct, const std::string& prmText)
{
    std::vector<std::string> parts;
    try
    {
        const std::vector<Token> tokens = Tokenize(prmText, prmProduct);
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            const bool name = tokens[i].kind == TokenKind::Word || tokens[i].kind == TokenKind::Quoted;
            if (i % 2 == 0 ? !name : !tokens[i].Is("."))
            {
                return prmText;
            }
            if (name)
            {
                parts.push_back(StoredName(prmProduct, tokens[i]));
            }
        }
    }
    catch (const Error&)
    {
        return prmText;
    }
    return parts.empty() || parts.size() > 3 ? prmText : TableKeyOfParts(parts);
}

std::string StoredSchema(sqlite3* prmDb, const std::string& prmSchema)
{
    const auto rows =
        Query(prmDb, "SELECT name FROM _wq_schemas WHERE name = ?1 COLLATE NOCASE", {prmSchema});
    return rows.empty() ? std::string() : rows[0][0];
}

int UsableSchemaId(sqlite3* prmDb, const std::string& prmSchema)
{
    // guest, INFORMATION_SCHEMA and sys take no tables of users.
    const auto rows = Query(prmDb,
                            "SELECT schema_id FROM _wq_schemas WHERE name = ?1 COLLATE NOCASE AND "
                            "(schema_id = 1 OR schema_id > 4)",
                            {prmSchema});
    return rows.empty() ? 0 : std::atoi(rows[0][0].c_str());
}

Schema::TableRef Schema::TableNameAt(size_t& i) const
{
    if (!IsName(i))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    TableRef ref;
    std::vector<std::string> parts{StoredName(product_, T()[i])};
    ref.written = T()[i++].text;
    while (parts.size() < 3 && Is(i, ".") && IsName(i + 1))
    {
        parts.push_back(StoredName(product_, T()[i + 1]));
        ref.written += "." + T()[i + 1].text;
        i += 2;
    }
    if (product_ != Product::SqlServer)
    {
        // The owner before the name: these products' tables here have one owner.
        ref.key = parts.back();
        return ref;
    }
    if (parts.size() >= 2)
    {
        const std::string& named = parts[parts.size() - 2];
        const std::string stored = StoredSchema(db_, named);
        ref.schema = stored.empty() ? named : stored;
        if (strcasecmp(ref.schema.c_str(), kDefaultSchema) == 0)
        {
            ref.schema.clear();
        }
    }
    ref.key = SchemaTableKey(ref.schema, parts.back());
    return ref;
}

// SQL Server: CREATE SCHEMA name [AUTHORIZATION owner].
void Schema::CreateSchemaStatement()
{
    size_t i = 2;
    const std::string name = NameAt(i);
    int principal = 1;
    if (Is(i, "AUTHORIZATION"))
    {
        ++i;
        const std::string owner = NameAt(i);
        if (!IsSchemaOwner(owner))
        {
            throw NoSuchUser(owner);
        }
        principal = strcasecmp(owner.c_str(), kDefaultSchema) == 0 ? 1 : 5;
    }
    if (i < T().size())
    {
        // The schema's own statements (CREATE TABLE ... after the name) are not taken here.
        throw SyntaxError(product_, T()[i].text);
    }
    if (!StoredSchema(db_, name).empty() ||
        !Query(db_, "SELECT 1 FROM _wq_tables WHERE name = ?1 AND schema_id = 1", {name}).empty())
    {
        throw NameInUse(product_, name);
    }
    Query(db_,
          "INSERT INTO _wq_schemas(schema_id, name, principal_id) VALUES((SELECT max(schema_id) + 1 FROM "
          "_wq_schemas), ?1, ?2)",
          {name, std::to_string(principal)});
}

// SQL Server: DROP SCHEMA name, of a schema that holds no table.
void Schema::DropSchemaStatement()
{
    size_t i = 2;
    const std::string name = NameAt(i);
    const int id = UsableSchemaId(db_, name);
    if (id == 0 || id == kDefaultSchemaId)
    {
        throw NoSuchSchemaToDrop(name);
    }
    const auto tables =
        Query(db_, "SELECT name FROM _wq_tables WHERE schema_id = ?1 LIMIT 1", {std::to_string(id)});
    if (!tables.empty())
    {
        throw SchemaInUse(name, tables[0][0].substr(name.size() + 1));
    }
    Query(db_, "DELETE FROM _wq_schemas WHERE schema_id = ?1", {std::to_string(id)});
}

// The owner of a new schema: dbo, the session's user, or a login the database keeps.
bool Schema::IsSchemaOwner(const std::string& prmOwner) const
{
    if (strcasecmp(prmOwner.c_str(), kDefaultSchema) == 0 ||
        strcasecmp(prmOwner.c_str(), ctx_.user.c_str()) == 0)
    {
        return true;
    }
    return !Query(db_, "SELECT 1 FROM sqlite_master WHERE name = '_wq_logins'").empty() &&
           !Query(db_, "SELECT 1 FROM _wq_logins WHERE user = ?1 COLLATE NOCASE", {prmOwner}).empty();
}

} // namespace wqstandin
