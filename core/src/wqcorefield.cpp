// Fields of tab-separated lines. Apart from the rest of the string module so that a program or
// library that needs only these links nothing else of the core (and none of its start-up code).
#include "wqcorestring.h"

namespace
{
// The characters a field writes as a backslash and a letter, and that letter; 0 for the others. A
// constant: built at compile time, so that no start-up code runs for it.
struct WQFieldEscapes
{
    char letter[256] = {};
    constexpr WQFieldEscapes()
    {
        letter[static_cast<unsigned char>('\t')] = 't';
        letter[static_cast<unsigned char>('\n')] = 'n';
        letter[static_cast<unsigned char>('\r')] = 'r';
        letter[static_cast<unsigned char>('\\')] = '\\';
    }
};

constexpr WQFieldEscapes gblFieldEscapes;
} // namespace

void WQAppendEscapedField(std::string& prmOut, const char* prmTextP, std::size_t prmSize)
{
    // Most texts have nothing to escape: they are appended whole, and the rest run by run.
    const char* const letterP = gblFieldEscapes.letter;
    std::size_t from = 0;
    for (std::size_t next = 0; next < prmSize; ++next)
    {
        const char letter = letterP[static_cast<unsigned char>(prmTextP[next])];
        if (letter == 0)
        {
            continue;
        }
        prmOut.append(prmTextP + from, next - from);
        prmOut += '\\';
        prmOut += letter;
        from = next + 1;
    }
    prmOut.append(prmTextP + from, prmSize - from);
}

std::string WQEscapeField(const std::string& prmText)
{
    std::string out;
    out.reserve(prmText.size());
    WQAppendEscapedField(out, prmText.data(), prmText.size());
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
