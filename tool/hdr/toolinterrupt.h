// SIGINT and SIGTERM during a run: the first one is remembered, so that the run stops after the
// statement in progress; a second one, of either kind, ends the process at once.
#pragma once

// Installs the handlers; the tool does so first of all, so that a signal at any time later is
// reported. Interrupted system calls restart, so that the statement in progress ends as it would
// have.
void InstallInterruptHandlers();

// The first signal received (SIGINT or SIGTERM), 0 when none.
int InterruptSignal();

// A descriptor that becomes readable when the first signal comes (the handler writes to a pipe), for
// a thread that acts on it; -1 before the handlers are installed.
int InterruptWakeDescriptor();
