#include "sqlddlname.h"

#include <gtest/gtest.h>

#include "sqlexception.h"

namespace
{
struct NameCase
{
    const char* name;
    const char* sqlServer; // null: refused
    const char* informix;
    const char* oracle;
};

class DDLNameTest : public ::testing::TestWithParam<NameCase>
{
};

void ExpectName(const char* prmName, SQLDDLDialect prmDialect, const char* prmExpectedP)
{
    if (prmExpectedP == nullptr)
        EXPECT_THROW(SQLDDLName(WQString(prmName), prmDialect), SQLException) << prmName;
    else
        EXPECT_EQ(SQLDDLName(WQString(prmName), prmDialect), prmExpectedP);
}

TEST_P(DDLNameTest, WritesOrdinaryNamesAsTheyAreAndQuotesOrRefusesTheRest)
{
    const NameCase& c = GetParam();
    ExpectName(c.name, SQLDDLDialect::SqlServer, c.sqlServer);
    ExpectName(c.name, SQLDDLDialect::Informix, c.informix);
    ExpectName(c.name, SQLDDLDialect::Oracle, c.oracle);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DDLNameTest,
    ::testing::Values(NameCase{"ORDERS", "ORDERS", "ORDERS", "ORDERS"},
                      NameCase{"r100_12", "r100_12", "r100_12", "r100_12"},
                      NameCase{"SYS_C$01#", "SYS_C$01#", "SYS_C$01#", "SYS_C$01#"},
                      NameCase{"dbo.orders", "dbo.orders", "dbo.orders", "dbo.orders"},
                      NameCase{"order lines", "[order lines]", nullptr, "\"order lines\""},
                      NameCase{"x; drop table t", "[x; drop table t]", nullptr, "\"x; drop table t\""},
                      NameCase{"a]b", "[a]]b]", nullptr, "\"a]b\""},
                      NameCase{"a\"b", "[a\"b]", nullptr, "\"a\"\"b\""},
                      NameCase{"it's", "[it's]", nullptr, "\"it's\""},
                      NameCase{"1abc", "[1abc]", nullptr, "\"1abc\""},
                      NameCase{"a.", "[a.]", nullptr, "\"a.\""},
                      NameCase{"", nullptr, nullptr, nullptr}));

TEST(DDLNameTest, DoubleQuotedFormFallsBackToBracketsForNamesThatAreNotOrdinary)
{
    EXPECT_EQ(SQLDoubleQuotedDDLName(WQString("orders")), "\"orders\"");
    EXPECT_EQ(SQLDoubleQuotedDDLName(WQString("a\" CHECK CONSTRAINT ALL; --")), "[a\" CHECK CONSTRAINT ALL; --]");
    EXPECT_THROW(SQLDoubleQuotedDDLName(WQString("")), SQLException);
}
} // namespace
