// Sessions and statements of the stand-in engine: execution, transactions, locks, journal and faults.
//
// Every statement runs as its own SQLite transaction, so that several sessions can hold uncommitted
// work at once as on the products (one session reserving identifiers while another has open inserts).
// A session's transaction is kept as an undo log in the database, written by temporary triggers that
// only this session's SQLite connection has (for its rows and for the catalogue rows of its schema
// changes) and by the schema statements (for tables created and put aside); rollback replays it
// backwards. The log outlives a client that ends without disconnecting: the next session to look
// finds the owner's slot free and rolls its work back. Other sessions see uncommitted rows (read
// uncommitted), while locking reads, lock statements and schema changes take real locks.
//
// One file of about 1,500 lines on purpose: the statements run inside their session's transaction
// machinery (undo log, slot, locks, enforcement triggers), which they reach through the session's own
// members; split, that machinery would have to be exposed in a header to every other file.
#include "standinparser.h"
#include "standinscripts.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <set>

namespace wqstandin
{

namespace
{

std::string NewSessionId()
{
    static std::atomic<int> counter{0};
    return std::to_string(::getpid()) + "." + std::to_string(++counter);
}

std::string BaseName(const std::string& prmPath)
{
    std::string name = prmPath.substr(prmPath.find_last_of('/') + 1);
    const size_t dot = name.find('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Value ColumnValue(sqlite3_stmt* prmStmt, int prmColumn)
{
    switch (sqlite3_column_type(prmStmt, prmColumn))
    {
    case SQLITE_INTEGER:
        return Value::Int(sqlite3_column_int64(prmStmt, prmColumn));
    case SQLITE_FLOAT:
        return Value::Double(sqlite3_column_double(prmStmt, prmColumn));
    case SQLITE_TEXT:
        return Value::Text(std::string(reinterpret_cast<const char*>(sqlite3_column_text(prmStmt, prmColumn)),
                                       static_cast<size_t>(sqlite3_column_bytes(prmStmt, prmColumn))));
    case SQLITE_BLOB:
    {
        const void* data = sqlite3_column_blob(prmStmt, prmColumn);
        const int size = sqlite3_column_bytes(prmStmt, prmColumn);
        return Value::Blob(data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                                : "");
    }
    default:
        return Value::Null();
    }
}

void BindValue(sqlite3_stmt* prmStmt, int prmPosition, const Value& prmValue)
{
    switch (prmValue.type)
    {
    case ValueType::Integer:
        sqlite3_bind_int64(prmStmt, prmPosition, prmValue.integer);
        break;
    case ValueType::Real:
        sqlite3_bind_double(prmStmt, prmPosition, prmValue.real);
        break;
    case ValueType::Text:
        sqlite3_bind_text(prmStmt, prmPosition, prmValue.bytes.data(),
                          static_cast<int>(prmValue.bytes.size()), SQLITE_TRANSIENT);
        break;
    case ValueType::Blob:
        sqlite3_bind_blob(prmStmt, prmPosition, prmValue.bytes.data(),
                          static_cast<int>(prmValue.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(prmStmt, prmPosition);
    }
}

// Salted one-way hash of a password ("$6$" scheme); an empty result when hashing fails.
std::string HashPassword(const std::string& prmPassword, const char* prmSetting)
{
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    const char* hash = ::crypt_r(prmPassword.c_str(), prmSetting, &data);
    return hash && hash[0] != '*' ? std::string(hash) : std::string();
}

Error LoginFailed(Product prmProduct, const std::string& prmUser)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return Error(18456, "28000", "Login failed for user '" + prmUser + "'.");
    case Product::Informix:
        return Error(-951, "28000",
                     "Incorrect password or user " + prmUser + " is not known on the database server.");
    case Product::Oracle:
        break;
    }
    return Error(1017, "28000", "ORA-01017: invalid username/password; logon denied");
}

// Refuses the login when the database keeps logins and the user or the password does not match.
void CheckLogin(sqlite3* prmDb, Product prmProduct, const std::string& prmUser,
                const std::string& prmPassword)
{
    if (Query(prmDb, "SELECT 1 FROM sqlite_master WHERE name = '_wq_logins'").empty() ||
        Query(prmDb, "SELECT 1 FROM _wq_logins LIMIT 1").empty())
    {
        return;
    }
    const auto rows = Query(prmDb, "SELECT hash FROM _wq_logins WHERE user = ?1", {prmUser});
    if (rows.empty() || rows[0][0].empty() || HashPassword(prmPassword, rows[0][0].c_str()) != rows[0][0])
    {
        throw LoginFailed(prmProduct, prmUser);
    }
}

// wq_undo_on(): whether this session's triggers log undo steps: inside a transaction that a
// rollback can undo, and not while the session replays a log.
void UndoOnFunction(sqlite3_context* prmContext, int, sqlite3_value**)
{
    sqlite3_result_int(prmContext, *static_cast<const bool*>(sqlite3_user_data(prmContext)) ? 1 : 0);
}

// The engine tables whose rows make up the schema state that a transaction can change.
const char* const kCatalogueTables[] = {"_wq_tables", "_wq_constraints", "_wq_indexes", "_wq_index_columns",
                                        "_wq_schemas"};

// Makes each table file of a database that does not exist yet (an empty SQLite file).
void MakeTableFiles(const std::string& prmDatabasePath, const char* prmSqlState)
{
    for (int n = 1; n <= kTableFiles; ++n)
    {
        const std::string file = TableFilePath(prmDatabasePath, n);
        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const std::string message = db ? sqlite3_errmsg(db) : "cannot create";
        sqlite3_close(db);
        if (rc != SQLITE_OK)
        {
            throw Error(0, prmSqlState, "stand-in table file " + file + ": " + message);
        }
    }
}

// Begins an SQLite write transaction. With the table files attached, it takes the main file's write
// lock at once and the table files' as the transaction writes them (BEGIN IMMEDIATE would lock every
// file at every statement): every writer takes the main file's first, so that no two writers ever
// wait for each other's table files.
int BeginWrite(sqlite3* prmDb)
{
    if (!sqlite3_db_filename(prmDb, TableFileSchema(1).c_str()))
    {
        return sqlite3_exec(prmDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    int rc = sqlite3_exec(prmDb, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_exec(prmDb, "UPDATE main._wq_meta SET value = value WHERE 0", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
        {
            (void)sqlite3_exec(prmDb, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    return rc;
}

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
    void Bind(int prmPosition, const Value& prmValue) override
    {
        if (prmPosition < 1)
        {
            throw Error(0, "07009", "Invalid parameter number");
        }
        if (static_cast<size_t>(prmPosition) > params_.size())
        {
            params_.resize(static_cast<size_t>(prmPosition));
        }
        params_[static_cast<size_t>(prmPosition) - 1] = prmValue;
    }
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

    void Classify();
    void Translate();
    void RunDml();
    int Step(int& prmCode, std::string& prmMessage);
    int MakeView(int& prmCode, std::string& prmMessage);
    void Dispatch();
    void RunSchemaStatement();
    void RunDmlStatement();
    void RunSchema();
    void RunSession();
    bool RunSqlServerSetting();
    bool RunInformixSetting();
    void RunLock();
    void RunTruncate();
    void RunCompound();
    void Describe();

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
    SessionImpl(const std::string& prmPath, const std::string& prmUser, const std::string& prmPassword)
        : path_(prmPath), user_(prmUser), id_(NewSessionId()), locks_(prmPath)
    {
        locks_.StopWaitingWhen(&cancelled_);
        struct stat st;
        if (::stat(prmPath.c_str(), &st) != 0)
        {
            throw Error(0, "08001", "stand-in database " + prmPath + " does not exist");
        }
        if (sqlite3_open_v2(FileUri(prmPath, "rw").c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI,
                            EngineVfs()) != SQLITE_OK)
        {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open";
            CloseDatabase(db_);
            db_ = nullptr;
            throw Error(0, "08001", "stand-in database " + prmPath + ": " + message);
        }
        try
        {
            sqlite3_busy_timeout(db_, 10000);
            // The schema of a large database stays in memory: a connection that changes it reads it.
            // SQLite syncs (so that it commits a transaction over several files through a super-journal)
            // to a file layer that does not wait for the disk: the work outlasts the process that did
            // it, however it ends, though not a failure of the machine.
            Exec(db_,
                 "PRAGMA trusted_schema = ON; PRAGMA foreign_keys = OFF; PRAGMA recursive_triggers = OFF; "
                 "PRAGMA cache_size = -65536; PRAGMA synchronous = NORMAL;");
            UseRollbackJournal();
            const auto rows = Query(db_, "SELECT value FROM _wq_meta WHERE key = 'product'");
            if (rows.empty() || !ParseProduct(rows[0][0], product_))
            {
                throw Error(0, "08001", prmPath + " is not a stand-in database");
            }
            lockTimeout_ = Rules(product_).defaultLockTimeoutMs;
            logged_ = Query(db_, "SELECT 1 FROM _wq_meta WHERE key = 'logging' AND value = '0'").empty();
            RegisterFunctions(db_, product_, &enforce_);
            sqlite3_create_function(db_, "wq_undo_on", 0, SQLITE_UTF8, &undoOn_, UndoOnFunction, nullptr,
                                    nullptr);
            AppendJournal(path_, id_, "connect", user_);
            CheckFault(path_, "connect", user_);
            CheckLogin(db_, product_, user_, prmPassword);
            // A table put aside is renamed back without touching other objects' text.
            Exec(db_, "PRAGMA legacy_alter_table = ON");
            // The transaction log; a database of an earlier build gets it on first use.
            if (Query(db_, "SELECT 1 FROM sqlite_master WHERE name = '_wq_undo'").empty())
            {
                Exec(db_, "CREATE TABLE IF NOT EXISTS _wq_undo(seq INTEGER PRIMARY KEY AUTOINCREMENT, slot "
                          "INTEGER NOT NULL, session TEXT NOT NULL, kind TEXT NOT NULL, sql TEXT NOT NULL); "
                          "CREATE INDEX IF NOT EXISTS _wq_undo_session ON _wq_undo(session, kind)");
            }
            UpgradeFormat();
            AttachTableFiles();
            slot_ = locks_.ClaimSlot();
            RecoverEndedSessions();
        }
        catch (...)
        {
            CloseDatabase(db_);
            db_ = nullptr;
            throw;
        }
    }

    ~SessionImpl() override
    {
        if (db_)
        {
            try
            {
                // Closing a session without commit discards its work, as the products do.
                ReplayUndo(id_);
            }
            catch (...)
            {
                // Nothing can be reported from here; what could not be undone stays.
            }
            try
            {
                AppendJournal(path_, id_, "disconnect", "");
            }
            catch (...)
            {
                // A destructor cannot fail: without memory the journal misses this record.
            }
            CloseDatabase(db_);
        }
    }

    Product GetProduct() const override { return product_; }
    const std::string& DatabasePath() const override { return path_; }
    const std::string& UserName() const override { return user_; }
    std::unique_ptr<Statement> Prepare(const std::string& prmText) override
    {
        return std::unique_ptr<Statement>(new StatementImpl(*this, prmText));
    }
    void SetAutoCommit(bool prmOn) override
    {
        if (!prmOn && !logged_)
        {
            throw NoTransactions();
        }
        if (prmOn && !autoCommit_)
        {
            EndTransaction();
        }
        autoCommit_ = prmOn;
        undoOn_ = !autoCommit_;
    }
    bool AutoCommit() const override { return autoCommit_; }
    bool HasTransactions() const override { return logged_; }
    bool InTransaction() const override { return begun_ && !autoCommit_; }
    void Commit() override
    {
        AppendJournal(path_, id_, "commit", "");
        CheckFault(path_, "commit", "");
        EndTransaction();
    }
    void Rollback() override
    {
        AppendJournal(path_, id_, "rollback", "");
        CheckFault(path_, "rollback", "");
        ReplayUndo(id_);
        EndTransaction();
    }
    void SetIsolation(int prmLevel) override { isolation_ = prmLevel; }
    int Isolation() const override { return isolation_; }
    void SetLockTimeout(int prmMilliseconds) override { lockTimeout_ = prmMilliseconds; }
    int LockTimeout() const override { return lockTimeout_; }
    // A lock wait ends at once; the engine's own work is short, and runs to its end.
    void Cancel() override
    {
        if (running_.load())
        {
            cancelled_.store(true);
        }
    }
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

    // ---- used by statements ------------------------------------------------------------------------

    sqlite3* Db() const { return db_; }
    const std::string& Id() const { return id_; }
    LockFile& Locks() { return locks_; }
    std::string DatabaseName() const { return BaseName(path_); }
    SchemaContext Context() { return SchemaContext{db_, product_, user_, DatabaseName(), nullptr, nullptr}; }
    bool Logged() const { return logged_; }
    // A statement that reads or changes tables opens the transaction (implicitly, as the drivers do).
    void Begin() { begun_ = true; }
    void BeginSqliteWrite()
    {
        const int rc = BeginWrite(db_);
        if (rc != SQLITE_OK)
        {
            throw EngineError(rc, "HY000", sqlite3_errmsg(db_));
        }
    }

    // BEGIN WORK / BEGIN TRANSACTION: in auto-commit mode a transaction of its own, until commit or
    // rollback; Informix refuses it inside a transaction.
    void BeginWork()
    {
        if (begun_ && !autoCommit_ && Rules(product_).beginRefusedInTransaction)
        {
            throw Error(-535, "25000", "Already in transaction.");
        }
        if (autoCommit_ && product_ != Product::Oracle)
        {
            explicit_ = true;
            autoCommit_ = false;
            undoOn_ = true;
        }
        begun_ = true;
    }

    // Without logging, LOCK TABLE holds its lock until UNLOCK TABLE or the end of the session.
    void KeepTableLock(const std::string& prmTable) { tableLocks_.insert(ToUpper(prmTable)); }
    void UnlockTable(const std::string& prmTable)
    {
        tableLocks_.erase(ToUpper(prmTable));
        locks_.Release(prmTable);
    }

    static Error NoTransactions() { return Error(-256, "HYC00", "Transaction not available."); }

    // Appends one step to this session's log, inside the statement's SQLite transaction.
    void Log(char prmKind, const std::string& prmSql)
    {
        Query(db_, "INSERT INTO _wq_undo(slot, session, kind, sql) VALUES(?1, ?2, ?3, ?4)",
              {std::to_string(slot_), id_, std::string(1, prmKind), prmSql});
    }

    // Ends the transaction: what completes it at commit is done and the undo log is dropped (its work
    // stays), and only then are the locks released. Released first, another session could commit
    // over the same rows while the log is still there, and a recovery after this client's death
    // would undo that session's work with this one's log. When completing the commit fails, the
    // transaction is rolled back whole, as the products end a transaction whose commit failed, and
    // the failure is reported; its locks go once its work is undone.
    void EndTransaction()
    {
        if (!Query(db_, "SELECT 1 FROM _wq_undo WHERE session = ?1 LIMIT 1", {id_}).empty())
        {
            try
            {
                const auto steps = Query(
                    db_, "SELECT sql FROM _wq_undo WHERE session = ?1 AND kind = 'c' ORDER BY seq", {id_});
                BeginSqliteWrite();
                for (const auto& step : steps)
                {
                    Exec(db_, step[0]);
                }
                CheckFault(path_, "commit-write", "");
                Query(db_, "DELETE FROM _wq_undo WHERE session = ?1", {id_});
                Exec(db_, "COMMIT");
            }
            catch (...)
            {
                const std::exception_ptr failure = std::current_exception();
                (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                try
                {
                    ReplayUndo(id_);
                }
                catch (...)
                {
                    // The log stays, and so do the locks: a rollback, the disconnect or the recovery
                    // after this client's end undoes the work.
                    std::rethrow_exception(failure);
                }
                FinishTransaction();
                std::rethrow_exception(failure);
            }
        }
        FinishTransaction();
    }

    // A transaction's end, once nothing of it is left to undo.
    void FinishTransaction()
    {
        begun_ = false;
        if (explicit_)
        {
            explicit_ = false;
            autoCommit_ = true;
            undoOn_ = false;
        }
        locks_.ReleaseAllBut(tableLocks_);
        CheckFault(path_, "pause", "commit");
    }

    void AfterStatement()
    {
        if (autoCommit_ || !logged_)
        {
            EndTransaction();
        }
    }

    // Every file commits through a rollback journal: SQLite then commits a transaction that wrote
    // several of them in all of them or in none, which a write-ahead log does not do across files. A
    // file of an earlier build is in WAL mode, which it can leave only while no other connection has
    // it open: the switch is tried without waiting, and left to a later session when it fails.
    void UseRollbackJournal()
    {
        sqlite3_busy_timeout(db_, 0);
        (void)sqlite3_exec(db_, "PRAGMA main.journal_mode = TRUNCATE", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db_, 10000);
    }

    // The table files, each by a URI that refuses a missing file rather than make an empty one.
    void AttachTableFiles()
    {
        for (int n = 1; n <= kTableFiles; ++n)
        {
            const std::string file = TableFilePath(path_, n);
            const std::string schema = TableFileSchema(n);
            if (sqlite3_exec(db_, ("ATTACH " + QuoteLiteral(FileUri(file, "rw")) + " AS " + schema).c_str(),
                             nullptr, nullptr, nullptr) != SQLITE_OK)
            {
                throw Error(0, "08001",
                            "stand-in database " + path_ + ": its table file " + file +
                                " cannot be opened: " + sqlite3_errmsg(db_));
            }
            Exec(db_, "PRAGMA " + schema + ".journal_mode = TRUNCATE; PRAGMA " + schema +
                          ".synchronous = NORMAL; PRAGMA " + schema + ".cache_size = -16384");
        }
    }

    // A file of an earlier build keeps enforcement triggers in the database, some of which act whatever
    // the catalogue says: they go, and this session's own take their place. A file without table files
    // gets them (its tables stay in the main file) and the table of views. A later format is refused.
    void UpgradeFormat()
    {
        auto format = [&]
        {
            const auto rows = Query(db_, "SELECT value FROM _wq_meta WHERE key = ?1", {"format"});
            return rows.empty() ? 1 : std::atoi(rows[0][0].c_str());
        };
        const int found = format();
        if (found > kDatabaseFormat)
        {
            throw Error(0, "08001",
                        path_ + " was written by a later build of the stand-in (format " +
                            std::to_string(found) + "); this build reads format " +
                            std::to_string(kDatabaseFormat) + " and earlier");
        }
        if (found == kDatabaseFormat)
        {
            return;
        }
        WriteTransaction(
            db_,
            [&]
            {
                const int current = format();
                if (current == kDatabaseFormat)
                {
                    return; // another session did it first
                }
                for (const auto& r : Query(db_, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                "name GLOB '_wq_c[0-9]*'"))
                {
                    Exec(db_, "DROP TRIGGER IF EXISTS main." + QuoteIdent(r[0]));
                }
                if (current < 3)
                {
                    // A table file left by an upgrade that did not finish is used as it is.
                    MakeTableFiles(path_, "08001");
                    UpgradeViewCatalogue(db_, product_);
                }
                if (current < 4)
                {
                    UpgradeSchemaCatalogue(db_, product_);
                }
                Query(db_, "INSERT OR REPLACE INTO _wq_meta VALUES(?1, ?2), ('enforcement', '0')",
                      {"format", std::to_string(kDatabaseFormat)});
            });
    }

    // Makes this session's enforcement triggers for a table before a statement writes to it, inside the
    // statement's write transaction. When another session (or this one) has added or dropped
    // constraints since, the triggers made so far go first. Answers whether the session's own schema
    // changed, which a rollback of the transaction undoes.
    bool EnsureEnforcement(const std::string& prmTable)
    {
        if (prmTable.empty())
        {
            return false;
        }
        bool changed = false;
        const auto count = Query(db_, "SELECT value FROM _wq_meta WHERE key = ?1", {"enforcement"});
        const std::string now = count.empty() ? "-" : count[0][0];
        if (now != enforcementCount_)
        {
            if (sessionTriggers_)
            {
                DropSessionTriggers(db_);
            }
            sessionTriggers_ = false;
            enforced_.clear();
            enforcementCount_ = now;
            changed = true;
        }
        const auto names = Query(db_, "SELECT name FROM _wq_tables WHERE name = ?1", {prmTable});
        if (names.empty() || !enforced_.insert(names[0][0]).second)
        {
            return changed;
        }
        sessionTriggers_ = true;
        SchemaContext context = Context();
        EnforceTable(context, names[0][0]);
        return true;
    }

    // User views are definitions in _wq_views, made by each session as temporary views of its own: a
    // view in the main file could not read tables of the table files. A statement that names a table
    // the session does not know makes the views that other sessions have created since it last looked
    // (the 'views' count has moved), and is tried again when there are any. Answers whether there were.
    bool RefreshViews()
    {
        const auto count = Query(db_, "SELECT value FROM _wq_meta WHERE key = ?1", {"views"});
        const std::string now = count.empty() ? "-" : count[0][0];
        if (now == viewsCount_)
        {
            return false;
        }
        bool made = false;
        for (const auto& r : Query(db_, "SELECT name, sql FROM _wq_views ORDER BY rowid"))
        {
            if (madeViews_.insert(ToUpper(r[0])).second)
            {
                // A definition that no longer reads fails where the view is used, as a view in the file
                // would.
                (void)sqlite3_exec(db_, r[1].c_str(), nullptr, nullptr, nullptr);
                made = true;
            }
        }
        viewsCount_ = now;
        return made;
    }

    // CREATE VIEW, inside the statement's write transaction: the name must be free among the tables of
    // every file and the views of every session.
    void CreateView(const std::string& prmName, const std::string& prmSql, bool prmReplace)
    {
        if (prmReplace && !Query(db_, "SELECT 1 FROM _wq_views WHERE name = ?1", {prmName}).empty())
        {
            Query(db_, "DELETE FROM _wq_views WHERE name = ?1", {prmName});
            Exec(db_, "DROP VIEW IF EXISTS temp." + QuoteIdent(prmName));
        }
        if (!ObjectSchema(db_, prmName).empty() ||
            !Query(db_, "SELECT 1 FROM _wq_views WHERE name = ?1", {prmName}).empty())
        {
            throw Error(SQLITE_ERROR, "HY000", "table " + QuoteIdent(prmName) + " already exists");
        }
        const std::string temp = "CREATE TEMP VIEW " + prmSql.substr(std::strlen("CREATE VIEW "));
        Exec(db_, temp);
        Query(db_, "INSERT INTO _wq_views(name, sql) VALUES(?1, ?2)", {prmName, temp});
        Query(db_, "UPDATE _wq_meta SET value = value + 1 WHERE key = ?1", {"views"});
    }

    // The view is this session's once its statement has committed.
    void ViewMade(const std::string& prmName) { madeViews_.insert(ToUpper(prmName)); }

    // After a rollback of the session's own schema: the triggers are made again before the next write.
    void ForgetEnforcement()
    {
        enforcementCount_.clear();
        enforced_.clear();
        sessionTriggers_ = true;
    }

    // Temporary triggers that write this session's undo log for one table.
    void EnsureUndo(const std::string& prmTable)
    {
        if (prmTable.empty() || !IsUserTable(db_, prmTable))
        {
            return;
        }
        const std::string key = ToUpper(prmTable);
        const std::string trigger = "_wq_undo_" + std::to_string(std::hash<std::string>()(key));
        if (!Query(db_, "SELECT 1 FROM temp.sqlite_master WHERE name = ?1", {trigger + "_i"}).empty())
        {
            return;
        }
        const auto names = Query(db_, "SELECT name FROM _wq_tables WHERE name = ?1", {prmTable});
        CreateUndoTriggers(names[0][0], trigger);
    }

    // The catalogue rows that a schema statement changes are logged like data rows; the triggers are
    // made the first time a schema statement runs inside a transaction.
    void EnsureCatalogueUndo()
    {
        if (catalogueUndo_)
        {
            return;
        }
        for (const char* table : kCatalogueTables)
        {
            CreateUndoTriggers(table, "_wq_mundo_" + std::string(table));
        }
        catalogueUndo_ = true;
    }

    void CreateUndoTriggers(const std::string& table, const std::string& trigger)
    {
        const std::string schema = PragmaSchema(db_, table);
        std::vector<std::string> cols;
        for (const auto& r : Query(db_, "SELECT name FROM pragma_table_info(?1, ?2)", {table, schema}))
        {
            cols.push_back(r[0]);
        }
        const std::string qt = QuoteIdent(schema) + "." + QuoteIdent(table);
        std::string insertCols, insertVals, updateSet;
        for (const std::string& c : cols)
        {
            insertCols += ", " + QuoteIdent(c);
            insertVals += " || ', ' || quote(OLD." + QuoteIdent(c) + ")";
            updateSet +=
                " || " + QuoteLiteral(", " + QuoteIdent(c) + " = ") + " || quote(OLD." + QuoteIdent(c) + ")";
        }
        const std::string on =
            " ON " + qt + " WHEN wq_undo_on() BEGIN INSERT INTO _wq_undo(slot, session, kind, sql) VALUES(" +
            std::to_string(slot_) + ", " + QuoteLiteral(id_) + ", 'u', ";
        Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(trigger + "_i") + " AFTER INSERT" + on +
                      QuoteLiteral("DELETE FROM " + qt + " WHERE rowid = ") + " || NEW.rowid); END");
        Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(trigger + "_d") + " AFTER DELETE" + on +
                      QuoteLiteral("INSERT INTO " + qt + "(rowid" + insertCols + ") VALUES(") +
                      " || OLD.rowid" + insertVals + " || ')'); END");
        Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(trigger + "_u") + " AFTER UPDATE" + on +
                      QuoteLiteral("UPDATE " + qt + " SET rowid = ") + " || OLD.rowid" + updateSet + " || " +
                      QuoteLiteral(" WHERE rowid = ") + " || NEW.rowid); END");
    }

    // Schema changes make the undo triggers stale; they are made again when next needed.
    void DropUndoTriggers()
    {
        for (const auto& r : Query(db_, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name "
                                        "LIKE '\\_wq\\_undo\\_%' ESCAPE '\\'"))
        {
            Exec(db_, "DROP TRIGGER IF EXISTS temp." + QuoteIdent(r[0]));
        }
    }

    // Rolls back the logged work of a session (this one, or one that ended without finishing it), in
    // one SQLite transaction: the enforcing objects of the tables whose schema it changed go, the
    // steps run backwards, and the objects are made again from the catalogue rows as they were.
    void ReplayUndo(const std::string& prmSession)
    {
        if (Query(db_, "SELECT 1 FROM _wq_undo WHERE session = ?1 LIMIT 1", {prmSession}).empty())
        {
            return;
        }
        enforce_ = false;
        undoOn_ = false;
        try
        {
            BeginSqliteWrite();
            std::vector<std::string> tables;
            for (const auto& r :
                 Query(db_, "SELECT DISTINCT sql FROM _wq_undo WHERE session = ?1 AND kind = 'r'",
                       {prmSession}))
            {
                tables.push_back(r[0]);
            }
            SchemaContext context = Context();
            DropEnforcement(context, tables);
            for (const auto& step :
                 Query(db_, "SELECT sql FROM _wq_undo WHERE session = ?1 AND kind = 'u' ORDER BY seq DESC",
                       {prmSession}))
            {
                Exec(db_, step[0]);
            }
            RestoreEnforcement(context, tables);
            Query(db_, "DELETE FROM _wq_undo WHERE session = ?1", {prmSession});
            Exec(db_, "COMMIT");
            if (!tables.empty())
            {
                ForgetEnforcement();
            }
        }
        catch (...)
        {
            (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            ForgetEnforcement();
            enforce_ = true;
            undoOn_ = !autoCommit_;
            DropUndoTriggers();
            throw;
        }
        enforce_ = true;
        undoOn_ = !autoCommit_;
        DropUndoTriggers();
    }

    // Rolls back the work of sessions that ended without commit or rollback (their process was
    // killed): their slot is free, or it is this session's own.
    // The sessions with a log are found one by one through the log's index, so that a long
    // transaction's log is not read at every statement.
    void RecoverEndedSessions()
    {
        std::string after;
        for (;;)
        {
            const auto r =
                Query(db_, "SELECT session, slot FROM _wq_undo WHERE session > ?1 ORDER BY session LIMIT 1",
                      {after});
            if (r.empty())
            {
                return;
            }
            after = r[0][0];
            const long slot = std::atol(r[0][1].c_str());
            if (after != id_ && (slot == slot_ || !locks_.SlotInUse(slot)))
            {
                try
                {
                    ReplayUndo(after);
                }
                catch (const Error&)
                {
                    // Tried again at the next statement.
                }
            }
        }
    }

private:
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

StatementImpl::StatementImpl(SessionImpl& prmSession, const std::string& prmText)
    : session_(prmSession), text_(prmText)
{
    try
    {
        tokens_ = Tokenize(prmText, session_.GetProduct());
        Classify();
    }
    catch (const Error&)
    {
        tokenError_ = std::current_exception();
    }
}

StatementImpl::StatementImpl(SessionImpl& prmSession, const std::vector<Token>& prmTokens)
    : session_(prmSession), text_(Untokenize(prmTokens)), tokens_(prmTokens)
{
    Classify();
}

void StatementImpl::Classify()
{
    const std::vector<Token>& t = tokens_;
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (t.empty())
    {
        kind_ = Kind::Empty;
    }
    else if (is(0, "COMMIT"))
    {
        kind_ = Kind::Commit;
    }
    else if (is(0, "ROLLBACK"))
    {
        kind_ = Kind::Rollback;
    }
    else if (is(0, "BEGIN") && (t.size() == 1 || is(1, "WORK") || is(1, "TRAN") || is(1, "TRANSACTION")))
    {
        kind_ = Kind::Begin;
    }
    else if (is(0, "LOCK") && is(1, "TABLE"))
    {
        kind_ = Kind::Lock;
    }
    else if (is(0, "UNLOCK") && is(1, "TABLE"))
    {
        kind_ = Kind::Unlock;
    }
    else if (is(0, "TRUNCATE"))
    {
        kind_ = Kind::Truncate;
    }
    else if (IsCompound(session_.GetProduct(), t))
    {
        kind_ = Kind::Compound;
    }
    else if ((is(0, "SET") && !is(1, "CONSTRAINTS") && !is(1, "INDEXES")) ||
             (is(0, "ALTER") && is(1, "SESSION")))
    {
        kind_ = Kind::Session;
    }
    else if ((is(0, "CREATE") && (is(1, "TABLE") || is(1, "INDEX") || is(1, "UNIQUE") || is(1, "CLUSTERED") ||
                                  is(1, "NONCLUSTERED") || is(1, "DISTINCT"))) ||
             (is(0, "DROP") && (is(1, "TABLE") || is(1, "INDEX"))) || (is(0, "ALTER") && is(1, "TABLE")) ||
             (session_.GetProduct() == Product::SqlServer && (is(0, "CREATE") || is(0, "DROP")) &&
              is(1, "SCHEMA")) ||
             (is(0, "SET") && (is(1, "CONSTRAINTS") || is(1, "INDEXES"))) ||
             IsScriptSchemaStatement(session_.GetProduct(), t))
    {
        kind_ = Kind::Schema;
    }
    else
    {
        kind_ = Kind::Dml;
        Translate();
    }
}

// A statement that cannot be translated when prepared (a table created since) is tried again when
// executed.
void StatementImpl::Translate()
{
    const DatabaseSchema schema(session_.Db());
    try
    {
        translation_ = TranslateStatement(tokens_, session_.GetProduct(), &schema);
    }
    catch (const Error&)
    {
        if (!session_.RefreshViews())
        {
            throw;
        }
        translation_ = TranslateStatement(tokens_, session_.GetProduct(), &schema);
    }
    translated_ = true;
    if (translation_.isQuery)
    {
        Describe();
    }
}

// Column names of a query, known before it runs (SQLNumResultCols after SQLPrepare).
void StatementImpl::Describe()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(session_.Db(), translation_.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    {
        return; // reported when executed
    }
    columns_.clear();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
    {
        const char* decl = sqlite3_column_decltype(stmt, c);
        columns_.push_back({sqlite3_column_name(stmt, c), decl ? decl : ""});
    }
    sqlite3_finalize(stmt);
}

void StatementImpl::Execute()
{
    rows_.clear();
    next_ = 0;
    rowsAffected_ = -1;
    AppendJournal(session_.DatabasePath(), session_.Id(), "sql", text_);
    CheckFault(session_.DatabasePath(), "statement", text_);
    try
    {
        if (tokenError_ && kind_ == Kind::Dml && !translated_)
        {
            Translate();
            tokenError_ = nullptr;
        }
        else if (tokenError_)
        {
            std::rethrow_exception(tokenError_);
        }
    }
    catch (const EngineError& e)
    {
        throw MapSqliteError(session_.GetProduct(), e.native, e.what());
    }
    struct Running
    {
        explicit Running(SessionImpl& prmSession) : session(prmSession) { session.BeginRunning(); }
        ~Running() { session.EndRunning(); }
        SessionImpl& session;
    } running(session_);
    try
    {
        try
        {
            Dispatch();
        }
        catch (const EngineError& e)
        {
            throw MapSqliteError(session_.GetProduct(), e.native, e.what());
        }
    }
    catch (...)
    {
        // A failed statement in auto-commit mode ends its transaction: the locks it took go.
        if (session_.AutoCommit())
        {
            try
            {
                session_.EndTransaction();
            }
            catch (...)
            {
                // The statement's own failure is the one reported.
            }
        }
        // A cancelled statement fails with the cancel, whatever its lock wait or its work then said.
        if (session_.Cancelled())
        {
            throw CancelledError(session_.GetProduct());
        }
        throw;
    }
}

void StatementImpl::Dispatch()
{
    const Product product = session_.GetProduct();
    if (kind_ == Kind::Dml || kind_ == Kind::Schema || kind_ == Kind::Lock || kind_ == Kind::Truncate)
    {
        session_.RecoverEndedSessions();
        session_.Begin();
    }
    // Without logging there is no transaction to begin or end.
    if ((kind_ == Kind::Commit || kind_ == Kind::Rollback || kind_ == Kind::Begin) && !session_.Logged())
    {
        throw SessionImpl::NoTransactions();
    }
    switch (kind_)
    {
    case Kind::Empty:
        throw SyntaxError(product, "");
    case Kind::Commit:
        session_.Commit();
        return;
    case Kind::Rollback:
        session_.Rollback();
        return;
    case Kind::Begin:
        session_.BeginWork();
        return;
    case Kind::Session:
        RunSession();
        return;
    case Kind::Lock:
        RunLock();
        session_.AfterStatement();
        return;
    case Kind::Unlock:
        // UNLOCK TABLE t: the end of a lock taken without a transaction.
        if (!session_.Logged() && tokens_.size() > 2)
        {
            session_.UnlockTable(tokens_.back().text);
        }
        return;
    case Kind::Truncate:
        RunTruncate();
        return;
    case Kind::Schema:
        RunSchemaStatement();
        return;
    case Kind::Dml:
        RunDmlStatement();
        return;
    case Kind::Compound:
        RunCompound();
        return;
    }
}

// SQL Server's IF runs its statements when its condition holds; CREATE SCHEMA runs its statements.
void StatementImpl::RunCompound()
{
    const DatabaseSchema schema(session_.Db());
    const Compound compound = ReadCompound(session_.GetProduct(), tokens_, schema, session_.UserName());
    if (!compound.conditionSql.empty())
    {
        const auto answer = Query(session_.Db(), compound.conditionSql);
        if (answer.empty() || answer[0][0] != "1")
        {
            return;
        }
    }
    for (const std::vector<Token>& member : compound.members)
    {
        StatementImpl statement(session_, member);
        statement.Dispatch();
        rowsAffected_ = statement.rowsAffected_;
    }
}

// A schema statement, inside the transaction of the products that undo it on rollback.
void StatementImpl::RunSchemaStatement()
{
    // Oracle commits before and after every DDL statement.
    const bool commits = Rules(session_.GetProduct()).ddlCommits;
    if (commits)
    {
        session_.EndTransaction();
    }
    else if (!session_.AutoCommit())
    {
        session_.EnsureCatalogueUndo();
    }
    session_.DropUndoTriggers();
    try
    {
        RunSchema();
    }
    catch (...)
    {
        session_.DropUndoTriggers();
        throw;
    }
    session_.DropUndoTriggers();
    if (commits)
    {
        session_.EndTransaction();
    }
    session_.AfterStatement();
}

void StatementImpl::RunDmlStatement()
{
    // A view is DDL: on Oracle it commits before and after itself too.
    const bool commits = translation_.isDdl && Rules(session_.GetProduct()).ddlCommits;
    if (commits)
    {
        session_.EndTransaction();
    }
    RunDml();
    if (commits)
    {
        session_.EndTransaction();
    }
    session_.AfterStatement();
}

// Runs the translated statement with its parameters, keeping its columns and rows; answers SQLite's
// result of the last step, with the connection's error code and message as they were then.
int StatementImpl::Step(int& prmCode, std::string& prmMessage)
{
    sqlite3* db = session_.Db();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, translation_.sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
    {
        for (int p = 1; p <= sqlite3_bind_parameter_count(stmt); ++p)
        {
            const char* name = sqlite3_bind_parameter_name(stmt, p);
            const int position = name ? std::atoi(name + 1) : p;
            if (position >= 1 && static_cast<size_t>(position) <= params_.size())
            {
                BindValue(stmt, p, params_[static_cast<size_t>(position) - 1]);
            }
        }
        columns_.clear();
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        {
            const char* decl = sqlite3_column_decltype(stmt, c);
            columns_.push_back({sqlite3_column_name(stmt, c), decl ? decl : ""});
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        {
            std::vector<Value> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            {
                row.push_back(ColumnValue(stmt, c));
            }
            rows_.push_back(std::move(row));
        }
    }
    prmCode = sqlite3_errcode(db);
    prmMessage = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
}

void StatementImpl::RunDml()
{
    const Product product = session_.GetProduct();
    const int wait = translation_.waitMs == -2 ? session_.LockTimeout() : translation_.waitMs;
    for (const LockRequest& lock : translation_.locks)
    {
        if (!session_.Locks().Acquire(lock.table, lock.mode, wait))
        {
            throw LockError(product, false, lock.table);
        }
    }
    if (!translation_.locks.empty())
    {
        session_.RecoverEndedSessions();
    }
    sqlite3* db = session_.Db();
    const bool writes = !translation_.isQuery;
    if (writes)
    {
        session_.EnsureUndo(translation_.targetTable);
    }
    if (writes && BeginWrite(db) != SQLITE_OK)
    {
        throw MapSqliteError(product, sqlite3_errcode(db), sqlite3_errmsg(db));
    }
    bool triggersMade = false;
    if (writes)
    {
        try
        {
            triggersMade = session_.EnsureEnforcement(translation_.targetTable);
        }
        catch (...)
        {
            (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            session_.ForgetEnforcement();
            throw;
        }
    }
    int code = SQLITE_OK;
    std::string message;
    int rc = translation_.isDdl ? MakeView(code, message) : Step(code, message);
    if (rc != SQLITE_DONE && !writes && message.rfind("no such table", 0) == 0 && session_.RefreshViews())
    {
        rc = Step(code, message); // a view of another session over a view it had not made yet
    }
    if (rc != SQLITE_DONE)
    {
        rows_.clear();
        if (writes)
        {
            (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (triggersMade)
        {
            session_.ForgetEnforcement();
        }
        if ((code & 0xff) == SQLITE_CONSTRAINT)
        {
            SchemaContext context = session_.Context();
            const std::string verb = translation_.isInsert ? "INSERT" : tokens_[0].Upper();
            throw ConstraintFailure(context, message, verb);
        }
        throw MapSqliteError(product, code, message);
    }
    if (writes)
    {
        if (!translation_.isDdl)
        {
            rowsAffected_ = sqlite3_changes64(db);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        {
            const std::string error = sqlite3_errmsg(db);
            (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (triggersMade)
            {
                session_.ForgetEnforcement();
            }
            throw MapSqliteError(product, SQLITE_ERROR, error);
        }
        if (translation_.isDdl)
        {
            session_.ViewMade(translation_.view);
        }
    }
}

// CREATE VIEW in the place of Step: answers SQLITE_DONE, or the failure with SQLite's code and message.
// The row count stays what the connection last counted, as for a view made by SQLite itself.
int StatementImpl::MakeView(int& prmCode, std::string& prmMessage)
{
    sqlite3* db = session_.Db();
    rowsAffected_ = sqlite3_changes64(db);
    columns_.clear();
    try
    {
        session_.CreateView(translation_.view, translation_.sql, translation_.replace);
    }
    catch (const Error& e)
    {
        prmCode = e.native;
        prmMessage = e.what();
        return SQLITE_ERROR;
    }
    prmCode = SQLITE_OK;
    return SQLITE_DONE;
}

// A schema statement needs an exclusive lock on every table whose definition or constraint state it
// changes, as on the products, where such a statement waits for (and fails on) a table that another
// session holds. Which tables these are is known once the statement has run; it runs inside an SQLite
// transaction that commits only when their locks can be had at once. Otherwise the transaction is
// rolled back, the locks are waited for outside it (the other session must be able to go on writing)
// and the statement runs again.
void StatementImpl::RunSchema()
{
    struct LocksBusy
    {
    };
    const Product product = session_.GetProduct();
    // Oracle's DDL waits for a table lock only as long as DDL_LOCK_TIMEOUT says (by default not at all).
    const int wait = Rules(product).ddlCommits ? session_.DdlLockTimeout() : session_.LockTimeout();
    std::vector<std::string> touched;
    SchemaContext context = session_.Context();
    context.touched = &touched;
    // Inside a transaction that a rollback can undo, the statement logs how to undo it.
    const bool logged = !Rules(product).ddlCommits && session_.Logged() && !session_.AutoCommit();
    if (logged)
    {
        context.log = [&](char prmKind, const std::string& prmSql) { session_.Log(prmKind, prmSql); };
    }
    auto lockAll = [&](int prmWaitMs)
    {
        for (const std::string& table : touched)
        {
            if (!session_.Locks().Acquire(table, LockMode::Exclusive, prmWaitMs))
            {
                return false;
            }
        }
        return true;
    };
    for (;;)
    {
        touched.clear();
        try
        {
            WriteTransaction(session_.Db(),
                             [&]
                             {
                                 try
                                 {
                                     // A statement classed as schema work that no schema
                                     // statement reads is not one the product has.
                                     if (!ExecuteSchemaStatement(context, tokens_))
                                     {
                                         throw SyntaxError(product, tokens_.size() > 1 ? tokens_[1].text
                                                                                       : tokens_[0].text);
                                     }
                                 }
                                 catch (const Error&)
                                 {
                                     // A statement that fails waits for its locks all the same first.
                                     if (!lockAll(0))
                                     {
                                         throw LocksBusy();
                                     }
                                     throw;
                                 }
                                 if (!lockAll(0))
                                 {
                                     throw LocksBusy();
                                 }
                                 if (logged)
                                 {
                                     for (const std::string& table : touched)
                                     {
                                         session_.Log('r', table);
                                     }
                                 }
                             });
            return;
        }
        catch (const LocksBusy&)
        {
        }
        // Each run ends with at least one more of the locks held, so the runs come to an end.
        for (const std::string& table : touched)
        {
            if (!session_.Locks().Acquire(table, LockMode::Exclusive, wait))
            {
                throw LockError(product, false, table);
            }
        }
        // A lock left by a client that was killed: its work is undone before this statement runs.
        session_.RecoverEndedSessions();
    }
}

namespace
{

// The isolation level that the words at i name (READ COMMITTED, Informix's COMMITTED READ ...), 0 for none.
int IsolationLevelAt(const std::vector<Token>& prmTokens, size_t prmAt)
{
    static const struct
    {
        const char* first;
        const char* second; // null when one word names the level
        int level;
    } phrases[] = {{"READ", "UNCOMMITTED", 1},   {"READ", "COMMITTED", 2},  {"REPEATABLE", "READ", 4},
                   {"SERIALIZABLE", nullptr, 8}, {"SNAPSHOT", nullptr, 8},  {"DIRTY", "READ", 1},
                   {"COMMITTED", "READ", 2},     {"CURSOR", "STABILITY", 4}};
    auto is = [&](size_t i, const char* w) { return i < prmTokens.size() && prmTokens[i].Is(w); };
    for (const auto& phrase : phrases)
    {
        if (is(prmAt, phrase.first) && (!phrase.second || is(prmAt + 1, phrase.second)))
        {
            return phrase.level;
        }
    }
    return 0;
}

} // namespace

void StatementImpl::RunSession()
{
    const std::vector<Token>& t = tokens_;
    const Product product = session_.GetProduct();
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(0, "ALTER"))
    {
        if (product != Product::Oracle || !is(2, "SET") || t.size() < 6 || !t[4].Is("="))
        {
            throw Error(922, "42000", "ORA-00922: missing or invalid option");
        }
        if (t[3].Is("DDL_LOCK_TIMEOUT"))
        {
            // Seconds, 0 to 1,000,000, as the product takes them.
            const bool number = t.size() == 6 && t[5].kind == TokenKind::Number &&
                                t[5].text.find_first_not_of("0123456789") == std::string::npos &&
                                t[5].text.size() <= 7 && std::atol(t[5].text.c_str()) <= 1000000;
            if (!number)
            {
                throw Error(2097, "HY000",
                            "ORA-02097: parameter cannot be modified because specified value is invalid");
            }
            session_.SetDdlLockTimeout(static_cast<int>(std::atol(t[5].text.c_str()) * 1000));
            return;
        }
        return; // NLS settings: dates and numbers are always exchanged in the library's forms
    }
    if (is(1, "TRANSACTION"))
    {
        if (is(2, "READ") && (is(3, "ONLY") || is(3, "WRITE")) && product == Product::Oracle)
        {
            return;
        }
        const int level = is(2, "ISOLATION") && is(3, "LEVEL") ? IsolationLevelAt(t, 4) : 0;
        const bool oracleOk = level == 2 || level == 8;
        if (level == 0 || (product == Product::Oracle && !oracleOk))
        {
            if (product == Product::Oracle)
            {
                throw Error(2179, "42000",
                            "ORA-02179: valid options: ISOLATION LEVEL { SERIALIZABLE | READ COMMITTED }");
            }
            throw SyntaxError(product, t.size() > 4 ? t[4].text : t.back().text);
        }
        session_.SetIsolation(level);
        return;
    }
    if ((product == Product::SqlServer && RunSqlServerSetting()) ||
        (product == Product::Informix && RunInformixSetting()))
    {
        return;
    }
    throw SyntaxError(product, t.size() > 1 ? t[1].text : t[0].text);
}

// SET LOCK_TIMEOUT n and the SET options without effect here; false for any other SET.
bool StatementImpl::RunSqlServerSetting()
{
    const std::vector<Token>& t = tokens_;
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(1, "IDENTITY_INSERT"))
    {
        SetIdentityInsert(session_.Db(), t);
        return true;
    }
    if (is(1, "LOCK_TIMEOUT"))
    {
        size_t i = 2;
        bool negative = false;
        if (is(i, "-"))
        {
            negative = true;
            ++i;
        }
        if (i >= t.size() || t[i].kind != TokenKind::Number)
        {
            throw SyntaxError(Product::SqlServer, i < t.size() ? t[i].text : "LOCK_TIMEOUT");
        }
        const int value = std::atoi(t[i].text.c_str());
        session_.SetLockTimeout(negative ? -1 : value);
        return true;
    }
    static const char* const options[] = {"NOCOUNT",           "ANSI_NULLS",
                                          "ANSI_WARNINGS",     "ANSI_PADDING",
                                          "QUOTED_IDENTIFIER", "CONCAT_NULL_YIELDS_NULL",
                                          "ARITHABORT",        "DATEFORMAT",
                                          "LANGUAGE",          "IMPLICIT_TRANSACTIONS",
                                          "XACT_ABORT",        "TEXTSIZE",
                                          "DEADLOCK_PRIORITY", "DATEFIRST",
                                          "ANSI_DEFAULTS"};
    for (const char* o : options)
    {
        if (is(1, o))
        {
            return true;
        }
    }
    return false;
}

// SET LOCK MODE, SET ISOLATION and the settings without effect here; false for any other SET.
bool StatementImpl::RunInformixSetting()
{
    const std::vector<Token>& t = tokens_;
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(1, "LOCK") && is(2, "MODE") && is(3, "TO"))
    {
        if (is(4, "NOT") && is(5, "WAIT"))
        {
            session_.SetLockTimeout(0);
        }
        else if (is(4, "WAIT"))
        {
            session_.SetLockTimeout(
                t.size() > 5 && t[5].kind == TokenKind::Number ? std::atoi(t[5].text.c_str()) * 1000 : -1);
        }
        else
        {
            throw SyntaxError(Product::Informix, t.size() > 4 ? t[4].text : "");
        }
        return true;
    }
    if (is(1, "ISOLATION"))
    {
        const int level = IsolationLevelAt(t, is(2, "TO") ? 3 : 2);
        if (level == 0)
        {
            throw SyntaxError(Product::Informix, t.size() > 2 ? t[2].text : "");
        }
        session_.SetIsolation(level);
        return true;
    }
    return is(1, "EXPLAIN") || is(1, "PDQPRIORITY") || is(1, "OPTIMIZATION") || is(1, "DEFERRED_PREPARE");
}

void StatementImpl::RunLock()
{
    // LOCK TABLE t [, u] IN SHARE | EXCLUSIVE | ROW SHARE ... MODE [NOWAIT | WAIT n]
    const Product product = session_.GetProduct();
    size_t i = 2;
    std::vector<std::string> tables;
    while (i < tokens_.size() && !tokens_[i].Is("IN"))
    {
        if (tokens_[i].kind == TokenKind::Word || tokens_[i].kind == TokenKind::Quoted)
        {
            if (i + 1 < tokens_.size() && tokens_[i + 1].Is("."))
            {
                i += 2;
                continue;
            }
            tables.push_back(StoredName(product, tokens_[i]));
        }
        ++i;
    }
    if (tables.empty() || i >= tokens_.size())
    {
        throw SyntaxError(product, i < tokens_.size() ? tokens_[i].text : "TABLE");
    }
    LockMode mode = LockMode::Exclusive;
    int wait = session_.LockTimeout();
    for (size_t k = i + 1; k < tokens_.size(); ++k)
    {
        if (tokens_[k].Is("SHARE") && k + 1 < tokens_.size() && tokens_[k + 1].Is("MODE") &&
            !(k > 0 && tokens_[k - 1].Is("EXCLUSIVE")))
        {
            mode = LockMode::Shared;
        }
        if (tokens_[k].Is("NOWAIT"))
        {
            wait = 0;
        }
        if (tokens_[k].Is("WAIT") && k + 1 < tokens_.size() && tokens_[k + 1].kind == TokenKind::Number)
        {
            wait = std::atoi(tokens_[k + 1].text.c_str()) * 1000;
        }
    }
    for (const std::string& table : tables)
    {
        if (!IsUserTable(session_.Db(), table))
        {
            throw NoSuchTable(product, table);
        }
        if (!session_.Locks().Acquire(table, mode, wait))
        {
            throw LockError(product, true, table);
        }
        if (!session_.Logged())
        {
            session_.KeepTableLock(table);
        }
    }
    session_.RecoverEndedSessions();
}

void StatementImpl::RunTruncate()
{
    // TRUNCATE [TABLE] t [DROP STORAGE | REUSE STORAGE | ...]: all rows go.
    const Product product = session_.GetProduct();
    size_t i = 1;
    if (i < tokens_.size() && tokens_[i].Is("TABLE"))
    {
        ++i;
    }
    if (i >= tokens_.size())
    {
        throw SyntaxError(product, "TRUNCATE");
    }
    // [database.][schema.]table: the schema names the table on SQL Server, the owner elsewhere does not.
    std::vector<std::string> parts{StoredName(product, tokens_[i])};
    for (size_t k = i + 1; parts.size() < 3 && k + 1 < tokens_.size() && tokens_[k].Is("."); k += 2)
    {
        parts.push_back(StoredName(product, tokens_[k + 1]));
    }
    std::string table = product == Product::SqlServer ? TableKeyOfParts(parts) : parts.back();
    if (!IsUserTable(session_.Db(), table))
    {
        throw NoSuchTable(product, table);
    }
    if (Rules(product).ddlCommits)
    {
        session_.EndTransaction();
    }
    translation_ = Translation();
    translation_.sql = "DELETE FROM " + QuoteIdent(table);
    translation_.targetTable = table;
    translation_.locks.push_back({table, LockMode::Exclusive});
    translation_.isSearchedWrite = false;
    const std::vector<Token> saved = tokens_;
    tokens_ = {Token{TokenKind::Word, "DELETE"}};
    try
    {
        RunDml();
    }
    catch (...)
    {
        tokens_ = saved;
        throw;
    }
    tokens_ = saved;
    rowsAffected_ = -1;
    if (Rules(product).ddlCommits)
    {
        session_.EndTransaction();
    }
    session_.AfterStatement();
}

bool StatementImpl::Fetch(std::vector<Value>& prmRow)
{
    CheckFault(session_.DatabasePath(), "fetch", text_);
    if (next_ >= rows_.size())
    {
        return false;
    }
    prmRow = rows_[next_++];
    return true;
}

} // namespace

std::unique_ptr<Session> Session::Open(const std::string& prmPath, const std::string& prmUser,
                                       const std::string& prmPassword)
{
    return std::unique_ptr<Session>(new SessionImpl(prmPath, prmUser, prmPassword));
}

std::vector<std::vector<Value>> Session::Run(const std::string& prmText)
{
    std::unique_ptr<Statement> stmt = Prepare(prmText);
    stmt->Execute();
    std::vector<std::vector<Value>> rows;
    std::vector<Value> row;
    if (!stmt->Columns().empty())
    {
        while (stmt->Fetch(row))
        {
            rows.push_back(row);
        }
    }
    return rows;
}

void CreateDatabase(const std::string& prmPath, Product prmProduct, bool prmLogged)
{
    if (!prmLogged && prmProduct != Product::Informix)
    {
        throw Error(0, "HY000",
                    std::string("a database without logging is an Informix one, not ") +
                        ProductName(prmProduct));
    }
    struct stat st;
    if (::stat(prmPath.c_str(), &st) == 0 && st.st_size > 0)
    {
        throw Error(0, "HY000", prmPath + " exists already");
    }
    const std::vector<std::string> files = DatabaseFiles(prmPath);
    for (size_t f = 1; f < files.size(); ++f)
    {
        if (::stat(files[f].c_str(), &st) == 0)
        {
            throw Error(0, "HY000", files[f] + " exists already");
        }
    }
    // The table files first: a database whose main file exists is complete.
    sqlite3* db = nullptr;
    try
    {
        MakeTableFiles(prmPath, "HY000");
        if (sqlite3_open_v2(prmPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
        {
            throw Error(0, "HY000", prmPath + ": " + (db ? sqlite3_errmsg(db) : "cannot create"));
        }
        WriteTransaction(db,
                         [&]
                         {
                             CreateSchema(db, prmProduct);
                             if (!prmLogged)
                             {
                                 Exec(db, "INSERT INTO _wq_meta VALUES('logging', '0')");
                             }
                         });
    }
    catch (...)
    {
        CloseDatabase(db);
        for (size_t f = 1; f < files.size(); ++f)
        {
            (void)::unlink(files[f].c_str()); // none of them was there before
        }
        throw;
    }
    CloseDatabase(db);
}

void AddLogin(const std::string& prmPath, const std::string& prmUser, const std::string& prmPassword)
{
    (void)DatabaseProduct(prmPath);
    if (prmUser.empty())
    {
        throw Error(0, "HY000", "a login needs a user name");
    }
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!::crypt_gensalt_rn("$6$", 0, nullptr, 0, setting, sizeof setting))
    {
        throw Error(0, "HY000", "no salt for the password hash");
    }
    const std::string hash = HashPassword(prmPassword, setting);
    if (hash.empty())
    {
        throw Error(0, "HY000", "the password could not be hashed");
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(prmPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        CloseDatabase(db);
        throw Error(0, "HY000", "cannot open " + prmPath);
    }
    try
    {
        sqlite3_busy_timeout(db, 10000);
        WriteTransaction(
            db,
            [&]
            {
                Exec(db, "CREATE TABLE IF NOT EXISTS _wq_logins(user TEXT PRIMARY KEY COLLATE "
                         "NOCASE, hash TEXT NOT NULL)");
                Query(db, "INSERT OR REPLACE INTO _wq_logins(user, hash) VALUES(?1, ?2)", {prmUser, hash});
            });
    }
    catch (...)
    {
        CloseDatabase(db);
        throw;
    }
    CloseDatabase(db);
}

Product DatabaseProduct(const std::string& prmPath)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(prmPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        CloseDatabase(db);
        throw Error(0, "HY000", "cannot open " + prmPath);
    }
    // Another connection may be setting up the database's write-ahead log just now: wait for it, as
    // every other opening does, instead of failing at once.
    sqlite3_busy_timeout(db, 10000);
    Product product = Product::SqlServer;
    bool ok = false;
    try
    {
        const auto rows = Query(db, "SELECT value FROM _wq_meta WHERE key = 'product'");
        ok = !rows.empty() && ParseProduct(rows[0][0], product);
    }
    catch (const Error&)
    {
    }
    CloseDatabase(db);
    if (!ok)
    {
        throw Error(0, "HY000", prmPath + " is not a stand-in database");
    }
    return product;
}

} // namespace wqstandin
