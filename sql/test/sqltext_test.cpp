// The functions that compose or take apart SQL text: one table of cases per function.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlstatement.h"
#include "sqlstatementtext.h"
#include "sqlutilities.h"
#include "sqlwhere.h"
#include "wqcoredebug.h"

namespace
{
using Items = std::vector<std::string>;

// Turns the library's strings into standard ones, so that a result compares with the expected
// items in one check and a failure prints both lists.
Items Strings(const std::vector<WQString>& prmItemsV)
{
    return Items(prmItemsV.begin(), prmItemsV.end());
}

// A list and the items it splits into.
struct SplitCase
{
    // The text handed to the splitter, also used to name the case in a failure message.
    const char* list;
    // The expected items in order. An empty list here means that nothing comes back, which differs
    // from one empty item.
    Items items;
};

// GoogleTest finds this by argument lookup and prints a failing case by its input. Without it the
// struct would appear as raw bytes, the address of the text among them.
void PrintTo(const SplitCase& prmCase, std::ostream* prmOut)
{
    *prmOut << '"' << prmCase.list << '"';
}

// The assignment list splitter belongs to the insert and update statements.
struct AssignmentLists : SQLInsertUpdate
{
    using SQLInsertUpdate::SplitAssignmentList;
};

class SplitAtCommasTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitAtCommasTest, SplitsAtEveryCommaAndKeepsEmptyItems)
{
    // An empty list gives no items, yet each comma separates two items even when one of them is
    // empty: ",a," gives "", "a" and "". Blanks stay with their item, so " a , b" gives " a " and
    // " b".
    EXPECT_EQ(Strings(SQLText::SplitAtCommas(WQString(GetParam().list))), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Lists, SplitAtCommasTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}},
                                           SplitCase{"a,b,c", {"a", "b", "c"}},
                                           SplitCase{"a,,b", {"a", "", "b"}}, SplitCase{",a,", {"", "a", ""}},
                                           SplitCase{" a , b", {" a ", " b"}}));

// Values of an insert and assignments of an update: a comma inside a text literal or inside a
// function's parentheses belongs to its value.
const SplitCase gblValueListCases[] = {
    {"", {}},
    {"1,'x',NULL", {"1", "'x'", "NULL"}},
    {"'a,b',2", {"'a,b'", "2"}},
    {"'it''s, here',3", {"'it''s, here'", "3"}},
    {"'(',x", {"'('", "x"}},
    {"a,", {"a", ""}},
    {"To_Date('2004/03/01 10:15:00','YYYY/MM/DD HH24:MI:SS'),7",
     {"To_Date('2004/03/01 10:15:00','YYYY/MM/DD HH24:MI:SS')", "7"}},
    {"COALESCE(?,0),?", {"COALESCE(?,0)", "?"}},
    {"{ts '2004-03-01 10:15:00'},{fn NOW()},:3", {"{ts '2004-03-01 10:15:00'}", "{fn NOW()}", ":3"}},
    // Assignments of an update.
    {"a=1,b='x'", {"a=1", "b='x'"}},
    {"d=To_Date('2004/03/01 10:15:00','YYYY/MM/DD HH24:MI:SS'),n=2",
     {"d=To_Date('2004/03/01 10:15:00','YYYY/MM/DD HH24:MI:SS')", "n=2"}},
    {"d=TO_DATE('2004/03/01','YYYY/MM/DD')", {"d=TO_DATE('2004/03/01','YYYY/MM/DD')"}},
    // A text that names the date function is one value like any other.
    {"note='see to_date',n=2", {"note='see to_date'", "n=2"}},
    {"'to_date',5,6", {"'to_date'", "5", "6"}},
};

class ValueListTest : public ::testing::TestWithParam<SplitCase>
{
};

// The commas that count are those outside literals and parentheses. In "'it''s, here',3" the
// doubled apostrophe does not end the literal, so the first comma belongs to the text and two
// items come back. In "'(',x" the parenthesis is text and opens no level, so the comma after it
// separates. A comma at the end still yields an empty last item.
TEST_P(ValueListTest, SplitsAtTheCommasBetweenValues)
{
    EXPECT_EQ(Strings(SQLText::SplitValuesAtCommas(WQString(GetParam().list))), GetParam().items);
    // The same table runs through the splitter of the insert and update statements, so the two
    // must agree on every case. A rule changed in one of them alone fails here.
    EXPECT_EQ(Strings(AssignmentLists::SplitAssignmentList(WQString(GetParam().list))), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Lists, ValueListTest, ::testing::ValuesIn(gblValueListCases));

class SplitOutsideParenthesesTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitOutsideParenthesesTest, KeepsFunctionsAndTextsWholeTrimsAndDropsEmptyItems)
{
    // Unlike the splitters above, this one trims each item and drops the empty ones: " , a ,,"
    // gives just "a". Unfinished input is not refused. An apostrophe or parenthesis left open runs
    // to the end of the list, so "a,f(b" gives "a" and "f(b".
    EXPECT_EQ(Strings(SQLText::SplitOutsideParentheses(WQString(GetParam().list))), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Lists, SplitOutsideParenthesesTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{" a , b ", {"a", "b"}},
                                           SplitCase{"COALESCE(a,b),c", {"COALESCE(a,b)", "c"}},
                                           SplitCase{"f(g(a,b),c),d", {"f(g(a,b),c)", "d"}},
                                           SplitCase{"a,'x,y'", {"a", "'x,y'"}},
                                           SplitCase{"',(',b", {"',('", "b"}}, SplitCase{" , a ,,", {"a"}},
                                           SplitCase{"a,'b", {"a", "'b"}}, SplitCase{"a,f(b", {"a", "f(b"}},
                                           SplitCase{"b DESC, a", {"b DESC", "a"}}));

// A result column and the names an ORDER BY may give it.
class ColumnItemNamesTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(ColumnItemNamesTest, AnExpressionAnswersToItselfAndToItsAlias)
{
    // The whole item comes first and the alias, where there is one, second: "SUM(B) TOTAL" answers
    // to itself and to "TOTAL". The word AS is optional, and a quoted alias keeps its quotes. In
    // "A -B" the last word belongs to the expression, so the item has one name.
    EXPECT_EQ(Strings(SQLText::ColumnItemNames(WQString(GetParam().list))), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnItemNamesTest,
    ::testing::Values(SplitCase{"A", {"A"}}, SplitCase{"T.A", {"T.A"}},
                      SplitCase{"B AS BEE", {"B AS BEE", "BEE"}},
                      SplitCase{"SUM(B) TOTAL", {"SUM(B) TOTAL", "TOTAL"}},
                      SplitCase{"'X' LABEL", {"'X' LABEL", "LABEL"}},
                      SplitCase{"A \"Name\"", {"A \"Name\"", "\"Name\""}},
                      // An operand after an operator is no alias, nor is a function's last argument.
                      SplitCase{"A + B", {"A + B"}}, SplitCase{"A -B", {"A -B"}},
                      SplitCase{"COALESCE(B, 0)", {"COALESCE(B, 0)"}}));

// Whether a value of an insert or update is a bound variable's placeholder.
struct PlaceholderCase
{
    // The value as it would stand in the statement, with the apostrophes of a text included.
    const char* value;
    bool placeholder;
};

void PrintTo(const PlaceholderCase& prmCase, std::ostream* prmOut)
{
    *prmOut << '"' << prmCase.value << '"';
}

class PlaceholderTest : public ::testing::TestWithParam<PlaceholderCase>
{
};

TEST_P(PlaceholderTest, AQuestionMarkOutsideTextsOrALeadingColonIsAPlaceholder)
{
    // A question mark counts wherever it stands outside a text, even within a function, as in
    // "COALESCE(?,0)". The doubled apostrophe in "'it''s?'" keeps the text open, so its question
    // mark does not count, while in "'a',?" the text has ended before it.
    EXPECT_EQ(SQLText::HoldsPlaceholder(WQString(GetParam().value)), GetParam().placeholder);
}

INSTANTIATE_TEST_SUITE_P(Values, PlaceholderTest,
                         ::testing::Values(PlaceholderCase{"?", true}, PlaceholderCase{":3", true},
                                           PlaceholderCase{"COALESCE(?,0)", true},
                                           PlaceholderCase{"'why?'", false},
                                           PlaceholderCase{"'it''s?'", false}, PlaceholderCase{"'a',?", true},
                                           PlaceholderCase{"NULL", false}, PlaceholderCase{"'a:b'", false},
                                           PlaceholderCase{"", false}));

// ---- ORDER BY positions and column lists

struct OrderByCase
{
    // The complete select before the rewrite.
    const char* text;
    // The result columns, passed separately from the select. Positions are counted in this list,
    // from 1.
    const char* columns;
    // The complete select afterwards, equal to the text before where nothing can be replaced.
    const char* expected;
};

void PrintTo(const OrderByCase& prmCase, std::ostream* prmOut)
{
    *prmOut << '"' << prmCase.text << '"';
}

// In the first case B is the second column and keeps its direction, giving "2 DESC", while A is
// the first and names no direction, giving "1 ASC". A name that fits two columns becomes both
// positions: "a" over "a,a" gives "1 ASC, 2 ASC". Keywords match in either case, and a select
// without ORDER BY, or with nothing after it, comes back as it was.
const OrderByCase gblOrderByCases[] = {
    {"SELECT A,B FROM t ORDER BY B DESC, A", "A,B", "SELECT A,B FROM t ORDER BY 2 DESC, 1 ASC"},
    {"SELECT a,b FROM t ORDER BY b asc", "a,b", "SELECT a,b FROM t ORDER BY 2 ASC"},
    {"select a,b from t order by b", "a,b", "select a,b from t order by 2 ASC"},
    {"SELECT a,b FROM t", "a,b", "SELECT a,b FROM t"},
    {"SELECT a,b FROM t ORDER BY c", "a,b", "SELECT a,b FROM t ORDER BY c"},
    {"SELECT a FROM t ORDER BY", "a", "SELECT a FROM t ORDER BY"},
    {"SELECT a FROM t ORDER BY ", "a", "SELECT a FROM t ORDER BY "},
    {"SELECT a,a FROM t ORDER BY a", "a,a", "SELECT a,a FROM t ORDER BY 1 ASC, 2 ASC"},
    // An item that names no result column keeps its place as written, so that the order stays the
    // one asked for.
    {"SELECT a,b FROM t ORDER BY a, c, b DESC", "a,b", "SELECT a,b FROM t ORDER BY 1 ASC, c, 2 DESC"},
    {"SELECT c.oid,r.relname FROM x ORDER BY c.oid, k.i", "c.oid,r.relname",
     "SELECT c.oid,r.relname FROM x ORDER BY 1 ASC, k.i"},
    {"SELECT a FROM t ORDER BY \"Mixed\" DESC, a", "a", "SELECT a FROM t ORDER BY \"Mixed\" DESC, 1 ASC"},
    // What follows the items stays.
    {"SELECT a,b FROM t ORDER BY a, b FOR UPDATE NOWAIT", "a,b",
     "SELECT a,b FROM t ORDER BY 1 ASC, b FOR UPDATE NOWAIT"},
    {"SELECT a FROM t ORDER BY a, f(b", "a", "SELECT a FROM t ORDER BY 1 ASC, f(b"},
    {"SELECT a,b FROM t ORDER BY a, b DESC FOR UPDATE", "a,b",
     "SELECT a,b FROM t ORDER BY 1 ASC, 2 DESC FOR UPDATE"},
    {"SELECT a,b FROM t ORDER BY b desc nulls last, a", "a,b",
     "SELECT a,b FROM t ORDER BY 2 DESC nulls last, 1 ASC"},
    // Aliases, expressions with blanks and functions with several arguments are one column each.
    {"SELECT a,SUM(b) total,c FROM t GROUP BY a,c ORDER BY total DESC", "a,SUM(b) total,c",
     "SELECT a,SUM(b) total,c FROM t GROUP BY a,c ORDER BY 2 DESC"},
    {"SELECT a,b AS bee FROM t ORDER BY bee, a DESC", "a,b AS bee",
     "SELECT a,b AS bee FROM t ORDER BY 2 ASC, 1 DESC"},
    {"SELECT COALESCE(a,b),c FROM t ORDER BY c", "COALESCE(a,b),c",
     "SELECT COALESCE(a,b),c FROM t ORDER BY 2 ASC"},
    {"SELECT a + b,b FROM t ORDER BY b", "a + b,b", "SELECT a + b,b FROM t ORDER BY 2 ASC"},
    {"SELECT a,COALESCE(b, 0) FROM t ORDER BY COALESCE(b, 0) DESC", "a,COALESCE(b, 0)",
     "SELECT a,COALESCE(b, 0) FROM t ORDER BY 2 DESC"},
    // The ORDER BY of a sub-select is left to it, and one inside a text literal is no ORDER BY.
    {"SELECT a,b FROM t WHERE a IN (SELECT TOP 1 a FROM u ORDER BY a) ORDER BY b", "a,b",
     "SELECT a,b FROM t WHERE a IN (SELECT TOP 1 a FROM u ORDER BY a) ORDER BY 2 ASC"},
    {"SELECT a FROM t WHERE n = 'x ORDER BY a, b'", "a", "SELECT a FROM t WHERE n = 'x ORDER BY a, b'"},
    {"SELECT a FROM t WHERE n = ')' ORDER BY a", "a", "SELECT a FROM t WHERE n = ')' ORDER BY 1 ASC"},
    {"SELECT a FROM t WHERE n = 'ORDER BY' ORDER BY a", "a",
     "SELECT a FROM t WHERE n = 'ORDER BY' ORDER BY 1 ASC"},
};

class OrderByPositionsTest : public ::testing::TestWithParam<OrderByCase>
{
};

TEST_P(OrderByPositionsTest, NamesOfResultColumnsBecomeTheirPositions)
{
    WQString text(GetParam().text);
    // The select is rewritten in place, which is why the test first makes a string of its own from
    // the case.
    SQLSelect::OrderByPositions(text, WQString(GetParam().columns));
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Selects, OrderByPositionsTest, ::testing::ValuesIn(gblOrderByCases));

struct ColumnPositionCase
{
    const char* name;
    const char* columns;
    int position; // 0: not in the list
};

void PrintTo(const ColumnPositionCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.name << " in " << prmCase.columns;
}

class ColumnPositionTest : public ::testing::TestWithParam<ColumnPositionCase>
{
};

// Positions count from 1 and an item must match as a whole: "id" in "pid,id,idx" is 2, although
// "pid" holds the same letters. The blank before an item does not count, so "b" is found in "a,
// b".
TEST_P(ColumnPositionTest, CountsTheItemsUpToTheNamedOne)
{
    const ColumnPositionCase& c = GetParam();
    // The 0 is a mark of this table and not an answer of the function: a name that is missing from
    // the list raises an exception.
    if (c.position == 0)
    {
        EXPECT_THROW(SQLSelect::ColumnPosition(WQString(c.name), WQString(c.columns)), WQException);
    }
    else
    {
        EXPECT_EQ(SQLSelect::ColumnPosition(WQString(c.name), WQString(c.columns)), c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnPositionTest,
    ::testing::Values(ColumnPositionCase{"a", "a,b,c", 1}, ColumnPositionCase{"c", "a,b,c", 3},
                      ColumnPositionCase{"t.a", "x,t.a", 2},
                      // The whole item is the name, not a part of another one.
                      ColumnPositionCase{"b", "ab,b", 2}, ColumnPositionCase{"id", "pid,id,idx", 2},
                      ColumnPositionCase{"b", "a, b", 2}, ColumnPositionCase{"a", "ab,ba", 0},
                      ColumnPositionCase{"z", "a,b", 0}));

struct FirstItemCase
{
    const char* list;
    // Whether the list holds an item at all; blanks and commas alone are none.
    bool found;
    // What the output argument holds afterwards, which is the empty text when no item was found.
    const char* item;
    // The list after the call: the leading blanks and commas are gone, the item is still in front.
    const char* listAfter;
};

void PrintTo(const FirstItemCase& prmCase, std::ostream* prmOut)
{
    *prmOut << '"' << prmCase.list << '"';
}

class FirstListItemTest : public ::testing::TestWithParam<FirstItemCase>
{
};

// From " ,,first,second" the call answers true, gives "first" and leaves "first,second". A second
// call on that list would find "first" again, so a caller that walks the list has to remove the
// item itself. Blanks after an item are not trimmed: "a ,b" gives "a ".
TEST_P(FirstListItemTest, SkipsLeadingBlanksAndCommasAndLeavesTheItemInTheList)
{
    WQString list(GetParam().list);
    // The preset text shows that the output is written in every case: for a list without items it
    // must come back empty, not as it was.
    WQString item("untouched");
    EXPECT_EQ(SQLSelect::FirstListItem(list, item), GetParam().found);
    EXPECT_EQ(item, GetParam().item);
    EXPECT_EQ(list, GetParam().listAfter);
}

INSTANTIATE_TEST_SUITE_P(Lists, FirstListItemTest,
                         ::testing::Values(FirstItemCase{" ,,first,second", true, "first", "first,second"},
                                           FirstItemCase{"only", true, "only", "only"},
                                           FirstItemCase{"a ,b", true, "a ", "a ,b"},
                                           FirstItemCase{" , ", false, "", ""},
                                           FirstItemCase{"", false, "", ""}));

// ---- literals

struct NumberCase
{
    double value;
    const char* text;
};

void PrintTo(const NumberCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.text;
}

// Numbers are written with the default connection's backend; this one never connects.
class LiteralTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so this connection lives exactly as long as
    // one test.
    DatabaseConnection itsOdbc{true, SQL_BACKEND_ODBC, true};
};

// The parameter comes through WithParamInterface because LiteralTest already derives from the Test
// class; TestWithParam would bring in that base a second time.
class FormatNumberTest : public LiteralTest, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(FormatNumberTest, FifteenSignificantDigitsWithADecimalPoint)
{
    // The caller provides the buffer. The longest text of the table, "-1.79769313486232e+308",
    // takes 22 characters and the closing zero.
    char buffer[64];
    SQLStatement::FormatNumber(GetParam().value, buffer);
    EXPECT_STREQ(buffer, GetParam().text);
    // Appending a double to a string must give the same text as the direct call, so that a number
    // reads alike whichever way it enters a statement. A third has 15 digits after the point, a
    // whole number has no point, and 1e20 is written with an exponent.
    WQString appended("x=");
    appended << GetParam().value;
    EXPECT_EQ(appended, std::string("x=") + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, FormatNumberTest,
                         ::testing::Values(NumberCase{0.1, "0.1"}, NumberCase{0, "0"}, NumberCase{-3, "-3"},
                                           NumberCase{123456789.125, "123456789.125"},
                                           NumberCase{1.0 / 3, "0.333333333333333"},
                                           NumberCase{1e20, "1e+20"}, NumberCase{-2.5e-7, "-2.5e-07"},
                                           NumberCase{-1.7976931348623157e308, "-1.79769313486232e+308"}));

TEST_F(LiteralTest, EachTypeIsAppendedAsItsSQLLiteral)
{
    WQString text;
    int number = -3;
    long big = 1234567890123L;
    // Above 2147483647, the largest signed 32-bit number: written as a signed 32-bit value it
    // would come out as -294967296.
    SQLULongValue unsignedValue = 4000000000u;
    double tenth = 0.1;
    text << "a=" << number << ",b=" << big << ",c=" << unsignedValue << ",d=" << tenth << ",e=" << SQLId(12)
         << ",f=" << SQLId();
    // An identifier without a value is appended as NULL with a blank before it, hence "f= NULL",
    // while one with a value adds just its digits.
    EXPECT_EQ(text, "a=-3,b=1234567890123,c=4000000000,d=0.1,e=12,f= NULL");
}

TEST_F(LiteralTest, NumbersUseADecimalPointWhateverTheLocale)
{
    const char* previousP = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because the pointer from setlocale may no longer hold the old name after
    // the next call.
    std::string previous = previousP != nullptr ? previousP : "C";
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    bool switched = false;
    for (const char* localeP : locales)
    {
        // A null answer means that the locale is not installed and leaves the current one in
        // force, so the loop goes on to the next name and stops at the first that works.
        if (std::setlocale(LC_NUMERIC, localeP) != nullptr)
        {
            switched = true;
            break;
        }
    }
    char buffer[64];
    SQLStatement::FormatNumber(0.1, buffer);
    // The locale belongs to the whole process, so it is put back right after the number is written
    // and before anything can leave the test.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_STREQ(buffer, "0.1");
    // The skip comes after the check, so a wrong text fails the test even on a machine without
    // these locales.
    if (!switched)
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed; checked in the C locale only";
    }
}

struct QuoteCase
{
    const char* text; // null: no text
    const char* literal;
};

void PrintTo(const QuoteCase& prmCase, std::ostream* prmOut)
{
    *prmOut << (prmCase.text != nullptr ? prmCase.text : "(null)");
}

class QuoteLiteralTest : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(QuoteLiteralTest, EnclosesInApostrophesAndDoublesEveryApostrophe)
{
    // Two apostrophes become four and the enclosing pair makes six. A null pointer gives the same
    // literal as an empty text, not the word NULL, and a backslash stays single.
    EXPECT_EQ(SQLQuoteLiteral(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuoteLiteralTest,
                         ::testing::Values(QuoteCase{"O'Brien", "'O''Brien'"}, QuoteCase{"", "''"},
                                           QuoteCase{nullptr, "''"}, QuoteCase{"''", "''''''"},
                                           QuoteCase{"x'; drop table t; --", "'x''; drop table t; --'"},
                                           QuoteCase{"a\\b", "'a\\b'"}));

// ---- lists

std::vector<std::int32_t> Numbers(int prmCount)
{
    // Gives 1 up to the count, so each value equals its place in the list and a chunk border shows
    // in the expected text. A count of 0 gives an empty vector.
    std::vector<std::int32_t> values;
    for (int i = 1; i <= prmCount; ++i)
    {
        values.push_back(i);
    }
    return values;
}

// Both ends are included and the comma goes before each number but the first: 1 to 3 gives
// "1,2,3".
std::string Joined(int prmFirst, int prmLast)
{
    std::string text;
    for (int i = prmFirst; i <= prmLast; ++i)
    {
        text += (i > prmFirst ? "," : "") + std::to_string(i);
    }
    return text;
}

struct InListCase
{
    int count;
    // Whether the first chunk starts with IN; the chunks after it carry the column name and IN
    // either way.
    bool withIn;
    // A string of its own, as the long lists are put together when the table is built.
    std::string expected;
};

void PrintTo(const InListCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.count << " values, with IN " << prmCase.withIn;
}

class AppendInListTest : public ::testing::TestWithParam<InListCase>
{
};

// A chunk holds at most 254 values, so 600 values make chunks of 254, 254 and 92, the last from
// 509 to 600. The column name appears from the second chunk on, since the first continues text in
// which the caller has already named it. An empty list still writes its parentheses.
TEST_P(AppendInListTest, ChunksOf254JoinedByOr)
{
    WQString target;
    AppendInList(target, Numbers(GetParam().count), GetParam().withIn, WQString("id"));
    EXPECT_EQ(std::string(target), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AppendInListTest,
    ::testing::Values(InListCase{0, true, " IN ()"}, InListCase{0, false, " ()"},
                      InListCase{3, true, " IN (1,2,3)"},
                      InListCase{254, true, " IN (" + Joined(1, 254) + ")"},
                      InListCase{255, true, " IN (" + Joined(1, 254) + ") OR id IN (255)"},
                      InListCase{255, false, " (" + Joined(1, 254) + ") OR id IN  (255)"},
                      InListCase{600, true,
                                 " IN (" + Joined(1, 254) + ") OR id IN (" + Joined(255, 508) +
                                     ") OR id IN (" + Joined(509, 600) + ")"}));

TEST(AppendInListTest, IdentifiersGiveTheirValues)
{
    WQString target;
    AppendInList(target, std::vector<SQLId>{SQLId(4), SQLId(9)}, true, WQString("id"));
    EXPECT_EQ(target, " IN (4,9)");
}

TEST(AppendToListTest, CommaBetweenItemsAndEmptyItemsRefused)
{
    WQString list;
    AppendToList(list, WQString("t1"));
    EXPECT_EQ(list, "t1");
    // The first item went in without a comma; this one, passed as a plain character pointer, gets
    // one before it.
    AppendToList(list, "t2");
    EXPECT_EQ(list, "t1,t2");
    EXPECT_THROW(AppendToList(list, WQString("")), WQException);
    // The cast selects the overload for character pointers, where null is refused just like an
    // empty text.
    EXPECT_THROW(AppendToList(list, static_cast<const char*>(nullptr)), WQException);
    EXPECT_THROW(AppendToList(list, ""), WQException);
    // A refused item must leave the list as it was, without a trailing comma.
    EXPECT_EQ(list, "t1,t2");
}
} // namespace
