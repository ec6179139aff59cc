// Connection settings read from the tool's command line.
#pragma once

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
};

// Reads the arguments after the program name into connection settings. Each argument is lower-cased
// as a whole and searched for every key; a key's value runs to the end of the argument, and a later
// argument replaces an earlier value. Never fails.
ConnectionSettings ParseConnectionArguments(int prmArgc, const char* const* prmArgv);
