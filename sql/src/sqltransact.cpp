// Transaction scopes and the process-wide list of live scopes.
#include "sqltransact.h"

#include <algorithm>
#include <vector>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "wqcoredebug.h"
#include "wqplatform.h"

namespace
{
// Room the scope list takes when it first grows.
constexpr std::size_t SCOPE_LIST_CAPACITY = 1024;

// The list is created on first use, so a scope opened while other static objects are still being
// built finds it ready.
std::vector<SQLTransaction*>& Scopes()
{
    static std::vector<SQLTransaction*> gblScopes;
    return gblScopes;
}
} // namespace

SQLTransaction::SQLTransaction(DatabaseConnection* prmConnectionP)
    : lockReads(false), noWait(false),
      itsConnectP(prmConnectionP != nullptr ? prmConnectionP : DatabaseConnection::DefaultConnection()),
      finished_(false), backendIndex_(SQL_BACKEND_ORACLE)
{
    WQASSERT(itsConnectP != 0);
    if (itsConnectP == nullptr)
    {
        throw SQLException("No database connection for the transaction", nullptr, 0, WQString());
    }
    backendIndex_ = itsConnectP->GetBackendIndex();
    // Registered only after the connection check: a constructor that throws runs no destructor,
    // and the list would keep a dangling pointer.
    std::vector<SQLTransaction*>& scopes = Scopes();
    if (scopes.capacity() == 0)
    {
        scopes.reserve(SCOPE_LIST_CAPACITY);
    }
    scopes.push_back(this);
    SQLTransaction::FillOperationTable();
}

// Commits unless Rollback ended the scope. The scope is still listed while it commits, which does
// no harm as IsNested passes over the scope that asks.
SQLTransaction::~SQLTransaction()
{
    // A failed commit at the end of the scope must not leave the destructor: it is shown instead.
    try
    {
        if (!finished_)
        {
            (void)Commit();
        }
    }
    catch (const SQLException& prmException)
    {
        prmException.Show();
    }
    catch (...)
    {
    }
    // Reached after a failed commit too, so the list never keeps a destroyed scope.
    std::vector<SQLTransaction*>& scopes = Scopes();
    auto found = std::find(scopes.begin(), scopes.end(), this);
    if (found != scopes.end())
    {
        scopes.erase(found);
    }
}

void SQLTransaction::FillOperationTable()
{
    ops_.Fill<IsolationOp>(TOP_SET_ISOLATION_LEVEL, &SQLTransaction::OracleSetIsolationLevel,
                           &SQLTransaction::OdbcSetIsolationLevel);
}

// With another live scope on the same connection this does nothing and answers true; the work is
// committed by the last scope left.
bool SQLTransaction::Commit()
{
    if (IsNested())
    {
        return true;
    }
    return itsConnectP->Commit();
}

// Takes effect on the whole connection even from a nested scope, so the outer scopes' uncommitted
// work goes too. finished_ is set first, which keeps the destructor from committing even if the
// rollback throws.
bool SQLTransaction::Rollback()
{
    finished_ = true;
    return itsConnectP->Rollback();
}

bool SQLTransaction::SetIsolationLevel(int prmLevel)
{
    return (this->*ops_.Get<IsolationOp>(TOP_SET_ISOLATION_LEVEL, backendIndex_, "SQLTransaction"))(prmLevel);
}

// Any other live scope on the connection counts, whether opened before or after this one.
bool SQLTransaction::IsNested() const
{
    for (const SQLTransaction* scopeP : Scopes())
    {
        if (scopeP != this && scopeP->itsConnectP == itsConnectP)
        {
            return true;
        }
    }
    return false;
}

// One scope that asks for locking is enough, at whatever depth it was opened.
bool SQLTransaction::IsLockingReads(const DatabaseConnection* prmConnectionP)
{
    for (const SQLTransaction* scopeP : Scopes())
    {
        if (scopeP->itsConnectP == prmConnectionP && scopeP->lockReads)
        {
            return true;
        }
    }
    return false;
}

bool SQLTransaction::IsNoWait(const DatabaseConnection* prmConnectionP)
{
    for (const SQLTransaction* scopeP : Scopes())
    {
        if (scopeP->itsConnectP == prmConnectionP && scopeP->noWait)
        {
            return true;
        }
    }
    return false;
}
