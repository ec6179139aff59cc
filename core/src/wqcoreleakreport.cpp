// The leak report: the hooks that turn the memory pool's listing of unreleased blocks into lines of
// the WQDUMPLEAKS file instead of console output, and the message box that says where to look.
#include "wqcoreleakreport.h"

#include "wqcorememorypool.h"
#include "wqnofaulttranslation.h"
#include "wqplatform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Plain data, never destroyed: the listing runs after every static destructor.
struct LeakReportState
{
    bool installed;
    WQLeakReportHookFunction previousReportHookP;
    WQAllocationHookFunction previousAllocationHookP;
    bool dumpRead;
    const char* dumpFileP; // WQDUMPLEAKS
    bool environmentRead;
    bool developerEnvironment; // WQDEVENV
    bool daemon;               // WQDAEMON
    bool listing;
    bool blockHeaderWritten;
    int dumpFd;
};
LeakReportState gblLeakReport = {false, nullptr, nullptr, false, nullptr, false,
                                 false, false,   false,   false, -1};

// Lets every allocation and release proceed: a place where a debugger can stop at a given block.
bool LeakAllocationHook(bool, std::uint32_t, std::size_t)
{
    return true;
}

bool StartsWith(const char* prmTextP, const char* prmPrefixP)
{
    return std::strncmp(prmTextP, prmPrefixP, std::strlen(prmPrefixP)) == 0;
}

void WriteDump(const char* prmTextP)
{
    if (gblLeakReport.dumpFd >= 0)
    {
        WQWriteAll(gblLeakReport.dumpFd, prmTextP, std::strlen(prmTextP));
    }
}

// The dump file, emptied first, created with permission bits 0644; a symbolic link is not followed.
void OpenDump()
{
    gblLeakReport.dumpFd =
        ::open(gblLeakReport.dumpFileP, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (gblLeakReport.dumpFd < 0)
    {
        char line[512];
        std::snprintf(line, sizeof(line), "Cannot write the leak listing to %.300s: %s\n",
                      gblLeakReport.dumpFileP, std::strerror(errno));
        WQWriteAll(STDERR_FILENO, line, std::strlen(line));
    }
}

void CloseDump()
{
    if (gblLeakReport.dumpFd >= 0)
    {
        (void)::close(gblLeakReport.dumpFd);
    }
    gblLeakReport.dumpFd = -1;
}

void StartListing()
{
    gblLeakReport.listing = true;
    const char* captionP = "Memory leaks detected!";
    char text[512];
    if (gblLeakReport.dumpFileP != nullptr)
    {
        OpenDump();
        std::snprintf(text, sizeof(text), "Look in file: %.400s for more information.",
                      gblLeakReport.dumpFileP);
    }
    else
    {
        std::snprintf(text, sizeof(text), "Export WQDUMPLEAKS to a complete filename to get more info.");
    }
    if (gblLeakReport.developerEnvironment && !gblLeakReport.daemon)
    {
        (void)WQMessageBox(text, captionP, WQBoxButtons::Ok);
    }
}

// Installed at static initialisation as well as by the pool when it starts its record.
struct LeakReportInstaller
{
    LeakReportInstaller() { InstallLeakReport(); }
} gblLeakReportInstaller;
} // namespace

void InstallLeakReport()
{
    if (gblLeakReport.installed)
    {
        return;
    }
    gblLeakReport.previousReportHookP = WQSetLeakReportHook(LeakReportHook);
    if (std::getenv("WQDUMPLEAKS") != nullptr)
    {
        gblLeakReport.previousAllocationHookP = WQSetAllocationHook(LeakAllocationHook);
    }
    gblLeakReport.installed = true;
}

void UninstallLeakReport()
{
    if (!gblLeakReport.installed)
    {
        return;
    }
    (void)WQSetLeakReportHook(gblLeakReport.previousReportHookP);
    if (std::getenv("WQDUMPLEAKS") != nullptr)
    {
        (void)WQSetAllocationHook(gblLeakReport.previousAllocationHookP);
    }
    gblLeakReport.installed = false;
}

bool LeakReportHook(int prmReportType, const char* prmMessageP, int* prmReturnValueP)
{
    WQNoFaultTranslation region;
    if (prmReturnValueP != nullptr)
    {
        *prmReturnValueP = 0;
    }
    if (prmReportType != WQ_REPORT_WARN || prmMessageP == nullptr)
    {
        return true;
    }
    if (!gblLeakReport.dumpRead)
    {
        gblLeakReport.dumpFileP = std::getenv("WQDUMPLEAKS");
        gblLeakReport.dumpRead = true;
    }
    if (gblLeakReport.listing)
    {
        if (StartsWith(prmMessageP, "Object dump complete."))
        {
            gblLeakReport.listing = false;
            CloseDump();
        }
        else if (gblLeakReport.dumpFileP != nullptr)
        {
            if (StartsWith(prmMessageP, "{"))
            {
                WriteDump("Memory leak for block: ");
                WriteDump(prmMessageP);
                WriteDump(" ");
                gblLeakReport.blockHeaderWritten = true;
            }
            else if (gblLeakReport.blockHeaderWritten)
            {
                WriteDump(prmMessageP);
                gblLeakReport.blockHeaderWritten = false;
            }
        }
        return true;
    }
    if (!gblLeakReport.environmentRead)
    {
        gblLeakReport.developerEnvironment = std::getenv("WQDEVENV") != nullptr;
        gblLeakReport.daemon = std::getenv("WQDAEMON") != nullptr;
        gblLeakReport.environmentRead = true;
    }
    if (StartsWith(prmMessageP, "Detected memory leaks!"))
    {
        StartListing();
    }
    return true;
}
