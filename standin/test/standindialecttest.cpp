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

// A statement run on a fresh database after its set-up: the product's code (0 for success) and, when a
// query is given, the first value it answers afterwards.
struct StatementCase
{
    const char* label;
    Product product;
    std::vector<const char*> setup;
    const char* statement;
    int code;
    const char* query = nullptr;
    const char* expected = nullptr;
};

void PrintTo(const StatementCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.label;
}

class StatementCaseTest : public ::testing::TestWithParam<StatementCase>
{
protected:
    void Check()
    {
        const StatementCase& c = GetParam();
        TempDir dir;
        const std::string path = dir.File(std::string(wqstandin::ProductKey(c.product)) + ".db");
        wqstandin::CreateDatabase(path, c.product);
        std::unique_ptr<Session> session = Session::Open(path, "scott", "tiger");
        for (const char* statement : c.setup)
            session->Run(statement);
        int code = 0;
        std::string message;
        try
        {
            session->Run(c.statement);
        }
        catch (const Error& e)
        {
            code = e.native;
            message = e.what();
        }
        EXPECT_EQ(code, c.code) << c.statement << ": " << message;
        if (c.query)
        {
            const auto rows = session->Run(c.query);
            ASSERT_FALSE(rows.empty()) << c.query;
            EXPECT_EQ(rows[0][0].AsText(), c.expected) << c.query;
        }
    }
};

// ---- names ---------------------------------------------------------------------------------------

const char* const kQuotedOrders =
    "create table \"orders\" (id number(10) constraint \"pk_o\" primary key, qty number(5))";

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

class NameCaseTest : public StatementCaseTest
{
};

TEST_P(NameCaseTest, KeepsTheProductsCase)
{
    Check();
}

INSTANTIATE_TEST_SUITE_P(Names, NameCaseTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<StatementCase>& prmInfo)
                         { return std::string(prmInfo.param.label); });

} // namespace
