// A database's user tables spread over its table files: a transaction over tables in several files ends
// as one, views read tables of every file from every session, and a database missing a file is refused.
#include "standintestutil.h"
#include "wqstandin.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;

namespace
{

// The first answer of a query on one file, read without the engine; empty when there is none.
std::string RawValue(const std::string& prmFile, const std::string& prmSql)
{
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(prmFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, prmSql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        {
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Which of the database's files holds the table: its place in DatabaseFiles, -1 for none.
int FileOf(const std::string& prmPath, const std::string& prmTable)
{
    const std::vector<std::string> files = wqstandin::DatabaseFiles(prmPath);
    for (size_t f = 0; f < files.size(); ++f)
    {
        if (!RawValue(files[f],
                      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + prmTable + "'")
                 .empty())
        {
            return static_cast<int>(f);
        }
    }
    return -1;
}

std::string Count(Session& prmSession, const std::string& prmTable)
{
    return prmSession.Run("select count(*) from " + prmTable)[0][0].AsText();
}

class TableFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = dir_.File("shop.db");
        wqstandin::CreateDatabase(path_, Product::SqlServer);
        auto session = Session::Open(path_, "u", "p");
        // Tables until two of them lie in different table files.
        for (int n = 0; first_.empty() || second_.empty(); ++n)
        {
            const std::string table = "t" + std::to_string(n);
            session->Run("create table " + table + " (id int primary key, qty int)");
            session->Run("insert into " + table + " values (1, 1)");
            if (first_.empty())
            {
                first_ = table;
            }
            else if (FileOf(path_, table) != FileOf(path_, first_))
            {
                second_ = table;
            }
        }
        ASSERT_GT(FileOf(path_, first_), 0) << "a new table lies in a table file";
        ASSERT_GT(FileOf(path_, second_), 0);
    }

    // The work of one transaction over both files: rows in each table, a table in each file, a dropped one.
    void Change(Session& prmSession)
    {
        prmSession.SetAutoCommit(false);
        prmSession.Run("insert into " + first_ + " values (2, 2)");
        prmSession.Run("update " + second_ + " set qty = 9");
        for (int n = 0; n < 4; ++n)
        {
            prmSession.Run("create table added" + std::to_string(n) + " (id int primary key)");
            prmSession.Run("insert into added" + std::to_string(n) + " values (1)");
        }
        prmSession.Run("drop table " + second_);
    }

    // What a fresh session sees of the transaction's work: rows of both tables, the tables made.
    std::string State()
    {
        auto session = Session::Open(path_, "u", "p");
        std::string text = Count(*session, first_) + " " +
                           session->Run("select qty from " + second_)[0][0].AsText() + " " +
                           session
                               ->Run("select count(*) from INFORMATION_SCHEMA.TABLES where table_name like "
                                     "'added%'")[0][0]
                               .AsText();
        // The key of each table is still enforced, in its own file.
        for (const std::string& table : {first_, second_})
        {
            try
            {
                session->Run("insert into " + table + " values (1, 1)");
                text += " no-key";
            }
            catch (const Error& e)
            {
                text += " " + std::to_string(e.native);
            }
        }
        return text;
    }

    TempDir dir_;
    std::string path_;
    std::string first_;
    std::string second_;
};

TEST_F(TableFilesTest, TransactionOverSeveralFilesRollsBackAsOne)
{
    {
        auto session = Session::Open(path_, "u", "p");
        Change(*session);
        session->Rollback();
    }
    EXPECT_EQ(State(), "1 1 0 2627 2627");
    {
        auto session = Session::Open(path_, "u", "p");
        Change(*session);
        session->Commit();
    }
    auto session = Session::Open(path_, "u", "p");
    EXPECT_EQ(Count(*session, first_), "2");
    EXPECT_THROW(session->Run("select count(*) from " + second_), Error) << "the drop was committed";
}

TEST_F(TableFilesTest, KilledClientsWorkOverSeveralFilesIsRolledBackByTheNextSession)
{
    // Each file keeps a rollback journal, so that SQLite commits the files of one statement together.
    for (const std::string& file : wqstandin::DatabaseFiles(path_))
    {
        EXPECT_NE(RawValue(file, "PRAGMA journal_mode"), "wal") << file;
    }
    EXPECT_TRUE(RunInChildThenKillIt(
        [&](const std::function<void()>& prmKillHere)
        {
            auto session = Session::Open(path_, "u", "p");
            Change(*session);
            prmKillHere(); // with the transaction open
        },
        [&]
        {
            // While the client lives, its work is there for every session to see (read uncommitted).
            auto session = Session::Open(path_, "u", "p");
            EXPECT_EQ(Count(*session, first_), "2");
        }));
    EXPECT_EQ(State(), "1 1 0 2627 2627");
}

TEST_F(TableFilesTest, ViewsAndTablesOfOneSessionServeAnother)
{
    auto maker = Session::Open(path_, "u", "p");
    auto reader = Session::Open(path_, "u", "p"); // open before the view is made
    EXPECT_EQ(Count(*reader, first_), "1");
    maker->Run("create view both_files as select a.id, b.qty from " + first_ + " a join " + second_ +
               " b on b.id = a.id");
    EXPECT_EQ(Count(*reader, "both_files"), "1");
    reader->Run("insert into " + first_ + " values (2, 2)");
    reader->Run("insert into " + second_ + " values (2, 7)");
    EXPECT_EQ(maker->Run("select qty from both_files where id = 2")[0][0].AsText(), "7");
    EXPECT_EQ(reader
                  ->Run("select count(*) from INFORMATION_SCHEMA.TABLES where table_type = 'VIEW' and "
                        "table_name = 'both_files'")[0][0]
                  .AsText(),
              "1");
    // A table made by one session is written and rolled back by another that had read its file before.
    maker->Run("create table made_later (id int primary key)");
    reader->SetAutoCommit(false);
    reader->Run("insert into made_later values (1)");
    EXPECT_EQ(Count(*maker, "made_later"), "1");
    reader->Rollback();
    EXPECT_EQ(Count(*maker, "made_later"), "0");
    // The name is taken for every session, whether or not it has read the view yet.
    auto late = Session::Open(path_, "u", "p");
    for (const char* statement :
         {"create table BOTH_FILES (id int)", "create view both_files as select id from t0"})
    {
        try
        {
            late->Run(statement);
            ADD_FAILURE() << statement << " was not refused";
        }
        catch (const Error& e)
        {
            EXPECT_EQ(e.native, 2714) << statement << ": " << e.what();
        }
    }
}

TEST_F(TableFilesTest, DatabaseMissingATableFileIsRefused)
{
    const std::string missing = wqstandin::DatabaseFiles(path_)[3];
    ASSERT_EQ(std::remove(missing.c_str()), 0);
    try
    {
        Session::Open(path_, "u", "p");
        ADD_FAILURE() << "a database without " << missing << " was opened";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.sqlState, "08001");
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_NE(::access(missing.c_str(), F_OK), 0) << "the missing file was made empty";
    // A database is not made over a table file that is there already.
    const std::string other = dir_.File("other.db");
    const std::string leftover = wqstandin::DatabaseFiles(other)[5];
    {
        std::ofstream(leftover.c_str());
    }
    EXPECT_THROW(wqstandin::CreateDatabase(other, Product::Informix), Error);
    EXPECT_NE(::access(other.c_str(), F_OK), 0);
}

// The files the tool lists are the whole database: a copy of them is a copy of the database.
TEST_F(TableFilesTest, CopyOfTheListedFilesIsTheDatabase)
{
    std::FILE* out = ::popen((std::string(WQSTANDIN_TOOL) + " files '" + path_ + "'").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> listed;
    char line[4096];
    while (std::fgets(line, sizeof line, out))
    {
        listed.emplace_back(line, std::strcspn(line, "\n"));
    }
    EXPECT_EQ(::pclose(out), 0);
    ASSERT_EQ(listed, wqstandin::DatabaseFiles(path_));
    const std::string copy = dir_.File("copy.db");
    for (const std::string& file : listed)
    {
        std::ifstream from(file, std::ios::binary);
        std::ofstream(copy + file.substr(path_.size()), std::ios::binary) << from.rdbuf();
    }
    auto session = Session::Open(copy, "u", "p");
    EXPECT_EQ(Count(*session, first_) + Count(*session, second_), "11");
}

} // namespace
