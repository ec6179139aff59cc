#include "programrun.h"

#include <strings.h>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "messagelib.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "wqcoredebug.h"

namespace
{
// The value of the key in the argument, found in any case as the parser finds it; null when absent.
char* FindKeyValue(char* prmArgumentP, const char* prmKeyP)
{
    const size_t keyLength = strlen(prmKeyP);
    for (char* p = prmArgumentP; *p != '\0'; ++p)
    {
        if (strncasecmp(p, prmKeyP, keyLength) == 0)
            return p + keyLength;
    }
    return nullptr;
}

void Overwrite(char* prmBeginP, const char* prmEndP)
{
    for (char* p = prmBeginP; p != prmEndP && *p != '\0'; ++p)
        *p = '*';
}
} // namespace

void HidePasswordArguments(int prmArgc, char** prmArgv)
{
    for (int i = 1; i < prmArgc; ++i)
    {
        char* argumentP = prmArgv[i];
        if (argumentP == nullptr)
            continue;
        if (char* passwordP = FindKeyValue(argumentP, "psw:"))
            Overwrite(passwordP, nullptr);
        // A user value name/password@host carries a password after its slash.
        if (char* userP = FindKeyValue(argumentP, "user:"))
        {
            if (char* slashP = strchr(userP, '/'))
                Overwrite(slashP + 1, strchr(slashP, '@'));
        }
    }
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
    std::cerr << "enableconstraints: "
              << (prmTextP != nullptr && *prmTextP != '\0' ? prmTextP : "unexpected error") << std::endl;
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

// Releases the message library's default instance on every way out of the run.
struct MessageLibRelease
{
    ~MessageLibRelease() { ReleaseMessageLib(); }
};

int Run(int prmArgc, const char* const* prmArgv)
{
    MessageLibRelease release;
    (void)InitMessageLib(WQString("ENU"), WQString(""));
    // Deleting the connection (its destructor absorbs and shows a failed log-off) comes before the
    // release of the message library.
    std::unique_ptr<DatabaseConnection> connectionP(new DatabaseConnection(true, 0, false));

    // The statement outlives the connection: with no default connection left, its destruction only
    // frees its own memory.
    std::optional<SQLStatement> statement;
    int status = TOOL_OPERATION_RAN;
    try
    {
        connectionP->ConnectFromArguments(prmArgc, prmArgv);
        statement.emplace(connectionP.get());
    }
    catch (const SQLException& e)
    {
        ReportConnectFailure(e);
        status = TOOL_CONNECT_FAILED;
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

    connectionP.reset();
    return status;
}
} // namespace

int RunReportingFailures(const std::function<int()>& prmRun)
{
    try
    {
        return prmRun();
    }
    catch (const SQLException& e)
    {
        ReportUnexpectedFailure(e.GetText());
    }
    catch (const WQException& e)
    {
        ReportUnexpectedFailure(e.what());
    }
    catch (const std::bad_alloc&)
    {
        ReportUnexpectedFailure("out of memory");
    }
    catch (const std::exception& e)
    {
        ReportUnexpectedFailure(e.what());
    }
    catch (...)
    {
        ReportUnexpectedFailure(nullptr);
    }
    return TOOL_UNEXPECTED_ERROR;
}

int RunEnableConstraints(int prmArgc, char** prmArgv)
{
    // The run reads a copy of the arguments; the process's own are hidden at once.
    const std::vector<std::string> arguments(prmArgv, prmArgv + prmArgc);
    HidePasswordArguments(prmArgc, prmArgv);
    std::vector<const char*> argumentsV;
    for (const std::string& argument : arguments)
        argumentsV.push_back(argument.c_str());
    return RunReportingFailures([&argumentsV]()
                                { return Run(static_cast<int>(argumentsV.size()), argumentsV.data()); });
}
