// The product sources of the tool's end-to-end suite, each described by what its product does: the
// schema the runs start from, what a fresh connection reads, the statements the tool plans and the
// failures it meets there.
#include "toolsources.h"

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
    return {"commit", "commit", "rollback", "rollback", "disconnect"};
}

std::string OdbcConnectLine(const std::string& prmDsn)
{
    std::string line = kOdbcConnectLine;
    line.replace(line.find("%dsn%"), 5, prmDsn);
    return line;
}

// A stand-in product behind the driver manager, on its data source wq_<product>.
ToolSource StandinOdbcSource(const std::string& prmLabel, const std::string& prmProduct)
{
    ToolSource source;
    source.label = prmLabel;
    source.standinProduct = prmProduct;
    source.dsn = "wq_" + prmProduct;
    source.dbtype = prmProduct;
    source.connectLine = OdbcConnectLine(source.dsn);
    source.journal = true;
    source.faults = true;
    return source;
}

const char* const kUnvalidated = "SELECT conname FROM pg_constraint WHERE NOT convalidated ORDER BY 1";
} // namespace

ToolSource SqlServerSource()
{
    ToolSource source = StandinOdbcSource("StandinSqlServer", "sqlserver");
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
    source.disabledBefore = {"ck_credit", "fk_invoice_order", "fk_order_cust"};
    source.lastStatement = "ALTER TABLE [dbo].[invoice] CHECK CONSTRAINT ALL";
    source.sessionEnd = CommittedByUnit();
    // After the commit, the foreign keys and the check constraints left disabled.
    source.catalogueReads = 3;
    source.planned = {"planned\tm_dummy\t\tALTER TABLE [dbo].[m_dummy] CHECK CONSTRAINT ALL",
                      "planned\tcustomer\t\tALTER TABLE [dbo].[customer] CHECK CONSTRAINT ALL",
                      "planned\torders\t\tALTER TABLE [dbo].[orders] CHECK CONSTRAINT ALL",
                      "planned\tinvoice\t\tALTER TABLE [dbo].[invoice] CHECK CONSTRAINT ALL"};
    return source;
}

ToolSource InformixSource()
{
    ToolSource source = StandinOdbcSource("StandinInformix", "informix");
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
    return source;
}

#ifdef WQ_OCI_DIR
// Through the call interface, no dbtype:, the database file the host of the log-on.
ToolSource OracleSource()
{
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
    source.disabledBefore = {"CK_AGE", "FK_CUSTOMER"};
    source.lastStatement = "alter table ORDERS enable constraint FK_CUSTOMER";
    // The log-off commits on the product.
    source.sessionEnd = {"commit", "rollback", "commit", "disconnect"};
    source.planned = {"planned\tCUSTOMERS\tCK_AGE\talter table CUSTOMERS enable constraint CK_AGE",
                      "planned\tORDERS\tFK_CUSTOMER\talter table ORDERS enable constraint FK_CUSTOMER"};
    source.afterList = {
        {"select constraint_name || '|' || status from user_constraints order by 1",
         {"CK_AGE|DISABLED", "FK_CUSTOMER|DISABLED", "PK_CUSTOMERS|ENABLED", "PK_ORDERS|ENABLED"}}};
    return source;
}
#endif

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
    source.superuserSchema = {"ALTER TABLE orders DISABLE TRIGGER ALL"};
    source.disabledQuery = "SELECT DISTINCT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = "
                           "g.tgconstraint WHERE g.tgisinternal AND g.tgenabled = 'D' ORDER BY 1";
    source.disabledBefore = {"fk_line_orders", "fk_orders_customer"};
    // A user trigger is no constraint: it stays disabled.
    source.afterRun = {
        {kUnvalidated, {}},
        {"SELECT tgname || ' ' || tgenabled::text FROM pg_trigger WHERE NOT tgisinternal", {"trg_audit D"}}};
    source.planned = {"planned\tline\tfk_line_orders\tALTER TABLE public.orders ENABLE TRIGGER "
                      "\"RI_ConstraintTrigger_a_#\", ENABLE TRIGGER \"RI_ConstraintTrigger_a_#\"",
                      "planned\torders\tfk_orders_customer\t*",
                      "planned\torders\tck_orders_qty\tALTER TABLE public.orders VALIDATE CONSTRAINT "
                      "ck_orders_qty"};
    source.afterList = {{kUnvalidated, {"ck_orders_qty"}}};
    return source;
}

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
