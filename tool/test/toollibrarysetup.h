// The library as the tool's tests use it in their own process, to build and read the databases the
// tool runs on: the message catalogue of the built tool, and the driver manager held loaded.
#pragma once

#include <cstdlib>

#include "messagelib.h"
#include "wqcorestring.h"
#include "wqplatform.h"

namespace tooltest
{
// For a suite's set-up. The driver manager's ini library is held, as the library tests hold it, so
// that its cache stays reachable.
inline void InitLibraryForTests()
{
    (void)WQLoadLibrary("libodbcinst.so.2");
    ::setenv("MSGLIBINI", WQ_TOOL_DIR "/MsgFile.ini", 1);
    (void)InitMessageLib(WQString("ENU"), WQString());
}
} // namespace tooltest
