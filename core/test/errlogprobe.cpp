// Uses the error log as an application does, in a process of its own: errlogprobe CASE DIRECTORY.
// The tests choose the environment (WQOUTPUT, WQDAEMON, WQDEVENV...) and read what the process
// wrote to its log files, standard output and standard error.
#include "wqcoredebug.h"
#include "wqcoredebuglog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Made in production, where it raises, and in an unattended developer run, where it goes on.
void Report()
{
    try
    {
        (void)WQReportError("probe.cpp", 42, "probe report", false);
    }
    catch (const WQException&)
    {
    }
}

// With WQTEST_LATE_REPORT set: a report made after every static destructor has run, the error log's
// last deregistration among them.
void LateReport()
{
    Report();
    std::fprintf(stderr, "late report made\n");
}

__attribute__((constructor(101))) void RegisterLateReport()
{
    if (std::getenv("WQTEST_LATE_REPORT") != nullptr)
    {
        (void)std::atexit(LateReport);
    }
}
} // namespace

int main(int prmArgc, char** prmArgv)
{
    if (prmArgc != 3)
    {
        return 64;
    }
    const std::string scenario = prmArgv[1];
    const std::string directory = prmArgv[2];
    WQErrorLogBuf& buf = GetErrorLogBuf();

    if (scenario == "report")
    {
        // One report into the default output.
        InitErrorLog(directory.c_str(), "err.log");
        Report();
    }
    else if (scenario == "nolog")
    {
        // The log is never enabled: nothing may be written anywhere.
        Report();
        GetErrorStream() << "written to the error stream" << std::endl;
        buf.SetOutput(WQOUTPUT_LOG_FILE | WQOUTPUT_CONSOLE, std::ios::app, "err.log");
        GetErrorStream() << "written again" << std::endl;
    }
    else if (scenario == "switch")
    {
        // Run with WQOUTPUT=LD.
        InitErrorLog(directory.c_str(), "a.log");
        GetErrorStream() << "one" << std::endl;
        buf.SetOutput(buf.GetMode(), std::ios::app, "x.log");
        GetErrorStream() << "two" << std::endl;
        buf.SetOutput(WQOUTPUT_LOG_FILE, std::ios::app, "b.log");
        GetErrorStream() << "three" << std::endl;
        buf.SetOutput(WQOUTPUT_REOPEN, std::ios::app, "c.log");
        GetErrorStream() << "four" << std::endl;
    }
    else if (scenario == "savemode")
    {
        // Run with WQOUTPUT=L: the console for a while, then the kept targets again.
        InitErrorLog(directory.c_str(), "a.log");
        GetErrorStream() << "one" << std::endl;
        buf.SaveMode(true);
        buf.SetOutput(WQOUTPUT_CONSOLE, std::ios::app, nullptr);
        GetErrorStream() << "two" << std::endl;
        buf.SaveMode(false);
        GetErrorStream() << "three" << std::endl;
    }
    else if (scenario == "explicit")
    {
        // The targets chosen before the first output stay chosen.
        InitErrorLog(directory.c_str(), "err.log");
        buf.SetOutput(WQOUTPUT_CONSOLE, std::ios::app, nullptr);
        Report();
        GetErrorStream() << "after the report" << std::endl;
    }
    else if (scenario == "baddir")
    {
        InitErrorLog((directory + "/missing").c_str(), "err.log");
        Report();
    }
    else if (scenario == "devfull" || scenario == "count")
    {
        if (scenario == "devfull")
        {
            // Every write of the log file fails.
            InitErrorLog("/dev", "full");
            Report();
        }
        std::printf("assertions=%d\n", static_cast<int>(WQGetAssertionCount()));
    }
    else
    {
        return 64;
    }
    return 0;
}
