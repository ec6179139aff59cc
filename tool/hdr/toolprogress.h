// One self-overwriting progress line on standard error while a run lasts, when standard error is a
// terminal: "enabling constraints: 120 of 1,000 tables".
#pragma once

#include <chrono>
#include <string>

class ProgressLine
{
public:
    // prmShown: whether the line may be shown at all (standard error is a terminal).
    explicit ProgressLine(bool prmShown);
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Whether standard error is a terminal.
    static bool StandardErrorIsATerminal();

    // prmDone of prmPlanned statements have ended (prmPlanned 0: not known); prmTables: each statement
    // concerns a whole table. Drawn once the run has lasted a second, at most ten times a second.
    void Show(int prmDone, int prmPlanned, bool prmTables);
    // Takes the line away, so that what follows on the terminal starts on a clean line.
    void Clear();

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

// A count with its thousands separated by commas: 1,000.
std::string WithThousands(int prmValue);
