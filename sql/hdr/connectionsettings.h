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
