// The library files as the loader finds them: every entry point exported, and nothing else of ours.
#include "ocitestsupport.h"

#include "wqstandin.h"

#include <dlfcn.h>

#include <filesystem>

namespace wqocitest
{
namespace
{

// Both export tests walk this list, so an entry point that is added to the library but not here
// goes unchecked.
const char* const kEntryPoints[] = {"olog",   "ologof", "ocon",   "ocom",   "ocof",   "orol",    "oerhms",
                                    "oopen",  "oclose", "oparse", "oexec",  "obndrn", "obindps", "ocan",
                                    "ogetpi", "osetpi", "ofen",   "odefin", "oexn"};

// The lookups use plain names, so they succeed only while the entry points have C linkage. The
// mangled name checked last is that of wqoci::StandardText(int) and has to follow any change of
// that signature.
TEST(OciLibraryTest, BothNamesExportEveryEntryPoint)
{
    for (const char* path : {WQOCI_LIBRARY, WQOCI8_LIBRARY})
    {
        OciLibrary library(path);
        for (const char* name : kEntryPoints)
        {
            EXPECT_NE(::dlsym(library.handle, name), nullptr) << path << ": " << name;
        }
        // The engine inside is not exported.
        EXPECT_EQ(::dlsym(library.handle, "_ZN5wqoci12StandardTextB5cxx11Ei"), nullptr) << path;
    }
}

// Two truth values are compared: for "oexn" both must be false, for every other name both must be
// true. One loop thus proves the gap and the rest of the exports.
TEST(OciLibraryTest, TheTestVariantLacksOnlyOexn)
{
    OciLibrary library(WQOCI_NOOEXN_LIBRARY);
    for (const char* name : kEntryPoints)
    {
        EXPECT_EQ(::dlsym(library.handle, name) != nullptr, std::string(name) != "oexn") << name;
    }
}

// Runs one query from logon to logoff through this library alone, against a database created for
// the test.
TEST(OciLibraryTest, TheVersionEightNameWorksOnItsOwn)
{
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/wqocilib.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/ora.db";
    wqstandin::CreateDatabase(path, wqstandin::Product::Oracle);
    OciLibrary library(WQOCI8_LIBRARY);
    Area logon(kLogonRecordSize);
    ASSERT_EQ(library.olog(logon.Data(), logon.bytes.data() + 64, Text("scott"), -1, Text("tiger"), -1,
                           Text(path.c_str()), -1, 0),
              0);
    Area cursor;
    ASSERT_EQ(library.oopen(cursor.Data(), logon.Data(), nullptr, -1, -1, nullptr, -1), 0);
    ASSERT_EQ(library.oparse(cursor.Data(), Text("SELECT 1 FROM Dual"), -1, 1, 2), 0);
    std::int32_t one = 0;
    // The fetch writes through this pointer, so the variable must outlive the ofen call below.
    ASSERT_EQ(library.odefin(cursor.Data(), 1, reinterpret_cast<ub1*>(&one), 4, kTypeInteger, -1, nullptr,
                             nullptr, -1, -1, nullptr, nullptr),
              0);
    ASSERT_EQ(library.oexec(cursor.Data()), 0);
    ASSERT_EQ(library.ofen(cursor.Data(), 1), 0);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(library.oclose(cursor.Data()), 0);
    EXPECT_EQ(library.ologof(logon.Data()), 0);
    std::error_code ignored;
    // The error_code overload does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(pattern, ignored);
}

} // namespace
} // namespace wqocitest
