// The pause of the schema operations between attempts, which tests may replace.
#include "sqlbackendsupport.h"

#include "wqplatform.h"

SQLSchemaPauseFunction gblSQLSchemaPauseP = nullptr;

void SQLSchemaPause(unsigned prmMilliseconds)
{
    if (gblSQLSchemaPauseP != nullptr)
    {
        gblSQLSchemaPauseP(prmMilliseconds);
    }
    else
    {
        WQSleep(prmMilliseconds);
    }
}
