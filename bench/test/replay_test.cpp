// The journal replay: reading the journal's lines, counting a query's select list, and replaying a
// recorded run through the call interface on a stand-in Oracle database.
#include "wqreplay.h"

#include "wqstandin.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace
{

// Runs ParseJournalLine over a table of lines. The cases pin the split at the first two tabs, the
// unescaping of the text alone, and the refusal of a line with fewer than two tabs.
TEST(JournalLine, FieldsAndEscapes)
{
    struct Case
    {
        const char* line;
        bool parsed;
        const char* session;
        const char* kind;
        const char* text;
    };
    // In these literals \t is a real tab and \\t is a backslash followed by the letter t, which
    // parsing turns into a tab. A third tab belongs to the text, and a lone backslash at the end
    // stays as it is.
    const Case cases[] = {
        {"1.1\tsql\tSELECT 1 FROM dual", true, "1.1", "sql", "SELECT 1 FROM dual"},
        {"1.1\tcommit\t", true, "1.1", "commit", ""},
        {"7.2\tsql\ta\\tb\\nc\\rd\\\\e", true, "7.2", "sql", "a\tb\nc\rd\\e"},
        {"7.2\tsql\tkeeps\ta later tab", true, "7.2", "sql", "keeps\ta later tab"},
        {"7.2\tsql\tends in \\", true, "7.2", "sql", "ends in \\"},
        {"7.2\tsql", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases)
    {
        wqreplay::JournalRecord record;
        // ASSERT ends the test at the first wrong answer, as the field checks below mean nothing
        // when parsing went the other way.
        ASSERT_EQ(wqreplay::ParseJournalLine(c.line, record), c.parsed) << c.line;
        if (c.parsed)
        {
            EXPECT_EQ(record.session, c.session) << c.line;
            EXPECT_EQ(record.kind, c.kind) << c.line;
            EXPECT_EQ(record.text, c.text) << c.line;
        }
    }
}

// Each text is checked for the number of columns the replay would have to define, with 0 standing
// for a statement that returns no rows.
TEST(SelectList, CountsTheOutermostItems)
{
    struct Case
    {
        const char* text;
        int columns;
    };
    // Take COUNT(*), MAX(a), NVL(b, 0): the count starts at 1, the two commas outside parentheses
    // make it 3, and the comma inside NVL is one level deeper and ignored. Other cases hide commas
    // and the word FROM in quotes, comments, longer names and subqueries, or end the list at a set
    // operator instead of FROM.
    const Case cases[] = {
        {"SELECT constraint_name,table_name,status FROM user_constraints WHERE constraint_type in "
         "('C','U','P','R')  ORDER BY  constraint_type ",
         3},
        {"select a from t", 1},
        {"SELECT COUNT(*), MAX(a), NVL(b, 0) FROM t", 3},
        {"SELECT DECODE(a, 1, 'x, y', 'it''s, z') \"from, to\", b FROM t", 2},
        {"SELECT a /* , b */, c -- , d\n FROM t", 2},
        {"SELECT t.from_date, (SELECT MAX(x) FROM u WHERE u.k = t.k) FROM t", 2},
        {"  (SELECT a, b FROM t) ORDER BY 1, 2", 2},
        {"WITH w AS (SELECT a, b, c FROM t) SELECT a, b FROM w", 2},
        {"SELECT a, b FROM t UNION SELECT c, d FROM u", 2},
        {"SELECT 1, 2 MINUS SELECT 3, 4", 2},
        {"SELECT SYSDATE", 1},
        {"INSERT INTO t SELECT a, b FROM u", 0},
        {"ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'", 0},
        {"UPDATE t SET a = 1, b = 2", 0},
        {"SELECTION", 0},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(wqreplay::SelectListLength(c.text), c.columns) << c.text;
    }
}

// A stand-in Oracle database with a table t (id, name) in a fresh directory.
class OciReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/wqreplaytest.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        db_ = dir_ + "/ora.db";
        wqstandin::CreateDatabase(db_, wqstandin::Product::Oracle);
        {
            // The inner block ends this session before the journal is cleared, so nothing it
            // recorded, its log-off included, mixes with the replay's records.
            auto session = wqstandin::Session::Open(db_, "u", "p");
            (void)session->Run("CREATE TABLE t (id NUMBER(10), name VARCHAR2(40))");
            session->Commit();
        }
        wqstandin::ClearJournal(db_);
    }
    void TearDown() override
    {
        // The overload taking an error code does not throw, so a failed removal does not fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string WriteJournal(const std::string& prmLines)
    {
        const std::string path = dir_ + "/recorded.journal";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out. A second call replaces the first journal.
        std::ofstream(path) << prmLines;
        return path;
    }

    // The database's journal, sessions numbered in the order they first appear.
    std::vector<std::string> ReplayedRecords()
    {
        std::map<std::string, int> numbers;
        std::vector<std::string> records;
        for (const auto& r : wqstandin::ReadJournal(db_))
        {
            // The size is read before the insertion, so the first session gets 1 and the next new
            // one 2. For a session seen before, emplace inserts nothing and gives back its
            // existing number.
            const int number = numbers.emplace(r.session, static_cast<int>(numbers.size()) + 1).first->second;
            records.push_back(std::to_string(number) + " " + r.kind + " " + r.text);
        }
        return records;
    }

    std::vector<std::string> Rows()
    {
        // A new session sees only what the replay committed. The test compares the journal before
        // calling this, as this session works on the same database.
        auto session = wqstandin::Session::Open(db_, "u", "p");
        std::vector<std::string> rows;
        for (const auto& row : session->Run("SELECT id, name FROM t ORDER BY id"))
        {
            rows.push_back(row[0].AsText() + "=" + row[1].AsText());
        }
        return rows;
    }

    std::string dir_;
    std::string db_;
};

// Two sessions as the tool records them (the log-off's commit before each disconnect), escaped texts,
// a rollback, a failing statement, a multi-line query, and a session that ends without committing.
TEST_F(OciReplay, SendsTheRecordedRunAgain)
{
    // Session b runs between the records of session a, so the replay must keep both open at once.
    // The doubled backslashes put the escapes themselves into the file, to be undone when it is
    // read.
    const std::string journal =
        WriteJournal("a\tconnect\tu\n"
                     "a\tsql\tINSERT INTO t (id, name) VALUES (1, 'tab\\there')\n"
                     "a\tsql\tINSERT INTO t (id, name) VALUES (2, 'back\\\\slash, cr\\r')\n"
                     "a\tcommit\t\n"
                     "b\tconnect\tu\n"
                     "b\tsql\tINSERT INTO t (id, name) VALUES (3, 'rolled back')\n"
                     "b\trollback\t\n"
                     "b\tsql\tSELECT id,\\n  name, LENGTH(name) FROM t ORDER BY id\n"
                     "b\tsql\tSELECT nosuch FROM t\n"
                     "b\tcommit\t\n"
                     "b\tdisconnect\t\n"
                     "a\tsql\tUPDATE t SET name = 'never committed' WHERE id = 1\n"
                     "a\tdisconnect\t\n");

    const wqreplay::ReplayCounts counts = wqreplay::ReplayOci(db_, journal);

    // Three inserts, two selects and one update make 6. The good select sees rows 1 and 2, as row
    // 3 was rolled back, with three columns each, hence 6 values; the select of nosuch is the one
    // failure.
    EXPECT_EQ(counts.statements, 6);
    EXPECT_EQ(counts.rows, 2);
    EXPECT_EQ(counts.values, 6);
    EXPECT_EQ(counts.failures, 1);
    // The commit of b just before its disconnect appears once, because the log-off makes it.
    // Session a ends without a commit, so the replay rolls back first and the log-off then adds
    // its own commit.
    const std::vector<std::string> expected = {
        "1 connect u",
        "1 sql INSERT INTO t (id, name) VALUES (1, 'tab\there')",
        "1 sql INSERT INTO t (id, name) VALUES (2, 'back\\slash, cr\r')",
        "1 commit ",
        "2 connect u",
        "2 sql INSERT INTO t (id, name) VALUES (3, 'rolled back')",
        "2 rollback ",
        "2 sql SELECT id,\n  name, LENGTH(name) FROM t ORDER BY id",
        "2 sql SELECT nosuch FROM t",
        "2 commit ",
        "2 disconnect ",
        "1 sql UPDATE t SET name = 'never committed' WHERE id = 1",
        "1 rollback ",
        "1 commit ",
        "1 disconnect ",
    };
    EXPECT_EQ(ReplayedRecords(), expected);
    // Row 1 keeps its first name: the late update was undone by the rollback before the log-off.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1=tab\there", "2=back\\slash, cr\r"}));
}

TEST_F(OciReplay, RefusedLogOnAndUnreadableJournalStopTheReplay)
{
    // The journal has to exist and hold a connect record here, or the replay would never reach the
    // log-on that is meant to fail.
    EXPECT_THROW(wqreplay::ReplayOci(dir_ + "/missing.db", WriteJournal("a\tconnect\tu\n")),
                 std::runtime_error);
    // The journal is opened before any session, so this throws without a log-on.
    EXPECT_THROW(wqreplay::ReplayOci(db_, dir_ + "/no.journal"), std::runtime_error);
}

} // namespace
