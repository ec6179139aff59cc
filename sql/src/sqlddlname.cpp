#include "sqlddlname.h"

#include <cctype>

#include "sqlexception.h"

namespace
{
bool IsNameStart(unsigned char prmC)
{
    return std::isalpha(prmC) || prmC == '_';
}

bool IsNamePart(unsigned char prmC)
{
    return std::isalnum(prmC) || prmC == '_' || prmC == '$' || prmC == '#' || prmC == '@';
}

WQString Quoted(const WQString& prmName, char prmOpen, char prmClose)
{
    WQString quoted;
    quoted += prmOpen;
    for (char c : prmName)
    {
        quoted += c;
        if (c == prmClose)
            quoted += c; // a closing quote inside the name is written twice
    }
    quoted += prmClose;
    return quoted;
}

[[noreturn]] void Refuse(const WQString& prmName, const char* prmWhyP)
{
    WQString message = WQString("Refusing to write the name '") + prmName + "' into a statement: " + prmWhyP;
    throw SQLException(message.c_str(), nullptr, 0, WQString());
}
} // namespace

bool SQLIsPlainName(const WQString& prmName)
{
    bool atPartStart = true;
    for (char ch : prmName)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (atPartStart)
        {
            if (!IsNameStart(c))
                return false;
            atPartStart = false;
        }
        else if (c == '.')
            atPartStart = true;
        else if (!IsNamePart(c))
            return false;
    }
    return !atPartStart; // not empty, and no trailing dot
}

WQString SQLDDLName(const WQString& prmName, SQLDDLDialect prmDialect)
{
    if (prmName.empty())
        Refuse(prmName, "the name is empty");
    if (SQLIsPlainName(prmName))
        return prmName;
    if (prmName.find('\0') != std::string::npos)
        Refuse(prmName, "it holds a zero byte");
    switch (prmDialect)
    {
    case SQLDDLDialect::SqlServer:
        return Quoted(prmName, '[', ']');
    case SQLDDLDialect::Oracle:
        return Quoted(prmName, '"', '"');
    case SQLDDLDialect::Informix:
        break;
    }
    Refuse(prmName, "it is not an ordinary identifier");
}

WQString SQLDoubleQuotedDDLName(const WQString& prmName)
{
    if (!prmName.empty() && SQLIsPlainName(prmName))
        return Quoted(prmName, '"', '"');
    return SQLDDLName(prmName, SQLDDLDialect::SqlServer);
}
