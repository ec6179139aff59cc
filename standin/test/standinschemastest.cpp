// Keys and schemas as the products have them: Informix primary keys switched off with their table's
// other constraints, and SQL Server's schemas, each with tables of its own.
#include "standintestutil.h"
#include "wqstandin.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;

namespace
{
// The first cell of the first row, or "<none>".
std::string First(Session& prmSession, const std::string& prmQuery)
{
    const auto rows = prmSession.Run(prmQuery);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0].IsNull() ? "NULL" : rows[0][0].AsText();
}

// A SQL Server database with a customer and an orders table whose foreign key fk_cust refers to it.
std::string OrdersFile(TempDir& prmDir, const char* prmName)
{
    const std::string path = prmDir.File(prmName);
    wqstandin::CreateDatabase(path, Product::SqlServer);
    // The session goes out of scope when this function returns, so a caller can hand the path to
    // RewriteFile without this session still holding the file.
    auto session = Session::Open(path, "sa", "pw");
    session->Run("create table customer (id int primary key)");
    session->Run("create table orders (id int, cust_id int constraint fk_cust references customer(id))");
    return path;
}

// The file as an earlier build wrote it: prmSql run on the file itself, past the engine.
void RewriteFile(const std::string& prmPath, const char* prmSql)
{
    sqlite3* db = nullptr;
    // ASSERT_EQ leaves only this function when it fails, not the calling test, which goes on with
    // the file as it stands.
    ASSERT_EQ(sqlite3_open(prmPath.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs the statements separated by semicolons in order and stops at the first
    // that fails. Without a BEGIN in the text each one commits by itself, so those before the
    // failure stay in the file.
    const int rc = sqlite3_exec(db, prmSql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // The message is allocated by SQLite and has to be freed by it, after the line above has
    // printed it. On success it is still null, which sqlite3_free accepts.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Every row, its cells joined by "|", the rows by " ".
std::string All(Session& prmSession, const std::string& prmQuery)
{
    // Rows keep the order the query gives them, so a query that can return several rows needs an
    // order by for a stable comparison. Rows (dbo, customer) and (dbo, orders) become
    // "dbo|customer dbo|orders"; no rows give an empty string.
    std::string out;
    for (const auto& row : prmSession.Run(prmQuery))
    {
        std::string line;
        for (const auto& cell : row)
        {
            line += (line.empty() ? "" : "|") + (cell.IsNull() ? std::string("NULL") : cell.AsText());
        }
        out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

// One statement that has to fail, with the native error code compared exactly and the message only
// searched for, so a case may quote just the part that matters.
struct Refusal
{
    const char* statement;
    int native;
    const char* message; // a part of the product's text
};

// Runs each statement; each must fail with its code and text.
void ExpectRefusals(Session& prmSession, const std::vector<Refusal>& prmCases)
{
    for (const Refusal& c : prmCases)
    {
        // All cases share the same checking lines, so the trace is what tells in a failure which
        // statement it belongs to.
        SCOPED_TRACE(c.statement);
        try
        {
            prmSession.Run(c.statement);
            // This records the failure without leaving the loop, so the later cases still run.
            // They run in the same session, so a statement wrongly accepted here can change what
            // they find.
            ADD_FAILURE() << "not refused";
        }
        catch (const Error& e)
        {
            EXPECT_EQ(e.native, c.native);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
} // namespace

TEST(StandinInformixKeys, TablesConstraintsSwitchedOffTogetherTakeThePrimaryKeyWithThem)
{
    // Declared before the session, so it is destroyed after it: the session lets go of the file
    // before the directory object ends.
    TempDir dir;
    const std::string path = dir.File("keys.db");
    wqstandin::CreateDatabase(path, Product::Informix);
    auto session = Session::Open(path, "informix", "pw");
    // Informix puts the constraint's name behind its definition, where the SQL Server tests below
    // put it in front.
    session->Run("create table customer (customer_num integer, lname char(15), primary key (customer_num) "
                 "constraint pk_customer)");
    session->Run("create table orders (order_num integer primary key constraint pk_orders, customer_num "
                 "integer references customer(customer_num) constraint fk_orders_cust)");
    session->Run("insert into customer values (101, 'Pauli')");
    // The table referred to goes first, while fk_orders_cust is still enabled; the test expects
    // this to be accepted and not refused because of the foreign key.
    session->Run("set constraints for customer disabled");
    session->Run("set constraints for orders disabled");
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|D pk_customer|D pk_orders|D");
    // A disabled primary key lets a duplicate in, and the disabled foreign key an orphan.
    session->Run("insert into customer values (101, 'Sadler')");
    session->Run("insert into orders values (1001, 999)");
    EXPECT_EQ(First(*session, "select count(*) from customer where customer_num = 101"), "2");

    // Both statements fail for different reasons: customer 101 is there twice, and the foreign key
    // has no enabled key to refer to. Order matters little here, since neither may change any
    // state, which the query afterwards confirms.
    ExpectRefusals(*session,
                   {
                       // The rows break the key: it stays off.
                       {"set constraints pk_customer enabled", -971, "Integrity violations detected."},
                       // A foreign key cannot be enabled while the key it refers to is off.
                       {"set constraints fk_orders_cust enabled", -297,
                        "Cannot find unique constraint or primary key on referenced table (customer)."},
                   });
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|D pk_customer|D pk_orders|D");

    // Once the duplicate is gone the key comes back, and enforces again; in one statement the key goes
    // before the foreign key that refers to it, which then checks its own rows.
    session->Run("delete from customer where lname = 'Sadler'");
    // The orphan has to go as well: enabling the foreign key checks the rows of orders, and no
    // customer 999 exists.
    session->Run("delete from orders where customer_num = 999");
    // The foreign key is named first on purpose. Worked through from left to right, the list would
    // end in the -297 seen above, because pk_customer would still be off.
    session->Run("set constraints fk_orders_cust, pk_customer enabled");
    // pk_orders was not named in the statement, so it stays disabled although the foreign key of
    // the same table is on again.
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|E pk_customer|E pk_orders|D");
    try
    {
        session->Run("insert into customer values (101, 'Sadler')");
        ADD_FAILURE() << "duplicate taken by an enabled key";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.native, -268);
    }
}

TEST(StandinSqlServerSchemas, TablesOfOneNameInTwoSchemasAreTwoTables)
{
    TempDir dir;
    const std::string path = dir.File("schemas.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    auto session = Session::Open(path, "sa", "pw");
    // Created as "Sales" but used below as sales, [Sales] and Sales: names match without regard to
    // case, while the catalogues return the spelling given here.
    session->Run("CREATE SCHEMA Sales");
    session->Run("CREATE SCHEMA hr AUTHORIZATION dbo");
    session->Run("create table customer (id int primary key, name varchar(30))");
    session->Run("create table dbo.orders (id int primary key, note varchar(20))");
    session->Run(
        "create table sales.orders (id int primary key, customer_id int constraint fk_sales_orders_cust "
        "references dbo.customer(id), qty int constraint ck_sales_qty check (qty > 0))");
    // The foreign key refers to the very table being created, so the qualified name must resolve
    // to it before it exists in the catalogue.
    session->Run("create table [hr].[employee] (id int primary key, manager_id int constraint fk_manager "
                 "references hr.employee(id))");
    session->Run("insert into customer values (1, 'Ann')");
    session->Run("insert into sales.orders values (10, 1, 2)");
    session->Run("insert into [Sales].[Orders] (id, customer_id, qty) values (11, 1, 3)");
    session->Run("insert into orders values (20, 'dbo')");
    // An unqualified name finds the table of dbo, a qualified one (also behind the database) its own.
    EXPECT_EQ(First(*session, "select count(*) from orders"), "1");
    EXPECT_EQ(First(*session, "select count(*) from sales.orders"), "2");
    // With three parts the first is the database, so the schema is the middle one. The count is 2,
    // for orders 10 and 11, where the table of dbo would give 1.
    EXPECT_EQ(First(*session, "select count(*) from master.sales.orders"), "2");
    EXPECT_EQ(
        First(*session, "select sum(o.qty) from Sales.orders o join dbo.customer c on c.id = o.customer_id"),
        "5");

    // The catalogues give each table and constraint its schema.
    EXPECT_EQ(All(*session,
                  "select table_schema, table_name from INFORMATION_SCHEMA.TABLES where table_type = "
                  "'BASE TABLE' and table_name <> 'm_dummy' order by table_schema, table_name"),
              "dbo|customer dbo|orders hr|employee Sales|orders");
    // The expected order puts hr before Sales, so sorting ignores case too; by byte value the
    // capital S would come first.
    EXPECT_EQ(All(*session, "select s.name, t.name from sys.tables t join sys.schemas s on s.schema_id = "
                            "t.schema_id where s.name <> 'dbo' order by 1"),
              "hr|employee Sales|orders");
    // parent_object_id is the table that holds the key, not the one it refers to:
    // fk_sales_orders_cust gives orders, not customer.
    EXPECT_EQ(All(*session, "select name, SCHEMA_NAME(schema_id), object_name(parent_object_id) from "
                            "sys.foreign_keys order by name"),
              "fk_manager|hr|employee fk_sales_orders_cust|Sales|orders");
    EXPECT_EQ(All(*session, "select name, SCHEMA_NAME(schema_id) from sys.check_constraints"),
              "ck_sales_qty|Sales");
    EXPECT_EQ(First(*session, "select count(*) from sys.foreign_keys where parent_object_id = "
                              "object_id('[sales].[orders]')"),
              "1");
    // The one row counted proves three things together: the plain name resolves to an object id,
    // that id differs from the one of sales.orders, and its table lies in dbo.
    EXPECT_EQ(First(*session, "select count(*) from sys.tables where object_id = object_id('orders') and "
                              "object_id <> object_id('sales.orders') and schema_id = SCHEMA_ID('dbo')"),
              "1");
    EXPECT_EQ(First(*session, "select SCHEMA_NAME()"), "dbo");

    // A statement on a table of a schema touches that table only.
    session->Run("ALTER TABLE [Sales].[orders] NOCHECK CONSTRAINT ALL");
    EXPECT_EQ(All(*session, "select name, is_disabled from sys.foreign_keys order by name"),
              "fk_manager|0 fk_sales_orders_cust|1");
    // The row breaks both constraints, as there is no customer 99 and qty 0 is not above 0. It is
    // taken only because both are switched off.
    session->Run("insert into sales.orders values (12, 99, 0)");
    // CHECK CONSTRAINT without WITH CHECK switches constraints on without looking at the rows
    // already there. Row 12 therefore stays, and the foreign key reads as enabled (0) but not
    // trusted (1).
    session->Run("ALTER TABLE sales.orders CHECK CONSTRAINT ALL");
    EXPECT_EQ(All(*session, "select name, is_disabled, is_not_trusted from sys.foreign_keys order by name"),
              "fk_manager|0|0 fk_sales_orders_cust|0|1");
    session->Run("create index ix_sales_qty on sales.orders (qty)");
    EXPECT_EQ(First(*session, "select index_col('sales.orders', indid, 1) from sysindexes where name = "
                              "'ix_sales_qty'"),
              "qty");
    // Here the three parts are schema, table and index, unlike the three-part table name above,
    // which starts with the database.
    session->Run("drop index sales.orders.ix_sales_qty");
    EXPECT_EQ(First(*session, "select count(*) from sysindexes where name = 'ix_sales_qty'"), "0");
    session->Run("delete from hr.employee");
    // This empties the table of Sales, rows 10, 11 and 12. Order 20 in the table of dbo must
    // survive, hence the count of 1 that follows.
    session->Run("truncate table sales.orders");
    EXPECT_EQ(First(*session, "select count(*) from orders"), "1");

    // An unqualified name is not searched for in other schemas, so employee is unknown although hr
    // has it, and a qualified name does not fall back to dbo, so hr.orders is unknown too. SALES
    // clashes with Sales despite its case, and the message quotes the spelling of the statement.
    ExpectRefusals(
        *session,
        {
            {"create table nosuch.t (id int)", 2760,
             "The specified schema name \"nosuch\" either does not exist or you do not have permission "
             "to use it."},
            {"create table sys.t (id int)", 2760, "schema name \"sys\""},
            {"create table sales.orders (id int)", 2714, "There is already an object named"},
            {"create schema SALES", 2714, "There is already an object named 'SALES'"},
            {"create schema audit authorization nobody", 15151, "Cannot find the user 'nobody'"},
            {"select * from employee", 208, "Invalid object name 'employee'."},
            {"select * from hr.orders", 208, "Invalid object name 'hr.orders'."},
            {"ALTER TABLE employee NOCHECK CONSTRAINT ALL", 4902, "Cannot find the object \"employee\""},
            {"drop schema hr", 3729,
             "Cannot drop schema 'hr' because it is being referenced by object "
             "'employee'."},
            {"drop schema nosuch", 3701, "Cannot drop the schema 'nosuch'"},
            {"drop schema dbo", 3701, "Cannot drop the schema 'dbo'"},
        });

    // A schema belongs to the transaction that creates it.
    session->SetAutoCommit(false);
    session->Run("create schema audit");
    // The table is made in a schema that is not yet committed, so the rollback has to undo both
    // together.
    session->Run("create table audit.orders (id int)");
    session->Rollback();
    session->SetAutoCommit(true);
    EXPECT_EQ(First(*session, "select count(*) from sys.schemas where name = 'audit'"), "0");
    // This would be refused with 2714 if the rollback had left the schema behind, and the drop
    // after it with 3729 if audit.orders had survived.
    session->Run("create schema audit");
    session->Run("drop schema audit");
    EXPECT_EQ(First(*session, "select count(*) from sys.schemas where name = 'audit'"), "0");
}

TEST(StandinSqlServerSchemas, FileOfTheFormatBeforeSchemasGetsThemWhenOpened)
{
    TempDir dir;
    const std::string path = OrdersFile(dir, "format3.db");
    // The file as the build before schemas wrote it: no table of schemas, no schema of a table, and
    // views that know neither.
    RewriteFile(path, "DROP VIEW INFORMATION_SCHEMA_TABLES; DROP VIEW INFORMATION_SCHEMA_COLUMNS; "
                      "DROP VIEW sysobjects; DROP VIEW sys_foreign_keys; DROP VIEW sys_check_constraints; "
                      "DROP VIEW sys_tables; DROP VIEW sys_schemas; DROP VIEW IF EXISTS sys_objects; "
                      "DROP VIEW sys_default_constraints; DROP "
                      "TABLE _wq_schemas; "
                      "ALTER TABLE _wq_tables DROP COLUMN schema_id; "
                      "CREATE VIEW sys_tables AS SELECT name, tabid AS object_id FROM _wq_tables; "
                      "UPDATE _wq_meta SET value = '3' WHERE key = 'format'");

    // Opening the file is what brings it up to date; no other call is made before the catalogue is
    // read. Tables that had no schema recorded come out in dbo.
    auto session = Session::Open(path, "sa", "pw");
    EXPECT_EQ(All(*session, "select s.name, t.name from sys.tables t join sys.schemas s on s.schema_id = "
                            "t.schema_id where t.name <> 'm_dummy' order by 2"),
              "dbo|customer dbo|orders");
    session->Run("create schema sales");
    session->Run(
        "create table sales.orders (id int, cust_id int constraint fk_sales references dbo.customer(id))");
    EXPECT_EQ(All(*session, "select SCHEMA_NAME(schema_id), name from sys.foreign_keys order by 2"),
              "dbo|fk_cust sales|fk_sales");
    // One orders table from the old file and one made in sales after the upgrade.
    EXPECT_EQ(First(*session, "select count(*) from INFORMATION_SCHEMA.TABLES where table_name = 'orders'"),
              "2");
}

TEST(StandinSqlServerConstraints, NotForReplicationIsEnforcedButNeverTrusted)
{
    TempDir dir;
    const std::string path = dir.File("replication.db");
    wqstandin::CreateDatabase(path, Product::SqlServer);
    auto session = Session::Open(path, "sa", "pw");
    session->Run("create table customer (id int primary key)");
    session->Run(
        "create table orders (id int primary key, cust_id int constraint fk_cust references "
        "customer(id) on delete cascade not for replication, qty int constraint ck_qty check not for "
        "replication (qty > 0))");
    // WITH CHECK on a table without rows would normally give a trusted key; the replication mark
    // alone makes it untrusted.
    session->Run(
        "alter table orders with check add constraint fk_self foreign key (id) references customer(id) "
        "not for replication");
    // The constraint without the mark, for comparison: it is the only one expected to be trusted.
    session->Run("alter table orders add constraint ck_id check (id > 0)");
    const char* const state = "select name, is_disabled, is_not_trusted, is_not_for_replication from "
                              "sys.foreign_keys union all select name, is_disabled, is_not_trusted, "
                              "is_not_for_replication from sys.check_constraints order by 1";
    EXPECT_EQ(All(*session, state), "ck_id|0|0|0 ck_qty|0|1|1 fk_cust|0|1|1 fk_self|0|1|1");
    // Every write is checked: the stand-in has no replication agents.
    session->Run("insert into customer values (1)");
    // Order 1 satisfies fk_self because customer 1 exists, so only the missing customer 9 can
    // cause the refusal. In the next insert the customer exists and only qty 0 is wrong.
    EXPECT_THROW(session->Run("insert into orders values (1, 9, 1)"), Error);
    EXPECT_THROW(session->Run("insert into orders values (1, 1, 0)"), Error);
    // Checking the rows again leaves it untrusted; rows that break it still fail the check.
    session->Run("ALTER TABLE orders NOCHECK CONSTRAINT ALL");
    session->Run("insert into orders values (1, 1, 0)");
    // ck_qty is left out because the row just inserted breaks it; it stays disabled in the state
    // below.
    session->Run("ALTER TABLE orders CHECK CONSTRAINT fk_cust, fk_self, ck_id");
    // WITH CHECK tests the existing rows. That wins ck_id its trust back, lost when it was
    // switched off, while the two marked foreign keys pass the same test and still read 1.
    session->Run("ALTER TABLE orders WITH CHECK CHECK CONSTRAINT fk_cust, fk_self, ck_id");
    EXPECT_EQ(All(*session, state), "ck_id|0|0|0 ck_qty|1|1|1 fk_cust|0|1|1 fk_self|0|1|1");
    try
    {
        // ALL takes in ck_qty, whose check meets the row with qty 0.
        session->Run("ALTER TABLE orders WITH CHECK CHECK CONSTRAINT ALL");
        ADD_FAILURE() << "a row that breaks ck_qty was taken";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.native, 547);
    }
}

TEST(StandinSqlServerConstraints, FileOfTheFormatBeforeTheReplicationMarkGetsItWhenOpened)
{
    TempDir dir;
    const std::string path = OrdersFile(dir, "format4.db");
    // The views go before the column because SQLite refuses to drop a column that a view still
    // uses.
    RewriteFile(path, "DROP VIEW sys_foreign_keys; DROP VIEW sys_check_constraints; ALTER TABLE "
                      "_wq_constraints DROP COLUMN not_for_replication; UPDATE _wq_meta SET value = "
                      "'4' WHERE key = 'format'");

    auto session = Session::Open(path, "sa", "pw");
    session->Run("alter table orders add constraint ck_id check not for replication (id > 0)");
    // The key from the old file gets the mark's default of 0, while the constraint added after
    // opening stores its own 1.
    EXPECT_EQ(All(*session,
                  "select name, is_not_for_replication from sys.foreign_keys union all select name, "
                  "is_not_for_replication from sys.check_constraints order by 1"),
              "ck_id|1 fk_cust|0");
}

TEST(StandinSqlServerIndexes, FileOfTheFormatBeforeIndexOptionsGetsThemWhenOpened)
{
    TempDir dir;
    const std::string path = OrdersFile(dir, "format5.db");
    {
        // The index must be in the file before it is rewritten, and the block ends this session
        // before RewriteFile opens the file directly.
        auto session = Session::Open(path, "sa", "pw");
        session->Run("create index ix_cust on orders (cust_id desc)");
    }
    RewriteFile(path,
                "DROP VIEW sys_indexes; DROP VIEW sys_index_columns; DROP VIEW sys_columns; DROP VIEW "
                "sys_partitions; DROP VIEW sys_stats; DROP VIEW sys_data_spaces; DROP VIEW sys_filegroups; "
                "DROP VIEW sysindexes; ALTER TABLE _wq_index_columns DROP COLUMN included; "
                "ALTER TABLE _wq_indexes DROP COLUMN index_type; ALTER TABLE _wq_indexes DROP COLUMN "
                "filter_definition; ALTER TABLE _wq_indexes DROP COLUMN sqlite_filter; ALTER TABLE "
                "_wq_indexes DROP COLUMN fill_factor; ALTER TABLE _wq_indexes DROP COLUMN is_padded; ALTER "
                "TABLE _wq_indexes DROP COLUMN allow_row_locks; ALTER TABLE _wq_indexes DROP COLUMN "
                "allow_page_locks; ALTER TABLE _wq_indexes DROP COLUMN data_compression; ALTER TABLE "
                "_wq_indexes DROP COLUMN no_recompute; UPDATE _wq_meta SET value = '5' WHERE key = "
                "'format'");

    auto session = Session::Open(path, "sa", "pw");
    // The statement uses options whose columns were just removed: an included column, a filter and
    // a fill factor. It can only be recorded if opening the file put them back.
    session->Run("create index ix_open on orders (id) include (cust_id) where id > 0 with (fillfactor = 70)");
    // ix_cust keeps its descending key (1) and gets defaults for the rest: fill factor 0, no
    // filter, not included. ix_open gives two rows, id as its key and cust_id marked as included,
    // and its filter id > 0 reads back in SQL Server's form ([id]>(0)).
    EXPECT_EQ(
        All(*session, "select i.name, i.type, i.fill_factor, i.filter_definition, c.name, "
                      "ic.is_descending_key, ic.is_included_column from sys.indexes i, sys.index_columns "
                      "ic, sys.columns c where ic.object_id = i.object_id and ic.index_id = i.index_id and "
                      "c.object_id = ic.object_id and c.column_id = ic.column_id and i.name like 'ix%' "
                      "order by 1, ic.index_column_id"),
        "ix_cust|2|0|NULL|cust_id|1|0 ix_open|2|70|([id]>(0))|id|0|0 ix_open|2|70|([id]>(0))|cust_id|0|1");
}
