// Transaction scopes: the outermost live scope on a connection commits at its end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sqloptable.h"

class DatabaseConnection;

class SQLTransaction
{
public:
    // The one operation of the per-backend table.
    enum TransactionOperation : std::size_t
    {
        TOP_SET_ISOLATION_LEVEL = 0
    };

    explicit SQLTransaction(DatabaseConnection* prmConnectionP = nullptr);
    SQLTransaction(const SQLTransaction&) = delete;
    SQLTransaction& operator=(const SQLTransaction&) = delete;
    virtual ~SQLTransaction();

    bool Commit();
    bool Rollback();
    // Levels 1 read uncommitted, 2 read committed, 3 repeatable read, 4 serializable.
    bool SetIsolationLevel(int prmLevel);
    bool IsNested() const;

    static bool IsLockingReads(const DatabaseConnection* prmConnectionP);
    static bool IsNoWait(const DatabaseConnection* prmConnectionP);

    DatabaseConnection* GetConnectionP() const { return itsConnectP; }
    bool IsFinished() const { return finished_; }

    // Public settings of the scope.
    bool lockReads;
    bool noWait;

protected:
    virtual void FillOperationTable();

private:
    bool OracleSetIsolationLevel(int prmLevel);
    bool OdbcSetIsolationLevel(int prmLevel);

    using IsolationOp = bool (SQLTransaction::*)(int);

    DatabaseConnection* itsConnectP;
    bool finished_;
    std::int32_t backendIndex_;
    SQLOperationTable<SQLTransaction, TOP_SET_ISOLATION_LEVEL + 1> ops_;
};
