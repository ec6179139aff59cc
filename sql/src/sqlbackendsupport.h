// What the two backends share: text tests of the SQL generators, and for the schema operations the
// pause between attempts, the silenced exception hook and the literal form of a name in a catalogue
// condition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "sqlexception.h"
#include "sqlutilities.h"
#include "wqcorestring.h"

// True when the text holds one of the keywords (a generator's test for a statement that refuses a
// row lock).
inline bool SQLContainsAny(const WQString& prmText, std::initializer_list<const char*> prmKeywords)
{
    for (const char* keywordP : prmKeywords)
    {
        if (prmText.find(keywordP) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// True for a column name that is not qualified by its table.
inline bool SQLHasNoDot(const WQString& prmField)
{
    return prmField.find('.') == std::string::npos;
}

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

// A name compared with a catalogue column: the character literal with every "'" doubled, so that a
// name from the caller stays one value of the condition.
inline WQString SQLCatalogueLiteral(const WQString& prmName)
{
    return SQLQuoteLiteral(prmName.c_str());
}
