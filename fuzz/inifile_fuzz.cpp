// The configuration file reader against a model written from the reader's rules with the C
// library's strtok: lines end with a newline (an unterminated last line is not read), a carriage
// return before it is dropped, lines are cut at the longest examined length, section names and
// keys match case-insensitively up to the shorter text, ';' starts a comment line, and a value is
// its blank-separated words joined by one blank.
//
// The input is "SECTION\tKEY\n" followed by the file's bytes.
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wqinifile.h"

namespace
{
bool NamesMatch(const std::string& prmA, const std::string& prmB)
{
    const std::size_t n = prmA.size() < prmB.size() ? prmA.size() : prmB.size();
    return strncasecmp(prmA.c_str(), prmB.c_str(), n) == 0;
}

std::vector<std::string> ReadableLines(const std::string& prmContent)
{
    std::vector<std::string> linesV;
    std::size_t start = 0;
    for (std::size_t nl = prmContent.find('\n'); nl != std::string::npos; nl = prmContent.find('\n', start))
    {
        std::string line = prmContent.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        if (line.size() > WQIniFile::MAXLINELEN)
        {
            line.resize(WQIniFile::MAXLINELEN);
        }
        linesV.push_back(line);
        start = nl + 1;
    }
    return linesV;
}

bool ModelLookup(const std::string& prmContent, const std::string& prmSection, const std::string& prmKey,
                 std::string& prmValue)
{
    const std::vector<std::string> linesV = ReadableLines(prmContent);
    std::size_t i = 0;
    for (; i < linesV.size(); ++i)
    {
        const std::string& line = linesV[i];
        if (!line.empty() && line[0] == '[')
        {
            const std::size_t close = line.find(']', 1);
            if (NamesMatch(line.substr(1, close == std::string::npos ? std::string::npos : close - 1), prmSection))
            {
                break;
            }
        }
    }
    for (++i; i < linesV.size(); ++i)
    {
        if (!linesV[i].empty() && linesV[i][0] == ';')
        {
            continue;
        }
        std::vector<char> buffer(linesV[i].begin(), linesV[i].end());
        buffer.push_back('\0');
        char* token = std::strtok(buffer.data(), " \t=");
        if (token == nullptr)
        {
            continue;
        }
        if (token[0] == '[')
        {
            return false;
        }
        if (!NamesMatch(token, prmKey))
        {
            continue;
        }
        token = std::strtok(nullptr, " \t=");
        if (token == nullptr)
        {
            return false;
        }
        prmValue = token;
        while ((token = std::strtok(nullptr, " \t")) != nullptr)
        {
            prmValue += " ";
            prmValue += token;
        }
        return true;
    }
    return false;
}

// One file for the whole run, rewritten for every input.
const std::string& ScratchPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/wq-fuzz-ini.XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
        {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmDataP, std::size_t prmSize)
{
    std::string input(reinterpret_cast<const char*>(prmDataP), prmSize);
    // A zero byte would end the reader's texts early where the model's do not: keep them out.
    for (char& c : input)
    {
        if (c == '\0')
        {
            c = ' ';
        }
    }
    const std::size_t tab = input.find('\t');
    const std::size_t nl = input.find('\n');
    if (tab == std::string::npos || nl == std::string::npos || tab > nl)
    {
        return 0;
    }
    const std::string section = input.substr(0, tab);
    const std::string key = input.substr(tab + 1, nl - tab - 1);
    const std::string content = input.substr(nl + 1);

    FILE* fileP = std::fopen(ScratchPath().c_str(), "wb");
    if (fileP == nullptr || std::fwrite(content.data(), 1, content.size(), fileP) != content.size())
    {
        std::abort();
    }
    std::fclose(fileP);

    std::string expected;
    const bool found = ModelLookup(content, section, key, expected);
    const WQString fallback("\x01-no-value");
    WQIniFile ini(ScratchPath().c_str());
    // Twice: every lookup reads the file from its start.
    for (int pass = 0; pass < 2; ++pass)
    {
        const WQString value = ini.GetString(WQString(section.c_str()), WQString(key.c_str()), fallback);
        const std::string got(value.c_str());
        if (found ? got != expected : got != fallback.c_str())
        {
            __builtin_trap(); // the reader and the model disagree
        }
    }
    return 0;
}
