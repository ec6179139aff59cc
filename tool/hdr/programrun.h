// The tool's run: set-up, the maintenance operation and tear-down.
#pragma once

#include <functional>

// Exit statuses of the tool.
enum ToolExitStatus
{
    TOOL_OPERATION_RAN = 0,          // the operation ran, whatever its outcome
    TOOL_CONNECT_FAILED = 1,         // connecting or opening the statement failed, or no password was read
    TOOL_UNEXPECTED_ERROR = 2,       // an error of another kind ended the run
    TOOL_COMMIT_FAILED = 3,          // the operation ran but committing its work failed
    TOOL_STRICT_NOT_ALL_ENABLED = 4, // --strict: a constraint stayed disabled or the operation failed
    TOOL_USAGE = 64,                 // an unknown option; nothing was done
    TOOL_INTERRUPTED = 130,          // SIGINT stopped the run after the statement in progress
    TOOL_TERMINATED = 143            // SIGTERM did
};

// Overwrites the value of every "psw:" key on the command line, and the password of a "user:" value
// of the form name/password@host, so that the process list no longer shows a password.
void HidePasswordArguments(int prmArgc, char** prmArgv);

// Runs prmRun; an exception that leaves it is reported on standard error and answers
// TOOL_UNEXPECTED_ERROR.
int RunReportingFailures(const std::function<int()>& prmRun);

// The whole run of the tool; answers the exit status.
int RunEnableConstraints(int prmArgc, char** prmArgv);
