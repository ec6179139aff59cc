// Fields of tab-separated lines. Apart from the rest of the string module so that a program or
// library that needs only these links nothing else of the core (and none of its start-up code).
#include "wqcorestring.h"

std::string WQEscapeField(const std::string& prmText)
{
    std::string out;
    out.reserve(prmText.size());
    for (char c : prmText)
    {
        switch (c)
        {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string WQUnescapeField(const std::string& prmField)
{
    std::string out;
    out.reserve(prmField.size());
    for (std::size_t i = 0; i < prmField.size(); ++i)
    {
        if (prmField[i] != '\\' || i + 1 == prmField.size())
        {
            out += prmField[i];
            continue;
        }
        const char c = prmField[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}
