// Loading the Oracle call interface at run time: the library file chosen by SCHEDORAVERSION, the
// entry points looked up by name, and the release of the library when the process ends.
#include <cstdlib>
#include <cstring>

#include "messagelib.h"
#include "sqlcataloguenumbers.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"
#include "wqplatform.h"

namespace
{
// Linux names of the two client libraries: liboci.so for "OCI.DLL", libociw32.so for "OCIW32.DLL".
constexpr const char* ORACLE_LIBRARY_8 = "liboci.so";
constexpr const char* ORACLE_LIBRARY_DEFAULT = "libociw32.so";

constexpr const char* ENTRY_NAMES[ORACLE_ENTRY_COUNT] = {
    "olog",  "ologof", "ocon",    "ocom", "ocof",   "orol",   "oerhms", "oopen",  "oclose", "oparse",
    "oexec", "obndrn", "obindps", "ocan", "ogetpi", "osetpi", "ofen",   "odefin", "oexn"};

void* gblOracleLibraryP = nullptr;
void* gblOracleEntriesV[ORACLE_ENTRY_COUNT] = {};
bool gblOracleComplete = false;
// The optional break call, looked up with the others but never required.
OracleBreakFunction gblOracleBreakP = nullptr;

// Frees the library when the process ends.
struct OracleLibraryRelease
{
    ~OracleLibraryRelease()
    {
        if (gblOracleLibraryP != nullptr)
        {
            WQFreeLibrary(gblOracleLibraryP);
            gblOracleLibraryP = nullptr;
            gblOracleComplete = false;
            gblOracleBreakP = nullptr;
        }
    }
} gblOracleLibraryRelease;

// The table of entry points seen as the typed record (one pointer per entry, in lookup order).
OracleCalls gblOracleCalls = {};

void PublishEntries()
{
    static_assert(sizeof(gblOracleCalls) == sizeof(gblOracleEntriesV), "same layout");
    std::memcpy(&gblOracleCalls, gblOracleEntriesV, sizeof(gblOracleCalls));
}
} // namespace

const char* OracleLibraryFileName(const char* prmVersionP)
{
    return prmVersionP != nullptr && std::strcmp(prmVersionP, "8") == 0 ? ORACLE_LIBRARY_8
                                                                        : ORACLE_LIBRARY_DEFAULT;
}

const OracleCalls& Oci()
{
    if (!gblOracleComplete)
    {
        throw SQLException("the Oracle client library is not loaded", nullptr, 0, WQString());
    }
    return gblOracleCalls;
}

bool DatabaseConnection::OracleLoadLibrary()
{
    WQString errorText;
    if (gblOracleLibraryP == nullptr)
    {
        const char* versionP = std::getenv("SCHEDORAVERSION");
        const char* fileP = OracleLibraryFileName(versionP);
        gblOracleLibraryP = WQLoadLibrary(fileP);
        if (gblOracleLibraryP == nullptr)
        {
            // The catalogue's line, then what was looked for, why it failed and where it was looked.
            const char* pathP = std::getenv("LD_LIBRARY_PATH");
            errorText = CatalogueText(SQL_MSG_ORACLE_LIBRARY_NOT_LOADED) + " : " +
                        (versionP != nullptr ? versionP : "") + "\nthe client library " + fileP +
                        " could not be loaded: " + WQLoadLibraryError() + "; LD_LIBRARY_PATH " +
                        (pathP != nullptr ? WQString("is ") + pathP : WQString("is not set"));
        }
    }
    if (gblOracleLibraryP != nullptr)
    {
        // Looked up on every call; the first missing entry point stops the lookups.
        gblOracleComplete = false;
        std::size_t found = 0;
        for (; found < ORACLE_ENTRY_COUNT; ++found)
        {
            void* entryP = WQGetProcAddress(gblOracleLibraryP, ENTRY_NAMES[found]);
            if (entryP == nullptr)
            {
                errorText = CatalogueText(SQL_MSG_ORACLE_ENTRY_MISSING) + " : " + ENTRY_NAMES[found];
                break;
            }
            gblOracleEntriesV[found] = entryP;
        }
        PublishEntries();
        gblOracleBreakP =
            reinterpret_cast<OracleBreakFunction>(WQGetProcAddress(gblOracleLibraryP, "obreak"));
        gblOracleComplete = found == ORACLE_ENTRY_COUNT;
    }
    if (!errorText.empty())
    {
        throw SQLException(errorText.c_str(), nullptr, 0, WQString());
    }
    return true;
}

OracleBreakFunction OracleBreakCall()
{
    return gblOracleComplete ? gblOracleBreakP : nullptr;
}

bool DatabaseConnection::OracleUnloadLibrary()
{
    // The library stays loaded until the process ends.
    return true;
}

bool DatabaseConnection::OracleBackendReady()
{
    return gblOracleComplete;
}
