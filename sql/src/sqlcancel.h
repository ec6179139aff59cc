// Cancelling a connection's statement from another thread: the state a connection keeps for it,
// and the frame each backend puts around an execution that may wait long (for a lock, on a server).
#pragma once

#include <mutex>

class DatabaseConnection;

struct SQLCancelState
{
    std::mutex mutex;
    // Set by RequestCancel until WithdrawCancel: the statement in progress is cancelled, and no
    // other may start.
    bool requested = false;
    // While above zero, executions neither refuse to start nor can be cancelled: the statements that
    // undo a unit's partial work (SQLCancelHeldOff).
    int heldOff = 0;
    // The execution in progress, while one runs: how to cancel it, and what it is called on.
    void (*cancelP)(void*) = nullptr;
    void* targetP = nullptr;
};

// Registers one execution for its whole run. prmCancelP(prmTargetP) cancels it (SQLCancel, the call
// interface's break call); it runs on the cancelling thread, under the state's lock, so the target
// stays valid while it runs.
class SQLCancellable
{
public:
    SQLCancellable(DatabaseConnection* prmConnectionP, void (*prmCancelP)(void*), void* prmTargetP);
    ~SQLCancellable();
    SQLCancellable(const SQLCancellable&) = delete;
    SQLCancellable& operator=(const SQLCancellable&) = delete;

    // A cancel was requested before the execution started: it must not run.
    bool Refused() const { return refused_; }

private:
    SQLCancelState* stateP_;
    bool refused_ = false;
};

// While it lives, the connection's executions run whether or not a cancel was requested, and a
// cancel does not reach them: the statements that undo a unit's partial work (a rollback to its
// savepoint) must run to their end, as commit and rollback do.
class SQLCancelHeldOff
{
public:
    explicit SQLCancelHeldOff(DatabaseConnection* prmConnectionP);
    ~SQLCancelHeldOff();
    SQLCancelHeldOff(const SQLCancelHeldOff&) = delete;
    SQLCancelHeldOff& operator=(const SQLCancelHeldOff&) = delete;

private:
    SQLCancelState* stateP_;
};
