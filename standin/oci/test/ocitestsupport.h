// Test support: the call interface loaded with dlopen as the Oracle backend loads it, a stand-in Oracle
// database in a temporary directory, and small helpers over the data areas.
#ifndef OCITESTSUPPORT_H
#define OCITESTSUPPORT_H

#include "ociapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace wqocitest
{

using namespace wqoci;

// The 19 entry points, looked up by name in a loaded library.
struct OciLibrary
{
    explicit OciLibrary(const char* prmPath);
    ~OciLibrary();
    OciLibrary(const OciLibrary&) = delete;
    OciLibrary& operator=(const OciLibrary&) = delete;

    void* handle = nullptr;
    decltype(&::olog) olog = nullptr;
    decltype(&::ologof) ologof = nullptr;
    decltype(&::ocon) ocon = nullptr;
    decltype(&::ocom) ocom = nullptr;
    decltype(&::ocof) ocof = nullptr;
    decltype(&::orol) orol = nullptr;
    decltype(&::oerhms) oerhms = nullptr;
    decltype(&::oopen) oopen = nullptr;
    decltype(&::oclose) oclose = nullptr;
    decltype(&::oparse) oparse = nullptr;
    decltype(&::oexec) oexec = nullptr;
    decltype(&::obndrn) obndrn = nullptr;
    decltype(&::obindps) obindps = nullptr;
    decltype(&::ocan) ocan = nullptr;
    decltype(&::ogetpi) ogetpi = nullptr;
    decltype(&::osetpi) osetpi = nullptr;
    decltype(&::ofen) ofen = nullptr;
    decltype(&::odefin) odefin = nullptr;
    decltype(&::oexn) oexn = nullptr;
};

// The library all tests share, loaded once.
OciLibrary& Oci();

// A data area as a program allocates it: 64 bytes for a cursor, 1088 zero-filled for a logon record.
struct Area
{
    explicit Area(size_t prmSize = 64) : bytes(prmSize, 0) {}
    void* Data() { return bytes.data(); }
    ub2 ReturnCode() const
    {
        ub2 value;
        std::memcpy(&value, bytes.data() + 12, sizeof value);
        return value;
    }
    ub4 RowsProcessed() const
    {
        ub4 value;
        std::memcpy(&value, bytes.data() + 4, sizeof value);
        return value;
    }
    std::vector<unsigned char> bytes;
};

inline text* Text(const char* prmText)
{
    return reinterpret_cast<text*>(const_cast<char*>(prmText));
}

// A stand-in Oracle database in a fresh temporary directory, and a logon to it.
class OciTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs prmLogon on to the test database (or the host given); answers olog's result.
    sword LogOn(Area& prmLogon, const std::string& prmHost = std::string(), const char* prmUser = "scott",
                const char* prmPassword = "tiger");
    // Opens prmCursor on the test logon.
    void Open(Area& prmCursor, Area* prmLogon = nullptr);
    // Parses and executes prmSql on prmCursor, failing the test with the error text when it fails.
    void Run(Area& prmCursor, const std::string& prmSql);
    // oerhms text of a return code.
    std::string Message(ub2 prmCode, Area* prmLogon = nullptr);
    // The single integer that a query answers.
    std::int32_t QueryInt(const std::string& prmSql);

    std::string dir_;
    std::string path_;
    Area logon_{kLogonRecordSize};
    bool loggedOn_ = false;
};

} // namespace wqocitest

#endif
