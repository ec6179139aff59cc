// SIGINT and SIGTERM during a run: the first one is remembered, so that the run stops after the
// statement in progress; a second one ends the process at once.
#pragma once

// Installs the handlers. Interrupted system calls restart, so that the statement in progress ends
// as it would have.
void InstallInterruptHandlers();

// The first signal received (SIGINT or SIGTERM), 0 when none.
int InterruptSignal();
