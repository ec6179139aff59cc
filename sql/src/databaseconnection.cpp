// Connections: life cycle, the per-backend operation table, the default connection, the registry,
// the sequence connections with identifier reservation, and the server date.
#include "databaseconnection.h"

#include <algorithm>

#include "connectionsettings.h"
#include "sqlcancel.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

namespace
{
// The connection used when a caller names none, as GetSystemDate does for a null pointer. It owns
// nothing: a constructor with prmMakeDefault sets it, and the destructor of the connection it
// points at moves it to a registered one or clears it.
DatabaseConnection* gblDefaultConnectionP = nullptr;
// Holds the records RegisterLogin adds; sequence connections get none. It is created on demand and
// deleted by the destructor that finds it empty, so code that reads it must allow for null.
std::vector<ConnectionRecord>* gblRegistryP = nullptr;

const char* ConnectionClass()
{
    return "DatabaseConnection";
}

// Who owns a sequence connection, read from the registry. The first connection of a login to log on
// connects the sequence connection it constructed; later connections of that login destroy their own
// at their log-on and use that one, found in the first record of the login. Every registered record
// that names a sequence connection is one of its users, and the last user to leave the registry
// destroys it.
DatabaseConnection* SharedSeqConnectionOf(const ConnectionRecord& prmLogin)
{
    // No null test is needed: RegisterLogin, the caller, creates the registry first. It has not
    // yet added its own record either, so a match belongs to an earlier connection.
    auto shared =
        std::find_if(gblRegistryP->begin(), gblRegistryP->end(),
                     [&prmLogin](const ConnectionRecord& prmRecord) { return prmRecord.Matches(prmLogin); });
    // Only the first match counts. If that connection was made without a sequence connection the
    // answer is null, even when a later record of the login has one, and the caller then connects
    // its own.
    return shared != gblRegistryP->end() ? shared->seqConnectionP : nullptr;
}

// Whether a registered connection of the login still uses the sequence connection. A connection of the
// same login without one, or with one of its own, does not keep it alive.
bool IsSeqConnectionInUse(const ConnectionRecord& prmLogin, const DatabaseConnection* prmSeqConnectionP)
{
    // A connection that asks about its own sequence connection must have left the registry first,
    // or its own record would answer true and the sequence connection would never be destroyed.
    return gblRegistryP != nullptr && std::any_of(gblRegistryP->begin(), gblRegistryP->end(),
                                                  [&](const ConnectionRecord& prmRecord) {
                                                      return prmRecord.Matches(prmLogin) &&
                                                             prmRecord.seqConnectionP == prmSeqConnectionP;
                                                  });
}

// The registry goes with the last connection that leaves it empty; answers whether it went.
bool ReleaseRegistryIfEmpty()
{
    if (gblRegistryP == nullptr || !gblRegistryP->empty())
    {
        return false;
    }
    delete gblRegistryP;
    gblRegistryP = nullptr;
    return true;
}
} // namespace

// The new connection is not logged on and has no registry record yet. Its sequence connection is
// constructed here but logs on only in RegisterLogin, which may also replace it with a shared one.
DatabaseConnection::DatabaseConnection(bool prmMakeDefault, int prmBackendIndex, bool prmWithoutSeqConnection)
    : backendIndex_(prmBackendIndex), withoutSeqConnection_(prmWithoutSeqConnection),
      seqConnectionP_(nullptr), handlesP_(nullptr), autoCommit_(false), connected_(false),
      isSeqConnection_(false), seqSelectP_(nullptr), seqUpdateP_(nullptr), cancelP_(new SQLCancelState())
{
    FillOperationTable();
    if (gblRegistryP == nullptr)
    {
        gblRegistryP = new std::vector<ConnectionRecord>();
    }
    if (!prmWithoutSeqConnection)
    {
        try
        {
            // Picks the one-argument constructor, which marks the object as a sequence connection
            // and builds no further one, so the nesting ends here.
            seqConnectionP_ = new DatabaseConnection(prmBackendIndex);
        }
        catch (...)
        {
            // A connection that could not be constructed leaves no registry behind.
            (void)ReleaseRegistryIfEmpty();
            throw;
        }
    }
    // Done last, so that a constructor that throws above does not leave the default pointing at an
    // object that never came to life.
    if (prmMakeDefault)
    {
        gblDefaultConnectionP = this;
    }
}

DatabaseConnection::DatabaseConnection(int prmBackendIndex)
    : backendIndex_(prmBackendIndex), withoutSeqConnection_(true), seqConnectionP_(nullptr),
      handlesP_(nullptr), autoCommit_(false), connected_(false), isSeqConnection_(true), seqSelectP_(nullptr),
      seqUpdateP_(nullptr), cancelP_(new SQLCancelState())
{
    FillOperationTable();
}

// Each row pairs the Oracle and the ODBC method of one operation. The dispatch methods pick from
// the row with backendIndex_ at call time, so ConnectWithSettings can change the backend after
// construction without refilling the table. The operation type named here must be the one the
// dispatch method names in its Get.
void DatabaseConnection::FillOperationTable()
{
    ops_.Fill<BoolOp>(COP_BACKEND_READY, &DatabaseConnection::OracleBackendReady,
                      &DatabaseConnection::OdbcBackendReady);
    ops_.Fill<BoolOp>(COP_COMMIT, &DatabaseConnection::OracleCommit, &DatabaseConnection::OdbcCommit);
    ops_.Fill<BoolOp>(COP_ROLLBACK, &DatabaseConnection::OracleRollback, &DatabaseConnection::OdbcRollback);
    ops_.Fill<TextOp>(COP_GET_SYSTEM_TABLE_NAME, &DatabaseConnection::OracleGetSystemTableName,
                      &DatabaseConnection::OdbcGetSystemTableName);
    ops_.Fill<BoolOp>(COP_HAS_AUTO_INCREMENT_IDENTITY_FIELDS,
                      &DatabaseConnection::OracleHasAutoIncrementIdentityFields,
                      &DatabaseConnection::OdbcHasAutoIncrementIdentityFields);
    ops_.Fill<ConnectOp>(COP_CONNECT_BACKEND, &DatabaseConnection::OracleConnectBackend,
                         &DatabaseConnection::OdbcConnectBackend);
    ops_.Fill<SetAutoCommitOp>(COP_SET_AUTO_COMMIT, &DatabaseConnection::OracleSetAutoCommit,
                               &DatabaseConnection::OdbcSetAutoCommit);
    ops_.Fill<BoolOp>(COP_COMMIT_CLOSES_CURSORS, &DatabaseConnection::OracleCommitClosesCursors,
                      &DatabaseConnection::OdbcCommitClosesCursors);
    ops_.Fill<VoidOp>(COP_ALLOCATE_HANDLES, &DatabaseConnection::OracleAllocateHandles,
                      &DatabaseConnection::OdbcAllocateHandles);
    ops_.Fill<VoidOp>(COP_DISCONNECT, &DatabaseConnection::OracleDisconnect,
                      &DatabaseConnection::OdbcDisconnect);
    ops_.Fill<ColumnNameOp>(COP_GET_COLUMN_NAME, &DatabaseConnection::OracleGetColumnName,
                            &DatabaseConnection::OdbcGetColumnName);
    ops_.Fill<BoolOp>(COP_LOAD_LIBRARY, &DatabaseConnection::OracleLoadLibrary,
                      &DatabaseConnection::OdbcLoadLibrary);
    ops_.Fill<BoolOp>(COP_UNLOAD_LIBRARY, &DatabaseConnection::OracleUnloadLibrary,
                      &DatabaseConnection::OdbcUnloadLibrary);
}

// The order matters. The registry record goes first, so that this connection no longer counts as a
// user of its sequence connection; the default is handed on next, then comes the log-off, and the
// library is unloaded last, by the ordinary connection that leaves the registry empty.
DatabaseConnection::~DatabaseConnection()
{
    // Nothing may leave the destructor: a failure of the backend's log-off is shown and dropped.
    try
    {
        if (!isSeqConnection_ && connected_)
        {
            LeaveRegistry();
            ReleaseSeqConnection();
        }
        else if (!isSeqConnection_ && seqConnectionP_ != nullptr)
        {
            // Never connected: the sequence connection it constructed is its own alone.
            delete seqConnectionP_;
            seqConnectionP_ = nullptr;
        }
        if (isSeqConnection_ && connected_)
        {
            // The kept statements were built on this connection, so they go while it is still
            // logged on.
            DestroySeqStatements();
        }
        HandOnDefaultConnection();
        DisconnectShowingFailure();
        // A sequence connection skips this step. It is destroyed during the teardown of an
        // ordinary connection whose record may have been the last, and that connection still has
        // its own log-off to do before the library may go.
        if (!isSeqConnection_ && ReleaseRegistryIfEmpty())
        {
            connected_ = false;
            (void)UnloadLibrary();
        }
    }
    catch (const SQLException& prmException)
    {
        prmException.Show();
    }
    catch (...)
    {
    }
}

void DatabaseConnection::LeaveRegistry()
{
    if (gblRegistryP == nullptr)
    {
        return;
    }
    // Several connections can share a login, so the match alone could remove another one's record;
    // ownerP singles out this object's.
    auto found = std::find_if(gblRegistryP->begin(), gblRegistryP->end(),
                              [this](const ConnectionRecord& prmRecord)
                              { return prmRecord.Matches(loginRecord_) && prmRecord.ownerP == this; });
    if (found != gblRegistryP->end())
    {
        gblRegistryP->erase(found);
    }
}

void DatabaseConnection::DestroySeqStatements()
{
    delete seqSelectP_;
    seqSelectP_ = nullptr;
    delete seqUpdateP_;
    seqUpdateP_ = nullptr;
}

void DatabaseConnection::HandOnDefaultConnection()
{
    if (gblDefaultConnectionP != this)
    {
        return;
    }
    if (gblRegistryP == nullptr || gblRegistryP->empty())
    {
        // Connections that never logged on have no record and cannot inherit the role. With no
        // default left, GetSystemDate called without a connection stops at its assertion.
        gblDefaultConnectionP = nullptr;
        return;
    }
    // Another connection of the same login first, else the first one registered.
    for (const ConnectionRecord& record : *gblRegistryP)
    {
        if (record.ownerP != this && record.userName == loginRecord_.userName &&
            record.dataSource == loginRecord_.dataSource && record.password == loginRecord_.password)
        {
            gblDefaultConnectionP = record.ownerP;
            return;
        }
    }
    gblDefaultConnectionP = gblRegistryP->front().ownerP;
}

void DatabaseConnection::DisconnectShowingFailure()
{
    try
    {
        Disconnect();
    }
    catch (const SQLException& prmException)
    {
        // Shown; the rest of the teardown still runs, so the registry does not outlive the last
        // connection.
        prmException.Show();
    }
}

void DatabaseConnection::ReleaseSeqConnection()
{
    if (seqConnectionP_ == nullptr)
    {
        return;
    }
    // Say A and B share a login and its sequence connection. When A goes, B's record still names
    // it, so A only drops its pointer. When B goes, no record names it and it is deleted, which
    // also logs it off.
    if (!IsSeqConnectionInUse(loginRecord_, seqConnectionP_))
    {
        delete seqConnectionP_;
    }
    seqConnectionP_ = nullptr;
}

DatabaseConnection* DatabaseConnection::DefaultConnection()
{
    return gblDefaultConnectionP;
}

const std::vector<ConnectionRecord>* DatabaseConnection::Registry()
{
    // This is the live list, not a copy. It is null while no registry exists, and the pointer must
    // not be kept past the destruction of the last connection.
    return gblRegistryP;
}

void DatabaseConnection::Connect(const char* prmUserNameP, const char* prmPasswordP,
                                 const char* prmDataSourceNameP, const char* prmDatabaseP)
{
    // A second log-on would replace the handles, the sequence connection and the registry record
    // that the first one still owns.
    if (connected_)
    {
        throw SQLException("The connection is already connected: log on with a new DatabaseConnection",
                           nullptr, 0, WQString());
    }
    (void)LoadLibrary();
    // Runs before the arguments are checked, so a call refused for an empty name has already been
    // through the backend's library and handle steps.
    AllocateHandles();
    if (prmUserNameP == nullptr || *prmUserNameP == '\0')
    {
        throw SQLException("Invalid USERNAME: length must be greater than 0", nullptr, 0, WQString());
    }
    if (prmPasswordP == nullptr || *prmPasswordP == '\0')
    {
        throw SQLException("Invalid PASSWORD: length must be greater than 0", nullptr, 0, WQString());
    }
    if (prmDataSourceNameP == nullptr || *prmDataSourceNameP == '\0')
    {
        throw SQLException("Invalid DATASOURCE: length must be greater than 0", nullptr, 0, WQString());
    }
    ConnectBackend(prmUserNameP, prmPasswordP, prmDataSourceNameP,
                   prmDatabaseP != nullptr ? prmDatabaseP : "");
}

void DatabaseConnection::ConnectFromArguments(int prmArgc, const char* const* prmArgv)
{
    ConnectWithSettings(ParseConnectionArguments(prmArgc, prmArgv));
}

void DatabaseConnection::ConnectWithSettings(const ConnectionSettings& prmSettings)
{
    // Unchanged comes from a database type that names no known backend; the index given at
    // construction then stays. Otherwise the enumerator's value is used as the index itself, so
    // BackendChoice must keep the same numbers as the SQL_BACKEND constants.
    if (prmSettings.backendChoice != BackendChoice::Unchanged)
    {
        const std::int32_t backend = static_cast<std::int32_t>(prmSettings.backendChoice);
        SetBackendIndex(backend);
        if (seqConnectionP_ != nullptr)
        {
            seqConnectionP_->SetBackendIndex(backend);
        }
    }
    // Must come before Connect, because RegisterLogin copies the limits to the sequence connection
    // just before that one logs on.
    SetSessionLimits(prmSettings.limits);
    const ShownSettings& shown = prmSettings.shown;
    if (backendIndex_ != SQL_BACKEND_ORACLE)
    {
        // Only the displayed name loses its password part; the ODBC backend receives the user
        // value whole.
        ShowLogonAs(UserNameForDisplay(shown.userName.c_str()), shown.dataSource, shown.database);
        Connect(prmSettings.userName.c_str(), prmSettings.password.c_str(), prmSettings.dataSource.c_str(),
                prmSettings.database.c_str());
        return;
    }
    // The call interface takes the user, the password and the host apart; the user's password
    // never goes into the user argument, nor the user value as the password.
    const bool passwordGiven = !prmSettings.passwordFromUserName;
    // With the user value ann/pw@prod and neither a password nor a data source given, the parts
    // are ann, pw and prod. A password or data source given on its own wins over the one inside
    // the user value.
    const OracleLogonParts logon =
        OracleLogon(prmSettings.userName, prmSettings.password, passwordGiven, prmSettings.dataSource);
    const OracleLogonParts shownLogon =
        OracleLogon(shown.userName, WQString(), passwordGiven, shown.dataSource);
    ShowLogonAs(UserNameForDisplay(shown.userName.c_str()), shownLogon.host, shown.database);
    Connect(logon.user.c_str(), logon.password.c_str(), logon.host.c_str(), prmSettings.database.c_str());
}

void DatabaseConnection::ShowLogonAs(const WQString& prmUserName, const WQString& prmDataSource,
                                     const WQString& prmDatabase)
{
    shownLogon_ = ShownLogon{true, prmUserName, prmDataSource, prmDatabase};
}

DatabaseConnection::ShownLogon DatabaseConnection::LogonAsShown(const char* prmUserNameP,
                                                                const char* prmDataSourceNameP,
                                                                const char* prmDatabaseP) const
{
    // Texts set by ShowLogonAs win over the arguments of Connect. RegisterLogin copies them to the
    // sequence connection, so both sessions show the same log-on.
    if (shownLogon_.given)
    {
        return shownLogon_;
    }
    return ShownLogon{false, UserNameForDisplay(prmUserNameP),
                      WQString(prmDataSourceNameP != nullptr ? prmDataSourceNameP : ""),
                      WQString(prmDatabaseP != nullptr ? prmDatabaseP : "")};
}

void DatabaseConnection::RequestCancel()
{
    // The lock is held during the cancel call so that the target stays registered: the
    // SQLCancellable destructor waits for the same mutex. The cancel function must therefore not
    // create or destroy a SQLCancellable of this connection, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(cancelP_->mutex);
    cancelP_->requested = true;
    if (cancelP_->cancelP != nullptr)
    {
        cancelP_->cancelP(cancelP_->targetP);
    }
}

void DatabaseConnection::WithdrawCancel()
{
    std::lock_guard<std::mutex> lock(cancelP_->mutex);
    // Until this runs, a request stays in force and refuses each later SQLCancellable that is not
    // held off. A cancel call already made is not undone.
    cancelP_->requested = false;
}

SQLCancellable::SQLCancellable(DatabaseConnection* prmConnectionP, void (*prmCancelP)(void*),
                               void* prmTargetP)
    : stateP_(prmConnectionP != nullptr ? prmConnectionP->cancelP_.get() : nullptr)
{
    if (stateP_ == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(stateP_->mutex);
    // Tested before the request, so work in a held-off section runs even while a cancel is
    // pending: it is neither refused nor registered. The null stateP_ tells the destructor that
    // there is nothing to clear.
    if (stateP_->heldOff > 0)
    {
        stateP_ = nullptr;
        return;
    }
    if (stateP_->requested)
    {
        // The request came before the work began. Nothing is registered, and refused_ records that
        // the work should not start.
        refused_ = true;
        stateP_ = nullptr;
        return;
    }
    // There is one slot per connection: a second SQLCancellable registered while the first lives
    // would overwrite it, and clear the slot when it ends.
    stateP_->cancelP = prmCancelP;
    stateP_->targetP = prmTargetP;
}

SQLCancellable::~SQLCancellable()
{
    if (stateP_ != nullptr)
    {
        std::lock_guard<std::mutex> lock(stateP_->mutex);
        stateP_->cancelP = nullptr;
        stateP_->targetP = nullptr;
    }
}

SQLCancelHeldOff::SQLCancelHeldOff(DatabaseConnection* prmConnectionP)
    : stateP_(prmConnectionP != nullptr ? prmConnectionP->cancelP_.get() : nullptr)
{
    if (stateP_ != nullptr)
    {
        std::lock_guard<std::mutex> lock(stateP_->mutex);
        // A count rather than a flag, so sections can nest: with two open, closing one leaves 1
        // and cancelling stays held off. A SQLCancellable registered before the section began can
        // still be cancelled.
        ++stateP_->heldOff;
    }
}

SQLCancelHeldOff::~SQLCancelHeldOff()
{
    if (stateP_ != nullptr)
    {
        std::lock_guard<std::mutex> lock(stateP_->mutex);
        --stateP_->heldOff;
    }
}

void DatabaseConnection::SetSessionLimits(const SQLSessionLimits& prmLimits)
{
    limits_ = prmLimits;
    if (seqConnectionP_ != nullptr)
    {
        // After log-on this may be the shared sequence connection, and the limits then apply to it
        // for every connection that uses it.
        seqConnectionP_->limits_ = prmLimits;
    }
}

void DatabaseConnection::RegisterLogin(const char* prmUserNameP, const char* prmPasswordP,
                                       const char* prmDataSourceNameP, const char* prmDatabaseP)
{
    loginRecord_.userName = prmUserNameP;
    loginRecord_.password = prmPasswordP;
    loginRecord_.dataSource = prmDataSourceNameP;
    // A sequence connection keeps its login data but gets no record, so it never counts as a user
    // and can never become the default through the registry.
    if (isSeqConnection_)
    {
        return;
    }
    if (gblRegistryP == nullptr)
    {
        gblRegistryP = new std::vector<ConnectionRecord>();
    }
    if (!withoutSeqConnection_ && seqConnectionP_ != nullptr)
    {
        if (DatabaseConnection* sharedP = SharedSeqConnectionOf(loginRecord_))
        {
            // The connection's own sequence connection has not logged on yet, so it can be dropped
            // for the shared one without ending a session.
            delete seqConnectionP_;
            seqConnectionP_ = sharedP;
        }
        else
        {
            // Backend, limits and displayed texts must be in place before the log-on below, which
            // works with them.
            seqConnectionP_->SetBackendIndex(backendIndex_);
            seqConnectionP_->limits_ = limits_;
            seqConnectionP_->shownLogon_ = shownLogon_;
            const char* databaseP = backendIndex_ == SQL_BACKEND_ODBC ? prmDatabaseP : "";
            seqConnectionP_->Connect(prmUserNameP, prmPasswordP, prmDataSourceNameP, databaseP);
            seqConnectionP_->seqSelectP_ = new SQLSelect(seqConnectionP_);
            seqConnectionP_->seqUpdateP_ = new SQLUpdate(seqConnectionP_);
        }
    }
    loginRecord_.seqConnectionP = seqConnectionP_;
    loginRecord_.ownerP = this;
    // Added last, so a sequence connection that fails to log on leaves no record of this
    // connection behind.
    gblRegistryP->push_back(loginRecord_);
}

// ---- dispatch

bool DatabaseConnection::BackendReady()
{
    return (this->*ops_.Get<BoolOp>(COP_BACKEND_READY, backendIndex_, ConnectionClass()))();
}

bool DatabaseConnection::Commit()
{
    return (this->*ops_.Get<BoolOp>(COP_COMMIT, backendIndex_, ConnectionClass()))();
}

bool DatabaseConnection::Rollback()
{
    return (this->*ops_.Get<BoolOp>(COP_ROLLBACK, backendIndex_, ConnectionClass()))();
}

WQString DatabaseConnection::GetSystemTableName()
{
    return (this->*ops_.Get<TextOp>(COP_GET_SYSTEM_TABLE_NAME, backendIndex_, ConnectionClass()))();
}

bool DatabaseConnection::HasAutoIncrementIdentityFields()
{
    return (
        this->*ops_.Get<BoolOp>(COP_HAS_AUTO_INCREMENT_IDENTITY_FIELDS, backendIndex_, ConnectionClass()))();
}

void DatabaseConnection::ConnectBackend(const char* prmUserNameP, const char* prmPasswordP,
                                        const char* prmDataSourceNameP, const char* prmDatabaseP)
{
    (this->*ops_.Get<ConnectOp>(COP_CONNECT_BACKEND, backendIndex_, ConnectionClass()))(
        prmUserNameP, prmPasswordP, prmDataSourceNameP, prmDatabaseP);
}

void DatabaseConnection::SetAutoCommit(bool prmAutoCommit)
{
    (this->*ops_.Get<SetAutoCommitOp>(COP_SET_AUTO_COMMIT, backendIndex_, ConnectionClass()))(prmAutoCommit);
}

bool DatabaseConnection::CommitClosesCursors()
{
    return (this->*ops_.Get<BoolOp>(COP_COMMIT_CLOSES_CURSORS, backendIndex_, ConnectionClass()))();
}

void DatabaseConnection::AllocateHandles()
{
    (this->*ops_.Get<VoidOp>(COP_ALLOCATE_HANDLES, backendIndex_, ConnectionClass()))();
}

void DatabaseConnection::Disconnect()
{
    (this->*ops_.Get<VoidOp>(COP_DISCONNECT, backendIndex_, ConnectionClass()))();
}

WQString DatabaseConnection::GetColumnName(const WQString& prmTableName, int prmPosition)
{
    return (this->*ops_.Get<ColumnNameOp>(COP_GET_COLUMN_NAME, backendIndex_, ConnectionClass()))(
        prmTableName, prmPosition);
}

bool DatabaseConnection::LoadLibrary()
{
    return (this->*ops_.Get<BoolOp>(COP_LOAD_LIBRARY, backendIndex_, ConnectionClass()))();
}

bool DatabaseConnection::UnloadLibrary()
{
    return (this->*ops_.Get<BoolOp>(COP_UNLOAD_LIBRARY, backendIndex_, ConnectionClass()))();
}

bool DatabaseConnection::AutoCommitIfCommitClosesCursors()
{
    // True means that auto-commit is now on, not that it was off before. A caller that wants the
    // old setting back must read IsUsingAutoCommit first.
    if (CommitClosesCursors())
    {
        SetAutoCommit(true);
        return true;
    }
    return false;
}

// ---- identifiers and the server date

SQLId DatabaseConnection::ReserveIds(const WQString& prmTableName, int prmCount)
{
    // Reservation commits or rolls back its whole connection. On an ordinary connection that would
    // end the caller's transaction, hence the separate session.
    WQASSERT(IsSeqConnection());
    WQASSERT(seqSelectP_ != 0 && seqUpdateP_ != 0);
    int seqTmp = 0;
    int indicator = 0;
    WQString tableName(prmTableName);
    // Counter rows are looked up by upper-case name: a call for orders uses the row ORDERS.
    tableName.ToUpper();
    // The table name travels as a literal: its apostrophes are doubled.
    WQString condition = "M_Sequence.TableName=" + SQLQuoteLiteral(tableName.c_str());

    // The two statements are kept for every reservation: a failure must not leave its parts (and a
    // binding to this call's counter) in them for the next one. Nor may it leave the counter row
    // locked: the sequence connection holds nothing else, so every failure rolls it back.
    SQLSelect& select = *seqSelectP_;
    SQLUpdate& update = *seqUpdateP_;
    try
    {
        select.BindColumn("M_Sequence.Curval", &seqTmp, &indicator);
        select.AddTable("M_Sequence");
        select.WhereClause() << condition;
        // Locks the counter row until the commit or rollback, so that two sessions cannot read the
        // same value and hand out the same identifiers.
        select.SetForUpdate();
        select.Execute();
        (void)select.Fetch();
        select.Reset();

        // seqTmp keeps its starting 0 when no row is found, so a counter must never hold 0 itself.
        WQASSERT(seqTmp != 0);
        seqTmp += prmCount;

        update.Assign("M_Sequence.CurVal", seqTmp);
        update.AddTable("M_Sequence");
        update.WhereClause() << condition;
        update.Execute();

        // Identifiers of a counter that was not committed could be handed out twice.
        if (!Commit() && !IsUsingAutoCommit())
        {
            // A false answer from Commit counts as a failure only with auto-commit off; with it
            // on, the update needs no separate commit.
            throw SQLException("The identifier counter could not be committed", nullptr, 0,
                               WQString("UPDATE M_Sequence SET M_Sequence.CurVal=") +
                                   WQString(std::to_string(seqTmp)) + " WHERE " + condition);
        }
    }
    catch (...)
    {
        select.Reset();
        update.Reset();
        try
        {
            (void)Rollback();
        }
        catch (const SQLException&)
        {
            // Absorbed: the reservation's own failure is the one the caller sees.
        }
        // Passes on the original exception, since the handler for a failed rollback has already
        // ended.
        throw;
    }
    // Answers the value before the increase: a counter at 100 with prmCount 5 is stored as 105,
    // and 100 is returned.
    return SQLId(seqTmp - prmCount);
}

void DatabaseConnection::GetSystemDate(WQDateTime& prmDateTime, DatabaseConnection* prmConnectionP)
{
    if (prmConnectionP == nullptr)
    {
        prmConnectionP = DefaultConnection();
    }
    WQASSERT(prmConnectionP != 0);
    // Where the assertion does not stop the program, the call returns and leaves prmDateTime as it
    // was.
    if (prmConnectionP == nullptr)
    {
        return;
    }
    switch (prmConnectionP->GetBackendIndex())
    {
    case SQL_BACKEND_ORACLE:
    {
        SQLSelect dbproc(prmConnectionP);
        WQASSERT(dbproc.GetDatabaseConnectionP()->GetSystemTableName().Length() > 0);
        dbproc.BindColumn("SYSDATE", &prmDateTime);
        dbproc.AddTable(dbproc.GetDatabaseConnectionP()->GetSystemTableName());
        // A failure here goes to the caller, whereas the ODBC branch shows it and continues.
        dbproc.Execute();
        (void)dbproc.Fetch();
        break;
    }
    case SQL_BACKEND_ODBC:
    {
        SQLSelect dbproc(prmConnectionP);
        WQASSERT(dbproc.GetDatabaseConnectionP() != 0);
        dbproc.BindColumn("{fn NOW()}", &prmDateTime);
        WQString systemTable = dbproc.GetDatabaseConnectionP()->GetSystemTableName();
        // An empty name means that the product can select without a table, so none is added.
        if (!systemTable.empty())
        {
            dbproc.AddTable(systemTable);
        }
        try
        {
            dbproc.Execute();
        }
        catch (const SQLException& prmException)
        {
            // The failure is shown and the read goes on, as callers of the server date expect.
            prmException.Show();
        }
        (void)dbproc.Fetch();
        break;
    }
    default:
        WQASSERT(("Default assertion failed", 0));
        break;
    }
}
