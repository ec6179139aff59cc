// Embedded stand-in database engine: plays Microsoft SQL Server, Informix or Oracle over an SQLite file,
// so that the product-specific paths of the library run against real data on a machine without them.
//
// A front end (the ODBC driver, a call-interface library, the command-line tool) opens a Session on a
// stand-in database file, prepares statements written in the product's dialect, binds positional
// parameters, executes, fetches rows of typed values and commits or rolls back. Failures are Errors
// carrying the product's native code, an SQLSTATE and the product's message text.
#ifndef WQSTANDIN_H
#define WQSTANDIN_H

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wqstandin
{

enum class Product
{
    SqlServer,
    Informix,
    Oracle
};

// The name the product gives itself ("Microsoft SQL Server", "Informix", "Oracle").
const char* ProductName(Product prmProduct);
// The short key used in DSNs and on the command line ("sqlserver", "informix", "oracle").
const char* ProductKey(Product prmProduct);
// Accepts the short key or the product name, in any letter case.
bool ParseProduct(const std::string& prmText, Product& prmProduct);

class Error : public std::runtime_error
{
public:
    Error(int prmNative, std::string prmSqlState, const std::string& prmMessage)
        : std::runtime_error(prmMessage), native(prmNative), sqlState(std::move(prmSqlState))
    {
    }
    int native;
    std::string sqlState;
};

enum class ValueType
{
    Null,
    Integer,
    Real,
    Text,
    Blob
};

struct Value
{
    ValueType type = ValueType::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes; // text or blob contents

    static Value Null() { return Value(); }
    static Value Int(std::int64_t prmValue)
    {
        Value v;
        v.type = ValueType::Integer;
        v.integer = prmValue;
        return v;
    }
    static Value Double(double prmValue)
    {
        Value v;
        v.type = ValueType::Real;
        v.real = prmValue;
        return v;
    }
    static Value Text(std::string prmText)
    {
        Value v;
        v.type = ValueType::Text;
        v.bytes = std::move(prmText);
        return v;
    }
    static Value Blob(std::string prmBytes)
    {
        Value v;
        v.type = ValueType::Blob;
        v.bytes = std::move(prmBytes);
        return v;
    }
    bool IsNull() const { return type == ValueType::Null; }
    // Conversions used by front ends; text is parsed leniently as a number.
    std::int64_t AsInt() const;
    double AsDouble() const;
    std::string AsText() const;
};

// Date and time of day as the engine stores them: text "YYYY-MM-DD HH:MM:SS".
struct DateTime
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Reads "YYYY-MM-DD[ HH:MM[:SS[.fff]]]", "YYYY/MM/DD HH:MM:SS" and "DD/MM/YYYY HH:MM:SS".
bool ParseDateTime(const std::string& prmText, DateTime& prmOut);
std::string FormatDateTime(const DateTime& prmValue);

struct ColumnInfo
{
    std::string name;
    std::string declaredType; // as the table declares it, empty for expressions
};

// Creates a stand-in database file playing the product. Fails when the file already holds one.
// prmLogged false (Informix only) creates a database without transaction logging.
void CreateDatabase(const std::string& prmPath, Product prmProduct, bool prmLogged = true);
// The files that make up a database: the main file, then its table files. Copying or removing a
// database means all of them (the journal, faults and lock files beside them are its test hooks).
std::vector<std::string> DatabaseFiles(const std::string& prmPath);
// Product of an existing stand-in database file.
Product DatabaseProduct(const std::string& prmPath);
// Adds a login to the database, or gives an existing one a new password; only a salted hash of the
// password is kept. A database without logins lets every user in with any password; once it has
// one, Session::Open refuses an unknown user or a wrong password with the product's login error.
void AddLogin(const std::string& prmPath, const std::string& prmUser, const std::string& prmPassword);

class Session;

class Statement
{
public:
    virtual ~Statement() = default;
    // Number of distinct placeholders ("?" counts one each; ":1", ":name" by number or first use).
    virtual int ParameterCount() const = 0;
    // 1-based position. Values stay bound until rebound or ClearParameters.
    virtual void Bind(int prmPosition, const Value& prmValue) = 0;
    virtual void ClearParameters() = 0;
    // Runs the statement with the bound values. A query's rows are then ready for Fetch.
    virtual void Execute() = 0;
    // Rows changed by the last execution of an INSERT, UPDATE or DELETE, else -1.
    virtual std::int64_t RowsAffected() const = 0;
    // True for an UPDATE or DELETE (the statements for which touching no row is "no data").
    virtual bool IsSearchedWrite() const = 0;
    // Columns of the result; empty when the statement returns no rows. Known after Prepare for
    // queries that SQLite can describe, and always after Execute.
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    // Next row into prmRow; false at the end. Throws Error (scripted fetch failures).
    virtual bool Fetch(std::vector<Value>& prmRow) = 0;
    // Drops the remaining rows of the result.
    virtual void CloseCursor() = 0;
    virtual const std::string& Text() const = 0;
};

class Session
{
public:
    virtual ~Session() = default;
    // Opens a session on an existing stand-in database. Throws Error (login failure, scripted
    // connect failure, missing file).
    static std::unique_ptr<Session> Open(const std::string& prmPath, const std::string& prmUser,
                                         const std::string& prmPassword);

    virtual Product GetProduct() const = 0;
    virtual const std::string& DatabasePath() const = 0;
    virtual const std::string& UserName() const = 0;
    // Prepares a statement in the product's dialect. Errors of the text appear at Execute.
    virtual std::unique_ptr<Statement> Prepare(const std::string& prmText) = 0;
    // Shorthand: prepare, execute, return rows (empty for statements without rows).
    std::vector<std::vector<Value>> Run(const std::string& prmText);

    // Manual commit fails (-256) on a database without transaction logging.
    virtual void SetAutoCommit(bool prmOn) = 0;
    virtual bool AutoCommit() const = 0;
    // False for a database created without transaction logging: every statement is permanent at once.
    virtual bool HasTransactions() const = 0;
    // Whether, with auto-commit off, a statement has run since the last commit or rollback.
    virtual bool InTransaction() const = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // ODBC isolation values (1, 2, 4, 8); kept and answered, reads behave as read committed or lower.
    virtual void SetIsolation(int prmLevel) = 0;
    virtual int Isolation() const = 0;
    // Lock wait for this session in milliseconds, -1 waiting without a limit of the product's own.
    virtual void SetLockTimeout(int prmMilliseconds) = 0;
    virtual int LockTimeout() const = 0;
    // Cancels the statement this session is running, from another thread: its lock wait or its work
    // ends within milliseconds with the product's cancel error. Without a running statement nothing
    // happens.
    virtual void Cancel() = 0;
};

} // namespace wqstandin

#endif
