// The message file reader on fuzzed bytes: its index and texts agree with a model of the file
// format (a 4-byte big-endian version, then records of number, length and text), a damaged record
// is reported and never read past, and a text is used as a format only when it fits the arguments
// given, and then formats as the C library would.
//
// Built twice: in the production report mode (a failed check raises WQException) and, with
// WQ_FUZZ_DEVELOPER, in an unattended developer environment (a failed check is reported and the
// reader goes on).
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "messagelib.h"
#include "wqcoredebug.h"

namespace
{
void Require(bool prmCondition)
{
    if (!prmCondition)
    {
        __builtin_trap();
    }
}

std::int32_t BigEndian(const std::string& prmBytes, std::size_t prmAt)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        v = (v << 8) | static_cast<unsigned char>(prmBytes[prmAt + i]);
    }
    return static_cast<std::int32_t>(v);
}

struct ModelIndex
{
    std::map<std::int32_t, std::string> textsM; // the first record of a number wins
    bool damaged = false;                        // a check fails while the index is built
};

ModelIndex ModelRead(const std::string& prmFile, bool prmGoesOn)
{
    ModelIndex model;
    std::size_t at = 4;
    while (at + 8 <= prmFile.size())
    {
        const std::int32_t id = BigEndian(prmFile, at);
        const std::int32_t length = BigEndian(prmFile, at + 4);
        if (length < 0)
        {
            model.damaged = true;
            break; // no way to find the next record
        }
        if (length >= MSGRETURNBUFLEN)
        {
            model.damaged = true;
            if (!prmGoesOn)
            {
                break;
            }
            // Stepped over: the number stands in the index with no text.
            if (at + 8 + static_cast<std::size_t>(length) > prmFile.size())
            {
                model.textsM.emplace(id, std::string());
                break;
            }
            model.textsM.emplace(id, std::string());
            at += 8 + static_cast<std::size_t>(length);
            continue;
        }
        if (at + 8 + static_cast<std::size_t>(length) > prmFile.size())
        {
            break; // cut short: the end of the file
        }
        model.textsM.emplace(id, prmFile.substr(at + 8, static_cast<std::size_t>(length)));
        at += 8 + static_cast<std::size_t>(length);
    }
    return model;
}

// Texts are compared up to their first zero byte, where the reader's texts end.
std::string UpToZero(const std::string& prmText)
{
    return std::string(prmText.c_str());
}

struct Scratch
{
    std::string directory;
    std::string ini;
    std::string messages;
};

const Scratch& ScratchFiles()
{
    static const Scratch scratch = [] {
        char name[] = "/tmp/wq-fuzz-msg.XXXXXX";
        if (mkdtemp(name) == nullptr)
        {
            std::abort();
        }
        Scratch s{name, std::string(name) + "/MsgFile.ini", std::string(name) + "/messages.bin"};
        FILE* iniP = std::fopen(s.ini.c_str(), "w");
        if (iniP == nullptr)
        {
            std::abort();
        }
        std::fprintf(iniP, "[ENU]\nMsgFile = %s\n", s.messages.c_str());
        std::fclose(iniP);
        return s;
    }();
    return scratch;
}

constexpr bool kDeveloper =
#ifdef WQ_FUZZ_DEVELOPER
    true;
#else
    false;
#endif
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (kDeveloper)
    {
        setenv("WQDEVENV", "1", 1);
        setenv("WQDAEMON", "1", 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmDataP, std::size_t prmSize)
{
    const std::string file(reinterpret_cast<const char*>(prmDataP), prmSize);
    const Scratch& scratch = ScratchFiles();
    FILE* fileP = std::fopen(scratch.messages.c_str(), "wb");
    if (fileP == nullptr || std::fwrite(file.data(), 1, file.size(), fileP) != file.size())
    {
        std::abort();
    }
    std::fclose(fileP);

    const ModelIndex model = ModelRead(file, kDeveloper);
    MessageLib library(scratch.ini.c_str());
    library.SetMessageFileName(WQString(scratch.messages.c_str()));
    try
    {
        library.OpenMessageFile(MSGFILE_READ);
    }
    catch (const WQException&)
    {
        Require(!kDeveloper && model.damaged); // only a failed check raises, and only in production
        return 0;
    }
    Require(kDeveloper || !model.damaged);

    if (file.size() >= 4)
    {
        try
        {
            Require(library.ReadVersion() == static_cast<std::uint32_t>(BigEndian(file, 0)));
        }
        catch (const WQException&)
        {
            Require(!kDeveloper && static_cast<std::uint32_t>(BigEndian(file, 0)) == INVALIDFILEVERSION);
        }
    }

    int looked = 0;
    for (const auto& entry : model.textsM)
    {
        if (++looked > 16)
        {
            break;
        }
        WQString text;
        library.GetMessageText(text, entry.first);
        Require(UpToZero(entry.second) == text.c_str());

        // Formatted with a text and an int: as the C library formats it, or the fallback text when
        // the file's text would take other arguments.
        WQString formatted;
        library.GetMessage(formatted, entry.first, "abc", 42);
        const std::string raw = UpToZero(entry.second);
        if (!raw.empty() && MessageFormatFits(raw.c_str(), "si"))
        {
            char expected[MSGFORMATBUFLEN];
            (void)std::snprintf(expected, sizeof expected, raw.c_str(), "abc", 42);
            Require(std::string(expected) == formatted.c_str());
        }
        else
        {
            Require(std::string(MSG_NOT_FOUND_TEXT) == formatted.c_str());
        }
    }
    // A number the file does not hold has no text.
    std::int32_t unknown = 7;
    if (!model.textsM.empty())
    {
        const std::int32_t last = model.textsM.rbegin()->first;
        const std::int32_t first = model.textsM.begin()->first;
        unknown = last < INT32_MAX ? last + 1 : first > INT32_MIN ? first - 1 : 7;
    }
    if (model.textsM.count(unknown) == 0)
    {
        WQString absent;
        library.GetMessageText(absent, unknown);
        Require(absent.empty());
    }
    return 0;
}
