// A session of the engine: opening a database (its files, format, login and slot), closing it, and the
// objects that are the session's connection's alone (its enforcement triggers and views); the
// databases' creation and logins.
//
// The session's transaction machinery is in standintransaction.cpp, the statements it runs in
// standinstatement.cpp and standinsettings.cpp.
#include "standinsession.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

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

} // namespace

SessionImpl::SessionImpl(const std::string& prmPath, const std::string& prmUser,
                         const std::string& prmPassword)
    : path_(prmPath), user_(prmUser), id_(NewSessionId()), locks_(prmPath)
{
    locks_.StopWaitingWhen(&cancelled_);
    OpenFile();
    try
    {
        SetUp(prmPassword);
    }
    catch (...)
    {
        CloseDatabase(db_);
        db_ = nullptr;
        throw;
    }
}

SessionImpl::~SessionImpl()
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

// The main file, which must exist: a missing one is refused rather than made empty.
void SessionImpl::OpenFile()
{
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0)
    {
        throw Error(0, "08001", "stand-in database " + path_ + " does not exist");
    }
    if (sqlite3_open_v2(FileUri(path_, "rw").c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI,
                        EngineVfs()) != SQLITE_OK)
    {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open";
        CloseDatabase(db_);
        db_ = nullptr;
        throw Error(0, "08001", "stand-in database " + path_ + ": " + message);
    }
}

// The connection's settings and functions, the journal's connect record, the login, the file's format,
// the table files, the session's slot, and the recovery of the work that ended sessions left.
void SessionImpl::SetUp(const std::string& prmPassword)
{
    sqlite3_busy_timeout(db_, 10000);
    // The schema of a large database stays in memory: a connection that changes it reads it.
    // SQLite syncs (so that it commits a transaction over several files through a super-journal)
    // to a file layer that does not wait for the disk: the work outlasts the process that did
    // it, however it ends, though not a failure of the machine.
    Exec(db_, "PRAGMA trusted_schema = ON; PRAGMA foreign_keys = OFF; PRAGMA recursive_triggers = OFF; "
              "PRAGMA cache_size = -65536; PRAGMA synchronous = NORMAL;");
    UseRollbackJournal();
    const auto rows = Query(db_, "SELECT value FROM _wq_meta WHERE key = 'product'");
    if (rows.empty() || !ParseProduct(rows[0][0], product_))
    {
        throw Error(0, "08001", path_ + " is not a stand-in database");
    }
    lockTimeout_ = Rules(product_).defaultLockTimeoutMs;
    logged_ = Query(db_, "SELECT 1 FROM _wq_meta WHERE key = 'logging' AND value = '0'").empty();
    RegisterFunctions(db_, product_, &enforce_);
    RegisterUndoFunction();
    AppendJournal(path_, id_, "connect", user_);
    CheckFault(path_, "connect", user_);
    CheckLogin(db_, product_, user_, prmPassword);
    // A table put aside is renamed back without touching other objects' text.
    Exec(db_, "PRAGMA legacy_alter_table = ON");
    CreateUndoLog();
    UpgradeFormat();
    AttachTableFiles();
    slot_ = locks_.ClaimSlot();
    RecoverEndedSessions();
}

std::unique_ptr<Statement> SessionImpl::Prepare(const std::string& prmText)
{
    CheckFault(path_, "hold", prmText);
    return std::unique_ptr<Statement>(new StatementImpl(*this, prmText));
}

// A lock wait ends at once; the engine's own work is short, and runs to its end.
void SessionImpl::Cancel()
{
    if (running_.load())
    {
        cancelled_.store(true);
    }
}

std::string SessionImpl::DatabaseName() const
{
    return BaseName(path_);
}

// Every file commits through a rollback journal: SQLite then commits a transaction that wrote
// several of them in all of them or in none, which a write-ahead log does not do across files. A
// file of an earlier build is in WAL mode, which it can leave only while no other connection has
// it open: the switch is tried without waiting, and left to a later session when it fails.
void SessionImpl::UseRollbackJournal()
{
    sqlite3_busy_timeout(db_, 0);
    (void)sqlite3_exec(db_, "PRAGMA main.journal_mode = TRUNCATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, 10000);
}

// The table files, each by a URI that refuses a missing file rather than make an empty one.
void SessionImpl::AttachTableFiles()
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
// gets them (its tables stay in the main file) and the table of views, one without schemas the table of
// schemas, and every file the NOT FOR REPLICATION mark. A later format is refused.
void SessionImpl::UpgradeFormat()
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
                    path_ + " was written by a later build of the stand-in (format " + std::to_string(found) +
                        "); this build reads format " + std::to_string(kDatabaseFormat) + " and earlier");
    }
    if (found == kDatabaseFormat)
    {
        return;
    }
    WriteTransaction(db_,
                     [&]
                     {
                         const int current = format();
                         if (current == kDatabaseFormat)
                         {
                             return; // another session did it first
                         }
                         for (const auto& r :
                              Query(db_, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                         "name GLOB '_wq_c[0-9]*'"))
                         {
                             Exec(db_, "DROP TRIGGER IF EXISTS main." + QuoteIdent(r[0]));
                         }
                         UpgradeReplicationMark(db_); // the views made below read it
                         UpgradeIndexCatalogue(db_, product_);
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
                         else
                         {
                             RemakeCatalogueViews(db_, product_);
                         }
                         Query(db_, "INSERT OR REPLACE INTO _wq_meta VALUES(?1, ?2), ('enforcement', '0')",
                               {"format", std::to_string(kDatabaseFormat)});
                     });
}

// Makes this session's enforcement triggers for a table before a statement writes to it, inside the
// statement's write transaction. When another session (or this one) has added or dropped
// constraints since, the triggers made so far go first. Answers whether the session's own schema
// changed, which a rollback of the transaction undoes.
bool SessionImpl::EnsureEnforcement(const std::string& prmTable)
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
bool SessionImpl::RefreshViews()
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
void SessionImpl::CreateView(const std::string& prmName, const std::string& prmSql, bool prmReplace)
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

// After a rollback of the session's own schema: the triggers are made again before the next write.
void SessionImpl::ForgetEnforcement()
{
    enforcementCount_.clear();
    enforced_.clear();
    sessionTriggers_ = true;
}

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
