// The tool run end to end on schemas shaped like the sample databases each product's users know:
// built in a stand-in, switched off with the product's own statements, given a few rows that break
// their constraints, then the real executable run, and the catalogue read through a fresh session
// after it exited.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "toolprocess.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

#define WQ_REQUIRE_SCHEMA_ODBC()                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (std::getenv("ODBCINI") == nullptr || std::getenv("ODBCSYSINI") == nullptr)                       \
        {                                                                                                    \
            const char* ciP = std::getenv("CI");                                                             \
            if (ciP != nullptr && std::string(ciP) == "true")                                                \
                FAIL() << "no test ODBC configuration under CI";                                             \
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";         \
        }                                                                                                    \
    } while (0)

class ProductSchemaRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All lower case: the tool reads its arguments in lower case.
        static int gblCounter = 0;
        itsDirectory = "/tmp/wqschemas-" + std::to_string(::getpid()) + "-" + std::to_string(++gblCounter);
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    void Create(const std::string& prmProduct, const Texts& prmSetUp)
    {
        itsProduct = prmProduct;
        itsDatabase = itsDirectory + "/" + prmProduct + ".db";
        wqstandin::Product product = wqstandin::Product::SqlServer;
        ASSERT_TRUE(wqstandin::ParseProduct(prmProduct, product));
        wqstandin::CreateDatabase(itsDatabase, product);
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : prmSetUp)
        {
            SCOPED_TRACE(text);
            sessionP->Run(text);
        }
        wqstandin::ClearJournal(itsDatabase);
    }

    tooltest::ToolProcess Run(const Texts& prmOptions)
    {
        Texts arguments{WQ_TOOL_DIR "/enableconstraints", "user:u", "psw:p"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        arguments.insert(arguments.end(),
                         {"dsn:wq_" + itsProduct, "db:" + itsDatabase, "dbtype:" + itsProduct});
        return tooltest::RunToolProgram(arguments, {}, itsDirectory + "/stdout", itsDirectory + "/stderr");
    }

    // One text per row, its cells joined by "|", read by a fresh session.
    Texts Rows(const std::string& prmQuery) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts rows;
        for (const auto& row : sessionP->Run(prmQuery))
        {
            std::string line;
            for (const auto& cell : row)
            {
                line += (line.empty() ? "" : "|") + (cell.IsNull() ? std::string("NULL") : cell.AsText());
            }
            rows.push_back(line);
        }
        return rows;
    }

    // The lines of standard output that report a statement's outcome ("enabled\t...", "failed\t...").
    static Texts OutcomeLines(const std::string& prmOut, const char* prmKind)
    {
        Texts lines;
        std::size_t start = 0;
        while (start < prmOut.size())
        {
            std::size_t end = prmOut.find('\n', start);
            end = end == std::string::npos ? prmOut.size() : end;
            const std::string line = prmOut.substr(start, end - start);
            if (line.rfind(std::string(prmKind) + "\t", 0) == 0)
            {
                lines.push_back(line);
            }
            start = end + 1;
        }
        return lines;
    }

    std::string itsDirectory;
    std::string itsProduct;
    std::string itsDatabase;
};

// A retail schema as Informix users know it from the demonstration database: states, makers, their
// stock (two-column key), customers referring customers, orders and their items (two-column key, a
// two-column foreign key), named and unnamed constraints, checks and NOT NULL.
const Texts kStoresSchema = {
    "create table state (code char(2), sname char(15) not null, primary key (code))",
    "create table manufact (manu_code char(3) primary key constraint pk_manufact, manu_name char(15), "
    "lead_time integer, check (lead_time >= 0) constraint ck_lead_time)",
    "create table stock (stock_num smallint, manu_code char(3) references manufact constraint fk_stock_manu, "
    "unit_price decimal(6,2), primary key (stock_num, manu_code) constraint pk_stock, check (unit_price > "
    "0))",
    "create table customer (customer_num integer, fname char(15), lname char(15) not null constraint "
    "nn_lname, state char(2) references state (code), referred_by integer, primary key (customer_num) "
    "constraint pk_customer, foreign key (referred_by) references customer (customer_num) constraint "
    "fk_cust_referral)",
    "create table orders (order_num integer primary key constraint pk_orders, customer_num integer not null "
    "references customer constraint fk_orders_cust, ship_weight decimal(8,2), check (ship_weight >= 0) "
    "constraint ck_ship_weight)",
    "create table items (item_num smallint, order_num integer references orders constraint fk_items_order, "
    "stock_num smallint, manu_code char(3), quantity smallint, check (quantity >= 1) constraint ck_quantity, "
    "primary key (item_num, order_num) constraint pk_items, foreign key (stock_num, manu_code) references "
    "stock constraint fk_items_stock)",
    "insert into state values ('CA', 'California')", "insert into manufact values ('HRO', 'Hero', 4)",
    "insert into stock values (1, 'HRO', 250.00)",
    "insert into customer values (101, 'Ludwig', 'Pauli', 'CA', NULL)",
    "insert into customer values (102, 'Carole', 'Sadler', 'CA', 101)",
    "insert into orders values (1001, 101, 20.40)", "insert into items values (1, 1001, 1, 'HRO', 1)",
    // The way a DBA switches a table's constraints off: its primary key goes with them.
    "set constraints for items disabled", "set constraints for orders disabled",
    "set constraints for customer disabled", "set constraints for stock disabled",
    "set constraints for manufact disabled", "set constraints for state disabled",
    // Rows that break constraints while they are off: a second stock row of one key, an item of no
    // quantity.
    "insert into stock values (1, 'HRO', 260.00)", "insert into items values (2, 1001, 1, 'HRO', 0)"};

// A trading company as SQL Server users know it from the sample databases: customers and orders in dbo
// (order lines under a two-column key), a sales schema with its own Orders beside dbo's, a human
// resources schema whose employees report to employees; foreign keys across schemas, checks, named and
// unnamed constraints.
const Texts kTradersSchema = {
    "CREATE SCHEMA sales", "CREATE SCHEMA hr AUTHORIZATION dbo",
    "create table dbo.Customers (CustomerID nchar(5) primary key, CompanyName nvarchar(40) not null)",
    "create table dbo.Products (ProductID int primary key, UnitPrice money constraint CK_Products_UnitPrice "
    "check (UnitPrice >= 0))",
    "create table dbo.Orders (OrderID int primary key, CustomerID nchar(5) constraint FK_Orders_Customers "
    "references dbo.Customers(CustomerID), Freight money check (Freight >= 0))",
    "create table [dbo].[Order Details] (OrderID int, ProductID int, Quantity smallint constraint "
    "CK_Quantity check (Quantity > 0), constraint PK_Order_Details primary key (OrderID, ProductID), "
    "constraint FK_Order_Details_Orders foreign key (OrderID) references dbo.Orders(OrderID), foreign key "
    "(ProductID) references Products(ProductID))",
    "create table hr.Department (DepartmentID smallint primary key, Name nvarchar(50) not null)",
    "create table hr.Employee (BusinessEntityID int primary key, ManagerID int constraint "
    "FK_Employee_Manager "
    "references hr.Employee(BusinessEntityID), DepartmentID smallint references hr.Department(DepartmentID), "
    "VacationHours smallint constraint CK_Employee_VacationHours check (VacationHours >= -40))",
    "create table sales.Orders (SalesOrderID int primary key, CustomerID nchar(5) constraint "
    "FK_SalesOrders_Customers references dbo.Customers(CustomerID), SalesPersonID int constraint "
    "FK_SalesOrders_Employee references hr.Employee(BusinessEntityID), SubTotal money constraint "
    "CK_SalesOrders_SubTotal check (SubTotal >= 0))",
    "create table sales.OrderLines (SalesOrderID int, LineNumber int, ProductID int references "
    "dbo.Products(ProductID), primary key (SalesOrderID, LineNumber), constraint FK_OrderLines_Orders "
    "foreign key (SalesOrderID) references sales.Orders(SalesOrderID))",
    "insert into dbo.Customers values ('ALFKI', 'Alfreds')", "insert into Products values (1, 18)",
    "insert into hr.Department values (1, 'Sales')", "insert into hr.Employee values (1, NULL, 1, 10)",
    "insert into hr.Employee values (2, 1, 1, 20)", "insert into sales.Orders values (43659, 'ALFKI', 2, 10)",
    // Switched off table by table, as a DBA does before a load.
    "ALTER TABLE dbo.Products NOCHECK CONSTRAINT ALL", "ALTER TABLE dbo.Orders NOCHECK CONSTRAINT ALL",
    "ALTER TABLE [dbo].[Order Details] NOCHECK CONSTRAINT ALL",
    "ALTER TABLE hr.Employee NOCHECK CONSTRAINT ALL", "ALTER TABLE [sales].[Orders] NOCHECK CONSTRAINT ALL",
    "ALTER TABLE sales.OrderLines NOCHECK CONSTRAINT ALL",
    // Rows that break them meanwhile: a sales order of an employee that does not exist, a line of an
    // order that does not exist.
    "insert into sales.Orders values (43660, 'ALFKI', 99, 5)",
    "insert into sales.OrderLines values (1, 1, 1)"};

const char* const kDisabled =
    "select SCHEMA_NAME(schema_id) + '.' + name from sys.foreign_keys where is_disabled "
    "= 1 union all select SCHEMA_NAME(schema_id) + '.' + name from "
    "sys.check_constraints where is_disabled = 1 order by 1";
const char* const kNotTrusted =
    "select SCHEMA_NAME(schema_id) + '.' + name from sys.foreign_keys where "
    "is_not_trusted = 1 union all select SCHEMA_NAME(schema_id) + '.' + name from "
    "sys.check_constraints where is_not_trusted = 1 order by 1";
} // namespace

TEST_F(ProductSchemaRunTest, SqlServerTablesOfEverySchemaAreEnabled)
{
    WQ_REQUIRE_SCHEMA_ODBC();
    Create("sqlserver", kTradersSchema);
    ASSERT_EQ(Rows(kDisabled).size(), 14u) << ::testing::PrintToString(Rows(kDisabled));

    // A plain run enables every table's constraints, in every schema, without checking the rows.
    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(OutcomeLines(run.out, "failed"), Texts{}) << run.out;
    const Texts enabled = OutcomeLines(run.out, "enabled");
    EXPECT_NE(std::find(enabled.begin(), enabled.end(),
                        "enabled\tsales.Orders\t\tALTER TABLE [sales].[Orders] CHECK CONSTRAINT ALL"),
              enabled.end())
        << run.out;
    EXPECT_NE(std::find(enabled.begin(), enabled.end(),
                        "enabled\tOrders\t\tALTER TABLE [dbo].[Orders] CHECK CONSTRAINT ALL"),
              enabled.end())
        << run.out;
    EXPECT_EQ(Rows(kDisabled), Texts{});

    // With --validate each table is checked again: the two tables whose rows break a foreign key fail,
    // each reported under its schema, and stay enabled but not trusted; every other one is trusted.
    const tooltest::ToolProcess validated = Run({"--validate", "--verbose"});
    EXPECT_EQ(validated.status, 0) << validated.err;
    const Texts failed = OutcomeLines(validated.out, "failed");
    ASSERT_EQ(failed.size(), 2u) << validated.out;
    EXPECT_EQ(failed[0].rfind("failed\tsales.Orders\t\tALTER TABLE [sales].[Orders] WITH CHECK CHECK "
                              "CONSTRAINT ALL\t547\t",
                              0),
              0u)
        << failed[0];
    EXPECT_EQ(failed[1].rfind("failed\tsales.OrderLines\t\tALTER TABLE [sales].[OrderLines] WITH CHECK CHECK "
                              "CONSTRAINT ALL\t547\t",
                              0),
              0u)
        << failed[1];
    EXPECT_EQ(Rows(kDisabled), Texts{});
    EXPECT_EQ(Rows(kNotTrusted), (Texts{"sales.CK_SalesOrders_SubTotal", "sales.FK_OrderLines_Orders",
                                        "sales.FK_SalesOrders_Customers", "sales.FK_SalesOrders_Employee",
                                        Rows("select SCHEMA_NAME(schema_id) + '.' + name from "
                                             "sys.foreign_keys where parent_object_id = "
                                             "object_id('sales.OrderLines') and name like 'FK__%'")
                                            .at(0)}));
}

TEST_F(ProductSchemaRunTest, InformixPrimaryKeysComeBackBeforeTheirForeignKeys)
{
    WQ_REQUIRE_SCHEMA_ODBC();
    Create("informix", kStoresSchema);
    const std::string notEnabled =
        "select name from sysobjstate where objtype = 'C' and state <> 'E' order by name";
    ASSERT_EQ(Rows("select count(*) from sysobjstate where objtype = 'C' and state = 'E'"), Texts{"0"});
    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    // The failures are reported, each with the product's code: the key its rows break, the foreign key
    // that refers to it, the check.
    const Texts failed = OutcomeLines(run.out, "failed");
    ASSERT_EQ(failed.size(), 3u) << run.out;
    EXPECT_NE(failed[0].find("set constraints pk_stock enabled\t-971\t"), std::string::npos) << failed[0];
    EXPECT_NE(failed[1].find("set constraints ck_quantity enabled\t-971\t"), std::string::npos) << failed[1];
    EXPECT_NE(failed[2].find("set constraints fk_items_stock enabled\t-297\t"), std::string::npos)
        << failed[2];
    EXPECT_NE(run.err.find("enableconstraints: "), std::string::npos);
    // Every other key and constraint is back, and a fresh session sees exactly the failures left off.
    EXPECT_EQ(Rows(notEnabled), (Texts{"ck_quantity", "fk_items_stock", "pk_stock"}));
    const Texts enabledKeys = Rows("select c.constrname from sysconstraints c, sysobjstate os where "
                                   "c.constrname = os.name and c.constrtype = 'P' and os.state = 'E' "
                                   "order by 1");
    EXPECT_EQ(enabledKeys.size(), 5u) << ::testing::PrintToString(enabledKeys);
}

// An index made before the key it serves often carries the key's name: the key is still one
// constraint, sent and reported once, and an index's state is no constraint's.
TEST_F(ProductSchemaRunTest, InformixKeyThatSharesItsIndexNameIsEnabledOnce)
{
    WQ_REQUIRE_SCHEMA_ODBC();
    Create("informix", {"create table state (code char(2), sname char(15))",
                        "create unique index pk_state on state(code)",
                        "alter table state add constraint primary key (code) constraint pk_state",
                        "create table customer (id int, state char(2), sname char(15))",
                        "create index fk_customer_state on customer(state)",
                        "alter table customer add constraint foreign key (state) references state "
                        "constraint fk_customer_state",
                        "create index ck_sname on customer(sname)",
                        "alter table customer add constraint check (sname <> '') constraint ck_sname",
                        "set constraints for state disabled", "set constraints for customer disabled",
                        "set indexes ck_sname disabled"});
    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    Texts enabled;
    for (const std::string& line : OutcomeLines(run.out, "enabled"))
    {
        enabled.push_back(line.substr(line.rfind('\t') + 1));
    }
    EXPECT_EQ(enabled, (Texts{"set constraints pk_state enabled", "set constraints fk_customer_state enabled",
                              "set constraints ck_sname enabled"}))
        << run.out;
    EXPECT_EQ(Rows("select name from sysobjstate where objtype = 'C' and state <> 'E'"), Texts{});
    // A second run has nothing to enable: the disabled index is no constraint, and stays as it is.
    const tooltest::ToolProcess again = Run({"--verbose"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(OutcomeLines(again.out, "enabled"), Texts{}) << again.out;
    EXPECT_EQ(Rows("select name from sysobjstate where objtype = 'I' and state = 'D'"), Texts{"ck_sname"});
}
