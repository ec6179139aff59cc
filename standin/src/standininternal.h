// Internal pieces of the stand-in engine shared between its source files.
#ifndef STANDININTERNAL_H
#define STANDININTERNAL_H

#include "wqstandin.h"
#include "wqstandintest.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wqstandin
{

// ---- SQL text ------------------------------------------------------------------------------------

enum class TokenKind
{
    Word,   // identifier or keyword
    Quoted, // "quoted identifier" (or [bracketed] on SQL Server), text without the quotes
    String, // 'literal', text without the quotes, '' undoubled
    Number,
    Parameter, // ? or :n / :name
    Punct
};

struct Token
{
    TokenKind kind;
    std::string text;
    bool Is(const char* prmWord) const; // case-insensitive word or punctuation match
    std::string Upper() const;
};

// Splits a statement into tokens; comments and blanks are dropped. Throws Error on an unclosed
// literal (native code per product, filled in by the caller through SyntaxError).
std::vector<Token> Tokenize(const std::string& prmText, Product prmProduct);
// Writes tokens back as SQLite text.
std::string Untokenize(const std::vector<Token>& prmTokens, size_t prmBegin = 0, size_t prmEnd = SIZE_MAX);
std::string QuoteIdent(const std::string& prmName);
std::string QuoteLiteral(const std::string& prmText);
std::string ToUpper(std::string prmText);
std::string ToLower(std::string prmText);
bool ContainsNoCase(const std::string& prmText, const std::string& prmPattern);

// ---- what each product does ---------------------------------------------------------------------

enum class NameCase
{
    AsWritten,
    Upper,
    Lower
};

enum class ConstraintNaming
{
    Hashed,        // SQL Server: PK__table__1A2B3C4D, FK__table__column__...
    TableAndId,    // Informix: r101_4, the type's letter, the table's id and the constraint's
    SystemNumbered // Oracle: SYS_C000123
};

// The rules the engine follows for one product, each written once here (standinsql.cpp) instead of at
// every place that depends on it. The wording of the products' errors is in standinerrors.cpp.
struct ProductRules
{
    Product product;
    NameCase unquotedNames;         // how an unquoted name is kept; a quoted one stays as written
    bool namesKeepCase;             // names are compared with their case (else without regard to it)
    ConstraintNaming defaultNames;  // the name of a constraint the statement does not name
    int defaultLockTimeoutMs;       // -1: a session waits for a lock without limit
    bool ddlCommits;                // a schema statement commits before and after itself, and does not wait
                                    // for a table lock
    bool notNullIsConstraint;       // NOT NULL is a constraint of the catalogue (else part of the column)
    bool namesFollowConstraints;    // "CONSTRAINT name" may follow the constraint it names
    bool dropCascadesToForeignKeys; // dropping a key or a table drops the foreign keys that refer to it
    bool keysOfEnabledForeignKeys;  // a key cannot be disabled under enabled foreign keys without CASCADE,
                                    // nor a foreign key enabled over a disabled key
    bool clusteredIndexes;          // indexes have ids, one of them clustered, and filegroups
    bool indexNamesPerTable;        // an index name is unique within its table (else the database)
    bool beginRefusedInTransaction; // BEGIN WORK inside a transaction fails
    const char* defaultPctIncrease; // an index's storage default, empty when the product has none
    bool identityInsert;            // an explicit value into a generated column needs SET IDENTITY_INSERT ON,
                                    // and an INSERT without a column list leaves that column out
    bool zeroTakesSerial;           // 0 given for a generated column takes the next value
    bool nationalLiterals;          // N'text' is a literal
    bool notForReplication;         // foreign keys and checks may be NOT FOR REPLICATION: skipped for
                                    // replication agents, and never trusted
};

const ProductRules& Rules(Product prmProduct);

// ---- names as each product keeps them ------------------------------------------------------------

// The name a product keeps for a name token: an unquoted name folds to the product's case (Oracle upper,
// Informix lower, SQL Server as written), a quoted one stays exactly as written.
std::string StoredName(Product prmProduct, const Token& prmToken);
// The collation the engine compares the product's names with: exact on Oracle, whose quoted names keep
// their case, without regard to case on the others.
const char* NameCollation(Product prmProduct);
// Whether two names as the product keeps them name the same object.
bool SameStoredName(Product prmProduct, const std::string& prmA, const std::string& prmB);

enum class LockMode
{
    None,
    Shared,
    Exclusive
};

struct LockRequest
{
    std::string table;
    LockMode mode = LockMode::Exclusive;
};

// Result of translating a DML or query statement into SQLite.
struct Translation
{
    std::string sql;
    int parameterCount = 0;
    std::vector<LockRequest> locks;
    int waitMs = -2; // -2: the session's lock time-out; -1 without limit; 0 no wait; else ms
    bool isQuery = false;
    bool isSearchedWrite = false;
    bool isInsert = false;
    bool isDdl = false;      // CREATE VIEW
    std::string targetTable; // INSERT/UPDATE/DELETE target
    std::string view;        // CREATE VIEW: the view's name
    bool replace = false;    // CREATE OR REPLACE VIEW: a view of that name is replaced
};

// ---- errors --------------------------------------------------------------------------------------

// A failure of SQLite itself (code and SQLite's message), which the session maps onto the product's
// error before a client sees it (MapSqliteError).
class EngineError : public Error
{
public:
    using Error::Error;
};

// Where a statement stops making sense to the product, for the product's syntax error.
enum class SyntaxFault
{
    Unexpected,        // a token where it does not belong, or the end of the text too early
    UnknownStatement,  // no statement of the product starts so
    NotEnded,          // text after a complete statement
    MissingExpression, // an operand or value is missing
    MissingParenthesis,
    MissingFrom // a query without the FROM the product requires
};

Error SyntaxError(Product prmProduct, const std::string& prmNear,
                  SyntaxFault prmFault = SyntaxFault::Unexpected);
// A function the product does not have.
Error UnknownFunction(Product prmProduct, const std::string& prmName);
// A column qualified by a table that is not part of the statement.
Error UnboundColumn(Product prmProduct, const std::string& prmQualifier, const std::string& prmColumn);
// A text where a date is expected that is not in the session's date format.
Error DateTextMismatch(Product prmProduct);
Error NoSuchTable(Product prmProduct, const std::string& prmTable);
Error NameInUse(Product prmProduct, const std::string& prmName);
Error LockError(Product prmProduct, bool prmTable, const std::string& prmTable2);
// A statement cancelled while it ran (SQLCancel, the break call).
Error CancelledError(Product prmProduct);
// Maps an SQLite failure (code and message) onto the product's error.
Error MapSqliteError(Product prmProduct, int prmCode, const std::string& prmMessage);

// ---- database files ------------------------------------------------------------------------------

// Scripted failure check: throws the fault's Error when one fires for this event.
void CheckFault(const std::string& prmDatabasePath, const char* prmKind, const std::string& prmText);
void AppendJournal(const std::string& prmDatabasePath, const std::string& prmSession, const char* prmKind,
                   const std::string& prmText);

// ---- locks ---------------------------------------------------------------------------------------

// Open-file-description locks on "<db>-wqlock": one per session, held until commit or rollback. The
// kernel looks through every lock of a file at each request, so the table locks are spread over
// kLockFiles files ("<db>-wqlock", "<db>-wqlock.1", ...) by their name's hash: a transaction that
// holds thousands of them does not make each further one slower.
class LockFile
{
public:
    explicit LockFile(const std::string& prmDatabasePath);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    // Waits up to prmWaitMs (-1: without limit) for the lock; false when it stays taken, or when the
    // flag set by StopWaitingWhen is raised meanwhile.
    bool Acquire(const std::string& prmName, LockMode prmMode, int prmWaitMs);
    void StopWaitingWhen(const std::atomic<bool>* prmStopP) { stopP_ = prmStopP; }
    void ReleaseAll();
    // Releases every lock but those named (upper case).
    void ReleaseAllBut(const std::set<std::string>& prmKept);
    void Release(const std::string& prmName);

    // Each live session holds one slot of the file for as long as it lives; the kernel frees it when
    // the process ends, however it ends. Claims the first free slot and answers it.
    long ClaimSlot();
    // Whether a live session (of any process) holds the slot; the caller's own slot counts as free.
    bool SlotInUse(long prmSlot) const;

private:
    static constexpr int kLockFiles = 32;
    // The file that holds a lock of that offset, opened when first needed; -1 without lock support.
    int FileFor(std::uint64_t prmHash);
    void Unlock(const std::string& prmKey);

    std::string path_;
    int fds_[kLockFiles];
    int slotFd_ = -1;
    std::map<std::string, LockMode> held_;
    const std::atomic<bool>* stopP_ = nullptr;
};

// ---- table files ---------------------------------------------------------------------------------

// The user tables, each with its indexes, are spread by name over kTableFiles SQLite files beside the
// database ("<db>-wqtables.1" ...), attached to every session as wqt1 ...: SQLite's cost of a schema
// change grows with the schema of the one file it changes. The engine's catalogue, undo log, logins
// and views stay in the main file, and so do the tables of files written before the table files.
constexpr int kTableFiles = 8;
std::string TableFilePath(const std::string& prmDatabasePath, int prmFile); // prmFile 1 .. kTableFiles
std::string TableFileSchema(int prmFile);
// Whether a schema name is one of the table files' (wqt1 ...).
bool IsTableFileSchema(const std::string& prmSchema);
// The schema (wqt1 ...) that a new table of that name goes to: a stable hash of its case-folded name.
std::string NewTableSchema(const std::string& prmTable);
// The schema that holds a table (main, or a table file), found by name; empty when there is none.
std::string TableSchema(sqlite3* prmDb, const std::string& prmTable);
// The schema where SQLite finds a table or a view (temp: the session's views; main: views of files of
// an earlier format); empty when there is none. Statements that name it there read only that file.
std::string ObjectSchema(sqlite3* prmDb, const std::string& prmName);
// ObjectSchema, or main when there is none (where a pragma then finds nothing).
std::string PragmaSchema(sqlite3* prmDb, const std::string& prmName);
// A URI for sqlite3_open_v2 and ATTACH, with the access mode ("rw": a missing file is refused).
std::string FileUri(const std::string& prmPath, const char* prmMode);
// The name of the SQLite file layer that the sessions open their files with: the system's, without
// syncs to the disk (standinvfs.cpp).
const char* EngineVfs();
// The hash that spreads table locks and tables over their files.
std::uint64_t NameHash(const std::string& prmName);

// ---- SQL Server's schemas ------------------------------------------------------------------------

// A SQL Server table belongs to one schema: dbo, the default, unless its name says otherwise. The engine
// keeps a table of dbo under its own name and a table of another schema as "schema.table", so that two
// schemas may each hold a table of one name and the rest of the engine still has one name per table
// (standinschemas.cpp).
extern const char* const kDefaultSchema;
// The schema_id of dbo in _wq_schemas, the schema of every table of the other products.
constexpr int kDefaultSchemaId = 1;
// The engine's name of a table of that schema (empty: the default).
std::string SchemaTableKey(const std::string& prmSchema, const std::string& prmTable);
// The engine's name of a table written in parts as the product keeps them: [database.][schema.]table.
std::string TableKeyOfParts(const std::vector<std::string>& prmParts);
// The engine's name of a table that a text names as a statement would ('sales.orders', '[hr].[staff]',
// 'orders'), for the catalogue functions that take a name; the text itself when it is no name.
std::string TableKeyOfText(Product prmProduct, const std::string& prmText);
// The schema of _wq_schemas that a name denotes (without regard to case), as it is kept; empty when
// there is none.
std::string StoredSchema(sqlite3* prmDb, const std::string& prmSchema);
// The id of a schema that tables can be created in (dbo or one a user created), or 0.
int UsableSchemaId(sqlite3* prmDb, const std::string& prmSchema);
// A file of an earlier format: the table of schemas, the schema of each table, and on SQL Server the
// catalogue views that show them.
void UpgradeSchemaCatalogue(sqlite3* prmDb, Product prmProduct);
// A file of an earlier format: the NOT FOR REPLICATION mark of constraints (before the catalogue
// views that show it are made).
void UpgradeReplicationMark(sqlite3* prmDb);
// The product's catalogue views made anew over the engine tables of the current format.
void RemakeCatalogueViews(sqlite3* prmDb, Product prmProduct);
// A file of an earlier format: the index options and included columns (before the catalogue views that
// show them are made), and Oracle's views of indexes.
void UpgradeIndexCatalogue(sqlite3* prmDb, Product prmProduct);

// ---- catalogue and schema ------------------------------------------------------------------------

// The layout of the engine's objects in a database file. Files of format 1 (no 'format' row) keep
// enforcement triggers in the file; a session opening one drops them. Format 3 adds the table files
// and keeps user views in _wq_views; format 4 the schemas (_wq_schemas, _wq_tables.schema_id); format
// 5 _wq_constraints.not_for_replication; format 6 SQL Server's index options and included columns;
// format 7 Oracle's function-based view of descending key columns; format 8 SQL Server's index
// compression and STATISTICS_NORECOMPUTE; format 9 SQL Server's default constraints (type D,
// sys.default_constraints). A file of an earlier format gets them when a session opens it.
constexpr int kDatabaseFormat = 9;

// Engine tables, catalogue views and one-row tables of a new database.
void CreateSchema(sqlite3* prmDb, Product prmProduct);
// A file of an earlier format: the table of user views, and the catalogue view that lists them.
void UpgradeViewCatalogue(sqlite3* prmDb, Product prmProduct);
// Functions the views and triggers use (index_col, object_name, wq_enforce, ...).
void RegisterFunctions(sqlite3* prmDb, Product prmProduct, bool* prmEnforceFlag);

struct SchemaContext
{
    sqlite3* db;
    Product product;
    std::string user;
    std::string database; // database name used in messages
    // When set, collects the tables whose definition or constraint state the statement changes.
    std::vector<std::string>* touched = nullptr;
    // When set, the statement runs inside the session's transaction and writes here the SQL that
    // undoes a physical change ('u') or that completes it at commit ('c'). Catalogue rows are undone
    // by the session's own log.
    std::function<void(char, const std::string&)> log;
};

// Statements that change the schema or the state of constraints and indexes. Returns false when
// the tokens are not such a statement. Runs inside the caller's SQLite transaction.
bool ExecuteSchemaStatement(SchemaContext& prmContext, const std::vector<Token>& prmTokens);
// The error for an SQLite constraint failure (trigger tag or unique index) as the product words it.
Error ConstraintFailure(SchemaContext& prmContext, const std::string& prmSqliteMessage,
                        const std::string& prmVerb);
bool IsUserTable(sqlite3* prmDb, const std::string& prmTable);
// Rollback of schema work: the objects that enforce the tables' constraints and indexes are dropped
// before the catalogue rows are put back, and made again from them afterwards.
void DropEnforcement(SchemaContext& prmContext, const std::vector<std::string>& prmTables);
void RestoreEnforcement(SchemaContext& prmContext, const std::vector<std::string>& prmTables);
// Makes the session's triggers that enforce the constraints on a table's rows, before it writes them.
void EnforceTable(SchemaContext& prmContext, const std::string& prmTable);
// Drops every trigger that EnforceTable made in this session.
void DropSessionTriggers(sqlite3* prmDb);

// ---- small SQLite helpers ------------------------------------------------------------------------

void Exec(sqlite3* prmDb, const std::string& prmSql);
// Runs a query with text parameters and returns its rows as text (NULL as empty, flagged). Texts with
// parameters stay prepared for the connection's next use of them.
std::vector<std::vector<std::string>> Query(sqlite3* prmDb, const std::string& prmSql,
                                            const std::vector<std::string>& prmParams = {});
// Closes a connection that Query has served, with the statements it keeps prepared.
void CloseDatabase(sqlite3* prmDb);

} // namespace wqstandin

#endif
