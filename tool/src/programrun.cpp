#include "programrun.h"

#include <strings.h>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "connectionsettings.h"
#include "databaseconnection.h"
#include "messagelib.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "wqcoredebug.h"

void HidePasswordArguments(int prmArgc, char** prmArgv)
{
    static const char key[] = "psw:";
    const size_t keyLength = sizeof key - 1;
    for (int i = 1; i < prmArgc; ++i)
    {
        char* argumentP = prmArgv[i];
        if (argumentP == nullptr)
            continue;
        // The key is found in any case, like the parser finds it.
        for (char* p = argumentP; *p != '\0'; ++p)
        {
            if (strncasecmp(p, key, keyLength) == 0)
            {
                for (char* q = p + keyLength; *q != '\0'; ++q)
                    *q = '*';
                break;
            }
        }
    }
}

void DatabaseConnection::ConnectFromArguments(int prmArgc, char** prmArgv)
{
    const ConnectionSettings settings = ParseConnectionArguments(prmArgc, prmArgv);
    HidePasswordArguments(prmArgc, prmArgv);

    if (settings.backendChoice != BackendChoice::Unchanged)
    {
        const std::int32_t backend = static_cast<std::int32_t>(settings.backendChoice);
        SetBackendIndex(backend);
        if (GetSeqConnection() != nullptr)
            GetSeqConnection()->SetBackendIndex(backend);
    }
    Connect(settings.userName.c_str(), settings.password.c_str(), settings.dataSource.c_str(),
            settings.database.c_str());
}

namespace
{
void ReportConnectFailure(const SQLException& prmError)
{
    std::cout.flush();
    std::cerr << prmError.GetText() << std::endl;
}

// An error of another kind than a database error (a failed assertion, say) ends the run with its own
// status; it is reported on standard error so that standard output keeps only the run's own texts.
void ReportUnexpectedFailure(const char* prmTextP)
{
    std::cout.flush();
    std::cerr << "enableconstraints: " << (prmTextP != nullptr ? prmTextP : "unexpected error") << std::endl;
}

// The operation answered false: say so, and where the failed statements can be read.
void ReportConstraintsLeftDisabled()
{
    std::cout.flush();
    std::cerr << "enableconstraints: not every constraint could be enabled; ";
    if (SQLException::TraceEnabled())
        std::cerr << "the statements that failed are traced in " << SQLException::TracePath();
    else
        std::cerr << "to see which statements failed, run again with QUILLDBG=1: they are then traced in "
                     "QuillDBG.txt, in the directory that SCHEDULERLOGFILES names or else the current "
                     "directory";
    std::cerr << std::endl;
}

// The operations never commit; the run does, so that every statement that succeeded lasts after the
// tool has logged off (logging off rolls back what is still open). Answers false, after reporting on
// standard error, when the commit failed.
bool CommitTheRun(DatabaseConnection& prmConnection)
{
    if (prmConnection.IsUsingAutoCommit())
        return true;
    std::string reason;
    try
    {
        // The call interface backend answers a failed commit with false and no text.
        if (prmConnection.Commit())
            return true;
    }
    catch (const SQLException& e)
    {
        reason = e.GetMessage();
    }
    std::cout.flush();
    std::cerr << "enableconstraints: the commit failed";
    if (!reason.empty())
        std::cerr << ": " << reason;
    // Oracle commits each constraint statement by itself; elsewhere the whole run is undone.
    if (prmConnection.GetProductName() == "ORACLE")
        std::cerr << "; the constraint statements commit by themselves, those that succeeded were kept";
    else
        std::cerr << "; nothing of this run was kept";
    std::cerr << std::endl;
    return false;
}
} // namespace

int RunEnableConstraints(int prmArgc, char** prmArgv)
{
    (void)InitMessageLib(WQString("ENU"), WQString(""));
    DatabaseConnection* connectionP = new DatabaseConnection(true, 0, false);

    // The statement outlives the connection: with no default connection left, its destruction only
    // frees its own memory.
    std::optional<SQLStatement> statement;
    int status = TOOL_OPERATION_RAN;
    try
    {
        connectionP->ConnectFromArguments(prmArgc, prmArgv);
        statement.emplace(connectionP);
    }
    catch (const SQLException& e)
    {
        ReportConnectFailure(e);
        status = TOOL_CONNECT_FAILED;
    }
    catch (const WQException& e)
    {
        ReportUnexpectedFailure(e.what());
        status = TOOL_UNEXPECTED_ERROR;
    }

    if (statement)
    {
        try
        {
            if (!statement->EnableAllConstraints())
                ReportConstraintsLeftDisabled();
        }
        catch (const SQLException& e)
        {
            // The one report of a failed operation: its full text, no line end.
            std::cout << e.GetText();
            std::cout.flush();
        }
        catch (const WQException& e)
        {
            ReportUnexpectedFailure(e.what());
            status = TOOL_UNEXPECTED_ERROR;
        }
        if (!CommitTheRun(*connectionP))
            status = TOOL_COMMIT_FAILED;
    }

    delete connectionP; // its destructor absorbs (and shows) a failed log-off
    ReleaseMessageLib();
    return status;
}
