// Names that go into DDL text. Constraint, table and index names come from the catalogue or from the
// caller and are written into statement texts; a name that could change what the statement does (a
// quote, a bracket, a semicolon, a blank, ...) must not be able to.
#pragma once

#include "wqcorestring.h"

enum class SQLDDLDialect
{
    SqlServer,
    Informix,
    Oracle
};

// True for an ordinary name: one or more dot-separated parts, each a letter or "_" followed by
// letters, digits, "_", "$", "#" or "@". Such names go into DDL text exactly as they are.
bool SQLIsPlainName(const WQString& prmName);

// The name as it goes into a DDL text: an ordinary name unchanged; any other name in the product's
// quoted-identifier form (SQL Server [name] with "]" doubled, Oracle "name" with '"' doubled). Informix
// reads delimited identifiers only when the client asks for them, so there such a name is refused with
// an SQLException saying so. An empty name is refused on every product.
WQString SQLDDLName(const WQString& prmName, SQLDDLDialect prmDialect);

// The name between double quotes, for the one SQL Server text that always quotes its table name;
// a name that is not ordinary gets the bracket form instead, so it cannot end the quotes early.
WQString SQLDoubleQuotedDDLName(const WQString& prmName);
