// Reading an SQL script into the statements a loader sends.
#include "wqstandintest.h"

#include <cctype>
#include <fstream>

namespace wqstandin
{

namespace
{

// Whether a piece of script holds more than comments and blanks.
bool HoldsStatement(const std::string& prmText)
{
    for (size_t i = 0; i < prmText.size(); ++i)
    {
        if (prmText.compare(i, 2, "--") == 0)
        {
            i = prmText.find('\n', i);
            i = i == std::string::npos ? prmText.size() : i;
        }
        else if (prmText.compare(i, 2, "/*") == 0)
        {
            i = prmText.find("*/", i);
            i = i == std::string::npos ? prmText.size() : i + 1;
        }
        else if (!std::isspace(static_cast<unsigned char>(prmText[i])))
        {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> ScriptStatements(const std::string& prmPath, Product prmProduct)
{
    std::ifstream in(prmPath);
    if (!in)
    {
        throw Error(0, "HY000", "cannot read " + prmPath);
    }
    const bool batches = prmProduct == Product::SqlServer;
    std::vector<std::string> statements;
    std::string current, line;
    auto end = [&]
    {
        if (HoldsStatement(current))
        {
            statements.push_back(current);
        }
        current.clear();
    };
    while (std::getline(in, line))
    {
        if (batches && line == "GO")
        {
            end();
            continue;
        }
        const bool ends = !batches && !line.empty() && line.back() == ';';
        current += (current.empty() ? "" : "\n") + (ends ? line.substr(0, line.size() - 1) : line);
        if (ends)
        {
            end();
        }
    }
    end();
    return statements;
}

} // namespace wqstandin
