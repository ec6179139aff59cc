// Schema changes inside a transaction: how each product's stand-in ends them on commit, rollback, a
// disconnect without commit and a client killed in the middle, as a fresh session then sees it.
#include "standintestutil.h"
#include "wqstandin.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;

namespace
{

using Texts = std::vector<std::string>;

struct ProductSchema
{
    Product product;
    const char* name;
    Texts setUp;     // tables customer and orders (foreign key fk_cust, check ck_qty), rows
    Texts catalogue; // queries whose rows make up the schema state
    Texts probes;    // statements that the enabled constraints refuse
};

const ProductSchema kSqlServer = {
    Product::SqlServer,
    "sqlserver",
    {"create table customer (id int primary key, name varchar(30))",
     "create table orders (id int primary key, cust_id int constraint fk_cust references customer(id), qty "
     "int "
     "constraint ck_qty check (qty > 0))",
     "insert into customer values (1, 'Ann')", "insert into orders values (10, 1, 5)"},
    {"select name, is_disabled, is_not_trusted from sys.foreign_keys union all select name, is_disabled, "
     "is_not_trusted from sys.check_constraints order by 1",
     "select table_name from INFORMATION_SCHEMA.TABLES order by 1", "select name from sysindexes order by 1",
     "select column_name, column_default, is_nullable from INFORMATION_SCHEMA.COLUMNS where table_name = "
     "'orders' order by ordinal_position",
     "select name from sys.default_constraints order by 1", "select * from orders order by id"},
    {"insert into orders values (99, 999, 1)", "insert into orders values (98, 1, -1)",
     "insert into orders values (10, 1, 1)"}};

const ProductSchema kInformix = {
    Product::Informix,
    "informix",
    {"create table customer (id integer primary key, name char(30))",
     "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
     "fk_cust, "
     "qty integer, check (qty > 0) constraint ck_qty)",
     "insert into customer values (1, 'Ann')", "insert into orders values (10, 1, 5)"},
    {"select name, objtype, state from sysobjstate order by 1, 2", "select tabname from systables order by 1",
     "select c.colname from syscolumns c, systables t where c.tabid = t.tabid and t.tabname = 'orders' order "
     "by c.colno",
     "select * from orders order by id"},
    {"insert into orders values (99, 999, 1)", "insert into orders values (98, 1, -1)",
     "insert into orders values (10, 1, 1)"}};

const ProductSchema kOracle = {
    Product::Oracle,
    "oracle",
    {"create table customer (id number(10) primary key, name varchar2(30))",
     "create table orders (id number(10) primary key, cust_id number(10) constraint fk_cust references "
     "customer(id), qty number(5) constraint ck_qty check (qty > 0))",
     "insert into customer values (1, 'Ann')", "insert into orders values (10, 1, 5)"},
    {"select constraint_name, status from user_constraints order by 1",
     "select index_name from user_indexes order by 1", "select table_name from user_tables order by 1",
     "select column_name, nullable from user_tab_columns where table_name = 'ORDERS' order by column_id",
     "select * from orders order by id"},
    {"insert into orders values (99, 999, 1)", "insert into orders values (98, 1, -1)",
     "insert into orders values (10, 1, 1)"}};

struct SchemaChange
{
    const ProductSchema* schema;
    const char* what;
    Texts before; // committed before the transaction
    Texts change; // run inside it
};

const SchemaChange kChanges[] = {
    {&kSqlServer, "constraints disabled", {}, {"ALTER TABLE orders NOCHECK CONSTRAINT ALL"}},
    {&kSqlServer,
     "constraints enabled",
     {"ALTER TABLE orders NOCHECK CONSTRAINT ALL"},
     {"ALTER TABLE \"orders\" CHECK CONSTRAINT ALL"}},
    {&kSqlServer,
     "constraints trusted",
     {"ALTER TABLE orders NOCHECK CONSTRAINT ALL", "ALTER TABLE orders CHECK CONSTRAINT ALL"},
     {"ALTER TABLE orders WITH CHECK CHECK CONSTRAINT ALL"}},
    {&kSqlServer, "constraint added", {}, {"alter table customer add constraint uq_name unique (name)"}},
    {&kSqlServer, "constraint dropped", {}, {"alter table orders drop constraint ck_qty"}},
    {&kSqlServer, "index created", {}, {"create index ix_qty on orders(qty)"}},
    {&kSqlServer, "index dropped", {"create index ix_qty on orders(qty)"}, {"drop index orders.ix_qty"}},
    {&kSqlServer,
     "table created",
     {},
     {"create table extra (id int primary key)", "insert into extra values (1)"}},
    {&kSqlServer, "table dropped", {}, {"drop table orders"}},
    {&kSqlServer, "table truncated", {}, {"truncate table orders"}},
    {&kSqlServer,
     "columns added",
     {},
     {"alter table orders add note varchar(20) not null constraint df_note default 'x' "
      "constraint ck_note check (note <> ''), code int constraint uq_code unique",
      "alter table orders add shipped int", "insert into orders values (11, 1, 2, 'y', 7, 3)",
      "update orders set shipped = 1, note = 'z' where id = 10"}},
    {&kInformix, "constraints disabled", {}, {"set constraints fk_cust, ck_qty disabled"}},
    {&kInformix,
     "constraints enabled",
     {"set constraints fk_cust, ck_qty disabled"},
     {"set constraints fk_cust enabled", "set constraints ck_qty enabled"}},
    {&kInformix, "constraints filtering", {}, {"set constraints fk_cust filtering"}},
    {&kInformix, "index created", {}, {"create index ix_qty on orders(qty)"}},
    {&kInformix, "index disabled", {"create index ix_qty on orders(qty)"}, {"set indexes ix_qty disabled"}},
    {&kInformix,
     "index enabled",
     {"create index ix_qty on orders(qty)", "set indexes ix_qty disabled"},
     {"set indexes ix_qty enabled"}},
    {&kInformix, "index dropped", {"create index ix_qty on orders(qty)"}, {"drop index ix_qty"}},
    {&kInformix, "table created", {}, {"create table extra (id integer primary key)"}},
    {&kInformix, "table dropped", {}, {"drop table orders"}},
    {&kInformix, "table truncated", {}, {"truncate table orders"}},
    {&kInformix,
     "columns added",
     {},
     {"alter table orders add (note char(20) default 'x' not null, code integer unique constraint uq_code, "
      "shipped integer check (shipped >= 0) constraint ck_shipped)",
      "insert into orders values (11, 1, 2, 'y', 7, 3)", "update orders set shipped = 1 where id = 10"}},
    {&kOracle, "constraint disabled", {}, {"alter table orders disable constraint fk_cust"}},
    {&kOracle, "index created", {}, {"create index ix_qty on orders(qty)"}},
    {&kOracle, "table dropped", {}, {"drop table orders"}},
    {&kOracle, "table truncated", {}, {"truncate table orders"}},
    {&kOracle,
     "columns added",
     {},
     {"alter table orders add (note varchar2(20) default 'x' not null, code number(10) constraint uq_code "
      "unique)"}},
};

enum class Ending
{
    Commit,
    Rollback,
    Disconnect,
    Killed
};

const char* EndingName(Ending prmEnding)
{
    switch (prmEnding)
    {
    case Ending::Commit:
        return "commit";
    case Ending::Rollback:
        return "rollback";
    case Ending::Disconnect:
        return "disconnect";
    case Ending::Killed:
        break;
    }
    return "killed";
}

// The rows of a query as text, or its error code (a table that is not there).
std::string Rows(Session& prmSession, const std::string& prmQuery)
{
    std::string text;
    try
    {
        for (const auto& row : prmSession.Run(prmQuery))
        {
            for (const auto& cell : row)
            {
                text += (cell.IsNull() ? std::string("NULL") : cell.AsText()) + "|";
            }
            text += "\n";
        }
    }
    catch (const Error& e)
    {
        text = "error " + std::to_string(e.native) + "\n";
    }
    return text;
}

class TransactionTest : public ::testing::Test
{
protected:
    std::string NewDatabase(const SchemaChange& prmChange)
    {
        const std::string path = dir_.File(std::to_string(++count_) + ".db");
        wqstandin::CreateDatabase(path, prmChange.schema->product);
        auto sessionP = Session::Open(path, "u", "p");
        for (const std::string& text : prmChange.schema->setUp)
        {
            sessionP->Run(text);
        }
        for (const std::string& text : prmChange.before)
        {
            sessionP->Run(text);
        }
        return path;
    }

    // The catalogue as another session reads it (reads take no locks).
    static std::string Catalogue(const std::string& prmPath, const ProductSchema& prmSchema)
    {
        auto sessionP = Session::Open(prmPath, "u", "p");
        std::string text;
        for (const std::string& query : prmSchema.catalogue)
        {
            text += Rows(*sessionP, query) + "--\n";
        }
        return text;
    }

    // The catalogue, and which probes the constraints in force refuse, from a fresh session: the
    // objects that enforce the constraints must agree with the catalogue.
    static std::string State(const std::string& prmPath, const ProductSchema& prmSchema)
    {
        std::string text = Catalogue(prmPath, prmSchema);
        auto sessionP = Session::Open(prmPath, "u", "p");
        sessionP->SetAutoCommit(false);
        for (const std::string& probe : prmSchema.probes)
        {
            int native = 0;
            try
            {
                sessionP->Run(probe);
            }
            catch (const Error& e)
            {
                native = e.native;
            }
            sessionP->Rollback();
            text += probe + " -> " + std::to_string(native) + "\n";
        }
        return text;
    }

    // Runs the change in a transaction and ends it; answers the catalogue while it was open.
    static std::string RunAndEnd(const std::string& prmPath, const SchemaChange& prmChange, Ending prmEnding)
    {
        if (prmEnding != Ending::Killed)
        {
            auto sessionP = Session::Open(prmPath, "u", "p");
            sessionP->SetAutoCommit(false);
            for (const std::string& text : prmChange.change)
            {
                sessionP->Run(text);
            }
            const std::string during = Catalogue(prmPath, *prmChange.schema);
            if (prmEnding == Ending::Commit)
            {
                sessionP->Commit();
            }
            else if (prmEnding == Ending::Rollback)
            {
                sessionP->Rollback();
            }
            return during; // the session closes without commit
        }
        std::string during;
        EXPECT_TRUE(RunInChildThenKillIt(
            [&](const std::function<void()>& prmKillHere)
            {
                auto sessionP = Session::Open(prmPath, "u", "p");
                sessionP->SetAutoCommit(false);
                for (const std::string& text : prmChange.change)
                {
                    sessionP->Run(text);
                }
                prmKillHere(); // with the transaction open
            },
            [&] { during = Catalogue(prmPath, *prmChange.schema); }));
        return during;
    }

    TempDir dir_;
    int count_ = 0;
};

void PrintTo(const ProductSchema* prmSchema, std::ostream* prmOut)
{
    *prmOut << prmSchema->name;
}

// One product per test, so that the products run side by side.
class ProductTransactionTest : public TransactionTest,
                               public ::testing::WithParamInterface<const ProductSchema*>
{
};

TEST_P(ProductTransactionTest, SchemaChangesLastOnlyWhereTheProductKeepsThem)
{
    for (const SchemaChange& change : kChanges)
    {
        if (change.schema != GetParam())
        {
            continue;
        }
        const ProductSchema& schema = *change.schema;
        const bool oracle = schema.product == Product::Oracle;
        SCOPED_TRACE(std::string(schema.name) + ", " + change.what);
        const std::string path = NewDatabase(change);
        const std::string catalogueBefore = Catalogue(path, schema);
        const std::string before = State(path, schema);
        // Oracle commits around each schema statement, so every ending leaves what a commit leaves,
        // and each ending needs a database of its own. The other two undo the change with the
        // transaction, and the next ending starts again from the state before.
        std::string committed;
        if (oracle)
        {
            const std::string reference = NewDatabase(change);
            (void)RunAndEnd(reference, change, Ending::Commit);
            committed = State(reference, schema);
        }
        for (Ending ending : {Ending::Rollback, Ending::Disconnect, Ending::Killed, Ending::Commit})
        {
            SCOPED_TRACE(EndingName(ending));
            if (oracle && ending == Ending::Commit)
            {
                break;
            }
            const std::string database = oracle ? NewDatabase(change) : path;
            const std::string seen = RunAndEnd(database, change, ending);
            ASSERT_NE(seen, catalogueBefore) << "the change changes nothing";
            if (ending == Ending::Commit)
            {
                EXPECT_EQ(Catalogue(database, schema), seen);
            }
            else
            {
                EXPECT_EQ(State(database, schema), oracle ? committed : before);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Products, ProductTransactionTest,
                         ::testing::Values(&kSqlServer, &kInformix, &kOracle),
                         [](const ::testing::TestParamInfo<const ProductSchema*>& prmInfo)
                         { return std::string(prmInfo.param->name); });

} // namespace

namespace
{

TEST_F(TransactionTest, NameOfATableDroppedInAnOpenTransactionStaysTaken)
{
    const std::string path = NewDatabase(kChanges[0]);
    auto dropper = Session::Open(path, "u", "p");
    auto other = Session::Open(path, "u", "p");
    dropper->SetAutoCommit(false);
    dropper->Run("drop table orders");
    other->Run("SET LOCK_TIMEOUT 0");
    int native = 0;
    try
    {
        other->Run("create table orders (id int)");
    }
    catch (const Error& e)
    {
        native = e.native;
    }
    EXPECT_EQ(native, 1222);
    dropper->Rollback();
    native = 0;
    try
    {
        other->Run("create table orders (id int)");
    }
    catch (const Error& e)
    {
        native = e.native;
    }
    EXPECT_EQ(native, 2714);
    EXPECT_EQ(Rows(*other, "select count(*) from orders"), "1|\n");
}

} // namespace

namespace
{

TEST(UnloggedInformix, TableLockLastsUntilUnlockOrTheEndOfTheSession)
{
    TempDir dir;
    const std::string path = dir.File("nolog.db");
    wqstandin::CreateDatabase(path, Product::Informix, false);
    auto holder = Session::Open(path, "u", "p");
    auto other = Session::Open(path, "u", "p");
    holder->Run("create table orders (id integer)");
    auto lockCode = [&]()
    {
        try
        {
            other->Run("lock table orders in exclusive mode");
            other->Run("unlock table orders");
        }
        catch (const Error& e)
        {
            return e.native;
        }
        return 0;
    };
    holder->Run("lock table orders in exclusive mode");
    holder->Run("insert into orders values (1)"); // permanent at once, the lock stays
    EXPECT_EQ(lockCode(), -289);
    holder->Run("unlock table orders");
    EXPECT_EQ(lockCode(), 0);
    holder->Run("lock table orders in exclusive mode");
    EXPECT_EQ(lockCode(), -289);
    holder.reset();
    EXPECT_EQ(lockCode(), 0);
}

} // namespace

namespace
{

TEST(ExplicitTransaction, BeginInAutoCommitModeLastsUntilCommitOrRollback)
{
    for (const ProductSchema* schema : {&kSqlServer, &kInformix})
    {
        SCOPED_TRACE(schema->name);
        TempDir dir;
        const std::string path = dir.File("begin.db");
        wqstandin::CreateDatabase(path, schema->product);
        auto sessionP = Session::Open(path, "u", "p");
        for (const std::string& text : schema->setUp)
        {
            sessionP->Run(text);
        }
        const bool informix = schema->product == Product::Informix;
        const std::string before = Rows(*sessionP, schema->catalogue[0]);
        sessionP->Run(informix ? "begin work" : "BEGIN TRANSACTION");
        sessionP->Run("insert into orders values (11, 1, 2)");
        sessionP->Run(informix ? "set constraints fk_cust disabled"
                               : "ALTER TABLE orders NOCHECK CONSTRAINT ALL");
        if (informix)
        {
            int native = 0;
            try
            {
                sessionP->Run("begin work");
            }
            catch (const Error& e)
            {
                native = e.native;
            }
            EXPECT_EQ(native, -535);
        }
        EXPECT_NE(Rows(*sessionP, schema->catalogue[0]), before);
        sessionP->Run(informix ? "rollback work" : "ROLLBACK");
        EXPECT_EQ(Rows(*sessionP, schema->catalogue[0]), before);
        EXPECT_EQ(Rows(*sessionP, "select count(*) from orders"), "1|\n");
        // Auto-commit again: a statement is permanent at once.
        sessionP->Run("insert into orders values (12, 1, 2)");
        sessionP->Rollback();
        EXPECT_EQ(Rows(*sessionP, "select count(*) from orders"), "2|\n");
    }
}

} // namespace

namespace
{

// A client killed at the very end of its commit, once its locks are free: a second session updates
// and commits the same row meanwhile, and the recovery that the client's death calls for must not
// undo that committed update with the first client's log.
TEST(CommitWindow, AnUpdateCommittedWhileTheFirstClientStopsAtTheEndOfItsCommitSurvivesItsDeath)
{
    for (const ProductSchema* schema : {&kSqlServer, &kInformix, &kOracle})
    {
        SCOPED_TRACE(schema->name);
        TempDir dir;
        const std::string path = dir.File("window.db");
        wqstandin::CreateDatabase(path, schema->product);
        {
            auto setUpP = Session::Open(path, "u", "p");
            setUpP->SetAutoCommit(false);
            for (const std::string& text : schema->setUp)
            {
                setUpP->Run(text);
            }
            setUpP->Commit();
        }
        wqstandin::Fault pause;
        pause.kind = "pause";
        pause.pattern = "commit";
        wqstandin::AddFault(path, pause);
        const pid_t child = ::fork();
        if (child == 0)
        {
            try
            {
                auto firstP = Session::Open(path, "u", "p");
                firstP->SetAutoCommit(false);
                firstP->Run("update orders set qty = 1 where id = 10");
                firstP->Commit(); // stops here
            }
            catch (...)
            {
            }
            ::_exit(1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the first client did not reach the end of its commit";
        {
            auto secondP = Session::Open(path, "u", "p");
            secondP->SetAutoCommit(false);
            secondP->Run("update orders set qty = 2 where id = 10");
            secondP->Commit();
        }
        (void)::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        auto freshP = Session::Open(path, "u", "p");
        EXPECT_EQ(Rows(*freshP, "select qty from orders where id = 10"), "2|\n");
    }
}

} // namespace
