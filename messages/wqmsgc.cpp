// wqmsgc: the message compiler. Compiles a readable message source into the binary message file
// that a configuration file names for a language, with the message library's own writer, and
// lists a binary message file back as source.
//
//   wqmsgc compile SOURCE CONFIG LANGUAGE   write the file CONFIG names for LANGUAGE, then read
//                                           it back through the configuration and compare
//   wqmsgc list MESSAGEFILE                 write MESSAGEFILE as source to standard output
//
// Source lines: "NUMBER TEXT", "version N", comments beginning with "#", empty lines. The text is
// the rest of the line without the blanks and tabs at either end; escapes \n \t \s (blank) \\.
#include "messagelib.h"
#include "wqcoredebug.h"
#include "wqinifile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{

struct SourceMessage
{
    std::int32_t id;
    std::string text;
};

struct Source
{
    std::uint32_t version = 1;
    std::vector<SourceMessage> messages;
};

const char* const BLANKS = " \t";

std::string Trim(const std::string& prmText)
{
    const std::size_t first = prmText.find_first_not_of(BLANKS);
    if (first == std::string::npos)
    {
        return std::string();
    }
    const std::size_t last = prmText.find_last_not_of(BLANKS);
    return prmText.substr(first, last - first + 1);
}

bool Unescape(const std::string& prmText, std::string& prmOut, std::string& prmError)
{
    prmOut.clear();
    for (std::size_t i = 0; i < prmText.size(); ++i)
    {
        if (prmText[i] != '\\')
        {
            prmOut += prmText[i];
            continue;
        }
        if (++i == prmText.size())
        {
            prmError = "backslash at the end of the text";
            return false;
        }
        switch (prmText[i])
        {
        case 'n':
            prmOut += '\n';
            break;
        case 't':
            prmOut += '\t';
            break;
        case 's':
            prmOut += ' ';
            break;
        case '\\':
            prmOut += '\\';
            break;
        default:
            prmError = std::string("unknown escape \\") + prmText[i];
            return false;
        }
    }
    return true;
}

std::string Escape(const std::string& prmText)
{
    std::string out;
    for (std::size_t i = 0; i < prmText.size(); ++i)
    {
        const char c = prmText[i];
        const bool atEdge = i == 0 || i + 1 == prmText.size();
        if (c == '\\')
        {
            out += "\\\\";
        }
        else if (c == '\n')
        {
            out += "\\n";
        }
        else if (c == '\t')
        {
            out += "\\t";
        }
        else if (c == ' ' && atEdge)
        {
            out += "\\s";
        }
        else
        {
            out += c;
        }
    }
    return out;
}

// Reads a decimal integer that fills the whole text.
bool ParseNumber(const std::string& prmText, long long prmMin, long long prmMax, long long& prmValue)
{
    if (prmText.empty())
    {
        return false;
    }
    errno = 0;
    char* endP = nullptr;
    const long long value = std::strtoll(prmText.c_str(), &endP, 10);
    if (errno != 0 || *endP != '\0' || value < prmMin || value > prmMax)
    {
        return false;
    }
    prmValue = value;
    return true;
}

bool ReadSource(const char* prmPathP, Source& prmSource)
{
    std::ifstream in(prmPathP);
    if (!in)
    {
        std::cerr << "wqmsgc: cannot open " << prmPathP << "\n";
        return false;
    }
    std::set<std::int32_t> seen;
    bool versionSet = false;
    bool ok = true;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
        {
            continue;
        }
        const std::size_t sep = trimmed.find_first_of(BLANKS);
        const std::string head = trimmed.substr(0, sep);
        const std::string rest = sep == std::string::npos ? std::string() : Trim(trimmed.substr(sep));
        auto fail = [&](const std::string& prmWhy)
        {
            std::cerr << prmPathP << ":" << lineNo << ": " << prmWhy << "\n";
            ok = false;
        };

        long long number = 0;
        if (head == "version")
        {
            if (versionSet || !prmSource.messages.empty())
            {
                fail("the version must come once, before the messages");
            }
            else if (!ParseNumber(rest, 0, INVALIDFILEVERSION - 1LL, number))
            {
                fail("invalid version \"" + rest + "\"");
            }
            else
            {
                prmSource.version = static_cast<std::uint32_t>(number);
                versionSet = true;
            }
            continue;
        }
        if (!ParseNumber(head, INT32_MIN, INT32_MAX, number))
        {
            fail("expected a message number, found \"" + head + "\"");
            continue;
        }
        SourceMessage message;
        message.id = static_cast<std::int32_t>(number);
        std::string why;
        if (rest.empty())
        {
            fail("message " + head + " has no text");
        }
        else if (!Unescape(rest, message.text, why))
        {
            fail("message " + head + ": " + why);
        }
        else if (message.text.size() >= static_cast<std::size_t>(MSGRETURNBUFLEN))
        {
            fail("message " + head + " is " + std::to_string(message.text.size()) +
                 " bytes long; the limit is " + std::to_string(MSGRETURNBUFLEN - 1));
        }
        else if (!seen.insert(message.id).second)
        {
            fail("message " + head + " is defined twice");
        }
        else
        {
            prmSource.messages.push_back(message);
        }
    }
    return ok;
}

int Compile(const char* prmSourceP, const char* prmIniP, const char* prmLanguageP)
{
    Source source;
    if (!ReadSource(prmSourceP, source))
    {
        return 1;
    }
    MessageLib lib(prmIniP);
    const WQString fileName = lib.GetLanguageFile(prmLanguageP);
    if (fileName.empty())
    {
        std::cerr << "wqmsgc: " << prmIniP << " names no message file for " << prmLanguageP << "\n";
        return 1;
    }
    lib.SetMessageFileName(fileName);
    lib.SetVersionToCreate(source.version);
    lib.OpenMessageFile(MSGFILE_CREATE);
    bool written = true;
    for (const SourceMessage& message : source.messages)
    {
        written = lib.WriteMessage(message.id, WQString(message.text)) && written;
    }
    lib.CloseMessageFile();
    if (!written)
    {
        std::cerr << "wqmsgc: writing " << fileName << " failed\n";
        return 1;
    }

    // Read the file back the way the system finds it: through the configuration.
    lib.SetLanguage(prmLanguageP);
    bool same = lib.ReadVersion() == source.version;
    for (const SourceMessage& message : source.messages)
    {
        WQString text;
        lib.GetMessageText(text, message.id);
        if (text != WQString(message.text))
        {
            std::cerr << "wqmsgc: message " << message.id << " reads back as \"" << text << "\"\n";
            same = false;
        }
    }
    lib.CloseMessageFile();
    ReleaseMessageLib();
    if (!same)
    {
        std::cerr << "wqmsgc: " << fileName << " does not read back as written\n";
        return 1;
    }
    return 0;
}

int List(const char* prmFileP)
{
    std::fstream file(prmFileP, std::ios::in | std::ios::binary);
    if (!file.is_open())
    {
        std::cerr << "wqmsgc: cannot open " << prmFileP << "\n";
        return 1;
    }
    unsigned char version[4];
    file.read(reinterpret_cast<char*>(version), sizeof version);
    if (file.gcount() != 4)
    {
        std::cerr << "wqmsgc: " << prmFileP << " has no file version\n";
        return 1;
    }
    std::cout << "version "
              << ((std::uint32_t(version[0]) << 24) | (std::uint32_t(version[1]) << 16) |
                  (std::uint32_t(version[2]) << 8) | std::uint32_t(version[3]))
              << "\n";
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(4, std::ios::beg);
    std::streamoff recordStart = 4;
    while (file.good())
    {
        recordStart = file.tellg();
        MsgStruct message;
        file >> message;
        if (!file.good())
        {
            break;
        }
        std::cout << message.MsgId << " " << Escape(message.MsgText.c_str()) << "\n";
    }
    if (recordStart < size)
    {
        std::cerr << "wqmsgc: " << prmFileP << " ends in a damaged record at byte " << recordStart << "\n";
        return 1;
    }
    return 0;
}

int Usage()
{
    std::cerr << "usage: wqmsgc compile SOURCE CONFIG LANGUAGE\n"
                 "       wqmsgc list MESSAGEFILE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "compile" && argc == 5)
        {
            return Compile(argv[2], argv[3], argv[4]);
        }
        if (command == "list" && argc == 3)
        {
            return List(argv[2]);
        }
        return Usage();
    }
    catch (const WQException& e)
    {
        std::cerr << "wqmsgc: " << e.what() << "\n";
        return 1;
    }
}
