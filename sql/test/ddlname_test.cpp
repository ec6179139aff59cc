#include "sqlddlname.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sqlexception.h"

namespace
{
struct NameCase
{
    std::string name;
    const char* sqlServer; // null: refused
    const char* informix;
    const char* oracle;
    const char* postgresql;
};

void PrintTo(const NameCase& prmCase, std::ostream* prmOut)
{
    *prmOut << '\'' << prmCase.name << '\'';
}

using NameWriter = WQString (*)(const WQString&, SQLDDLDialect);

void ExpectName(NameWriter prmWrite, const std::string& prmName, SQLDDLDialect prmDialect,
                const char* prmExpectedP)
{
    if (prmExpectedP == nullptr)
    {
        EXPECT_THROW(prmWrite(WQString(prmName), prmDialect), SQLException) << prmName;
    }
    else
    {
        EXPECT_EQ(prmWrite(WQString(prmName), prmDialect), prmExpectedP) << prmName;
    }
}

void ExpectAllDialects(NameWriter prmWrite, const NameCase& prmCase)
{
    ExpectName(prmWrite, prmCase.name, SQLDDLDialect::SqlServer, prmCase.sqlServer);
    ExpectName(prmWrite, prmCase.name, SQLDDLDialect::Informix, prmCase.informix);
    ExpectName(prmWrite, prmCase.name, SQLDDLDialect::Oracle, prmCase.oracle);
    ExpectName(prmWrite, prmCase.name, SQLDDLDialect::PostgreSql, prmCase.postgresql);
}

// Names that callers pass.
class DDLNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DDLNameTest, WritesOrdinaryAndQuotedNamesAsTheyAreAndQuotesOrRefusesTheRest)
{
    ExpectAllDialects(&SQLDDLName, GetParam());
    WQString written("untouched");
    EXPECT_EQ(SQLTryDDLName(WQString(GetParam().name), SQLDDLDialect::Informix, written),
              GetParam().informix != nullptr);
    EXPECT_EQ(written, GetParam().informix != nullptr ? GetParam().informix : "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Names, DDLNameTest,
    ::testing::Values(
        NameCase{"ORDERS", "ORDERS", "ORDERS", "ORDERS", "ORDERS"},
        NameCase{"r100_12", "r100_12", "r100_12", "r100_12", "r100_12"},
        NameCase{"SYS_C$01#", "SYS_C$01#", "SYS_C$01#", "SYS_C$01#", "\"SYS_C$01#\""},
        NameCase{"dbo.orders", "dbo.orders", "dbo.orders", "dbo.orders", "dbo.orders"},
        NameCase{"order lines", "[order lines]", nullptr, "\"order lines\"", "\"order lines\""},
        NameCase{"x; drop table t", "[x; drop table t]", nullptr, "\"x; drop table t\"",
                 "\"x; drop table t\""},
        NameCase{"a]b", "[a]]b]", nullptr, "\"a]b\"", "\"a]b\""},
        NameCase{"a\"b", "[a\"b]", nullptr, "\"a\"\"b\"", "\"a\"\"b\""},
        NameCase{"it's", "[it's]", nullptr, "\"it's\"", "\"it's\""},
        NameCase{"1abc", "[1abc]", nullptr, "\"1abc\"", "\"1abc\""},
        NameCase{"a.", "[a.]", nullptr, "\"a.\"", "\"a.\""}, NameCase{"", nullptr, nullptr, nullptr, nullptr},
        NameCase{std::string("a\0b", 3), nullptr, nullptr, nullptr, nullptr},
        // Already in the product's quoted form: as given.
        NameCase{"[Order Details]", "[Order Details]", nullptr, "\"[Order Details]\"", "\"[Order Details]\""},
        NameCase{"\"Order Details\"", "\"Order Details\"", nullptr, "\"Order Details\"", "\"Order Details\""},
        NameCase{"[a]]b]", "[a]]b]", nullptr, "\"[a]]b]\"", "\"[a]]b]\""},
        NameCase{"\"a\"\"b\"", "\"a\"\"b\"", nullptr, "\"a\"\"b\"", "\"a\"\"b\""},
        NameCase{"dbo.[Order Details]", "[dbo.[Order Details]]]", nullptr, "\"dbo.[Order Details]\"",
                 "\"dbo.[Order Details]\""},
        NameCase{"SCOTT.\"orders\"", "[SCOTT.\"orders\"]", nullptr, "\"SCOTT.\"\"orders\"\"\"",
                 "\"SCOTT.\"\"orders\"\"\""},
        // Not well-formed quoted identifiers: quoted whole, so they cannot end a quote early.
        NameCase{"[a]b]", "[[a]]b]]]", nullptr, "\"[a]b]\"", "\"[a]b]\""},
        NameCase{"\"a\"b\"", "[\"a\"b\"]", nullptr, "\"\"\"a\"\"b\"\"\"", "\"\"\"a\"\"b\"\"\""},
        NameCase{"[]", "[[]]]", nullptr, "\"[]\"", "\"[]\""},
        NameCase{"\"\"", "[\"\"]", nullptr, "\"\"\"\"\"\"", "\"\"\"\"\"\""},
        NameCase{"[x]; drop table t", "[[x]]; drop table t]", nullptr, "\"[x]; drop table t\"",
                 "\"[x]; drop table t\""},
        NameCase{"\"x\".", "[\"x\".]", nullptr, "\"\"\"x\"\".\"", "\"\"\"x\"\".\""},
        // Letters of a national character set are letters on Informix.
        NameCase{"ck_\xc3\xa9", "[ck_\xc3\xa9]", "ck_\xc3\xa9", "\"ck_\xc3\xa9\"", "ck_\xc3\xa9"},
        NameCase{"\xc3\xa9t\xc3\xa9.x", "[\xc3\xa9t\xc3\xa9.x]", "\xc3\xa9t\xc3\xa9.x",
                 "\"\xc3\xa9t\xc3\xa9.x\"", "\xc3\xa9t\xc3\xa9.x"}));

// Exact names read from the catalogue.
class CatalogueNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(CatalogueNameTest, WritesUnquotedOnlyWhatTheProductReadsBackAsTheSameName)
{
    ExpectAllDialects(&SQLCatalogueDDLName, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, CatalogueNameTest,
    ::testing::Values(
        NameCase{"ORDERS", "ORDERS", "ORDERS", "ORDERS", "\"ORDERS\""},
        NameCase{"SYS_C$01#", "SYS_C$01#", "SYS_C$01#", "SYS_C$01#", "\"SYS_C$01#\""},
        NameCase{"FK_2", "FK_2", "FK_2", "FK_2", "\"FK_2\""},
        NameCase{"orders", "orders", "orders", "\"orders\"", "orders"},
        NameCase{"fk_a$1", "fk_a$1", "fk_a$1", "\"fk_a$1\"", "fk_a$1"},
        NameCase{"Orders", "Orders", "Orders", "\"Orders\"", "\"Orders\""},
        // A reserved word is never read as a name unquoted (Informix reads its keywords as names).
        NameCase{"order", "[order]", "order", "\"order\"", "\"order\""},
        NameCase{"all", "[all]", "all", "\"all\"", "\"all\""},
        NameCase{"with", "[with]", "with", "\"with\"", "\"with\""},
        NameCase{"Key", "[Key]", "Key", "\"Key\"", "\"Key\""},
        NameCase{"LEVEL", "LEVEL", "LEVEL", "\"LEVEL\"", "\"LEVEL\""},
        NameCase{"isnull", "isnull", "isnull", "\"isnull\"", "\"isnull\""},
        NameCase{"withx", "withx", "withx", "\"withx\"", "withx"}, NameCase{"a", "a", "a", "\"a\"", "a"},
        NameCase{"A.B", "[A.B]", nullptr, "\"A.B\"", "\"A.B\""},
        NameCase{"_X", "_X", "_X", "\"_X\"", "\"_X\""}, NameCase{"_x", "_x", "_x", "\"_x\"", "_x"},
        NameCase{"A@B", "A@B", "A@B", "\"A@B\"", "\"A@B\""},
        NameCase{"[x]", "[[x]]]", nullptr, "\"[x]\"", "\"[x]\""},
        NameCase{"\"orders\"", "[\"orders\"]", nullptr, "\"\"\"orders\"\"\"", "\"\"\"orders\"\"\""},
        NameCase{"ck_\xc3\xa9", "[ck_\xc3\xa9]", "ck_\xc3\xa9", "\"ck_\xc3\xa9\"", "\"ck_\xc3\xa9\""},
        NameCase{"", nullptr, nullptr, nullptr, nullptr}));

TEST(DDLNameTest, QualifiedCatalogueNameQuotesEachPartAsItsProductReadsIt)
{
    struct Case
    {
        const char* schema;
        const char* name;
        SQLDDLDialect dialect;
        const char* written; // null: refused
    };
    const Case cases[] = {
        {"dbo", "orders", SQLDDLDialect::SqlServer, "[dbo].[orders]"},
        {"Sales", "Order Details", SQLDDLDialect::SqlServer, "[Sales].[Order Details]"},
        // A catalogue name is exact: brackets and dots in it are part of the name.
        {"x]y", "a.b", SQLDDLDialect::SqlServer, "[x]]y].[a.b]"},
        {"hr", "a] CHECK CONSTRAINT ALL; --", SQLDDLDialect::SqlServer,
         "[hr].[a]] CHECK CONSTRAINT ALL; --]"},
        {"", "orders", SQLDDLDialect::SqlServer, nullptr},
        {"dbo", "", SQLDDLDialect::SqlServer, nullptr},
        {"public", "Orders", SQLDDLDialect::PostgreSql, "public.\"Orders\""},
        {"SCOTT", "EMP", SQLDDLDialect::Oracle, "SCOTT.EMP"},
        {"informix", "a b", SQLDDLDialect::Informix, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.schema) + "." + c.name);
        if (c.written == nullptr)
        {
            EXPECT_THROW(SQLCatalogueQualifiedDDLName(WQString(c.schema), WQString(c.name), c.dialect),
                         SQLException);
            continue;
        }
        EXPECT_EQ(SQLCatalogueQualifiedDDLName(WQString(c.schema), WQString(c.name), c.dialect), c.written);
    }
}
} // namespace
