// The schema statements of the engine, one class whose work is shared between the files of its roles:
// standinschema.cpp (the statements on tables and constraints, the catalogue rows), standinddl.cpp
// (reading table and constraint definitions), standinenforce.cpp (enforcing, validating and switching
// constraints) and standinindexes.cpp (indexes). The products' wording of their errors is in
// standinerrors.cpp.
#ifndef STANDINSCHEMA_H
#define STANDINSCHEMA_H

#include "standinparser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wqstandin
{

using Tokens = std::vector<Token>;

struct Constraint
{
    long id = 0;
    std::string name;
    char type = 'C'; // P primary key, U unique, C check, R foreign key, N not null
    std::vector<std::string> columns;
    std::string table;
    std::string refTable;
    std::vector<std::string> refColumns;
    std::string refConstraint;
    std::string checkExpr; // as the product wrote it
    bool enabled = true;
    bool trusted = true;
    bool validate = true;           // Oracle: ENABLE NOVALIDATE leaves the rows there unchecked
    bool notForReplication = false; // SQL Server: enforced but for replication agents, so never trusted
    bool clustered = false;
    bool nonclustered = false;
    std::vector<bool> descending;      // SQL Server: the directions of a key's columns
    std::string usingIndex;            // Oracle: USING INDEX name, the index the key is to use
    std::vector<Token> indexStatement; // Oracle: USING INDEX (CREATE INDEX ...), made before the key
};

// "a,b" and back: the column lists of the catalogue rows.
std::string Join(const std::vector<std::string>& prmItems, const char* prmSep = ",");
std::vector<std::string> Split(const std::string& prmText);
// Two column lists name the same columns, without regard to case.
bool SameColumns(const std::vector<std::string>& a, const std::vector<std::string>& b);

// What the products' messages name besides the object: the database, the owner, and names qualified as
// each product qualifies them.
struct Wording
{
    Product product;
    std::string database;
    std::string owner; // upper case
    std::string Qualified(const std::string& prmName) const;
};

// ---- the products' errors of tables, constraints and indexes (standinerrors.cpp) ----------------

// Enabling a constraint over rows that break it.
Error ValidationFailed(const Wording& prmWords, const Constraint& prmConstraint);
// A row that breaks a constraint; kind as the enforcement tags it (R+, R-, C, N, PN, U), verb the
// statement's (INSERT, UPDATE, DELETE).
Error ConstraintViolated(const Wording& prmWords, const Constraint& prmConstraint, const std::string& prmKind,
                         const std::string& prmVerb);
// A duplicate in a unique index that enforces no constraint.
Error UniqueIndexViolated(const Wording& prmWords, const std::string& prmTable, const std::string& prmIndex);
// Oracle: disabling a key that enabled foreign keys refer to, without CASCADE.
Error DependenciesExist(const Wording& prmWords, const std::string& prmKey);
// A foreign key whose columns match no key of the referenced table.
Error NoMatchingKey(const Wording& prmWords, const Constraint& prmForeignKey);
Error ConstraintNameInUse(Product prmProduct, const std::string& prmName);
// Dropping a key that a foreign key refers to (Informix drops the foreign keys with it).
Error KeyReferenced(Product prmProduct, const Constraint& prmKey, const Constraint& prmDependent);
// Dropping a table that other tables' foreign keys refer to.
Error TableReferenced(Product prmProduct, const std::string& prmTable);
// ALTER TABLE of a table that does not exist.
Error NoSuchAlteredTable(Product prmProduct, const std::string& prmTable);
// Dropping or switching a constraint that the table does not have.
Error NoSuchConstraint(Product prmProduct, const std::string& prmName);
// SQL Server: CHECK or NOCHECK of a name that is no foreign key or check of the table.
Error NoSuchCheckConstraint(const std::string& prmName);
// Oracle: ENABLE or DISABLE CONSTRAINT of a name the table does not have.
Error NoSuchConstraintToSwitch(bool prmEnable, const std::string& prmName);
// SQL Server: a second clustered index on a table.
Error SecondClusteredIndex(const std::string& prmTable);
// A unique index made over rows with duplicate keys.
Error DuplicateKeysForIndex(Product prmProduct, const std::string& prmTable, const std::string& prmIndex);
// Oracle: TABLESPACE without a name, PCTINCREASE without a number.
Error TablespaceNameExpected();
Error IntegerValueRequired();
// SQL Server: ON a filegroup other than PRIMARY.
Error InvalidFilegroup(const std::string& prmName);
Error IndexExists(Product prmProduct, const std::string& prmName, const std::string& prmTable);
// prmTable: as the statement named it, empty when it did not.
Error NoSuchIndex(Product prmProduct, const std::string& prmName, const std::string& prmTable);
// SQL Server: a table created in a schema that does not exist, or takes no tables.
Error NoSuchSchema(const std::string& prmSchema);
// SQL Server: DROP SCHEMA of a schema that is not there (or is the product's own).
Error NoSuchSchemaToDrop(const std::string& prmSchema);
// SQL Server: DROP SCHEMA of a schema that still holds a table.
Error SchemaInUse(const std::string& prmSchema, const std::string& prmTable);
// SQL Server: CREATE SCHEMA ... AUTHORIZATION of an owner that the database does not have.
Error NoSuchUser(const std::string& prmUser);
// SQL Server: how the messages name a table, behind its schema.
std::string SqlServerObjectName(const std::string& prmTable);
// DROP INDEX of the index that enforces a key.
Error IndexEnforcesKey(Product prmProduct, const std::string& prmTable, const std::string& prmIndex);

class Schema
{
public:
    explicit Schema(SchemaContext& prmContext)
        : ctx_(prmContext), db_(prmContext.db), product_(prmContext.product)
    {
    }

    bool Run(const Tokens& t);
    // Drops the unique indexes that enforce the keys and indexes of the tables, as the catalogue
    // records them now, and this session's enforcement triggers.
    void DropEnforcement(const std::vector<std::string>& prmTables);
    // Makes them again from what the catalogue records; every session makes its triggers again.
    void RestoreEnforcement(const std::vector<std::string>& prmTables);
    // Creates this session's triggers that enforce the constraints on a table's rows: its own
    // constraints and the foreign keys that refer to it.
    void EnforceTable(const std::string& prmTable);

private:
    SchemaContext& ctx_;
    sqlite3* db_;
    Product product_;
    const Tokens* t_ = nullptr;
    const Tokens& T() const { return *t_; }
    bool Is(size_t i, const char* w) const { return i < T().size() && T()[i].Is(w); }
    bool IsName(size_t i) const
    {
        return i < T().size() && (T()[i].kind == TokenKind::Word || T()[i].kind == TokenKind::Quoted);
    }

    std::string NameAt(size_t& i) const;
    // A table's name at i, behind its schema (and database) on SQL Server: the engine's name of the
    // table (see SchemaTableKey), the schema named (empty: the default) and the name as written.
    struct TableRef
    {
        std::string key;
        std::string schema;
        std::string written;
    };
    TableRef TableNameAt(size_t& i) const;
    // ---- SQL Server's schemas (standinschemas.cpp) -------------------------------------------------
    void CreateSchemaStatement();
    void DropSchemaStatement();
    bool IsSchemaOwner(const std::string& prmOwner) const;
    void Expect(size_t& i, const char* w) const;
    size_t CloseParen(size_t prmOpen) const;
    // (a, b DESC, c): names, with the DESC flag when asked for.
    std::vector<std::string> ColumnList(size_t& i, std::vector<bool>* prmDescending = nullptr) const;
    // ---- metadata ----------------------------------------------------------------------------------
    std::string TableName(const std::string& prmName) const;
    std::string RequireTable(const std::string& prmName) const;
    std::vector<std::string> TableColumns(const std::string& prmTable) const;
    // Columns named in a definition exist, by the product's rule for names.
    void RequireColumns(const std::string& prmTable, const std::vector<std::string>& prmColumns) const;
    static Constraint FromRow(const std::vector<std::string>& r);
    static const char* ConstraintColumns();
    std::vector<Constraint> Constraints(const std::string& prmWhere,
                                        const std::vector<std::string>& prmParams) const;
    bool FindConstraint(const std::string& prmName, Constraint& prmOut) const;
    void Store(const Constraint& c);
    // A table whose definition or constraint state the statement changes: the statement needs its lock.
    void Touch(const std::string& prmTable) const;
    Wording Words() const
    {
        return {product_, ctx_.database, ToUpper(ctx_.user.empty() ? std::string("WQ") : ctx_.user)};
    }
    // ---- enforcement -------------------------------------------------------------------------------
    std::string Pairs(const std::vector<std::string>& a, const std::string& pa,
                      const std::vector<std::string>& b, const std::string& pb,
                      const char* prmJoin = " AND ") const;
    std::string CheckRowSource(const std::string& prmTable, const std::string& prmPrefix) const;
    std::string CheckSql(const Constraint& c) const;
    std::string Raise(const Constraint& c, const char* prmKind) const;
    // Foreign keys, checks and the NOT NULL rules of constraints are enforced by triggers that act only
    // while the constraint's catalogue row says enabled. They are temporary triggers of each session,
    // made for a table just before the session first writes to it (EnforceTable): creating one
    // changes only the session's own small schema, where a trigger in the database would make SQLite
    // read its whole schema, which grows with every table. Keys are enforced by unique indexes in the
    // database, made and dropped with their state.
    std::string Gate(const Constraint& c) const;
    struct EnforcementTrigger
    {
        std::string table; // the table whose writes fire it
        std::string sql;
    };

    EnforcementTrigger MakeTrigger(const Constraint& c, const char* prmSuffix, const std::string& prmTable,
                                   const std::string& prmEvent, const std::string& prmCondition,
                                   const char* prmKind) const;
    std::vector<EnforcementTrigger> Triggers(const Constraint& c) const;
    // A new constraint's triggers are compiled once when it is added, so that a check that SQLite
    // cannot read fails the statement that adds it; the triggers themselves are made when needed.
    void CompileTriggers(const Constraint& c) const;
    // Every session makes its triggers again before it next writes.
    void ConstraintsChanged() const;
    void Enforce(const Constraint& c);
    void Unenforce(const Constraint& c);
    // A row that breaks the constraint, as a yes/no.
    bool Violated(const Constraint& c) const;
    Error ValidationError(const Constraint& c) const;
    void Validate(const Constraint& c) const;
    // ---- constraint state --------------------------------------------------------------------------
    void Disable(Constraint c, bool prmCascade);
    void Enable(Constraint c, bool prmValidate);
    // ---- naming ------------------------------------------------------------------------------------
    std::string DefaultName(const Constraint& c, long prmId, long prmTabid) const;
    long TabId(const std::string& prmTable) const;
    // Records a new constraint and, when it is enabled, validates and enforces it.
    void AddConstraint(Constraint c, bool prmValidate);
    // Dropping a key drops the foreign keys that refer to it where the product does so, or asked to
    // with CASCADE; else they keep it.
    void DropConstraint(const Constraint& c, bool prmCascade = false);
    // ---- indexes -----------------------------------------------------------------------------------
    long RecordIndex(const std::string& prmName, const std::string& prmTable,
                     const std::vector<std::string>& prmColumns, const std::vector<bool>& prmDescending,
                     bool prmUnique, bool prmClustered, const std::string& prmConstraint,
                     const std::string& prmTablespace, const std::string& prmPct);
    // Creates the SQLite index of an index record when the record (and its constraint) is enabled.
    void BuildIndex(long prmIdxId);
    // Words of the storage clauses that cannot stand for a tablespace name.
    bool IsStorageWord(size_t i) const;
    // SQL Server: what follows an index's column list (INCLUDE, WHERE, WITH, ON filegroup).
    struct IndexClauses
    {
        std::vector<std::string> included;
        std::string filter;       // as the product keeps it in filter_definition
        std::string sqliteFilter; // the same for SQLite's partial index
        int fillFactor = 0;
        bool padded = false;
        bool rowLocks = true;
        bool pageLocks = true;
        int compression = 0; // 0 none, 1 row, 2 page
        bool noRecompute = false;
    };
    IndexClauses SqlServerIndexClauses(size_t i, const std::string& prmIndex,
                                       const std::string& prmTable) const;
    void SqlServerIndexOption(size_t prmAt, size_t prmEnd, const std::string& prmIndex,
                              const std::string& prmTable, IndexClauses& prmOut) const;
    // The words before INDEX: UNIQUE, CLUSTERED, NONCLUSTERED, COLUMNSTORE, Oracle's BITMAP.
    struct IndexKind
    {
        bool unique = false;
        bool clustered = false;
        bool nonclustered = false;
        bool columnstore = false;
        bool bitmap = false;
    };
    IndexKind IndexKindAt(size_t& i) const;
    IndexClauses SqlServerIndexChecked(size_t i, const std::string& prmIndex, const std::string& prmTable,
                                       const IndexKind& prmKind,
                                       const std::vector<std::string>& prmColumns) const;
    void IndexStorage(size_t i, std::string& prmTablespace, std::string& prmPct) const;
    // An index of that name (on that table, where names are per table) is refused.
    void RequireNewIndexName(const std::string& prmIndex, const std::string& prmTable) const;
    void RecordSqlServerIndex(long prmIdxId, const IndexKind& prmKind,
                              const std::vector<std::string>& prmColumns, const IndexClauses& prmClauses);
    // The filter of WHERE, from i to prmEnd, as the product takes it.
    void IndexFilter(size_t i, size_t prmEnd, const std::string& prmIndex, const std::string& prmTable,
                     IndexClauses& prmOut) const;
    void CreateIndex();
    // Oracle's USING INDEX clause of a key at i (after USING INDEX): read into c, answering where it ends.
    size_t UsingIndex(size_t i, size_t prmEnd, Constraint& c) const;
    size_t IndexStorageOption(size_t i) const;
    // Oracle: a new key takes as its index an index of the table on its columns (or the one its
    // USING INDEX names or makes). False when it needs an index of its own.
    bool AdoptIndex(const Constraint& c);
    // A key that goes leaves the indexes it took as they were before it took them.
    void ReleaseAdoptedIndexes(const Constraint& c);
    struct IndexRow
    {
        long id = 0;
        std::string name, table, constraint;
        bool enabled = true;
    };

    std::vector<IndexRow> Indexes(const std::string& prmName, const std::string& prmTable) const;
    void DropIndex();
    void SetIndexes();
    // SQL Server: ALTER INDEX name ON table DISABLE | REBUILD.
    void AlterIndex();
    void OracleAlterIndex();
    // ---- tables ------------------------------------------------------------------------------------
    bool IsConstraintStart(size_t i) const;
    bool IsDistinct(size_t i) const;
    // The product's syntax error for a word at i that the definition ending at prmEnd does not take.
    Error UnexpectedWord(size_t i, size_t prmEnd) const;
    bool ConstraintState(size_t& i, Constraint& c) const;
    size_t ReferentialAction(size_t i, size_t prmEnd) const;
    void KeyKind(size_t& i, Constraint& c) const;
    void References(size_t& i, Constraint& c) const;
    // What may follow a constraint (Informix names a constraint after it), up to the first other word.
    void ConstraintTail(size_t& i, size_t prmEnd, Constraint& c) const;
    bool NotForReplication(size_t& i) const;
    std::string ExpressionText(size_t prmOpen, size_t& prmNext) const;
    // A table constraint starting at i (after an optional CONSTRAINT name).
    Constraint TableConstraint(size_t& i, size_t prmEnd, const std::string& prmTable) const;
    struct ColumnDef
    {
        std::string sqlite;
        std::vector<Constraint> constraints;
        std::string name;
        bool generated = false; // IDENTITY, SERIAL: the database makes its values
        std::int64_t start = 1, increment = 1;
    };

    bool IsColumnKeyword(size_t k) const;
    bool ColumnConstraint(size_t& i, Constraint& prmOut) const;
    size_t ColumnType(size_t i, size_t prmEnd) const;
    size_t ColumnDefault(size_t i, size_t prmEnd, ColumnDef& prmDef) const;
    size_t ColumnClause(size_t i, size_t prmEnd, ColumnDef& prmDef) const;
    ColumnDef Column(size_t i, size_t prmEnd, const std::string& prmTable) const;
    // IDENTITY [(seed, increment)] at i, or a SERIAL type [(start)] from prmType on: read into prmDef.
    size_t GeneratedClause(size_t i, ColumnDef& prmDef) const;
    // Records the one generated column a new table may have.
    void RecordGeneratedColumn(const std::string& prmTable, const std::vector<ColumnDef>& prmGenerated) const;
    // Splits "( a, b, c )" at top-level commas: pairs of [begin, end).
    std::vector<std::pair<size_t, size_t>> Elements(size_t prmOpen, size_t prmClose) const;
    struct TableDefinition
    {
        std::vector<std::string> columns; // SQLite's column definitions
        std::vector<Constraint> constraints;
        std::vector<ColumnDef> generated;
    };

    void RequireNewName(const std::string& prmTable) const;
    TableDefinition ReadTableDefinition(size_t prmOpen, size_t prmClose, const std::string& prmTable) const;
    void CreateTable(size_t i);
    // The storage clauses after a table's column list, from i to the end (standintableoptions.cpp).
    void TableOptions(size_t i) const;
    size_t TableOption(size_t i) const;
    size_t Filegroup(size_t i) const;
    bool DropTableCascade(size_t i) const;
    bool ConstraintCascade(size_t i) const;
    void DropTable();
    void AlterTable();
    void DropConstraintList(const std::string& prmTable, size_t i);
    size_t StatementEnd() const;
    std::vector<std::pair<size_t, size_t>> AddedElements(size_t i) const;
    void Add(const std::string& prmTable, size_t i, bool prmValidate);
    // SQL Server defaults kept as constraints of their own (standindefaults.cpp).
    bool IsAddedDefault(size_t i) const;
    void AddDefault(const std::string& prmTable, size_t i);
    void DropDefault(const Constraint& c);
    void SetColumnDefault(const std::string& prmTable, const std::string& prmColumn,
                          const std::string& prmOld, const std::string& prmNew);
    // SQL Server: [WITH CHECK] CHECK CONSTRAINT ALL | names, NOCHECK CONSTRAINT ALL | names.
    void CheckConstraints(const std::string& prmTable, bool prmEnable, bool prmValidate, size_t i);
    // Oracle: ENABLE | DISABLE [VALIDATE | NOVALIDATE] CONSTRAINT name [CASCADE] [KEEP INDEX | DROP INDEX].
    void EnableDisable(const std::string& prmTable, bool prmEnable, size_t i);
    // Informix: SET CONSTRAINTS names | ALL | FOR table ENABLED | DISABLED | FILTERING | IMMEDIATE |
    // DEFERRED.
    void SetConstraints();
    std::vector<Constraint> SetConstraintTargets(size_t& i, bool& prmAll) const;
    void EnableAll(std::vector<Constraint> prmTargets, bool prmFiltering);
    void DisableAll(const std::vector<Constraint>& prmTargets);

public:
    Error Failure(const std::string& prmMessage, const std::string& prmVerb);

private:
    Error Violation(const Constraint& c, const std::string& prmKind, const std::string& prmVerb) const;
};

} // namespace wqstandin

#endif
