// The progress line of a run on a terminal.
#include "toolprogress.h"

#include <unistd.h>

#include <cstdio>

namespace
{
// Back to the start of the line and erase it.
constexpr const char* ERASE_LINE = "\r\033[K";
} // namespace

std::string WithThousands(int prmValue)
{
    std::string digits = std::to_string(prmValue < 0 ? -prmValue : prmValue);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return prmValue < 0 ? "-" + digits : digits;
}

ProgressLine::ProgressLine(bool prmShown)
    : shown_(prmShown), start_(std::chrono::steady_clock::now()), lastDrawn_(start_)
{
}

bool ProgressLine::StandardErrorIsATerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void ProgressLine::Show(int prmDone, int prmPlanned, bool prmTables)
{
    if (!shown_)
    {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) ||
        (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100) && prmDone != prmPlanned))
    {
        return;
    }
    std::string text = std::string(ERASE_LINE) + "enabling constraints: " + WithThousands(prmDone);
    if (prmPlanned > 0)
    {
        text += " of " + WithThousands(prmPlanned);
    }
    text += prmTables ? " tables" : " constraints";
    // Standard error is unbuffered: one write, so that the line never shows half drawn.
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fflush(stderr);
    drawn_ = true;
    lastDrawn_ = now;
}

void ProgressLine::Clear()
{
    if (drawn_)
    {
        (void)std::fputs(ERASE_LINE, stderr);
        (void)std::fflush(stderr);
        drawn_ = false;
    }
}
