// The engine's sessions and statements as the engine's own files see them.
//
// A session (standinsession.cpp) opens the database and keeps the objects that are its connection's
// alone: the enforcement triggers and the views it has made. Its transaction machinery
// (standintransaction.cpp) is the undo log, the slot that tells a live session from an ended one,
// the table locks, and the commit, rollback and recovery over them. A statement
// (standinstatement.cpp, standinsettings.cpp) is classified and run through that machinery, never
// around it.
#ifndef STANDINSESSION_H
#define STANDINSESSION_H

#include "standininternal.h"

#include <atomic>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wqstandin
{

// Begins an SQLite write transaction: the main file's write lock at once, a table file's when the
// transaction writes there. Answers SQLite's result.
int BeginWrite(sqlite3* prmDb);

// Runs prmWork as one SQLite write transaction.
template <typename F> void WriteTransaction(sqlite3* prmDb, F prmWork)
{
    const int rc = BeginWrite(prmDb);
    if (rc != SQLITE_OK)
    {
        throw EngineError(rc, "HY000", sqlite3_errmsg(prmDb));
    }
    try
    {
        prmWork();
        Exec(prmDb, "COMMIT");
    }
    catch (...)
    {
        (void)sqlite3_exec(prmDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

class SessionImpl;

class StatementImpl : public Statement
{
public:
    StatementImpl(SessionImpl& prmSession, const std::string& prmText);
    // One statement that a compound statement carries.
    StatementImpl(SessionImpl& prmSession, const std::vector<Token>& prmTokens);
    int ParameterCount() const override { return translation_.parameterCount; }
    void Bind(int prmPosition, const Value& prmValue) override;
    void ClearParameters() override { params_.clear(); }
    void Execute() override;
    std::int64_t RowsAffected() const override { return rowsAffected_; }
    bool IsSearchedWrite() const override { return kind_ == Kind::Dml && translation_.isSearchedWrite; }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch(std::vector<Value>& prmRow) override;
    void CloseCursor() override
    {
        rows_.clear();
        next_ = 0;
    }
    const std::string& Text() const override { return text_; }

private:
    enum class Kind
    {
        Empty,
        Dml,
        Schema,
        Session,
        Lock,
        Unlock,
        Truncate,
        Commit,
        Rollback,
        Begin,
        Compound
    };

    // ---- classifying and running (standinstatement.cpp) --------------------------------------------
    void Classify();
    void Translate();
    void Describe();
    void Dispatch();
    void RunCompound();
    void RunSchemaStatement();
    void RunDmlStatement();
    void RunDml();
    void AcquireTranslationLocks();
    bool PrepareWrite();
    [[noreturn]] void FailDml(int prmCode, const std::string& prmMessage, bool prmWrites,
                              bool prmTriggersMade);
    void CommitWrite(bool prmTriggersMade);
    int Step(int& prmCode, std::string& prmMessage);
    int MakeView(int& prmCode, std::string& prmMessage);
    void RunSchema();
    bool TrySchemaOnce(SchemaContext& prmContext, const std::vector<std::string>& prmTouched, bool prmLogged);
    void RunTruncate();

    // ---- session statements (standinsettings.cpp) --------------------------------------------------
    void RunSession();
    bool RunSqlServerSetting();
    bool RunInformixSetting();
    void RunLock();

    SessionImpl& session_;
    std::string text_;
    std::vector<Token> tokens_;
    std::exception_ptr tokenError_;
    Kind kind_ = Kind::Empty;
    Translation translation_;
    bool translated_ = false;
    std::vector<Value> params_;
    std::vector<std::vector<Value>> rows_;
    size_t next_ = 0;
    std::vector<ColumnInfo> columns_;
    std::int64_t rowsAffected_ = -1;
};

class SessionImpl : public Session
{
public:
    SessionImpl(const std::string& prmPath, const std::string& prmUser, const std::string& prmPassword);
    ~SessionImpl() override;

    Product GetProduct() const override { return product_; }
    const std::string& DatabasePath() const override { return path_; }
    const std::string& UserName() const override { return user_; }
    std::unique_ptr<Statement> Prepare(const std::string& prmText) override;
    void SetAutoCommit(bool prmOn) override;
    bool AutoCommit() const override { return autoCommit_; }
    bool HasTransactions() const override { return logged_; }
    bool InTransaction() const override { return begun_ && !autoCommit_; }
    void Commit() override;
    void Rollback() override;
    void SetIsolation(int prmLevel) override { isolation_ = prmLevel; }
    int Isolation() const override { return isolation_; }
    void SetLockTimeout(int prmMilliseconds) override { lockTimeout_ = prmMilliseconds; }
    int LockTimeout() const override { return lockTimeout_; }
    void Cancel() override;

    // ---- the frame of a statement ------------------------------------------------------------------

    // The frame of one statement's execution, which Cancel may end: any failure after a cancel is
    // the product's cancel error.
    void BeginRunning()
    {
        cancelled_.store(false);
        running_.store(true);
    }
    void EndRunning() { running_.store(false); }
    bool Cancelled() const { return cancelled_.load(); }
    // Oracle: how long a schema statement waits for a table lock (DDL_LOCK_TIMEOUT; 0, not at all, by
    // default).
    void SetDdlLockTimeout(int prmMilliseconds) { ddlLockTimeout_ = prmMilliseconds; }
    int DdlLockTimeout() const { return ddlLockTimeout_; }

    sqlite3* Db() const { return db_; }
    const std::string& Id() const { return id_; }
    LockFile& Locks() { return locks_; }
    std::string DatabaseName() const;
    SchemaContext Context() { return SchemaContext{db_, product_, user_, DatabaseName(), nullptr, nullptr}; }
    bool Logged() const { return logged_; }

    // ---- the session's own objects (standinsession.cpp) --------------------------------------------

    // Makes this session's enforcement triggers for a table before a statement writes to it; answers
    // whether the session's own schema changed, which a rollback of the transaction undoes.
    bool EnsureEnforcement(const std::string& prmTable);
    // After a rollback of the session's own schema: the triggers are made again before the next write.
    void ForgetEnforcement();
    // Makes the views that other sessions have created since the session last looked; answers whether
    // there were any.
    bool RefreshViews();
    // CREATE VIEW, inside the statement's write transaction.
    void CreateView(const std::string& prmName, const std::string& prmSql, bool prmReplace);
    // The view is this session's once its statement has committed.
    void ViewMade(const std::string& prmName) { madeViews_.insert(ToUpper(prmName)); }

    // ---- the transaction machinery (standintransaction.cpp) ----------------------------------------

    // A statement that reads or changes tables opens the transaction (implicitly, as the drivers do).
    void Begin() { begun_ = true; }
    void BeginSqliteWrite();
    // BEGIN WORK / BEGIN TRANSACTION.
    void BeginWork();
    // Without logging, LOCK TABLE holds its lock until UNLOCK TABLE or the end of the session.
    void KeepTableLock(const std::string& prmTable) { tableLocks_.insert(ToUpper(prmTable)); }
    void UnlockTable(const std::string& prmTable);
    static Error NoTransactions() { return Error(-256, "HYC00", "Transaction not available."); }
    // Appends one step to this session's log, inside the statement's SQLite transaction.
    void Log(char prmKind, const std::string& prmSql);
    // Commits the session's work: what completes it is done, the log goes, then the locks.
    void EndTransaction();
    // Ends the transaction after a statement in auto-commit mode or without logging.
    void AfterStatement();
    // Temporary triggers that write this session's undo log for one table.
    void EnsureUndo(const std::string& prmTable);
    // The same for the catalogue rows that schema statements change.
    void EnsureCatalogueUndo();
    // Schema changes make the undo triggers stale; they are made again when next needed.
    void DropUndoTriggers();
    // Rolls back the logged work of a session: this one, or one that ended without finishing it.
    void ReplayUndo(const std::string& prmSession);
    // Rolls back the work of sessions that ended without commit or rollback.
    void RecoverEndedSessions();

private:
    // Opening (standinsession.cpp).
    void OpenFile();
    void SetUp(const std::string& prmPassword);
    void UseRollbackJournal();
    void AttachTableFiles();
    void UpgradeFormat();

    // The transaction machinery (standintransaction.cpp).
    void RegisterUndoFunction();
    void CreateUndoLog();
    void CompleteCommit();
    void FinishTransaction();
    void CreateUndoTriggers(const std::string& prmTable, const std::string& prmTrigger);
    void RunUndoSteps(const std::string& prmSession);
    void AfterReplay();

    std::string path_;
    std::string user_;
    std::string id_;
    sqlite3* db_ = nullptr;
    Product product_ = Product::SqlServer;
    bool autoCommit_ = true;
    bool logged_ = true;
    bool begun_ = false;
    bool undoOn_ = false; // auto-commit: nothing to undo
    bool catalogueUndo_ = false;
    std::string enforcementCount_;    // the database's count when the session's triggers were made
    std::string viewsCount_;          // the database's count of views when the session made them
    std::set<std::string> madeViews_; // views the session has made (upper case)
    std::set<std::string> enforced_;  // tables the session has made its triggers for
    bool sessionTriggers_ = false;    // whether it may have any
    bool explicit_ = false;           // a transaction begun by a statement in auto-commit mode
    std::set<std::string> tableLocks_;
    long slot_ = -1;
    bool enforce_ = true;
    int isolation_ = 2;
    int lockTimeout_ = -1;
    int ddlLockTimeout_ = 0;
    // Set from another thread by Cancel while a statement runs.
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    LockFile locks_;
};

} // namespace wqstandin

#endif
