// Command-line front end of the stand-in engine: create a database, run SQL, read the journal,
// script failures.
#include "wqstandin.h"
#include "wqstandintest.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace
{

int Usage()
{
    std::cerr
        << "usage:\n"
           "  wqstandin create DB sqlserver|informix|oracle [--no-log]\n"
           "                   (--no-log: an Informix database without transaction logging)\n"
           "  wqstandin product DB\n"
           "  wqstandin sql DB [--user NAME] STATEMENT...   (\"-\" reads statements from standard input,\n"
           "                   one per line; the password is taken from WQSTANDIN_PASSWORD)\n"
           "  wqstandin login DB USER   (the password is the first line of standard input)\n"
           "  wqstandin journal DB [--all] [--clear]\n"
           "  wqstandin fault DB KIND PATTERN NATIVE MESSAGE [--nth N] [--times N] [--sqlstate S]\n"
           "                   KIND: statement, fetch, commit, rollback, connect\n"
           "  wqstandin faults DB [--clear]\n";
    return 2;
}

void PrintRow(const std::vector<wqstandin::Value>& prmRow)
{
    for (size_t i = 0; i < prmRow.size(); ++i)
    {
        std::cout << (i ? "\t" : "") << (prmRow[i].IsNull() ? "NULL" : prmRow[i].AsText());
    }
    std::cout << "\n";
}

int RunSql(const std::string& prmDb, std::vector<std::string> prmArgs)
{
    // A password never travels on the command line, where every user of the machine could read it.
    const char* password = std::getenv("WQSTANDIN_PASSWORD");
    std::string user = "standin";
    std::vector<std::string> statements;
    for (size_t i = 0; i < prmArgs.size(); ++i)
    {
        if (prmArgs[i] == "--user" && i + 1 < prmArgs.size())
        {
            user = prmArgs[++i];
        }
        else if (prmArgs[i] == "-")
        {
            std::string line;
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
    auto session = wqstandin::Session::Open(prmDb, user, password ? password : "");
    for (const std::string& text : statements)
    {
        auto stmt = session->Prepare(text);
        stmt->Execute();
        std::vector<wqstandin::Value> row;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        return Usage();
    }
    const std::string command = argv[1], db = argv[2];
    std::vector<std::string> args(argv + 3, argv + argc);
    auto has = [&](const char* prmFlag)
    {
        for (const std::string& a : args)
        {
            if (a == prmFlag)
            {
                return true;
            }
        }
        return false;
    };
    try
    {
        if (command == "create")
        {
            wqstandin::Product product;
            if (args.empty() || !wqstandin::ParseProduct(args[0], product))
            {
                return Usage();
            }
            wqstandin::CreateDatabase(db, product, !has("--no-log"));
            return 0;
        }
        if (command == "product")
        {
            std::cout << wqstandin::ProductName(wqstandin::DatabaseProduct(db)) << "\n";
            return 0;
        }
        if (command == "sql")
        {
            return RunSql(db, args);
        }
        if (command == "login")
        {
            if (args.size() != 1)
            {
                return Usage();
            }
            std::string password;
            std::getline(std::cin, password);
            wqstandin::AddLogin(db, args[0], password);
            return 0;
        }
        if (command == "journal")
        {
            if (has("--clear"))
            {
                wqstandin::ClearJournal(db);
                return 0;
            }
            for (const auto& r : wqstandin::ReadJournal(db))
            {
                if (has("--all"))
                {
                    std::cout << r.session << "\t" << r.kind << "\t" << r.text << "\n";
                }
                else if (r.kind == "sql")
                {
                    std::cout << r.text << "\n";
                }
            }
            return 0;
        }
        if (command == "fault")
        {
            if (args.size() < 4)
            {
                return Usage();
            }
            wqstandin::Fault f;
            f.kind = args[0];
            f.pattern = args[1];
            f.native = std::atoi(args[2].c_str());
            f.message = args[3];
            for (size_t i = 4; i + 1 < args.size(); ++i)
            {
                if (args[i] == "--nth")
                {
                    f.nth = std::atoi(args[++i].c_str());
                }
                else if (args[i] == "--times")
                {
                    f.times = std::atoi(args[++i].c_str());
                }
                else if (args[i] == "--sqlstate")
                {
                    f.sqlState = args[++i];
                }
            }
            wqstandin::AddFault(db, f);
            return 0;
        }
        if (command == "faults")
        {
            if (has("--clear"))
            {
                wqstandin::ClearFaults(db);
                return 0;
            }
            for (const auto& f : wqstandin::ListFaults(db))
            {
                std::cout << f.kind << "\t" << f.pattern << "\t" << f.nth << "\t" << f.times << "\t"
                          << f.native << "\t" << f.sqlState << "\t" << f.message << "\n";
            }
            return 0;
        }
    }
    catch (const wqstandin::Error& e)
    {
        std::cerr << "error " << e.native << " [" << e.sqlState << "]: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
