// The frame of every entry point: the registry lock, and failures turned into return codes, since no
// exception may cross into the calling program.
#ifndef OCICALL_H
#define OCICALL_H

#include "ociconvert.h"
#include "ocistate.h"

#include <exception>
#include <new>
#include <string>

namespace wqoci
{

template <typename F> sword Guarded(void* prmArea, F prmWork)
{
    Registry& registry = Registry::Instance();
    std::unique_lock<std::mutex> lock = registry.Lock();
    try
    {
        return prmWork(registry);
    }
    catch (const CallFailure& failure)
    {
        return registry.Fail(prmArea, registry.LogonOf(prmArea), failure.error);
    }
    catch (const wqstandin::Error& error)
    {
        return registry.Fail(prmArea, registry.LogonOf(prmArea), FromEngine(error));
    }
    catch (const std::exception& error)
    {
        return registry.Fail(prmArea, registry.LogonOf(prmArea),
                             CallError{kInternalError, "ORA-00600: internal error code, arguments: [" +
                                                           std::string(error.what()) + "]"});
    }
    catch (...)
    {
        return registry.Fail(prmArea, registry.LogonOf(prmArea), Failure(kInternalError));
    }
}

// The open cursor of a data area; ORA-01001 when the area holds none.
CursorState& CursorOf(Registry& prmRegistry, void* prmArea);
// The logged-on state of a logon data area; ORA-01012 when it is not logged on.
LogonState& LogonFor(Registry& prmRegistry, void* prmArea);

// Executes the parsed statement once for each array row from prmFirst up to prmEnd (exclusive), with
// the values bound for that row. The rows-processed count receives the rows changed so far, also when
// a row fails. A query executes once.
void ExecuteRows(CursorState& prmCursor, sb4 prmFirst, sb4 prmEnd);

} // namespace wqoci

#endif
