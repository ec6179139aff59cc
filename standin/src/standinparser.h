// Reading the products' queries and data statements into a tree and writing them out for SQLite.
//
// A pure unit: statement text (or its tokens) and the product in, SQLite text or the product's error
// out. What it needs to know of the database comes through SchemaLookup, which may be absent.
#ifndef STANDINPARSER_H
#define STANDINPARSER_H

#include "standininternal.h"

#include <string>
#include <utility>
#include <vector>

namespace wqstandin
{

// A column whose values the database makes: SQL Server's IDENTITY, Informix's SERIAL kinds.
struct GeneratedColumn
{
    std::string column;          // empty: the table has none
    bool explicitAllowed = true; // SQL Server: IDENTITY_INSERT is on for the table in this session
};

// The tables of a database and their columns, as the translation needs them.
class SchemaLookup
{
public:
    virtual ~SchemaLookup() = default;
    // The stored name of the table or catalogue view that a name (as the product keeps it, see
    // StoredName) denotes; empty when there is none.
    virtual std::string FindTable(const std::string& prmName) const = 0;
    // Name and declared type of each column of a table found by FindTable, in their order.
    virtual std::vector<std::pair<std::string, std::string>> Columns(const std::string& prmTable) const = 0;
    // Whether a table found by FindTable is one of the engine's catalogue views, whose column names
    // are not kept in the product's case.
    virtual bool IsCatalogue(const std::string& prmTable) const = 0;
    // The column of a table found by FindTable whose values the database makes, if any.
    virtual GeneratedColumn Generated(const std::string& prmTable) const
    {
        (void)prmTable;
        return GeneratedColumn();
    }
    // Whether a name is one of the user's views.
    virtual bool IsView(const std::string& prmName) const
    {
        (void)prmName;
        return false;
    }
};

// The schema of an open database.
class DatabaseSchema : public SchemaLookup
{
public:
    explicit DatabaseSchema(sqlite3* prmDb);
    std::string FindTable(const std::string& prmName) const override;
    std::vector<std::pair<std::string, std::string>> Columns(const std::string& prmTable) const override;
    bool IsCatalogue(const std::string& prmTable) const override;
    GeneratedColumn Generated(const std::string& prmTable) const override;
    bool IsView(const std::string& prmName) const override;

private:
    sqlite3* db_;
};

// Translates one SELECT, INSERT, UPDATE or DELETE of the product into SQLite. Throws the product's
// Error for a statement the product refuses. Without a schema, tables are not looked up and column
// types are unknown.
Translation TranslateStatement(const std::vector<Token>& prmTokens, Product prmProduct,
                               const SchemaLookup* prmSchema);
Translation TranslateStatement(const std::string& prmText, Product prmProduct, const SchemaLookup* prmSchema);
// Translates an expression (check constraint, default value) into SQLite.
std::string TranslateExpression(const std::vector<Token>& prmTokens, Product prmProduct);

} // namespace wqstandin

#endif
