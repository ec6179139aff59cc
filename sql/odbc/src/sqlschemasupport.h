// What the table and index operations of both backends share: the pause between attempts, the
// silenced exception hook and the literal form of a name in a catalogue condition.
#pragma once

#include "sqlexception.h"
#include "sqlutilities.h"
#include "wqcorestring.h"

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
