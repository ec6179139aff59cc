// The stand-in's reading of the products' statements: the first input byte chooses the product, the
// rest is the statement. A statement the parser accepts must come out as SQLite text that SQLite reads
// without a syntax error (other refusals, such as an unknown column, are SQLite's to give), the same
// text on a second translation; a refusal is the product's Error and nothing else.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "standinparser.h"

namespace
{
void Require(bool prmCondition)
{
    if (!prmCondition)
    {
        __builtin_trap();
    }
}

// Two tables, t and u, with a number, a text and a date column.
class FixedSchema : public wqstandin::SchemaLookup
{
public:
    std::string FindTable(const std::string& prmName) const override
    {
        for (const char* name : {"t", "u"})
            if (strcasecmp(prmName.c_str(), name) == 0)
                return name;
        return std::string();
    }
    std::vector<std::pair<std::string, std::string>> Columns(const std::string&) const override
    {
        return {{"a", "INTEGER"}, {"s", "VARCHAR(10)"}, {"d", "DATE"}};
    }
    bool IsCatalogue(const std::string&) const override { return false; }
};

sqlite3* Database()
{
    static sqlite3* db = []
    {
        sqlite3* opened = nullptr;
        Require(sqlite3_open(":memory:", &opened) == SQLITE_OK);
        Require(sqlite3_exec(opened,
                             "CREATE TABLE t (a INTEGER, s VARCHAR(10), d DATE);"
                             "CREATE TABLE u (a INTEGER, s VARCHAR(10), d DATE);",
                             nullptr, nullptr, nullptr) == SQLITE_OK);
        static bool enforce = true;
        wqstandin::RegisterFunctions(opened, wqstandin::Product::SqlServer, &enforce);
        return opened;
    }();
    return db;
}

bool IsSyntaxRefusal(const std::string& prmMessage)
{
    return prmMessage.find("syntax error") != std::string::npos ||
           prmMessage.find("unrecognized token") != std::string::npos ||
           prmMessage.find("incomplete input") != std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmData, std::size_t prmSize)
{
    if (prmSize == 0)
    {
        return 0;
    }
    static const wqstandin::Product products[] = {wqstandin::Product::SqlServer, wqstandin::Product::Informix,
                                                  wqstandin::Product::Oracle};
    const wqstandin::Product product = products[prmData[0] % 3];
    const std::string text(reinterpret_cast<const char*>(prmData) + 1, prmSize - 1);
    if (text.find('\0') != std::string::npos)
    {
        return 0; // statements reach the engine as C strings
    }
    const FixedSchema schema;
    std::string sql;
    try
    {
        sql = wqstandin::TranslateStatement(text, product, &schema).sql;
    }
    catch (const wqstandin::Error&)
    {
        return 0;
    }
    Require(wqstandin::TranslateStatement(text, product, &schema).sql == sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(Database(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    const std::string message = sqlite3_errmsg(Database());
    sqlite3_finalize(stmt);
    Require(rc == SQLITE_OK || !IsSyntaxRefusal(message));
    // One statement, all of it read.
    Require(rc != SQLITE_OK || tail == nullptr || *tail == '\0');
    return 0;
}
