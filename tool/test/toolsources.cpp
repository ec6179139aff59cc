// The product sources of the tool's end-to-end suite, each described by what its product does: the
// schema the runs start from, what a fresh connection reads, the statements the tool plans and the
// failures it meets there.
#include "toolsources.h"

#include <fstream>

namespace tooltest
{
namespace
{
// The connection's and its sequence connection's log-on through ODBC.
const char* const kOdbcConnectLine =
    "Connecting to database %db% through data source %dsn% as user %user% ... connected\n";
// By default the last unit's statement is committed at once; the run's commit then finds nothing.
Texts CommittedByUnit()
{
    // SqlServerSource and InformixSource share this list. Runs with --single-transaction expect a
    // shorter end, one commit, and OracleSource lists its own.
    return {"commit", "commit", "rollback", "rollback", "disconnect"};
}

// The runs of one transaction on a stand-in, on the source's schema: the connection is lost at the
// first constraint statement, which begins with prmLostAt; the commit after it then fails.
LostTransaction StandinLostTransaction(const ToolSource& prmSource, const std::string& prmLostAt)
{
    LostTransaction lost;
    // The source is read as it stands at the call, so its schema, disabledQuery and disabledBefore
    // must be filled before this function is called; values set on the source later do not reach
    // the lost run.
    lost.schema = prmSource.schema;
    lost.disabledQuery = prmSource.disabledQuery;
    lost.disabledBefore = prmSource.disabledBefore;
    lost.lostAt = prmLostAt;
    // The words "nothing of this run was kept" belong to a run in one transaction; the same ending
    // stands in the --single-transaction commit failures of the sources.
    lost.lostError = "the commit failed: Connection not open; nothing of this run was kept";
    return lost;
}

// The stand-in sweep: each kind of event fails once at the Nth, a connection with the product's
// log-on failure, anything else with its deadlock.
FaultSweep StandinSweep(const Texts& prmSchema, const std::string& prmConstraints,
                        const std::string& prmNotEnabled, int prmDeadlock, const std::string& prmDeadlockText,
                        int prmLogOnFailure, const std::string& prmLogOnFailureText)
{
    FaultSweep sweep;
    sweep.schema = prmSchema;
    sweep.constraints = prmConstraints;
    sweep.notEnabled = prmNotEnabled;
    // The loop variable is a std::string and not a const char*, so the comparisons with "connect"
    // and "rollback" below compare text and not addresses.
    for (const std::string kind : {"connect", "statement", "fetch", "commit", "rollback"})
    {
        SweepFault fault;
        fault.name = kind;
        fault.kind = kind;
        // For SQL Server the connect fault carries 18456 and the other four kinds carry 1205; for
        // Informix the pair is -908 and -243, for Oracle 12541 and 60.
        fault.native = kind == "connect" ? prmLogOnFailure : prmDeadlock;
        // 08001 is the standard SQLSTATE for a connection that could not be established, 40001 the
        // one for a serialization failure, under which ODBC drivers report deadlocks.
        fault.sqlState = kind == "connect" ? "08001" : "40001";
        fault.message = kind == "connect" ? prmLogOnFailureText : prmDeadlockText;
        fault.options = {"--verbose"};
        // A run that commits need not roll back.
        fault.leastPoints = kind == "rollback" ? 0 : 1;
        sweep.faults.push_back(fault);
    }
    return sweep;
}

// The lines of a run without a password: the warning, the failed connection's (through ODBC one more,
// the statement's) and the product's refusal.
Texts NoPasswordLines(bool prmOdbc, const std::string& prmRefusal)
{
    // The first two literals join into one string, so the list starts with two entries. With the
    // refusal it has three for the call interface and four through ODBC.
    Texts lines{"warning: no password given (psw:, -W or ENABLECONSTRAINTS_PASSWORD); the user name is tried "
                "as the password",
                ""};
    if (prmOdbc)
    {
        lines.push_back("");
    }
    // The refusal goes last, after the entries of the failed connection, so anything added for a
    // connection belongs above this line.
    lines.push_back(prmRefusal);
    return lines;
}

// Fills in the data source name only; %db% and %user% stay in the result as placeholders. For
// wq_pg the line reads "Connecting to database %db% through data source wq_pg as user %user% ...
// connected".
std::string OdbcConnectLine(const std::string& prmDsn)
{
    std::string line = kOdbcConnectLine;
    // The 5 is the length of "%dsn%". If the template lost that placeholder, find would give npos
    // and replace would throw std::out_of_range.
    line.replace(line.find("%dsn%"), 5, prmDsn);
    return line;
}

// A stand-in product behind the driver manager, on its data source wq_<product>.
ToolSource StandinOdbcSource(const std::string& prmLabel, const std::string& prmProduct)
{
    ToolSource source;
    source.label = prmLabel;
    source.standinProduct = prmProduct;
    // The other names derive from the product: "sqlserver" gives the data source wq_sqlserver and
    // the database %sys%/standin-sqlserver.db, in which %sys% is still a placeholder. connectLine
    // and ownDsn read dsn, so it must be set before them.
    source.dsn = "wq_" + prmProduct;
    source.dbtype = prmProduct;
    source.connectLine = OdbcConnectLine(source.dsn);
    source.ownDsn = source.dsn;
    source.ownDatabase = "%sys%/standin-" + prmProduct + ".db";
    source.journal = true;
    source.faults = true;
    return source;
}

// Finds constraints added NOT VALID and not validated since. disabledQuery cannot stand in for it:
// ck_orders_qty shows up here but is not among the disabledBefore of PostgresqlSource, as a check
// constraint has no triggers to switch off.
const char* const kUnvalidated = "SELECT conname FROM pg_constraint WHERE NOT convalidated ORDER BY 1";

// Three tables, the constraints of customer, orders and invoice disabled; orders and invoice are the
// tables that second sessions hold.
LockRuns SqlServerLocking()
{
    LockRuns runs;
    runs.schema = {
        "create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
        "create table orders (id int primary key, cust_id int constraint fk_order_cust references "
        "customer(id))",
        "create table invoice (id int primary key, order_id int constraint fk_invoice_order references "
        "orders(id))",
        "insert into customer values (1, 10)",
        "ALTER TABLE customer NOCHECK CONSTRAINT ALL",
        "ALTER TABLE orders NOCHECK CONSTRAINT ALL",
        "ALTER TABLE invoice NOCHECK CONSTRAINT ALL"};
    // SQL Server keeps foreign keys and check constraints in separate catalogue views, hence the
    // union. The order by sorts the joined result by name, and the expected lists must follow that
    // order.
    runs.disabledQuery = "select name from sys.foreign_keys where is_disabled = 1 union all "
                         "select name from sys.check_constraints where is_disabled = 1 order by 1";
    // first lies on customer, which no second session holds; held lies on orders and last on
    // invoice. The expected counts below rest on the tables being reached in this order.
    runs.first = "ck_credit";
    runs.held = "fk_order_cust";
    runs.last = "fk_invoice_order";
    // The holding write sets the column to itself, so it takes its locks without leaving a value
    // behind that the constraint would reject later.
    runs.holdMiddle = {"update orders set cust_id = cust_id"};
    runs.holdLast = {"update invoice set order_id = order_id"};
    // The pattern is the beginning of the statement as the tool writes it, with schema and
    // brackets. The schema's own statements say "ALTER TABLE orders" and do not match it.
    runs.heldPattern = "ALTER TABLE [dbo].[orders]";
    runs.lastPattern = "[invoice]";
    // The number is searched together with the tabs around it, as it stands in a failed line
    // between the statement and the message; digits inside a message do not match.
    runs.lockError = "\t1222\t";
    // Each entry holds the arguments, the statement they lead to and the wait in seconds. SQL
    // Server takes milliseconds, so 1 becomes 1000, and without the option the tool sends 2000.
    // The option is given both with "=" and as two arguments.
    runs.timeouts = {{{}, "SET LOCK_TIMEOUT 2000", 2},
                     {{"--lock-timeout=1"}, "SET LOCK_TIMEOUT 1000", 1},
                     {{"--lock-timeout", "0"}, "SET LOCK_TIMEOUT 0", 0}};
    // The four statements are those of m_dummy, customer, orders and invoice. The first two
    // succeed, the one on orders is cancelled while it waits and invoice's is not sent: 2 + 0 + 1
    // + 1 = 4, of which 3 were sent.
    runs.interrupted = "after 3 of 4 statements (2 enabled, 0 failed, 1 cancelled, 1 not sent); the "
                       "constraints enabled were kept\n";
    runs.neverSent = "invoice";
    // The write goes to the table of the first constraint, and the refusal expected for it is the
    // lock error. That needs a run whose transaction still holds the lock; OracleLocking, where no
    // one transaction does, names no refusal.
    runs.writeFirst = {"update customer set credit = credit + 1"};
    runs.writeRefused = "1222";
    runs.statements = 4;
    // One statement enables all constraints of a table here, so the progress counts tables; the
    // products with a statement for each constraint count constraints.
    runs.progressEnd = "enabling constraints: 4 of 4 tables";
    runs.lostErr = {"the commit failed: Connection not open; the 2 statements committed before were kept"};
    // The loss falls on the commit for orders, the third statement, so 2 statements are kept. The
    // number is two above the statement's place, as in InformixLocking, where 4 goes with the
    // second constraint. It must change along with lostKept and the count in lostErr.
    runs.lostCommit = 5;
    runs.lostKept = 2;
    // ck_credit is missing because customer's statement was committed before the loss. The names
    // stand in the order disabledQuery returns them, not in that of the tables.
    runs.lostDisabled = {"fk_invoice_order", "fk_order_cust"};
    return runs;
}

// The same three tables as for SQL Server, but with one statement for each constraint and no
// m_dummy. The counts are therefore one lower: 3 statements, of which 1 is kept when the
// connection is lost.
LockRuns InformixLocking()
{
    LockRuns runs;
    runs.schema = {
        "create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
        "ck_credit)",
        "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
        "fk_order_cust)",
        "create table invoice (id integer primary key, order_id integer references orders(id) constraint "
        "fk_invoice_order)",
        "insert into customer values (1, 10)",
        "set constraints ck_credit, fk_order_cust, fk_invoice_order disabled"};
    // The condition is "not enabled" rather than "disabled", so a constraint in filtering mode
    // would be listed too.
    runs.disabledQuery = "select name from sysobjstate where objtype = 'C' and state <> 'E' order by 1";
    runs.first = "ck_credit";
    runs.held = "fk_order_cust";
    runs.last = "fk_invoice_order";
    // The second session takes the table lock outright and writes nothing, so the held table keeps
    // its contents.
    runs.holdMiddle = {"lock table orders in exclusive mode"};
    runs.holdLast = {"lock table invoice in exclusive mode"};
    // The statement "set constraints fk_order_cust enabled" names no table, so the constraint's
    // name is what identifies it.
    runs.heldPattern = "fk_order_cust";
    runs.lastPattern = "fk_invoice_order";
    runs.lockError = "\t-244\t";
    // Informix takes the wait in seconds, so 1 goes into the statement unchanged, while 0 has a
    // form of its own, NOT WAIT.
    runs.timeouts = {{{}, "", 0},
                     {{"--lock-timeout=1"}, "SET LOCK MODE TO WAIT 1", 1},
                     {{"--lock-timeout=0"}, "SET LOCK MODE TO NOT WAIT", 0}};
    // ck_credit is enabled, fk_order_cust is cancelled while it waits for orders and
    // fk_invoice_order is not sent: 1 + 0 + 1 + 1 = 3, of which 2 were sent.
    runs.interrupted = "after 2 of 3 statements (1 enabled, 0 failed, 1 cancelled, 1 not sent); the "
                       "constraints enabled were kept\n";
    runs.neverSent = "fk_invoice_order";
    runs.writeFirst = {"update customer set credit = credit + 1"};
    runs.writeRefused = "-244";
    runs.statements = 3;
    runs.progressEnd = "enabling constraints: 3 of 3 constraints";
    // With a count of one the message turns to the singular, "statement" and "was";
    // SqlServerLocking covers the plural.
    runs.lostErr = {"the commit failed: Connection not open; the 1 statement committed before was kept"};
    // The fourth commit belongs to fk_order_cust, the second constraint, so only ck_credit's
    // statement is kept and the other two names stay in lostDisabled.
    runs.lostCommit = 4;
    runs.lostKept = 1;
    runs.lostDisabled = {"fk_invoice_order", "fk_order_cust"};
    return runs;
}

#ifdef WQ_OCI_DIR
// Two tables: the held table's constraint comes last, as a failure ends the run. The constraint
// statements commit by themselves: no one transaction keeps their locks.
LockRuns OracleLocking()
{
    LockRuns runs;
    runs.schema = {
        "create table customer (id number(10) constraint pk_customer primary key, credit number(10) "
        "constraint ck_credit check (credit >= 0))",
        "create table orders (id number(10) constraint pk_orders primary key, cust_id number(10) constraint "
        "fk_order_cust references customer(id))",
        "alter table customer disable constraint ck_credit",
        "alter table orders disable constraint fk_order_cust"};
    // Oracle stores unquoted names in upper case. lower() brings them back to the spelling used in
    // first, held and lostDisabled; the disabledQuery of OracleSource does without it and expects
    // upper case.
    runs.disabledQuery =
        "select lower(constraint_name) from user_constraints where status = 'DISABLED' order by 1";
    runs.first = "ck_credit";
    runs.held = "fk_order_cust";
    // With two constraints the held one is also the last, so holdLast and lastPattern are taken
    // over from the middle ones and must be assigned after them.
    runs.last = "fk_order_cust";
    runs.holdMiddle = {"lock table orders in exclusive mode"};
    runs.holdLast = runs.holdMiddle;
    // The table name is in upper case because the tool writes it as the catalogue returns it.
    runs.heldPattern = "alter table ORDERS";
    runs.lastPattern = runs.heldPattern;
    // The report carries the bare number of the product's error, so ORA-00054 appears as 54
    // between tabs.
    runs.lockError = "\t54\t";
    runs.timeouts = {{{}, "", 0}, {{"--lock-timeout=1"}, "ALTER SESSION SET DDL_LOCK_TIMEOUT = 1", 1}};
    // ck_credit is enabled and fk_order_cust cancelled, which uses up both statements. Nothing is
    // left unsent, and so neverSent is not set for this product.
    runs.interrupted = "after 2 of 2 statements (1 enabled, 0 failed, 1 cancelled, 0 not sent); the "
                       "constraints enabled were kept\n";
    runs.writeFirst = {"update customer set credit = credit + 1"};
    runs.oneTransaction = false;
    runs.statements = 2;
    // Enabling stops at the first failure: the line counts no plan.
    runs.progressEnd = "enabling constraints: 2 constraints";
    runs.lostErr = {
        "the commit failed; the constraint statements commit by themselves, those that succeeded were kept"};
    // ck_credit's statement had committed by itself before the loss, so it stays enabled whatever
    // becomes of the tool's commit. For the same reason no lostCommit is given.
    runs.lostKept = 1;
    runs.lostDisabled = {"fk_order_cust"};
    return runs;
}
#endif

// Foreign keys from orders to customer and from line to orders, their triggers switched off on all
// three tables; fk_line_orders comes first, fk_orders_customer then needs customer, which a second
// session holds.
LockRuns PostgresqlLocking()
{
    LockRuns runs;
    // Customer 1 and order 10 are there so that the later write to line, (1, 10), refers to an
    // existing order and can fail only because of a lock.
    runs.schema = {"CREATE TABLE customer (id int PRIMARY KEY)",
                   "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer "
                   "REFERENCES customer(id))",
                   "CREATE TABLE line (id int, order_id int CONSTRAINT fk_line_orders REFERENCES orders(id))",
                   "INSERT INTO customer VALUES (1)", "INSERT INTO orders VALUES (10, 1)"};
    // DISABLE TRIGGER ALL covers the internal triggers that enforce foreign keys, and PostgreSQL
    // lets only a superuser switch those. The statements are therefore kept apart from the schema.
    runs.superuserSchema = {"ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE line DISABLE TRIGGER ALL",
                            "ALTER TABLE customer DISABLE TRIGGER ALL"};
    runs.disabledQuery = pgtest::kDisabledKeyTriggers;
    runs.first = "fk_line_orders";
    runs.held = "fk_orders_customer";
    runs.last = "fk_orders_customer";
    // A foreign key has triggers on both of its tables, so enabling fk_orders_customer has to
    // alter customer as well as orders. ACCESS EXCLUSIVE conflicts with every other lock mode;
    // fk_line_orders does not touch customer and gets through.
    runs.holdMiddle = {"LOCK TABLE customer IN ACCESS EXCLUSIVE MODE"};
    runs.holdLast = runs.holdMiddle;
    // The statement itself names just triggers, not the constraint. The pattern therefore matches
    // the constraint's column in the report, bounded by its tabs.
    runs.heldPattern = "\tfk_orders_customer\t";
    runs.lastPattern = runs.heldPattern;
    // The lock failure is recognised by the server's message here, not by a number between tabs as
    // with the other products.
    runs.lockError = "canceling statement due to lock timeout";
    runs.timeouts = {{{}, "", 2}, {{"--lock-timeout=1"}, "", 1}, {{"--lock-timeout=0"}, "", 0}};
    runs.interrupted = "after 2 of 2 statements (1 enabled, 0 failed, 1 cancelled, 0 not sent); the "
                       "constraints enabled were kept\n";
    // The row goes into line, whose key was enabled first and whose table the run has therefore
    // altered.
    runs.writeFirst = {"INSERT INTO line VALUES (1, 10)"};
    runs.cancelWithin = 3;
    runs.writeRefused = "lock timeout";
    runs.writeWaits = 1.5;
    runs.statements = 2;
    runs.progressEnd = "enabling constraints: 2 of 2 constraints";
    runs.lostErr = {"the connection was lost: ", "the 1 statement committed before was kept"};
    runs.lostKept = 1;
    // Only fk_orders_customer is left off: the statement of fk_line_orders was committed before
    // the connection went, which is the 1 counted in lostKept.
    runs.lostDisabled = {"fk_orders_customer"};
    return runs;
}

// The sweeps' schemas: customer and orders, a check and a foreign key disabled.
FaultSweep SqlServerSweep()
{
    // The first query names the constraints in whatever state they are, the second only those
    // still disabled, so the sweep can tell a constraint that is gone from one not enabled. The
    // tables hold no rows, so no failure comes from the data.
    return StandinSweep(
        {"create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
         "create table orders (id int primary key, cust_id int constraint fk_order_cust references "
         "customer(id))",
         "ALTER TABLE customer NOCHECK CONSTRAINT ALL", "ALTER TABLE orders NOCHECK CONSTRAINT ALL"},
        "select name from sys.foreign_keys union all select name from sys.check_constraints",
        "select name from sys.foreign_keys where is_disabled = 1 union all "
        "select name from sys.check_constraints where is_disabled = 1",
        1205,
        "Transaction (Process ID 53) was deadlocked on lock resources with another process and has been "
        "chosen as the deadlock victim. Rerun the transaction.",
        18456, "Login failed for user 'u'.");
}

// The queries read sysobjstate, which covers primary keys as well; those were not disabled and so
// appear in the first result only.
FaultSweep InformixSweep()
{
    return StandinSweep(
        {"create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
         "ck_credit)",
         "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
         "fk_order_cust)",
         "set constraints ck_credit, fk_order_cust disabled"},
        "select name from sysobjstate where objtype = 'C'",
        "select name from sysobjstate where objtype = 'C' and state <> 'E'", -243,
        "Could not position within a table (informix.orders).", -908,
        "Attempt to connect to database server (ol_informix) failed.");
}

#ifdef WQ_OCI_DIR
// The constraints query also returns the two primary keys, which stay enabled throughout and do
// not appear in the second query. The native numbers are those of the ORA- codes in the texts,
// without the leading zeros.
FaultSweep OracleSweep()
{
    return StandinSweep(
        {"CREATE TABLE customer (id NUMBER(10) CONSTRAINT pk_customer PRIMARY KEY, credit NUMBER(10) "
         "CONSTRAINT ck_credit CHECK (credit >= 0))",
         "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT "
         "fk_order_cust REFERENCES customer(id))",
         "ALTER TABLE customer DISABLE CONSTRAINT ck_credit",
         "ALTER TABLE orders DISABLE CONSTRAINT fk_order_cust"},
        "SELECT constraint_name FROM user_constraints",
        "SELECT constraint_name FROM user_constraints WHERE status <> 'ENABLED'", 60,
        "ORA-00060: deadlock detected while waiting for resource", 12541, "ORA-12541: TNS:no listener");
}
#endif
} // namespace

// The order of the assignments matters. The lost transaction and the failing commit copy the
// schema and the disabled names, so they come after these; lost.commit comes after
// StandinLostTransaction, which replaces the whole of lost.
ToolSource SqlServerSource()
{
    ToolSource source = StandinOdbcSource("StandinSqlServer", "sqlserver");
    // The view is there to be left out: the catalogue statement asks for base tables, and
    // big_orders has no line in the plan. The constraints are switched off last, table by table.
    source.schema = {
        "create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
        "create table orders (id int primary key, cust_id int constraint fk_order_cust references "
        "customer(id))",
        "create table invoice (id int primary key, order_id int constraint fk_invoice_order references "
        "orders(id))",
        "create view big_orders as select id from orders",
        "ALTER TABLE customer NOCHECK CONSTRAINT ALL",
        "ALTER TABLE orders NOCHECK CONSTRAINT ALL",
        "ALTER TABLE invoice NOCHECK CONSTRAINT ALL"};
    source.disabledQuery = "select name from sys.foreign_keys where is_disabled = 1 union all "
                           "select name from sys.check_constraints where is_disabled = 1 order by 1";
    // The names are sorted as the query's order by returns them, which puts invoice's key before
    // the one of orders although orders is created first.
    source.disabledBefore = {"ck_credit", "fk_invoice_order", "fk_order_cust"};
    source.lastStatement = "ALTER TABLE [dbo].[invoice] CHECK CONSTRAINT ALL";
    source.sessionEnd = CommittedByUnit();
    // After the commit, the foreign keys and the check constraints left disabled.
    source.catalogueReads = 3;
    // The fields are state, table, constraint and statement, separated by tabs. The constraint
    // stays blank because the statement covers all of the table's. m_dummy counts as the first of
    // the four, although the schema creates three tables.
    source.planned = {"planned\tm_dummy\t\tALTER TABLE [dbo].[m_dummy] CHECK CONSTRAINT ALL",
                      "planned\tcustomer\t\tALTER TABLE [dbo].[customer] CHECK CONSTRAINT ALL",
                      "planned\torders\t\tALTER TABLE [dbo].[orders] CHECK CONSTRAINT ALL",
                      "planned\tinvoice\t\tALTER TABLE [dbo].[invoice] CHECK CONSTRAINT ALL"};
    // The product checks no rows unless asked (--validate): a statement fails on cue, with a text
    // holding a line break and a tab, which the lines escape.
    source.failing.faults = {
        {"statement", "ALTER TABLE [dbo].[orders]", 1222, "Lock request time out\nperiod\texceeded.", 3}};
    // The failure on orders does not end the run: invoice still follows, which gives 3 enabled + 1
    // failed = 4 statements. The line break and the tab of the message appear as the two
    // characters \n and \t, so that a report line stays one line with its fields intact.
    source.failing.lines = {
        "enabled\tm_dummy\t\tALTER TABLE [dbo].[m_dummy] CHECK CONSTRAINT ALL",
        "enabled\tcustomer\t\tALTER TABLE [dbo].[customer] CHECK CONSTRAINT ALL",
        "failed\torders\t\tALTER TABLE [dbo].[orders] CHECK CONSTRAINT ALL\t1222\tLock request time "
        "out\\nperiod\\texceeded.(Error: 1222)",
        "enabled\tinvoice\t\tALTER TABLE [dbo].[invoice] CHECK CONSTRAINT ALL",
        "disabled\torders\tfk_order_cust",
        "totals\tstatements=4\tenabled=3\tfailed=1\tskipped=0\tdisabled=1"};
    source.failing.disabled = {"fk_order_cust"};
    // --validate leaves the constraints it enables trusted.
    source.validating.breakIt = {"insert into customer values (1, 5)", "insert into orders values (10, 99)"};
    // In WITH CHECK CHECK the first part asks for the existing rows to be checked and the second
    // CHECK enables the constraint. Order 10 refers to customer 99, who does not exist, so orders
    // fails with 547, while customer's credit of 5 passes.
    source.validating.lines = {
        "enabled\tm_dummy\t\tALTER TABLE [dbo].[m_dummy] WITH CHECK CHECK CONSTRAINT ALL",
        "enabled\tcustomer\t\tALTER TABLE [dbo].[customer] WITH CHECK CHECK CONSTRAINT ALL",
        "failed\torders\t\tALTER TABLE [dbo].[orders] WITH CHECK CHECK CONSTRAINT ALL\t547\t*",
        "enabled\tinvoice\t\tALTER TABLE [dbo].[invoice] WITH CHECK CHECK CONSTRAINT ALL",
        "disabled\torders\tfk_order_cust",
        "totals\tstatements=4\tenabled=3\tfailed=1\tskipped=0\tdisabled=1"};
    source.validating.disabled = {"fk_order_cust"};
    // is_not_trusted = 0 is SQL Server's mark that the existing rows were checked, which enabling
    // alone does not set. fk_order_cust is absent because its check failed and it stayed disabled.
    source.validating.readings = {
        {"select name from sys.foreign_keys where is_disabled = 0 and is_not_trusted = 0 union all "
         "select name from sys.check_constraints where is_disabled = 0 and is_not_trusted = 0 order by 1",
         {"ck_credit", "fk_invoice_order"}}};
    // With --single-transaction there is one commit for all statements. When it fails the run
    // leaves everything as before, so the names expected are disabledBefore itself, and the
    // session ends with a rollback after that single commit.
    source.commit = {{"commit", "", 3902, "The COMMIT TRANSACTION request has no corresponding BEGIN.", 1000},
                     {"--single-transaction"},
                     "enableconstraints: the commit failed: The COMMIT TRANSACTION request has no "
                     "corresponding BEGIN.; nothing of this run was kept\n",
                     true,
                     source.disabledBefore,
                     {"commit", "rollback", "disconnect"}};
    source.catalogueFault = {"statement", "INFORMATION_SCHEMA.TABLES", 208,
                             "Invalid object name 'INFORMATION_SCHEMA.TABLES'."};
    // The doubled spaces and the one at the end are part of the statement's text and must survive
    // any reformatting here.
    source.catalogueRead =
        "SELECT table_schema, table_name FROM INFORMATION_SCHEMA.TABLES WHERE  table_type = "
        "'BASE TABLE'  AND  table_schema != 'INFORMATION_SCHEMA'  AND  table_name != "
        "'dtproperties' ";
    source.locking = SqlServerLocking();
    // All constraint statements of this product begin with these words, so the first one the tool
    // sends meets the loss.
    source.lost = StandinLostTransaction(source, "ALTER TABLE ");
    source.noPassword = NoPasswordLines(true, "Login failed for user 'u'.");
    // One commit a table: m_dummy's and customer's are kept, orders' fails.
    source.lost.commit = {
        5,
        3998,
        "Uncommittable transaction is detected at the end of the batch.",
        "[orders]",
        "[invoice]",
        "enableconstraints: the commit failed: Uncommittable transaction is detected at the "
        "end of the batch.; the 2 statements committed before were kept, and no statement "
        "was sent after it\n",
        2,
        {"fk_invoice_order", "fk_order_cust"}};
    source.sweep = SqlServerSweep();
    return source;
}

// The plan has one statement for each constraint, and the product checks the rows by itself. That
// is why the failing run works with a bad row here, where SqlServerSource needs a fault on cue.
ToolSource InformixSource()
{
    ToolSource source = StandinOdbcSource("StandinInformix", "informix");
    // The rows go in while the constraints are still enabled and satisfy all three, so a run on
    // the untouched schema succeeds. nn_qty is a named not null constraint, which Informix can
    // disable like any other.
    source.schema = {
        "create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
        "ck_credit)",
        "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
        "fk_order_cust, qty integer not null constraint nn_qty)",
        "insert into customer values (1, 10)", "insert into orders values (10, 1, 5)",
        "set constraints ck_credit, fk_order_cust, nn_qty disabled"};
    source.disabledQuery = "select name from sysobjstate where objtype = 'C' and state <> 'E' order by 1";
    source.disabledBefore = {"ck_credit", "fk_order_cust", "nn_qty"};
    source.lastStatement = "set constraints nn_qty enabled";
    source.sessionEnd = CommittedByUnit();
    source.planned = {"planned\tcustomer\tck_credit\tset constraints ck_credit enabled",
                      "planned\torders\tfk_order_cust\tset constraints fk_order_cust enabled",
                      "planned\torders\tnn_qty\tset constraints nn_qty enabled"};
    // The product checks the rows of a constraint it enables; every other entry still runs.
    source.failing.breakIt = {"insert into orders values (11, 99, 1)"};
    // Order 11 refers to customer 99, who does not exist, so only the foreign key fails; its
    // quantity of 1 satisfies nn_qty. That gives 2 enabled + 1 failed = 3 statements, with one
    // constraint left disabled.
    source.failing.lines = {
        "enabled\tcustomer\tck_credit\tset constraints ck_credit enabled",
        "failed\torders\tfk_order_cust\tset constraints fk_order_cust enabled\t-971\tIntegrity violations "
        "detected.(Error: -971)",
        "enabled\torders\tnn_qty\tset constraints nn_qty enabled", "disabled\torders\tfk_order_cust",
        "totals\tstatements=3\tenabled=2\tfailed=1\tskipped=0\tdisabled=1"};
    source.failing.disabled = {"fk_order_cust"};
    // Removes the row that breakIt added, the only one against the key, so that the key can be
    // enabled afterwards.
    source.failing.repair = {"delete from orders where id = 11"};
    // The rows are checked with or without --validate, so both runs expect the same. The copy must
    // follow the last assignment to failing, or later changes to it would be lost here.
    source.validating = source.failing;
    source.commit = {
        {"commit", "", -255, "Not in transaction.", 1000},
        {"--single-transaction"},
        "enableconstraints: the commit failed: Not in transaction.; nothing of this run was kept\n",
        true,
        source.disabledBefore,
        {"commit", "rollback", "disconnect"}};
    source.catalogueFault = {"statement", "SELECT constrname,constrtype", -206,
                             "The specified table (sysconstraints) is not in the database."};
    // The states D and F are disabled and filtering, the counterpart of "not E" in disabledQuery.
    // Not null constraints, type N, are asked for too, which brings nn_qty into the plan.
    source.catalogueRead =
        "SELECT constrname, constrtype FROM sysconstraints c, sysobjstate os WHERE c.constrname = "
        "os.name AND c.tabid = os.tabid AND os.objtype = 'C' AND c.constrtype in "
        "('C', 'N', 'P', 'R', 'U') AND os.state in ('D', 'F')";
    source.locking = InformixLocking();
    // Here the common beginning is "set constraints ", so the statement of ck_credit, the first in
    // the plan, meets the loss.
    source.lost = StandinLostTransaction(source, "set constraints ");
    source.noPassword =
        NoPasswordLines(true, "Incorrect password or user u is not known on the database server.");
    // One commit a constraint: ck_credit's is kept, fk_order_cust's fails.
    source.lost.commit = {4,
                          -458,
                          "Long transaction aborted.",
                          "fk_order_cust",
                          "nn_qty",
                          "enableconstraints: the commit failed: Long transaction aborted.; the 1 statement "
                          "committed before was kept, and no statement was sent after it\n",
                          1,
                          {"fk_order_cust", "nn_qty"}};
    source.sweep = InformixSweep();
    return source;
}

#ifdef WQ_OCI_DIR
// Through the call interface, no dbtype:, the database file the host of the log-on.
ToolSource OracleSource()
{
    // Built from an empty source and not through StandinOdbcSource. dsn and dbtype stay unset,
    // which makes LogOnArguments hand over the database as dsn: and leave out db: and dbtype:.
    ToolSource source;
    source.label = "StandinOracle";
    source.standinProduct = "oracle";
    source.connectLine = "Connecting to Oracle host %db% as user %user% ... connected\n";
    source.journal = true;
    source.faults = true;
    source.schema = {
        "CREATE TABLE customers (id NUMBER(10) CONSTRAINT pk_customers PRIMARY KEY, age NUMBER(3) "
        "CONSTRAINT ck_age CHECK (age > 0))",
        "CREATE TABLE orders (id NUMBER(10) CONSTRAINT pk_orders PRIMARY KEY, cust_id NUMBER(10) CONSTRAINT "
        "fk_customer REFERENCES customers(id))",
        "INSERT INTO customers (id, age) VALUES (1, 30)",
        "INSERT INTO orders (id, cust_id) VALUES (10, 1)",
        "ALTER TABLE orders DISABLE CONSTRAINT fk_customer",
        "ALTER TABLE customers DISABLE CONSTRAINT ck_age"};
    source.disabledQuery =
        "select constraint_name from user_constraints where status = 'DISABLED' order by 1";
    // The schema writes its names in lower case without quotes, so the catalogue holds them in
    // upper case; the expected names and report lines follow the catalogue.
    source.disabledBefore = {"CK_AGE", "FK_CUSTOMER"};
    source.lastStatement = "alter table ORDERS enable constraint FK_CUSTOMER";
    // The log-off commits on the product.
    source.sessionEnd = {"commit", "rollback", "commit", "disconnect"};
    // The catalogue statement sorts by constraint type, and C for checks comes before R for
    // foreign keys. CK_AGE is thus planned first, and this order decides which constraint is
    // skipped when the first one fails.
    source.planned = {"planned\tCUSTOMERS\tCK_AGE\talter table CUSTOMERS enable constraint CK_AGE",
                      "planned\tORDERS\tFK_CUSTOMER\talter table ORDERS enable constraint FK_CUSTOMER"};
    // Listing the plan must change nothing: both constraints are still disabled afterwards and the
    // primary keys are enabled as before.
    source.afterList = {
        {"select constraint_name || '|' || status from user_constraints order by 1",
         {"CK_AGE|DISABLED", "FK_CUSTOMER|DISABLED", "PK_CUSTOMERS|ENABLED", "PK_ORDERS|ENABLED"}}};
    // The product checks the rows; enabling stops at the first failure.
    source.failing.breakIt = {"INSERT INTO customers (id, age) VALUES (2, -1)"};
    // The age of -1 breaks CK_AGE, the first in the plan, so the foreign key is skipped and not
    // tried, although its rows are in order. The totals are 0 enabled + 1 failed + 1 skipped = 2
    // statements, and both constraints stay disabled.
    source.failing.lines = {
        "failed\tCUSTOMERS\tCK_AGE\talter table CUSTOMERS enable constraint CK_AGE\t2293\tORA-02293*",
        "skipped\tORDERS\tFK_CUSTOMER\talter table ORDERS enable constraint FK_CUSTOMER\tnot tried: enabling "
        "stops at the first failure",
        "disabled\tCUSTOMERS\tCK_AGE", "disabled\tORDERS\tFK_CUSTOMER",
        "totals\tstatements=2\tenabled=0\tfailed=1\tskipped=1\tdisabled=2"};
    source.failing.stoppedAt = "ORA-02293";
    source.failing.disabled = {"CK_AGE", "FK_CUSTOMER"};
    source.failing.repair = {"DELETE FROM customers WHERE id = 2"};
    // As with Informix, the product checks the rows whether or not it is asked to, so the
    // completed failing run serves for --validate as well.
    source.validating = source.failing;
    // The constraint statements commit by themselves; the log-off commits too, and fails the same way
    // after the report.
    source.commit = {{"commit", "", 1013, "ORA-01013: user requested cancel of current operation", 1000},
                     {},
                     "enableconstraints: the commit failed; the constraint statements commit by themselves, "
                     "those that succeeded were kept\n",
                     false,
                     {},
                     {}};
    source.catalogueFault = {"statement", "constraint_name,table_name,status", 942,
                             "ORA-00942: table or view does not exist"};
    source.catalogueRead =
        "SELECT constraint_name, table_name, status FROM user_constraints WHERE constraint_type "
        "in ('C', 'U', 'P', 'R')  ORDER BY  constraint_type ";
    source.locking = OracleLocking();
    source.sweep = OracleSweep();
    // This text takes the place of a lost run: schema and lostAt are left unset, and the reason is
    // given instead.
    source.lost.cannot =
        "the constraint statements commit by themselves: a run has no one transaction to lose";
    source.silentError = "ORA-01013";
    source.noPassword = NoPasswordLines(false, "ORA-01017: invalid username/password; logon denied");
    source.noClientLibrary = {
        "", "the client library libociw32.so could not be loaded: libociw32.so: cannot open "
            "shared object file: No such file or directory; LD_LIBRARY_PATH is %dir%"};
    return source;
}
#endif

namespace
{
// The statements that switch the internal triggers of a foreign key on orders back on: those of the
// key from line ("a") and of its own key ("c"), the numbers the server's.
const char* const kOrdersTriggersA =
    "ALTER TABLE public.orders ENABLE TRIGGER \"RI_ConstraintTrigger_a_#\", ENABLE TRIGGER "
    "\"RI_ConstraintTrigger_a_#\"";
// PostgresqlSource disables triggers on orders only. fk_line_orders is therefore off just at the
// end it refers to, the "a" triggers, and fk_orders_customer just at its own end, the "c" ones.
// Neither statement has to touch line or customer.
const char* const kOrdersTriggersC =
    "ALTER TABLE public.orders ENABLE TRIGGER \"RI_ConstraintTrigger_c_#\", ENABLE TRIGGER "
    "\"RI_ConstraintTrigger_c_#\"";
// A constraint added NOT VALID is already enforced for new rows. What is missing is the check of
// the rows that were there before, which VALIDATE CONSTRAINT makes up for.
const char* const kValidateQty = "ALTER TABLE public.orders VALIDATE CONSTRAINT ck_orders_qty";

// On the server, a constraint the rows break fails alone; there are no failures on cue.
void AddPostgresqlFailures(ToolSource& prmSource)
{
    FailingRun& failing = prmSource.failing;
    // Customer 1 has the code ANN and breaks this constraint from the start. NOT VALID lets it be
    // added all the same, so the violation surfaces only when the tool validates it.
    failing.breakItAsSuperuser = {
        "ALTER TABLE customer ADD CONSTRAINT ck_code CHECK (code <> 'ANN') NOT VALID"};
    // ck_code adds a fourth statement to the three of the plan, and only that one fails: 3 enabled
    // + 1 failed = 4. 23514 is the SQLSTATE of a check violation.
    failing.lines = {
        std::string("enabled\tline\tfk_line_orders\t") + kOrdersTriggersA,
        std::string("enabled\torders\tfk_orders_customer\t") + kOrdersTriggersC,
        "failed\tcustomer\tck_code\tALTER TABLE public.customer VALIDATE CONSTRAINT ck_code\t23514\t"
        "ERROR: check constraint \"ck_code\" of relation \"customer\" is violated*",
        std::string("enabled\torders\tck_orders_qty\t") + kValidateQty,
        "disabled\tcustomer\tck_code",
        "totals\tstatements=4\tenabled=3\tfailed=1\tskipped=0\tdisabled=1"};
    // ck_orders_qty is no longer listed: it was validated although ck_code had failed just before
    // it.
    failing.readings = {{kUnvalidated, {"ck_code"}}};
    failing.repair = {"UPDATE customer SET code = 'BOB'"};
    // Both tables of fk_line_orders had their triggers off while a line of an order that does not
    // exist was written: the key stays off on both, as it was, and the other is on.
    FailingRun& validating = prmSource.validating;
    // The triggers on line have to go first: with them on, the server would refuse a line for
    // order 77, which does not exist.
    validating.breakItAsSuperuser = {"ALTER TABLE line DISABLE TRIGGER ALL",
                                     "INSERT INTO line VALUES (1, 77)"};
    // convalidated is set to false first because VALIDATE CONSTRAINT does not check a key that is
    // already marked valid. The statements of one key succeed or fail together, so the 23503 at
    // the end also undoes the triggers enabled before it. The ck_code of the failing run plays no
    // part: 2 enabled + 1 failed = 3.
    validating.lines = {
        "failed\tline\tfk_line_orders\tALTER TABLE public.line ENABLE TRIGGER \"RI_ConstraintTrigger_c_#\", "
        "ENABLE TRIGGER \"RI_ConstraintTrigger_c_#\"; " +
            std::string(kOrdersTriggersA) +
            "; UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#); ALTER TABLE "
            "public.line VALIDATE CONSTRAINT fk_line_orders\t23503\tERROR: insert or update on table "
            "\"line\" violates foreign key constraint*",
        "enabled\torders\tfk_orders_customer\t" + std::string(kOrdersTriggersC) +
            "; UPDATE pg_catalog.pg_constraint SET convalidated = false WHERE oid IN (#); ALTER TABLE "
            "public.orders VALIDATE CONSTRAINT fk_orders_customer",
        std::string("enabled\torders\tck_orders_qty\t") + kValidateQty, "disabled\tline\tfk_line_orders",
        "totals\tstatements=3\tenabled=2\tfailed=1\tskipped=0\tdisabled=1"};
    validating.disabled = {"fk_line_orders"};
    // PostgreSQL marks a disabled trigger D and one that fires normally O. The count of 1 shows
    // that the offending line is reported and left in the table, not deleted.
    validating.readings = {{pgtest::KEY_TRIGGER_STATES, {"fk_line_orders D", "fk_orders_customer O"}},
                           {"SELECT count(*) FROM line WHERE order_id = 77", {"1"}}};
}

// A small HR schema, its foreign keys' triggers switched off by a superuser: departments and
// employees refer to each other (an employee's manager is an employee), and a job history with a
// composite key refers to both. Another session holds job_history, which the run reaches after the
// keys of the other tables.
LostTransaction PostgresqlLostTransaction()
{
    LostTransaction lost;
    // The two tables refer to each other, so departments is created without its key, which is
    // added once employees exists. The rows go the same way: department 40 without a manager, then
    // employee 101 in it, then the manager.
    lost.schema = {
        "CREATE TABLE departments (department_id int PRIMARY KEY, department_name varchar(30) NOT NULL, "
        "manager_id int)",
        "CREATE TABLE employees (employee_id int PRIMARY KEY, last_name varchar(25) NOT NULL, email "
        "varchar(25) CONSTRAINT emp_email_uk UNIQUE, salary numeric(8,2) CONSTRAINT emp_salary_min CHECK "
        "(salary > 0), manager_id int CONSTRAINT emp_manager_fk REFERENCES employees, department_id int "
        "CONSTRAINT emp_dept_fk REFERENCES departments)",
        "ALTER TABLE departments ADD CONSTRAINT dept_mgr_fk FOREIGN KEY (manager_id) REFERENCES employees",
        "CREATE TABLE job_history (employee_id int, start_date date, end_date date NOT NULL, department_id "
        "int CONSTRAINT jhist_dept_fk REFERENCES departments, PRIMARY KEY (employee_id, start_date), "
        "CONSTRAINT jhist_emp_fk FOREIGN KEY (employee_id) REFERENCES employees, CONSTRAINT "
        "jhist_date_interval CHECK (end_date > start_date))",
        "INSERT INTO departments VALUES (40, 'Human Resources', NULL)",
        "INSERT INTO employees VALUES (101, 'Kochhar', 'NKOCHHAR', 12000, NULL, 40)",
        "UPDATE departments SET manager_id = 101"};
    lost.superuserSchema = {"ALTER TABLE departments DISABLE TRIGGER ALL",
                            "ALTER TABLE employees DISABLE TRIGGER ALL",
                            "ALTER TABLE job_history DISABLE TRIGGER ALL"};
    lost.disabledQuery = pgtest::kDisabledKeyTriggers;
    // These are all five foreign keys, sorted by name. The unique and check constraints are
    // missing because no trigger enforces them, and switching triggers off leaves them in force.
    lost.disabledBefore = {"dept_mgr_fk", "emp_dept_fk", "emp_manager_fk", "jhist_dept_fk", "jhist_emp_fk"};
    lost.hold = {"LOCK TABLE job_history IN ACCESS EXCLUSIVE MODE"};
    lost.lostError = "enableconstraints: the connection was lost: ";
    // This key belongs to job_history, the table held by the other session, so the run cannot have
    // enabled it when the connection goes.
    lost.keptOff = "jhist_emp_fk";
    lost.nothingEnabled = false;
    // Statements for the keys of departments and employees go out before the run reaches the held
    // table, so the loss comes after some work has been sent.
    lost.sentBefore = true;
    return lost;
}

// An order schema: a self-reference, an unnamed key, a composite key, a partitioned table's key, a
// check added NOT VALID; the superuser switches every key's triggers off. An ALTER TABLE fails, or
// the session ends there, with --validate or without.
FaultSweep PostgresqlSweep()
{
    FaultSweep sweep;
    // The rows satisfy every constraint, so a failure in a run comes from the fault and not from
    // the data. The shipment of 2024 falls into the only partition, which covers 2024 but not
    // 2025, as an upper bound is exclusive.
    sweep.schema = {
        "CREATE TABLE customer (id int PRIMARY KEY, name text, credit int CONSTRAINT ck_credit CHECK (credit "
        ">= 0))",
        "CREATE TABLE employee (id int PRIMARY KEY, manager_id int CONSTRAINT fk_employee_manager REFERENCES "
        "employee(id))",
        "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer REFERENCES "
        "customer(id), clerk_id int REFERENCES employee(id))",
        "CREATE TABLE order_line (order_id int, line_no int, qty int, PRIMARY KEY (order_id, line_no), "
        "CONSTRAINT fk_line_orders FOREIGN KEY (order_id) REFERENCES orders(id))",
        "CREATE TABLE shipment (order_id int, line_no int, year int, CONSTRAINT fk_shipment_line FOREIGN KEY "
        "(order_id, line_no) REFERENCES order_line) PARTITION BY RANGE (year)",
        "CREATE TABLE shipment_2024 PARTITION OF shipment FOR VALUES FROM (2024) TO (2025)",
        "INSERT INTO customer VALUES (1, 'Ann', 10)",
        "INSERT INTO employee VALUES (1, NULL), (2, 1)",
        "INSERT INTO orders VALUES (10, 1, 2)",
        "INSERT INTO order_line VALUES (10, 1, 3)",
        "INSERT INTO shipment VALUES (10, 1, 2024)",
        "ALTER TABLE order_line ADD CONSTRAINT ck_line_qty CHECK (qty > 0) NOT VALID"};
    sweep.superuserSchema = {
        "ALTER TABLE customer DISABLE TRIGGER ALL", "ALTER TABLE employee DISABLE TRIGGER ALL",
        "ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE order_line DISABLE TRIGGER ALL",
        "ALTER TABLE shipment DISABLE TRIGGER ALL"};
    sweep.mostEvents = 60;
    sweep.noAllocations = "each of its runs would want a server database of its own: the sweep of every "
                          "allocation stays on the stand-ins";
    // The two loops give four faults: Fail, FailValidating, EndSession and EndSessionValidating.
    for (const bool terminate : {false, true})
    {
        for (const bool validate : {false, true})
        {
            SweepFault fault;
            // The first part is made a std::string because two character pointers cannot be added.
            fault.name = std::string(terminate ? "EndSession" : "Fail") + (validate ? "Validating" : "");
            fault.message = "wq fault at an ALTER TABLE";
            fault.terminate = terminate;
            fault.options = validate ? Texts{"--verbose", "--validate"} : Texts{"--verbose"};
            // The session and its open transaction gone, the commit's status; else one constraint failed.
            fault.statusWhenFired = terminate ? 3 : 0;
            // The two outcomes exclude each other. A failing statement costs one constraint and
            // the others go on; an ended session takes the open transaction with it, so the rest
            // is found as it was before.
            fault.oneFails = !terminate;
            fault.restAsBefore = terminate;
            fault.leastPoints = 5;
            sweep.faults.push_back(fault);
        }
    }
    return sweep;
}
} // namespace

// The private server, the tool run by a superuser: two foreign keys whose internal triggers on
// orders are disabled, a check constraint added NOT VALID, and a disabled user trigger, all owned by
// the ordinary user u.
ToolSource PostgresqlSource()
{
    ToolSource source;
    source.label = "PostgreSQL";
    source.server = true;
    source.dsn = "wq_pg";
    source.dbtype = "postgresql";
    source.connectLine = OdbcConnectLine(source.dsn);
    // The check is added NOT VALID although order 10 satisfies it, so an ordinary run can validate
    // it. trg_audit is disabled after the row is in, as a trigger that a run must leave alone.
    source.schema = {
        "CREATE TABLE customer (id int PRIMARY KEY, code varchar(8))",
        "CREATE TABLE orders (id int PRIMARY KEY, cust_id int CONSTRAINT fk_orders_customer REFERENCES "
        "customer(id), qty int)",
        "CREATE TABLE line (id int, order_id int CONSTRAINT fk_line_orders REFERENCES orders(id))",
        "INSERT INTO customer VALUES (1, 'ANN')",
        "INSERT INTO orders VALUES (10, 1, 3)",
        "ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0) NOT VALID",
        "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'",
        "CREATE TRIGGER trg_audit BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch()",
        "ALTER TABLE orders DISABLE TRIGGER trg_audit"};
    // Only orders is named, so each of the two keys loses the triggers at one end and keeps those
    // on line or customer. The planned statements alter orders alone for that reason.
    source.superuserSchema = {"ALTER TABLE orders DISABLE TRIGGER ALL"};
    source.disabledQuery = pgtest::kDisabledKeyTriggers;
    source.disabledBefore = {"fk_line_orders", "fk_orders_customer"};
    // A user trigger is no constraint: it stays disabled.
    source.afterRun = {
        {kUnvalidated, {}},
        {"SELECT tgname || ' ' || tgenabled::text FROM pg_trigger WHERE NOT tgisinternal", {"trg_audit D"}}};
    source.planned = {std::string("planned\tline\tfk_line_orders\t") + kOrdersTriggersA,
                      std::string("planned\torders\tfk_orders_customer\t") + kOrdersTriggersC,
                      std::string("planned\torders\tck_orders_qty\t") + kValidateQty};
    // After a mere listing the check is still not validated, whereas afterRun expects the same
    // query to return nothing.
    source.afterList = {{kUnvalidated, {"ck_orders_qty"}}};
    AddPostgresqlFailures(source);
    source.locking = PostgresqlLocking();
    source.lost = PostgresqlLostTransaction();
    source.sweep = PostgresqlSweep();
    source.silentError = "timeout expired";
    source.noPassword = NoPasswordLines(true, "password authentication failed for user");
    source.ownDsn = "wq_pg_dsndb";
    source.ownDatabase = "wq_dsndb";
    source.namesake = true;
    // One DROP names all three tables, so the keys between them do not stand in its way. The
    // function goes afterwards because trg_audit on orders depends on it, and IF EXISTS lets both
    // statements run on an empty database.
    source.dropSchema = {"DROP TABLE IF EXISTS line, orders, customer", "DROP FUNCTION IF EXISTS touch()"};
    return source;
}

// Builds the log-on in the tool's own argument form. For PostgreSQL, user u and database d it
// gives user:u, psw: with the password, dsn:wq_pg, db:d and dbtype:postgresql.
Texts LogOnArguments(const ToolSource& prmSource, const std::string& prmDatabase, const std::string& prmUser,
                     const std::string& prmPassword)
{
    Texts arguments{"user:" + prmUser};
    // An empty password leaves the argument out altogether instead of passing a bare "psw:"; this
    // is the case whose warning NoPasswordLines expects.
    if (!prmPassword.empty())
    {
        arguments.push_back("psw:" + prmPassword);
    }
    // Without a data source the database itself takes the place of dsn:, and no db: is given. This
    // is the way of the Oracle source, where it is the host of the log-on.
    if (prmSource.dsn.empty())
    {
        arguments.push_back("dsn:" + prmDatabase);
    }
    else
    {
        arguments.insert(arguments.end(), {"dsn:" + prmSource.dsn, "db:" + prmDatabase});
    }
    if (!prmSource.dbtype.empty())
    {
        arguments.push_back("dbtype:" + prmSource.dbtype);
    }
    return arguments;
}

// Works on a copy, so the caller's environment stays as it is. Without WQ_OCI_DIR the copy is
// returned unchanged.
Environment ClientEnvironment(const Environment& prmEnv)
{
    Environment env = prmEnv;
#ifdef WQ_OCI_DIR
    // The call interface library the Oracle backend loads by its name.
    env.push_back({"LD_LIBRARY_PATH", WQ_OCI_DIR});
#endif
    return env;
}

// Needs a source with a standinProduct. ASSERT_TRUE records a failure and returns from this
// function only, so no database is created for an unknown name but the calling test goes on unless
// it checks. The assertion also requires the function to return void.
void CreateStandin(const ToolSource& prmSource, const std::string& prmPath, bool prmLogged)
{
    // The starting value is a mere placeholder: a failed ParseProduct ends the function before it
    // could be used.
    wqstandin::Product product = wqstandin::Product::SqlServer;
    ASSERT_TRUE(wqstandin::ParseProduct(prmSource.standinProduct, product)) << prmSource.standinProduct;
    wqstandin::CreateDatabase(prmPath, product, prmLogged);
}

// Writes a message file and a configuration naming it for ENU into the directory, which must exist
// because the streams do not create it. The result is the path of the configuration, not of the
// message file.
std::string DamagedMessageConfiguration(const std::string& prmDirectory)
{
    const std::string messageFile = prmDirectory + "/damaged.bin";
    {
        // The block closes the stream, so the bytes are on file before the configuration refers to
        // them. Binary mode keeps them from being converted on the way.
        std::ofstream out(messageFile, std::ios::binary);
        const unsigned char bytes[] = {0, 0, 0, 1, 0, 3, 0x72, 0x31, 0, 0, 0x08, 0, 'a', 'b', 'c'};
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    const std::string configuration = prmDirectory + "/msgfile.ini";
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // configuration is complete when its path is returned.
    std::ofstream(configuration) << "[Language Files]\nENU=" << messageFile
                                 << "\n[Language Fonts]\nENU=Monospace\n";
    return configuration;
}

// Builds the sources afresh at each call, so a caller may change its copies. Oracle takes part
// only in a build with WQ_OCI_DIR, as its functions are compiled only then; PostgreSQL is always
// in the list and always last.
std::vector<ToolSource> ToolSources()
{
    std::vector<ToolSource> sources{SqlServerSource(), InformixSource()};
#ifdef WQ_OCI_DIR
    sources.push_back(OracleSource());
#endif
    sources.push_back(PostgresqlSource());
    return sources;
}
} // namespace tooltest
