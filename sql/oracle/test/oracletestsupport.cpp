// Test support: fresh stand-in Oracle databases, connections, the journal and the recorded calls.
#include "oracletestsupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "sqltestsupport.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace oratest
{
namespace
{
// A final newline adds no empty line: "a\nb\n" gives two entries, and empty text gives none.
std::vector<std::string> Lines(const std::string& prmText)
{
    std::vector<std::string> lines;
    std::istringstream stream(prmText);
    std::string line;
    while (std::getline(stream, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// The recording layer is the call interface library this process loaded.
template <typename F> F SpyEntry(const char* prmNameP)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking for an
    // entry never loads it.
    void* libraryP = dlopen("libociw32.so", RTLD_NOW | RTLD_NOLOAD);
    if (libraryP == nullptr)
    {
        return nullptr;
    }
    F entry = reinterpret_cast<F>(dlsym(libraryP, prmNameP));
    // Gives back just the reference taken above; the process still holds the library, so the entry
    // stays usable.
    dlclose(libraryP);
    return entry;
}
} // namespace

// Returns the exit code, or -1 if the pipe could not be opened or the command was ended by a
// signal. Error output is mixed into prmOutput.
int RunCommand(const std::string& prmCommand, std::string& prmOutput)
{
    prmOutput.clear();
    FILE* pipeP = popen((prmCommand + " 2>&1").c_str(), "r");
    if (pipeP == nullptr)
    {
        return -1;
    }
    std::array<char, 4096> buffer;
    std::size_t got = 0;
    // Read to the end before pclose, so that a command with much output is not cut off or left
    // waiting on a full pipe.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipeP)) > 0)
    {
        prmOutput.append(buffer.data(), got);
    }
    int status = pclose(pipeP);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void OracleTest::SetUp()
{
    // Static, so each test in the process gets a database path of its own.
    static int gblCounter = 0;
    dbPath_ = sqltest::TestDirectory() + "/ora_" + std::to_string(++gblCounter) + ".db";
    wqstandin::CreateDatabase(dbPath_, wqstandin::Product::Oracle);
    ClearCalls();
}

void OracleTest::TearDown()
{
    // Closed here rather than in the destructor, while members of derived fixtures still exist.
    connectionP_.reset();
}

// Runs in its own session with one commit at the end, then empties the journal, including anything
// recorded before the call.
void OracleTest::Setup(const std::vector<std::string>& prmStatements)
{
    auto sessionP = wqstandin::Session::Open(dbPath_, "setup", "setup");
    for (const std::string& text : prmStatements)
    {
        (void)sessionP->Run(text);
    }
    sessionP->Commit();
    wqstandin::ClearJournal(dbPath_);
}

std::vector<std::string> OracleTest::Query(const std::string& prmText)
{
    auto sessionP = wqstandin::Session::Open(dbPath_, "check", "check");
    std::vector<std::string> rows;
    for (const auto& row : sessionP->Run(prmText))
    {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            // Columns are joined as in "FK_A|DISABLED"; a null reads the same as the text NULL.
            line += (i > 0 ? "|" : "") + (row[i].IsNull() ? std::string("NULL") : row[i].AsText());
        }
        rows.push_back(line);
    }
    return rows;
}

// The reference is valid until the next Connect or TearDown.
DatabaseConnection& OracleTest::Connect(bool prmWithSeqConnection)
{
    // Without this the new connection would be built before the old one is released.
    connectionP_.reset();
    connectionP_ = std::make_unique<DatabaseConnection>(true, SQL_BACKEND_ORACLE, !prmWithSeqConnection);
    ::testing::internal::CaptureStdout();
    try
    {
        connectionP_->Connect("scott", "tiger", dbPath_.c_str(), "");
    }
    catch (...)
    {
        // The capture must end on this path too, since googletest allows one at a time; the output
        // is kept for the test.
        connectOutput_ = ::testing::internal::GetCapturedStdout();
        throw;
    }
    connectOutput_ = ::testing::internal::GetCapturedStdout();
    return *connectionP_;
}

std::vector<std::string> OracleTest::Journal() const
{
    return sqltest::Journal(dbPath_);
}

void OracleTest::ClearJournal() const
{
    sqltest::ClearJournal(dbPath_);
}

int OracleTest::JournalCount(const std::string& prmKind) const
{
    return sqltest::JournalCount(dbPath_, prmKind);
}

// An empty result can also mean that the recording library is not loaded.
std::vector<std::string> OracleTest::Calls()
{
    auto callsP = SpyEntry<const char* (*)()>("wqocispy_calls");
    return callsP != nullptr ? Lines(callsP()) : std::vector<std::string>();
}

void OracleTest::ClearCalls()
{
    auto clearP = SpyEntry<void (*)()>("wqocispy_clear");
    if (clearP != nullptr)
    {
        clearP();
    }
}

std::vector<std::string> OracleTest::CallsStartingWith(const std::string& prmPrefix)
{
    std::vector<std::string> selected;
    for (const std::string& call : Calls())
    {
        // A call shorter than the prefix does not match; an empty prefix selects all calls.
        if (call.compare(0, prmPrefix.size(), prmPrefix) == 0)
        {
            selected.push_back(call);
        }
    }
    return selected;
}
} // namespace oratest
