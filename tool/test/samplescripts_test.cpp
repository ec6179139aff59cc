// The tool run end to end on the sample databases of the stand-ins' tests (standin/test/data): each
// script loaded statement by statement, the constraints switched off the product's way, rows given that
// break two of them, then the real executable run, and the outcome read through a fresh session after
// it exited.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "toolprocess.h"
#include "toolsources.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

struct SampleRun
{
    tooltest::ToolSource (*source)(); // the stand-in source of the sample's product
    const char* script;
    const char* user;         // the owner of the sample's tables
    Texts switchOff;          // the product's statements that disable the constraints
    Texts breaking;           // rows that break constraints while they are off
    const char* notEnabled;   // a query for the names of the constraints that are not enabled
    Texts left;               // what it answers after the run: the broken ones
    bool stopsAtFirstFailure; // enabling stops at the first failure: others may be left off too
    Texts repair;             // statements that take the breaking rows away again
    const char* enabled;      // a query for the number of constraints that are enabled (and trusted)
    const char* everyOne;     // what it answers once every constraint is back
};

void PrintTo(const SampleRun& prmRun, std::ostream* prmOut)
{
    *prmOut << prmRun.source().label;
}

Texts SqlServerSwitchOff()
{
    Texts statements;
    for (const char* table :
         {"Territories", "Employees", "EmployeeTerritories", "Products", "CustomerGroupMembers", "Orders",
          "[Order Details]", "Invoices", "Payments", "StockLevels", "PriceChanges", "ProductReviews"})
    {
        statements.push_back(std::string("ALTER TABLE ") + table + " NOCHECK CONSTRAINT ALL");
    }
    return statements;
}

Texts InformixSwitchOff()
{
    Texts statements;
    for (const char* table :
         {"items", "orders", "stock", "inventory", "promo_item", "cust_calls", "customer"})
    {
        statements.push_back(std::string("set constraints for ") + table + " disabled");
    }
    return statements;
}

const SampleRun kRuns[] = {
    {tooltest::SqlServerSource,
     "sqlserver-trading.sql",
     "u",
     SqlServerSwitchOff(),
     // A line of an order for no product, of no quantity.
     {"INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10250, 999, "
      "1, 0, 0)"},
     "select name from sys.foreign_keys where is_disabled = 1 union all select name from "
     "sys.check_constraints "
     "where is_disabled = 1 order by 1",
     // The product checks a table's constraints together: those of the table stay off.
     {"CK_Discount", "CK_Quantity", "CK_UnitPrice", "FK_Order_Details_Orders", "FK_Order_Details_Products"},
     false,
     {"DELETE FROM [Order Details] WHERE ProductID = 999"},
     "select count(*) from sys.foreign_keys where is_disabled = 0 and is_not_trusted = 0",
     "20"},
    {tooltest::InformixSource,
     "informix-sports.sql",
     "u",
     InformixSwitchOff(),
     // An item of no quantity, of a stock that no maker has.
     {"insert into items values (3, 1001, 99, 'XXX', 0, 0)"},
     "select name from sysobjstate where objtype = 'C' and state <> 'E' order by 1",
     {"ck_items_quantity", "fk_items_stock"},
     false,
     {"delete from items where stock_num = 99"},
     "select count(*) from sysobjstate where objtype = 'C' and state = 'E'",
     "64"},
    {tooltest::OracleSource,
     "oracle-company.sql",
     "hr",
     {"ALTER TABLE employees DISABLE CONSTRAINT emp_salary_min",
      "ALTER TABLE employees DISABLE CONSTRAINT emp_dept_fk",
      "ALTER TABLE order_items DISABLE CONSTRAINT order_items_product_id_fk",
      "ALTER TABLE orders DISABLE CONSTRAINT order_total_min",
      "ALTER TABLE countries DISABLE CONSTRAINT countr_reg_fk",
      "ALTER TABLE payments DISABLE CONSTRAINT payments_uk"},
     // An employee of no salary, an order item of no product.
     {"INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Zed', 'Zero', 'ZZERO', NULL, SYSDATE, "
      "'IT_PROG', 0, "
      "NULL, NULL, 280)",
      "INSERT INTO order_items VALUES (1000, 3, 9999, 1, 1)"},
     "select constraint_name from user_constraints where status = 'DISABLED' order by 1",
     {"EMP_SALARY_MIN", "ORDER_ITEMS_PRODUCT_ID_FK"},
     true,
     {"DELETE FROM employees WHERE salary = 0", "DELETE FROM order_items WHERE product_id = 9999"},
     "select count(*) from user_constraints where status = 'ENABLED' and validated = 'VALIDATED'",
     "84"},
};

class SampleScriptRunTest : public ::testing::TestWithParam<SampleRun>
{
protected:
    void SetUp() override
    {
        // All lower case: the tool reads its arguments in lower case.
        static int gblCounter = 0;
        itsDirectory = "/tmp/wqsamples-" + std::to_string(::getpid()) + "-" + std::to_string(++gblCounter);
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
        itsDatabase = itsDirectory + "/sample.db";
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    Texts Rows(const std::string& prmQuery) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, GetParam().user, "p");
        Texts rows;
        for (const auto& row : sessionP->Run(prmQuery))
        {
            rows.push_back(row.at(0).AsText());
        }
        return rows;
    }

    tooltest::ToolProcess Run() const
    {
        const SampleRun& sample = GetParam();
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        const Texts logOn = tooltest::LogOnArguments(sample.source(), itsDatabase, sample.user);
        arguments.insert(arguments.end(), logOn.begin(), logOn.end());
        arguments.push_back("--validate");
        return tooltest::RunToolProgram(arguments, tooltest::ClientEnvironment(), itsDirectory + "/stdout",
                                        itsDirectory + "/stderr");
    }

    std::string itsDirectory;
    std::string itsDatabase;
};

TEST_P(SampleScriptRunTest, TheToolEnablesEveryConstraintButThoseTheRowsBreak)
{
    if (std::getenv("ODBCINI") == nullptr || std::getenv("ODBCSYSINI") == nullptr)
    {
        const char* ciP = std::getenv("CI");
        if (ciP != nullptr && std::string(ciP) == "true")
        {
            FAIL() << "no test ODBC configuration under CI";
        }
        GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
    }
    const SampleRun& sample = GetParam();
    wqstandin::Product product = wqstandin::Product::SqlServer;
    ASSERT_TRUE(wqstandin::ParseProduct(sample.source().standinProduct, product));
    wqstandin::CreateDatabase(itsDatabase, product);
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, sample.user, "p");
        for (const Texts& statements :
             {wqstandin::ScriptStatements(std::string(WQSTANDIN_TEST_DATA) + "/" + sample.script, product),
              sample.switchOff, sample.breaking})
        {
            for (const std::string& statement : statements)
            {
                SCOPED_TRACE(statement);
                sessionP->Run(statement);
            }
        }
    }
    ASSERT_GT(Rows(sample.notEnabled).size(), sample.left.size());
    const tooltest::ToolProcess run = Run();
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("not every constraint could be enabled"), std::string::npos) << run.err;
    // A fresh session sees the broken constraints left off (where enabling goes on after a failure,
    // exactly those), and every other one back.
    const Texts left = Rows(sample.notEnabled);
    for (const std::string& name : sample.left)
    {
        EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name << "\n"
                                                                         << run.out << run.err;
    }
    if (!sample.stopsAtFirstFailure)
    {
        EXPECT_EQ(left, sample.left) << run.out;
    }
    // Without the breaking rows, a second run brings every constraint back.
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, sample.user, "p");
        for (const std::string& statement : sample.repair)
        {
            sessionP->Run(statement);
        }
    }
    const tooltest::ToolProcess again = Run();
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(Rows(sample.notEnabled), Texts{}) << again.out << again.err;
    EXPECT_EQ(Rows(sample.enabled), Texts{sample.everyOne});
}

INSTANTIATE_TEST_SUITE_P(Products, SampleScriptRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<SampleRun>& prmInfo)
                         { return prmInfo.param.source().label; });
} // namespace
