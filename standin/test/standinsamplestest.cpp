// Sample databases in the shape of those each product's users know, loaded statement by statement
// through the stand-in's ODBC driver and the real driver manager, as a loading script would, then read
// back from the products' catalogues; and the statements each product refuses, with its codes.
#include "standintestutil.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// One connection through the driver manager to a new stand-in database.
class Connection
{
public:
    Connection(const std::string& prmDatabase, const char* prmProduct, const char* prmUser)
    {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)));
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)));
        std::string in = std::string("DRIVER=") + WQSTANDIN_DRIVER + ";Product=" + prmProduct +
                         ";Database=" + prmDatabase + ";Create=1;UID=" + prmUser + ";PWD=secret";
        SQLCHAR out[1024];
        SQLSMALLINT length = 0;
        connected_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(&in[0]),
                                                    SQL_NTS, out, sizeof out, &length, SQL_DRIVER_NOPROMPT));
        EXPECT_TRUE(connected_) << Diagnostics(SQL_HANDLE_DBC, dbc_);
    }
    ~Connection()
    {
        if (connected_)
        {
            SQLDisconnect(dbc_);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement: empty on success, else the diagnostics.
    std::string Execute(const std::string& prmText, Texts* prmRows = nullptr)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::string text = prmText;
        std::string failure;
        const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(&text[0]), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        {
            failure = Diagnostics(SQL_HANDLE_STMT, stmt);
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        while (failure.empty() && prmRows && columns > 0 && SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            std::string row;
            for (SQLUSMALLINT c = 1; c <= columns; ++c)
            {
                char cell[512] = "";
                SQLLEN indicator = 0;
                SQLGetData(stmt, c, SQL_C_CHAR, cell, sizeof cell, &indicator);
                row += (c > 1 ? "|" : "") +
                       (indicator == SQL_NULL_DATA ? std::string("NULL") : std::string(cell));
            }
            prmRows->push_back(row);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return failure;
    }

    // The native code of a statement's failure, 0 when it succeeds.
    SQLINTEGER NativeOf(const std::string& prmText)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::string text = prmText;
        SQLINTEGER native = 0;
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(&text[0]), SQL_NTS)))
        {
            (void)Diagnostics(SQL_HANDLE_STMT, stmt, &native);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return native;
    }

    static std::string Diagnostics(SQLSMALLINT prmType, SQLHANDLE prmHandle, SQLINTEGER* prmNative = nullptr)
    {
        SQLCHAR state[6] = "", text[512] = "";
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(prmType, prmHandle, 1, state, &native, text, sizeof text, &length)))
        {
            return "(no diagnostics)";
        }
        if (prmNative)
        {
            *prmNative = native;
        }
        return std::string(reinterpret_cast<char*>(state)) + " " + std::to_string(native) + " " +
               reinterpret_cast<char*>(text);
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

struct Sample
{
    const char* product;
    const char* script;
    const char* user;
    // The script drops what it makes first (SQL Server's IF EXISTS ... DROP): it is loaded twice, the
    // second time over the objects of the first.
    bool reloadable;
    // Catalogue and data queries with the rows they answer once the script has run.
    std::vector<std::pair<std::string, Texts>> expected;
};

void PrintTo(const Sample& prmSample, std::ostream* prmOut)
{
    *prmOut << prmSample.product;
}

const Sample kSamples[] = {
    {"sqlserver",
     "sqlserver-trading.sql",
     "standin",
     true,
     {{"select table_name from INFORMATION_SCHEMA.TABLES where table_type = 'BASE TABLE' and table_name <> "
       "'m_dummy' order by 1",
       {"AuditNotes",
        "Categories",
        "CustomerGroupMembers",
        "CustomerGroups",
        "Customers",
        "Employees",
        "EmployeeTerritories",
        "Invoices",
        "Order Details",
        "Orders",
        "Payments",
        "PriceChanges",
        "ProductReviews",
        "Products",
        "Regions",
        "Shippers",
        "StockLevels",
        "Suppliers",
        "Territories",
        "Warehouses"}},
      {"select table_name from INFORMATION_SCHEMA.TABLES where table_type = 'VIEW' order by 1",
       {"CustomerOrderCounts", "LowStock", "OrderTotals", "Product List", "SupplierProducts"}},
      {"select table_name, count(*) from INFORMATION_SCHEMA.COLUMNS where table_name <> 'm_dummy' group by "
       "table_name order by 1",
       {"AuditNotes|4",
        "Categories|3",
        "CustomerGroupMembers|2",
        "CustomerGroups|2",
        "Customers|6",
        "Employees|9",
        "EmployeeTerritories|2",
        "Invoices|4",
        "Order Details|5",
        "Orders|8",
        "Payments|4",
        "PriceChanges|5",
        "ProductReviews|5",
        "Products|8",
        "Regions|2",
        "Shippers|3",
        "StockLevels|3",
        "Suppliers|6",
        "Territories|3",
        "Warehouses|3"}},
      {"select tablename, name, status & 16 from sysindexes where status & 2048 <> 0 order by 1",
       {"AuditNotes|PK_AuditNotes|16",
        "Categories|PK_Categories|16",
        "CustomerGroupMembers|PK_CustomerGroupMembers|0",
        "CustomerGroups|PK_CustomerGroups|0",
        "Customers|PK_Customers|16",
        "Employees|PK_Employees|16",
        "EmployeeTerritories|PK_EmployeeTerritories|0",
        "Invoices|PK_Invoices|16",
        "Order Details|PK_Order_Details|16",
        "Orders|PK_Orders|16",
        "Payments|PK_Payments|16",
        "PriceChanges|PK_PriceChanges|16",
        "ProductReviews|PK_ProductReviews|16",
        "Products|PK_Products|16",
        "Regions|PK_Regions|0",
        "Shippers|PK_Shippers|16",
        "StockLevels|PK_StockLevels|16",
        "Suppliers|PK_Suppliers|16",
        "Territories|PK_Territories|0",
        "Warehouses|PK_Warehouses|16"}},
      {"select tablename, name from sysindexes where status & 4096 <> 0 order by 1",
       {"Invoices|UQ_Invoices_Order", "Warehouses|UQ_Warehouses_Name"}},
      {"select tablename, name, status & 16 from sysindexes where status & 6144 = 0 order by 2",
       {"Categories|IX_Categories_Name|0", "Customers|IX_Customers_City|0", "Employees|IX_Employees_City|0",
        "Employees|IX_Employees_LastName|0", "Order Details|IX_Order_Details_Product|0",
        "Orders|IX_Orders_Customer|0", "Orders|IX_Orders_Employee|0", "Orders|IX_Orders_OrderDate|0",
        "Payments|IX_Payments_Invoice|0", "Products|IX_Products_Category|0", "Products|IX_Products_Name|0",
        "Products|IX_Products_Supplier|0", "Suppliers|IX_Suppliers_Country|0",
        "Territories|IX_Territories_Region|0"}},
      {"select parent_table, name, referenced_table from sys.foreign_keys order by 2",
       {"CustomerGroupMembers|FK_CustomerGroupMembers_Customers|Customers",
        "CustomerGroupMembers|FK_CustomerGroupMembers_Groups|CustomerGroups",
        "Employees|FK_Employees_Employees|Employees",
        "EmployeeTerritories|FK_EmployeeTerritories_Employees|Employees",
        "EmployeeTerritories|FK_EmployeeTerritories_Territories|Territories",
        "Invoices|FK_Invoices_Orders|Orders",
        "Order Details|FK_Order_Details_Orders|Orders",
        "Order Details|FK_Order_Details_Products|Products",
        "Orders|FK_Orders_Customers|Customers",
        "Orders|FK_Orders_Employees|Employees",
        "Orders|FK_Orders_Shippers|Shippers",
        "Payments|FK_Payments_Invoices|Invoices",
        "PriceChanges|FK_PriceChanges_Products|Products",
        "ProductReviews|FK_ProductReviews_Customers|Customers",
        "ProductReviews|FK_ProductReviews_Products|Products",
        "Products|FK_Products_Categories|Categories",
        "Products|FK_Products_Suppliers|Suppliers",
        "StockLevels|FK_StockLevels_Products|Products",
        "StockLevels|FK_StockLevels_Warehouses|Warehouses",
        "Territories|FK_Territories_Regions|Regions"}},
      {"select parent_table, name from sys.check_constraints order by 2",
       {"Employees|CK_Birthdate", "Order Details|CK_Discount", "Invoices|CK_Invoices_Amount",
        "Payments|CK_Payments_Amount", "ProductReviews|CK_ProductReviews_Rating",
        "Products|CK_Products_UnitPrice", "Order Details|CK_Quantity", "StockLevels|CK_StockLevels_Quantity",
        "Order Details|CK_UnitPrice", "Products|CK_UnitsInStock"}},
      {"select min(OrderID), max(OrderID), count(*) from Orders", {"10248|10287|40"}},
      {"select NoteID from AuditNotes order by 1", {"100", "110", "120", "130", "140"}},
      {"select EmployeeID, ReportsTo from Employees where EmployeeID in (1, 9) order by 1",
       {"1|NULL", "9|2"}},
      {"select CompanyName from Shippers where ShipperID = 2", {"United Package"}},
      {"select count(*) from [Order Details]", {"80"}}}},
    {"informix",
     "informix-sports.sql",
     "standin",
     false,
     {{"select tabname from systables where tabid >= 100 and tabtype = 'T' and tabname <> 'm_dummy' order by "
       "1",
       {"call_type", "catalog",    "cust_calls", "customer", "inventory",      "items",       "manufact",
        "orders",    "promo_item", "promotion",  "region",   "rep_region",     "return_item", "sales_rep",
        "shipment",  "state",      "stock",      "supplier", "supplier_stock", "warehouse"}},
      {"select tabname from systables where tabtype = 'V' order by 1",
       {"custview", "open_calls", "someorders", "stock_makers", "stock_value"}},
      {"select t.tabname, count(*) from systables t, syscolumns c where c.tabid = t.tabid and t.tabid >= 100 "
       "and t.tabname <> 'm_dummy' group by t.tabname order by 1",
       {"call_type|2", "catalog|5",    "cust_calls|7",  "customer|9",       "inventory|4",
        "items|6",     "manufact|3",   "orders|11",     "promo_item|4",     "promotion|4",
        "region|2",    "rep_region|2", "return_item|4", "sales_rep|3",      "shipment|4",
        "state|2",     "stock|6",      "supplier|3",    "supplier_stock|4", "warehouse|4"}},
      {"select t.tabname, c.constrname, c.constrtype from sysconstraints c, systables t where t.tabid = "
       "c.tabid and c.constrtype in ('P', 'U', 'R', 'C') order by 2",
       {"items|ck_items_quantity|C",
        "inventory|ck_on_hand|C",
        "promotion|ck_promo_dates|C",
        "promo_item|ck_promo_discount|C",
        "orders|ck_ship_weight|C",
        "stock|ck_stock_price|C",
        "cust_calls|fk_calls_customer|R",
        "cust_calls|fk_calls_type|R",
        "catalog|fk_catalog_stock|R",
        "customer|fk_customer_state|R",
        "inventory|fk_inventory_stock|R",
        "inventory|fk_inventory_warehouse|R",
        "items|fk_items_order|R",
        "items|fk_items_stock|R",
        "orders|fk_orders_customer|R",
        "orders|fk_orders_rep|R",
        "promo_item|fk_promo_item_promo|R",
        "promo_item|fk_promo_item_stock|R",
        "rep_region|fk_rep_region_region|R",
        "rep_region|fk_rep_region_rep|R",
        "return_item|fk_return_item|R",
        "shipment|fk_shipment_order|R",
        "shipment|fk_shipment_warehouse|R",
        "stock|fk_stock_manu|R",
        "supplier_stock|fk_supplier_stock_stock|R",
        "supplier_stock|fk_supplier_stock_supplier|R",
        "warehouse|fk_warehouse_state|R",
        "call_type|pk_call_type|P",
        "catalog|pk_catalog|P",
        "cust_calls|pk_cust_calls|P",
        "customer|pk_customer|P",
        "inventory|pk_inventory|P",
        "items|pk_items|P",
        "manufact|pk_manufact|P",
        "orders|pk_orders|P",
        "promo_item|pk_promo_item|P",
        "promotion|pk_promotion|P",
        "region|pk_region|P",
        "rep_region|pk_rep_region|P",
        "return_item|pk_return_item|P",
        "sales_rep|pk_sales_rep|P",
        "shipment|pk_shipment|P",
        "state|pk_state|P",
        "stock|pk_stock|P",
        "supplier|pk_supplier|P",
        "supplier_stock|pk_supplier_stock|P",
        "warehouse|pk_warehouse|P",
        "region|uq_region_name|U"}},
      {"select count(*) from sysconstraints where constrtype = 'N'", {"16"}},
      {"select idxname from sysindexes where idxname like 'ix%' order by 1",
       {"ix_cust_calls_code", "ix_customer_lname", "ix_customer_zip", "ix_items_stock", "ix_orders_customer",
        "ix_orders_date", "ix_shipment_order", "ix_stock_manu", "ix_supplier_name", "ix_warehouse_name"}},
      {"select min(customer_num), max(customer_num), count(*) from customer", {"101|124|24"}},
      {"select min(order_num), max(order_num) from orders", {"1001|1030"}},
      {"select catalog_num from catalog where catalog_num < 10004 order by 1", {"10001", "10002", "10003"}},
      {"select rep_num from sales_rep order by 1", {"1", "2", "3", "4", "5"}},
      {"select supplier_num from supplier order by 1", {"500", "501", "502", "503"}}}},
    {"oracle",
     "oracle-company.sql",
     "hr",
     false,
     {{"select table_name from user_tables order by 1",
       {"AUDIT_LOG",
        "CATEGORIES",
        "COUNTRIES",
        "CUSTOMERS",
        "DEPARTMENTS",
        "EMPLOYEES",
        "INVENTORIES",
        "JOBS",
        "JOB_HISTORY",
        "LOCATIONS",
        "ORDERS",
        "ORDER_ITEMS",
        "PAYMENTS",
        "PRODUCT_DESCRIPTIONS",
        "PRODUCT_INFORMATION",
        "PROMOTIONS",
        "REGIONS",
        "SHIPMENTS",
        "SUPPLIERS",
        "WAREHOUSES"}},
      {"select view_name from user_views order by 1",
       {"CUSTOMER_ORDERS", "DEPT_SUMMARY", "EMP_DETAILS_VIEW", "PRODUCT_STOCK", "SALES_STAFF"}},
      {"select table_name, comments from user_tab_comments where comments is not null order by 1",
       {"COUNTRIES|Countries, each in a region.", "DEPARTMENTS|Departments, each at a location.",
        "EMPLOYEES|Every employee, with a manager and a department.", "JOBS|Jobs with their salary ranges.",
        "JOB_HISTORY|Jobs an employee held before the present one.",
        "LOCATIONS|Addresses of the offices and warehouses.", "REGIONS|Regions of the world."}},
      {"select table_name, column_name, comments from user_col_comments where comments is not null order by "
       "1, 2",
       {"DEPARTMENTS|MANAGER_ID|The manager: an employee.",
        "EMPLOYEES|COMMISSION_PCT|Commission of sales staff.", "EMPLOYEES|SALARY|Monthly salary.",
        "JOBS|MIN_SALARY|Lowest salary of the job."}},
      {"select table_name, count(*) from user_tab_columns group by table_name order by 1",
       {"AUDIT_LOG|4",
        "CATEGORIES|3",
        "COUNTRIES|3",
        "CUSTOMERS|7",
        "DEPARTMENTS|4",
        "EMPLOYEES|11",
        "INVENTORIES|3",
        "JOBS|4",
        "JOB_HISTORY|5",
        "LOCATIONS|6",
        "ORDERS|7",
        "ORDER_ITEMS|5",
        "PAYMENTS|4",
        "PRODUCT_DESCRIPTIONS|4",
        "PRODUCT_INFORMATION|8",
        "PROMOTIONS|2",
        "REGIONS|2",
        "SHIPMENTS|4",
        "SUPPLIERS|3",
        "WAREHOUSES|3"}},
      {"select table_name, constraint_name, constraint_type, index_name from user_constraints where "
       "constraint_type in ('P', 'U') order by 2",
       {"AUDIT_LOG|AUDIT_LOG_PK|P|AUDIT_LOG_PK",
        "CATEGORIES|CATEGORIES_PK|P|CATEGORIES_PK",
        "COUNTRIES|COUNTRY_C_ID_PK|P|COUNTRY_C_ID_PK",
        "CUSTOMERS|CUSTOMERS_PK|P|CUSTOMERS_PK",
        "DEPARTMENTS|DEPT_ID_PK|P|DEPT_ID_PK",
        "EMPLOYEES|EMP_EMAIL_UK|U|EMP_EMAIL_UK",
        "EMPLOYEES|EMP_EMP_ID_PK|P|EMP_EMP_ID_PK",
        "INVENTORIES|INVENTORY_PK|P|INVENTORY_PK",
        "JOB_HISTORY|JHIST_EMP_ID_ST_DATE_PK|P|JHIST_EMP_ID_ST_DATE_PK",
        "JOBS|JOB_ID_PK|P|JOB_ID_IX",
        "LOCATIONS|LOC_ID_PK|P|LOC_ID_PK",
        "ORDER_ITEMS|ORDER_ITEMS_PK|P|ORDER_ITEMS_PK",
        "ORDERS|ORDER_PK|P|ORDER_PK",
        "PAYMENTS|PAYMENTS_PK|P|PAYMENTS_PK",
        "PAYMENTS|PAYMENTS_UK|U|PAYMENTS_UK",
        "PRODUCT_DESCRIPTIONS|PRODUCT_DESCRIPTIONS_PK|P|PRODUCT_DESCRIPTIONS_PK",
        "PRODUCT_INFORMATION|PRODUCT_INFORMATION_PK|P|PRODUCT_INFORMATION_PK",
        "PROMOTIONS|PROMO_ID_PK|P|PROMO_ID_PK",
        "REGIONS|REG_ID_PK|P|REG_ID_PK",
        "SHIPMENTS|SHIPMENTS_PK|P|SHIPMENTS_PK",
        "SUPPLIERS|SUPPLIERS_PK|P|SUPPLIERS_PK",
        "WAREHOUSES|WAREHOUSES_PK|P|WAREHOUSES_PK"}},
      {"select table_name, constraint_name, r_constraint_name from user_constraints where constraint_type = "
       "'R' order by 2",
       {"CATEGORIES|CATEGORIES_PARENT_FK|CATEGORIES_PK",
        "COUNTRIES|COUNTR_REG_FK|REG_ID_PK",
        "CUSTOMERS|CUSTOMERS_ACCOUNT_MANAGER_FK|EMP_EMP_ID_PK",
        "DEPARTMENTS|DEPT_LOC_FK|LOC_ID_PK",
        "DEPARTMENTS|DEPT_MGR_FK|EMP_EMP_ID_PK",
        "EMPLOYEES|EMP_DEPT_FK|DEPT_ID_PK",
        "EMPLOYEES|EMP_JOB_FK|JOB_ID_PK",
        "EMPLOYEES|EMP_MANAGER_FK|EMP_EMP_ID_PK",
        "INVENTORIES|INVENTORIES_PRODUCT_ID_FK|PRODUCT_INFORMATION_PK",
        "INVENTORIES|INVENTORIES_WAREHOUSES_FK|WAREHOUSES_PK",
        "JOB_HISTORY|JHIST_DEPT_FK|DEPT_ID_PK",
        "JOB_HISTORY|JHIST_EMP_FK|EMP_EMP_ID_PK",
        "JOB_HISTORY|JHIST_JOB_FK|JOB_ID_PK",
        "LOCATIONS|LOC_C_ID_FK|COUNTRY_C_ID_PK",
        "ORDERS|ORDERS_CUSTOMER_ID_FK|CUSTOMERS_PK",
        "ORDERS|ORDERS_SALES_REP_FK|EMP_EMP_ID_PK",
        "ORDER_ITEMS|ORDER_ITEMS_ORDER_ID_FK|ORDER_PK",
        "ORDER_ITEMS|ORDER_ITEMS_PRODUCT_ID_FK|PRODUCT_INFORMATION_PK",
        "PAYMENTS|PAYMENTS_ORDER_FK|ORDER_PK",
        "PRODUCT_DESCRIPTIONS|PD_PRODUCT_ID_FK|PRODUCT_INFORMATION_PK",
        "PRODUCT_INFORMATION|PRODUCT_CATEGORY_FK|CATEGORIES_PK",
        "PRODUCT_INFORMATION|PRODUCT_SUPPLIER_FK|SUPPLIERS_PK",
        "SHIPMENTS|SHIPMENTS_ORDER_FK|ORDER_PK",
        "SHIPMENTS|SHIPMENTS_WAREHOUSE_FK|WAREHOUSES_PK",
        "SUPPLIERS|SUPPLIERS_COUNTRY_FK|COUNTRY_C_ID_PK",
        "WAREHOUSES|WAREHOUSES_LOCATION_FK|LOC_ID_PK"}},
      {"select count(*) from user_constraints where constraint_type = 'C'", {"36"}},
      {"select index_name, uniqueness from user_indexes order by 1",
       {"AUDIT_LOG_PK|UNIQUE",
        "CATEGORIES_PK|UNIQUE",
        "COUNTRY_C_ID_PK|UNIQUE",
        "CUSTOMERS_PK|UNIQUE",
        "CUST_ACCOUNT_MANAGER_IX|NONUNIQUE",
        "DEPT_ID_PK|UNIQUE",
        "DEPT_LOCATION_IX|NONUNIQUE",
        "EMP_DEPARTMENT_IX|NONUNIQUE",
        "EMP_EMAIL_UK|UNIQUE",
        "EMP_EMP_ID_PK|UNIQUE",
        "EMP_JOB_IX|NONUNIQUE",
        "EMP_MANAGER_IX|NONUNIQUE",
        "EMP_NAME_IX|NONUNIQUE",
        "INVENTORY_PK|UNIQUE",
        "INV_PRODUCT_IX|NONUNIQUE",
        "ITEM_PRODUCT_IX|NONUNIQUE",
        "JHIST_EMP_ID_ST_DATE_PK|UNIQUE",
        "JHIST_JOB_IX|NONUNIQUE",
        "JOB_ID_IX|UNIQUE",
        "LOC_CITY_IX|NONUNIQUE",
        "LOC_ID_PK|UNIQUE",
        "ORDER_ITEMS_PK|UNIQUE",
        "ORDER_PK|UNIQUE",
        "ORD_CUSTOMER_IX|NONUNIQUE",
        "PAYMENTS_PK|UNIQUE",
        "PAYMENTS_UK|UNIQUE",
        "PRODUCT_DESCRIPTIONS_PK|UNIQUE",
        "PRODUCT_INFORMATION_PK|UNIQUE",
        "PROMO_ID_PK|UNIQUE",
        "REG_ID_PK|UNIQUE",
        "SHIPMENTS_PK|UNIQUE",
        "SUPPLIERS_PK|UNIQUE",
        "WAREHOUSES_PK|UNIQUE"}},
      {"select location_id from locations order by 1",
       {"1300", "1400", "1500", "1600", "1700", "1800", "1900", "2000", "2100", "2200"}},
      {"select min(employee_id), max(employee_id), count(*) from employees", {"207|231|25"}},
      {"select department_id, manager_id from departments where department_id in (280, 370) order by 1",
       {"280|207", "370|216"}},
      {"select log_id from audit_log order by 1", {"1", "2", "3", "4", "105"}},
      {"select count(*) from emp_details_view", {"25"}},
      {"select count(*) from customer_orders where order_date is not null", {"25"}}}},
};

class SampleScriptTest : public ::testing::TestWithParam<Sample>
{
};

TEST_P(SampleScriptTest, EveryStatementRunsAndTheCatalogueShowsWhatTheScriptMade)
{
    const Sample& sample = GetParam();
    TempDir dir;
    wqstandin::Product product = wqstandin::Product::SqlServer;
    ASSERT_TRUE(wqstandin::ParseProduct(sample.product, product));
    const Texts statements =
        wqstandin::ScriptStatements(std::string(WQSTANDIN_TEST_DATA) + "/" + sample.script, product);
    ASSERT_GE(statements.size(), 250u);
    const std::string database = dir.File("sample.db");
    {
        Connection loader(database, sample.product, sample.user);
        for (int load = 0; load < (sample.reloadable ? 2 : 1); ++load)
        {
            for (const std::string& statement : statements)
            {
                ASSERT_EQ(loader.Execute(statement), "") << statement;
            }
        }
    }
    // A fresh connection reads what the loader left.
    Connection reader(database, sample.product, sample.user);
    for (const auto& check : sample.expected)
    {
        Texts rows;
        ASSERT_EQ(reader.Execute(check.first, &rows), "") << check.first;
        EXPECT_EQ(rows, check.second) << check.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Products, SampleScriptTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& prmInfo)
                         { return std::string(prmInfo.param.product); });

struct Refusal
{
    const char* product;
    const char* statement;
    int native;
};

void PrintTo(const Refusal& prmRefusal, std::ostream* prmOut)
{
    *prmOut << prmRefusal.product << ": " << prmRefusal.statement;
}

// A small schema of each product that the statements below run on, one connection each.
const std::pair<const char*, Texts> kRefusalSchemas[] = {
    {"sqlserver",
     {"create table t (id int identity(1, 1) primary key, name nvarchar(20))",
      "create table u (id int primary key)", "create table w (id int identity primary key, n int)",
      "create view v as select id, name from t", "set identity_insert w on"}},
    {"informix",
     {"create table t (id serial primary key, name char(20))", "create view v as select id from t"}},
    {"oracle",
     {"create table t (id number primary key, name varchar2(20) constraint t_name_nn not null)",
      "create table k (a number, b number)", "create index k_a on k (a)", "create index k_ab on k (a, b)",
      "create sequence s maxvalue 2", "select s.nextval from dual", "select s.nextval from dual",
      "create view v as select id from t", "insert into t values (1, 'x')",
      "alter table t disable constraint t_name_nn", "update t set name = null"}},
};

// Each of these was taken, or refused with another code, before the stand-ins knew the statement.
const Refusal kRefusals[] = {
    {"sqlserver", "insert into t (id, name) values (5, N'x')", 544},
    {"sqlserver", "update t set id = 7", 8102},
    {"sqlserver", "insert into w (n) values (1)", 545},
    {"sqlserver", "insert into w values (1, 2)", 8101},
    {"sqlserver", "set identity_insert t on", 8107},
    {"sqlserver", "set identity_insert u on", 8106},
    {"sqlserver", "set identity_insert nosuch on", 1088},
    {"sqlserver", "create table t2 (a int identity, b int identity)", 2744},
    {"sqlserver", "grant select on nosuch to public", 15151},
    {"sqlserver", "drop view nosuch", 3701},
    {"sqlserver", "insert into v (id, name) values (1, 'x')", 4406},
    {"sqlserver", "if object_id('t') is not null drop table nosuch", 3701},
    {"sqlserver", "create table z (a int) in dbs1", 156},
    {"informix", "create table z (a int) tablespace users", -201},
    {"oracle", "create table z (a number) extent size 16", 922},
    {"informix", "insert into t (id, name) values (null, 'x')", -391},
    {"informix", "grant select on nosuch to public", -206},
    {"informix", "drop view nosuch", -206},
    {"oracle", "select nosuch.nextval from dual", 2289},
    {"oracle", "select s.nextval from dual", 8004},
    {"oracle", "create sequence s", 955},
    {"oracle", "create sequence s2 start with 1 minvalue 5", 4006},
    {"oracle", "create sequence s3 increment by 0", 4002},
    {"oracle", "comment on table nosuch is 'x'", 942},
    {"oracle", "comment on column t.nosuch is 'x'", 904},
    {"oracle", "create schema authorization someone create table x (a number)", 2421},
    {"oracle", "create schema authorization standin create table x (a number) create index x_a on x (a)",
     2422},
    {"oracle", "alter table t enable constraint t_name_nn", 2296},
    {"oracle", "alter table k add constraint k_pk primary key (a) using index nosuch", 1418},
    {"oracle", "alter table k add constraint k_pk primary key (a) using index k_ab", 14196},
    {"oracle", "alter table k add constraint k_ab primary key (b)", 955},
    {"oracle", "update v set id = 2", 1732},
    {"oracle", "create or replace view t as select 1 x from dual", 955},
};

class ProductRefusalTest : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(ProductRefusalTest, FailsWithTheProductsCode)
{
    const Refusal& refusal = GetParam();
    TempDir dir;
    Connection connection(dir.File("refusals.db"), refusal.product, "standin");
    for (const auto& schema : kRefusalSchemas)
    {
        for (const std::string& statement :
             schema.first == std::string(refusal.product) ? schema.second : Texts())
        {
            ASSERT_EQ(connection.Execute(statement), "") << statement;
        }
    }
    EXPECT_EQ(connection.NativeOf(refusal.statement), refusal.native) << refusal.statement;
}

INSTANTIATE_TEST_SUITE_P(Products, ProductRefusalTest, ::testing::ValuesIn(kRefusals));

} // namespace
