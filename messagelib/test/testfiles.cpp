// Test helpers: message files written byte by byte, temporary directories and environment guards.
#include "testfiles.h"

#include "wqcoredebug.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

void AppendWord(Bytes& prmBytes, std::uint32_t prmValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        prmBytes.push_back(static_cast<unsigned char>((prmValue >> shift) & 0xFFu));
    }
}

void AppendRecordWithLength(Bytes& prmBytes, std::int32_t prmMsgId, std::int32_t prmLength,
                            const std::string& prmText)
{
    AppendWord(prmBytes, static_cast<std::uint32_t>(prmMsgId));
    AppendWord(prmBytes, static_cast<std::uint32_t>(prmLength));
    prmBytes.insert(prmBytes.end(), prmText.begin(), prmText.end());
}

void AppendRecord(Bytes& prmBytes, std::int32_t prmMsgId, const std::string& prmText)
{
    AppendRecordWithLength(prmBytes, prmMsgId, static_cast<std::int32_t>(prmText.size()), prmText);
}

TempDir::TempDir()
{
    const char* baseP = std::getenv("TMPDIR");
    std::string pattern =
        std::string(baseP != nullptr && *baseP != '\0' ? baseP : "/tmp") + "/wqmsgtest.XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr)
    {
        throw std::runtime_error("mkdtemp failed");
    }
    itsPath = pattern;
}

namespace
{
int RemoveEntry(const char* prmPathP, const struct stat*, int, struct FTW*)
{
    return ::remove(prmPathP);
}
} // namespace

TempDir::~TempDir()
{
    (void)::nftw(itsPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::Write(const std::string& prmName, const std::string& prmContent) const
{
    const std::string path = File(prmName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << prmContent;
    return path;
}

std::string TempDir::Write(const std::string& prmName, const Bytes& prmContent) const
{
    return Write(prmName, std::string(prmContent.begin(), prmContent.end()));
}

Bytes ReadBytes(const std::string& prmPath)
{
    std::ifstream in(prmPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& prmPath)
{
    const Bytes bytes = ReadBytes(prmPath);
    return std::string(bytes.begin(), bytes.end());
}

EnvGuard::EnvGuard(const char* prmNameP, const char* prmValueP) : itsName(prmNameP), itsHadValue(false)
{
    const char* oldP = std::getenv(prmNameP);
    if (oldP != nullptr)
    {
        itsHadValue = true;
        itsOldValue = oldP;
    }
    if (prmValueP != nullptr)
    {
        ::setenv(prmNameP, prmValueP, 1);
    }
    else
    {
        ::unsetenv(prmNameP);
    }
}

EnvGuard::~EnvGuard()
{
    if (itsHadValue)
    {
        ::setenv(itsName.c_str(), itsOldValue.c_str(), 1);
    }
    else
    {
        ::unsetenv(itsName.c_str());
    }
}

void UseProductionReports()
{
    ::unsetenv("WQDEVENV");
    ::unsetenv("WQDAEMON");
    WQResetReportEnvironment();
}

UnattendedRun::UnattendedRun()
{
    ::setenv("WQDEVENV", "1", 1);
    ::setenv("WQDAEMON", "1", 1);
    WQResetReportEnvironment();
}

UnattendedRun::~UnattendedRun()
{
    UseProductionReports();
}

std::string Literal(const std::string& prmText)
{
    std::string out;
    for (const char c : prmText)
    {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr)
        {
            out += '\\';
        }
        out += c;
    }
    return out;
}
