// The leak report: at the very end of the process the memory pool lists the blocks that were
// never released (when it kept their record: WQDUMPLEAKS set, or WQDEVENV set without WQDAEMON).
// The report keeps that listing off the console: with WQDUMPLEAKS naming a file, the file receives
// one "Memory leak for block: " line per block, with a copy of its first bytes on the next line; in
// a developer environment that is not unattended, a message box says where to look.
#pragma once

// Installs LeakReportHook as the pool's leak report hook; only the first call acts.
void InstallLeakReport();
// Puts the previous hooks back.
void UninstallLeakReport();
// Handles one message of the leak listing; always answers true with *prmReturnValueP = 0: the
// message counts as handled.
bool LeakReportHook(int prmReportType, const char* prmMessageP, int* prmReturnValueP);
