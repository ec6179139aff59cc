// The tool's run: set-up, the maintenance operation and tear-down.
#pragma once

// Exit statuses of the tool.
enum ToolExitStatus
{
    TOOL_OPERATION_RAN = 0,    // the operation ran, whatever its outcome
    TOOL_CONNECT_FAILED = 1,   // connecting or opening the statement raised a database error
    TOOL_UNEXPECTED_ERROR = 2, // an error of another kind ended the run
    TOOL_COMMIT_FAILED = 3     // the operation ran but committing its work failed
};

// Overwrites the value of every "psw:" key on the command line, so that the process list no longer
// shows the password once the arguments have been read.
void HidePasswordArguments(int prmArgc, char** prmArgv);

// The whole run of the tool; answers the exit status.
int RunEnableConstraints(int prmArgc, char** prmArgv);
