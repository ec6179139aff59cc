// Connecting, connection attributes and driver information.
#include "standinodbc.h"

#include "wqstandintest.h"

#include <odbcinst.h>

#include <sys/stat.h>

#include <cstring>

using namespace wqstandinodbc;

namespace
{

// KEY=value;KEY={va;lue} with "}}" standing for "}" inside braces. Keys in upper case.
std::map<std::string, std::string> ParseConnectionString(const std::string& prmText)
{
    // Each round takes one KEY=value piece starting at i and moves i behind the semicolon that
    // ends it, or to the end of the text. As i passes at least the equals sign, the loop ends for
    // every input.
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < prmText.size())
    {
        const size_t eq = prmText.find('=', i);
        // A last piece without an equals sign, such as a trailing blank after the final semicolon,
        // ends the parse and is dropped.
        if (eq == std::string::npos)
        {
            break;
        }
        std::string key = prmText.substr(i, eq - i);
        while (!key.empty() && key.front() == ' ')
        {
            key.erase(0, 1);
        }
        // Connect looks its keys up in upper case, so this makes "Database=" and "DATABASE=" the
        // same key. The cast to unsigned char is needed because toupper is undefined for negative
        // character values.
        for (char& c : key)
        {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::string value;
        size_t j = eq + 1;
        // A brace counts as a quote only directly after the equals sign; anywhere else in a value
        // it is an ordinary character.
        if (j < prmText.size() && prmText[j] == '{')
        {
            ++j;
            // For PWD={a}}b;c};UID=u the doubled brace adds one "}", the semicolon inside is
            // copied, and the single brace before ";UID" ends the value, which is "a}b;c". If the
            // closing brace is missing, the value runs to the end of the text.
            while (j < prmText.size())
            {
                if (prmText[j] == '}')
                {
                    if (j + 1 < prmText.size() && prmText[j + 1] == '}')
                    {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += prmText[j++];
            }
            // The search starts behind the closing brace, so semicolons inside the braces do not
            // split the value. Text between the brace and the next semicolon is skipped.
            const size_t semi = prmText.find(';', j);
            i = semi == std::string::npos ? prmText.size() : semi + 1;
        }
        else
        {
            const size_t semi = prmText.find(';', j);
            // An unquoted value is kept as written, blanks included, and may be empty.
            value = prmText.substr(j, semi == std::string::npos ? std::string::npos : semi - j);
            i = semi == std::string::npos ? prmText.size() : semi + 1;
        }
        // The first occurrence of a key wins: "DSN=a;dsn=b" gives DSN the value "a". An empty
        // value also takes the place, so a later repeat of the key does not fill it. A piece with
        // an empty key is dropped.
        if (!key.empty() && out.find(key) == out.end())
        {
            out[key] = value;
        }
    }
    return out;
}

// Reads one entry of the data source's section in odbc.ini. A missing entry and an empty one both
// come back as an empty string, which Connect treats as not set. A value is limited by the
// 1024-byte buffer, terminator included.
std::string DsnValue(const std::string& prmDsn, const char* prmKey)
{
    char buffer[1024] = "";
    // Without a data source name there is no section to read, so a connection string without DSN
    // depends on its own keys alone.
    if (prmDsn.empty())
    {
        return "";
    }
    (void)SQLGetPrivateProfileString(prmDsn.c_str(), prmKey, "", buffer, sizeof buffer, "odbc.ini");
    return buffer;
}

// The comparison is exact: only these four spellings mean yes. An empty setting, which is what an
// absent one gives, means no.
bool IsYes(const std::string& prmValue)
{
    return prmValue == "1" || prmValue == "yes" || prmValue == "Yes" || prmValue == "true";
}

// The error each product's server gives for a database it does not have.
wqstandin::Error UnknownDatabase(wqstandin::Product prmProduct, const std::string& prmDatabase)
{
    switch (prmProduct)
    {
    case wqstandin::Product::SqlServer:
        return wqstandin::Error(4060, "42000",
                                "Cannot open database \"" + prmDatabase +
                                    "\" requested by the login. The login failed.");
    case wqstandin::Product::Informix:
        return wqstandin::Error(-329, "IX000", "Database not found or no system permission.");
    // Leaves the switch so that the final return also serves as the answer for a value outside the
    // enumeration.
    case wqstandin::Product::Oracle:
        break;
    }
    return wqstandin::Error(12154, "08001",
                            "ORA-12154: TNS:could not resolve the connect identifier specified");
}

// Shared by SQLDriverConnect and SQLConnect, which differ only in how they fill prmKeys. Settings
// are collected first, then the database file is checked or created, then the session is opened,
// and last the attributes held in prmDbc are applied to it. Until Open has returned,
// prmDbc->session stays empty, so after a refusal the same handle can try again.
SQLRETURN Connect(Dbc* prmDbc, const std::map<std::string, std::string>& prmKeys)
{
    // A missing key reads as an empty string, so absent and empty keys are handled alike from here
    // on.
    auto key = [&](const char* prmName)
    {
        const auto it = prmKeys.find(prmName);
        return it == prmKeys.end() ? std::string() : it->second;
    };
    const std::string dsn = key("DSN");
    // A non-empty key of the connection string wins over the data source's.
    auto setting = [&](const char* prmName, const char* prmDsnKey)
    {
        const std::string given = key(prmName);
        // With "DSN=x;DATABASE=" the empty DATABASE does not hide the data source: the Database
        // entry of x is used. SQLConnect passes none of these four keys, so there all of them come
        // from odbc.ini.
        return given.empty() ? DsnValue(dsn, prmDsnKey) : given;
    };
    const std::string database = setting("DATABASE", "Database");
    const std::string productText = setting("PRODUCT", "Product");
    const std::string refuse = setting("REFUSEULONG", "RefuseULong");
    const std::string create = setting("CREATE", "Create");
    if (database.empty())
    {
        return prmDbc->Fail(
            "08001", "No stand-in database: set Database in the DSN or DATABASE= in the connection string");
    }
    // Stays unset when no product is given, so it may be read only where productGiven is known to
    // be true, as each use below ensures.
    wqstandin::Product product;
    const bool productGiven = !productText.empty();
    if (productGiven && !wqstandin::ParseProduct(productText, product))
    {
        return prmDbc->Fail("08001", "Unknown stand-in product '" + productText + "'");
    }
    try
    {
        struct stat st;
        if (::stat(database.c_str(), &st) != 0)
        {
            // Without a product it is unknown which server's error to imitate, or which kind of
            // database to create, so the refusal is a general one.
            if (!productGiven)
            {
                return prmDbc->Fail("08001", "Stand-in database " + database +
                                                 " does not exist and no Product is given");
            }
            // A server refuses an unknown database; only a data source that asks for it creates one.
            if (!IsYes(create))
            {
                // The product's own number and state go to the application unchanged, for example
                // 4060 with 42000 for SQL Server, since this return does not pass through the
                // catch block below.
                return prmDbc->Fail(UnknownDatabase(product, database));
            }
            wqstandin::CreateDatabase(database, product);
        }
        else if (productGiven && wqstandin::DatabaseProduct(database) != product)
        {
            return prmDbc->Fail("08001", "Stand-in database " + database + " plays " +
                                             wqstandin::ProductName(wqstandin::DatabaseProduct(database)) +
                                             ", not " + wqstandin::ProductName(product));
        }
        // User and password come only from prmKeys; unlike the settings above they are not looked
        // up in the data source.
        prmDbc->session = wqstandin::Session::Open(database, key("UID"), key("PWD"));
    }
    catch (const wqstandin::Error& e)
    {
        // HY000 says nothing about connecting, so it is turned into 08001, the state for a
        // connection that could not be made. A more specific state is kept, and the message and
        // native number are passed on in both cases.
        return prmDbc->Fail(e.sqlState == "HY000" ? "08001" : e.sqlState.c_str(), e.what(), e.native);
    }
    prmDbc->dsn = dsn;
    prmDbc->refuseULong = IsYes(refuse);
    // Without logging there is only auto-commit.
    if (!prmDbc->session->HasTransactions())
    {
        // Manual commit may have been chosen before connecting, when there was no session to
        // refuse it. Resetting the field before SetAutoCommit lets the connect succeed and makes
        // SQLGetConnectAttr report the mode really in force.
        prmDbc->autoCommit = true;
    }
    // SQLSetConnectAttr only records these two attributes while there is no session, so they have
    // to be handed over here. Without this step a choice made before connecting would have no
    // effect.
    prmDbc->session->SetAutoCommit(prmDbc->autoCommit);
    prmDbc->session->SetIsolation(static_cast<int>(prmDbc->isolation));
    return SQL_SUCCESS;
}

// Answers SQLGetInfo's text types. The result of CopyText is returned as it is, so a cut text
// reaches the application as SQL_SUCCESS_WITH_INFO.
SQLRETURN InfoText(Dbc* prmDbc, const std::string& prmText, SQLPOINTER prmValue, SQLSMALLINT prmBufferLength,
                   SQLSMALLINT* prmLength)
{
    // CopyText writes its length through a pointer to SQLLEN, while the application supplies only
    // an SQLSMALLINT. The local variable takes the wide write and is then narrowed.
    SQLLEN length = 0;
    const SQLRETURN rc =
        CopyText(*prmDbc, prmText, static_cast<SQLCHAR*>(prmValue), prmBufferLength, &length);
    if (prmLength)
    {
        *prmLength = static_cast<SQLSMALLINT>(length);
    }
    return rc;
}

// The type T decides how many bytes are written: two for SQLUSMALLINT, four for SQLUINTEGER. The
// caller must therefore pass the exact type ODBC documents for the information type, or the write
// would run over the application's variable or leave half of it unset. Either output pointer may
// be null.
template <typename T> SQLRETURN InfoNumber(T prmValue, SQLPOINTER prmOut, SQLSMALLINT* prmLength)
{
    if (prmOut)
    {
        // A byte copy makes no demand on the alignment of the application's buffer.
        std::memcpy(prmOut, &prmValue, sizeof prmValue);
    }
    if (prmLength)
    {
        *prmLength = sizeof prmValue;
    }
    return SQL_SUCCESS;
}

// How an information type is answered: a text, a 16-bit or a 32-bit number.
enum class InfoForm
{
    Text,
    Short,
    Long
};

// The result passed from FindInfo to SQLGetInfo. The form says which of the other two fields
// counts: text for Text, number for Short and Long. The text is owned here because some answers,
// such as the user name, are not literals.
struct InfoAnswer
{
    InfoForm form;
    SQLUINTEGER number;
    std::string text;
};

// One row of the constant table below. It holds a plain pointer to a literal, so that the three
// constexpr helpers can build it.
struct FixedInfo
{
    SQLUSMALLINT type;
    InfoForm form;
    SQLUINTEGER number;
    // Must not be null, even for a number: FindInfo builds a std::string from it for each row it
    // answers. The number helpers therefore set it to an empty literal.
    const char* text;
};

constexpr FixedInfo TextInfo(SQLUSMALLINT prmType, const char* prmText)
{
    return {prmType, InfoForm::Text, 0, prmText};
}

// The parameter is 16 bits wide although the field has 32, so the value survives the narrowing
// back in SQLGetInfo.
constexpr FixedInfo ShortInfo(SQLUSMALLINT prmType, SQLUSMALLINT prmNumber)
{
    return {prmType, InfoForm::Short, prmNumber, ""};
}

constexpr FixedInfo LongInfo(SQLUSMALLINT prmType, SQLUINTEGER prmNumber)
{
    return {prmType, InfoForm::Long, prmNumber, ""};
}

// The answers that are the same on every connection.
const FixedInfo kFixedInfo[] = {
    TextInfo(SQL_DRIVER_NAME, "libwqstandinodbc.so"),
    TextInfo(SQL_DRIVER_VER, "01.00.0000"),
    TextInfo(SQL_DRIVER_ODBC_VER, "03.00"),
    TextInfo(SQL_SERVER_NAME, "standin"),
    TextInfo(SQL_OUTER_JOINS, "Y"),
    TextInfo(SQL_MULTIPLE_ACTIVE_TXN, "Y"),
    TextInfo(SQL_ACCESSIBLE_TABLES, "Y"),
    TextInfo(SQL_ACCESSIBLE_PROCEDURES, "Y"),
    TextInfo(SQL_COLUMN_ALIAS, "Y"),
    TextInfo(SQL_EXPRESSIONS_IN_ORDERBY, "Y"),
    TextInfo(SQL_DATA_SOURCE_READ_ONLY, "N"),
    TextInfo(SQL_NEED_LONG_DATA_LEN, "N"),
    TextInfo(SQL_PROCEDURES, "N"),
    TextInfo(SQL_ROW_UPDATES, "N"),
    TextInfo(SQL_ORDER_BY_COLUMNS_IN_SELECT, "N"),
    TextInfo(SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"),
    TextInfo(SQL_IDENTIFIER_QUOTE_CHAR, "\""),
    TextInfo(SQL_SEARCH_PATTERN_ESCAPE, "\\"),
    TextInfo(SQL_CATALOG_NAME_SEPARATOR, "."),
    TextInfo(SQL_CATALOG_TERM, "database"),
    TextInfo(SQL_SCHEMA_TERM, "owner"),
    TextInfo(SQL_TABLE_TERM, "table"),
    TextInfo(SQL_PROCEDURE_TERM, "procedure"),
    TextInfo(SQL_KEYWORDS, ""),
    TextInfo(SQL_SPECIAL_CHARACTERS, ""),
    ShortInfo(SQL_MAX_CONCURRENT_ACTIVITIES, 0),
    ShortInfo(SQL_MAX_DRIVER_CONNECTIONS, 0),
    ShortInfo(SQL_ACTIVE_ENVIRONMENTS, 0),
    ShortInfo(SQL_FILE_USAGE, 0),
    ShortInfo(SQL_CONCAT_NULL_BEHAVIOR, 0),
    ShortInfo(SQL_MAX_COLUMN_NAME_LEN, 128),
    ShortInfo(SQL_MAX_TABLE_NAME_LEN, 128),
    ShortInfo(SQL_MAX_IDENTIFIER_LEN, 128),
    ShortInfo(SQL_MAX_SCHEMA_NAME_LEN, 128),
    ShortInfo(SQL_MAX_CATALOG_NAME_LEN, 128),
    LongInfo(SQL_DEFAULT_TXN_ISOLATION, SQL_TXN_READ_COMMITTED),
    LongInfo(SQL_TXN_ISOLATION_OPTION, SQL_TXN_READ_UNCOMMITTED | SQL_TXN_READ_COMMITTED |
                                           SQL_TXN_REPEATABLE_READ | SQL_TXN_SERIALIZABLE),
    LongInfo(SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND),
    LongInfo(SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY | SQL_SO_STATIC),
    LongInfo(SQL_PARAM_ARRAY_ROW_COUNTS, SQL_PARC_BATCH),
    LongInfo(SQL_PARAM_ARRAY_SELECTS, SQL_PAS_NO_SELECT),
    LongInfo(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT),
    LongInfo(SQL_STATIC_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT),
    LongInfo(SQL_ASYNC_MODE, 0),
    LongInfo(SQL_BOOKMARK_PERSISTENCE, 0),
    LongInfo(SQL_POS_OPERATIONS, 0),
    LongInfo(SQL_LOCK_TYPES, 0),
    LongInfo(SQL_STATIC_SENSITIVITY, 0),
    LongInfo(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, 0),
    LongInfo(SQL_STATIC_CURSOR_ATTRIBUTES2, 0),
    LongInfo(SQL_DYNAMIC_CURSOR_ATTRIBUTES1, 0),
    LongInfo(SQL_DYNAMIC_CURSOR_ATTRIBUTES2, 0),
    LongInfo(SQL_KEYSET_CURSOR_ATTRIBUTES1, 0),
    LongInfo(SQL_KEYSET_CURSOR_ATTRIBUTES2, 0),
    LongInfo(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, 0),
    LongInfo(SQL_ODBC_INTERFACE_CONFORMANCE, SQL_OIC_CORE),
    LongInfo(SQL_SQL_CONFORMANCE, SQL_SC_SQL92_ENTRY),
};

// The answers that depend on the connection: its data source, its session and the product it
// plays. False for an information type that is not one of them.
bool ConnectionInfo(const Dbc& prmDbc, SQLUSMALLINT prmType, InfoAnswer& prmOut)
{
    // FindInfo gets here only for types outside the fixed table. The three types that SQLGetInfo
    // allows without a session are all in that table, so the cases below that use the session
    // directly have one. A new type that must work unconnected belongs in the table or needs its
    // own check.
    const wqstandin::Product product =
        prmDbc.session ? prmDbc.session->GetProduct() : wqstandin::Product::SqlServer;
    switch (prmType)
    {
    case SQL_DBMS_NAME:
        prmOut = {InfoForm::Text, 0, wqstandin::ProductName(product)};
        return true;
    case SQL_DBMS_VER:
        // ODBC wants a version to begin with the form ##.##.####, hence the leading zeros.
        prmOut = {InfoForm::Text, 0,
                  product == wqstandin::Product::SqlServer  ? "08.00.2039"
                  : product == wqstandin::Product::Informix ? "09.40.0000"
                                                            : "07.03.0000"};
        return true;
    case SQL_DATA_SOURCE_NAME:
        // Empty when the connection string named no data source.
        prmOut = {InfoForm::Text, 0, prmDbc.dsn};
        return true;
    case SQL_DATABASE_NAME:
        prmOut = {InfoForm::Text, 0, prmDbc.session->DatabasePath()};
        return true;
    case SQL_USER_NAME:
        prmOut = {InfoForm::Text, 0, prmDbc.session->UserName()};
        return true;
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        // Commit and rollback share one answer. SQL_CB_CLOSE tells the application that its open
        // result sets end with the transaction while prepared statements stay usable;
        // SQL_CB_PRESERVE says that it can go on fetching. The answer has to agree with what
        // Dbc::EndTransaction does for the product.
        prmOut = {InfoForm::Short,
                  static_cast<SQLUINTEGER>(product == wqstandin::Product::SqlServer ? SQL_CB_CLOSE
                                                                                    : SQL_CB_PRESERVE),
                  ""};
        return true;
    case SQL_TXN_CAPABLE:
        // SQL_TC_NONE goes with a database that has no logging, the same condition under which
        // Connect forces auto-commit.
        prmOut = {InfoForm::Short,
                  static_cast<SQLUINTEGER>(prmDbc.session && !prmDbc.session->HasTransactions() ? SQL_TC_NONE
                                                                                                : SQL_TC_ALL),
                  ""};
        return true;
    default:
        return false;
    }
}

// The answer to an information type; false for a type this driver does not know.
bool FindInfo(const Dbc& prmDbc, SQLUSMALLINT prmType, InfoAnswer& prmOut)
{
    // The fixed table is searched first, so a type listed there would hide a case of the same type
    // in ConnectionInfo. An answer that is to depend on the product has to leave the table.
    for (const FixedInfo& info : kFixedInfo)
    {
        if (info.type == prmType)
        {
            prmOut = {info.form, info.number, info.text};
            return true;
        }
    }
    return ConnectionInfo(prmDbc, prmType, prmOut);
}

} // namespace

// C linkage keeps the names unmangled, since the driver manager finds the entry points by name.
extern "C"
{

    // The window handle and the completion mode are unnamed and unused: the driver shows no
    // dialog, and whatever is missing from the string and the data source makes Connect fail.
    SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND, SQLCHAR* InConnectionString,
                                       SQLSMALLINT StringLength1, SQLCHAR* OutConnectionString,
                                       SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr, SQLUSMALLINT)
    {
        return EntryFrame<Dbc>(ConnectionHandle, Kind::Dbc,
                               [&](Dbc* dbc) -> SQLRETURN
                               {
                                   // Checked before Connect, which would otherwise replace the
                                   // open session while statements of the connection still belong
                                   // to it.
                                   if (dbc->session)
                                   {
                                       return dbc->Fail("08002", "Connection name in use");
                                   }
                                   const std::string in = Text(InConnectionString, StringLength1);
                                   const SQLRETURN rc = Connect(dbc, ParseConnectionString(in));
                                   if (rc != SQL_SUCCESS)
                                   {
                                       return rc;
                                   }
                                   SQLLEN length = 0;
                                   // The application gets back the string it passed in, not one
                                   // completed with the data source's settings.
                                   const SQLRETURN copied =
                                       CopyText(*dbc, in, OutConnectionString, BufferLength, &length);
                                   if (StringLength2Ptr)
                                   {
                                       *StringLength2Ptr = static_cast<SQLSMALLINT>(length);
                                   }
                                   // The connection is already open here, so a cut string is only
                                   // a warning. An application that passes no buffer did not ask
                                   // for the string, and the outcome of the copy is then ignored.
                                   return OutConnectionString ? copied : SQL_SUCCESS;
                               });
    }

    // Fills the map directly and not through ParseConnectionString, so a semicolon or brace in a
    // name or password is an ordinary character and needs no quoting.
    SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName, SQLSMALLINT NameLength1,
                                 SQLCHAR* UserName, SQLSMALLINT NameLength2, SQLCHAR* Authentication,
                                 SQLSMALLINT NameLength3)
    {
        return EntryFrame<Dbc>(ConnectionHandle, Kind::Dbc,
                               [&](Dbc* dbc) -> SQLRETURN
                               {
                                   if (dbc->session)
                                   {
                                       return dbc->Fail("08002", "Connection name in use");
                                   }
                                   std::map<std::string, std::string> keys;
                                   // The key names must be in upper case, because Connect looks
                                   // them up exactly and nothing converts them on this path.
                                   keys["DSN"] = Text(ServerName, NameLength1);
                                   keys["UID"] = Text(UserName, NameLength2);
                                   keys["PWD"] = Text(Authentication, NameLength3);
                                   return Connect(dbc, keys);
                               });
    }

    SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
    {
        return EntryFrame<Dbc>(ConnectionHandle, Kind::Dbc,
                               [&](Dbc* dbc) -> SQLRETURN
                               {
                                   // As the products' drivers do, a connection with an open transaction stays
                                   // connected.
                                   if (dbc->session && dbc->session->InTransaction())
                                   {
                                       // Returned before anything is released: session and
                                       // statements stay usable, and the application can commit or
                                       // roll back and then disconnect again.
                                       return dbc->Fail("25000", "Invalid transaction state");
                                   }
                                   // The statements go before the session, because each may hold a
                                   // statement object that was made on it. Stmt has no destructor
                                   // that removes it from this set, so the loop may delete while
                                   // it iterates.
                                   for (Stmt* s : dbc->statements)
                                   {
                                       delete s;
                                   }
                                   // Drops the pointers that the loop left dangling; the handle
                                   // may be connected again and would otherwise delete them a
                                   // second time.
                                   dbc->statements.clear();
                                   // An empty session is what marks the handle as not connected
                                   // for the other entry points. The auto-commit and isolation
                                   // fields are kept and apply to the next connect.
                                   dbc->session.reset();
                                   return SQL_SUCCESS;
                               });
    }

    // Works before and after connecting: the fields of the handle keep the choice for Connect, and
    // an open session is told at once.
    SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER)
    {
        return EntryFrame<Dbc>(
            ConnectionHandle, Kind::Dbc,
            [&](Dbc* dbc) -> SQLRETURN
            {
                // For a numeric attribute ODBC passes the number in the pointer itself.
                // SQL_AUTOCOMMIT_OFF is 0 and arrives as a null pointer, so null is a valid value
                // here and must not be refused.
                const SQLULEN number = reinterpret_cast<SQLULEN>(Value);
                try
                {
                    switch (Attribute)
                    {
                    case SQL_ATTR_AUTOCOMMIT:
                        // A database without logging refuses manual commit (HYC00, -256).
                        if (dbc->session)
                        {
                            // The session is asked first. If it throws, the field below keeps its
                            // old value and still matches the mode of the session.
                            dbc->session->SetAutoCommit(number == SQL_AUTOCOMMIT_ON);
                        }
                        dbc->autoCommit = number == SQL_AUTOCOMMIT_ON;
                        return SQL_SUCCESS;
                    case SQL_ATTR_TXN_ISOLATION:
                        // The levels are single bits (1, 2, 4 and 8), and exactly one must be
                        // given. A combination such as 2 | 8 = 10 is valid in the
                        // SQL_TXN_ISOLATION_OPTION answer but not as a setting.
                        if (number != SQL_TXN_READ_UNCOMMITTED && number != SQL_TXN_READ_COMMITTED &&
                            number != SQL_TXN_REPEATABLE_READ && number != SQL_TXN_SERIALIZABLE)
                        {
                            return dbc->Fail("HY024", "Invalid attribute value");
                        }
                        dbc->isolation = static_cast<SQLUINTEGER>(number);
                        if (dbc->session)
                        {
                            dbc->session->SetIsolation(static_cast<int>(number));
                        }
                        return SQL_SUCCESS;
                    // These are accepted so that applications which set them by habit can go on,
                    // but the value is not stored and has no effect.
                    case SQL_ATTR_ODBC_CURSORS:
                    case SQL_ATTR_LOGIN_TIMEOUT:
                    case SQL_ATTR_CONNECTION_TIMEOUT:
                    case SQL_ATTR_ACCESS_MODE:
                    case SQL_ATTR_CURRENT_CATALOG:
                    case SQL_ATTR_QUIET_MODE:
                    case SQL_ATTR_PACKET_SIZE:
                    case SQL_ATTR_TRACE:
                    case SQL_ATTR_TRACEFILE:
                        return SQL_SUCCESS;
                    default:
                        return dbc->Fail("HY092", "Invalid attribute/option identifier");
                    }
                }
                catch (const wqstandin::Error& e)
                {
                    return dbc->Fail(e);
                }
            });
    }

    // Numeric attributes set answer and share the code after the switch, which writes 32 bits; the
    // catalog is a text and returns from inside its case.
    SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        return EntryFrame<Dbc>(ConnectionHandle, Kind::Dbc,
                               [&](Dbc* dbc) -> SQLRETURN
                               {
                                   SQLUINTEGER answer = 0;
                                   switch (Attribute)
                                   {
                                   case SQL_ATTR_AUTOCOMMIT:
                                       answer = dbc->autoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
                                       break;
                                   case SQL_ATTR_TXN_ISOLATION:
                                       answer = dbc->isolation;
                                       break;
                                   case SQL_ATTR_CONNECTION_DEAD:
                                       // Tells only whether the handle has a session; the database
                                       // itself is not probed.
                                       answer = dbc->session ? SQL_CD_FALSE : SQL_CD_TRUE;
                                       break;
                                   case SQL_ATTR_ACCESS_MODE:
                                       // A fixed answer: SQLSetConnectAttr accepts another access
                                       // mode without keeping it. The same holds for the two
                                       // timeouts below, which read as 0, meaning no limit.
                                       answer = SQL_MODE_READ_WRITE;
                                       break;
                                   case SQL_ATTR_LOGIN_TIMEOUT:
                                   case SQL_ATTR_CONNECTION_TIMEOUT:
                                       answer = 0;
                                       break;
                                   case SQL_ATTR_CURRENT_CATALOG:
                                   {
                                       // A separate SQLLEN for CopyText, as in InfoText; the
                                       // application's length is an SQLINTEGER and would be too
                                       // small for the write.
                                       SQLLEN length = 0;
                                       // The catalog is the path of the database file, the same
                                       // text that SQLGetInfo gives for SQL_DATABASE_NAME. Before
                                       // connecting it is empty and not an error.
                                       const std::string name =
                                           dbc->session ? dbc->session->DatabasePath() : "";
                                       const SQLRETURN rc = CopyText(*dbc, name, static_cast<SQLCHAR*>(Value),
                                                                     BufferLength, &length);
                                       if (StringLength)
                                       {
                                           *StringLength = static_cast<SQLINTEGER>(length);
                                       }
                                       return rc;
                                   }
                                   default:
                                       return dbc->Fail("HY092", "Invalid attribute/option identifier");
                                   }
                                   if (Value)
                                   {
                                       *static_cast<SQLUINTEGER*>(Value) = answer;
                                   }
                                   if (StringLength)
                                   {
                                       *StringLength = sizeof answer;
                                   }
                                   return SQL_SUCCESS;
                               });
    }

    // Looks the answer up with FindInfo and then writes it in the width its form demands.
    // BufferLength matters only for texts, as the size of a number follows from its type.
    SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* StringLength)
    {
        return EntryFrame<Dbc>(
            ConnectionHandle, Kind::Dbc,
            [&](Dbc* dbc) -> SQLRETURN
            {
                // These three describe the driver and not a server, so they can be answered before
                // there is a session.
                if (!dbc->session && InfoType != SQL_DRIVER_ODBC_VER && InfoType != SQL_DRIVER_NAME &&
                    InfoType != SQL_DRIVER_VER)
                {
                    return dbc->Fail("08003", "Connection not open");
                }
                InfoAnswer answer;
                if (!FindInfo(*dbc, InfoType, answer))
                {
                    return dbc->Fail("HY096", "Information type out of range");
                }
                switch (answer.form)
                {
                case InfoForm::Text:
                    return InfoText(dbc, answer.text, InfoValue, BufferLength, StringLength);
                case InfoForm::Short:
                    // The cast picks the two-byte version of InfoNumber. For
                    // SQL_MAX_COLUMN_NAME_LEN the stored 128 is narrowed to 16 bits, two bytes are
                    // copied and the length becomes 2. Without the cast four bytes would go into a
                    // two-byte variable.
                    return InfoNumber(static_cast<SQLUSMALLINT>(answer.number), InfoValue, StringLength);
                case InfoForm::Long:
                    // Falls to the return below the switch, which gives the lambda a result on
                    // every path.
                    break;
                }
                return InfoNumber(answer.number, InfoValue, StringLength);
            });
    }

} // extern "C"
