#include "connectionsettings.h"

#include <cstring>

namespace
{
struct ArgumentKey
{
    const char* keyP;
    WQString ConnectionSettings::*fieldP;
};

// Searched in this order in every argument.
const ArgumentKey gblArgumentKeys[] = {
    {"user:", &ConnectionSettings::userName},       {"psw:", &ConnectionSettings::password},
    {"dsn:", &ConnectionSettings::dataSource},      {"db:", &ConnectionSettings::database},
    {"dbtype:", &ConnectionSettings::databaseType},
};
} // namespace

ConnectionSettings ParseConnectionArguments(int prmArgc, const char* const* prmArgv)
{
    ConnectionSettings settings;
    for (int i = 1; i < prmArgc; ++i)
    {
        if (prmArgv[i] == nullptr)
            continue;
        WQString argument(prmArgv[i]);
        argument.ToLower();
        for (const ArgumentKey& key : gblArgumentKeys)
        {
            const size_t position = argument.Find(key.keyP, 0);
            if (position != WQNPOS)
                settings.*key.fieldP = argument.SubString(position + strlen(key.keyP), WQNPOS);
        }
    }

    if (settings.password.Length() == 0)
        settings.password = settings.userName;

    settings.databaseType.ToUpper();
    if (settings.databaseType.Length() == 0 || settings.databaseType.Find("ORACLE", 0) != WQNPOS)
        settings.backendChoice = BackendChoice::OracleCallInterface;
    else if (settings.databaseType == "INFORMIX" || settings.databaseType == "SQLSERVER")
        settings.backendChoice = BackendChoice::Odbc;
    else
        settings.backendChoice = BackendChoice::Unchanged;
    return settings;
}
