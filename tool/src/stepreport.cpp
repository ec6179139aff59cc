// The lines of --list and --verbose and the run's totals, gathered as the schema observer.
#include "stepreport.h"

#include "toolprogress.h"

#include <cstring>
#include <utility>

namespace
{
// One field of a line, up to the text's first zero byte (a driver's text may come in a buffer
// padded with zeros).
std::string Escaped(const WQString& prmField)
{
    return WQEscapeField(prmField.c_str());
}

// A tab and the field, appended to the line.
void AppendField(std::string& prmLine, const WQString& prmField)
{
    prmLine += '\t';
    WQAppendEscapedField(prmLine, prmField.c_str(), std::strlen(prmField.c_str()));
}
} // namespace

StepReport::StepReport(Mode prmMode, bool prmDescribe, bool prmValidate,
                       std::function<bool()> prmInterruptedP)
    : mode_(prmMode), describe_(prmDescribe), validate_(prmValidate),
      interruptedP_(std::move(prmInterruptedP))
{
}

bool StepReport::Send(const SQLSchemaStep& prmStep)
{
    if (mode_ == Mode::List)
    {
        Add("planned", prmStep, {});
        return false;
    }
    if (interruptedP_ && interruptedP_())
    {
        Add("skipped", prmStep, {"interrupted"});
        ++skipped_;
        return false;
    }
    if (!stopReason_.empty())
    {
        Add("skipped", prmStep, {stopReason_});
        ++skipped_;
        return false;
    }
    return true;
}

void StepReport::UnitDone()
{
    if (unitDoneP_)
    {
        unitDoneP_();
    }
}

void StepReport::Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                         const WQString& prmMessage)
{
    switch (prmOutcome)
    {
    case SQLSchemaOutcome::Done:
        uncommittedV_.push_back(linesV_.size());
        Add("enabled", prmStep, {});
        ++enabled_;
        break;
    case SQLSchemaOutcome::Failed:
        // A failure after the signal is the cancel of the statement in progress: it did nothing.
        if (interruptedP_ && interruptedP_())
        {
            Add("skipped", prmStep, {"interrupted"});
            ++skipped_;
            ++cancelled_;
            break;
        }
        Add("failed", prmStep, {Escaped(prmCode), Escaped(prmMessage)});
        ++failed_;
        break;
    case SQLSchemaOutcome::NotSent:
        // Held back by the cancel of an interruption: it never reached the server.
        Add("skipped", prmStep, {interruptedP_ && interruptedP_() ? "interrupted" : Escaped(prmMessage)});
        ++skipped_;
        break;
    case SQLSchemaOutcome::Refused:
    case SQLSchemaOutcome::NotTried:
        Add("skipped", prmStep, {Escaped(prmMessage)});
        ++skipped_;
        break;
    }
}

void StepReport::Committed()
{
    uncommittedV_.clear();
    WriteFinalLines();
}

void StepReport::ClearProgress()
{
    if (progressP_ != nullptr)
    {
        progressP_->Clear();
    }
}

void StepReport::WriteFinalLines()
{
    if (liveP_ == nullptr)
    {
        return;
    }
    // Lines are written in order: an enabled statement not yet committed holds back those after it.
    const std::size_t end = uncommittedV_.empty() ? linesV_.size() : uncommittedV_.front();
    if (written_ >= end)
    {
        return;
    }
    if (progressP_ != nullptr)
    {
        progressP_->Clear();
    }
    for (; written_ < end; ++written_)
    {
        *liveP_ << linesV_[written_] << "\n";
    }
    liveP_->flush();
}

void StepReport::Undone(const std::string& prmCode, const std::string& prmReason)
{
    static const std::string enabled("enabled");
    for (std::size_t line : uncommittedV_)
    {
        linesV_[line] = "failed" + linesV_[line].substr(enabled.size()) + "\t" +
                        WQEscapeField(prmCode.c_str()) + "\t" + WQEscapeField(prmReason.c_str());
    }
    enabled_ -= static_cast<int>(uncommittedV_.size());
    failed_ += static_cast<int>(uncommittedV_.size());
    uncommittedV_.clear();
    WriteFinalLines();
}

void StepReport::SetDisabled(const std::vector<SQLDisabledConstraint>& prmDisabledV)
{
    disabledV_.clear();
    for (const SQLDisabledConstraint& constraint : prmDisabledV)
    {
        disabledV_.push_back("disabled\t" + Escaped(constraint.table) + "\t" +
                             Escaped(constraint.constraint));
    }
}

void StepReport::Add(const char* prmStatusP, const SQLSchemaStep& prmStep,
                     std::vector<std::string> prmDetailsV)
{
    std::string line;
    line.reserve(prmStep.table.size() + prmStep.constraint.size() + prmStep.text.size() + 32);
    line += prmStatusP;
    AppendField(line, prmStep.table);
    AppendField(line, prmStep.constraint);
    AppendField(line, prmStep.text);
    for (const std::string& detail : prmDetailsV)
    {
        line += '\t';
        line += detail;
    }
    linesV_.push_back(std::move(line));
    if (mode_ == Mode::Run)
    {
        allTables_ = allTables_ && prmStep.constraint.empty();
        WriteFinalLines();
        if (progressP_ != nullptr)
        {
            progressP_->Show(Statements(), planned_, allTables_);
        }
    }
}

void StepReport::Write(std::ostream& prmOut)
{
    for (std::size_t line = liveP_ == &prmOut ? written_ : 0; line < linesV_.size(); ++line)
    {
        prmOut << linesV_[line] << "\n";
    }
    if (liveP_ == &prmOut)
    {
        written_ = linesV_.size();
    }
    if (mode_ == Mode::Run)
    {
        for (const std::string& line : disabledV_)
        {
            prmOut << line << "\n";
        }
        prmOut << "totals\tstatements=" << Statements() << "\tenabled=" << enabled_ << "\tfailed=" << failed_
               << "\tskipped=" << skipped_;
        if (!disabledV_.empty())
        {
            prmOut << "\tdisabled=" << disabledV_.size();
        }
        prmOut << "\n";
    }
    prmOut.flush();
}
