// Test hooks of the stand-in engine: scripted failures and the statement journal.
//
// Both live in files beside the database ("<db>-wqfaults", "<db>-wqjournal"), so that a test in one
// process can script a failure or read the statements that a program in another process sent.
#ifndef WQSTANDINTEST_H
#define WQSTANDINTEST_H

#include "wqstandin.h"

#include <string>
#include <vector>

namespace wqstandin
{

// One scripted failure. kind: "statement" (execution of a statement whose text contains pattern),
// "fetch" (a fetch from such a statement), "commit" (refused before it starts), "commit-write" (the
// commit's own write fails: the transaction is rolled back), "rollback" or "connect" (pattern ignored).
// The nth matching event fails, and the times - 1 matching events after it fail too. Kind "pause"
// fails nothing: the process stops itself (SIGSTOP) at the point the pattern names ("commit": the
// end of a transaction, once its locks are released). Kind "hold" fails nothing either: the thread
// that prepares a statement whose text contains pattern (the call interface's parse, or an ODBC
// execution) waits there until ReleaseHold, while the rest of its process runs on.
struct Fault
{
    std::string kind = "statement";
    std::string pattern; // case-insensitive substring; empty matches every text
    int nth = 1;
    int times = 1;
    int native = 0;
    std::string sqlState = "HY000";
    std::string message;
};

std::string FaultsPath(const std::string& prmDatabasePath);
void AddFault(const std::string& prmDatabasePath, const Fault& prmFault);
std::vector<Fault> ListFaults(const std::string& prmDatabasePath);
void ClearFaults(const std::string& prmDatabasePath);
// Whether a thread waits at a "hold" (waiting for one up to prmTimeoutMs); and its release.
bool WaitUntilHeld(const std::string& prmDatabasePath, int prmTimeoutMs);
void ReleaseHold(const std::string& prmDatabasePath);

// One journal record. kind: "connect", "sql" (a statement execution, text as received),
// "commit", "rollback", "disconnect". session identifies the session ("pid.number").
struct JournalRecord
{
    std::string session;
    std::string kind;
    std::string text;
};

std::string JournalPath(const std::string& prmDatabasePath);
std::vector<JournalRecord> ReadJournal(const std::string& prmDatabasePath);
// The texts of the "sql" records, in order.
std::vector<std::string> JournalStatements(const std::string& prmDatabasePath);

// The statements of an SQL script as a loader sends them one by one: SQL Server's batches end with a
// GO line (the client's separator, never sent); the other products' statements end with a semicolon
// at the end of a line, which the loader takes off. Pieces that hold only comments are not sent;
// comments within a statement are. Throws Error when the file cannot be read.
std::vector<std::string> ScriptStatements(const std::string& prmPath, Product prmProduct);
void ClearJournal(const std::string& prmDatabasePath);

} // namespace wqstandin

#endif
