// Helpers shared by the message library tests: a private directory, files with exact bytes, and
// switching the assertion path between production and an unattended developer run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// Four big-endian bytes of a 32-bit value, and one message record (number, length, text).
void AppendWord(Bytes& prmBytes, std::uint32_t prmValue);
void AppendRecord(Bytes& prmBytes, std::int32_t prmMsgId, const std::string& prmText);
void AppendRecordWithLength(Bytes& prmBytes, std::int32_t prmMsgId, std::int32_t prmLength,
                            const std::string& prmText);

// A fresh directory under the system's temporary directory, removed with its files at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return itsPath; }
    std::string File(const std::string& prmName) const { return itsPath + "/" + prmName; }
    std::string Write(const std::string& prmName, const std::string& prmContent) const;
    std::string Write(const std::string& prmName, const Bytes& prmContent) const;

private:
    std::string itsPath;
};

Bytes ReadBytes(const std::string& prmPath);
std::string ReadText(const std::string& prmPath);

// Sets or removes an environment variable for the life of the object, then restores it.
class EnvGuard
{
public:
    EnvGuard(const char* prmNameP, const char* prmValueP);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string itsName;
    bool itsHadValue;
    std::string itsOldValue;
};

// Assertions raise WQException (production) by default; inside an UnattendedRun they report and
// execution goes on, as in an unattended developer environment.
void UseProductionReports();
class UnattendedRun
{
public:
    UnattendedRun();
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;
};

// The text as a regular expression that matches it literally (for death tests).
std::string Literal(const std::string& prmText);
