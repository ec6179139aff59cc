// Replaying a stand-in's journal: the statements a recorded run sent, sent again by a raw client (ODBC
// in wqsqlbench.cpp, the version 7 call interface here), one log-on per recorded session, with its
// commits, rollbacks and disconnects, reading every row of every result.
#ifndef WQREPLAY_H
#define WQREPLAY_H

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace wqreplay
{

struct JournalRecord
{
    std::string session;
    std::string kind; // connect, sql, commit, rollback, disconnect
    std::string text; // the statement, or the user of a connect, unescaped
};

// Reads one journal line "session<TAB>kind<TAB>text" (the text's tabs, line ends and backslashes
// escaped); false for a line without both tabs.
bool ParseJournalLine(const std::string& prmLine, JournalRecord& prmRecord);

struct ReplayCounts
{
    long statements = 0;
    long rows = 0;
    long values = 0; // columns read, over all rows
    long failures = 0;
};

// The number of columns a query's text selects (the items of its outermost select list), 0 for a
// statement that is no query. The replay defines that many columns: the call interface has no
// describe call.
int SelectListLength(const std::string& prmText);

// Replays the journal in prmFile. prmConnect(user) logs a session on; Session offers Commit(),
// Rollback(), Run(text, counts), which answers false when the statement failed, and
// CommitAtLogOff(), and logs off when destroyed. A commit directly followed by its session's
// disconnect is handed to CommitAtLogOff, since a log-off that commits records that commit itself. A
// failed statement is counted, as the recorded run may have seen it fail too.
template <typename Session, typename Connect>
ReplayCounts ReplayJournal(const std::string& prmFile, Connect prmConnect)
{
    std::ifstream in(prmFile);
    if (!in)
    {
        throw std::runtime_error("cannot read " + prmFile);
    }
    std::map<std::string, std::unique_ptr<Session>> sessions;
    ReplayCounts counts;
    Session* committingP = nullptr; // a commit read, sent once the next record shows what it was
    std::string line;
    JournalRecord record;
    while (std::getline(in, line))
    {
        if (!ParseJournalLine(line, record))
        {
            continue;
        }
        std::unique_ptr<Session>& sessionP = sessions[record.session];
        if (committingP != nullptr)
        {
            Session* committedP = committingP;
            committingP = nullptr;
            if (committedP == sessionP.get() && record.kind == "disconnect")
            {
                sessionP->CommitAtLogOff();
                sessionP.reset();
                continue;
            }
            committedP->Commit();
        }
        if (record.kind == "connect")
        {
            sessionP.reset();
            sessionP = prmConnect(record.text);
        }
        else if (sessionP == nullptr)
        {
            continue;
        }
        else if (record.kind == "commit")
        {
            committingP = sessionP.get();
        }
        else if (record.kind == "rollback")
        {
            sessionP->Rollback();
        }
        else if (record.kind == "disconnect")
        {
            sessionP.reset();
        }
        else if (record.kind == "sql")
        {
            ++counts.statements;
            if (!sessionP->Run(record.text, counts))
            {
                ++counts.failures;
            }
        }
    }
    if (committingP != nullptr)
    {
        committingP->Commit();
    }
    return counts;
}

// Replays prmFile through the call interface, logging on to prmHost (the host string of olog).
ReplayCounts ReplayOci(const std::string& prmHost, const std::string& prmFile);

} // namespace wqreplay

#endif
