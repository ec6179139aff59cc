// Command-line front end of the stand-in engine: create a database, run SQL, read the journal,
// script failures.
#include "wqstandin.h"
#include "wqstandintest.h"

#include "wqcorestring.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Answers the exit code as well, so a command can return it directly: 2 for wrong usage, as
// against 1 for an error of the engine and 0 for success. The text goes to standard error and does
// not mix with a command's output.
int Usage()
{
    std::cerr
        << "usage:\n"
           "  wqstandin create DB sqlserver|informix|oracle [--no-log]\n"
           "                   (--no-log: an Informix database without transaction logging)\n"
           "  wqstandin product DB\n"
           "  wqstandin files DB   (the files that make up the database, to copy or remove it)\n"
           "  wqstandin sql DB [--user NAME] STATEMENT...   (\"-\" reads statements from standard input,\n"
           "                   one per line; the password is taken from WQSTANDIN_PASSWORD)\n"
           "  wqstandin login DB USER   (the password is the first line of standard input)\n"
           "  wqstandin journal DB [--all] [--clear]\n"
           "  wqstandin fault DB KIND PATTERN NATIVE MESSAGE [--nth N] [--times N] [--sqlstate S]\n"
           "                   KIND: statement, fetch, commit, rollback, connect\n"
           "  wqstandin faults DB [--clear]\n";
    return 2;
}

// The tab is written before each value except the first, so a line has no trailing tab. A null is
// printed as the word NULL.
void PrintRow(const std::vector<wqstandin::Value>& prmRow)
{
    for (size_t i = 0; i < prmRow.size(); ++i)
    {
        std::cout << (i ? "\t" : "") << (prmRow[i].IsNull() ? "NULL" : prmRow[i].AsText());
    }
    std::cout << "\n";
}

using Args = std::vector<std::string>;

// Matches the whole argument, case included, at any position.
bool HasFlag(const Args& prmArgs, const char* prmFlag)
{
    for (const std::string& a : prmArgs)
    {
        if (a == prmFlag)
        {
            return true;
        }
    }
    return false;
}

// The product has to be the first argument after the database; --no-log ahead of it is taken for
// the product's name.
int RunCreate(const std::string& prmDb, const Args& prmArgs)
{
    wqstandin::Product product;
    if (prmArgs.empty() || !wqstandin::ParseProduct(prmArgs[0], product))
    {
        return Usage();
    }
    // The last argument says whether the database logs transactions, hence the negation: without
    // the flag, it does.
    wqstandin::CreateDatabase(prmDb, product, !HasFlag(prmArgs, "--no-log"));
    return 0;
}

// The arguments are not used, but the signature has to be the one that the command table expects.
int RunFiles(const std::string& prmDb, const Args&)
{
    for (const std::string& file : wqstandin::DatabaseFiles(prmDb))
    {
        std::cout << file << "\n";
    }
    return 0;
}

int RunProduct(const std::string& prmDb, const Args&)
{
    std::cout << wqstandin::ProductName(wqstandin::DatabaseProduct(prmDb)) << "\n";
    return 0;
}

// Gathers the statements first, then runs them in order on a single session, so a later one sees
// what an earlier one left in it. An error ends the run: main reports it and the remaining
// statements are not executed.
int RunSql(const std::string& prmDb, const Args& prmArgs)
{
    // A password never travels on the command line, where every user of the machine could read it.
    const char* password = std::getenv("WQSTANDIN_PASSWORD");
    std::string user = "standin";
    std::vector<std::string> statements;
    for (size_t i = 0; i < prmArgs.size(); ++i)
    {
        if (prmArgs[i] == "--user" && i + 1 < prmArgs.size())
        {
            // Moves on to the option's value, which would otherwise be taken for a statement. If
            // the option is repeated, the last name counts.
            user = prmArgs[++i];
        }
        else if (prmArgs[i] == "-")
        {
            std::string line;
            // Reads standard input to its end, and its lines take the place of the dash among the
            // other statements. Each line is a statement of its own, so one cannot be spread over
            // several lines; empty lines are dropped.
            while (std::getline(std::cin, line))
            {
                if (!line.empty())
                {
                    statements.push_back(line);
                }
            }
        }
        else
        {
            statements.push_back(prmArgs[i]);
        }
    }
    // Opened only after all input is read. getenv answers null for a variable that is not set, and
    // an empty password is passed in that case.
    auto session = wqstandin::Session::Open(prmDb, user, password ? password : "");
    for (const std::string& text : statements)
    {
        auto stmt = session->Prepare(text);
        stmt->Execute();
        std::vector<wqstandin::Value> row;
        // Having columns is what marks a query. Anything else reports its count, unless that is
        // negative, and does so on standard error so that standard output carries rows alone.
        if (!stmt->Columns().empty())
        {
            while (stmt->Fetch(row))
            {
                PrintRow(row);
            }
        }
        else if (stmt->RowsAffected() >= 0)
        {
            std::cerr << stmt->RowsAffected() << " row(s)\n";
        }
    }
    return 0;
}

int RunLogin(const std::string& prmDb, const Args& prmArgs)
{
    // Exactly the user's name is accepted, so a password added as a further argument leads to the
    // usage text and no login is made.
    if (prmArgs.size() != 1)
    {
        return Usage();
    }
    std::string password;
    std::getline(std::cin, password);
    wqstandin::AddLogin(prmDb, prmArgs[0], password);
    return 0;
}

int RunJournal(const std::string& prmDb, const Args& prmArgs)
{
    // Clearing comes first and prints nothing, even when --all is given too.
    if (HasFlag(prmArgs, "--clear"))
    {
        wqstandin::ClearJournal(prmDb);
        return 0;
    }
    // Texts are escaped as in the journal file, so that every record stays one line.
    const bool all = HasFlag(prmArgs, "--all");
    for (const auto& r : wqstandin::ReadJournal(prmDb))
    {
        // With --all each record shows its session and kind; otherwise only records of the kind
        // sql appear, as bare text.
        if (all)
        {
            std::cout << r.session << "\t" << r.kind << "\t" << WQEscapeField(r.text) << "\n";
        }
        else if (r.kind == "sql")
        {
            std::cout << WQEscapeField(r.text) << "\n";
        }
    }
    return 0;
}

int RunFault(const std::string& prmDb, const Args& prmArgs)
{
    // Kind, pattern, native code and message are required and go by position; options are looked
    // for only behind them.
    if (prmArgs.size() < 4)
    {
        return Usage();
    }
    wqstandin::Fault f;
    f.kind = prmArgs[0];
    f.pattern = prmArgs[1];
    // The code may be negative, as those of Informix are. atoi answers 0 for text that does not
    // begin with a number.
    f.native = std::atoi(prmArgs[2].c_str());
    f.message = prmArgs[3];
    // The bound leaves room for a value behind each option, so the ++i below stays inside the
    // list. What is not given keeps the default of Fault.
    for (size_t i = 4; i + 1 < prmArgs.size(); ++i)
    {
        if (prmArgs[i] == "--nth")
        {
            f.nth = std::atoi(prmArgs[++i].c_str());
        }
        else if (prmArgs[i] == "--times")
        {
            f.times = std::atoi(prmArgs[++i].c_str());
        }
        else if (prmArgs[i] == "--sqlstate")
        {
            f.sqlState = prmArgs[++i];
        }
    }
    wqstandin::AddFault(prmDb, f);
    return 0;
}

int RunFaults(const std::string& prmDb, const Args& prmArgs)
{
    if (HasFlag(prmArgs, "--clear"))
    {
        wqstandin::ClearFaults(prmDb);
        return 0;
    }
    for (const auto& f : wqstandin::ListFaults(prmDb))
    {
        // One line per fault: kind, pattern, nth, times, native code, SQLSTATE and message,
        // separated by tabs. The order differs from that of the fault command's arguments.
        std::cout << f.kind << "\t" << f.pattern << "\t" << f.nth << "\t" << f.times << "\t" << f.native
                  << "\t" << f.sqlState << "\t" << f.message << "\n";
    }
    return 0;
}

// The commands in the order the usage lists them.
struct Command
{
    const char* name;
    // Receives only what follows the database on the command line; the result is the exit code of
    // the program.
    int (*run)(const std::string& prmDb, const Args& prmArgs);
};

const Command kCommands[] = {
    {"create", RunCreate}, {"product", RunProduct}, {"files", RunFiles}, {"sql", RunSql},
    {"login", RunLogin},   {"journal", RunJournal}, {"fault", RunFault}, {"faults", RunFaults},
};

} // namespace

int main(int argc, char** argv)
{
    // Every command needs a database, so a command name by itself already gets the usage text.
    if (argc < 3)
    {
        return Usage();
    }
    const std::string command = argv[1], db = argv[2];
    // Starts behind the program, the command and the database, so index 0 is the command's first
    // own argument. With exactly three words on the line the range is empty.
    const Args args(argv + 3, argv + argc);
    for (const Command& c : kCommands)
    {
        if (command != c.name)
        {
            continue;
        }
        try
        {
            // Errors of the engine are reported here for all commands, which therefore need no
            // handling of their own. Other exceptions are not caught.
            return c.run(db, args);
        }
        catch (const wqstandin::Error& e)
        {
            std::cerr << "error " << e.native << " [" << e.sqlState << "]: " << e.what() << "\n";
            return 1;
        }
    }
    // Reached only when no entry of the table bears the given name.
    return Usage();
}
