// The assertion macro. A false condition hands its literal text, the source file and the line to
// the assertion handler, then execution goes on with the next statement (in production the handler
// raises a WQException instead of returning).
#pragma once

// Formats "Assertion failed: ..." and passes it to the central error report. Always answers 0.
int WQAssertionFailed(const char* prmExpressionP, const char* prmFileNameP, int prmLine);

// The condition is evaluated once. "Default" failures are written as comma expressions such as
// WQASSERT(("Default assertion failed", 0)), whose left operand is there only for its text.
#define WQASSERT(prmCondition)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        _Pragma("GCC diagnostic push")                                                                       \
            _Pragma("GCC diagnostic ignored \"-Wunused-value\"") if (!(prmCondition))                        \
        {                                                                                                    \
            (void)WQAssertionFailed(#prmCondition, __FILE__, __LINE__);                                      \
        }                                                                                                    \
        _Pragma("GCC diagnostic pop")                                                                        \
    } while (0)
