// One logged-on session with one database, through the Oracle call interface (backend 0) or ODBC
// (backend 1); the process's default connection and the registry of connected logins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sqloptable.h"
#include "sqlsessionlimits.h"
#include "sqlutilities.h"
#include "wqcorestring.h"

class DatabaseConnection;
struct ConnectionSettings;
class SQLSelect;
class SQLUpdate;
class WQDateTime;
struct SQLCancelState;

// What a log-on used; copied into the registry. Two records match on user name and data source.
struct ConnectionRecord
{
    WQString userName;
    WQString password;
    WQString dataSource;
    DatabaseConnection* seqConnectionP = nullptr;
    DatabaseConnection* ownerP = nullptr;

    bool Matches(const ConnectionRecord& prmOther) const
    {
        return userName == prmOther.userName && dataSource == prmOther.dataSource;
    }
};

class DatabaseConnection
{
public:
    // The operations of the per-backend table, in table order: operation n is entry
    // 2 * n + backend index.
    enum ConnectionOperation : std::size_t
    {
        COP_BACKEND_READY = 0,
        COP_COMMIT = 1,
        COP_ROLLBACK = 2,
        COP_GET_SYSTEM_TABLE_NAME = 3,
        COP_HAS_AUTO_INCREMENT_IDENTITY_FIELDS = 4,
        COP_CONNECT_BACKEND = 5,
        COP_SET_AUTO_COMMIT = 6,
        COP_COMMIT_CLOSES_CURSORS = 7,
        COP_ALLOCATE_HANDLES = 8,
        COP_DISCONNECT = 9,
        COP_GET_COLUMN_NAME = 10,
        COP_LOAD_LIBRARY = 11,
        COP_UNLOAD_LIBRARY = 12
    };

    DatabaseConnection(bool prmMakeDefault, int prmBackendIndex, bool prmWithoutSeqConnection);
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;
    ~DatabaseConnection();

    // Checks the settings and logs on; raises SQLException.
    void Connect(const char* prmUserNameP, const char* prmPasswordP, const char* prmDataSourceNameP,
                 const char* prmDatabaseP);
    // Reads the settings from a command line (the program name first) and connects; the arguments
    // are only read.
    void ConnectFromArguments(int prmArgc, const char* const* prmArgv);
    // Takes the backend and the session limits the settings choose (for its sequence connection too)
    // and connects; on the Oracle call interface a user value name/password@host is logged on with as
    // its three parts. The messages show the settings' shown values.
    void ConnectWithSettings(const ConnectionSettings& prmSettings);
    // Cancelling from another thread (a signal's watcher), the only calls that may come from one: the
    // statement running on the connection is cancelled (SQLCancel; the call interface's break call,
    // where the client library has one) and fails with the product's cancel error, and until
    // WithdrawCancel every statement that would start fails at once. Commit and rollback still run.
    void RequestCancel();
    void WithdrawCancel();

    // The limits the next log-on applies, for the sequence connection too.
    void SetSessionLimits(const SQLSessionLimits& prmLimits);
    const SQLSessionLimits& GetSessionLimits() const { return limits_; }
    // What the connection messages of the next log-on show in place of the user, data source and
    // database passed (the sequence connection's too); without it a user value name/password@host
    // shows as name@host and the others as passed.
    void ShowLogonAs(const WQString& prmUserName, const WQString& prmDataSource, const WQString& prmDatabase);

    static DatabaseConnection* DefaultConnection();

    // The operations of the table, dispatched by the backend index.
    bool BackendReady();
    bool Commit();
    bool Rollback();
    WQString GetSystemTableName();
    bool HasAutoIncrementIdentityFields();
    void ConnectBackend(const char* prmUserNameP, const char* prmPasswordP, const char* prmDataSourceNameP,
                        const char* prmDatabaseP);
    void SetAutoCommit(bool prmAutoCommit);
    bool CommitClosesCursors();
    void AllocateHandles();
    void Disconnect();
    WQString GetColumnName(const WQString& prmTableName, int prmPosition);
    bool LoadLibrary();
    bool UnloadLibrary();

    bool IsUsingAutoCommit() const { return autoCommit_; }
    bool AutoCommitIfCommitClosesCursors();

    // Identifiers from M_Sequence, on a sequence connection: the first of prmCount identifiers.
    SQLId ReserveIds(const WQString& prmTableName, int prmCount);
    // The server's current date and time.
    static void GetSystemDate(WQDateTime& prmDateTime, DatabaseConnection* prmConnectionP = nullptr);

    const WQString& GetProductName() const { return productName_; }
    const WQString& GetUserName() const { return userName_; }
    bool IsConnected() const { return connected_; }
    bool IsSeqConnection() const { return isSeqConnection_; }
    DatabaseConnection* GetSeqConnection() const { return seqConnectionP_; }
    void* GetHandles() const { return handlesP_; }
    std::int32_t GetBackendIndex() const { return backendIndex_; }
    void SetBackendIndex(std::int32_t prmBackendIndex) { backendIndex_ = prmBackendIndex; }

    // The registry, for inspection: one record per connected connection that is not a sequence
    // connection, in order of registration (null before the first connection is constructed).
    static const std::vector<ConnectionRecord>* Registry();

private:
    // Constructs a sequence connection.
    explicit DatabaseConnection(int prmBackendIndex);
    void FillOperationTable();
    // The named steps of the destructor.
    void LeaveRegistry();
    void ReleaseSeqConnection();
    void DestroySeqStatements();
    void HandOnDefaultConnection();
    void DisconnectShowingFailure();
    // What both backends do after a successful log-on and session set-up: the login record, the
    // sequence connection (own or shared) and the registry entry.
    void RegisterLogin(const char* prmUserNameP, const char* prmPasswordP, const char* prmDataSourceNameP,
                       const char* prmDatabaseP);

    // The user, data source and database as the connection messages show them.
    struct ShownLogon
    {
        bool given = false; // set by ShowLogonAs
        WQString userName;
        WQString dataSource;
        WQString database;
    };
    ShownLogon LogonAsShown(const char* prmUserNameP, const char* prmDataSourceNameP,
                            const char* prmDatabaseP) const;

    // Oracle call interface halves (sql/oracle).
    bool OracleBackendReady();
    bool OracleCommit();
    bool OracleRollback();
    WQString OracleGetSystemTableName();
    bool OracleHasAutoIncrementIdentityFields();
    void OracleConnectBackend(const char* prmUserNameP, const char* prmPasswordP, const char* prmHostNameP,
                              const char* prmDatabaseP);
    void OracleSetAutoCommit(bool prmAutoCommit);
    bool OracleCommitClosesCursors();
    void OracleAllocateHandles();
    void OracleDisconnect();
    WQString OracleGetColumnName(const WQString& prmTableName, int prmPosition);
    bool OracleLoadLibrary();
    bool OracleUnloadLibrary();

    // ODBC halves (sql/odbc).
    bool OdbcBackendReady();
    bool OdbcCommit();
    bool OdbcRollback();
    WQString OdbcGetSystemTableName();
    bool OdbcHasAutoIncrementIdentityFields();
    void OdbcConnectBackend(const char* prmUserNameP, const char* prmPasswordP,
                            const char* prmDataSourceNameP, const char* prmDatabaseP);
    void OdbcSetAutoCommit(bool prmAutoCommit);
    bool OdbcCommitClosesCursors();
    void OdbcAllocateHandles();
    void OdbcDisconnect();
    WQString OdbcGetColumnName(const WQString& prmTableName, int prmPosition);
    bool OdbcLoadLibrary();
    bool OdbcUnloadLibrary();
    bool OdbcEndTransaction(bool prmCommit);

    using BoolOp = bool (DatabaseConnection::*)();
    using TextOp = WQString (DatabaseConnection::*)();
    using ConnectOp = void (DatabaseConnection::*)(const char*, const char*, const char*, const char*);
    using SetAutoCommitOp = void (DatabaseConnection::*)(bool);
    using VoidOp = void (DatabaseConnection::*)();
    using ColumnNameOp = WQString (DatabaseConnection::*)(const WQString&, int);

    SQLOperationTable<DatabaseConnection, COP_UNLOAD_LIBRARY + 1> ops_;
    std::int32_t backendIndex_;
    WQString productName_;
    bool withoutSeqConnection_;
    ConnectionRecord loginRecord_;
    DatabaseConnection* seqConnectionP_;
    void* handlesP_;
    bool autoCommit_;
    bool connected_;
    bool isSeqConnection_;
    WQString userName_;
    SQLSelect* seqSelectP_;
    SQLUpdate* seqUpdateP_;
    SQLSessionLimits limits_;
    ShownLogon shownLogon_;
    std::unique_ptr<SQLCancelState> cancelP_;

    friend class SQLStatement;
    friend class SQLTransaction;
    friend class SQLCancellable;
    friend class SQLCancelHeldOff;
};
