// Names that go into DDL text. Constraint, table and index names come from the catalogue or from the
// caller and are written into statement texts; a name that could change what the statement does (a
// quote, a bracket, a semicolon, a blank, ...) must not be able to.
#pragma once

#include "wqcorestring.h"

class SQLException;

enum class SQLDDLDialect
{
    SqlServer,
    Informix,
    Oracle,
    PostgreSql
};

// True for an ordinary name: one or more dot-separated parts, each a letter or "_" followed by
// letters, digits, "_", "$", "#" or "@" (PostgreSQL: no "#" or "@"). Such names go into DDL text exactly
// as they are. On Informix and PostgreSQL bytes of 0x80 and above count as letters.
bool SQLIsPlainName(const WQString& prmName, SQLDDLDialect prmDialect);

// A name the caller passes, as it goes into a DDL text: an ordinary name, or one that is one
// well-formed quoted identifier of the product (SQL Server [name] with "]]" inside, SQL Server and
// Oracle and PostgreSQL "name" with '""' inside), goes in as given; any other name in the product's quoted
// form (SQL Server [name] with "]" doubled, Oracle and PostgreSQL "name" with '"' doubled). Informix reads
// delimited identifiers only when the client asks for them, so there such a name is refused with an
// SQLException saying so. An empty name, or one holding a zero byte, is refused on every product.
WQString SQLDDLName(const WQString& prmName, SQLDDLDialect prmDialect);

// As SQLDDLName, answering false instead of raising for a name that cannot be written.
bool SQLTryDDLName(const WQString& prmName, SQLDDLDialect prmDialect, WQString& prmWritten);

// A name read from the catalogue, which is the object's exact name: unquoted only when it is one
// ordinary identifier that the product reads back as that very name (no dot; on Oracle, which folds
// unquoted names to upper case, only upper-case letters, digits, "_", "$" and "#"; on PostgreSQL, which
// folds them to lower case, only lower-case letters, digits, "_" and "$", and no reserved word), any
// other in the product's quoted form. Informix refuses what it cannot write unquoted, as SQLDDLName does.
WQString SQLCatalogueDDLName(const WQString& prmName, SQLDDLDialect prmDialect);

// A table of the catalogue behind its schema, both names exact: on SQL Server always "[schema].[table]"
// (each with "]" doubled), elsewhere each part as SQLCatalogueDDLName writes it, joined by ".". An empty
// part, or one holding a zero byte, is refused.
WQString SQLCatalogueQualifiedDDLName(const WQString& prmSchema, const WQString& prmName,
                                      SQLDDLDialect prmDialect);

// The SQLException that refuses to write a name into a statement, saying why.
SQLException SQLNameRefusal(const WQString& prmName, const char* prmWhyP);
