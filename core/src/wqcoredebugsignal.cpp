// Signal exceptions: the names of the structured-exception codes, and the translation of fault
// signals into WQSignalException.
#include "wqcoredebug.h"

#include "wqplatform.h"

#include <cstring>

namespace
{
// Turns a numeric fault code into an exception and, on request, into readable text.
// InstallExceptionTranslation registers TranslateFault, which throws a WQSignalException holding
// the code; the table is searched only when SignalName is called.
struct SignalNameEntry
{
    std::uint32_t code;
    const char* nameP;
};

constexpr SignalNameEntry SIGNAL_NAMES[] = {
    {0x00000000u, "WQ_STATUS WAIT 0"},
    {0x00000080u, "ABANDONED WAIT 0"},
    {0x000000C0u, "USER APC"},
    {0x00000102u, "TIMEOUT"},
    {0x00000103u, "PENDING"},
    {0x40000005u, "SEGMENT NOTIFICATION"},
    {0x80000001u, "GUARD PAGE VIOLATION"},
    {0x80000002u, "DATATYPE MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE STEP"},
    {0xC0000005u, "ACCESS VIOLATION"},
    {0xC0000006u, "IN PAGE ERROR"},
    {0xC0000017u, "NO MEMORY"},
    {0xC000001Du, "ILLEGAL INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE EXCEPTION"},
    {0xC0000026u, "INVALID DISPOSITION"},
    {0xC000008Cu, "ARRAY BOUNDS EXCEEDED"},
    {0xC000008Du, "FLOAT DENORMAL OPERAND"},
    {0xC000008Eu, "FLOAT DIVIDE BY ZERO"},
    {0xC000008Fu, "FLOAT INEXACT RESULT"},
    {0xC0000090u, "FLOAT INVALID OPERATION"},
    {0xC0000091u, "FLOAT OVERFLOW"},
    {0xC0000092u, "FLOAT STACK CHECK"},
    {0xC0000093u, "FLOAT UNDERFLOW"},
    {0xC0000094u, "INTEGER DIVIDE BY ZERO"},
    {0xC0000095u, "INTEGER OVERFLOW"},
    {0xC0000096u, "PRIVILEGED INSTRUCTION"},
    {0xC00000FDu, "STACK OVERFLOW"},
    {0xC000013Au, "CONTROL C EXIT"},
};

// Long enough for the longest name.
char gblSignalNameBuffer[32];

[[noreturn]] void TranslateFault(std::uint32_t prmCode)
{
    throw WQSignalException(prmCode);
}
} // namespace

// Any code is accepted and kept as given; one absent from the table shows up only in SignalName.
WQSignalException::WQSignalException(std::uint32_t prmCode)
    : WQException(new WQExceptionText("WQSignalException")), code_(prmCode)
{
}

// The result points into a buffer shared by all instances, so the next call overwrites it; copy
// the text to keep it. Code 0xC0000094 gives "INTEGER DIVIDE BY ZERO".
const char* WQSignalException::SignalName() const
{
    // Stays the answer when no entry matches.
    const char* nameP = "Continue";
    for (const SignalNameEntry& entry : SIGNAL_NAMES)
    {
        if (entry.code == code_)
        {
            nameP = entry.nameP;
        }
    }
    std::strncpy(gblSignalNameBuffer, nameP, sizeof(gblSignalNameBuffer) - 1);
    // strncpy writes no terminator when the name fills all 31 bytes it may copy; the longest name
    // now has 24 characters.
    gblSignalNameBuffer[sizeof(gblSignalNameBuffer) - 1] = '\0';
    return gblSignalNameBuffer;
}

void InstallExceptionTranslation()
{
    WQUnmaskFloatingPointFaults();
    WQSetFaultTranslator(TranslateFault);
}
