// Text helpers shared by the statement classes: they compose or take apart SQL text and never
// reach a database.
#pragma once

#include <cstddef>
#include <vector>

#include "wqcorestring.h"

namespace SQLText
{
// Room reserved at construction for a statement's text and for the column and assignment lists of
// selects, inserts and updates, which most statements never outgrow.
constexpr std::size_t TEXT_RESERVE = 960;
// Room reserved at construction for an insert's value list.
constexpr std::size_t VALUE_LIST_RESERVE = 100;
// What SQLStatement::FormatNumber writes at most, its end included: "%.15g" of any double needs 24.
constexpr std::size_t NUMBER_TEXT_SIZE = 32;

// The value in decimal.
WQString Decimal(long prmValue);

// Splits at every ",", keeping empty items.
std::vector<WQString> SplitAtCommas(const WQString& prmList);

// Splits a list of SQL values at the commas outside quoted text literals and parentheses.
std::vector<WQString> SplitValuesAtCommas(const WQString& prmList);

// Splits at the commas outside parentheses and quoted texts, trimming blanks and dropping empty
// items: the items of a column list or of an ORDER BY list.
std::vector<WQString> SplitOutsideParentheses(const WQString& prmList);

// The names a result column answers to in an ORDER BY: its expression, then its alias if it has one.
std::vector<WQString> ColumnItemNames(const WQString& prmItem);

// Whether a value of an insert or update is the placeholder of a bound variable.
bool HoldsPlaceholder(const WQString& prmValue);
} // namespace SQLText
