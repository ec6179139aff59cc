// The engine through its C++ interface: catalogues, constraint statements, locks, faults, journal,
// transactions and the products' dialects. The file stays whole past 800 lines: most of it is one suite
// over the product table, and the other cases use the same helpers.
#include "standintestutil.h"
#include "wqstandin.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;
using wqstandin::Value;

namespace
{

using Rows = std::vector<std::vector<Value>>;

std::string Cell(const Rows& prmRows, size_t prmRow = 0, size_t prmColumn = 0)
{
    if (prmRow >= prmRows.size() || prmColumn >= prmRows[prmRow].size())
    {
        return "<none>";
    }
    return prmRows[prmRow][prmColumn].IsNull() ? "NULL" : prmRows[prmRow][prmColumn].AsText();
}

// Runs prmText expecting a failure; answers the native code (0 when it did not fail).
int FailureCode(Session& prmSession, const std::string& prmText, std::string* prmMessage = nullptr)
{
    // Only Error is caught here; an exception of another type leaves the helper and fails the
    // calling test by itself. The rows of a statement that succeeds are dropped.
    try
    {
        prmSession.Run(prmText);
    }
    catch (const Error& e)
    {
        // The message is written only on failure, so a caller's string keeps its earlier content
        // when the statement succeeds.
        if (prmMessage)
        {
            *prmMessage = e.what();
        }
        return e.native;
    }
    return 0;
}

// What differs between the products in the tests below.
struct ProductCase
{
    // The order of the fields matters: kCases fills them by position, so a field added here needs
    // its value at the same place in all three entries.
    Product product;
    // Does double duty as the stem of the database's file name and as the suffix of the test's
    // name, so it has to stay within letters, digits and underscores.
    const char* name;
    const char* parentDdl;
    const char* childDdl;     // foreign key fk_cust from orders to customer
    // For SQL Server the row has two columns, disabled and not trusted. Cell reads the first one
    // unless told otherwise, and that is the one compared with enabledState and disabledState.
    const char* fkStateQuery; // one row: the state of fk_cust
    const char* enabledState; // value of the state column when enabled
    const char* disabledState;
    const char* disableFk;
    const char* enableFk;
    // The code expected from enableFk while an order points at a customer that does not exist:
    // -971 for Informix, 2298 for Oracle, and 0 for SQL Server, whose statement succeeds and
    // leaves the key untrusted.
    int validationError;       // enabling over a violating row, 0 when the product does not check
    const char* lockingSelect; // takes a lock on customer
    // The form for a session that must fail at once when the row is taken. Informix has the same
    // text in both fields; for SQL Server the tests also set the lock timeout to 0 first.
    const char* lockingSelectNoWait;
    int lockError;
    // The name given to the constraint has to be ck_qty in every dialect, since a later test drops
    // it by that name. Informix writes the name after the condition, the other two before it.
    const char* addCheck; // check constraint ck_qty (qty >= 0) on orders
    const char* dropFk;
};

// One entry per product, and each EngineTest case runs once for each entry. Oracle's entry queries
// the catalogue for FK_CUST in capitals although the table was created with fk_cust, because its
// catalogue shows unquoted names in upper case.
const ProductCase kCases[] = {
    {Product::SqlServer, "sqlserver", "create table customer (id int primary key, name varchar(30) not null)",
     "create table orders (id int primary key, cust_id int constraint fk_cust references customer(id), qty "
     "int)",
     "select is_disabled, is_not_trusted from sys.foreign_keys where name = 'fk_cust'", "0", "1",
     "ALTER TABLE orders NOCHECK CONSTRAINT ALL", "ALTER TABLE \"orders\" CHECK CONSTRAINT ALL", 0,
     "SELECT name FROM customer (UPDLOCK)  WHERE id = 1",
     "SELECT name FROM customer WITH (UPDLOCK, NOWAIT) WHERE id = 1", 1222,
     "alter table orders add constraint ck_qty check (qty >= 0)",
     "alter table orders drop constraint fk_cust"},
    {Product::Informix, "informix", "create table customer (id integer primary key, name char(30) not null)",
     "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
     "fk_cust, qty "
     "integer)",
     "select os.state from sysconstraints c, sysobjstate os where c.constrname = os.name and c.constrname = "
     "'fk_cust'",
     "E", "D", "set constraints fk_cust disabled", "set constraints fk_cust enabled", -971,
     "select name from customer where id = 1 FOR UPDATE", "select name from customer where id = 1 FOR UPDATE",
     -244, "alter table orders add constraint check (qty >= 0) constraint ck_qty",
     "alter table orders drop constraint fk_cust"},
    {Product::Oracle, "oracle",
     "create table customer (id number(10) primary key, name varchar2(30) not null)",
     "create table orders (id number(10) primary key, cust_id number(10) constraint fk_cust references "
     "customer(id), "
     "qty number(5))",
     "select status from user_constraints where constraint_name = 'FK_CUST'", "ENABLED", "DISABLED",
     "alter table ORDERS disable constraint FK_CUST cascade ", "alter table orders enable constraint FK_CUST",
     2298, "SELECT name FROM customer WHERE id = 1 FOR UPDATE",
     "SELECT name FROM customer WHERE id = 1 FOR UPDATE NOWAIT", 54,
     "alter table orders add constraint ck_qty check (qty >= 0)",
     "alter table orders drop constraint fk_cust"},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ProductCase. Without it a failing case would print the struct as raw bytes instead of the
// product's name.
void PrintTo(const ProductCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.name;
}

// Gives every case a database of its own with one customer (1, 'Ann') and one order (10, customer
// 1, qty 5); the counts and sums expected in the cases start from these two rows. session_ is
// declared after dir_ and so is destroyed before it, which ends the session while the directory
// object still exists.
class EngineTest : public ::testing::TestWithParam<ProductCase>
{
protected:
    // The parent table and its row come before the child's, because fk_cust refers to customer and
    // is enforced from the start. The session is left in auto-commit mode, so these rows are
    // visible to a second session as soon as it opens.
    void SetUp() override
    {
        path_ = dir_.File(std::string(GetParam().name) + ".db");
        wqstandin::CreateDatabase(path_, GetParam().product);
        session_ = Session::Open(path_, "scott", "tiger");
        session_->Run(GetParam().parentDdl);
        session_->Run(GetParam().childDdl);
        session_->Run("insert into customer values (1, 'Ann')");
        session_->Run("insert into orders values (10, 1, 5)");
    }
    // Opens a further session on the same file, with its own transaction, locks and auto-commit
    // setting; the cases with two sessions rest on this.
    std::unique_ptr<Session> Open() { return Session::Open(path_, "scott", "tiger"); }

    TempDir dir_;
    std::string path_;
    std::unique_ptr<Session> session_;
};

TEST_P(EngineTest, ProductIsStoredInTheDatabase)
{
    // The product is read once from the file by its path and once through the open session, and
    // both must agree with what was passed at creation. Creating over an existing database must
    // throw.
    EXPECT_EQ(wqstandin::DatabaseProduct(path_), GetParam().product);
    EXPECT_EQ(session_->GetProduct(), GetParam().product);
    EXPECT_THROW(wqstandin::CreateDatabase(path_, GetParam().product), Error);
}

TEST_P(EngineTest, ForeignKeyStateFollowsTheProductStatements)
{
    const ProductCase& c = GetParam();
    // The order with customer 99 is refused while the key is enabled, and the same insert succeeds
    // once it is disabled. That leaves the violating row the rest of the case needs.
    EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.enabledState);
    EXPECT_NE(FailureCode(*session_, "insert into orders values (11, 99, 1)"), 0)
        << "enabled key not enforced";

    session_->Run(c.disableFk);
    EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.disabledState);
    session_->Run("insert into orders values (11, 99, 1)"); // allowed while disabled

    std::string message;
    const int code = FailureCode(*session_, c.enableFk, &message);
    EXPECT_EQ(code, c.validationError) << message;
    if (c.validationError != 0)
    {
        // A failed enable must not change the state halfway: the key is still disabled after the
        // error.
        EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.disabledState);
    }
    else
    {
        // SQL Server: enabled again without checking the rows, and so not trusted.
        const Rows rows = session_->Run(c.fkStateQuery);
        // The first column says the key is enabled, the second that its rows were not verified.
        // Order 11 still points at customer 99, so the form that does check the rows has to fail
        // with 547.
        EXPECT_EQ(Cell(rows, 0, 0), "0");
        EXPECT_EQ(Cell(rows, 0, 1), "1");
        EXPECT_EQ(FailureCode(*session_, "ALTER TABLE orders WITH CHECK CHECK CONSTRAINT fk_cust"), 547);
    }
    // With the violating row gone, enabling succeeds for every product. The last insert uses a new
    // order id and another missing customer, so the foreign key is the only thing that can refuse
    // it.
    session_->Run("delete from orders where id = 11");
    session_->Run(c.enableFk);
    EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.enabledState);
    EXPECT_NE(FailureCode(*session_, "insert into orders values (12, 98, 1)"), 0);
}

// Each session enforces constraints with triggers of its own, made when it first writes a table: a
// constraint that another session adds or drops holds, or stops holding, at that session's next write,
// on the child's side and on the parent's; a failed write leaves enforcement as it was.
TEST_P(EngineTest, ConstraintsChangedByAnotherSessionHoldAtItsNextWrite)
{
    const ProductCase& c = GetParam();
    auto other = Open();
    // This first write makes the other session set up its enforcement for orders before session_
    // changes any constraint. Without it, the case would only show a session that starts out with
    // the final constraints.
    other->Run("insert into orders values (11, 1, 1)");
    EXPECT_NE(FailureCode(*other, "delete from customer where id = 1"), 0) << "child row found";
    // The second attempt repeats the failed insert unchanged: if the first failure had undone the
    // session's enforcement along with the statement, the row would get in on the second try.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_NE(FailureCode(*other, "insert into orders values (12, 99, 1)"), 0) << "attempt " << attempt;
    }
    other->Run("update orders set qty = 2 where id = 11");

    // Orders 10 and 11 have qty 5 and 2 here, so the new check is met by the existing rows. The
    // following writes from the other session break only the check: they set qty to -1 and keep
    // customer 1.
    session_->Run(c.addCheck);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_NE(FailureCode(*other, "update orders set qty = -1 where id = 11"), 0)
            << "attempt " << attempt;
    }
    EXPECT_NE(FailureCode(*other, "insert into orders values (12, 1, -1)"), 0);

    // Both sides of the dropped key are tried. An order for missing customer 99 goes in, and
    // customer 1 can be deleted although orders 10 and 11 refer to it. The three orders 10, 11 and
    // 12 remain.
    session_->Run(c.dropFk);
    other->Run("insert into orders values (12, 99, 1)");
    other->Run("delete from customer where id = 1");
    EXPECT_EQ(Cell(other->Run("select count(*) from orders")), "3");

    // A constraint added in a transaction and rolled back holds no more, in that session too.
    if (c.product == Product::Oracle)
    {
        return; // its DDL commits
    }
    // The check is dropped and order 12 set to -2 within one transaction, and the rollback
    // restores both. The same update must then fail again, in the session that had seen the check
    // disappear.
    session_->SetAutoCommit(false);
    session_->Run("alter table orders drop constraint ck_qty");
    session_->Run("update orders set qty = -2 where id = 12");
    session_->Rollback();
    EXPECT_NE(FailureCode(*session_, "update orders set qty = -2 where id = 12"), 0) << "dropped check back";
    // Ends the transaction of the failed update, so that it holds no lock when the other session
    // tries the same row. The comparison with lockError below makes sure that the other session
    // was stopped by the check and not by a lock.
    session_->Rollback();
    const int code = FailureCode(*other, "update orders set qty = -2 where id = 12");
    EXPECT_NE(code, 0);
    EXPECT_NE(code, c.lockError);
}

// A file of the earlier layout kept its enforcement triggers in the database, acting whatever the
// catalogue said: opening it drops them, so that a disabled constraint stays disabled. A file of a later
// layout is refused.
TEST(EngineFormat, EarlierFileIsBroughtUpToDateAndALaterOneRefused)
{
    // The case builds a current database, rewrites it with plain SQLite calls into the earlier
    // layout, and then opens it twice through the engine: once to convert it and once to see that
    // the result lasts.
    TempDir dir;
    const std::string path = dir.File("old.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    {
        auto session = Session::Open(path, "u", "p");
        session->Run("create table t (id int, qty int constraint ck_t check (qty >= 0))");
        session->Run("alter table t nocheck constraint ck_t");
    }
    // Runs SQL on the main file through SQLite directly, past the engine. Each call opens and
    // closes its own connection, so an ATTACH does not outlive the call. The ASSERT leaves only
    // the lambda, not the test.
    auto raw = [&](const std::string& prmSql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, prmSql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    };
    // Returns the first column of each row followed by a semicolon, with a null as empty text: a
    // count of one comes back as "1;". The semicolons also let the result be run as a script when
    // the rows are SQL statements.
    auto rawText = [&](const std::string& prmSql)
    {
        sqlite3* db = nullptr;
        std::string text;
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        {
            sqlite3_exec(
                db, prmSql.c_str(),
                [](void* prmText, int, char** prmValues, char**)
                {
                    *static_cast<std::string*>(prmText) +=
                        std::string(prmValues[0] ? prmValues[0] : "") + ";";
                    // Zero tells sqlite3_exec to go on with the next row; another value would stop
                    // it after the first.
                    return 0;
                },
                &text, nullptr);
        }
        sqlite3_close(db);
        return text;
    };
    // The file as an earlier build left it: its tables (with their indexes) in the main file, no table
    // files, a view of its own and the write-ahead log.
    const std::vector<std::string> files = wqstandin::DatabaseFiles(path);
    // Starts at 1 because the first path is the main file, into which the others are copied.
    for (size_t f = 1; f < files.size(); ++f)
    {
        // Lets SQLite write the copy script. For a table t the row reads as its CREATE statement,
        // then "INSERT INTO main.t SELECT * FROM tf.t". Descending order of type puts tables
        // before indexes, which need their table. An automatic index has no SQL text, so its whole
        // row is null and adds just a semicolon.
        const std::string objects =
            rawText("ATTACH '" + files[f] +
                    "' AS tf; SELECT sql || ';' || CASE type "
                    "WHEN 'table' THEN 'INSERT INTO main.' || name || ' SELECT * FROM tf.' || "
                    "name ELSE '' END FROM tf.sqlite_master ORDER BY type DESC");
        // The file is attached again because rawText's connection is closed. The CREATE texts name
        // no schema and so create their objects in the main file. Only after this call has closed
        // its connection is the separate file deleted.
        raw("ATTACH '" + files[f] + "' AS tf; " + objects);
        std::remove(files[f].c_str());
    }
    // Removing the three keys and _wq_views takes away the marks of the present layout. The added
    // trigger has no condition, so it aborts each insert into t whatever its values; the inserts
    // below can succeed only if opening the file dropped it.
    raw("PRAGMA journal_mode = WAL; DELETE FROM _wq_meta WHERE key IN ('format', 'enforcement', 'views'); "
        "DROP TABLE _wq_views; CREATE VIEW old_view AS SELECT id FROM t; "
        "CREATE TRIGGER _wq_c1_i BEFORE INSERT ON t BEGIN SELECT RAISE(ABORT, 'WQ:C:1'); END");
    // Makes sure the rebuilt file really holds t in the main file; otherwise the rest would test
    // the present layout.
    ASSERT_EQ(rawText("SELECT count(*) FROM sqlite_master WHERE name = 't'"), "1;");
    {
        auto session = Session::Open(path, "u", "p");
        session->Run("insert into t values (1, -1)"); // the check is disabled
        // The row with -1 has to go before the check is enabled with verification, which would
        // otherwise fail with 547.
        session->Run("delete from t");
        session->Run("alter table t with check check constraint ck_t");
    }
    {
        // A second session shows that the conversion and the enabled check were stored in the file
        // and did not belong to the first session alone.
        auto session = Session::Open(path, "u", "p");
        EXPECT_EQ(FailureCode(*session, "insert into t values (2, -1)"), 547);
        session->Run("insert into t values (3, 1)");
        // Its tables stay in the main file and its view works; new tables and views go their new ways.
        session->Run("create table n (id int primary key, t_id int)");
        session->Run("insert into n values (1, 3)");
        EXPECT_EQ(FailureCode(*session, "insert into n values (1, 3)"), 2627);
        // The view joins n, created just now, with t from the main file, so it works only when
        // tables of both layouts can be reached in one query. The single match is n (1, 3) with t
        // (3, 1).
        session->Run("create view new_view as select n.id from n join t on t.id = n.t_id");
        EXPECT_EQ(Cell(session->Run("select count(*) from new_view")), "1");
        EXPECT_EQ(Cell(session->Run("select count(*) from old_view")), "1");
        EXPECT_EQ(
            Cell(session->Run("select count(*) from INFORMATION_SCHEMA.TABLES where table_type = 'VIEW' "
                              "and table_name in ('old_view', 'new_view')")),
            "2");
    }
    // The paths were listed before the rebuild, so a table file deleted above must be there again
    // after the openings.
    for (const std::string& file : files)
    {
        EXPECT_EQ(::access(file.c_str(), F_OK), 0) << file;
    }
    // The count is one and not two: t stays in the main file while n, created after the
    // conversion, is not in it.
    EXPECT_EQ(rawText("SELECT count(*) FROM sqlite_master WHERE name IN ('t', 'n')"), "1;");
    EXPECT_EQ(rawText("PRAGMA journal_mode"), "delete;") << "the file left the write-ahead log";
    // Sets a format number above the engine's own. Opening must throw, and the message must name
    // the number found, so that a user can tell why the file is refused.
    raw("UPDATE _wq_meta SET value = '99' WHERE key = 'format'");
    try
    {
        Session::Open(path, "u", "p");
        ADD_FAILURE() << "a later format was opened";
    }
    catch (const Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("later build of the stand-in (format 99)"), std::string::npos)
            << e.what();
    }
}

TEST_P(EngineTest, CatalogueListsTablesColumnsAndKeys)
{
    switch (GetParam().product)
    {
    case Product::SqlServer:
    {
        // The names are collected and searched instead of compared as a list, because the
        // catalogue may show other tables and the query asks for no order.
        const Rows tables =
            session_->Run("SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE  table_type = 'BASE "
                          "TABLE'  AND  table_schema != 'INFORMATION_SCHEMA'  AND  table_name != "
                          "'dtproperties' ");
        std::vector<std::string> names;
        for (const auto& r : tables)
        {
            names.push_back(r[0].AsText());
        }
        EXPECT_NE(std::find(names.begin(), names.end(), "orders"), names.end());
        // The table was created as orders and is asked for as ORDERS: the comparison ignores case,
        // while the column's name comes back as it was written.
        EXPECT_EQ(Cell(session_->Run(
                      "SELECT column_name FROM INFORMATION_SCHEMA.COLUMNS WHERE table_name = 'ORDERS' "
                      "AND ordinal_position = 2")),
                  "cust_id");
        break;
    }
    case Product::Informix:
        EXPECT_EQ(
            Cell(session_->Run("SELECT c.colname FROM systables t, syscolumns c WHERE t.tabname='orders' AND "
                               "t.tabid=c.tabid AND c.colno=2")),
            "cust_id");
        // The same constraint is reached from both ends: here through the table it refers to,
        // below through the table it belongs to and its type.
        EXPECT_EQ(Cell(session_->Run(
                      "SELECT constrname FROM sysconstraints WHERE constrid in (select constrid from "
                      "sysreferences where ptabid = (select tabid from systables where tabname= "
                      "'customer'))")),
                  "fk_cust");
        EXPECT_EQ(Cell(session_->Run(
                      "SELECT constrname FROM sysconstraints WHERE  tabid = (select tabid from systables  "
                      "where tabname = 'orders') AND constrtype='R'")),
                  "fk_cust");
        break;
    case Product::Oracle:
        EXPECT_EQ(
            Cell(session_->Run("select column_name from USER_TAB_COLUMNS where table_name = 'ORDERS' and "
                               "column_id = 2")),
            "CUST_ID");
        // Check (not null), primary keys, then the foreign key, in the order the constraint types sort.
        const Rows rows =
            session_->Run("SELECT constraint_name,table_name,status FROM user_constraints WHERE "
                          "constraint_type in ('C','U','P','R')  ORDER BY  constraint_type ");
        // The four rows are the not-null check on customer.name (C), the primary keys of the two
        // tables (P) and the foreign key (R). The ASSERT stops the case before index 3 is read
        // from a shorter result.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(Cell(rows, 3, 0), "FK_CUST");
        EXPECT_EQ(Cell(rows, 3, 1), "ORDERS");
        break;
    }
}

TEST_P(EngineTest, DroppedTableLeavesTheCatalogue)
{
    session_->Run("create table scratch (a integer, b integer)");
    session_->Run("create index ix_scratch on scratch (a)");
    // Dropping the table must take its index along; a leftover ix_scratch would make the second
    // CREATE INDEX fail.
    session_->Run("drop table scratch");
    EXPECT_NE(FailureCode(*session_, "select * from scratch"), 0);
    session_->Run("create table scratch (a integer)");
    session_->Run("create index ix_scratch on scratch (a)"); // the name is free again
}

TEST_P(EngineTest, ScriptedFailureCarriesItsCodeAndMessage)
{
    // With nth at 2 the first matching statement passes, the second fails and the third passes
    // again. The second is written with ORDERS in capitals, so it also shows that the pattern
    // ignores case. Once it has fired, the fault disappears from the list.
    wqstandin::Fault f;
    f.pattern = "from orders";
    f.nth = 2;
    f.native = 4711;
    f.message = "scripted failure";
    wqstandin::AddFault(path_, f);
    session_->Run("select id from orders"); // first match passes
    std::string message;
    EXPECT_EQ(FailureCode(*session_, "select id from ORDERS", &message), 4711);
    EXPECT_EQ(message, "scripted failure");
    session_->Run("select id from orders"); // used up
    EXPECT_TRUE(wqstandin::ListFaults(path_).empty());

    // The same object is reused for the other kinds, so fields not set again keep their values:
    // from here on nth stays 1, and the fault strikes at the first event of its kind.
    f.kind = "commit";
    f.nth = 1;
    f.native = 3113;
    wqstandin::AddFault(path_, f);
    try
    {
        session_->Commit();
        FAIL() << "commit should fail";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.native, 3113);
    }
    f.kind = "fetch";
    f.native = 77;
    wqstandin::AddFault(path_, f);
    // Prepare and Execute have to pass, as neither is expected to throw; the failure shows only
    // when the first row is fetched.
    auto stmt = session_->Prepare("select id from orders");
    stmt->Execute();
    std::vector<Value> row;
    EXPECT_THROW(stmt->Fetch(row), Error);
    f.kind = "connect";
    f.native = 12541;
    wqstandin::AddFault(path_, f);
    // The first open uses up the fault and the second gets through, so a program that retries its
    // connection can be tested with it.
    EXPECT_THROW(Open(), Error);
    EXPECT_NO_THROW(Open());
}

TEST_P(EngineTest, JournalKeepsEveryStatementInOrder)
{
    // Removes the statements that SetUp ran, so the journal can be compared as a whole.
    wqstandin::ClearJournal(path_);
    session_->Run("select id from orders");
    // One prepared statement executed twice gives two entries. They hold the text with its
    // question marks, not the bound values, and the statement that fails is recorded as well.
    auto stmt = session_->Prepare("update orders set qty = ? where id = ?");
    for (int i = 0; i < 2; ++i)
    {
        stmt->Bind(1, Value::Int(i));
        stmt->Bind(2, Value::Int(10));
        stmt->Execute();
    }
    (void)FailureCode(*session_, "select\nbroken from");
    const std::vector<std::string> texts = wqstandin::JournalStatements(path_);
    const std::vector<std::string> expected = {
        "select id from orders", "update orders set qty = ? where id = ?",
        "update orders set qty = ? where id = ?", "select\nbroken from"};
    EXPECT_EQ(texts, expected);
}

// The journal and the fault list are files that outlive the process: their lines keep tab, line
// feed, carriage return and backslash escaped, so that files written earlier read back the same.
TEST(EngineFiles, JournalAndFaultLinesKeepTheirEscapedForm)
{
    TempDir dir;
    const std::string db = dir.File("files.db");
    wqstandin::CreateDatabase(db, Product::SqlServer);
    auto session = Session::Open(db, "u", "p");
    wqstandin::ClearJournal(db);
    const std::string text = "select\t1\r\nfrom t \\ x\\";
    (void)FailureCode(*session, text);
    // Read in binary so that the bytes are compared exactly as they stand in the file.
    std::ifstream journal(wqstandin::JournalPath(db), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
    // Only the end of the file is compared, from the tab before the record's kind onwards; what
    // precedes it on the line is left open. The size is asserted first because the subtraction
    // below would wrap around on a shorter file.
    const std::string line = "\tsql\tselect\\t1\\r\\nfrom t \\\\ x\\\\\n";
    ASSERT_GE(written.size(), line.size());
    EXPECT_EQ(written.substr(written.size() - line.size()), line);
    EXPECT_EQ(wqstandin::JournalStatements(db), std::vector<std::string>{text});

    // A line as an earlier run wrote it: an unknown escape gives its character, a final lone
    // backslash stays.
    std::ofstream(wqstandin::FaultsPath(db)) << "statement\tx\\ty\\q\t1\t2\t-244\tHY000\tline\\none\\\n";
    // The fault file is written by a temporary stream, closed at the end of its statement, so its
    // content is complete here. Of the escapes in the pattern, \t becomes a tab and \q becomes q,
    // which gives "x", a tab and "yq".
    const std::vector<wqstandin::Fault> faults = wqstandin::ListFaults(db);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].pattern, "x\tyq");
    EXPECT_EQ(faults[0].message, "line\none\\");
    EXPECT_EQ(faults[0].times, 2);
}

TEST_P(EngineTest, LockHeldByOneSessionStopsAnother)
{
    const ProductCase& c = GetParam();
    auto other = Open();
    // Both sessions leave auto-commit mode: a lock lasts until the transaction ends, and in
    // auto-commit that would be the end of each statement.
    session_->SetAutoCommit(false);
    other->SetAutoCommit(false);
    if (c.product == Product::SqlServer)
    {
        // Makes a blocked statement fail at once, so the case does not have to wait.
        other->Run("SET LOCK_TIMEOUT 0");
    }
    session_->Run(c.lockingSelect);
    EXPECT_EQ(FailureCode(*other, c.lockingSelectNoWait), c.lockError);
    session_->Commit();
    EXPECT_EQ(FailureCode(*other, c.lockingSelectNoWait), 0);
    // The successful select has given the other session the lock; it must let go before session_
    // can lock the whole table below.
    other->Rollback();

    // Lock statements hold the table until the transaction ends.
    const std::string lockText = c.product == Product::Oracle ? "lock table customer in exclusive mode nowait"
                                                              : "lock table customer in exclusive mode";
    // SQL Server has no LOCK TABLE statement, so this part runs for the other two. A refused lock
    // must be granted after the holder's rollback, as it was after the commit above.
    if (c.product != Product::SqlServer)
    {
        session_->Run(lockText);
        EXPECT_NE(FailureCode(*other, lockText), 0);
        session_->Rollback();
        EXPECT_EQ(FailureCode(*other, lockText), 0);
        other->Commit();
    }
}

TEST_P(EngineTest, LockReachesAnotherProcess)
{
    const ProductCase& c = GetParam();
    session_.reset(); // no database connection crosses the fork
    // Two pipes keep the processes in step. The child writes to ready once it has tried to take
    // the lock; the parent writes to done when the child may end.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Stays 1 until the lock is held, so that a failure in between reaches the parent as a
        // non-zero byte. The session is declared outside the try block because it must live, with
        // its lock, while the child waits.
        int status = 1;
        std::unique_ptr<Session> s;
        try
        {
            s = Open();
            s->SetAutoCommit(false);
            s->Run(c.lockingSelect);
            status = 0;
        }
        catch (...)
        {
        }
        // Sent after failure too, or the parent would block in its read. The child then leaves
        // through _exit, which skips destructors and the rest of the test program; its session is
        // never committed or rolled back.
        char byte = static_cast<char>(status);
        (void)::write(ready[1], &byte, 1);
        (void)::read(done[0], &byte, 1); // hold the lock until told
        ::_exit(status);
    }
    char byte = 1;
    // Blocks until the child has reported, so the lock is known to be held before this process
    // opens its session and tries for it.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 0);
    auto mine = Open();
    mine->SetAutoCommit(false);
    if (c.product == Product::SqlServer)
    {
        mine->Run("SET LOCK_TIMEOUT 0");
    }
    EXPECT_EQ(FailureCode(*mine, c.lockingSelectNoWait), c.lockError);
    (void)::write(done[1], &byte, 1);
    int status = -1;
    // Waits for the child to be gone. It ended without closing its session, so the select that
    // follows succeeds only if a lock goes away with the process that held it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(FailureCode(*mine, c.lockingSelectNoWait), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
    {
        ::close(fd);
    }
}

TEST_P(EngineTest, RollbackUndoesAndSessionsWriteSideBySide)
{
    auto other = Open();
    session_->SetAutoCommit(false);
    other->SetAutoCommit(false);
    // The table is committed first so that the other session can see and update it.
    session_->Run("create table counter (name varchar(20), val integer)");
    session_->Run("insert into counter values ('ORDERS', 100)");
    session_->Commit();
    // One session keeps an insert open while the other advances a counter and commits.
    session_->Run("insert into customer values (2, 'Bob')");
    // Must succeed while session_ has an uncommitted insert in customer: open work on one table
    // does not stop a commit on another.
    other->Run("update counter set val = 105 where name = 'ORDERS'");
    other->Commit();
    session_->Run("update customer set name = 'Robert' where id = 2");
    session_->Run("delete from orders");
    session_->Rollback();
    // The rollback takes back Bob's insert, his renaming and the deleted orders, so each table is
    // back at one row. The counter stays at 105, since that change was committed by the other
    // session.
    EXPECT_EQ(Cell(session_->Run("select count(*) from customer")), "1");
    EXPECT_EQ(Cell(session_->Run("select count(*) from orders")), "1");
    EXPECT_EQ(Cell(session_->Run("select val from counter")), "105");
    // Work that is never committed is gone when the session ends.
    other->Run("insert into customer values (3, 'Cy')");
    other.reset();
    EXPECT_EQ(Cell(session_->Run("select count(*) from customer")), "1");
}

TEST_P(EngineTest, IndexesCanBeTakenOutAndPutBack)
{
    const Product p = GetParam().product;
    session_->Run("create index ix_qty on orders (qty, cust_id)");
    switch (p)
    {
    case Product::SqlServer:
    {
        const Rows ix =
            session_->Run("SELECT sysindexes.indid,groupname FROM sysindexes, sysfilegroups WHERE "
                          "sysindexes.groupid = sysfilegroups.groupid AND sysindexes.name='ix_qty' AND "
                          "sysindexes.status & 2=0 AND sysindexes.status & 2048=0");
        ASSERT_EQ(ix.size(), 1u);
        EXPECT_EQ(Cell(ix, 0, 1), "PRIMARY");
        // The index's number is taken from the result and put into the next queries, so the case
        // does not depend on how numbers are assigned.
        const std::string id = Cell(ix);
        // The index covers (qty, cust_id): position 2 is cust_id, and position 3 lies past the end
        // and gives null. A caller can therefore ask for one position after another until null
        // comes back.
        EXPECT_EQ(Cell(session_->Run("SELECT index_col('orders', " + id + ", 2) FROM sysusers WHERE uid=0")),
                  "cust_id");
        EXPECT_EQ(Cell(session_->Run("SELECT index_col('orders', " + id + ", 3) FROM sysusers WHERE uid=0")),
                  "NULL");
        // The primary key's index is never offered.
        EXPECT_TRUE(session_
                        ->Run("SELECT sysindexes.indid FROM sysindexes WHERE sysindexes.status & 2048=0 AND "
                              "sysindexes.status & 2=0 AND name <> 'ix_qty'")
                        .empty());
        // The index still exists, so its name is refused with 1913. After the drop, which names
        // the index by its table, the same name can be used again.
        EXPECT_EQ(FailureCode(*session_, "create index ix_qty on orders(qty) on [PRIMARY]"), 1913);
        session_->Run("drop index orders.ix_qty");
        session_->Run("create index ix_qty on orders(qty,cust_id) on [PRIMARY]");
        break;
    }
    case Product::Informix:
    {
        const std::string query =
            "SELECT os.name,os.state FROM sysobjstate os WHERE os.name='ix_qty' AND os.state = ";
        EXPECT_EQ(session_->Run(query + "'E'").size(), 1u);
        // A disabled index stays in the catalogue and only changes its state from E to D. The name
        // is given in capitals, so it must match regardless of case.
        session_->Run("set indexes IX_QTY disabled");
        EXPECT_EQ(session_->Run(query + "'D'").size(), 1u);
        session_->Run("set indexes IX_QTY enabled");
        EXPECT_EQ(session_->Run(query + "'E'").size(), 1u);
        break;
    }
    case Product::Oracle:
    {
        session_->Run(
            "create unique index ix_name on customer (name) tablespace users storage (pctincrease 50)");
        // The join gives one row per indexed column, and the index has one column, hence exactly
        // one row. The values checked here are the ones from which the CREATE statement further
        // down is put together after the drop.
        const Rows rows =
            session_->Run("SELECT i.INDEX_NAME,i.TABLE_NAME,i.UNIQUENESS,i.TABLESPACE_NAME,"
                          "i.PCT_INCREASE,c.COLUMN_NAME FROM user_indexes i, user_ind_columns c WHERE "
                          "i.INDEX_NAME='IX_NAME' AND i.INDEX_NAME = c.INDEX_NAME");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Cell(rows, 0, 2), "UNIQUE");
        EXPECT_EQ(Cell(rows, 0, 3), "USERS");
        EXPECT_EQ(Cell(rows, 0, 4), "50");
        EXPECT_EQ(Cell(rows, 0, 5), "NAME");
        session_->Run("DROP INDEX IX_NAME");
        EXPECT_TRUE(session_->Run("SELECT INDEX_NAME FROM user_indexes WHERE INDEX_NAME='IX_NAME'").empty());
        session_->Run(
            "CREATE UNIQUE INDEX IX_NAME ON CUSTOMER (NAME ASC) TABLESPACE USERS STORAGE (PCTINCREASE 50)");
        EXPECT_EQ(FailureCode(*session_, "CREATE INDEX IX_NAME ON CUSTOMER (NAME)"), 955);
        // A definition built from a catalogue row without tablespace or percent increase is refused.
        EXPECT_EQ(FailureCode(*session_, "CREATE INDEX IX_QTY2 ON ORDERS (QTY ASC) TABLESPACE  STORAGE "
                                         "(PCTINCREASE 50)"),
                  2216);
        EXPECT_EQ(
            FailureCode(*session_,
                        "CREATE INDEX IX_QTY2 ON ORDERS (QTY ASC) TABLESPACE USERS STORAGE (PCTINCREASE )"),
            2017);
        // Neither of the two refused statements may leave an entry for the index behind.
        EXPECT_TRUE(session_->Run("SELECT INDEX_NAME FROM user_indexes WHERE INDEX_NAME='IX_QTY2'").empty());
        break;
    }
    }
}

TEST_P(EngineTest, SessionStatementsOfTheProduct)
{
    switch (GetParam().product)
    {
    case Product::SqlServer:
        session_->Run("SET LOCK_TIMEOUT 2000");
        // The timeout is kept in milliseconds. SQL Server's statement already gives it so;
        // Informix counts in seconds, and its "wait 5" becomes 5000.
        EXPECT_EQ(session_->LockTimeout(), 2000);
        session_->Run("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
        EXPECT_EQ(session_->Isolation(), 8);
        // An unknown SET option is an error and is not passed over silently, so a misspelt
        // statement shows up in a test.
        EXPECT_EQ(FailureCode(*session_, "SET NONSENSE ON"), 102);
        break;
    case Product::Informix:
        session_->Run("set lock mode to wait 5");
        EXPECT_EQ(session_->LockTimeout(), 5000);
        session_->Run("set isolation to dirty read");
        EXPECT_EQ(session_->Isolation(), 1);
        break;
    case Product::Oracle:
        session_->Run("ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'");
        session_->Run("ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'");
        session_->Run("ALTER SESSION SET NLS_SORT=BINARY");
        session_->Run("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        // The statement ends before the level, as happens when a program builds it with an empty
        // value, and it must fail with the product's code.
        EXPECT_EQ(FailureCode(*session_, "SET TRANSACTION ISOLATION LEVEL "), 2179);
        break;
    }
}

TEST_P(EngineTest, DialectDatesPlaceholdersAndFunctions)
{
    const Product p = GetParam().product;
    // The dates go in through ODBC escapes, which all three products accept, and come back as text
    // in one common form.
    session_->Run("create table stamps (id integer, at date, label varchar(20))");
    session_->Run("insert into stamps values (1, {ts '2024-01-31 10:05:07'}, 'a')");
    session_->Run("insert into stamps (id, at) values (2, {fn NOW()})");
    EXPECT_EQ(Cell(session_->Run("select at from stamps where id = 1")), "2024-01-31 10:05:07");
    wqstandin::DateTime now;
    // The current time cannot be known beforehand, so only its form is checked. The 19 characters
    // expected next are the length of a value such as 2024-01-31 10:05:07.
    EXPECT_TRUE(wqstandin::ParseDateTime(Cell(session_->Run("select at from stamps where id = 2")), now));
    EXPECT_EQ(Cell(session_->Run("SELECT {fn NOW()} FROM m_dummy")).size(), 19u);
    if (p == Product::Oracle)
    {
        session_->Run(
            "insert into stamps values (3, To_Date('2024/01/31 10:05:00','YYYY/MM/DD HH24:MI:SS'), 'b')");
        // A plain string is read as day, month, year here without the session having set a date
        // format, and is returned in the common form.
        session_->Run("insert into stamps values (4, '31/12/1999 23:59:59', 'c')");
        EXPECT_EQ(Cell(session_->Run("select at from stamps where id = 3")), "2024-01-31 10:05:00");
        EXPECT_EQ(Cell(session_->Run("select at from stamps where id = 4")), "1999-12-31 23:59:59");
        EXPECT_EQ(Cell(session_->Run("SELECT 1 FROM Dual")), "1");
        EXPECT_EQ(Cell(session_->Run("SELECT SYSDATE FROM Dual")).size(), 19u);
        // The numbered markers stand in reverse order in the text. Two parameters are counted; 99
        // matches no row and 3 matches the row labelled 'b', so exactly that label is fetched.
        auto stmt = session_->Prepare("select label from stamps where id = :2 or id = :1");
        EXPECT_EQ(stmt->ParameterCount(), 2);
        stmt->Bind(1, Value::Int(99));
        stmt->Bind(2, Value::Int(3));
        stmt->Execute();
        std::vector<Value> row;
        ASSERT_TRUE(stmt->Fetch(row));
        EXPECT_EQ(row[0].AsText(), "b");
        session_->Run("TRUNCATE TABLE stamps DROP STORAGE");
        EXPECT_EQ(Cell(session_->Run("select count(*) from stamps")), "0");
    }
    if (p == Product::SqlServer)
    {
        // In this dialect a plus sign between texts joins them: 'a' + 'x' gives 'ax'. A numeric
        // addition would give something else.
        EXPECT_EQ(Cell(session_->Run("select label + 'x' from stamps where id = 1")), "ax");
        // The limit applies after sorting: of the ids 1 and 2 in descending order, the first is 2.
        // The Informix form below expects the same.
        EXPECT_EQ(Cell(session_->Run("select top 1 id from stamps order by id desc")), "2");
        EXPECT_EQ(Cell(session_->Run("select count(*) from dbo.stamps")), "2");
    }
    if (p == Product::Informix)
    {
        EXPECT_EQ(Cell(session_->Run("select first 1 id from stamps order by id desc")), "2");
        EXPECT_EQ(Cell(session_->Run("select TODAY from m_dummy")).size(), 10u);
        EXPECT_EQ(Cell(session_->Run("select CURRENT YEAR TO SECOND from m_dummy")).size(), 19u);
    }
    // No row has id 42, so the update changes nothing and still succeeds. The statement must say
    // that it was a searched write with zero rows, which lets a caller tell this case from a
    // statement that does not write.
    auto stmt = session_->Prepare("update stamps set label = ? where id = ?");
    stmt->Bind(1, Value::Text("z"));
    stmt->Bind(2, Value::Int(42));
    stmt->Execute();
    EXPECT_TRUE(stmt->IsSearchedWrite());
    EXPECT_EQ(stmt->RowsAffected(), 0);
}

TEST_P(EngineTest, ErrorsCarryTheProductsCodes)
{
    // Each statement fails because of what SetUp created: customer 1 exists already, order 10
    // refers to it, and orders is taken as a table name. As none of them changes anything, their
    // order does not matter.
    struct
    {
        const char* text;
        int sqlserver, informix, oracle;
    } const cases[] = {
        {"select * from no_such_table", 208, -206, 942},
        {"select no_such_column from orders", 207, -217, 904},
        {"selct 1", 102, -201, 900},
        {"insert into customer values (1, 'Dup')", 2627, -268, 1},
        {"delete from customer where id = 1", 547, -692, 2292},
        {"create table orders (x integer)", 2714, -310, 955},
    };
    for (const auto& c : cases)
    {
        const int expected = GetParam().product == Product::SqlServer  ? c.sqlserver
                             : GetParam().product == Product::Informix ? c.informix
                                                                       : c.oracle;
        EXPECT_EQ(FailureCode(*session_, c.text), expected) << c.text;
    }
}

TEST_P(EngineTest, UpdateAssignsColumnsQualifiedByTheUpdatedTable)
{
    // Order 10 starts with qty 5, so the result is 6. One qualifier is written in capitals and
    // must still be recognised as the updated table.
    session_->Run("UPDATE orders SET orders.qty=qty+1, ORDERS.cust_id = 1 WHERE orders.id=10");
    EXPECT_EQ(Cell(session_->Run("select qty from orders where id = 10")), "6");
    // A qualifier naming a table other than the one updated stays an error.
    EXPECT_NE(FailureCode(*session_, "UPDATE orders SET customer.qty = 1"), 0);
    EXPECT_EQ(Cell(session_->Run("select qty from orders where id = 10")), "6");
}

// Constraint and index statements need the table: they wait for another session's lock on it and
// fail with the product's lock error, and then hold the table themselves until their transaction ends.
TEST_P(EngineTest, SchemaStatementsWaitForAnotherSessionsTableLock)
{
    const ProductCase& c = GetParam();
    auto other = Open();
    other->SetAutoCommit(false);
    const bool sqlServer = c.product == Product::SqlServer;
    if (sqlServer)
    {
        session_->Run("SET LOCK_TIMEOUT 0");
    }
    // Each product's way of taking orders as a whole; SQL Server gets there through a select with
    // a lock hint, having no statement for it.
    const std::string lockOrders = sqlServer ? "select * from orders (updlock)"
                                   : c.product == Product::Informix
                                       ? "lock table orders in exclusive mode"
                                       : "lock table orders in exclusive mode nowait";
    const int ddlLockError = sqlServer ? 1222 : c.product == Product::Informix ? -244 : 54;
    const std::string createIndex = "create index ix_qty on orders (qty)";

    other->Run(lockOrders);
    std::string message;
    EXPECT_EQ(FailureCode(*session_, c.disableFk, &message), ddlLockError) << message;
    // The state can be read while the other session holds its lock, and it must show the key still
    // enabled.
    EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.enabledState) << "the refused statement changed nothing";
    EXPECT_EQ(FailureCode(*session_, createIndex), ddlLockError);
    // A statement that would fail for its own reasons meets the lock first.
    session_->Run("insert into orders values (11, 1, 5)");
    other->Rollback();
    other->Run(lockOrders);
    EXPECT_EQ(FailureCode(*session_, "alter table orders add constraint uq_qty unique (qty)"), ddlLockError);
    // The parent table of the foreign key is not taken.
    EXPECT_EQ(FailureCode(*session_, "create index ix_name on customer (name)"), 0);
    other->Rollback();
    session_->Run("delete from orders where id = 11");

    // From here the roles are exchanged: session_ changes the key in an open transaction, and the
    // other session asks for the table.
    session_->SetAutoCommit(false);
    session_->Run(c.disableFk);
    EXPECT_EQ(Cell(session_->Run(c.fkStateQuery)), c.disabledState);
    if (sqlServer)
    {
        other->Run("SET LOCK_TIMEOUT 0");
    }
    const std::string lockNoWait = sqlServer ? "select * from orders with (updlock, nowait)"
                                   : c.product == Product::Informix
                                       ? "lock table orders in exclusive mode"
                                       : "lock table orders in exclusive mode nowait";
    // Oracle commits the statement, and its lock ends with it.
    EXPECT_EQ(FailureCode(*other, lockNoWait) != 0, c.product != Product::Oracle);
    other->Rollback();
    session_->Commit();
    EXPECT_EQ(FailureCode(*other, lockNoWait), 0);
    other->Rollback();
}

// A statement that fails in auto-commit mode does not keep the locks it took.
TEST_P(EngineTest, FailedAutoCommitStatementReleasesItsLocks)
{
    const ProductCase& c = GetParam();
    // The update locks what it needs and then fails, as customer 99 does not exist. No commit or
    // rollback follows it, so the locks must have gone with the statement itself.
    EXPECT_NE(FailureCode(*session_, "update orders set cust_id = 99 where id = 10"), 0);
    auto other = Open();
    other->SetAutoCommit(false);
    if (c.product == Product::SqlServer)
    {
        other->Run("SET LOCK_TIMEOUT 0");
    }
    // The customer row and the order are tried separately, because the failed update concerned
    // both: the order it wrote and the customer table its foreign key looks at.
    EXPECT_EQ(FailureCode(*other, c.lockingSelectNoWait), 0);
    EXPECT_EQ(FailureCode(*other, "update orders set qty = 7 where id = 10"), 0);
    other->Commit();
}

// The last argument names each instance after its product, as in
// EngineTest.DroppedTableLeavesTheCatalogue/oracle, so the cases of one product can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P(Products, EngineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProductCase>& prmInfo)
                         { return prmInfo.param.name; });

TEST(EngineOracle, OuterJoinMarkMakesTheTableOptional)
{
    TempDir dir;
    const std::string path = dir.File("oj.db");
    wqstandin::CreateDatabase(path, Product::Oracle);
    auto session = Session::Open(path, "scott", "tiger");
    // Three orders face one customer row, (10, region 1): order 1 matches it fully, order 2 has
    // another customer number, and order 3 has the right number but region 2.
    for (const char* text :
         {"create table orders (id number(5), cust_id number(5), region number(3))",
          "create table customers (cust_id number(5), region number(3), name varchar2(10))",
          "insert into orders values (1, 10, 1)", "insert into orders values (2, 20, 1)",
          "insert into orders values (3, 10, 2)", "insert into customers values (10, 1, 'Ann')"})
    {
        session->Run(text);
    }
    // Turns the rows into one string of id=name pairs. In the first query order 3 must appear with
    // NULL; if the region were compared after the join, it would be missing. The second query
    // joins on the number alone, so order 3 finds Ann there.
    auto names = [&](const std::string& prmText)
    {
        std::string out;
        for (const auto& row : session->Run(prmText))
        {
            out += row[0].AsText() + "=" + (row[1].IsNull() ? "NULL" : row[1].AsText()) + " ";
        }
        return out;
    };
    // Both conditions of the optional table go into its join; rows without a partner keep NULLs.
    EXPECT_EQ(names("SELECT orders.id,customers.name FROM orders,customers WHERE orders.cust_id = "
                    "customers.cust_id(+) AND orders.region = customers.region(+) ORDER BY orders.id"),
              "1=Ann 2=NULL 3=NULL ");
    // Aliases, a filter on the optional table and a BETWEEN among the plain conditions.
    EXPECT_EQ(names("SELECT o.id, c.name FROM orders o, customers c WHERE o.cust_id = c.cust_id(+) AND o.id "
                    "BETWEEN 2 AND 3 AND c.name(+) = 'Ann' ORDER BY o.id"),
              "2=NULL 3=Ann ");
}

TEST(EngineSqlServer, ConstraintsAreTrustedUntilEnabledWithoutRecheck)
{
    TempDir dir;
    const std::string path = dir.File("trust.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    auto session = Session::Open(path, "sa", "pw");
    session->Run("create table customer (id int primary key)");
    session->Run("create table orders (id int primary key, cust_id int constraint fk_cust references "
                 "customer(id), qty int constraint ck_qty check (qty > 0))");
    // Shows the foreign key and then the check, each as disabled/not trusted: "0/1 0/1" means both
    // are enabled but unverified.
    auto state = [&]
    {
        return Cell(session->Run("select is_disabled, is_not_trusted from sys.foreign_keys")) + "/" +
               Cell(session->Run("select is_disabled, is_not_trusted from sys.foreign_keys"), 0, 1) + " " +
               Cell(session->Run("select is_disabled, is_not_trusted from sys.check_constraints")) + "/" +
               Cell(session->Run("select is_disabled, is_not_trusted from sys.check_constraints"), 0, 1);
    };
    // Created with the table: enabled and trusted.
    EXPECT_EQ(state(), "0/0 0/0");
    session->Run("ALTER TABLE orders NOCHECK CONSTRAINT ALL");
    EXPECT_EQ(state(), "1/1 1/1");
    // Enabled again without re-checking the rows: enabled, not trusted.
    session->Run("ALTER TABLE orders CHECK CONSTRAINT ALL");
    EXPECT_EQ(state(), "0/1 0/1");
    // The first CHECK belongs to WITH and asks for the rows to be verified; the second is the
    // action of enabling. Only this form makes the constraints trusted again.
    session->Run("ALTER TABLE orders WITH CHECK CHECK CONSTRAINT ALL");
    EXPECT_EQ(state(), "0/0 0/0");
}

TEST(EngineSqlServer, BracketedNamesReadADoubledClosingBracketAsOne)
{
    TempDir dir;
    const std::string path = dir.File("brackets.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    auto session = Session::Open(path, "sa", "pw");
    // Inside brackets, ]] stands for one closing bracket and the single ] ends the name, so the
    // table is called x]y. The catalogue must show that form, and the bracketed spelling must find
    // the table again.
    session->Run("create table [x]]y] (id int)");
    session->Run("insert into [x]]y] values (7)");
    EXPECT_EQ(Cell(session->Run("select name from sys.tables where name like 'x%'")), "x]y");
    EXPECT_EQ(Cell(session->Run("select id from [x]]y]")), "7");
}

TEST(EngineInformix, LettersOfTheNationalCharacterSetBelongToOrdinaryNames)
{
    TempDir dir;
    const std::string path = dir.File("national.db");
    wqstandin::CreateDatabase(path, Product::Informix);
    auto session = Session::Open(path, "sa", "pw");
    // The letters are given as UTF-8 bytes in names without quotes. A hexadecimal escape in C++
    // runs on as long as hexadecimal digits follow, so when changing a name, no digit or letter
    // from a to f may come directly after one.
    session->Run("create table t\xc3\xabst (id integer, check (id > 0) constraint ck_\xc3\xa9)");
    session->Run("set constraints ck_\xc3\xa9 disabled");
    EXPECT_EQ(Cell(session->Run("select tabname from systables where tabname like 't%st'")), "t\xc3\xabst");
    EXPECT_EQ(Cell(session->Run("select state from sysobjstate where name = 'ck_\xc3\xa9'")), "D");
}

TEST(EngineLogin, KeptLoginsAreCheckedWithTheProductsError)
{
    TempDir dir;
    const struct
    {
        Product product;
        int loginError;
    } cases[] = {{Product::SqlServer, 18456}, {Product::Informix, -951}, {Product::Oracle, 1017}};
    for (const auto& c : cases)
    {
        const std::string path = dir.File(std::string(wqstandin::ProductKey(c.product)) + ".db");
        wqstandin::CreateDatabase(path, c.product);
        EXPECT_NO_THROW(Session::Open(path, "anyone", "")) << "a database without logins lets everyone in";
        // From the first stored login on, the database admits only users it knows; "anyone", let
        // in a moment ago, is refused below.
        wqstandin::AddLogin(path, "scott", "tiger");
        EXPECT_NO_THROW(Session::Open(path, "SCOTT", "tiger")) << "user names are not case-sensitive";
        // A password in the wrong case, an empty one and an unknown user. All three must give the
        // same code and SQLSTATE, so the error does not tell which part was wrong.
        for (const auto& login : {std::make_pair("scott", "Tiger"), std::make_pair("scott", ""),
                                  std::make_pair("anyone", "tiger")})
        {
            try
            {
                Session::Open(path, login.first, login.second);
                ADD_FAILURE() << login.first << "/" << login.second << " let in";
            }
            catch (const Error& e)
            {
                EXPECT_EQ(e.native, c.loginError);
                EXPECT_EQ(e.sqlState, "28000");
            }
        }
        // A new password replaces the old one; no file beside the database holds it in clear.
        wqstandin::AddLogin(path, "scott", "lion");
        EXPECT_NO_THROW(Session::Open(path, "scott", "lion"));
        EXPECT_THROW(Session::Open(path, "scott", "tiger"), Error);
        // grep searches the whole directory, reading binary files as text, and returns zero only
        // when it finds the word; the result must therefore be non-zero.
        EXPECT_NE(std::system(("grep -rqa lion '" + dir.Path() + "'").c_str()), 0);
    }
}

TEST(EngineTool, CreatesRunsAndScriptsFromTheShell)
{
    TempDir dir;
    const std::string db = dir.File("tool.db");
    const std::string tool = WQSTANDIN_TOOL;
    // Gives the tool's exit status as the shell reports it, with zero for success, and hides its
    // output. Each call is a process of its own, so whatever carries over between calls has to be
    // in the database's files.
    auto run = [&](const std::string& prmArgs)
    { return std::system((tool + " " + prmArgs + " >/dev/null 2>&1").c_str()); };
    EXPECT_EQ(run("create '" + db + "' informix"), 0);
    EXPECT_EQ(run("sql '" + db + "' 'create table t (a integer)' 'insert into t values (1)'"), 0);
    // Scripted by one process and met by the next: the first select fails, and the same select
    // after it succeeds because the fault is used up.
    EXPECT_EQ(run("fault '" + db + "' statement 'from t' -244 'Could not do a physical-order read'"), 0);
    EXPECT_NE(run("sql '" + db + "' 'select a from t'"), 0);
    EXPECT_EQ(run("sql '" + db + "' 'select a from t'"), 0);
    // The create, the insert and both selects. The failed select counts, while scripting the fault
    // leaves no statement behind.
    EXPECT_EQ(wqstandin::JournalStatements(db).size(), 4u);
    // A statement over two lines is one line of the journal's listing, in both forms.
    EXPECT_EQ(run("sql '" + db + "' 'select a\nfrom t'"), 0);
    auto output = [&](const std::string& prmArgs)
    {
        std::string text;
        std::FILE* out = ::popen((tool + " " + prmArgs).c_str(), "r");
        // The character is held as an int so that the end of the output can be told from a byte
        // with the value 255. When the tool could not be started, the loop ends at once and the
        // check below reports it.
        for (int c = out ? std::fgetc(out) : EOF; c != EOF; c = std::fgetc(out))
        {
            text += static_cast<char>(c);
        }
        EXPECT_EQ(out ? ::pclose(out) : -1, 0) << prmArgs;
        return text;
    };
    const std::string statements = output("journal '" + db + "'");
    EXPECT_NE(statements.find("\nselect a\\nfrom t\n"), std::string::npos) << statements;
    const std::string records = output("journal '" + db + "' --all");
    EXPECT_NE(records.find("\tsql\tselect a\\nfrom t\n"), std::string::npos) << records;
    EXPECT_EQ(run("journal '" + db + "' --clear"), 0);
    EXPECT_TRUE(wqstandin::JournalStatements(db).empty());
    EXPECT_EQ(wqstandin::DatabaseProduct(db), Product::Informix);

    // Without logging: no transaction statements, and a database of another product cannot be had so.
    const std::string unlogged = dir.File("nolog.db");
    EXPECT_EQ(run("create '" + unlogged + "' informix --no-log"), 0);
    EXPECT_NE(run("sql '" + unlogged + "' 'begin work'"), 0);
    // Turning auto-commit off would need a transaction, which this database does not have, so the
    // call itself must throw and not wait for the first statement.
    EXPECT_THROW(Session::Open(unlogged, "u", "p")->SetAutoCommit(false), Error);
    EXPECT_NE(run("create '" + dir.File("nolog2.db") + "' sqlserver --no-log"), 0);
}

} // namespace
