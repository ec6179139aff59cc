// Array execution: one statement run for each row of the bound arrays.
#include "ocicall.h"

using namespace wqoci;

extern "C" sword oexn(void* cursor, sword iters, sword rowoff)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = CursorOf(prmRegistry, cursor);
                       if (!state.parsed || !state.statement)
                       {
                           Throw(kNoStatementParsed);
                       }
                       // Rows rowoff to iters - 1 are executed; iters is the size of the arrays.
                       if (iters < 1 || iters > 32767 || rowoff < 0 || rowoff >= iters)
                       {
                           Throw(kIterationCount);
                       }
                       for (const auto& bind : state.binds)
                       {
                           if (bind.second.piecewise)
                           {
                               Throw(kUnsupportedType);
                           }
                       }
                       state.collecting = false;
                       ExecuteRows(state, rowoff, iters);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}
