// What the tool learns of each statement of the constraint operation: the lines of --list and
// --verbose, the totals, and the stop after the statement in progress when the run is interrupted.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sqlschemaobserver.h"

class StepReport : public SQLSchemaObserver
{
public:
    enum class Mode
    {
        List, // every statement is held back and listed
        Run   // statements are sent until the run is interrupted
    };

    // prmDescribe: the lines are wanted, so steps should name their tables even where that costs a
    // catalogue read. prmInterruptedP answers whether the run must stop before the next statement.
    StepReport(Mode prmMode, bool prmDescribe, bool prmValidate, std::function<bool()> prmInterruptedP);

    bool Send(const SQLSchemaStep& prmStep) override;
    void Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                 const WQString& prmMessage) override;
    bool NamesTables() const override { return describe_; }
    bool ChecksExistingRows() const override { return validate_; }
    bool KeepsGoing() const override { return keepGoing_; }
    // Whether an operation that stops at its first failure (Oracle) is asked to try every statement.
    void SetKeepGoing(bool prmKeepGoing) { keepGoing_ = prmKeepGoing; }

    // Called at the end of each unit of work (the commit after each constraint), when set.
    void SetUnitDone(std::function<void()> prmUnitDoneP) { unitDoneP_ = std::move(prmUnitDoneP); }
    void UnitDone() override;
    // From now on every statement is held back, reported skipped with this reason.
    void StopSending(const std::string& prmReason) { stopReason_ = prmReason; }

    // Each line is written to prmOutP (and flushed) as soon as it is final: a failure or a skip at
    // once, an enabled statement once it is committed. Write then adds what is left.
    void SetLive(std::ostream* prmOutP) { liveP_ = prmOutP; }
    // The progress line drawn as statements end.
    void SetProgress(class ProgressLine* prmProgressP) { progressP_ = prmProgressP; }
    // Takes the progress line away before other output goes to the terminal.
    void ClearProgress();
    void Planned(int prmStatements) override { planned_ += prmStatements; }

    // The statements enabled so far have been committed: they are kept whatever happens later.
    void Committed();
    // The transaction of the statements enabled since the last commit was lost (a failed commit, a
    // lost connection): each of them becomes a failure with this code and text.
    void Undone(const std::string& prmCode, const std::string& prmReason);
    // What the catalogue, read again after the run, shows still disabled: one line each, and a count
    // in the totals line when there is any.
    void SetDisabled(const std::vector<SQLDisabledConstraint>& prmDisabledV);
    int Disabled() const { return static_cast<int>(disabledV_.size()); }

    // One tab-separated line per statement (tabs, line ends and backslashes in a field escaped as
    // \t, \n, \r and \\); after a run, a line per constraint left disabled and a totals line.
    void Write(std::ostream& prmOut);

    int Statements() const { return static_cast<int>(linesV_.size()); }
    int Enabled() const { return enabled_; }
    int Failed() const { return failed_; }
    int Skipped() const { return skipped_; }
    // Of the skipped: the statements that an interruption cancelled while they ran.
    int Cancelled() const { return cancelled_; }

private:
    void Add(const char* prmStatusP, const SQLSchemaStep& prmStep, std::vector<std::string> prmDetailsV);

    Mode mode_;
    bool describe_;
    bool validate_;
    std::function<bool()> interruptedP_;
    bool keepGoing_ = false;
    std::function<void()> unitDoneP_;
    std::ostream* liveP_ = nullptr;
    std::size_t written_ = 0; // the lines written live so far
    class ProgressLine* progressP_ = nullptr;
    int planned_ = 0;
    bool allTables_ = true; // every statement so far concerns a whole table
    void WriteFinalLines();
    std::string stopReason_;
    std::vector<std::string> linesV_;
    // The lines of statements enabled since the last commit.
    std::vector<std::size_t> uncommittedV_;
    std::vector<std::string> disabledV_;
    int enabled_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
    int cancelled_ = 0;
};
