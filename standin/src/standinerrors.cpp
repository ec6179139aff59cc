// Product names, values and dates, and the products' own error numbers and texts.
#include "standininternal.h"
#include "standinschema.h"
#include "standinscripts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wqstandin
{

// The switch lists each product without a default, so a compiler can warn when a newly added
// Product value is left out. The empty string after it covers values outside the three.
const char* ProductName(Product prmProduct)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return "Microsoft SQL Server";
    case Product::Informix:
        return "Informix";
    case Product::Oracle:
        return "Oracle";
    }
    return "";
}

// These lower-case keys are the short spellings ParseProduct accepts next to the full product
// names, so changing one changes which texts are understood as a product.
const char* ProductKey(Product prmProduct)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return "sqlserver";
    case Product::Informix:
        return "informix";
    case Product::Oracle:
        return "oracle";
    }
    return "";
}

// Compares the text with the key and the full name of each product, ignoring case, so "ORACLE" and
// "microsoft sql server" both match. The whole text must match, without surrounding blanks. On
// failure prmProduct keeps the value the caller gave it.
bool ParseProduct(const std::string& prmText, Product& prmProduct)
{
    // A product missing from this list can't be parsed even if ProductKey and ProductName know it,
    // so the three must be extended together.
    for (Product p : {Product::SqlServer, Product::Informix, Product::Oracle})
    {
        if (strcasecmp(prmText.c_str(), ProductKey(p)) == 0 ||
            strcasecmp(prmText.c_str(), ProductName(p)) == 0)
        {
            prmProduct = p;
            return true;
        }
    }
    return false;
}

// Converts instead of failing: a type not listed in the switch, or text without a leading number,
// yields 0. Callers that must tell a real 0 from such a value have to look at the type first.
std::int64_t Value::AsInt() const
{
    switch (type)
    {
    case ValueType::Integer:
        return integer;
    case ValueType::Real:
        // The cast cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
        return static_cast<std::int64_t>(real);
    case ValueType::Text:
    case ValueType::Blob:
        // Reads the leading decimal digits and ignores what follows: "12abc" gives 12 and "3.7"
        // gives 3. Numbers beyond 64 bits stop at the largest or smallest value.
        return std::strtoll(bytes.c_str(), nullptr, 10);
    default:
        return 0;
    }
}

// Follows the same rules as AsInt but keeps fractions, so the text "3.7" gives 3.7 here and 3
// there. Types not listed yield 0.0.
double Value::AsDouble() const
{
    switch (type)
    {
    case ValueType::Integer:
        return static_cast<double>(integer);
    case ValueType::Real:
        return real;
    case ValueType::Text:
    case ValueType::Blob:
        // Like strtoll in AsInt, strtod takes the longest leading number, so trailing text is
        // ignored and text without a number gives 0.
        return std::strtod(bytes.c_str(), nullptr);
    default:
        return 0.0;
    }
}

// Text and blob bytes come back unchanged, while numbers are formatted. Types not listed give an
// empty string, which looks the same as an empty text value.
std::string Value::AsText() const
{
    switch (type)
    {
    case ValueType::Integer:
        return std::to_string(integer);
    case ValueType::Real:
    {
        char buf[64];
        // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1 and 100.0 as
        // 100, without a decimal point. Large or tiny numbers switch to an exponent. The longest
        // result is far below 64 characters.
        std::snprintf(buf, sizeof buf, "%.15g", real);
        return buf;
    }
    case ValueType::Text:
    case ValueType::Blob:
        return bytes;
    default:
        return "";
    }
}

// Parses into a local DateTime and copies it out only after the last check, so prmOut is untouched
// whenever false is returned. A date may stand alone or be followed by a blank or T and a time.
bool ParseDateTime(const std::string& prmText, DateTime& prmOut)
{
    DateTime d;
    int consumed = 0;
    const char* s = prmText.c_str();
    // The widths are maximums, so single-digit months and days pass. %n stores how many characters
    // were read and does not count toward the result, hence the comparison with 3. For "2001-3-5"
    // it stores 8, which is where the time part is looked for.
    if (std::sscanf(s, "%4d-%2d-%2d%n", &d.year, &d.month, &d.day, &consumed) == 3 ||
        std::sscanf(s, "%4d/%2d/%2d%n", &d.year, &d.month, &d.day, &consumed) == 3)
    {
    }
    else if (std::sscanf(s, "%2d/%2d/%4d%n", &d.day, &d.month, &d.year, &consumed) == 3 && consumed == 10)
    {
    }
    else
    {
        return false;
    }
    // The character right after the date decides: a blank or T starts a time, the end of the
    // string means a date only, and anything else rejects the text.
    const char* rest = s + consumed;
    if (*rest == ' ' || *rest == 'T')
    {
        // Hour and minute are required and seconds are optional, so "7:05" gives n = 2 and passes
        // while "7" gives 1 and fails. Text behind the seconds, such as a fraction, is not read
        // and does not cause a failure.
        int n = std::sscanf(rest + 1, "%2d:%2d:%2d", &d.hour, &d.minute, &d.second);
        if (n < 2)
        {
            return false;
        }
    }
    else if (*rest != '\0')
    {
        return false;
    }
    // sscanf only guarantees digits, not ranges, so month 13 or hour 24 is turned away here.
    // Seconds up to 61 leave room for leap seconds, as C's older range for tm_sec does.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
        d.second > 61)
    {
        return false;
    }
    prmOut = d;
    return true;
}

// Pads each part with zeros, so month 3 becomes 03 and hour 7 becomes 07. With four-digit years
// the texts have a fixed 19 characters and sort in time order. The time is written even when the
// source had only a date.
std::string FormatDateTime(const DateTime& prmValue)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", prmValue.year, prmValue.month,
                  prmValue.day, prmValue.hour, prmValue.minute, prmValue.second);
    return buf;
}

namespace
{

// Words SQL Server reports as keywords in its syntax errors.
bool IsSqlServerKeyword(const std::string& prmWord)
{
    // The list decides between errors 156 and 102 in SyntaxError and has no influence on what is
    // parsed. The loop compares whole words without regard to case, so the order of the entries
    // does not matter.
    static const char* const words[] = {
        "ADD",   "ALL",     "ALTER",      "AND",    "AS",     "ASC",     "BETWEEN",   "BY",   "CASE",
        "CHECK", "COLUMN",  "CONSTRAINT", "CREATE", "CROSS",  "DEFAULT", "DELETE",    "DESC", "DISTINCT",
        "DROP",  "ELSE",    "END",        "EXCEPT", "EXISTS", "FOR",     "FOREIGN",   "FROM", "FULL",
        "GROUP", "HAVING",  "IN",         "INDEX",  "INNER",  "INSERT",  "INTERSECT", "INTO", "IS",
        "JOIN",  "KEY",     "LEFT",       "LIKE",   "NOT",    "NULL",    "ON",        "OR",   "ORDER",
        "OUTER", "PRIMARY", "REFERENCES", "RIGHT",  "SELECT", "SET",     "TABLE",     "THEN", "TOP",
        "UNION", "UNIQUE",  "UPDATE",     "VALUES", "WHEN",   "WHERE",   "WITH"};
    for (const char* w : words)
    {
        if (strcasecmp(prmWord.c_str(), w) == 0)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Only SQL Server's text uses prmNear and only Oracle's uses prmFault; Informix has one fixed text
// for every syntax error. Native numbers follow each product's habit: Informix's are negative,
// Oracle's are the ORA number without its leading zeros.
Error SyntaxError(Product prmProduct, const std::string& prmNear, SyntaxFault prmFault)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        // SQL Server words the message differently for reserved words: near "from" gives 156 with
        // "the keyword 'from'", near "foo" gives 102. The word is shown in the case in which it
        // was passed.
        if (IsSqlServerKeyword(prmNear))
        {
            return Error(156, "42000", "Incorrect syntax near the keyword '" + prmNear + "'.");
        }
        return Error(102, "42000", "Incorrect syntax near '" + prmNear + "'.");
    case Product::Informix:
        return Error(-201, "42000", "A syntax error has occurred.");
    case Product::Oracle:
        switch (prmFault)
        {
        case SyntaxFault::NotEnded:
            return Error(933, "42000", "ORA-00933: SQL command not properly ended");
        case SyntaxFault::MissingExpression:
            return Error(936, "42000", "ORA-00936: missing expression");
        case SyntaxFault::MissingParenthesis:
            return Error(907, "42000", "ORA-00907: missing right parenthesis");
        case SyntaxFault::MissingFrom:
            return Error(923, "42000", "ORA-00923: FROM keyword not found where expected");
        // Both faults leave the inner switch and end in the general ORA-00900, since no more
        // specific number is chosen for them. Listing them instead of using a default lets a
        // compiler point out a fault that has no case yet.
        case SyntaxFault::Unexpected:
        case SyntaxFault::UnknownStatement:
            break;
        }
        return Error(900, "42000", "ORA-00900: invalid SQL statement");
    }
    return Error(0, "42000", "syntax error");
}

// Each product shows the name in its own case: SQL Server as passed, Informix in lower case,
// Oracle in upper case. The name abc appears as abc in the first two and as ABC in the third.
Error UnknownFunction(Product prmProduct, const std::string& prmName)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(195, "42000", "'" + prmName + "' is not a recognized built-in function name.");
    case Product::Informix:
        return Error(-674, "42000", "Routine (" + ToLower(prmName) + ") can not be resolved.");
    case Product::Oracle:
        break;
    }
    return Error(904, "42000", "ORA-00904: \"" + ToUpper(prmName) + "\": invalid identifier");
}

// Serves columns written with a qualifier. SQL Server and Oracle show both parts, Oracle quoting
// each one separately as "T"."C", while Informix names the column alone and so ignores
// prmQualifier.
Error UnboundColumn(Product prmProduct, const std::string& prmQualifier, const std::string& prmColumn)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(4104, "42000",
                     "The multi-part identifier \"" + prmQualifier + "." + prmColumn +
                         "\" could not be bound.");
    case Product::Informix:
        return Error(-217, "42S22",
                     "Column (" + ToLower(prmColumn) +
                         ") not found in any table in the query (or SLV is undefined).");
    case Product::Oracle:
        break;
    }
    return Error(904, "42S22",
                 "ORA-00904: \"" + ToUpper(prmQualifier) + "\".\"" + ToUpper(prmColumn) +
                     "\": invalid identifier");
}

// Oracle alone has a number of its own here. The other products get native number 0, so a client
// can recognise the case only by SQLSTATE 22007.
Error DateTextMismatch(Product prmProduct)
{
    if (prmProduct == Product::Oracle)
    {
        return Error(1861, "22007", "ORA-01861: literal does not match format string");
    }
    return Error(0, "22007", "date text does not match the date format");
}

// SQLSTATE 42S02 is the same for the three products while number and text differ. Oracle's text
// does not name the table, so prmTable has no effect there.
Error NoSuchTable(Product prmProduct, const std::string& prmTable)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(208, "42S02", "Invalid object name '" + prmTable + "'.");
    case Product::Informix:
        return Error(-206, "42S02",
                     "The specified table (" + ToLower(prmTable) + ") is not in the database.");
    case Product::Oracle:
        return Error(942, "42S02", "ORA-00942: table or view does not exist");
    }
    return Error(0, "42S02", "no such table");
}

// Also the fallback of ConstraintNameInUse and IndexExists, and the target of SQLite's "already
// exists" texts, so a change to the wording shows up for constraints and indexes as well as
// tables.
Error NameInUse(Product prmProduct, const std::string& prmName)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(2714, "42S01", "There is already an object named '" + prmName + "' in the database.");
    case Product::Informix:
        return Error(-310, "42S01", "Table (" + ToLower(prmName) + ") already exists in database.");
    case Product::Oracle:
        return Error(955, "42S01", "ORA-00955: name is already used by an existing object");
    }
    return Error(0, "42S01", "name in use");
}

// HY008 is the ODBC state for a cancelled operation and stays the same for each product, so a
// client can test it without knowing the native number.
Error CancelledError(Product prmProduct)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(0, "HY008", "Operation canceled");
    case Product::Informix:
        return Error(-213, "HY008", "Statement interrupted by user.");
    case Product::Oracle:
        return Error(1013, "HY008", "ORA-01013: user requested cancel of current operation");
    }
    return Error(0, "HY008", "Operation canceled");
}

// prmTableLock and prmTable matter to Informix only, which separates a failed table lock (-289)
// from a row that can't be read (-244). The others report both with one text, and SQL Server's
// state is the timeout state HYT00 instead of HY000.
Error LockError(Product prmProduct, bool prmTableLock, const std::string& prmTable)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(1222, "HYT00", "Lock request time out period exceeded.");
    case Product::Informix:
        if (prmTableLock)
        {
            return Error(-289, "HY000", "Cannot lock table (" + ToLower(prmTable) + ") in exclusive mode.");
        }
        return Error(-244, "HY000", "Could not do a physical-order read to fetch next row.");
    case Product::Oracle:
        return Error(54, "HY000",
                     "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    }
    return Error(0, "HY000", "lock");
}

// The views here take no writes (as a product's view that joins tables or computes its columns).
Error ViewNotWritable(Product prmProduct, const std::string& prmView)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(4406, "HY000",
                     "Update or insert of view or function '" + prmView +
                         "' failed because it contains a derived or constant field.");
    case Product::Informix:
        // No code of the product's documentation fits: its syntax error, the stricter reading.
        return SyntaxError(Product::Informix, ToLower(prmView));
    case Product::Oracle:
        break;
    }
    return Error(1732, "HY000", "ORA-01732: data manipulation operation not legal on this view");
}

namespace
{

// SQLite's texts of a missing table or column, or of a name in use: the product's error for that name,
// answering whether the text was one of them.
bool MapNameError(Product prmProduct, const std::string& prmMessage, Error& prmOut)
{
    auto after = [&](const char* prmPrefix) -> std::string
    {
        // The callers below have already checked that the message begins with the prefix, so the
        // search finds it at 0 and the rest of the message is the name.
        const size_t at = prmMessage.find(prmPrefix);
        return at == std::string::npos ? std::string() : prmMessage.substr(at + std::strlen(prmPrefix));
    };
    if (prmMessage.rfind("no such table: ", 0) == 0)
    {
        std::string name = after("no such table: ");
        // The engine's own texts name the file that holds a table: main, or a table file wqt1 ...
        const size_t dot = name.find('.');
        const std::string schema = name.substr(0, dot == std::string::npos ? 0 : dot);
        // For "main.orders" the dot is at 4, the schema is "main" and the name becomes "orders". A
        // prefix that is neither main nor a table file belongs to the name the client used and
        // stays in the message.
        if (schema == "main" || IsTableFileSchema(schema))
        {
            name = name.substr(dot + 1);
        }
        prmOut = NoSuchTable(prmProduct, name);
        return true;
    }
    // SQL Server shows the column as SQLite gives it, Informix lowers it and Oracle raises it,
    // matching the case rules of the other errors here.
    if (prmMessage.rfind("no such column: ", 0) == 0)
    {
        const std::string name = after("no such column: ");
        switch (prmProduct)
        {
        case Product::SqlServer:
            prmOut = Error(207, "42S22", "Invalid column name '" + name + "'.");
            break;
        case Product::Informix:
            prmOut = Error(-217, "42S22",
                           "Column (" + ToLower(name) +
                               ") not found in any table in the query (or SLV is undefined).");
            break;
        case Product::Oracle:
            prmOut = Error(904, "42S22", "ORA-00904: \"" + ToUpper(name) + "\": invalid identifier");
            break;
        }
        return true;
    }
    // This text is searched for anywhere because the message starts with the kind of object and
    // its name, not with a fixed prefix.
    if (prmMessage.find("already exists") != std::string::npos)
    {
        std::string name = prmMessage;
        const size_t sp = name.find(' ');
        const size_t end = name.find(" already exists");
        if (sp != std::string::npos && end != std::string::npos && end > sp)
        {
            // Cuts out what lies between the first blank and " already exists". In "table orders
            // already exists" these are at 5 and 12, so 6 characters from position 6 give
            // "orders". If the message has another shape, the whole of it serves as the name.
            name = name.substr(sp + 1, end - sp - 1);
        }
        prmOut = NameInUse(prmProduct, name);
        return true;
    }
    return false;
}

} // namespace

// Translates an SQLite failure by trying tests from the most specific to the most general; the
// first match wins, so their order is part of the behaviour. Most tests read the message and not
// the code, because SQLite uses one code for many different faults.
Error MapSqliteError(Product prmProduct, int prmCode, const std::string& prmMessage)
{
    // A placeholder that is returned only after one of the two calls below has answered true.
    Error carried(0, "", "");
    // The carried error must be tried first: it is already in the product's words, and those may
    // contain phrases such as "already exists" that the later tests would map a second time.
    if (ReadCarriedError(prmMessage, carried) || MapNameError(prmProduct, prmMessage, carried))
    {
        return carried;
    }
    // SQLite says "incomplete input" when the statement stops too early. That message quotes no
    // word, so near stays empty for it.
    if (prmMessage.find("syntax error") != std::string::npos ||
        prmMessage.find("incomplete input") != std::string::npos)
    {
        std::string near;
        const size_t q = prmMessage.find("near \"");
        if (q != std::string::npos)
        {
            // The word starts 6 characters after the match, behind near and the opening quote. For
            // near "FORM": syntax error, q is 0 and the closing quote is at 10, so 10 - 0 - 6 = 4
            // characters give FORM.
            near = prmMessage.substr(q + 6, prmMessage.find('"', q + 6) - q - 6);
        }
        return SyntaxError(prmProduct, near);
    }
    if (prmMessage.rfind("Conversion failed", 0) == 0)
    {
        // The message already has SQL Server's wording and is passed on unchanged; only the number
        // 245 and the state for a failed cast are added.
        return Error(245, "22018", prmMessage);
    }
    if (prmMessage.rfind("ORA-", 0) == 0)
    {
        // atoi starts behind the 4 characters of "ORA-" and stops at the colon. It reads decimal
        // despite leading zeros, so ORA-01861 yields 1861. The full text, prefix included, remains
        // the message.
        return Error(std::atoi(prmMessage.c_str() + 4), "HY000", prmMessage);
    }
    if (prmCode == SQLITE_BUSY || prmCode == SQLITE_LOCKED)
    {
        // SQLite does not say which table was locked, so the lock is reported as a row lock
        // without a name; for Informix that means -244 and not -289.
        return LockError(prmProduct, false, "");
    }
    if (prmMessage.rfind("cannot modify ", 0) == 0 &&
        prmMessage.find("because it is a view") != std::string::npos)
    {
        // "cannot modify " is 14 characters long, so the view's name starts at 14 and runs up to "
        // because". In "cannot modify v_open because it is a view" that word's blank is at 20, and
        // 20 - 14 = 6 characters give v_open.
        return ViewNotWritable(prmProduct, prmMessage.substr(14, prmMessage.find(" because") - 14));
    }
    // Anything else is a statement the stand-in does not model: the product's syntax error. The
    // engine's own explanation goes to the standard error stream when WQSTANDIN_TRACE is set, never to
    // the client.
    if (std::getenv("WQSTANDIN_TRACE"))
    {
        std::fprintf(stderr, "wqstandin: SQLite %d: %s\n", prmCode, prmMessage.c_str());
    }
    // Number and text are taken from the product's syntax error, but the state becomes HY000 in
    // place of 42000. A client can thus still tell this fallback from a syntax error recognised
    // above.
    Error e = SyntaxError(prmProduct, "");
    return Error(e.native, "HY000", e.what());
}

// ---- tables, constraints and indexes -------------------------------------------------------------

std::string Wording::Qualified(const std::string& prmName) const
{
    switch (product)
    {
    case Product::Oracle:
        return owner + "." + ToUpper(prmName);
    case Product::Informix:
        return "informix." + ToLower(prmName);
    default:
        return prmName;
    }
}

// Reports rows already in the table that break a constraint being added or enabled, whereas
// ConstraintViolated reports a single statement's change. The constraint's type letter picks the
// error: R for a foreign key, P for a primary key, U for unique, N for not null, and the rest as a
// check.
Error ValidationFailed(const Wording& prmWords, const Constraint& prmConstraint)
{
    const Constraint& c = prmConstraint;
    switch (prmWords.product)
    {
    case Product::Oracle:
    {
        const std::string q = "(" + prmWords.Qualified(c.name) + ")";
        switch (c.type)
        {
        case 'R':
            return Error(2298, "23000", "ORA-02298: cannot validate " + q + " - parent keys not found");
        case 'P':
            return Error(2437, "23000", "ORA-02437: cannot validate " + q + " - primary key violated");
        case 'U':
            return Error(2299, "23000", "ORA-02299: cannot validate " + q + " - duplicate keys found");
        case 'N':
            return Error(2296, "23000", "ORA-02296: cannot enable " + q + " - null values found");
        default:
            return Error(2293, "23000", "ORA-02293: cannot validate " + q + " - check constraint violated");
        }
    }
    case Product::Informix:
        // Informix uses one text whatever the constraint's type, and it names neither the
        // constraint nor the table.
        return Error(-971, "23000", "Integrity violations detected.");
    case Product::SqlServer:
        break;
    }
    if (c.type == 'P' || c.type == 'U')
    {
        // SQL Server enforces these keys through an index of the same name, so the failure is
        // reported as that index finding duplicates, with number 1505 instead of 547.
        return DuplicateKeysForIndex(Product::SqlServer, c.table, c.name);
    }
    // For a foreign key the message points at the referenced table and its first column, because
    // the missing parent rows are there. For a check it names the constrained table and leaves the
    // column out.
    const bool fk = c.type == 'R';
    return Error(547, "23000",
                 std::string("The ALTER TABLE statement conflicted with the ") +
                     (fk ? "FOREIGN KEY" : "CHECK") + " constraint \"" + c.name +
                     "\". The conflict occurred in database \"" + prmWords.database + "\", table \"" +
                     SqlServerObjectName(fk ? c.refTable : c.table) + "\"" +
                     (fk && !c.refColumns.empty() ? ", column '" + c.refColumns[0] + "'" : "") + ".");
}

namespace
{

// Only the first column of the constraint is named, and an empty column list gives an empty name
// instead of reading past the end. prmVerb, the statement's verb, appears only in SQL Server's
// text, as in "INSERT fails."
Error NullViolated(const Wording& prmWords, const Constraint& prmConstraint, const std::string& prmVerb)
{
    const Constraint& c = prmConstraint;
    const std::string column = c.columns.empty() ? std::string() : c.columns[0];
    switch (prmWords.product)
    {
    case Product::Oracle:
        return Error(1400, "23000",
                     "ORA-01400: cannot insert NULL into (\"" + prmWords.owner + "\".\"" + ToUpper(c.table) +
                         "\".\"" + ToUpper(column) + "\")");
    case Product::Informix:
        return Error(-391, "23000",
                     "Cannot insert a null into column (" + ToLower(c.table + "." + column) + ").");
    case Product::SqlServer:
        break;
    }
    return Error(515, "23000",
                 "Cannot insert the value NULL into column '" + column + "', table '" + prmWords.database +
                     "." + SqlServerObjectName(c.table) + "'; column does not allow nulls. " + prmVerb +
                     " fails.");
}

// Handles the kinds left over after ConstraintViolated has dealt with nulls. Whatever is not R+,
// R- or C counts as a duplicate key, and there the constraint's type chooses between PRIMARY KEY
// and UNIQUE KEY.
Error SqlServerViolated(const Wording& prmWords, const Constraint& prmConstraint, const std::string& prmKind,
                        const std::string& prmVerb)
{
    const Constraint& c = prmConstraint;
    const std::string column = c.columns.empty() ? std::string() : c.columns[0];
    const std::string where = "The conflict occurred in database \"" + prmWords.database + "\", table \"";
    // A new or changed child row has no parent, so the message names the referenced table and its
    // first column, where the key was looked for.
    if (prmKind == "R+")
    {
        return Error(547, "23000",
                     "The " + prmVerb + " statement conflicted with the FOREIGN KEY constraint \"" + c.name +
                         "\". " + where + SqlServerObjectName(c.refTable) + "\", column '" +
                         (c.refColumns.empty() ? "" : c.refColumns[0]) + "'.");
    }
    // The opposite direction: a parent row that is still used was deleted or changed. The message
    // names the child table that holds the foreign key and says REFERENCE instead of FOREIGN KEY,
    // though the number is 547 in both cases.
    if (prmKind == "R-")
    {
        return Error(547, "23000",
                     "The " + prmVerb + " statement conflicted with the REFERENCE constraint \"" + c.name +
                         "\". " + where + SqlServerObjectName(c.table) + "\", column '" + column + "'.");
    }
    if (prmKind == "C")
    {
        return Error(547, "23000",
                     "The " + prmVerb + " statement conflicted with the CHECK constraint \"" + c.name +
                         "\". " + where + SqlServerObjectName(c.table) + "\", column '" + column + "'.");
    }
    return Error(2627, "23000",
                 std::string("Violation of ") + (c.type == 'P' ? "PRIMARY KEY" : "UNIQUE KEY") +
                     " constraint '" + c.name + "'. Cannot insert duplicate key in object '" +
                     SqlServerObjectName(c.table) + "'.");
}

} // namespace

// prmKind says how the constraint was broken, which its type alone can't: one foreign key can fail
// from the child side (R+) or the parent side (R-). C is a check, N and PN are nulls, and any
// other kind is treated as a duplicate key.
Error ConstraintViolated(const Wording& prmWords, const Constraint& prmConstraint, const std::string& prmKind,
                         const std::string& prmVerb)
{
    // Nulls are sorted out first because their messages name a column and not the constraint, and
    // because without this test they would end up as duplicate key errors.
    if (prmKind == "N" || prmKind == "PN")
    {
        return NullViolated(prmWords, prmConstraint, prmVerb);
    }
    const std::string q = "(" + prmWords.Qualified(prmConstraint.name) + ")";
    switch (prmWords.product)
    {
    case Product::Oracle:
        if (prmKind == "R+")
        {
            return Error(2291, "23000",
                         "ORA-02291: integrity constraint " + q + " violated - parent key not found");
        }
        if (prmKind == "R-")
        {
            return Error(2292, "23000",
                         "ORA-02292: integrity constraint " + q + " violated - child record found");
        }
        if (prmKind == "C")
        {
            return Error(2290, "23000", "ORA-02290: check constraint " + q + " violated");
        }
        return Error(1, "23000", "ORA-00001: unique constraint " + q + " violated");
    case Product::Informix:
        if (prmKind == "R+")
        {
            return Error(-691, "23000",
                         "Missing key in referenced table for referential constraint " + q + ".");
        }
        if (prmKind == "R-")
        {
            return Error(-692, "23000", "Key value for constraint " + q + " is still being referenced.");
        }
        if (prmKind == "C")
        {
            return Error(-530, "23000", "Check constraint " + q + " failed.");
        }
        return Error(-268, "23000", "Unique constraint " + q + " violated.");
    case Product::SqlServer:
        break;
    }
    return SqlServerViolated(prmWords, prmConstraint, prmKind, prmVerb);
}

// For a unique index that belongs to no constraint. Oracle words it exactly like a broken unique
// constraint, with the index name in its place, while SQL Server uses 2601 where a key constraint
// gives 2627.
Error UniqueIndexViolated(const Wording& prmWords, const std::string& prmTable, const std::string& prmIndex)
{
    switch (prmWords.product)
    {
    case Product::Oracle:
        return Error(1, "23000",
                     "ORA-00001: unique constraint (" + prmWords.Qualified(prmIndex) + ") violated");
    case Product::Informix:
        return Error(-239, "23000", "Could not insert new row - duplicate value in a UNIQUE INDEX column.");
    case Product::SqlServer:
        break;
    }
    return Error(2601, "23000",
                 "Cannot insert duplicate key row in object '" + SqlServerObjectName(prmTable) +
                     "' with unique index '" + prmIndex + "'.");
}

// The text is Oracle's whatever product prmWords holds, so callers should pass Oracle's wording;
// otherwise Qualified would write the name in another product's style.
Error DependenciesExist(const Wording& prmWords, const std::string& prmKey)
{
    return Error(2297, "HY000",
                 "ORA-02297: cannot disable constraint (" + prmWords.Qualified(prmKey) +
                     ") - dependencies exist");
}

// Raised for the foreign key being created, so the table named is the referenced one and not the
// table that holds the key. Oracle's text names neither.
Error NoMatchingKey(const Wording& prmWords, const Constraint& prmForeignKey)
{
    switch (prmWords.product)
    {
    case Product::Oracle:
        break;
    case Product::Informix:
        return Error(-297, "HY000",
                     "Cannot find unique constraint or primary key on referenced table (" +
                         ToLower(prmForeignKey.refTable) + ").");
    case Product::SqlServer:
        return Error(1776, "HY000",
                     "There are no primary or candidate keys in the referenced table '" +
                         SqlServerObjectName(prmForeignKey.refTable) +
                         "' that match the referencing column list in the foreign key '" +
                         prmForeignKey.name + "'.");
    }
    return Error(2270, "HY000", "ORA-02270: no matching unique or primary key for this column-list");
}

// Oracle has a separate number for constraint names, 2264 instead of the 955 for objects. The
// other products report it the same way as a table name in use.
Error ConstraintNameInUse(Product prmProduct, const std::string& prmName)
{
    if (prmProduct == Product::Oracle)
    {
        return Error(2264, "42S01", "ORA-02264: name already used by an existing constraint");
    }
    return NameInUse(prmProduct, prmName);
}

// prmKey is the key to be removed and prmDependent the foreign key that still needs it; swapping
// them would turn the message around. A product other than Oracle gets SQL Server's number and
// text.
Error KeyReferenced(Product prmProduct, const Constraint& prmKey, const Constraint& prmDependent)
{
    if (prmProduct == Product::Oracle)
    {
        return Error(2273, "HY000", "ORA-02273: this unique/primary key is referenced by some foreign keys");
    }
    return Error(3725, "HY000",
                 "The constraint '" + prmKey.name + "' is being referenced by table '" + prmDependent.table +
                     "', foreign key constraint '" + prmDependent.name + "'.");
}

// As with KeyReferenced, only Oracle is told apart and its text names no table. The dropped table
// is named, not the one that refers to it.
Error TableReferenced(Product prmProduct, const std::string& prmTable)
{
    if (prmProduct == Product::Oracle)
    {
        return Error(2449, "HY000", "ORA-02449: unique/primary keys in table referenced by foreign keys");
    }
    return Error(3726, "HY000",
                 "Could not drop object '" + SqlServerObjectName(prmTable) +
                     "' because it is referenced by a FOREIGN KEY constraint.");
}

// SQL Server reports a missing table in ALTER TABLE with 4902 instead of the 208 used in queries.
// Both keep state 42S02, so a client testing the state sees no difference.
Error NoSuchAlteredTable(Product prmProduct, const std::string& prmTable)
{
    if (prmProduct == Product::SqlServer)
    {
        return Error(4902, "42S02",
                     "Cannot find the object \"" + prmTable +
                         "\" because it does not exist or you do not have permissions.");
    }
    return NoSuchTable(prmProduct, prmTable);
}

// Oracle's text has no place for the constraint's name, so prmName is used for the other two
// products only.
Error NoSuchConstraint(Product prmProduct, const std::string& prmName)
{
    switch (prmProduct)
    {
    case Product::Oracle:
        return Error(2443, "HY000", "ORA-02443: Cannot drop constraint  - nonexistent constraint");
    case Product::Informix:
        return Error(-623, "HY000", "Unable to find CONSTRAINT (" + ToLower(prmName) + ").");
    case Product::SqlServer:
        break;
    }
    return Error(3728, "HY000", "'" + prmName + "' is not a constraint.");
}

Error NoSuchCheckConstraint(const std::string& prmName)
{
    return Error(4917, "HY000", "Constraint '" + prmName + "' does not exist.");
}

// Both texts are Oracle's, with one number for enabling and another for disabling. The name is put
// in upper case but without the owner, unlike the names that come from Qualified.
Error NoSuchConstraintToSwitch(bool prmEnable, const std::string& prmName)
{
    if (prmEnable)
    {
        return Error(2430, "HY000",
                     "ORA-02430: cannot enable constraint (" + ToUpper(prmName) + ") - no such constraint");
    }
    return Error(2431, "HY000",
                 "ORA-02431: cannot disable constraint (" + ToUpper(prmName) + ") - no such constraint");
}

// A table's rows can be stored in the order of one clustered index only, which is why SQL Server
// refuses a second.
Error SecondClusteredIndex(const std::string& prmTable)
{
    return Error(1902, "HY000",
                 "Cannot create more than one clustered index on table '" + SqlServerObjectName(prmTable) +
                     "'. Drop the existing clustered index before creating another.");
}

// Reports duplicates found while an index is being built over existing rows; UniqueIndexViolated
// covers rows that arrive later. ValidationFailed also uses the SQL Server form for primary and
// unique keys.
Error DuplicateKeysForIndex(Product prmProduct, const std::string& prmTable, const std::string& prmIndex)
{
    switch (prmProduct)
    {
    case Product::Oracle:
        return Error(1452, "23000", "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found");
    case Product::Informix:
        return Error(-371, "23000", "Cannot create unique index on column with duplicate data.");
    case Product::SqlServer:
        break;
    }
    return Error(
        1505, "23000",
        "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object "
        "name '" +
            SqlServerObjectName(prmTable) + "' and the index name '" + prmIndex + "'.");
}

Error TablespaceNameExpected()
{
    return Error(2216, "42000", "ORA-02216: tablespace name expected");
}

Error IntegerValueRequired()
{
    return Error(2017, "42000", "ORA-02017: integer value required");
}

Error InvalidFilegroup(const std::string& prmName)
{
    return Error(1921, "HY000", "Invalid filegroup '" + prmName + "' specified.");
}

// SQL Server names the table as well, since its index names need to be unique only within a table.
// Oracle goes through NameInUse and therefore gets state 42S01 instead of 42S11.
Error IndexExists(Product prmProduct, const std::string& prmName, const std::string& prmTable)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(1913, "42S11",
                     "The operation failed because an index or statistics with name '" + prmName +
                         "' already exists on table '" + SqlServerObjectName(prmTable) + "'.");
    case Product::Informix:
        return Error(-316, "42S11", "Index (" + ToLower(prmName) + ") already exists in database.");
    case Product::Oracle:
        break;
    }
    return NameInUse(prmProduct, prmName);
}

// prmTable may be empty and matters to SQL Server only: with table orders and index ix the message
// names orders.ix, without a table just ix.
Error NoSuchIndex(Product prmProduct, const std::string& prmName, const std::string& prmTable)
{
    switch (prmProduct)
    {
    case Product::Oracle:
        return Error(1418, "42S12", "ORA-01418: specified index does not exist");
    case Product::Informix:
        return Error(-319, "42S12", "Index (" + ToLower(prmName) + ") does not exist.");
    case Product::SqlServer:
        break;
    }
    return Error(3701, "42S12",
                 "Cannot drop the index '" + (prmTable.empty() ? prmName : prmTable + "." + prmName) +
                     "', because it does not exist or you do not have permission.");
}

// Oracle's text names no index, so prmTable and prmIndex are used only for the other products. The
// index has to go by dropping its constraint, not by DROP INDEX.
Error IndexEnforcesKey(Product prmProduct, const std::string& prmTable, const std::string& prmIndex)
{
    if (prmProduct == Product::Oracle)
    {
        return Error(2429, "HY000",
                     "ORA-02429: cannot drop index used for enforcement of unique/primary key");
    }
    return Error(prmProduct == Product::SqlServer ? 3723 : -8, "HY000",
                 "An explicit DROP INDEX is not allowed on index '" + prmTable + "." + prmIndex +
                     "'. It is being used for constraint enforcement.");
}

Error NoSuchSchema(const std::string& prmSchema)
{
    return Error(2760, "42000",
                 "The specified schema name \"" + prmSchema +
                     "\" either does not exist or you do not have permission to use it.");
}

// Shares number 3701 with SQL Server's NoSuchIndex, so the two differ only in state, 42000 here
// and 42S12 there, and in the text.
Error NoSuchSchemaToDrop(const std::string& prmSchema)
{
    return Error(3701, "42000",
                 "Cannot drop the schema '" + prmSchema +
                     "', because it does not exist or you do not have "
                     "permission.");
}

// prmTable is inserted as passed, without the dbo prefix that SqlServerObjectName would add.
Error SchemaInUse(const std::string& prmSchema, const std::string& prmTable)
{
    return Error(3729, "42000",
                 "Cannot drop schema '" + prmSchema + "' because it is being referenced by object '" +
                     prmTable + "'.");
}

Error NoSuchUser(const std::string& prmUser)
{
    return Error(15151, "42000",
                 "Cannot find the user '" + prmUser +
                     "', because it does not exist or you do not have permission.");
}

// Makes the two-part name SQL Server shows: "orders" becomes "dbo.orders", while "sales.orders" is
// returned unchanged. The test is for any dot, so calling it on its own result adds no second
// prefix.
std::string SqlServerObjectName(const std::string& prmTable)
{
    // The engine's name of a table outside dbo already holds its schema.
    return prmTable.find('.') == std::string::npos ? "dbo." + prmTable : prmTable;
}

} // namespace wqstandin
