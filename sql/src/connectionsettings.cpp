// The connection keys of a command line, and the user name as messages show it.
#include "connectionsettings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The database types of "dbtype:", compared with the upper-cased value. They name backends' products
// on the command line; they are not the product names a connection reports (sqlproductnames.h).
constexpr const char* DBTYPE_ORACLE = "ORACLE"; // anywhere in the type ("ORACLE8" too)
constexpr const char* DBTYPE_INFORMIX = "INFORMIX";
constexpr const char* DBTYPE_SQLSERVER = "SQLSERVER";
constexpr const char* DBTYPE_POSTGRESQL = "POSTGRESQL";
constexpr const char* DBTYPE_POSTGRES = "POSTGRES";

struct ArgumentKey
{
    const char* keyP;
    WQString ConnectionSettings::*fieldP;
    WQString ShownSettings::*shownP; // null for the password, which is never shown
};

// Searched in this order in every argument.
const ArgumentKey gblArgumentKeys[] = {
    {"user:", &ConnectionSettings::userName, &ShownSettings::userName},
    {"psw:", &ConnectionSettings::password, nullptr},
    {"dsn:", &ConnectionSettings::dataSource, &ShownSettings::dataSource},
    {"db:", &ConnectionSettings::database, &ShownSettings::database},
    {"dbtype:", &ConnectionSettings::databaseType, &ShownSettings::databaseType},
};

// Where the key's value begins in the lower-cased argument; WQNPOS when the key is absent.
size_t ValueStart(const WQString& prmLowered, const char* prmKeyP)
{
    const size_t position = prmLowered.Find(prmKeyP, 0);
    return position == WQNPOS ? WQNPOS : position + strlen(prmKeyP);
}

// Where the password of a user value name/password@host lies: [prmBegin, prmEnd); false when the
// value holds none.
bool FindUserPassword(const WQString& prmUser, size_t& prmBegin, size_t& prmEnd)
{
    const size_t slash = prmUser.Find("/", 0);
    if (slash == WQNPOS)
    {
        return false;
    }
    prmBegin = slash + 1;
    const size_t at = prmUser.Find("@", prmBegin);
    prmEnd = at == WQNPOS ? prmUser.Length() : at;
    return true;
}
// A value that begins at prmStart of its argument, with every byte that lies in one of the
// argument's password ranges written as '*'.
WQString Hidden(const WQString& prmValue, size_t prmStart,
                const std::vector<std::pair<size_t, size_t>>& prmRangesV)
{
    std::string shown(prmValue.c_str());
    for (const auto& range : prmRangesV)
    {
        for (size_t k = std::max(range.first, prmStart); k < range.second && k - prmStart < shown.size(); ++k)
        {
            shown[k - prmStart] = '*';
        }
    }
    return WQString(shown.c_str());
}
} // namespace

ConnectionSettings ParseConnectionArguments(int prmArgc, const char* const* prmArgv)
{
    ConnectionSettings settings;
    for (int i = 1; i < prmArgc; ++i)
    {
        if (prmArgv[i] == nullptr)
        {
            continue;
        }
        // Keys are found in the lower-cased argument; a password is cut from the argument as given.
        const WQString given(prmArgv[i]);
        WQString argument(given);
        argument.ToLower();
        const std::vector<std::pair<size_t, size_t>> passwordsV = PasswordRanges(prmArgv[i]);
        for (const ArgumentKey& key : gblArgumentKeys)
        {
            const size_t start = ValueStart(argument, key.keyP);
            if (start == WQNPOS)
            {
                continue;
            }
            const bool isPassword = key.fieldP == &ConnectionSettings::password;
            WQString value = (isPassword ? given : argument).SubString(start, WQNPOS);
            size_t begin = 0;
            size_t end = 0;
            if (key.fieldP == &ConnectionSettings::userName && FindUserPassword(value, begin, end))
            {
                value = value.SubString(0, begin) + given.SubString(start + begin, end - begin) +
                        value.SubString(end, WQNPOS);
            }
            settings.*key.fieldP = value;
            if (key.shownP != nullptr)
            {
                settings.shown.*key.shownP = Hidden(value, start, passwordsV);
            }
        }
    }

    if (settings.password.Length() == 0)
    {
        settings.password = settings.userName;
        settings.passwordFromUserName = true;
    }

    settings.databaseType.ToUpper();
    settings.shown.databaseType.ToUpper();
    // fuzz/cmdline_fuzz.cpp models this choice (ModelBackend): change the two together.
    if (settings.databaseType.Length() == 0 || settings.databaseType.Find(DBTYPE_ORACLE, 0) != WQNPOS)
    {
        settings.backendChoice = BackendChoice::OracleCallInterface;
    }
    else if (settings.databaseType == DBTYPE_INFORMIX || settings.databaseType == DBTYPE_SQLSERVER ||
             settings.databaseType == DBTYPE_POSTGRESQL || settings.databaseType == DBTYPE_POSTGRES)
    {
        settings.backendChoice = BackendChoice::Odbc;
    }
    else
    {
        settings.backendChoice = BackendChoice::Unchanged;
    }
    return settings;
}

std::vector<std::pair<size_t, size_t>> PasswordRanges(const char* prmArgumentP)
{
    std::vector<std::pair<size_t, size_t>> rangesV;
    if (prmArgumentP == nullptr)
    {
        return rangesV;
    }
    WQString argument(prmArgumentP);
    argument.ToLower();
    const size_t password = ValueStart(argument, "psw:");
    if (password != WQNPOS)
    {
        rangesV.emplace_back(password, argument.Length());
    }
    const size_t user = ValueStart(argument, "user:");
    size_t begin = 0;
    size_t end = 0;
    if (user != WQNPOS && FindUserPassword(argument.SubString(user, WQNPOS), begin, end))
    {
        rangesV.emplace_back(user + begin, user + end);
    }
    return rangesV;
}

WQString UserNameForDisplay(const char* prmUserNameP)
{
    WQString user(prmUserNameP != nullptr ? prmUserNameP : "");
    size_t begin = 0;
    size_t end = 0;
    if (!FindUserPassword(user, begin, end))
    {
        return user;
    }
    return user.SubString(0, begin - 1) + user.SubString(end, WQNPOS);
}

bool UserValueHoldsPassword(const WQString& prmUserValue)
{
    size_t begin = 0;
    size_t end = 0;
    return FindUserPassword(prmUserValue, begin, end);
}

OracleLogonParts OracleLogon(const WQString& prmUserValue, const WQString& prmPassword, bool prmPasswordGiven,
                             const WQString& prmDataSource)
{
    OracleLogonParts logon{prmUserValue, prmPassword, prmDataSource};
    size_t begin = 0;
    size_t end = 0;
    if (!FindUserPassword(prmUserValue, begin, end))
    {
        return logon;
    }
    logon.user = prmUserValue.SubString(0, begin - 1);
    if (!prmPasswordGiven)
    {
        logon.password = prmUserValue.SubString(begin, end - begin);
    }
    if (prmDataSource.Length() == 0 && end < prmUserValue.Length())
    {
        logon.host = prmUserValue.SubString(end + 1, WQNPOS);
    }
    return logon;
}
