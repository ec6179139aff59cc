// Logon, transactions, error texts and the journal of the statements sent.
#include "ocitestsupport.h"

#include "wqstandin.h"
#include "wqstandintest.h"

#include <cstdlib>

namespace wqocitest
{
namespace
{

using OciSessionTest = OciTest;

// Each failing logon is judged by three things: the return value, the code left in the area, and
// the text oerhms gives for that code. The last calls show that the area is unusable afterwards.
TEST_F(OciSessionTest, FailedLogonsReportOracleErrors)
{
    struct Case
    {
        const char* name;
        std::string host;
        const char* user;
        const char* password;
        ub2 code;
        const char* textStart;
    };
    // The first case fails on the file, the other two on the credentials while the database
    // exists, so each reaches a different refusal.
    const Case cases[] = {
        {"missing database", dir_ + "/absent.db", "scott", "tiger", kUnresolvedHost,
         "ORA-12154: TNS:could not resolve the connect identifier specified"},
        {"empty user", path_, "", "tiger", kLogonDenied,
         "ORA-01017: invalid username/password; logon denied"},
        {"empty password", path_, "scott", "", kNullPassword, "ORA-01005: null password given; logon denied"},
    };
    for (const Case& c : cases)
    {
        // A fresh area for each case keeps the code of one failure from being mistaken for that of
        // the next.
        Area logon(kLogonRecordSize);
        EXPECT_NE(LogOn(logon, c.host, c.user, c.password), 0) << c.name;
        EXPECT_EQ(logon.ReturnCode(), c.code) << c.name;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // and text after the expected part is allowed.
        EXPECT_EQ(Message(logon.ReturnCode(), &logon).rfind(c.textStart, 0), 0u)
            << c.name << ": " << Message(logon.ReturnCode(), &logon);
        // Nothing is logged on: the area cannot open cursors or commit.
        Area cursor;
        EXPECT_EQ(Oci().oopen(cursor.Data(), logon.Data(), nullptr, -1, -1, nullptr, -1), kNotLoggedOn);
        EXPECT_EQ(Oci().ocom(logon.Data()), kNotLoggedOn);
        EXPECT_EQ(Oci().ologof(logon.Data()), kNotLoggedOn);
    }
}

// The scripted message has no "ORA-" prefix, and the reported text gains "ORA-01017: " from the
// native number. The commit test below scripts a text that already has its prefix and gets it back
// unchanged.
TEST_F(OciSessionTest, ScriptedLogonFailureKeepsItsNumber)
{
    wqstandin::Fault fault;
    fault.kind = "connect";
    fault.native = 1017;
    fault.message = "invalid username/password; logon denied";
    wqstandin::AddFault(path_, fault);
    Area logon(kLogonRecordSize);
    EXPECT_NE(LogOn(logon), 0);
    EXPECT_EQ(logon.ReturnCode(), 1017);
    EXPECT_EQ(Message(1017, &logon), "ORA-01017: invalid username/password; logon denied");
}

// A host without a slash becomes a file in the directory the variable names: "ora" turns into dir_
// + "/ora.db".
TEST_F(OciSessionTest, HostNamesResolveThroughTheDirectoryVariable)
{
    const char* saved = std::getenv("WQ_ORACLE_DIR");
    // The value is copied before setenv runs, because the pointer getenv returned may no longer be
    // valid afterwards.
    const std::string savedValue = saved ? saved : "";
    ::setenv("WQ_ORACLE_DIR", dir_.c_str(), 1);
    Area byName(kLogonRecordSize);
    EXPECT_EQ(LogOn(byName, "ora"), 0) << Message(byName.ReturnCode(), &byName);
    EXPECT_EQ(Oci().ologof(byName.Data()), 0);

    // "user/password@host" in the user argument, as older programs pass it.
    Area combined(kLogonRecordSize);
    // Password and host are null here, so both must come out of the user text: "scott", "tiger"
    // and "ora".
    EXPECT_EQ(Oci().olog(combined.Data(), combined.bytes.data() + 64, Text("scott/tiger@ora"), -1, nullptr,
                         -1, nullptr, -1, 0),
              0)
        << Message(combined.ReturnCode(), &combined);
    EXPECT_EQ(Oci().ologof(combined.Data()), 0);

    Area missing(kLogonRecordSize);
    // This resolves to "nosuchdb.db" in the same directory, and the missing file gives the same
    // code as a missing full path.
    EXPECT_EQ(LogOn(missing, "nosuchdb"), kUnresolvedHost);
    // The environment belongs to the whole process, so later tests would see the change. Unset and
    // empty are kept apart by testing the pointer, not the copied text.
    if (saved)
    {
        ::setenv("WQ_ORACLE_DIR", savedValue.c_str(), 1);
    }
    else
    {
        ::unsetenv("WQ_ORACLE_DIR");
    }
}

// The file exists and opens as a database of the wrong product, yet the caller gets the same code
// as for a missing one.
TEST_F(OciSessionTest, ADatabaseOfAnotherProductIsRefused)
{
    const std::string other = dir_ + "/mssql.db";
    wqstandin::CreateDatabase(other, wqstandin::Product::SqlServer);
    Area logon(kLogonRecordSize);
    EXPECT_EQ(LogOn(logon, other), kUnresolvedHost);
}

// Each step ends with a rollback and a count, so a row is counted only if something committed it
// first. The expected counts run 0, 1, 2, 2.
TEST_F(OciSessionTest, RollbackUndoesAndCommitKeeps)
{
    Area cursor;
    Open(cursor);
    Run(cursor, "CREATE TABLE t (n NUMBER(10))");
    Run(cursor, "INSERT INTO t VALUES (1)");
    // Only the row is undone. The table survives the rollback, otherwise the count that follows
    // would fail.
    EXPECT_EQ(Oci().orol(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 0);

    Run(cursor, "INSERT INTO t VALUES (2)");
    EXPECT_EQ(Oci().ocom(logon_.Data()), 0);
    // With the insert already committed, this rollback has nothing to undo and row 2 stays.
    EXPECT_EQ(Oci().orol(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 1);

    // With auto-commit on, each statement commits at once.
    EXPECT_EQ(Oci().ocon(logon_.Data()), 0);
    Run(cursor, "INSERT INTO t VALUES (3)");
    EXPECT_EQ(Oci().orol(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 2);
    // Switching auto-commit off again makes row 4 pending, so the rollback removes it and the
    // count stays at 2.
    EXPECT_EQ(Oci().ocof(logon_.Data()), 0);
    Run(cursor, "INSERT INTO t VALUES (4)");
    EXPECT_EQ(Oci().orol(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 2);
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
}

// Two logons share one database: the second inserts a row and logs off without ocom, and the first
// must then see the row.
TEST_F(OciSessionTest, LogOffCommitsPendingWork)
{
    Area cursor;
    Open(cursor);
    Run(cursor, "CREATE TABLE t (n NUMBER(10))");
    Area other(kLogonRecordSize);
    ASSERT_EQ(LogOn(other), 0);
    Area otherCursor;
    // The cursor is tied to the second logon, so the insert belongs to that logon's transaction
    // and not to the fixture's.
    Open(otherCursor, &other);
    Run(otherCursor, "INSERT INTO t VALUES (7)");
    EXPECT_EQ(Oci().ologof(other.Data()), 0);
    // The other logon's cursor went with it.
    EXPECT_EQ(Oci().oexec(otherCursor.Data()), kInvalidCursor);
    // This ends only the first logon's transaction. The row was written by the other session, so
    // the rollback cannot take it away.
    EXPECT_EQ(Oci().orol(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 1);
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
}

// The fault fires once: the first ocom fails with 2091 and the second succeeds. The success must
// also reset the area's return code to 0, or a caller reading the area would see the old failure.
TEST_F(OciSessionTest, ScriptedCommitFailureIsReported)
{
    wqstandin::Fault fault;
    fault.kind = "commit";
    fault.native = 2091;
    fault.message = "ORA-02091: transaction rolled back";
    wqstandin::AddFault(path_, fault);
    EXPECT_EQ(Oci().ocom(logon_.Data()), 2091);
    EXPECT_EQ(logon_.ReturnCode(), 2091);
    EXPECT_EQ(Message(2091), "ORA-02091: transaction rolled back");
    EXPECT_EQ(Oci().ocom(logon_.Data()), 0);
    EXPECT_EQ(logon_.ReturnCode(), 0);
}

// A commit that fails while it completes the transaction is reported by ocom, and the transaction is
// rolled back whole, as Oracle ends a transaction whose commit fails.
TEST_F(OciSessionTest, CommitThatFailsInItsOwnWriteIsReportedAndRollsTheTransactionBack)
{
    Area cursor;
    Open(cursor);
    Run(cursor, "CREATE TABLE t (n NUMBER(10))");
    Run(cursor, "INSERT INTO t VALUES (1)");
    EXPECT_EQ(Oci().ocom(logon_.Data()), 0);
    Run(cursor, "INSERT INTO t VALUES (2)");
    Run(cursor, "UPDATE t SET n = 3 WHERE n = 1");
    wqstandin::Fault fault;
    fault.kind = "commit-write";
    fault.native = 2091;
    fault.message = "ORA-02091: transaction rolled back";
    wqstandin::AddFault(path_, fault);
    EXPECT_EQ(Oci().ocom(logon_.Data()), 2091);
    EXPECT_EQ(logon_.ReturnCode(), 2091);
    EXPECT_EQ(Message(2091), "ORA-02091: transaction rolled back");
    {
        auto freshP = wqstandin::Session::Open(path_, "u", "p");
        EXPECT_EQ(freshP->Run("SELECT COUNT(*) FROM t").at(0).at(0).AsText(), "1");
        EXPECT_EQ(freshP->Run("SELECT n FROM t").at(0).at(0).AsText(), "1");
    }
    // Nothing is left to commit.
    EXPECT_EQ(Oci().ocom(logon_.Data()), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 1);
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
}

// Standard texts are looked up by number alone, without a failing call before them. Numbers are
// padded to five digits, and one without a known text, such as 4711, gets the generic "not found"
// wording.
TEST_F(OciSessionTest, ErrorTextsAreOracleMessages)
{
    const std::pair<ub2, const char*> cases[] = {
        {1403, "ORA-01403: no data found"},
        {1405, "ORA-01405: fetched column value is NULL"},
        {3129, "ORA-03129: the next piece to be inserted is required"},
        {3130, "ORA-03130: the buffer for the next piece to be fetched is required"},
        {1001, "ORA-01001: invalid cursor"},
        {4711, "ORA-04711: message 4711 not found;  product=RDBMS; facility=ORA"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Message(c.first), c.second);
    }

    // The statement's own error text comes back for its number; codes above 32767 pass as well.
    Area cursor;
    Open(cursor);
    ASSERT_EQ(Oci().oparse(cursor.Data(), Text("SELECT * FROM no_such_table"), -1, 1, 2), 0);
    // The missing table shows up here and not at oparse, because the parse is deferred.
    EXPECT_EQ(Oci().oexec(cursor.Data()), 942);
    EXPECT_EQ(Message(cursor.ReturnCode()), "ORA-00942: table or view does not exist");
    // Zero iterations are refused with a code of their own, which replaces the 942 left in the
    // area by the call before.
    EXPECT_EQ(Oci().oexn(cursor.Data(), 0, 0), kIterationCount);
    EXPECT_EQ(Message(cursor.ReturnCode()), "ORA-24333: zero iteration count");

    // The text is cut to the buffer and always terminated.
    char small[10];
    // Filling the buffer with a visible character makes a missing terminator show up in the string
    // comparison below.
    std::memset(small, 'x', sizeof small);
    // Ten bytes hold nine characters and the terminator, so the result is 9: the length written,
    // not the length of the full message.
    EXPECT_EQ(Oci().oerhms(logon_.Data(), 1403, reinterpret_cast<text*>(small), sizeof small), 9);
    EXPECT_STREQ(small, "ORA-01403");
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
}

// A statement fault strikes in oexec and a fetch fault in ofen, so each must surface from its own
// call with its own number.
TEST_F(OciSessionTest, ScriptedStatementAndFetchFaultsCarryTheirNumbers)
{
    Area cursor;
    Open(cursor);
    Run(cursor, "CREATE TABLE t (n NUMBER(10))");
    Run(cursor, "INSERT INTO t VALUES (1)");
    wqstandin::Fault statement;
    // The pattern is lower case and shorter than the statement sent, so matching ignores case and
    // accepts a part of the text. The fault is added after the first insert, which therefore goes
    // through.
    statement.pattern = "insert into t";
    statement.native = 60;
    statement.message = "deadlock detected while waiting for resource";
    wqstandin::AddFault(path_, statement);
    ASSERT_EQ(Oci().oparse(cursor.Data(), Text("INSERT INTO t VALUES (2)"), -1, 1, 2), 0);
    EXPECT_EQ(Oci().oexec(cursor.Data()), 60);
    EXPECT_EQ(Message(cursor.ReturnCode()), "ORA-00060: deadlock detected while waiting for resource");

    wqstandin::Fault fetch;
    fetch.kind = "fetch";
    fetch.pattern = "FROM t";
    fetch.native = 1013;
    fetch.message = "ORA-01013: user requested cancel of current operation";
    wqstandin::AddFault(path_, fetch);
    ASSERT_EQ(Oci().oparse(cursor.Data(), Text("SELECT n FROM t"), -1, 1, 2), 0);
    std::int32_t n = 0;
    ASSERT_EQ(Oci().odefin(cursor.Data(), 1, reinterpret_cast<ub1*>(&n), 4, kTypeInteger, -1, nullptr,
                           nullptr, -1, -1, nullptr, nullptr),
              0);
    // The execution succeeds although a fault is waiting, since that fault is of the "fetch" kind.
    // The failed fetch then leaves the rows-processed count at 0.
    ASSERT_EQ(Oci().oexec(cursor.Data()), 0);
    EXPECT_EQ(Oci().ofen(cursor.Data(), 1), 1013);
    EXPECT_EQ(Message(cursor.ReturnCode()), fetch.message);
    EXPECT_EQ(cursor.RowsProcessed(), 0u);
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
}

TEST_F(OciSessionTest, SessionSettingsAreAcceptedAndJournalled)
{
    // Clearing comes first because the final comparison covers the whole journal, and any
    // statement logged earlier would break it.
    wqstandin::ClearJournal(path_);
    Area cursor;
    Open(cursor);
    const char* const statements[] = {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'",
                                      "ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'",
                                      "ALTER SESSION SET NLS_SORT=BINARY",
                                      "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"};
    for (const char* s : statements)
    {
        Run(cursor, s);
    }
    // A statement that fails is journalled too, exactly as sent.
    ASSERT_EQ(Oci().oparse(cursor.Data(), Text("SET TRANSACTION ISOLATION LEVEL "), -1, 1, 2), 0);
    // Only failure is required here, not a particular number; what matters is that the text still
    // reaches the journal.
    EXPECT_NE(Oci().oexec(cursor.Data()), 0);
    EXPECT_EQ(Oci().oclose(cursor.Data()), 0);
    const std::vector<std::string> expected = {statements[0], statements[1], statements[2], statements[3],
                                               "SET TRANSACTION ISOLATION LEVEL "};
    // The vectors must agree in order, count and exact text, including the trailing space of the
    // last statement. Opening and closing the cursor therefore add no entries.
    EXPECT_EQ(wqstandin::JournalStatements(path_), expected);
}

} // namespace
} // namespace wqocitest
