// A statement of the engine: classified when prepared, translated (queries, data changes and views) or
// handed to the schema statements, and run inside its session's transaction machinery, which takes its
// locks, logs how to undo it and ends the transaction in auto-commit mode.
//
// The session settings and LOCK TABLE are in standinsettings.cpp.
#include "standinsession.h"
#include "standinparser.h"
#include "standinscripts.h"

#include <cstdlib>

namespace wqstandin
{

namespace
{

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

// A schema statement whose table locks cannot all be had at once.
struct LocksBusy
{
};

// Takes the exclusive lock of each table, waiting up to prmWaitMs for each; false at the first that
// stays taken.
bool LockAll(LockFile& prmLocks, const std::vector<std::string>& prmTables, int prmWaitMs)
{
    for (const std::string& table : prmTables)
    {
        if (!prmLocks.Acquire(table, LockMode::Exclusive, prmWaitMs))
        {
            return false;
        }
    }
    return true;
}

} // namespace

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

void StatementImpl::Bind(int prmPosition, const Value& prmValue)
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
                                  is(1, "NONCLUSTERED") || is(1, "DISTINCT") ||
                                  (session_.GetProduct() == Product::Oracle && is(1, "BITMAP")))) ||
             (is(0, "DROP") && (is(1, "TABLE") || is(1, "INDEX"))) || (is(0, "ALTER") && is(1, "TABLE")) ||
             (session_.GetProduct() == Product::SqlServer && (is(0, "CREATE") || is(0, "DROP")) &&
              is(1, "SCHEMA")) ||
             ((session_.GetProduct() == Product::SqlServer || session_.GetProduct() == Product::Oracle) &&
              is(0, "ALTER") && is(1, "INDEX")) ||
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
    AcquireTranslationLocks();
    const bool writes = !translation_.isQuery;
    const bool triggersMade = writes && PrepareWrite();
    int code = SQLITE_OK;
    std::string message;
    int rc = translation_.isDdl ? MakeView(code, message) : Step(code, message);
    if (rc != SQLITE_DONE && !writes && message.rfind("no such table", 0) == 0 && session_.RefreshViews())
    {
        rc = Step(code, message); // a view of another session over a view it had not made yet
    }
    if (rc != SQLITE_DONE)
    {
        FailDml(code, message, writes, triggersMade);
    }
    if (writes)
    {
        CommitWrite(triggersMade);
    }
}

// The table locks that the translation asks for, each waited for as long as the statement may.
void StatementImpl::AcquireTranslationLocks()
{
    const int wait = translation_.waitMs == -2 ? session_.LockTimeout() : translation_.waitMs;
    for (const LockRequest& lock : translation_.locks)
    {
        if (!session_.Locks().Acquire(lock.table, lock.mode, wait))
        {
            throw LockError(session_.GetProduct(), false, lock.table);
        }
    }
    if (!translation_.locks.empty())
    {
        session_.RecoverEndedSessions();
    }
}

// Before a write: the undo triggers of its table, its SQLite transaction and the session's enforcement
// triggers. Answers whether the enforcement triggers were made now.
bool StatementImpl::PrepareWrite()
{
    sqlite3* db = session_.Db();
    session_.EnsureUndo(translation_.targetTable);
    if (BeginWrite(db) != SQLITE_OK)
    {
        throw MapSqliteError(session_.GetProduct(), sqlite3_errcode(db), sqlite3_errmsg(db));
    }
    try
    {
        return session_.EnsureEnforcement(translation_.targetTable);
    }
    catch (...)
    {
        (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        session_.ForgetEnforcement();
        throw;
    }
}

// A statement that SQLite refused: its write undone, and the failure as the product words it.
void StatementImpl::FailDml(int prmCode, const std::string& prmMessage, bool prmWrites, bool prmTriggersMade)
{
    rows_.clear();
    if (prmWrites)
    {
        (void)sqlite3_exec(session_.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (prmTriggersMade)
    {
        session_.ForgetEnforcement();
    }
    if ((prmCode & 0xff) == SQLITE_CONSTRAINT)
    {
        SchemaContext context = session_.Context();
        const std::string verb = translation_.isInsert ? "INSERT" : tokens_[0].Upper();
        throw ConstraintFailure(context, prmMessage, verb);
    }
    throw MapSqliteError(session_.GetProduct(), prmCode, prmMessage);
}

// A write that SQLite ran: its row count, and its SQLite transaction committed.
void StatementImpl::CommitWrite(bool prmTriggersMade)
{
    sqlite3* db = session_.Db();
    if (!translation_.isDdl)
    {
        rowsAffected_ = sqlite3_changes64(db);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        const std::string error = sqlite3_errmsg(db);
        (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (prmTriggersMade)
        {
            session_.ForgetEnforcement();
        }
        throw MapSqliteError(session_.GetProduct(), SQLITE_ERROR, error);
    }
    if (translation_.isDdl)
    {
        session_.ViewMade(translation_.view);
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
    for (;;)
    {
        touched.clear();
        if (TrySchemaOnce(context, touched, logged))
        {
            return;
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

// One run of a schema statement in its SQLite transaction, which commits only when the locks of the
// tables it touched (collected in prmTouched) are had at once; false when they are not.
bool StatementImpl::TrySchemaOnce(SchemaContext& prmContext, const std::vector<std::string>& prmTouched,
                                  bool prmLogged)
{
    const Product product = session_.GetProduct();
    try
    {
        WriteTransaction(session_.Db(),
                         [&]
                         {
                             try
                             {
                                 // A statement classed as schema work that no schema statement reads
                                 // is not one the product has.
                                 if (!ExecuteSchemaStatement(prmContext, tokens_))
                                 {
                                     throw SyntaxError(product, tokens_.size() > 1 ? tokens_[1].text
                                                                                   : tokens_[0].text);
                                 }
                             }
                             catch (const Error&)
                             {
                                 // A statement that fails waits for its locks all the same first.
                                 if (!LockAll(session_.Locks(), prmTouched, 0))
                                 {
                                     throw LocksBusy();
                                 }
                                 throw;
                             }
                             if (!LockAll(session_.Locks(), prmTouched, 0))
                             {
                                 throw LocksBusy();
                             }
                             if (prmLogged)
                             {
                                 for (const std::string& table : prmTouched)
                                 {
                                     session_.Log('r', table);
                                 }
                             }
                         });
        return true;
    }
    catch (const LocksBusy&)
    {
        return false;
    }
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

} // namespace wqstandin
