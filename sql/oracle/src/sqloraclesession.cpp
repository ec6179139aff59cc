// The Oracle session: log-on and session settings, auto-commit, commit and rollback, log-off, the
// logon record, and the isolation level of transaction scopes.
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "connectionsettings.h"
#include "messagelib.h"
#include "sqlbackendsupport.h"
#include "sqlcataloguenumbers.h"
#include "sqlproductnames.h"
#include "sqlexception.h"
#include "sqloracleinternal.h"
#include "sqltransact.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

namespace
{
// Applied at log-on, in this order: the forms in which the library writes numbers and dates.
constexpr const char* SESSION_SETTINGS[] = {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'",
                                            "ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'",
                                            "ALTER SESSION SET NLS_SORT=BINARY"};
} // namespace

WQString OracleErrorText(void* prmLdaP, int prmCode)
{
    char message[ORACLE_ERROR_TEXT_BYTES] = {};
    (void)Oci().oerhms(prmLdaP, static_cast<OciSb2>(prmCode), reinterpret_cast<OciText*>(message),
                       static_cast<OciSword>(sizeof(message)));
    message[sizeof(message) - 1] = '\0';
    return WQString(message);
}

namespace
{
// The log-on's time limit on the call interface, which has no setting of its own for it: when the
// log-on has not ended after that many seconds, a thread of its own makes the break call on the
// logon area, and the log-on fails (ORA-01013). Without the break call, or without a limit, the
// client library's own limit applies.
class LogOnTimeLimit
{
public:
    LogOnTimeLimit(void* prmLdaP, int prmSeconds)
    {
        if (prmSeconds <= 0 || OracleBreakCall() == nullptr)
        {
            return;
        }
        watcher_ = std::thread(
            [this, prmLdaP, prmSeconds]()
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!ended_.wait_for(lock, std::chrono::seconds(prmSeconds), [this]() { return done_; }))
                {
                    (void)OracleBreakCall()(prmLdaP);
                }
            });
    }
    ~LogOnTimeLimit()
    {
        if (watcher_.joinable())
        {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                done_ = true;
            }
            ended_.notify_one();
            watcher_.join();
        }
    }
    LogOnTimeLimit(const LogOnTimeLimit&) = delete;
    LogOnTimeLimit& operator=(const LogOnTimeLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

// A catalogue message followed, on its own line, by the product's reason when it gives one.
WQString WithReason(const WQString& prmMessage, void* prmLdaP, int prmCode)
{
    const WQString reason = OracleErrorText(prmLdaP, prmCode);
    return reason.empty() ? prmMessage : prmMessage + "\n" + reason;
}
} // namespace

WQString DatabaseConnection::OracleGetSystemTableName()
{
    return WQString("Dual");
}

bool DatabaseConnection::OracleHasAutoIncrementIdentityFields()
{
    return false;
}

bool DatabaseConnection::OracleCommitClosesCursors()
{
    return false;
}

void DatabaseConnection::OracleAllocateHandles()
{
    // A record left by an earlier, failed log-on is released first.
    if (handlesP_ != nullptr && !connected_)
    {
        OracleLogonHolder::Free(handlesP_);
    }
    if (handlesP_ == nullptr)
    {
        OracleLogonHolder record(handlesP_);
        record.Keep();
    }
    autoCommit_ = false;
}

void DatabaseConnection::OracleConnectBackend(const char* prmUserNameP, const char* prmPasswordP,
                                              const char* prmHostNameP, const char* /*prmDatabaseP*/)
{
    WQASSERT(prmUserNameP != 0 && prmHostNameP != 0);
    if (prmUserNameP == nullptr || prmHostNameP == nullptr)
    {
        return;
    }
    if (SQLTitleStopsLogOn())
    {
        return;
    }
    const ShownLogon shown = LogonAsShown(prmUserNameP, prmHostNameP, nullptr);
    std::cout << CatalogueText(SQL_MSG_CONNECTING_ORACLE, shown.dataSource.c_str(), shown.userName.c_str())
              << std::flush;

    if (handlesP_ == nullptr)
    {
        OracleAllocateHandles();
    }
    OracleLogonRecord* recordP = static_cast<OracleLogonRecord*>(handlesP_);
    OciSword rc = 0;
    {
        LogOnTimeLimit limit(&recordP->lda, limits_.connectTimeoutSeconds);
        rc = Oci().olog(&recordP->lda, recordP->hda, OracleText(prmUserNameP), -1,
                        OracleText(prmPasswordP != nullptr ? prmPasswordP : ""), -1, OracleText(prmHostNameP),
                        -1, 0);
    }
    if (rc != 0)
    {
        std::cout << CatalogueText(SQL_MSG_CONNECTION_FAILED) << std::endl;
        // The user reads why: the product's number and text follow the catalogue's line.
        const WQString message = WithReason(CatalogueText(SQL_MSG_UNABLE_TO_CONNECT), &recordP->lda, rc);
        throw SQLException(message.c_str(), nullptr, rc, WQString());
    }

    connected_ = true;
    userName_ = prmUserNameP;
    productName_ = SQL_PRODUCT_ORACLE;
    SetAutoCommit(false);

    {
        SQLStatement settings(this);
        bool first = true;
        for (const char* settingP : SESSION_SETTINGS)
        {
            if (!first)
            {
                settings.Reset();
            }
            first = false;
            settings << settingP;
            settings.Execute();
        }
        // The DDL lock wait: Oracle's own default is not to wait, which the library keeps unless told.
        if (limits_.lockTimeoutSeconds >= 0)
        {
            settings.Reset();
            settings << "ALTER SESSION SET DDL_LOCK_TIMEOUT = "
                     << WQString(std::to_string(limits_.lockTimeoutSeconds));
            settings.Execute();
        }
        std::cout << CatalogueText(SQL_MSG_CONNECTED) << std::endl;
    }
    RegisterLogin(prmUserNameP, prmPasswordP != nullptr ? prmPasswordP : "", prmHostNameP, "");
}

void DatabaseConnection::OracleSetAutoCommit(bool prmAutoCommit)
{
    autoCommit_ = prmAutoCommit;
    void* ldaP = OracleLdaOf(this);
    if (ldaP != nullptr)
    {
        // The result is not examined: the flag is what the library keeps to.
        (void)(prmAutoCommit ? Oci().ocon(ldaP) : Oci().ocof(ldaP));
    }
}

bool DatabaseConnection::OracleCommit()
{
    if (autoCommit_)
    {
        return true;
    }
    void* ldaP = OracleLdaOf(this);
    // A failed commit is reported by the answer alone.
    return ldaP != nullptr && Oci().ocom(ldaP) == 0;
}

bool DatabaseConnection::OracleRollback()
{
    if (autoCommit_)
    {
        return true;
    }
    void* ldaP = OracleLdaOf(this);
    return ldaP != nullptr && Oci().orol(ldaP) == 0;
}

void DatabaseConnection::OracleDisconnect()
{
    OracleLogonRecord* recordP = static_cast<OracleLogonRecord*>(handlesP_);
    if (recordP == nullptr)
    {
        return;
    }
    const OciSword rc = connected_ ? Oci().ologof(&recordP->lda) : 0;
    if (rc != 0)
    {
        // The report is composed first (it reads the reason from the logon area); the record is
        // freed all the same, since nothing else would ever free it.
        const SQLException failure(
            WithReason(CatalogueText(SQL_MSG_UNABLE_TO_LOG_OFF), &recordP->lda, rc).c_str(), nullptr, rc,
            WQString());
        OracleLogonHolder::Free(handlesP_);
        throw failure;
    }
    OracleLogonHolder::Free(handlesP_);
}

// ---- isolation level of a transaction scope

bool SQLTransaction::OracleSetIsolationLevel(int prmLevel)
{
    if (IsNested())
    {
        return false;
    }
    SQLStatement statement(itsConnectP);
    statement << "SET TRANSACTION ISOLATION LEVEL ";
    switch (prmLevel)
    {
    case 0:
    case 2:
    case 3:
        statement << "READ COMMITTED";
        break;
    case 4:
        statement << "SERIALIZABLE";
        break;
    case 1:
        // Read uncommitted does not exist on Oracle: nothing is sent.
        return false;
    default:
        // Any other level sends the bare text, which the server refuses.
        break;
    }
    statement.Execute();
    return true;
}
