// Values the database makes: SQL Server's IDENTITY columns and Informix's SERIAL, SERIAL8 and BIGSERIAL
// columns, with the counter each table keeps, and Oracle's sequences. Neither counters nor sequences
// belong to a transaction: a rollback leaves a gap, as on the products.
#include "standinscripts.h"

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace wqstandin
{

namespace
{

const char* const kCarried = "wq-carried-error\x1f";

const char* const kGeneratedTables =
    "CREATE TABLE IF NOT EXISTS main._wq_serials(table_name TEXT PRIMARY KEY, column_name TEXT NOT NULL, "
    "next_value INTEGER NOT NULL, increment INTEGER NOT NULL); "
    "CREATE TABLE IF NOT EXISTS main._wq_sequences(name TEXT PRIMARY KEY, next_value INTEGER NOT NULL, "
    "increment INTEGER NOT NULL, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL, cycle INTEGER NOT "
    "NULL)";

bool HasGeneratedTables(sqlite3* prmDb)
{
    return !Query(prmDb, "SELECT 1 FROM main.sqlite_master WHERE name = ?1", {"_wq_serials"}).empty();
}

std::string Text(sqlite3_value* prmValue)
{
    const unsigned char* text = sqlite3_value_text(prmValue);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Runs the work of a function; its failure becomes the function's error: the product's, carried whole,
// or SQLite's own (then mapped as SQLite's failures are). No exception crosses SQLite's frames.
template <typename F> void Answer(sqlite3_context* prmContext, F prmWork)
{
    try
    {
        prmWork();
    }
    catch (const EngineError& e)
    {
        sqlite3_result_error(prmContext, e.what(), -1);
        sqlite3_result_error_code(prmContext, e.native);
    }
    catch (const Error& e)
    {
        const std::string message = CarriedError(e);
        sqlite3_result_error(prmContext, message.c_str(), static_cast<int>(message.size()));
    }
    catch (const std::bad_alloc&)
    {
        sqlite3_result_error_nomem(prmContext);
    }
}

// A NULL given for a generated column, which takes none.
Error NullIntoGenerated(Product prmProduct, const std::string& prmTable, const std::string& prmColumn)
{
    if (prmProduct == Product::SqlServer)
    {
        return Error(515, "23000",
                     "Cannot insert the value NULL into column '" + prmColumn + "', table '" + prmTable +
                         "'; column does not allow nulls. INSERT fails.");
    }
    return Error(-391, "23000", "Cannot insert a null into column (" + prmTable + "." + prmColumn + ").");
}

// wq_generated(table, column, value, given): the value of a generated column. Without a value given
// (or, where the product takes it so, given as 0) the table's next one; a value given beyond the
// counter moves it on.
void GeneratedFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    Answer(prmContext,
           [&]
           {
               sqlite3* db = sqlite3_context_db_handle(prmContext);
               const Product product = *static_cast<const Product*>(sqlite3_user_data(prmContext));
               const std::string table = Text(prmArgs[0]);
               const bool given = sqlite3_value_int(prmArgs[3]) != 0;
               if (given && sqlite3_value_type(prmArgs[2]) == SQLITE_NULL)
               {
                   throw NullIntoGenerated(product, table, Text(prmArgs[1]));
               }
               const std::int64_t value = given ? sqlite3_value_int64(prmArgs[2]) : 0;
               const auto rows =
                   Query(db, "SELECT next_value, increment FROM _wq_serials WHERE table_name = ?1", {table});
               if (rows.empty())
               {
                   sqlite3_result_int64(prmContext, value);
                   return;
               }
               const std::int64_t next = std::atoll(rows[0][0].c_str());
               const std::int64_t increment = std::atoll(rows[0][1].c_str());
               const bool generate = !given || (Rules(product).zeroTakesSerial && value == 0);
               const std::int64_t result = generate ? next : value;
               if (generate || (increment > 0 ? value >= next : value <= next))
               {
                   Query(db, "UPDATE _wq_serials SET next_value = ?2 WHERE table_name = ?1",
                         {table, std::to_string(result + increment)});
               }
               sqlite3_result_int64(prmContext, result);
           });
}

Error NoSuchSequence()
{
    return Error(2289, "42000", "ORA-02289: sequence does not exist");
}

// The CURRVAL of each sequence in each session: what its last NEXTVAL answered, kept by connection
// from the first NEXTVAL on (a connection that takes none allocates nothing for them) until the
// connection closes.
using CurrentValues = std::map<std::string, std::int64_t>;

std::mutex& CurrentValuesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const void*, CurrentValues>& CurrentValuesByConnection()
{
    static std::map<const void*, CurrentValues> values;
    return values;
}

void ForgetCurrentValues(void* prmConnection)
{
    const std::lock_guard<std::mutex> guard(CurrentValuesLock());
    CurrentValuesByConnection().erase(prmConnection);
}

bool CurrentValue(sqlite3* prmDb, const std::string& prmName, std::int64_t& prmOut)
{
    const std::lock_guard<std::mutex> guard(CurrentValuesLock());
    const auto& all = CurrentValuesByConnection();
    const auto connection = all.find(prmDb);
    if (connection == all.end() || !connection->second.count(prmName))
    {
        return false;
    }
    prmOut = connection->second.at(prmName);
    return true;
}

std::int64_t NextSequenceValue(sqlite3* prmDb, const std::string& prmName)
{
    const auto rows =
        HasGeneratedTables(prmDb)
            ? Query(prmDb,
                    "SELECT next_value, increment, min_value, max_value, cycle FROM _wq_sequences "
                    "WHERE name = ?1",
                    {prmName})
            : std::vector<std::vector<std::string>>();
    if (rows.empty())
    {
        throw NoSuchSequence();
    }
    std::int64_t value = std::atoll(rows[0][0].c_str());
    const std::int64_t increment = std::atoll(rows[0][1].c_str());
    const std::int64_t low = std::atoll(rows[0][2].c_str()), high = std::atoll(rows[0][3].c_str());
    if (value > high || value < low)
    {
        if (rows[0][4] == "0")
        {
            throw Error(8004, "HY000",
                        "ORA-08004: sequence " + prmName + ".NEXTVAL " +
                            (increment > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                            " and cannot be instantiated");
        }
        value = increment > 0 ? low : high;
    }
    Query(prmDb, "UPDATE _wq_sequences SET next_value = ?2 WHERE name = ?1",
          {prmName, std::to_string(value + increment)});
    return value;
}

// wq_sequence(name, next): sequence.NEXTVAL (next = 1) or sequence.CURRVAL (0).
void SequenceFunction(sqlite3_context* prmContext, int, sqlite3_value** prmArgs)
{
    Answer(prmContext,
           [&]
           {
               sqlite3* db = sqlite3_context_db_handle(prmContext);
               const std::string name = Text(prmArgs[0]);
               std::int64_t value = 0;
               if (sqlite3_value_int(prmArgs[1]) != 0)
               {
                   value = NextSequenceValue(db, name);
                   const std::lock_guard<std::mutex> guard(CurrentValuesLock());
                   CurrentValuesByConnection()[db][name] = value;
               }
               else if (!CurrentValue(db, name, value))
               {
                   if (!HasGeneratedTables(db) ||
                       Query(db, "SELECT 1 FROM _wq_sequences WHERE name = ?1", {name}).empty())
                   {
                       throw NoSuchSequence();
                   }
                   throw Error(8002, "HY000",
                               "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session");
               }
               sqlite3_result_int64(prmContext, value);
           });
}

// ---- CREATE SEQUENCE ------------------------------------------------------------------------------

struct SequenceOptions
{
    std::int64_t start = 0, increment = 1, low = 0, high = 0;
    bool hasStart = false, hasLow = false, hasHigh = false, cycle = false;
};

// A whole number of an option, signed.
std::int64_t OptionNumber(const std::vector<Token>& prmTokens, size_t& i)
{
    bool negative = false;
    if (i < prmTokens.size() && (prmTokens[i].Is("-") || prmTokens[i].Is("+")))
    {
        negative = prmTokens[i++].Is("-");
    }
    if (i >= prmTokens.size() || prmTokens[i].kind != TokenKind::Number ||
        prmTokens[i].text.find_first_not_of("0123456789") != std::string::npos)
    {
        throw Error(2017, "42000", "ORA-02017: integer value required");
    }
    const std::string& digits = prmTokens[i++].text;
    // Oracle's limits (28 digits) lie beyond 64 bits: a larger bound stands for no bound.
    const std::int64_t value =
        digits.size() > 18 ? std::numeric_limits<std::int64_t>::max() / 2 : std::atoll(digits.c_str());
    return negative ? -value : value;
}

SequenceOptions ReadSequenceOptions(const std::vector<Token>& t, size_t i)
{
    SequenceOptions o;
    auto is = [&](size_t k, const char* w) { return k < t.size() && t[k].Is(w); };
    while (i < t.size())
    {
        if (is(i, "START") && is(i + 1, "WITH"))
        {
            i += 2;
            o.start = OptionNumber(t, i);
            o.hasStart = true;
        }
        else if (is(i, "INCREMENT") && is(i + 1, "BY"))
        {
            i += 2;
            o.increment = OptionNumber(t, i);
        }
        else if (is(i, "MINVALUE") || is(i, "MAXVALUE"))
        {
            const bool low = is(i++, "MINVALUE");
            (low ? o.low : o.high) = OptionNumber(t, i);
            (low ? o.hasLow : o.hasHigh) = true;
        }
        else if (is(i, "CACHE"))
        {
            ++i;
            (void)OptionNumber(t, i);
        }
        else if (is(i, "CYCLE") || is(i, "NOCYCLE"))
        {
            o.cycle = is(i++, "CYCLE");
        }
        else if (is(i, "NOMINVALUE") || is(i, "NOMAXVALUE") || is(i, "NOCACHE") || is(i, "ORDER") ||
                 is(i, "NOORDER") || is(i, "KEEP") || is(i, "NOKEEP"))
        {
            ++i;
        }
        else
        {
            throw Error(933, "42000", "ORA-00933: SQL command not properly ended");
        }
    }
    return o;
}

void CreateSequence(sqlite3* prmDb, const std::string& prmName, SequenceOptions o)
{
    const std::int64_t unbounded = std::numeric_limits<std::int64_t>::max() / 2;
    if (o.increment == 0)
    {
        throw Error(4002, "HY000", "ORA-04002: INCREMENT must be a non-zero integer");
    }
    o.low = o.hasLow ? o.low : (o.increment > 0 ? 1 : -unbounded);
    o.high = o.hasHigh ? o.high : (o.increment > 0 ? unbounded : -1);
    o.start = o.hasStart ? o.start : (o.increment > 0 ? o.low : o.high);
    if (o.low >= o.high)
    {
        throw Error(4004, "HY000", "ORA-04004: MINVALUE must be less than MAXVALUE");
    }
    if (o.start < o.low)
    {
        throw Error(4006, "HY000", "ORA-04006: START WITH cannot be less than MINVALUE");
    }
    if (o.start > o.high)
    {
        throw Error(4008, "HY000", "ORA-04008: START WITH cannot be more than MAXVALUE");
    }
    Exec(prmDb, kGeneratedTables);
    if (!Query(prmDb, "SELECT 1 FROM _wq_sequences WHERE name = ?1", {prmName}).empty() ||
        !Query(prmDb, "SELECT 1 FROM _wq_tables WHERE name = ?1", {prmName}).empty() ||
        !Query(prmDb, "SELECT 1 FROM _wq_views WHERE name = ?1", {prmName}).empty())
    {
        throw NameInUse(Product::Oracle, prmName);
    }
    Query(
        prmDb,
        "INSERT INTO _wq_sequences(name, next_value, increment, min_value, max_value, cycle) VALUES(?1, ?2, "
        "?3, ?4, ?5, ?6)",
        {prmName, std::to_string(o.start), std::to_string(o.increment), std::to_string(o.low),
         std::to_string(o.high), o.cycle ? "1" : "0"});
}

} // namespace

std::string CarriedError(const Error& prmError)
{
    return kCarried + std::to_string(prmError.native) + "\x1f" + prmError.sqlState + "\x1f" + prmError.what();
}

bool ReadCarriedError(const std::string& prmMessage, Error& prmOut)
{
    const size_t at = prmMessage.find(kCarried);
    if (at == std::string::npos)
    {
        return false;
    }
    const std::string rest = prmMessage.substr(at + std::char_traits<char>::length(kCarried));
    const size_t a = rest.find('\x1f');
    const size_t b = a == std::string::npos ? a : rest.find('\x1f', a + 1);
    if (b == std::string::npos)
    {
        return false;
    }
    prmOut = Error(std::atoi(rest.c_str()), rest.substr(a + 1, b - a - 1), rest.substr(b + 1));
    return true;
}

void RecordGenerated(sqlite3* prmDb, const std::string& prmTable, const std::string& prmColumn,
                     std::int64_t prmStart, std::int64_t prmIncrement)
{
    Exec(prmDb, kGeneratedTables);
    Query(prmDb, "INSERT OR REPLACE INTO _wq_serials VALUES(?1, ?2, ?3, ?4)",
          {prmTable, prmColumn, std::to_string(prmStart), std::to_string(prmIncrement)});
}

GeneratedColumn FindGenerated(sqlite3* prmDb, const std::string& prmTable)
{
    GeneratedColumn out;
    if (!HasGeneratedTables(prmDb))
    {
        return out;
    }
    // A row left by a table that was dropped, or whose creation was rolled back, names no column of
    // the table of that name now.
    const auto rows = Query(prmDb,
                            "SELECT s.column_name FROM _wq_serials s WHERE s.table_name = ?1 AND EXISTS "
                            "(SELECT 1 FROM _wq_tables t WHERE t.name = s.table_name)",
                            {prmTable});
    if (rows.empty())
    {
        return out;
    }
    out.column = rows[0][0];
    // The session's table of IDENTITY_INSERT is there once it has set one (a lookup by name, whatever the
    // number of the session's own temporary objects).
    try
    {
        out.explicitAllowed =
            !Query(prmDb, "SELECT 1 FROM temp._wq_identity_insert WHERE table_name = ?1", {prmTable}).empty();
    }
    catch (const EngineError&)
    {
        out.explicitAllowed = false;
    }
    return out;
}

std::string GeneratedValueSql(const GeneratedPlacement& prmPlacement, const std::string& prmGiven)
{
    return "wq_generated(" + QuoteLiteral(prmPlacement.table) + ", " + QuoteLiteral(prmPlacement.column) +
           ", " + (prmGiven.empty() ? "NULL" : prmGiven) + ", " + (prmGiven.empty() ? "0" : "1") + ")";
}

GeneratedPlacement PlaceGenerated(Product prmProduct, const std::string& prmTable,
                                  const GeneratedColumn& prmFound, bool prmListed,
                                  std::vector<Token>& prmColumns)
{
    GeneratedPlacement g;
    if (prmFound.column.empty())
    {
        return g;
    }
    g.table = prmTable;
    g.column = prmFound.column;
    for (size_t k = 0; k < prmColumns.size(); ++k)
    {
        g.at = SameStoredName(prmProduct, StoredName(prmProduct, prmColumns[k]), g.column) ? k : g.at;
    }
    const bool needsSwitch = Rules(prmProduct).identityInsert;
    if (needsSwitch && !prmListed)
    {
        if (prmFound.explicitAllowed)
        {
            throw Error(8101, "23000",
                        "An explicit value for the identity column in table '" + g.table +
                            "' can only be specified when a column list is used and IDENTITY_INSERT is ON.");
        }
        if (g.at != SIZE_MAX)
        {
            prmColumns.erase(prmColumns.begin() + static_cast<long>(g.at));
        }
        g.at = SIZE_MAX;
    }
    if (needsSwitch && g.at != SIZE_MAX && !prmFound.explicitAllowed)
    {
        throw Error(544, "23000",
                    "Cannot insert explicit value for identity column in table '" + g.table +
                        "' when IDENTITY_INSERT is set to OFF.");
    }
    if (needsSwitch && g.at == SIZE_MAX && prmFound.explicitAllowed)
    {
        throw Error(
            545, "23000",
            "Explicit value must be specified for identity column in table '" + g.table +
                "' either when IDENTITY_INSERT is set to ON or when a replication user is inserting into "
                "a NOT FOR REPLICATION identity column.");
    }
    g.written = prmColumns;
    g.appended = g.at == SIZE_MAX;
    if (g.appended)
    {
        g.written.push_back({TokenKind::Quoted, g.column});
    }
    return g;
}

std::string GeneratedRowsSql(const GeneratedPlacement& prmPlacement, size_t prmCount,
                             const std::string& prmQuery)
{
    if (prmPlacement.column.empty())
    {
        return prmQuery;
    }
    std::string names, values;
    for (size_t k = 0; k < prmCount; ++k)
    {
        const std::string name = "c" + std::to_string(k + 1);
        names += (k ? ", " : "") + name;
        values += (k ? ", " : "") + (k == prmPlacement.at ? GeneratedValueSql(prmPlacement, name) : name);
    }
    if (prmPlacement.appended)
    {
        values += (prmCount ? ", " : "") + GeneratedValueSql(prmPlacement, "");
    }
    return "WITH _wq_rows(" + names + ") AS (" + prmQuery + ") SELECT " + values + " FROM _wq_rows";
}

void CheckGeneratedNotAssigned(Product prmProduct, const GeneratedColumn& prmFound,
                               const std::vector<Token>& prmColumns)
{
    if (prmFound.column.empty() || !Rules(prmProduct).identityInsert)
    {
        return;
    }
    for (const Token& c : prmColumns)
    {
        if (SameStoredName(prmProduct, StoredName(prmProduct, c), prmFound.column))
        {
            throw Error(8102, "23000", "Cannot update identity column '" + prmFound.column + "'.");
        }
    }
}

void SetIdentityInsert(sqlite3* prmDb, const std::vector<Token>& t)
{
    // SET IDENTITY_INSERT [owner.]table ON | OFF
    size_t i = 2;
    if (i + 2 < t.size() && t[i + 1].Is("."))
    {
        i += 2;
    }
    if (i + 2 != t.size() || !(t[i + 1].Is("ON") || t[i + 1].Is("OFF")) ||
        (t[i].kind != TokenKind::Word && t[i].kind != TokenKind::Quoted))
    {
        throw SyntaxError(Product::SqlServer, i < t.size() ? t[i].text : "IDENTITY_INSERT");
    }
    const std::string written = t[i].text;
    const auto found = Query(prmDb, "SELECT name FROM _wq_tables WHERE name = ?1", {written});
    if (found.empty())
    {
        throw Error(1088, "42S02",
                    "Cannot find the object \"" + written +
                        "\" because it does not exist or you do not have permissions.");
    }
    const std::string table = found[0][0];
    if (FindGenerated(prmDb, table).column.empty())
    {
        throw Error(8106, "42000",
                    "Table '" + table +
                        "' does not have the identity property. Cannot perform SET operation.");
    }
    Exec(prmDb, "CREATE TEMP TABLE IF NOT EXISTS _wq_identity_insert(table_name TEXT PRIMARY KEY)");
    if (t[i + 1].Is("OFF"))
    {
        Query(prmDb, "DELETE FROM temp._wq_identity_insert WHERE table_name = ?1", {table});
        return;
    }
    const auto other = Query(prmDb, "SELECT table_name FROM temp._wq_identity_insert");
    if (!other.empty() && !SameStoredName(Product::SqlServer, other[0][0], table))
    {
        throw Error(8107, "42000",
                    "IDENTITY_INSERT is already ON for table 'dbo." + other[0][0] +
                        "'. Cannot perform SET operation for table '" + table + "'.");
    }
    Query(prmDb, "INSERT OR IGNORE INTO temp._wq_identity_insert VALUES(?1)", {table});
}

std::string SequenceValueSql(const std::string& prmSequence, bool prmNext)
{
    return "wq_sequence(" + QuoteLiteral(prmSequence) + ", " + (prmNext ? "1" : "0") + ")";
}

bool RunSequenceStatement(sqlite3* prmDb, Product prmProduct, const std::vector<Token>& t)
{
    if (prmProduct != Product::Oracle || t.size() < 2 || !t[1].Is("SEQUENCE") ||
        !(t[0].Is("CREATE") || t[0].Is("DROP")))
    {
        return false;
    }
    size_t i = 2;
    if (i + 2 < t.size() && t[i + 1].Is("."))
    {
        i += 2; // the connected user's schema: the only one
    }
    if (i >= t.size() || (t[i].kind != TokenKind::Word && t[i].kind != TokenKind::Quoted))
    {
        throw Error(2277, "42000", "ORA-02277: invalid sequence name");
    }
    const std::string name = StoredName(prmProduct, t[i]);
    if (t[0].Is("CREATE"))
    {
        CreateSequence(prmDb, name, ReadSequenceOptions(t, i + 1));
        return true;
    }
    if (i + 1 != t.size())
    {
        throw Error(933, "42000", "ORA-00933: SQL command not properly ended");
    }
    if (!HasGeneratedTables(prmDb) ||
        Query(prmDb, "SELECT 1 FROM _wq_sequences WHERE name = ?1", {name}).empty())
    {
        throw NoSuchSequence();
    }
    Query(prmDb, "DELETE FROM _wq_sequences WHERE name = ?1", {name});
    return true;
}

void RegisterGeneratedFunctions(sqlite3* prmDb, Product prmProduct)
{
    static const Product products[] = {Product::SqlServer, Product::Informix, Product::Oracle};
    const Product* product = nullptr;
    for (const Product& p : products)
    {
        product = p == prmProduct ? &p : product;
    }
    sqlite3_create_function(prmDb, "wq_generated", 4, SQLITE_UTF8, const_cast<Product*>(product),
                            GeneratedFunction, nullptr, nullptr);
    sqlite3_create_function_v2(prmDb, "wq_sequence", 2, SQLITE_UTF8, prmDb, SequenceFunction, nullptr,
                               nullptr, ForgetCurrentValues);
}

} // namespace wqstandin
