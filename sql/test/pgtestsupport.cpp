// Test support for the private PostgreSQL server: databases of their own, connections and its log.
#include "pgtestsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "sqlexception.h"
#include "sqlstatement.h"

namespace pgtest
{
namespace
{
const char* const PG_DSN = "wq_pg";
const char* const PG_OWNER = "u";
const char* const PG_PASSWORD = "p";
// The database that with-services makes, where new ones are made from.
const char* const PG_HOME_DATABASE = "d";

std::string Superuser()
{
    const char* userP = std::getenv("WQ_PG_SUPERUSER");
    return userP != nullptr ? userP : "";
}

std::unique_ptr<DatabaseConnection> ConnectTo(const std::string& prmDatabase, bool prmSuperuser,
                                              bool prmMakeDefault = false)
{
    auto connectionP = std::make_unique<DatabaseConnection>(prmMakeDefault, SQL_BACKEND_ODBC, true);
    const std::string user = prmSuperuser ? Superuser() : PG_OWNER;
    connectionP->Connect(user.c_str(), PG_PASSWORD, PG_DSN, prmDatabase.c_str());
    return connectionP;
}

void RunEach(DatabaseConnection& prmConnection, const Texts& prmTexts)
{
    prmConnection.SetAutoCommit(true);
    for (const std::string& text : prmTexts)
    {
        SQLStatement statement(&prmConnection);
        statement << text.c_str();
        statement.Execute();
    }
}

// Whether a logged statement is one the driver sends on its own.
bool IsDriverStatement(const std::string& prmText)
{
    for (const char* prefixP : {"SET DateStyle", "select oid, typbasetype from pg_type", "BEGIN", "COMMIT",
                                "ROLLBACK", "SAVEPOINT _EXEC_SVP_", "RELEASE _EXEC_SVP_"})
    {
        // The library's own savepoints are the library's statements.
        if (prmText.rfind(prefixP, 0) == 0 && prmText.rfind("ROLLBACK TO SAVEPOINT wq_", 0) != 0)
        {
            return true;
        }
    }
    return prmText.empty();
}
} // namespace

bool Available(std::string& prmReason)
{
    const char* dsnP = std::getenv("WQ_PG_DSN");
    const char* logP = std::getenv("WQ_PG_LOG");
    if (dsnP != nullptr && *dsnP != '\0' && logP != nullptr && !Superuser().empty() &&
        std::getenv("ODBCINI") != nullptr)
    {
        return true;
    }
    prmReason = "PostgreSQL is not running (WQ_PG_DSN, WQ_PG_LOG or WQ_PG_SUPERUSER is unset): "
                "scripts/with-services starts it";
    const char* ciP = std::getenv("CI");
    if (ciP != nullptr && std::string(ciP) == "true")
    {
        ADD_FAILURE() << prmReason;
    }
    return false;
}

Database::Database()
{
    static int gblCounter = 0;
    name_ = "wqpg_" + std::to_string(::getpid()) + "_" + std::to_string(++gblCounter);
    auto adminP = ConnectTo(PG_HOME_DATABASE, true);
    RunEach(*adminP, {"CREATE DATABASE " + name_ + " OWNER " + PG_OWNER});
}

Database::Database(const std::string& prmExistingName) : name_(prmExistingName), owned_(false) {}

Database::~Database()
{
    if (!owned_)
    {
        return;
    }
    try
    {
        auto adminP = ConnectTo(PG_HOME_DATABASE, true);
        RunEach(*adminP, {"DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"});
    }
    catch (const SQLException&)
    {
        // The database goes with the server at the end of the run anyway.
    }
}

std::unique_ptr<DatabaseConnection> Database::Connect(bool prmSuperuser, bool prmMakeDefault) const
{
    return ConnectTo(name_, prmSuperuser, prmMakeDefault);
}

void Database::Run(bool prmSuperuser, const Texts& prmTexts) const
{
    auto connectionP = Connect(prmSuperuser);
    RunEach(*connectionP, prmTexts);
}

Texts Database::Column(const std::string& prmQuery) const
{
    auto connectionP = Connect(true);
    char cell[1024] = {};
    SQLSelect select(connectionP.get());
    select.BindColumn("*", cell, sizeof(cell));
    select.AddTable(WQString(("(" + prmQuery + ") q").c_str()));
    select.Execute();
    Texts cells;
    while (select.Fetch())
    {
        cells.push_back(cell);
    }
    (void)connectionP->Rollback();
    return cells;
}

bool MatchesWithNumbers(const std::string& prmText, const std::string& prmPattern)
{
    std::size_t t = 0;
    for (char c : prmPattern)
    {
        if (c != '#')
        {
            if (t >= prmText.size() || prmText[t] != c)
            {
                return false;
            }
            ++t;
            continue;
        }
        const std::size_t start = t;
        while (t < prmText.size() && std::isdigit(static_cast<unsigned char>(prmText[t])))
        {
            ++t;
        }
        if (t == start)
        {
            return false;
        }
    }
    return t == prmText.size();
}

int BackendPid(DatabaseConnection& prmConnection)
{
    int pid = 0;
    const int pidIfNull = 0;
    SQLSelect select(&prmConnection);
    select.BindColumn("pg_backend_pid()", &pid, &pidIfNull);
    select.Execute();
    (void)select.Fetch();
    return pid;
}

Texts LoggedStatements(int prmBackendPid)
{
    const char* logP = std::getenv("WQ_PG_LOG");
    std::ifstream log(logP != nullptr ? logP : "");
    const std::string prefix = std::to_string(prmBackendPid) + ":LOG:  ";
    Texts statements;
    std::string line;
    while (std::getline(log, line))
    {
        if (line.rfind(prefix, 0) != 0)
        {
            continue;
        }
        std::string text = line.substr(prefix.size());
        for (const char* kindP : {"statement: ", "execute <unnamed>: "})
        {
            if (text.rfind(kindP, 0) != 0)
            {
                continue;
            }
            text = text.substr(std::string(kindP).size());
            // The driver sends its BEGIN and the savepoint of a statement in front of it, after ";".
            for (std::size_t end = text.find(';');
                 end != std::string::npos && IsDriverStatement(text.substr(0, end)); end = text.find(';'))
            {
                text = text.substr(end + 1);
            }
            if (!IsDriverStatement(text))
            {
                statements.push_back(text);
            }
        }
    }
    return statements;
}
} // namespace pgtest
