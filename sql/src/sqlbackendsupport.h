// What the two backends share: the log-on's title check, text tests and the outer join form of the
// SQL generators, and for the schema operations the pause between attempts, repeated attempts, the
// silenced exception hook, a statement whose failure is the answer false and the literal form of a
// name in a catalogue condition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sqlexception.h"
#include "sqlutilities.h"
#include "wqcorestring.h"

// True when the text holds one of the keywords (a generator's test for a statement that refuses a
// row lock).
inline bool SQLContainsAny(const WQString& prmText, const char* const* prmFirstP, const char* const* prmEndP)
{
    for (const char* const* keywordP = prmFirstP; keywordP != prmEndP; ++keywordP)
    {
        if (prmText.find(*keywordP) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

inline bool SQLContainsAny(const WQString& prmText, std::initializer_list<const char*> prmKeywords)
{
    return SQLContainsAny(prmText, prmKeywords.begin(), prmKeywords.end());
}

inline bool SQLContainsAny(const WQString& prmText, const std::vector<const char*>& prmKeywordsV)
{
    return SQLContainsAny(prmText, prmKeywordsV.data(), prmKeywordsV.data() + prmKeywordsV.size());
}

// True for a column name that is not qualified by its table.
inline bool SQLHasNoDot(const WQString& prmField)
{
    return prmField.find('.') == std::string::npos;
}

// The two sides of an outer join's condition, after asserting that the tables and the first field are
// named: each field qualified by its table when it names none; an empty second field is the first.
struct SQLOuterJoinSides
{
    WQString mainSide;
    WQString optionalSide;
};
SQLOuterJoinSides SQLOuterJoinCondition(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                                        const WQString& prmLinkedFieldTable1,
                                        const WQString& prmLinkedFieldTable2);

// The outer join as Oracle writes it: both tables in the table list (each once) and the condition with
// "(+)" on the optional side, joined to the where text by " AND ".
void SQLAppendOracleOuterJoin(WQString& prmFromClause, WQString& prmWhereText,
                              const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                              const SQLOuterJoinSides& prmSides);

// The log-on's check of the console title: a parenthesis in it stops the log-on, after a message box
// that says why. True when the log-on must stop.
bool SQLTitleStopsLogOn();

// Per-row size of a value that a multi-row fetch stages for a value object: a date in the backend's
// binary form (prmDateSize bytes), an identifier or nullable integer as 32 bits; 0 for the types
// fetched straight into the caller's arrays.
inline std::size_t SQLStagedSize(std::int32_t prmType, std::size_t prmDateSize)
{
    switch (prmType)
    {
    case SQL_DATE_T:
        return prmDateSize;
    case SQL_ID_T:
    case SQL_NULLINT_T:
        return sizeof(std::int32_t);
    default:
        return 0;
    }
}

// A buffer for one name read from a catalogue: the longest names of the three products have 128
// bytes, and the terminator follows.
constexpr std::int32_t SQL_CATALOGUE_NAME_BYTES = 128 + 1;

// The pause between attempts of the schema operations. It is WQSleep unless replaced; tests put a
// recorder in its place to count the pauses without waiting for them.
using SQLSchemaPauseFunction = void (*)(unsigned prmMilliseconds);
extern SQLSchemaPauseFunction gblSQLSchemaPauseP;
void SQLSchemaPause(unsigned prmMilliseconds);

// Takes SQLExceptionHook away for the life of the object and puts the saved value back on every way
// out, so that the exceptions that an operation provokes and absorbs run no hook.
class SQLExceptionHookSilencer
{
public:
    SQLExceptionHookSilencer() : savedHook_(SQLExceptionHook)
    {
        if (SQLExceptionHook != nullptr)
        {
            SQLExceptionHook = nullptr;
        }
    }
    ~SQLExceptionHookSilencer() { SQLExceptionHook = savedHook_; }
    SQLExceptionHookSilencer(const SQLExceptionHookSilencer&) = delete;
    SQLExceptionHookSilencer& operator=(const SQLExceptionHookSilencer&) = delete;

private:
    SQLExceptionHookFunction savedHook_;
};

class DatabaseConnection;
class SQLStatement;

// Identifiers for rows prmFirstRow to prmNumElem - 1 of an array insert, reserved for the table from
// the sequence connection and written consecutively into the array: a row lies prmRowStride bytes
// after the one before when the stride is above 0, else it is the next element.
void SQLReserveRowIds(DatabaseConnection* prmConnectionP, const WQString& prmTableName, SQLId* prmRetIdV,
                      int prmRowStride, int prmNumElem, int prmFirstRow);

// Runs the statement with the exception hook silenced; a failure is the answer false (another
// session holding the table, for a lock).
bool SQLExecuteSilenced(SQLStatement& prmStatement);

// Makes up to prmAttempts attempts of a schema statement, pausing prmPauseMs after each that fails
// with an SQLException; other exceptions leave at once. Answers the outcome of the last attempt made,
// or prmResultSoFar when no attempt is made.
bool SQLAttemptWithPauses(int prmAttempts, unsigned prmPauseMs, const std::function<void()>& prmAttempt,
                          bool prmResultSoFar);

// A name compared with a catalogue column: the character literal with every "'" doubled, so that a
// name from the caller stays one value of the condition.
inline WQString SQLCatalogueLiteral(const WQString& prmName)
{
    return SQLQuoteLiteral(prmName.c_str());
}
