// The tool's run: options and connection arguments, the password, the operation with its reports,
// the commit and the exit status.
#include "programrun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connectionsettings.h"
#include "databaseconnection.h"
#include "messagelib.h"
#include "sqlexception.h"
#include "sqlproductnames.h"
#include "sqlproductoperations.h"
#include "passwordprompt.h"
#include "sqlschemaobserver.h"
#include "sqlstatement.h"
#include "stepreport.h"
#include "toolcancel.h"
#include "toolprogress.h"
#include "toolinterrupt.h"
#include "tooloptions.h"
#include "wqcoredebug.h"

void HidePasswordArguments(int prmArgc, char** prmArgv)
{
    for (int i = 1; i < prmArgc; ++i)
    {
        char* argumentP = prmArgv[i];
        if (argumentP == nullptr)
        {
            continue;
        }
        for (const auto& range : PasswordRanges(argumentP))
        {
            std::fill(argumentP + range.first, argumentP + range.second, '*');
        }
    }
}

namespace
{
// Writes a text on standard error, each of its lines led by the tool's name.
void WriteToolLines(const std::string& prmText)
{
    std::size_t begin = 0;
    do
    {
        const std::size_t end = prmText.find('\n', begin);
        std::cerr << "enableconstraints: " << prmText.substr(begin, end - begin) << "\n";
        begin = end == std::string::npos ? end : end + 1;
    } while (begin < prmText.size());
    std::cerr.flush();
}

// A product's text may repeat a value it was given (a data source that names a file, say): where
// that value holds a password, the text shows it as the connection messages do.
std::string WithSettingsShown(std::string prmText, const ConnectionSettings& prmSettings)
{
    const std::pair<const WQString*, const WQString*> valuesV[] = {
        {&prmSettings.dataSource, &prmSettings.shown.dataSource},
        {&prmSettings.database, &prmSettings.shown.database},
        {&prmSettings.userName, &prmSettings.shown.userName},
    };
    for (const auto& [valueP, shownP] : valuesV)
    {
        const std::string value = valueP->c_str();
        const std::string shown = shownP->c_str();
        for (std::size_t at = value.empty() || value == shown ? std::string::npos : prmText.find(value);
             at != std::string::npos; at = prmText.find(value, at + shown.size()))
        {
            prmText.replace(at, value.size(), shown);
        }
    }
    return prmText;
}

void ReportConnectFailure(const SQLException& prmError, const ConnectionSettings& prmSettings)
{
    std::cout.flush();
    WriteToolLines(WithSettingsShown(prmError.GetText(), prmSettings));
}

// An error of another kind than a database error (a failed assertion, say) ends the run with its own
// status; it is reported on standard error so that standard output keeps only the run's own texts.
void ReportUnexpectedFailure(const char* prmTextP)
{
    std::cout.flush();
    WriteToolLines(prmTextP != nullptr && *prmTextP != '\0' ? prmTextP : "unexpected error");
}

// Not every constraint is enabled: statements of the operation failed, or the catalogue read again
// after the commit shows prmStillDisabled constraints not enforced. Say so, how many stay disabled, and
// where to read which and why.
void ReportConstraintsLeftDisabled(bool prmStatementsFailed, int prmStillDisabled, bool prmVerbose)
{
    std::cout.flush();
    std::cerr << "enableconstraints: not every constraint could be enabled; ";
    const char* const stayP =
        prmStillDisabled == 1 ? " constraint stays disabled" : " constraints stay disabled";
    if (prmStatementsFailed)
    {
        std::cerr << (prmVerbose ? "the failed and skipped lines of --verbose say which statements and why"
                                 : "run again with --verbose to see which statements failed and why");
        if (prmStillDisabled > 0)
        {
            std::cerr << "; " << prmStillDisabled << stayP;
        }
    }
    else
    {
        std::cerr << prmStillDisabled << stayP << "; "
                  << (prmVerbose ? "the disabled lines of --verbose name them"
                                 : "run again with --verbose to see which");
    }
    if (SQLException::TraceWritten())
    {
        std::cerr << " (they are also traced in " << SQLException::TracePath() << ")";
    }
    std::cerr << std::endl;
}

// Oracle commits each constraint statement by itself; the other products keep them in the run's
// transaction until its commit.
bool StatementsCommitThemselves(const DatabaseConnection& prmConnection)
{
    return prmConnection.GetProductName() == SQL_PRODUCT_ORACLE;
}

// What lasts of a run whose transaction was lost, once the report has undone its open part: what the
// commits after each unit kept before, or nothing.
std::string KeptText(const StepReport& prmReport)
{
    if (prmReport.Enabled() == 0)
    {
        return "nothing of this run was kept";
    }
    return "the " + std::to_string(prmReport.Enabled()) +
           (prmReport.Enabled() == 1 ? " statement committed before was kept"
                                     : " statements committed before were kept");
}

// The operations never commit; the run does, so that every statement that succeeded lasts after the
// tool has logged off (logging off rolls back what is still open). Answers false, after reporting on
// standard error, when the commit failed; the statements of the lost transaction are then reported
// failed.
bool CommitTheRun(DatabaseConnection& prmConnection, StepReport& prmReport)
{
    if (prmConnection.IsUsingAutoCommit())
    {
        return true;
    }
    std::string reason;
    std::string code = "0";
    try
    {
        // The call interface backend answers a failed commit with false and no text.
        if (prmConnection.Commit())
        {
            return true;
        }
    }
    catch (const SQLException& e)
    {
        reason = e.GetMessage();
        code = SQLSchemaErrorCode(prmConnection, e).c_str();
    }
    // The report's lines of what was undone come first, so that they never split the line below.
    const bool selfCommitted = StatementsCommitThemselves(prmConnection);
    if (!selfCommitted)
    {
        prmReport.Undone(code, "not kept: the commit failed" + (reason.empty() ? "" : ": " + reason));
    }
    std::cout.flush();
    std::cerr << "enableconstraints: the commit failed";
    if (!reason.empty())
    {
        std::cerr << ": " << reason;
    }
    if (selfCommitted)
    {
        std::cerr << "; the constraint statements commit by themselves, those that succeeded were kept";
    }
    else
    {
        std::cerr << "; " << KeptText(prmReport);
    }
    std::cerr << std::endl;
    return false;
}

// The commits after each unit of work (unless --single-transaction): a table is locked only as long as
// its own statements, and what was done lasts even if the tool is killed later. The first commit
// that fails ends the sending: what it held is reported undone, and every later statement is held
// back.
struct UnitCommits
{
    bool failed = false;
    std::string reason;
};

void CommitUnit(DatabaseConnection& prmConnection, StepReport& prmReport, UnitCommits& prmCommits)
{
    if (prmCommits.failed || prmConnection.IsUsingAutoCommit())
    {
        return;
    }
    std::string code = "0";
    try
    {
        if (prmConnection.Commit())
        {
            prmReport.Committed();
            return;
        }
    }
    catch (const SQLException& e)
    {
        prmCommits.reason = e.GetMessage();
        code = SQLSchemaErrorCode(prmConnection, e).c_str();
    }
    prmCommits.failed = true;
    prmReport.Undone(code, "not kept: the commit failed" +
                               (prmCommits.reason.empty() ? "" : ": " + prmCommits.reason));
    prmReport.StopSending("not sent: a commit failed");
}

// The line of a commit that failed in the middle of the run; answers false, as CommitTheRun does.
bool ReportUnitCommitFailure(const StepReport& prmReport, const UnitCommits& prmCommits)
{
    std::cout.flush();
    std::cerr << "enableconstraints: the commit failed";
    if (!prmCommits.reason.empty())
    {
        std::cerr << ": " << prmCommits.reason;
    }
    std::cerr << "; " << KeptText(prmReport);
    if (prmReport.Enabled() > 0)
    {
        std::cerr << ", and no statement was sent after it";
    }
    std::cerr << std::endl;
    return false;
}

// How the catalogue read after the commit went.
enum class Recheck
{
    Read,  // what stays disabled is in the report
    Lost,  // the connection was gone: the commit cannot have reached the server
    Unread // another failure: what stays disabled is not known
};

// The read holds nothing that must last: its transaction is ended at once, so that logging off finds
// none open.
void EndTheRead(DatabaseConnection& prmConnection)
{
    try
    {
        (void)prmConnection.Rollback();
    }
    catch (const SQLException&)
    {
        // Absorbed: nothing was changed, and logging off rolls back anyway.
    }
}

// Reads the catalogue again after the commit and puts what stays disabled into the report. This
// reads the product's own state, not the operation's answers, and on a dead connection it fails:
// a driver may answer the commit of a lost session with success (the PostgreSQL driver does), so a
// read that finds the connection gone means that the run's transaction is gone too.
Recheck ReadWhatStaysDisabled(DatabaseConnection& prmConnection, SQLStatement& prmStatement,
                              const ToolOptions& prmOptions, StepReport& prmReport)
{
    try
    {
        prmReport.SetDisabled(prmStatement.ReadDisabledConstraints(prmOptions.validate));
        prmReport.Committed();
        EndTheRead(prmConnection);
        return Recheck::Read;
    }
    catch (const SQLException& e)
    {
        std::cout.flush();
        if (!e.IsConnectionLost())
        {
            WriteToolLines(std::string("the catalogue could not be read again to see which constraints stay "
                                       "disabled: ") +
                           e.GetMessage().c_str());
            return Recheck::Unread;
        }
        std::string text = std::string("the connection was lost: ") + e.GetMessage().c_str();
        if (StatementsCommitThemselves(prmConnection))
        {
            text += "; the constraint statements commit by themselves, those reported enabled were kept";
            prmReport.Committed();
        }
        else
        {
            prmReport.Undone(SQLSchemaErrorCode(prmConnection, e).c_str(),
                             "not kept: the connection was lost before the commit");
            // What an earlier commit of the run made last stays; the rest went with the session.
            text += "; the last commit did not reach the server, " + KeptText(prmReport);
        }
        WriteToolLines(text);
        return Recheck::Lost;
    }
}

// The operation does not serve the connection's product (behind ODBC): say which product it is.
void ReportUnservedProduct(const DatabaseConnection& prmConnection, bool prmListing)
{
    std::cout.flush();
    if (!prmListing)
    {
        std::cerr << "enableconstraints: not every constraint could be enabled; ";
    }
    else
    {
        std::cerr << "enableconstraints: ";
    }
    std::cerr << "the operation does not serve the product " << prmConnection.GetProductName()
              << " behind ODBC (only Microsoft SQL Server, Informix and PostgreSQL), so nothing was "
              << (prmListing ? "listed" : "changed") << std::endl;
}

// The exit status of a run that a signal stopped.
int InterruptedStatus(int prmSignal)
{
    return prmSignal == SIGTERM ? TOOL_TERMINATED : TOOL_INTERRUPTED;
}

// How far an interrupted run got, on standard error.
void ReportInterruption(int prmSignal, const StepReport& prmReport, bool prmCommitted)
{
    std::cout.flush();
    std::cerr << "enableconstraints: interrupted by " << (prmSignal == SIGTERM ? "SIGTERM" : "SIGINT");
    if (prmReport.Statements() == 0)
    {
        std::cerr << " before any statement was sent";
    }
    else
    {
        // A statement cancelled while it ran was sent, and did nothing.
        const int cancelled = prmReport.Cancelled();
        std::cerr << " after " << prmReport.Enabled() + prmReport.Failed() + cancelled << " of "
                  << prmReport.Statements() << " statements (" << prmReport.Enabled() << " enabled, "
                  << prmReport.Failed() << " failed, ";
        if (cancelled > 0)
        {
            std::cerr << cancelled << " cancelled, ";
        }
        std::cerr << prmReport.Skipped() - cancelled << " not sent)";
    }
    if (prmReport.Enabled() > 0)
    {
        std::cerr << (prmCommitted ? "; the constraints enabled were kept" : "; nothing could be kept");
    }
    std::cerr << std::endl;
}

// What the operation answered: whether every constraint was enabled, whether it raised a database
// error, and the exit status so far.
struct OperationOutcome
{
    bool allEnabled = false;
    bool raised = false;
    int status = TOOL_OPERATION_RAN;
};

// Runs the operation under the report's observation, unless a signal came while connecting (then
// nothing is sent).
OperationOutcome SendOperation(SQLStatement& prmStatement, const ToolOptions& prmOptions,
                               StepReport& prmReport)
{
    OperationOutcome outcome;
    if (InterruptSignal() != 0)
    {
        return outcome;
    }
    SQLSchemaObserverScope watch(&prmReport);
    try
    {
        outcome.allEnabled = prmStatement.EnableAllConstraints();
    }
    catch (const SQLException& e)
    {
        outcome.raised = true;
        // The statement a signal cancelled: the interruption's report says how far the run got.
        if (InterruptSignal() != 0)
        {
            return outcome;
        }
        // The one report of a failed operation: its full text, no line end (the lines of the
        // options begin on a line of their own).
        prmReport.ClearProgress();
        std::cout << e.GetText();
        if (prmOptions.list || prmOptions.verbose)
        {
            std::cout << "\n";
        }
        std::cout.flush();
    }
    catch (const WQException& e)
    {
        ReportUnexpectedFailure(e.what());
        outcome.status = TOOL_UNEXPECTED_ERROR;
    }
    return outcome;
}

// The operation, whose statement in progress the first signal cancels; afterwards the connection
// runs statements again (the commit, the reads after the run).
OperationOutcome SendWithCancelOnSignal(DatabaseConnection& prmConnection, SQLStatement& prmStatement,
                                        const ToolOptions& prmOptions, StepReport& prmReport)
{
    OperationOutcome outcome;
    {
        InterruptCanceller canceller([&prmConnection]() { prmConnection.RequestCancel(); });
        outcome = SendOperation(prmStatement, prmOptions, prmReport);
    }
    prmConnection.WithdrawCancel();
    return outcome;
}

// The end of a --list run: nothing was sent but the catalogue reads, and nothing is committed: the
// transaction is rolled back before the log-off (which commits on Oracle).
void FinishListing(DatabaseConnection& prmConnection, StepReport& prmReport, bool prmServed)
{
    try
    {
        (void)prmConnection.Rollback();
    }
    catch (const SQLException&)
    {
        // Absorbed: nothing was changed, and logging off ends the transaction anyway.
    }
    prmReport.Write(std::cout);
    if (!prmServed)
    {
        ReportUnservedProduct(prmConnection, true);
    }
}

// The operation on the connected statement, its reports and the commit; answers the exit status.
int RunOperation(DatabaseConnection& prmConnection, SQLStatement& prmStatement, const ToolOptions& prmOptions)
{
    StepReport report(prmOptions.list ? StepReport::Mode::List : StepReport::Mode::Run,
                      prmOptions.list || prmOptions.verbose, prmOptions.validate,
                      []() { return InterruptSignal() != 0; });
    report.SetKeepGoing(prmOptions.keepGoing);
    // Oracle's statements commit by themselves; elsewhere the run commits after each unit of work.
    UnitCommits unitCommits;
    if (!prmOptions.list && StatementsCommitThemselves(prmConnection))
    {
        report.SetUnitDone([&]() { report.Committed(); });
    }
    else if (!prmOptions.list && !prmOptions.singleTransaction)
    {
        report.SetUnitDone([&]() { CommitUnit(prmConnection, report, unitCommits); });
    }
    // --verbose: each line as soon as it is final; on a terminal, the progress line meanwhile.
    if (!prmOptions.list && prmOptions.verbose)
    {
        report.SetLive(&std::cout);
    }
    ProgressLine progress(!prmOptions.list && ProgressLine::StandardErrorIsATerminal());
    report.SetProgress(&progress);
    OperationOutcome outcome = SendWithCancelOnSignal(prmConnection, prmStatement, prmOptions, report);
    report.SetProgress(nullptr);
    progress.Clear();
    const bool served = SQLConstraintOperationsServe(prmConnection);
    if (prmOptions.list)
    {
        FinishListing(prmConnection, report, served);
        return outcome.status;
    }

    const int signal = InterruptSignal();
    const bool committed = unitCommits.failed ? ReportUnitCommitFailure(report, unitCommits)
                                              : CommitTheRun(prmConnection, report);
    if (!committed)
    {
        outcome.status = TOOL_COMMIT_FAILED;
    }
    // After a signal the run ends as soon as it can; a product the operation does not serve was not
    // changed.
    Recheck recheck = Recheck::Unread;
    if (committed && signal == 0 && served && outcome.status == TOOL_OPERATION_RAN)
    {
        recheck = ReadWhatStaysDisabled(prmConnection, prmStatement, prmOptions, report);
        if (recheck == Recheck::Lost)
        {
            outcome.status = TOOL_COMMIT_FAILED;
        }
    }
    if (prmOptions.verbose)
    {
        report.Write(std::cout);
    }
    // A signal that came during the commit or the catalogue read still ends the run as interrupted.
    if (const int stoppedBy = InterruptSignal(); stoppedBy != 0)
    {
        ReportInterruption(stoppedBy, report, committed);
        return InterruptedStatus(stoppedBy);
    }
    if (outcome.status != TOOL_OPERATION_RAN)
    {
        return outcome.status;
    }
    if (!served)
    {
        ReportUnservedProduct(prmConnection, false);
    }
    else if ((!outcome.allEnabled && !outcome.raised) || report.Disabled() > 0)
    {
        ReportConstraintsLeftDisabled(!outcome.allEnabled && !outcome.raised, report.Disabled(),
                                      prmOptions.verbose);
    }
    if (prmOptions.strict &&
        (outcome.raised || !outcome.allEnabled || report.Disabled() > 0 || recheck != Recheck::Read))
    {
        outcome.status = TOOL_STRICT_NOT_ALL_ENABLED;
    }
    return outcome.status;
}

// A log-on that failed once its time was up: the server did not answer, and the user is told which
// limit ended the wait.
void ReportConnectTimeOut(const SQLSessionLimits& prmLimits, std::chrono::steady_clock::duration prmTook)
{
    const int seconds = prmLimits.connectTimeoutSeconds;
    if (seconds > 0 && prmTook >= std::chrono::seconds(seconds) - std::chrono::milliseconds(200))
    {
        std::cerr << "enableconstraints: the server did not answer within " << seconds
                  << (seconds == 1 ? " second" : " seconds") << " (--connect-timeout)" << std::endl;
    }
}

// A trace that QUILLDBG asked for and that could not be opened or written, said once at the end.
void ReportTraceFailure()
{
    const WQString& failure = SQLException::TraceFailure();
    if (!failure.empty())
    {
        std::cout.flush();
        std::cerr << "enableconstraints: the trace of the failed statements is missing or incomplete: "
                  << failure << std::endl;
    }
}

// A message file that cannot be a whole catalogue (empty, cut short, without messages) would have
// every message of the run replaced by the fallback text: the run ends before it begins.
bool ReportDamagedMessageFile()
{
    MessageLib* libraryP = GetDefaultMessageLib();
    if (libraryP == nullptr || libraryP->GetFileDamage().empty())
    {
        return false;
    }
    std::cout.flush();
    std::cerr << "enableconstraints: the message file " << libraryP->GetMessageFileName()
              << " is damaged: " << libraryP->GetFileDamage() << std::endl;
    return true;
}

// Releases the message library's default instance on every way out of the run.
struct MessageLibRelease
{
    ~MessageLibRelease() { ReleaseMessageLib(); }
};

int Run(const ConnectionSettings& prmSettings, const ToolOptions& prmOptions)
{
    MessageLibRelease release;
    (void)InitMessageLib(WQString("ENU"), WQString(""));
    if (ReportDamagedMessageFile())
    {
        return TOOL_UNEXPECTED_ERROR;
    }
    // Deleting the connection (its destructor absorbs and shows a failed log-off) comes before the
    // release of the message library.
    std::unique_ptr<DatabaseConnection> connectionP(new DatabaseConnection(true, 0, false));

    // The statement outlives the connection: with no default connection left, its destruction only
    // frees its own memory.
    std::optional<SQLStatement> statement;
    int status = TOOL_OPERATION_RAN;
    const auto connectStart = std::chrono::steady_clock::now();
    try
    {
        connectionP->ConnectWithSettings(prmSettings);
        statement.emplace(connectionP.get());
    }
    catch (const SQLException& e)
    {
        ReportConnectFailure(e, prmSettings);
        ReportConnectTimeOut(prmSettings.limits, std::chrono::steady_clock::now() - connectStart);
        status = TOOL_CONNECT_FAILED;
    }

    if (statement)
    {
        status = RunOperation(*connectionP, *statement, prmOptions);
    }
    else if (InterruptSignal() != 0)
    {
        status = InterruptedStatus(InterruptSignal());
    }

    connectionP.reset();
    ReportTraceFailure();
    return status;
}

// A database type that selects no backend keeps the default one: say so.
void WarnAboutDatabaseType(const ConnectionSettings& prmSettings)
{
    if (prmSettings.backendChoice != BackendChoice::Unchanged)
    {
        return;
    }
    std::cerr
        << "enableconstraints: warning: dbtype:" << prmSettings.shown.databaseType
        << " selects no backend (oracle, sqlserver, informix or postgresql); the default, the Oracle call "
           "interface backend, is used"
        << std::endl;
}

// No password anywhere: the user name is tried as the password, and the user is told (a user value
// name/password@host carries its own password and is not warned about).
void WarnAboutPasswordFromUserName(const ConnectionSettings& prmSettings)
{
    if (!prmSettings.passwordFromUserName || prmSettings.userName.empty() ||
        prmSettings.userName.find('/') != std::string::npos)
    {
        return;
    }
    std::cerr << "enableconstraints: warning: no password given (psw:, -W or ENABLECONSTRAINTS_PASSWORD); "
                 "the user name is tried as the password"
              << std::endl;
}

// The password from the terminal (-W) or, when the command line gives none, from the environment.
bool TakePassword(const ToolOptions& prmOptions, ConnectionSettings& prmSettings)
{
    if (prmOptions.passwordPrompt)
    {
        std::string password;
        std::string reason;
        if (!ReadPassword("Password: ", password, reason))
        {
            // An interrupted prompt is reported as an interruption.
            if (InterruptSignal() == 0)
            {
                std::cerr << "enableconstraints: " << reason << std::endl;
            }
            return false;
        }
        prmSettings.password = password.c_str();
        prmSettings.passwordFromUserName = false;
        return true;
    }
    // On the Oracle call interface a user value name/password@host gives the command line's password.
    const bool userGivesPassword =
        prmSettings.backendChoice != BackendChoice::Odbc && UserValueHoldsPassword(prmSettings.userName);
    const char* environmentP = std::getenv("ENABLECONSTRAINTS_PASSWORD");
    if (prmSettings.passwordFromUserName && !userGivesPassword && environmentP != nullptr &&
        *environmentP != '\0')
    {
        prmSettings.password = environmentP;
        prmSettings.passwordFromUserName = false;
    }
    WarnAboutPasswordFromUserName(prmSettings);
    return true;
}

int RunWithOptions(const std::vector<std::string>& prmArguments)
{
    ToolOptions options;
    std::string refused;
    if (!ParseToolOptions(prmArguments, options, refused))
    {
        // The refused argument may hold a password ("-psw:..."): it is shown hidden.
        for (const auto& range : PasswordRanges(refused.c_str()))
        {
            std::fill(refused.begin() + static_cast<std::ptrdiff_t>(range.first),
                      refused.begin() + static_cast<std::ptrdiff_t>(range.second), '*');
        }
        std::cerr << "enableconstraints: " << RefusedOptionText(refused) << std::endl;
        return TOOL_USAGE;
    }
    if (options.help)
    {
        WriteUsage(std::cout);
        return TOOL_OPERATION_RAN;
    }
    if (options.version)
    {
        std::cout << "enableconstraints " << ToolVersion() << std::endl;
        return TOOL_OPERATION_RAN;
    }

    std::vector<const char*> argumentsV;
    for (const std::string& argument : options.connectionArguments)
    {
        argumentsV.push_back(argument.c_str());
    }
    ConnectionSettings settings =
        ParseConnectionArguments(static_cast<int>(argumentsV.size()), argumentsV.data());
    settings.limits.lockTimeoutSeconds = options.lockTimeoutSeconds;
    settings.limits.connectTimeoutSeconds = options.connectTimeoutSeconds;
    WarnAboutDatabaseType(settings);
    const bool havePassword = TakePassword(options, settings);
    // A signal that came before the connection (in the password prompt, say) ends the run here.
    if (InterruptSignal() != 0)
    {
        ReportInterruption(InterruptSignal(), StepReport(StepReport::Mode::Run, false, false, nullptr),
                           false);
        return InterruptedStatus(InterruptSignal());
    }
    if (!havePassword)
    {
        return TOOL_CONNECT_FAILED;
    }
    return Run(settings, options);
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
    // First of all, so that a signal however early is reported and ends the run before connecting.
    InstallInterruptHandlers();
    // The run reads a copy of the arguments; the process's own are hidden at once. The copy is made
    // inside the handler, so that running out of memory there is reported too.
    return RunReportingFailures(
        [prmArgc, prmArgv]()
        {
            const std::vector<std::string> arguments(prmArgv, prmArgv + prmArgc);
            HidePasswordArguments(prmArgc, prmArgv);
            return RunWithOptions(arguments);
        });
}
