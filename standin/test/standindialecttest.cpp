// The products' dialects through the engine: names keep the case each product keeps, and statements the
// product refuses fail with its own error.
#include "standintestutil.h"
#include "wqstandin.h"

#include <gtest/gtest.h>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;

namespace
{

// A statement run on a fresh database after its set-up: the product's code (0 for success) and, when
// an expected value is given, the first value that the query (or else the statement itself) answers.
struct StatementCase
{
    // Label() turns this into the GoogleTest name of the case, so it may hold letters, digits and
    // underscores but no spaces, and must be unique within its table. The same label can recur in
    // another table, as LimitIsRefused does, because each table is instantiated under its own
    // prefix.
    const char* label;
    // Decides both the database that CreateDatabase makes and the name of its file.
    Product product;
    // Runs in order before the statement. An error raised here is not compared with the expected
    // code; it escapes Check() and fails the test.
    std::vector<const char*> setup;
    // The one step whose Error is caught and compared, so the behaviour under test has to show
    // here or in what the query reads afterwards.
    const char* statement;
    // Compared with Error::native, sign included: the Informix cases expect negative codes such as
    // -201, the Oracle and SQL Server ones positive codes such as 942 or 102.
    int code;
    // Left null, the statement's own rows are checked. It also runs after a statement that was
    // refused, which lets a case show that the refusal changed nothing. It is ignored unless an
    // expected value is given.
    const char* query = nullptr;
    // Left null, the case ends once the code is compared. Values are compared as text, so a sum is
    // written "4", and a null value is written "NULL".
    const char* expected = nullptr;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StatementCase. Without it, a failing case would be printed as the raw bytes of the struct
// instead of its label.
void PrintTo(const StatementCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.label;
}

// GoogleTest builds a new fixture for each case, and Check() keeps its state in local variables,
// so no case sees the tables of another and the order of the cases does not matter.
class StatementCaseTest : public ::testing::TestWithParam<StatementCase>
{
protected:
    // Runs one case from an empty database to the final comparison. It returns void because
    // ASSERT_FALSE leaves the function with a bare return, which a function with a result would
    // not compile with.
    void Check()
    {
        const StatementCase& c = GetParam();
        // Declared before the session, so it is destroyed after it: the session has let go of the
        // database file by the time the directory object goes.
        TempDir dir;
        const std::string path = dir.File(std::string(wqstandin::ProductKey(c.product)) + ".db");
        // Session::Open is given a path and a login but no product, so the dialect has to be
        // settled here, when the database is made.
        wqstandin::CreateDatabase(path, c.product);
        std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
        // Kept outside the try block on purpose: a set-up statement that fails with the very code
        // the case expects must not pass for the statement under test.
        for (const char* statement : c.setup)
        {
            session->Run(statement);
        }
        // Stays 0 when nothing is thrown, which is the value that a case uses for success.
        int code = 0;
        std::string message;
        // Stays empty when the statement throws. A case that expects a value but has no query then
        // stops at the emptiness check below.
        std::vector<std::vector<wqstandin::Value>> rows;
        try
        {
            // The rows are kept because a case without a query checks what the statement itself
            // answers.
            rows = session->Run(c.statement);
        }
        catch (const Error& e)
        {
            // Catches Error and nothing else; an exception of another type escapes and fails the
            // test rather than being taken for a refusal by the product.
            code = e.native;
            message = e.what();
        }
        // EXPECT rather than ASSERT, so that on a wrong code the query below still runs and the
        // report also shows the state the statement left. The product's message is added because
        // the code alone seldom tells which part was refused.
        EXPECT_EQ(code, c.code) << c.statement << ": " << message;
        // Without an expected value there is nothing to compare, so the query is not run either.
        if (!c.expected)
        {
            return;
        }
        // The query's rows replace those of the statement. It runs in the same session, so it sees
        // the statement's changes whether or not they are committed, and it is outside the try
        // block, so an error in it fails the test.
        if (c.query)
        {
            rows = session->Run(c.query);
        }
        // Has to be an ASSERT: with no rows, going on to rows[0][0] would index an empty vector.
        ASSERT_FALSE(rows.empty()) << (c.query ? c.query : c.statement);
        // Looks at the first column of the first row alone, so queries with several facts to check
        // fold them into one value. A null is turned into the text NULL before the comparison, as
        // PlusWithNullIsNull needs.
        EXPECT_EQ(rows[0][0].IsNull() ? "NULL" : rows[0][0].AsText(), c.expected)
            << (c.query ? c.query : c.statement);
    }
};

// ---- names ---------------------------------------------------------------------------------------

const char* const kQuotedOrders =
    "create table \"orders\" (id number(10) constraint \"pk_o\" primary key, qty number(5))";

// One quoted and one unquoted column in the same table: an unquoted id folds to ID and misses the
// column "id" with 904, while qty is found as usual. This ties the error to the quoting and not to
// the table.
const char* const kQuotedId = "create table t (\"id\" number(10), qty number(5))";

// Where the name is given in the set-up, the statement is a harmless select of 1 and the query
// reads the stored name from the catalogue. The other cases show lookup: on Oracle, orders folds
// to ORDERS and misses the table "orders" with 942, items is stored as ITEMS so "ITEMS" finds it
// and "items" does not. The code tells what was missed: 942 a table, 904 a column, 2431 a
// constraint, 1418 an index. Unquoted A.B means table B of owner A, so it misses the table whose
// whole name is "A.B".
const StatementCase kNameCases[] = {
    {"OracleQuotedNameKeepsItsCase",
     Product::Oracle,
     {kQuotedOrders},
     "select 1 from Dual",
     0,
     "select table_name from user_tables where table_name like 'o%'",
     "orders"},
    {"OracleUnquotedNameFoldsToUpperCase",
     Product::Oracle,
     {"create table items (id number(10))"},
     "select 1 from Dual",
     0,
     "select table_name from user_tables",
     "ITEMS"},
    {"OracleQuotedConstraintNameKeepsItsCase",
     Product::Oracle,
     {kQuotedOrders},
     "select 1 from Dual",
     0,
     "select constraint_name from user_constraints where table_name = 'orders'",
     "pk_o"},
    {"OracleQuotedColumnNameKeepsItsCase",
     Product::Oracle,
     {"create table t (\"id\" number(10), qty number)"},
     "select 1 from Dual",
     0,
     "select column_name from USER_TAB_COLUMNS where column_id = 1",
     "id"},
    {"OracleUnquotedNameDoesNotFindALowerCaseTable",
     Product::Oracle,
     {kQuotedOrders},
     "lock table orders in exclusive mode nowait",
     942},
    {"OracleQuotedNameFindsItsTable",
     Product::Oracle,
     {kQuotedOrders},
     "lock table \"orders\" in exclusive mode nowait",
     0},
    {"OracleQuotedUpperCaseNameFindsAnUnquotedTable",
     Product::Oracle,
     {"create table items (id number(10))"},
     "truncate table \"ITEMS\"",
     0},
    {"OracleQuotedLowerCaseNameDoesNotFindAnUnquotedTable",
     Product::Oracle,
     {"create table items (id number(10))"},
     "truncate table \"items\"",
     942},
    {"OracleAlterOfUnquotedNameDoesNotFindALowerCaseTable",
     Product::Oracle,
     {kQuotedOrders},
     "alter table orders disable constraint \"pk_o\"",
     942},
    {"OracleUnquotedConstraintNameDoesNotFindALowerCaseOne",
     Product::Oracle,
     {kQuotedOrders},
     "alter table \"orders\" disable constraint pk_o",
     2431},
    {"OracleQuotedNamesDisableTheConstraint",
     Product::Oracle,
     {kQuotedOrders},
     "alter table \"orders\" disable constraint \"pk_o\"",
     0,
     "select status from user_constraints where constraint_name = 'pk_o'",
     "DISABLED"},
    {"OracleDottedNameIsOwnerAndTable",
     Product::Oracle,
     {"create table \"A.B\" (x number(5))"},
     "truncate table A.B",
     942},
    {"OracleQuotedDottedNameIsOneTable",
     Product::Oracle,
     {"create table \"A.B\" (x number(5))"},
     "truncate table \"A.B\"",
     0},
    {"OracleLowerCaseIndexNameKeepsItsCase",
     Product::Oracle,
     {kQuotedOrders},
     "create index \"ix_qty\" on \"orders\" (qty)",
     0,
     "select index_name from user_indexes where table_name = 'orders' and index_name like 'ix%'",
     "ix_qty"},
    {"OracleDropOfUnquotedIndexNameDoesNotFindALowerCaseOne",
     Product::Oracle,
     {kQuotedOrders, "create index \"ix_qty\" on \"orders\" (qty)"},
     "drop index ix_qty",
     1418},
    {"OracleQueryOfUnquotedNameDoesNotFindALowerCaseTable",
     Product::Oracle,
     {kQuotedOrders},
     "select count(*) from orders",
     942},
    {"OracleQueryOfQuotedNameFindsItsTable",
     Product::Oracle,
     {kQuotedOrders},
     "select count(*) from \"orders\"",
     0,
     nullptr,
     "0"},
    {"OracleInsertIntoUnquotedNameDoesNotFindALowerCaseTable",
     Product::Oracle,
     {kQuotedOrders},
     "insert into orders (id) values (1)",
     942},
    {"OracleUnquotedColumnDoesNotFindALowerCaseOne", Product::Oracle, {kQuotedId}, "select id from t", 904},
    {"OracleQuotedColumnFindsItsColumn",
     Product::Oracle,
     {kQuotedId, "insert into t values (1, 2)"},
     "select \"id\" from t where qty = 2",
     0,
     nullptr,
     "1"},
    {"OracleAssignmentToUnquotedColumnDoesNotFindALowerCaseOne",
     Product::Oracle,
     {kQuotedId},
     "update t set id = 1",
     904},
    {"OracleIndexOnUnquotedColumnDoesNotFindALowerCaseOne",
     Product::Oracle,
     {kQuotedId},
     "create index ix_id on t (id)",
     904},
    {"OracleIndexOnQuotedColumnFindsItsColumn",
     Product::Oracle,
     {kQuotedId},
     "create index ix_id on t (\"id\")",
     0},
    {"SqlServerBracketedNameKeepsItsCase",
     Product::SqlServer,
     {"create table [Order Details] (id int)"},
     "select 1 from m_dummy",
     0,
     "select table_name from INFORMATION_SCHEMA.TABLES where table_name like 'Order%'",
     "Order Details"},
    {"SqlServerNamesAreFoundWithoutRegardToCase",
     Product::SqlServer,
     {"create table [Order Details] (id int)"},
     "ALTER TABLE [order details] NOCHECK CONSTRAINT ALL",
     0},
    {"InformixUnquotedNameFoldsToLowerCase",
     Product::Informix,
     {"create table Orders (id integer)"},
     "select 1 from m_dummy",
     0,
     "select tabname from systables where tabname like 'ord%'",
     "orders"},
    {"InformixDelimitedNameKeepsItsCase",
     Product::Informix,
     {"create table \"MixedCase\" (id integer)"},
     "select 1 from m_dummy",
     0,
     "select tabname from systables where tabid > 100",
     "MixedCase"},
};

// ---- what each product refuses, and what its operators and dates mean ---------------------------

const std::vector<const char*> kSqlServerTable = {
    "create table t (a int, b varchar(10), c varchar(10))", "insert into t values (1, 'x', 'y')",
    "insert into t values (2, 'p', 'q')", "insert into t values (3, '7', 'r')"};

// The numbers build on the three rows of kSqlServerTable. TOP 1 in one part of the UNION ALL gives
// 1 + 3 = 4; a TOP lost from the IN sub-select would count 3, not 1. Row 3 holds '7', so '7' + 3
// is 10, while 'x' + 1 in row 1 fails with 245. The added list packs three checks into one number:
// 3 new columns * 100 + 3 rows filled with 5 * 10 + 2 constraints = 332. Adding a unique column to
// three rows leaves three nulls, which count as duplicates, hence 1505 and still 3 columns.
const StatementCase kSqlServerCases[] = {
    {"LimitIsRefused", Product::SqlServer, kSqlServerTable, "SELECT a FROM t LIMIT 1", 102},
    {"PipeConcatenationIsRefused", Product::SqlServer, kSqlServerTable, "SELECT b || 'z' FROM t", 102},
    {"SqliteFunctionIsRefused", Product::SqlServer, kSqlServerTable, "SELECT typeof(a) FROM t", 195},
    {"DoubleEqualsIsRefused", Product::SqlServer, kSqlServerTable, "SELECT a FROM t WHERE a == 1", 102},
    {"NumberWithTwoPointsIsRefused", Product::SqlServer, kSqlServerTable, "SELECT TOP 1 .1..C FROM t", 102},
    {"LockingClauseOutsideACursorIsRefused", Product::SqlServer, kSqlServerTable,
     "SELECT a FROM t FOR UPDATE", 156},
    {"MisplacedKeywordIsNamed", Product::SqlServer, kSqlServerTable, "SELECT a FROM WHERE a = 1", 156},
    {"TopAppliesToItsSubSelect", Product::SqlServer, kSqlServerTable,
     "SELECT count(*) FROM t WHERE a IN (SELECT TOP 1 a FROM t ORDER BY a DESC)", 0, nullptr, "1"},
    {"TopAppliesToItsDerivedTable", Product::SqlServer, kSqlServerTable,
     "SELECT count(*) FROM (SELECT TOP 1 a FROM t ORDER BY a) x", 0, nullptr, "1"},
    {"TopAppliesToItsPartOfAUnion", Product::SqlServer, kSqlServerTable,
     "SELECT count(*) FROM (SELECT TOP 1 a FROM t UNION ALL SELECT a FROM t) x", 0, nullptr, "4"},
    {"OrderedSubSelectWithoutTopIsRefused", Product::SqlServer, kSqlServerTable,
     "SELECT a FROM t WHERE a IN (SELECT a FROM t ORDER BY a)", 1033},
    {"PlusConcatenatesTexts", Product::SqlServer, kSqlServerTable, "SELECT b + c FROM t WHERE a = 1", 0,
     nullptr, "xy"},
    {"PlusAddsNumbers", Product::SqlServer, kSqlServerTable, "SELECT a + a FROM t WHERE a = 2", 0, nullptr,
     "4"},
    {"PlusReadsANumericTextAsANumber", Product::SqlServer, kSqlServerTable, "SELECT b + a FROM t WHERE a = 3",
     0, nullptr, "10"},
    {"PlusOfOtherTextAndANumberFails", Product::SqlServer, kSqlServerTable, "SELECT b + a FROM t WHERE a = 1",
     245},
    {"NamesWithCharactersSqliteLacksRun", Product::SqlServer, kSqlServerTable,
     "SELECT x.a F#X FROM t x WHERE x.a = 1", 0, nullptr, "1"},
    {"PlusWithNullIsNull", Product::SqlServer, kSqlServerTable, "SELECT b + NULL FROM t WHERE a = 1", 0,
     nullptr, "NULL"},
    {"NotForReplicationAfterACheckIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int constraint ck_a check (a > 0) not for replication)", 156},
    {"NotForReplicationOfAKeyIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int primary key not for replication)", 156},
    {"WordAfterAColumnConstraintIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int constraint pk_u primary key nonclustered sparkle)", 102},
    {"WordAfterATableConstraintIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int, b int, constraint pk_u primary key (a, b) sparkle)", 102},
    {"WordAfterAnAddedConstraintIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add constraint uq_t unique (a) sparkle", 102},
    {"WordInAColumnTypeIsRefused", Product::SqlServer, kSqlServerTable, "create table u (a int sparkle)",
     102},
    {"ComputedColumnIsRefused", Product::SqlServer, kSqlServerTable, "create table u (a int, b as (a * 2))",
     156},
    {"StateWordOfAnotherProductIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int, constraint ck_u check (a > 0) disable)", 102},
    {"ClusteredAfterTheKeyColumnsIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int, constraint pk_u primary key (a) clustered)", 102},
    {"KeyOnAnotherFilegroupIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int, constraint pk_u primary key (a) on fg2)", 1921},
    {"KeyOnThePrimaryFilegroupRuns", Product::SqlServer, kSqlServerTable,
     "create table u (a int, b varchar(10) collate Latin1_General_CI_AS, constraint pk_u primary key "
     "clustered (a) on [PRIMARY])",
     0, "select count(*) from sys.indexes where name = 'pk_u' and type = 1", "1"},
    {"UnknownReferentialActionIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int primary key, b int references u (a) on delete restrict)", 102},
    {"TableOnAnotherFilegroupIsRefused", Product::SqlServer, kSqlServerTable, "create table u (a int) on fg2",
     1921},
    {"WordAfterCheckConstraintAllIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t check constraint all sparkle", 102},
    {"WordAfterADroppedConstraintIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t drop constraint ck_t sparkle", 102},
    {"WordAfterADroppedTableIsRefused", Product::SqlServer, kSqlServerTable, "drop table t sparkle", 102},
    {"UnbracketedPrimaryFilegroupIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int constraint pk_u primary key on PRIMARY)", 156},
    {"DescendingKeyColumnOrdersTheKeysIndex", Product::SqlServer, kSqlServerTable,
     "create table u (a int, b int, constraint pk_u primary key (a, b desc))", 0,
     "select ic.is_descending_key from sys.index_columns ic join sys.indexes x on x.object_id = ic.object_id "
     "and x.index_id = ic.index_id join sys.columns c on c.object_id = ic.object_id and c.column_id = "
     "ic.column_id where x.name = 'pk_u' and c.name = 'b'",
     "1"},
    {"DirectionInAForeignKeyIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int primary key, b int, constraint fk_u foreign key (b desc) references u (a))", 156},
    {"IdentityWithoutACommaIsRefused", Product::SqlServer, kSqlServerTable,
     "create table u (a int identity (1 1))", 102},
    {"TextAfterTheAddedListIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add d int, e int sparkle", 102},
    {"ParenthesisedAddedListIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add (d int, e int)", 102,
     "select count(*) from INFORMATION_SCHEMA.COLUMNS where table_name = 't'", "3"},
    {"ParenthesisedAddedConstraintIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add (constraint uq_t unique (a))", 102,
     "select count(*) from sys.objects where name = 'uq_t'", "0"},
    {"AddedListEndingInACommaIsRefused", Product::SqlServer, kSqlServerTable, "alter table t add d int,",
     102},
    {"ColumnWordInTheAddedListIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add d int, column e int", 156},
    {"AddedListAddsEveryColumnAndConstraint", Product::SqlServer, kSqlServerTable,
     "alter table t add d int not null constraint df_d default 5, e varchar(10), "
     "constraint ck_d check (d > 0), f decimal(10, 2), constraint uq_e unique (d, a)",
     0,
     "select (select count(*) from INFORMATION_SCHEMA.COLUMNS where table_name = 't' and column_name in "
     "('d', 'e', 'f')) * 100 + (select count(*) from t where d = 5) * 10 + (select count(*) from sys.objects "
     "where name in ('uq_e', 'ck_d'))",
     "332"},
    {"FailingElementOfTheAddedListAddsNothing", Product::SqlServer, kSqlServerTable,
     "alter table t add d int, e int constraint uq_e unique", 1505,
     "select count(*) from INFORMATION_SCHEMA.COLUMNS where table_name = 't'", "3"},
    {"DefaultAddedToAColumnFillsLaterRows",
     Product::SqlServer,
     {"create table [dbo].[t] (a int, b varchar(10))", "insert into t values (1, 'x')",
      "ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_a] DEFAULT ((7)) FOR [a]"},
     "insert into t (b) values ('n')",
     0,
     "select a from t where b = 'n'",
     "7"},
    {"AddedDefaultIsShownInTheCatalogue", Product::SqlServer, kSqlServerTable,
     "alter table t add constraint DF_t_a default 7 for a", 0,
     "select d.definition from sys.default_constraints d join sys.columns c on c.object_id = "
     "d.parent_object_id and c.column_id = d.parent_column_id join sys.objects o on o.object_id = "
     "d.object_id "
     "where d.name = 'DF_t_a' and c.name = 'a' and o.type = 'D'",
     "((7))"},
    {"UnnamedAddedDefaultIsNamedByTheTableAndColumn", Product::SqlServer, kSqlServerTable,
     "alter table t add default upper('q') for b", 0,
     "select count(*) from sys.default_constraints where name like 'DF__t__b__%' and "
     "definition = '(upper(''q''))'",
     "1"},
    {"SecondDefaultOfAColumnIsRefused",
     Product::SqlServer,
     {"create table t (a int, b int)", "alter table t add constraint df_a default 1 for a"},
     "alter table t add constraint df_a2 default 2 for a",
     1781},
    {"DefaultOfAColumnCreatedWithOneIsRefused",
     Product::SqlServer,
     {"create table t (a int default 1)"},
     "alter table t add constraint df_a default 2 for a",
     1781},
    {"DefaultForAnUnknownColumnIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add constraint df_z default 2 for z", 1752},
    {"DefaultNamedLikeAConstraintIsRefused",
     Product::SqlServer,
     {"create table t (a int constraint ck_a check (a > 0))"},
     "alter table t add constraint ck_a default 2 for a",
     2714},
    {"WordAfterTheDefaultsColumnIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add constraint df_a default 2 for a sparkle", 102},
    {"DefaultWithoutItsColumnIsRefused", Product::SqlServer, kSqlServerTable,
     "alter table t add constraint df_a default 2", 102},
    {"DroppedDefaultLeavesLaterRowsNull",
     Product::SqlServer,
     {"create table t (a int, b varchar(10), c int not null default 3)",
      "alter table t add constraint df_a default 7 for a", "alter table t drop constraint DF_A"},
     "insert into t (b) values ('n')",
     0,
     "select count(*) from t where a is null and c = 3 and not exists (select 1 from "
     "sys.default_constraints)",
     "1"},
};

// Two rows, so that a derived table cut by "first 1" counts 1 and an uncut one would count 2. It
// has to be defined above kInformixCases: objects in one source file are initialised in order of
// definition, and the cases copy this vector while they are being built.
const std::vector<const char*> kInformixTable = {"create table t (a integer, b char(10))",
                                                 "insert into t values (1, 'p')",
                                                 "insert into t values (2, 'q')"};

// Most refusals here are the syntax error -201; the others show that a more exact code is kept,
// such as -674 for an unknown function and -236 for a wrong number of values. Dropping (ck_b,
// uq_b) from a table with three constraints leaves one, so the query answers "1 pk_u". In the list
// (ck_b, nosuch) the valid name comes first on purpose: dropping one by one would already have
// removed ck_b before -623, yet the count must still be 1. The state read from sysobjstate is F
// for filtering and D for disabled.
const StatementCase kInformixCases[] = {
    {"LimitIsRefused", Product::Informix, kInformixTable, "select a from t limit 1", -201},
    {"SqliteFunctionIsRefused", Product::Informix, kInformixTable, "select typeof(a) from t", -674},
    {"PercentIsRefused", Product::Informix, kInformixTable, "select a % 2 from t", -201},
    {"QueryWithoutFromIsRefused", Product::Informix, kInformixTable, "select 1", -201},
    {"FirstAppliesToItsDerivedTable", Product::Informix, kInformixTable,
     "select count(*) from (select first 1 a from t) x", 0, nullptr, "1"},
    {"PipesConcatenate", Product::Informix, kInformixTable, "select b || 'x' from t where a = 1", 0, nullptr,
     "px"},
    {"TooManyValuesAreRefused", Product::Informix, kInformixTable, "insert into t (a) values (3, 'r')", -236},
    {"NotForReplicationIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer check not for replication (a > 0))", -201},
    {"WordAfterAColumnConstraintIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer primary key constraint pk_u sparkle)", -201},
    {"WordAfterATableConstraintIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer, primary key (a) constraint pk_u sparkle)", -201},
    {"WordAfterAnAddedConstraintIsRefused", Product::Informix, kInformixTable,
     "alter table t add constraint unique (a) constraint uq_t sparkle", -201},
    {"WordInAColumnTypeIsRefused", Product::Informix, kInformixTable, "create table u (a integer sparkle)",
     -201},
    {"StateWordOfAnotherProductIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer, check (a > 0) constraint ck_u novalidate)", -201},
    {"ReferentialActionOtherThanDeleteCascadeIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer primary key, b integer references u (a) on delete set null)", -201},
    {"UnknownLockModeIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer) lock mode sparkle", -201},
    {"ExtentSizeWithoutANumberIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer) extent size sparkle", -201},
    {"WordAfterSetConstraintsIsRefused", Product::Informix, kInformixTable,
     "set constraints for t enabled sparkle", -201},
    {"FilteringWithoutErrorIsTaken",
     Product::Informix,
     {"create table u (a integer, check (a > 0) constraint ck_u)"},
     "set constraints for u filtering without error",
     0,
     "select o.state from sysobjstate o where o.name = 'ck_u'",
     "F"},
    {"DirectionInAKeyIsRefused", Product::Informix, kInformixTable,
     "create table u (a integer, primary key (a desc) constraint pk_u)", -201},
    {"RestrictOfADroppedTableIsRefused", Product::Informix, kInformixTable, "drop table t restrict", -201},
    {"ListOfConstraintsIsDropped",
     Product::Informix,
     {"create table u (a integer, b integer, primary key (a) constraint pk_u, check (b > 0) constraint ck_b, "
      "unique (b) constraint uq_b)"},
     "alter table u drop constraint (ck_b, uq_b)",
     0,
     "select count(*) || ' ' || max(constrname) from sysconstraints c, systables t where c.tabid = t.tabid "
     "and t.tabname = 'u'",
     "1 pk_u"},
    {"ListWithAnUnknownConstraintDropsNone",
     Product::Informix,
     {"create table u (a integer, b integer, check (b > 0) constraint ck_b)"},
     "alter table u drop constraint (ck_b, nosuch)",
     -623,
     "select count(*) from sysconstraints where constrname = 'ck_b'",
     "1"},
    {"ListEndingInACommaIsRefused",
     Product::Informix,
     {"create table u (a integer, b integer, check (b > 0) constraint ck_b)"},
     "alter table u drop constraint (ck_b,)",
     -201},
    {"DisabledConstraintIsCreatedDisabled", Product::Informix, kInformixTable,
     "create table u (a integer, check (a > 0) constraint ck_u disabled)", 0,
     "select o.state from sysobjstate o, sysconstraints c where o.name = c.constrname and c.constrname = "
     "'ck_u'",
     "D"},
};

// Has no rows; cases that need one add it through OracleRow. The text and date columns stand side
// by side because the same session-format text must stay as written in s but become a date in d:
// '31/01/2024 10:05:07' is read back as 2024-01-31 10:05:07. Day comes before month, so
// '01/02/2024' is the first of February.
const std::vector<const char*> kOracleTable = {"create table t (id number(10), s varchar2(30), d date)"};

// Builds the set-up of a case that needs one row in the table. The vector keeps the pointer and
// not the text, so the argument has to outlive the cases, as a string literal does. It runs while
// kOracleCases is being initialised and reads kOracleTable, so that vector must stay defined above
// both.
std::vector<const char*> OracleRow(const char* prmInsert)
{
    // Works on a copy, since the other cases share the const original and must go on finding an
    // empty table.
    std::vector<const char*> setup = kOracleTable;
    setup.push_back(prmInsert);
    return setup;
}

// The same stray word is refused with a code that depends on where it stands: 907 inside the
// parentheses of a column or constraint list, 1735 after an ALTER TABLE action, 933 after a
// complete query or DROP TABLE. Thus "unique (id) sparkle" gives 1735 when added directly and 907
// inside add (...). Queries on the catalogue spell unquoted names in upper case, such as 'FK_C',
// because that is how they are stored. In the novalidate case the row with -1 breaks id > 0, yet
// the constraint is accepted and shown as NOT VALIDATED.
const StatementCase kOracleCases[] = {
    {"LimitIsRefused", Product::Oracle, kOracleTable, "select id from t limit 1", 933},
    {"QueryWithoutFromIsRefused", Product::Oracle, kOracleTable, "select 1", 923},
    {"SqliteFunctionIsRefused", Product::Oracle, kOracleTable, "select typeof(id) from t", 904},
    {"UnknownStatementIsRefused", Product::Oracle, kOracleTable, "selct 1 from Dual", 900},
    {"MissingExpressionIsRefused", Product::Oracle, kOracleTable, "select id from t where", 936},
    {"MissingParenthesisIsRefused", Product::Oracle, kOracleTable, "select id from t where (id = 1", 907},
    {"TableAliasWithAsIsRefused", Product::Oracle, kOracleTable, "select x.id from t AS x", 933},
    {"OrderedSubSelectInAConditionIsRefused", Product::Oracle, kOracleTable,
     "select id from t where id in (select id from t order by id)", 907},
    {"OrderedDerivedTableRuns", Product::Oracle, OracleRow("insert into t (id) values (1)"),
     "select count(*) from (select id from t order by id) x", 0, nullptr, "1"},
    {"TooFewValuesAreRefused", Product::Oracle, kOracleTable, "insert into t (id, s) values (1)", 947},
    {"SessionDateTextInATextColumnStaysAsWritten", Product::Oracle, kOracleTable,
     "insert into t (id, s) values (1, '31/01/2024 10:05:07')", 0, "select s from t", "31/01/2024 10:05:07"},
    {"SessionDateTextInADateColumnIsADate", Product::Oracle, kOracleTable,
     "insert into t values (1, 'x', '31/01/2024 10:05:07')", 0, "select d from t", "2024-01-31 10:05:07"},
    {"SessionDateTextAssignedToADateColumnIsADate", Product::Oracle,
     OracleRow("insert into t (id) values (1)"), "update t set d = '01/02/2024 08:00:00' where id = 1", 0,
     "select d from t", "2024-02-01 08:00:00"},
    {"SessionDateTextComparedWithADateColumnIsADate", Product::Oracle,
     OracleRow("insert into t (id, d) values (1, To_Date('2024/01/31 10:05:07','YYYY/MM/DD HH24:MI:SS'))"),
     "select count(*) from t where d = '31/01/2024 10:05:07'", 0, nullptr, "1"},
    {"ToDateWithoutFormatReadsTheSessionFormat", Product::Oracle, kOracleTable,
     "insert into t (id, d) values (1, To_Date('31/01/2024 10:05:07'))", 0, "select d from t",
     "2024-01-31 10:05:07"},
    {"OtherDateTextInADateColumnIsRefused", Product::Oracle, kOracleTable,
     "insert into t (id, d) values (1, '2024-01-31')", 1861},
    {"PipesTakeNullAsEmptyText", Product::Oracle, OracleRow("insert into t (id, s) values (1, 'a')"),
     "select s || NULL from t", 0, nullptr, "a"},
    {"OuterJoinMarkOutsideTheWhereClauseIsRefused", Product::Oracle, kOracleTable, "select s(+) from t",
     30563},
    {"WordAfterAColumnConstraintIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10) constraint pk_u primary key enable sparkle)", 907},
    {"WordAfterATableConstraintIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10), constraint pk_u primary key (id) sparkle)", 907},
    {"WordAfterAnAddedConstraintIsRefused", Product::Oracle, kOracleTable,
     "alter table t add constraint uq_t unique (id) sparkle", 1735},
    {"WordAfterAConstraintInTheAddedListIsRefused", Product::Oracle, kOracleTable,
     "alter table t add (constraint uq_t unique (id) sparkle)", 907},
    {"WordInAColumnTypeIsRefused", Product::Oracle, kOracleTable, "create table u (id number(10) sparkle)",
     907},
    {"DeferrableConstraintIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10), constraint pk_u primary key (id) deferrable)", 907},
    {"StateWordOfAnotherProductIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10), constraint pk_u primary key (id) disabled)", 907},
    {"OnUpdateIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10) primary key, p number(10) references u (id) on update cascade)", 907},
    {"UnknownIndexOptionOfAKeyIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10), constraint pk_u primary key (id) using index tablespace users sparkle)",
     907},
    {"PercentWithoutANumberIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10)) pctfree sparkle", 2017},
    {"TextAfterADefaultIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10) default 0 sparkle)", 907},
    {"CascadeWithoutConstraintsIsRefused", Product::Oracle, kOracleTable, "drop table t cascade", 933},
    {"CascadeConstraintsPurgeDropsTheTable", Product::Oracle, kOracleTable,
     "drop table t cascade constraints purge", 0, "select count(*) from user_tables where table_name = 'T'",
     "0"},
    {"WordAfterADroppedConstraintIsRefused", Product::Oracle, kOracleTable,
     "alter table t drop constraint ck_t sparkle", 1735},
    {"KeepIndexIsRefused", Product::Oracle, kOracleTable, "alter table t disable constraint ck_t keep index",
     1735},
    {"DroppedKeyWithCascadeTakesItsForeignKeys",
     Product::Oracle,
     {"create table p (id number(10) constraint pk_p primary key)",
      "create table c (id number(10), pid number(10) constraint fk_c references p (id))"},
     "alter table p drop constraint pk_p cascade",
     0,
     "select count(*) from user_constraints where constraint_name = 'FK_C'",
     "0"},
    {"DirectionInAKeyIsRefused", Product::Oracle, kOracleTable,
     "create table u (id number(10), constraint pk_u primary key (id desc))", 907},
    {"IdentityWordIsRefused", Product::Oracle, kOracleTable, "create table u (id number(10) identity)", 907},
    {"NoValidateLeavesTheRowsUnchecked", Product::Oracle, OracleRow("insert into t (id) values (-1)"),
     "alter table t add constraint ck_t check (id > 0) enable novalidate", 0,
     "select validated from user_constraints where constraint_name = 'CK_T'", "NOT VALIDATED"},
};

// Gives a case a readable name such as
// Oracle/StatementCaseTest.RunsAsTheProductDoes/LimitIsRefused. Without it GoogleTest would number
// the cases, and inserting one in the middle of a table would rename those after it.
std::string Label(const ::testing::TestParamInfo<StatementCase>& prmInfo)
{
    return prmInfo.param.label;
}

// One body serves all four tables; to add a case, add an entry to a table and leave the code
// alone.
TEST_P(StatementCaseTest, RunsAsTheProductDoes)
{
    Check();
}

INSTANTIATE_TEST_SUITE_P(Names, StatementCaseTest, ::testing::ValuesIn(kNameCases), Label);
INSTANTIATE_TEST_SUITE_P(SqlServer, StatementCaseTest, ::testing::ValuesIn(kSqlServerCases), Label);
INSTANTIATE_TEST_SUITE_P(Informix, StatementCaseTest, ::testing::ValuesIn(kInformixCases), Label);
INSTANTIATE_TEST_SUITE_P(Oracle, StatementCaseTest, ::testing::ValuesIn(kOracleCases), Label);

} // namespace

namespace
{

// A statement is translated when it is prepared; one whose table is created only afterwards runs all
// the same.
TEST(StatementTranslation, StatementPreparedBeforeItsTableExistsRunsOnceItDoes)
{
    TempDir dir;
    const std::string path = dir.File("oracle.db");
    wqstandin::CreateDatabase(path, Product::Oracle);
    std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
    // Must not throw although the table is missing: the test relies on the error waiting until
    // Execute.
    std::unique_ptr<wqstandin::Statement> insert = session->Prepare("insert into later (id) values (:1)");
    // Checks just that an Error is thrown, not its code. The same statement object is used again
    // below, so a failed Execute must leave it fit for another run.
    EXPECT_THROW(insert->Execute(), Error);
    session->Run("create table later (id number(10))");
    // Parameters are counted from 1, matching :1 in the text.
    insert->Bind(1, wqstandin::Value::Int(7));
    insert->Execute();
    // Run again without a new Bind or Prepare, to show that the statement, once translated, can be
    // repeated and does not only recover for a single run.
    insert->Execute();
    // Two executions after the table exists make two rows; the failed one before it must have
    // added none.
    EXPECT_EQ(session->Run("select count(*) from later")[0][0].AsText(), "2");
}

// However long an OR chain (IN lists split into chunks), it runs; nesting deeper than the products
// allow is refused instead of exhausting the stack.
TEST(StatementTranslation, LongChainsRunAndDeepNestingIsRefused)
{
    TempDir dir;
    const std::string path = dir.File("sqlserver.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
    session->Run("create table t (id int)");
    // The one row matches the last term of the chain below, so a chain that was cut short anywhere
    // would count 0.
    session->Run("insert into t values (4999)");
    // This first term and the loop from 1 to 4999 make 5000 terms in all.
    std::string chain = "select count(*) from t where id = 0";
    for (int i = 1; i < 5000; ++i)
    {
        chain += " or id = " + std::to_string(i);
    }
    EXPECT_EQ(session->Run(chain)[0][0].AsText(), "1");
    // The parentheses are balanced, 2000 on each side, and the condition inside is valid, so depth
    // is the only thing left to refuse.
    const std::string deep =
        "select id from t where " + std::string(2000, '(') + "id = 1" + std::string(2000, ')');
    // Written out instead of using EXPECT_THROW because the code of the error has to be checked
    // too.
    try
    {
        session->Run(deep);
        // Reached only if the statement ran. ADD_FAILURE records the failure and does not throw an
        // Error, so the handler below does not swallow it.
        ADD_FAILURE() << "deep nesting ran";
    }
    catch (const Error& e)
    {
        // 191 is SQL Server's own error for a statement nested too deeply, so the limit shows up
        // as a product error that callers can handle.
        EXPECT_EQ(e.native, 191) << e.what();
    }
}

// An added default belongs to the transaction, and a session that was open before it takes it once it
// is committed.
TEST(StatementTranslation, SqlServerAddedDefaultIsUndoneByRollback)
{
    TempDir dir;
    const std::string path = dir.File("sqlserver.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
    session->Run("create table t (id int primary key, a int, b varchar(10))");
    // Opened before any default exists, so whatever this session knew of the table at that time is
    // out of date once the default is committed.
    std::unique_ptr<Session> other = Session::Open(path, "scott", "tiger");
    other->Run("insert into t (id) values (1)");
    // From here on this session's changes stay open until Commit or Rollback, the ALTER TABLE
    // statements included.
    session->SetAutoCommit(false);
    session->Run("alter table t add constraint df_t_a default 7 for a");
    session->Rollback();
    // Leaves a out, so the row shows whether the rolled-back default still has an effect: row 2
    // must hold a null there.
    session->Run("insert into t (id) values (2)");
    // Keeps row 2 and ends the transaction, so that the default added next is in a transaction of
    // its own.
    session->Commit();
    // The catalogue and the inserted row are checked apart, since a rollback could restore one and
    // leave the other as it was.
    EXPECT_EQ(session->Run("select count(*) from sys.default_constraints")[0][0].AsText(), "0");
    EXPECT_TRUE(session->Run("select a from t where id = 2")[0][0].IsNull());
    // The same name is used again, which works only if the rollback also freed it; otherwise this
    // would fail as a duplicate.
    session->Run("alter table t add constraint df_t_a default 7 for a");
    session->Commit();
    // The older session inserts without being reopened, so row 3 gets 7 only if it notices the
    // change that the other session committed.
    other->Run("insert into t (id) values (3)");
    EXPECT_EQ(other->Run("select a from t where id = 3")[0][0].AsText(), "7");
    session->Run("alter table t drop constraint df_t_a");
    // The opposite direction: undoing a drop must bring the default back, both for new rows and in
    // the catalogue.
    session->Rollback();
    // A session opened now has no earlier knowledge of the table, so what it sees comes from what
    // the database holds after the rollback.
    std::unique_ptr<Session> fresh = Session::Open(path, "scott", "tiger");
    fresh->Run("insert into t (id) values (4)");
    // Row 4 was inserted without a value for a, so 7 shows that the default still works and is not
    // merely listed.
    EXPECT_EQ(fresh->Run("select a from t where id = 4")[0][0].AsText(), "7");
    EXPECT_EQ(fresh->Run("select name from sys.default_constraints")[0][0].AsText(), "df_t_a");
}

// A view is DDL: on Oracle it commits the session's work before itself, as every DDL statement does.
TEST(StatementTranslation, OracleViewCommitsTheOpenTransaction)
{
    TempDir dir;
    const std::string path = dir.File("oracle.db");
    wqstandin::CreateDatabase(path, Product::Oracle);
    std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
    session->Run("create table t (id number(10))");
    // Needed so that the insert stays open; with auto-commit on, the row would be kept whatever
    // the view did.
    session->SetAutoCommit(false);
    session->Run("insert into t (id) values (1)");
    session->Run("create view v as select id from t");
    // Comes after the view, so the insert is already committed and the rollback has no row left to
    // undo.
    session->Rollback();
    // Reading through the view checks two things at once: a lost insert would give 0, and a view
    // undone by the rollback would make the query throw.
    EXPECT_EQ(session->Run("select count(*) from v")[0][0].AsText(), "1");
}

} // namespace
