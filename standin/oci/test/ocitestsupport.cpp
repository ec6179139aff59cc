// Test support of the call interface: loading the library, the stand-in database of a test and the
// helpers over the data areas (see ocitestsupport.h).
#include "ocitestsupport.h"

#include "wqstandin.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace wqocitest
{

// Loads the library at prmPath and fills the entry pointers by name. When loading fails the
// constructor throws, so the destructor does not run and there is nothing to close.
OciLibrary::OciLibrary(const char* prmPath)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test; RTLD_LOCAL
    // keeps the library's names from resolving those of other libraries.
    handle = ::dlopen(prmPath, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        throw std::runtime_error(std::string("cannot load ") + prmPath + ": " + ::dlerror());
    }
    // The pointer type of the cast is taken from the field itself, so the type in the header is
    // the only place where a signature is stated.
    auto find = [&](auto& prmEntry, const char* prmName)
    { prmEntry = reinterpret_cast<std::remove_reference_t<decltype(prmEntry)>>(::dlsym(handle, prmName)); };
    find(olog, "olog");
    find(ologof, "ologof");
    find(ocon, "ocon");
    find(ocom, "ocom");
    find(ocof, "ocof");
    find(orol, "orol");
    find(oerhms, "oerhms");
    find(oopen, "oopen");
    find(oclose, "oclose");
    find(oparse, "oparse");
    find(oexec, "oexec");
    find(obndrn, "obndrn");
    find(obindps, "obindps");
    find(ocan, "ocan");
    find(ogetpi, "ogetpi");
    find(osetpi, "osetpi");
    find(ofen, "ofen");
    find(odefin, "odefin");
    find(oexn, "oexn");
}

OciLibrary::~OciLibrary()
{
    if (handle)
    {
        ::dlclose(handle);
    }
}

OciLibrary& Oci()
{
    // Constructed on the first call. If the constructor throws, the static stays unconstructed and
    // the next call tries again.
    static OciLibrary library(WQOCI_LIBRARY);
    return library;
}

void OciTest::SetUp()
{
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/wqocitest.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/ora.db";
    wqstandin::CreateDatabase(path_, wqstandin::Product::Oracle);
    // A failed assertion leaves SetUp here, with loggedOn_ still false, so TearDown skips the
    // logoff but still removes the directory.
    ASSERT_EQ(LogOn(logon_), 0) << Message(logon_.ReturnCode());
    loggedOn_ = true;
}

void OciTest::TearDown()
{
    if (loggedOn_)
    {
        EXPECT_EQ(Oci().ologof(logon_.Data()), 0);
    }
    std::error_code ignored;
    // The overload with an error code does not throw when a file cannot be removed.
    std::filesystem::remove_all(dir_, ignored);
}

sword OciTest::LogOn(Area& prmLogon, const std::string& prmHost, const char* prmUser, const char* prmPassword)
{
    const std::string host = prmHost.empty() ? path_ : prmHost;
    // The host area starts at byte 64 of the same buffer, so prmLogon needs the logon record size
    // and not the 64-byte default. The local host string keeps its text alive for the call.
    return Oci().olog(prmLogon.Data(), prmLogon.bytes.data() + 64, Text(prmUser), -1, Text(prmPassword), -1,
                      Text(host.c_str()), -1, 0);
}

void OciTest::Open(Area& prmCursor, Area* prmLogon)
{
    Area& logon = prmLogon ? *prmLogon : logon_;
    ASSERT_EQ(Oci().oopen(prmCursor.Data(), logon.Data(), nullptr, -1, -1, nullptr, -1), 0)
        << Message(prmCursor.ReturnCode());
}

void OciTest::Run(Area& prmCursor, const std::string& prmSql)
{
    ASSERT_EQ(Oci().oparse(prmCursor.Data(), Text(prmSql.c_str()), -1, 1, 2), 0) << prmSql;
    ASSERT_EQ(Oci().oexec(prmCursor.Data()), 0) << prmSql << ": " << Message(prmCursor.ReturnCode());
}

std::string OciTest::Message(ub2 prmCode, Area* prmLogon)
{
    char buf[512];
    Oci().oerhms((prmLogon ? *prmLogon : logon_).Data(), static_cast<sb2>(prmCode),
                 reinterpret_cast<text*>(buf), sizeof buf);
    return buf;
}

std::int32_t OciTest::QueryInt(const std::string& prmSql)
{
    Area cursor;
    Open(cursor);
    // Stays the answer when the fetch stores nothing.
    std::int32_t value = -999;
    sb2 indicator = 0;
    Run(cursor, prmSql);
    // The column is defined before ofen, which writes through the addresses given here.
    EXPECT_EQ(Oci().odefin(cursor.Data(), 1, reinterpret_cast<ub1*>(&value), 4, kTypeInteger, -1, &indicator,
                           nullptr, -1, -1, nullptr, nullptr),
              0);
    EXPECT_EQ(Oci().ofen(cursor.Data(), 1), 0) << Message(cursor.ReturnCode());
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
    return value;
}

} // namespace wqocitest
