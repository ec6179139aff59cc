// WQIniFile: the lookups in the message library's configuration file, which names the message file
// and the font of each language. The file stays open and each lookup reads it from its start, line
// by line: sections and keys match in any case and up to the shorter name, ";" starts a comment
// line, and the words of a value are joined by one blank.
#include "wqinifile.h"

#include <cctype>

namespace
{

// Case-insensitive comparison up to the end of the shorter text: "EN" matches "ENU".
bool IniNamesMatch(const std::string& prmA, const std::string& prmB)
{
    const std::size_t n = prmA.size() < prmB.size() ? prmA.size() : prmB.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (std::toupper(static_cast<unsigned char>(prmA[i])) !=
            std::toupper(static_cast<unsigned char>(prmB[i])))
        {
            return false;
        }
    }
    return true;
}

// Splits a line the way successive strtok calls would; each call names its own separators.
class IniTokenizer
{
public:
    explicit IniTokenizer(const std::string& prmLine) : itsLine(prmLine), itsPos(0) {}

    bool Next(const char* prmSeps, std::string& prmToken)
    {
        const std::size_t start = itsLine.find_first_not_of(prmSeps, itsPos);
        if (start == std::string::npos)
        {
            itsPos = itsLine.size();
            return false;
        }
        std::size_t end = itsLine.find_first_of(prmSeps, start);
        if (end == std::string::npos)
        {
            end = itsLine.size();
        }
        prmToken.assign(itsLine, start, end - start);
        // Like strtok, the separator that ends a token is consumed with it.
        itsPos = end < itsLine.size() ? end + 1 : end;
        return true;
    }

private:
    const std::string& itsLine;
    std::size_t itsPos;
};

} // namespace

WQIniFile::WQIniFile(const char* prmPathP)
{
    if (prmPathP != nullptr)
    {
        itsStream.open(prmPathP, std::ios::in);
    }
}

bool WQIniFile::IsOpen() const
{
    return itsStream.is_open();
}

// Reads the next line ended by a newline. A last line ended by the end of the file is not
// examined. Lines are cut to MAXLINELEN characters; a carriage return before the newline is
// dropped so that files with DOS line ends read the same.
bool WQIniFile::ReadLine(std::string& prmLine)
{
    if (!std::getline(itsStream, prmLine) || itsStream.eof())
    {
        return false;
    }
    if (!prmLine.empty() && prmLine.back() == '\r')
    {
        prmLine.pop_back();
    }
    if (prmLine.size() > MAXLINELEN)
    {
        prmLine.resize(MAXLINELEN);
    }
    return true;
}

bool WQIniFile::Lookup(const WQString& prmSection, const WQString& prmKey, WQString& prmValue)
{
    if (!itsStream.is_open())
    {
        return false;
    }
    itsStream.clear();
    itsStream.seekg(0, std::ios::beg);

    std::string line;
    bool inSection = false;
    while (!inSection)
    {
        if (!ReadLine(line))
        {
            return false;
        }
        if (!line.empty() && line[0] == '[')
        {
            const std::size_t close = line.find(']', 1);
            const std::string name =
                line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inSection = IniNamesMatch(name, prmSection);
        }
    }

    while (ReadLine(line))
    {
        if (!line.empty() && line[0] == ';')
        {
            continue;
        }
        IniTokenizer tokens(line);
        std::string token;
        if (!tokens.Next(" \t=", token))
        {
            continue; // empty line
        }
        if (token[0] == '[')
        {
            return false; // next section: the key is not in this one
        }
        if (!IniNamesMatch(token, prmKey))
        {
            continue;
        }
        if (!tokens.Next(" \t=", token))
        {
            return false; // key without a value
        }
        WQString value(token.c_str());
        while (tokens.Next(" \t", token))
        {
            value += " ";
            value += token.c_str();
        }
        prmValue = value;
        return true;
    }
    return false;
}

WQString WQIniFile::GetString(const WQString& prmSection, const WQString& prmKey, const WQString& prmDefault)
{
    WQString value;
    if (Lookup(prmSection, prmKey, value))
    {
        return value;
    }
    return prmDefault;
}
