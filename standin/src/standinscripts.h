// The statements that database scripts hold besides tables, indexes and data: generated column values
// and sequences (standingenerated.cpp), privileges, comments, views dropped and the compound forms
// (SQL Server's IF, CREATE SCHEMA) that carry other statements (standinscripts.cpp).
#ifndef STANDINSCRIPTS_H
#define STANDINSCRIPTS_H

#include "standinparser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wqstandin
{

// ---- generated values (standingenerated.cpp) ----------------------------------------------------

// Records the generated column of a new table, replacing what an earlier table of that name left.
void RecordGenerated(sqlite3* prmDb, const std::string& prmTable, const std::string& prmColumn,
                     std::int64_t prmStart, std::int64_t prmIncrement);
GeneratedColumn FindGenerated(sqlite3* prmDb, const std::string& prmTable);
// Where the value of a table's generated column comes from in an INSERT.
struct GeneratedPlacement
{
    std::string table, column;  // column empty: the table has no generated column
    std::vector<Token> written; // the columns the SQLite statement names
    size_t at = SIZE_MAX;       // the position of the generated column's value among the values given
    bool appended = false;      // the column was left out: its value follows the ones given
};

// Places the generated column among an INSERT's columns (prmColumns: those it names, or all the
// table's when prmListed is false), refusing what the product refuses; SQL Server's INSERT without a
// column list leaves the column out of prmColumns.
GeneratedPlacement PlaceGenerated(Product prmProduct, const std::string& prmTable,
                                  const GeneratedColumn& prmFound, bool prmListed,
                                  std::vector<Token>& prmColumns);
// The SQLite text of a generated column's value: the next one when prmGiven is empty, else the value
// given (Informix: 0 also takes the next one), which moves the counter on when beyond it.
std::string GeneratedValueSql(const GeneratedPlacement& prmPlacement, const std::string& prmGiven);
// INSERT ... SELECT: the query's rows (prmCount columns) with the generated column's value made for each.
std::string GeneratedRowsSql(const GeneratedPlacement& prmPlacement, size_t prmCount,
                             const std::string& prmQuery);
// SQL Server does not update an identity column (8102).
void CheckGeneratedNotAssigned(Product prmProduct, const GeneratedColumn& prmFound,
                               const std::vector<Token>& prmColumns);
// SQL Server: SET IDENTITY_INSERT table ON | OFF.
void SetIdentityInsert(sqlite3* prmDb, const std::vector<Token>& prmTokens);
// The SQLite text of Oracle's sequence.NEXTVAL / sequence.CURRVAL.
std::string SequenceValueSql(const std::string& prmSequence, bool prmNext);
// CREATE SEQUENCE, DROP SEQUENCE (Oracle); false for other statements.
bool RunSequenceStatement(sqlite3* prmDb, Product prmProduct, const std::vector<Token>& prmTokens);
// The functions that make the values, for each connection.
void RegisterGeneratedFunctions(sqlite3* prmDb, Product prmProduct);

// An error raised inside an SQLite function, carried through SQLite's message and read back whole by
// MapSqliteError.
std::string CarriedError(const Error& prmError);
bool ReadCarriedError(const std::string& prmMessage, Error& prmOut);

// ---- statements of scripts (standinscripts.cpp) --------------------------------------------------

// SQL Server's OBJECTPROPERTY(id, property) of the scripts' IF conditions, for each connection.
void RegisterScriptFunctions(sqlite3* prmDb);

// A new table starts without the comments that a table of that name dropped before had.
void ForgetComments(sqlite3* prmDb, const std::string& prmTable);

// Whether the tokens are one of the schema statements of this file (GRANT, REVOKE, COMMENT, DROP VIEW,
// CREATE / DROP SEQUENCE), which run as schema statements.
bool IsScriptSchemaStatement(Product prmProduct, const std::vector<Token>& prmTokens);
// Runs one of them; false for other statements.
bool RunScriptSchemaStatement(SchemaContext& prmContext, const std::vector<Token>& prmTokens);

// A statement that carries others: SQL Server's IF condition statement, CREATE SCHEMA AUTHORIZATION
// owner statement ... (Informix, Oracle).
struct Compound
{
    std::string conditionSql;                // IF: an SQLite query answering 1 when the statement runs
    std::vector<std::vector<Token>> members; // the statements carried, in order
};

// Whether the tokens are such a statement.
bool IsCompound(Product prmProduct, const std::vector<Token>& prmTokens);
// Reads it (prmUser: the connected user, the only owner a schema may be created for).
Compound ReadCompound(Product prmProduct, const std::vector<Token>& prmTokens, const SchemaLookup& prmSchema,
                      const std::string& prmUser);

} // namespace wqstandin

#endif
