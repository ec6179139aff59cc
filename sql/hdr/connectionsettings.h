// Connection settings read from a command line, as DatabaseConnection::ConnectFromArguments reads
// them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "sqlsessionlimits.h"
#include "wqcorestring.h"

// Which backend the command line asks for.
enum class BackendChoice
{
    OracleCallInterface = 0,
    Odbc = 1,
    Unchanged // the connection keeps the backend index it was constructed with
};

// The values of the settings as messages show them: every byte that a password was read from
// (the value of "psw:", the password of a user value name/password@host) is written as '*', in
// whichever value it lies. A key may stand inside another key's value ("user:a,psw:b"), so any
// value may hold a password.
struct ShownSettings
{
    WQString userName;
    WQString dataSource;
    WQString database;
    WQString databaseType; // upper case
};

struct ConnectionSettings
{
    WQString userName;     // "user:"
    WQString password;     // "psw:"; the user name when not given
    WQString dataSource;   // "dsn:": ODBC data source name, or the Oracle host string
    WQString database;     // "db:"; may stay empty
    WQString databaseType; // "dbtype:", upper case; never passed on to the connection
    BackendChoice backendChoice = BackendChoice::OracleCallInterface;
    bool passwordFromUserName = false; // no password was given: it is the user name
    SQLSessionLimits limits;           // not read from the arguments: the caller's own settings
    ShownSettings shown;
};

// Reads the arguments after the program name into connection settings. Each argument is searched
// for every key in any case; a key's value runs to the end of the argument, and a later argument
// replaces an earlier value. Values are taken in lower case, except a password, which is kept as
// given (also the one in a user value of the form name/password@host). Never fails.
ConnectionSettings ParseConnectionArguments(int prmArgc, const char* const* prmArgv);

// Where the passwords lie in one argument, as ParseConnectionArguments finds them: the value of
// "psw:", and the password of a "user:" value name/password@host, as byte ranges [begin, end).
std::vector<std::pair<size_t, size_t>> PasswordRanges(const char* prmArgumentP);

// The user name as messages show it: a user value of the form name/password@host loses its
// "/password".
WQString UserNameForDisplay(const char* prmUserNameP);

// Whether a user value has the form name/password@host (or name/password).
bool UserValueHoldsPassword(const WQString& prmUserValue);

// What the Oracle call interface logs on with.
struct OracleLogonParts
{
    WQString user;
    WQString password;
    WQString host;
};

// The log-on of a user value name/password@host: its name alone is the user; its password is used
// unless prmPasswordGiven (psw:, the environment or the prompt gave one); its host is used when
// prmDataSource (dsn:) is empty. Any other user value passes as it is.
OracleLogonParts OracleLogon(const WQString& prmUserValue, const WQString& prmPassword, bool prmPasswordGiven,
                             const WQString& prmDataSource);
