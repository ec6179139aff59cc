// A session's transaction machinery: the undo log, the slot, the table locks, and commit, rollback and
// the recovery of sessions that ended without either.
//
// Every statement runs as its own SQLite transaction, so that several sessions can hold uncommitted
// work at once as on the products (one session reserving identifiers while another has open inserts).
// A session's transaction is kept as an undo log in the database, written by temporary triggers that
// only this session's SQLite connection has (for its rows and for the catalogue rows of its schema
// changes) and by the schema statements (for tables created and put aside); rollback replays it
// backwards. The log outlives a client that ends without disconnecting: the next session to look
// finds the owner's slot free and rolls its work back. Other sessions see uncommitted rows (read
// uncommitted), while locking reads, lock statements and schema changes take real locks.
#include "standinsession.h"

#include <cstdlib>
#include <functional>

namespace wqstandin
{

namespace
{

// wq_undo_on(): whether this session's triggers log undo steps: inside a transaction that a
// rollback can undo, and not while the session replays a log.
void UndoOnFunction(sqlite3_context* prmContext, int, sqlite3_value**)
{
    sqlite3_result_int(prmContext, *static_cast<const bool*>(sqlite3_user_data(prmContext)) ? 1 : 0);
}

// The engine tables whose rows make up the schema state that a transaction can change.
const char* const kCatalogueTables[] = {"_wq_tables", "_wq_constraints", "_wq_indexes", "_wq_index_columns",
                                        "_wq_schemas"};

} // namespace

// With the table files attached, BeginWrite takes the main file's write lock at once and the table
// files' as the transaction writes them (BEGIN IMMEDIATE would lock every file at every statement):
// every writer takes the main file's first, so that no two writers ever wait for each other's table
// files.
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

void SessionImpl::RegisterUndoFunction()
{
    sqlite3_create_function(db_, "wq_undo_on", 0, SQLITE_UTF8, &undoOn_, UndoOnFunction, nullptr, nullptr);
}

// The transaction log; a database of an earlier build gets it on first use.
void SessionImpl::CreateUndoLog()
{
    if (Query(db_, "SELECT 1 FROM sqlite_master WHERE name = '_wq_undo'").empty())
    {
        Exec(db_, "CREATE TABLE IF NOT EXISTS _wq_undo(seq INTEGER PRIMARY KEY AUTOINCREMENT, slot "
                  "INTEGER NOT NULL, session TEXT NOT NULL, kind TEXT NOT NULL, sql TEXT NOT NULL); "
                  "CREATE INDEX IF NOT EXISTS _wq_undo_session ON _wq_undo(session, kind)");
    }
}

void SessionImpl::SetAutoCommit(bool prmOn)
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

void SessionImpl::Commit()
{
    AppendJournal(path_, id_, "commit", "");
    CheckFault(path_, "commit", "");
    EndTransaction();
}

void SessionImpl::Rollback()
{
    AppendJournal(path_, id_, "rollback", "");
    CheckFault(path_, "rollback", "");
    ReplayUndo(id_);
    EndTransaction();
}

void SessionImpl::BeginSqliteWrite()
{
    const int rc = BeginWrite(db_);
    if (rc != SQLITE_OK)
    {
        throw EngineError(rc, "HY000", sqlite3_errmsg(db_));
    }
}

// In auto-commit mode a transaction of its own, until commit or rollback; Informix refuses it inside
// a transaction.
void SessionImpl::BeginWork()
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

void SessionImpl::UnlockTable(const std::string& prmTable)
{
    tableLocks_.erase(ToUpper(prmTable));
    locks_.Release(prmTable);
}

void SessionImpl::Log(char prmKind, const std::string& prmSql)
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
void SessionImpl::EndTransaction()
{
    if (!Query(db_, "SELECT 1 FROM _wq_undo WHERE session = ?1 LIMIT 1", {id_}).empty())
    {
        try
        {
            CompleteCommit();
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

// What completes the transaction at commit, and the log's end, in one SQLite transaction.
void SessionImpl::CompleteCommit()
{
    const auto steps =
        Query(db_, "SELECT sql FROM _wq_undo WHERE session = ?1 AND kind = 'c' ORDER BY seq", {id_});
    BeginSqliteWrite();
    for (const auto& step : steps)
    {
        Exec(db_, step[0]);
    }
    CheckFault(path_, "commit-write", "");
    Query(db_, "DELETE FROM _wq_undo WHERE session = ?1", {id_});
    Exec(db_, "COMMIT");
}

// A transaction's end, once nothing of it is left to undo.
void SessionImpl::FinishTransaction()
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

void SessionImpl::AfterStatement()
{
    if (autoCommit_ || !logged_)
    {
        EndTransaction();
    }
}

void SessionImpl::EnsureUndo(const std::string& prmTable)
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
void SessionImpl::EnsureCatalogueUndo()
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

// Each row's insert, delete and update writes the step that undoes it.
void SessionImpl::CreateUndoTriggers(const std::string& prmTable, const std::string& prmTrigger)
{
    const std::string schema = PragmaSchema(db_, prmTable);
    std::vector<std::string> cols;
    for (const auto& r : Query(db_, "SELECT name FROM pragma_table_info(?1, ?2)", {prmTable, schema}))
    {
        cols.push_back(r[0]);
    }
    const std::string qt = QuoteIdent(schema) + "." + QuoteIdent(prmTable);
    std::string insertCols, insertVals, updateSet;
    for (const std::string& c : cols)
    {
        insertCols += ", " + QuoteIdent(c);
        insertVals += " || ', ' || quote(OLD." + QuoteIdent(c) + ")";
        updateSet +=
            " || " + QuoteLiteral(", " + QuoteIdent(c) + " = ") + " || quote(OLD." + QuoteIdent(c) + ")";
    }
    const std::string on = " ON " + qt +
                           " WHEN wq_undo_on() BEGIN INSERT INTO _wq_undo(slot, session, kind, sql) VALUES(" +
                           std::to_string(slot_) + ", " + QuoteLiteral(id_) + ", 'u', ";
    Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(prmTrigger + "_i") + " AFTER INSERT" + on +
                  QuoteLiteral("DELETE FROM " + qt + " WHERE rowid = ") + " || NEW.rowid); END");
    Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(prmTrigger + "_d") + " AFTER DELETE" + on +
                  QuoteLiteral("INSERT INTO " + qt + "(rowid" + insertCols + ") VALUES(") + " || OLD.rowid" +
                  insertVals + " || ')'); END");
    Exec(db_, "CREATE TEMP TRIGGER " + QuoteIdent(prmTrigger + "_u") + " AFTER UPDATE" + on +
                  QuoteLiteral("UPDATE " + qt + " SET rowid = ") + " || OLD.rowid" + updateSet + " || " +
                  QuoteLiteral(" WHERE rowid = ") + " || NEW.rowid); END");
}

void SessionImpl::DropUndoTriggers()
{
    for (const auto& r : Query(db_, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name "
                                    "LIKE '\\_wq\\_undo\\_%' ESCAPE '\\'"))
    {
        Exec(db_, "DROP TRIGGER IF EXISTS temp." + QuoteIdent(r[0]));
    }
}

// In one SQLite transaction: the enforcing objects of the tables whose schema the work changed go,
// the steps run backwards, and the objects are made again from the catalogue rows as they were.
void SessionImpl::ReplayUndo(const std::string& prmSession)
{
    if (Query(db_, "SELECT 1 FROM _wq_undo WHERE session = ?1 LIMIT 1", {prmSession}).empty())
    {
        return;
    }
    enforce_ = false;
    undoOn_ = false;
    try
    {
        RunUndoSteps(prmSession);
    }
    catch (...)
    {
        (void)sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ForgetEnforcement();
        AfterReplay();
        throw;
    }
    AfterReplay();
}

void SessionImpl::RunUndoSteps(const std::string& prmSession)
{
    BeginSqliteWrite();
    std::vector<std::string> tables;
    for (const auto& r :
         Query(db_, "SELECT DISTINCT sql FROM _wq_undo WHERE session = ?1 AND kind = 'r'", {prmSession}))
    {
        tables.push_back(r[0]);
    }
    SchemaContext context = Context();
    DropEnforcement(context, tables);
    // The undo triggers read every column of their table, and SQLite drops no column that a trigger
    // names; nothing logs while the log replays.
    DropUndoTriggers();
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

// Enforcement and the undo log as they are outside a replay; the undo triggers are made again.
void SessionImpl::AfterReplay()
{
    enforce_ = true;
    undoOn_ = !autoCommit_;
    DropUndoTriggers();
}

// The sessions that ended: their slot is free, or it is this session's own (their process was
// killed). The sessions with a log are found one by one through the log's index, so that a long
// transaction's log is not read at every statement.
void SessionImpl::RecoverEndedSessions()
{
    std::string after;
    for (;;)
    {
        const auto r = Query(
            db_, "SELECT session, slot FROM _wq_undo WHERE session > ?1 ORDER BY session LIMIT 1", {after});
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

} // namespace wqstandin
