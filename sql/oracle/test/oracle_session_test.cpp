// The Oracle session through our call interface: log-on with its messages and session settings,
// the logon record, the calls of auto-commit, log-off, the statements of isolation levels, the
// sequence connection with identifier reservation, and the server date. Commit, rollback, their
// failures and a failed reservation are the behaviour suite's (sql/test/behaviour_test.cpp).
#include <gtest/gtest.h>

#include "messagelib.h"
#include "oracletestsupport.h"
#include "sqlexception.h"
#include "sqlproductnames.h"
#include "sqltestsupport.h"
#include "sqlstatement.h"
#include "sqltransact.h"
#include "wqcoredate.h"
#include "wqplatform.h"
#include "wqstandintest.h"

using oratest::OracleTest;

namespace
{
const std::vector<std::string> SESSION_SETTINGS = {
    "ALTER SESSION SET NLS_NUMERIC_CHARACTERS='.,'",
    "ALTER SESSION SET NLS_DATE_FORMAT='DD/MM/YYYY HH24:MI:SS'", "ALTER SESSION SET NLS_SORT=BINARY"};

// The next event of the kind fails once with the Oracle number and text.
void FailNext(const std::string& prmDbPath, const char* prmKindP, int prmNative, const char* prmMessageP)
{
    sqltest::AddFault(prmDbPath, prmKindP, "", prmNative, prmMessageP);
}
} // namespace

TEST_F(OracleTest, LogOnPrintsTheMessagesAndSendsTheSessionSettingsInOrder)
{
    DatabaseConnection& connection = Connect();
    EXPECT_EQ(connectOutput_, std::string(CatalogueText(226002, dbPath_.c_str(), "scott")) +
                                  std::string(CatalogueText(226001)) + "\n");
    EXPECT_EQ(Journal(), SESSION_SETTINGS);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetProductName(), SQL_PRODUCT_ORACLE);
    EXPECT_EQ(connection.GetUserName(), "scott");
    EXPECT_FALSE(connection.IsUsingAutoCommit());
    EXPECT_EQ(connection.GetSystemTableName(), "Dual");
    EXPECT_FALSE(connection.HasAutoIncrementIdentityFields());
    EXPECT_FALSE(connection.CommitClosesCursors());

    // The log-on passes the host data area right after the 64-byte logon data area, zero-terminated
    // texts (-1) and mode 0, and switches auto-commit off with ocof.
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "olog scott -1 -1 -1 0 hda+64 -> 0");
    EXPECT_EQ(calls[1], "ocof");
    EXPECT_EQ(CallsStartingWith("oparse"),
              (std::vector<std::string>{"oparse -1 1 2 " + SESSION_SETTINGS[0],
                                        "oparse -1 1 2 " + SESSION_SETTINGS[1],
                                        "oparse -1 1 2 " + SESSION_SETTINGS[2]}));
    EXPECT_EQ(CallsStartingWith("oopen"), std::vector<std::string>{"oopen 1 -1 -1 1 -1"});
}

TEST_F(OracleTest, RefusedLogOnPrintsFailureAndRaisesTheCatalogueText)
{
    FailNext(dbPath_, "connect", 1017, "ORA-01017: invalid username/password; logon denied");
    try
    {
        Connect();
        FAIL() << "the log-on succeeded";
    }
    catch (const SQLException& prmException)
    {
        // The catalogue's line, then the product's reason with its number.
        EXPECT_EQ(prmException.GetMessage(), std::string(CatalogueText(226007)) +
                                                 "\nORA-01017: invalid username/password; logon denied");
        EXPECT_EQ(prmException.GetNativeCode(), 1017);
        EXPECT_EQ(prmException.GetStatementText(), "");
    }
    EXPECT_EQ(connectOutput_, std::string(CatalogueText(226002, dbPath_.c_str(), "scott")) +
                                  std::string(CatalogueText(226003)) + "\n");
    EXPECT_FALSE(connectionP_->IsConnected());
}

TEST_F(OracleTest, FailedLogOffShowsTheReasonAndFreesTheLogonRecord)
{
    DatabaseConnection& connection = Connect();
    // The log-off commits; a failing commit fails it.
    FailNext(dbPath_, "commit", 2091, "ORA-02091: transaction rolled back");
    try
    {
        connection.Disconnect();
        FAIL() << "the log-off succeeded";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_EQ(prmException.GetMessage(),
                  std::string(CatalogueText(226009)) + "\nORA-02091: transaction rolled back");
        EXPECT_EQ(prmException.GetNativeCode(), 2091);
    }
    EXPECT_EQ(connection.GetHandles(), nullptr);
    // Nothing is left to log off when the connection goes.
    ClearCalls();
    connectionP_.reset();
    EXPECT_TRUE(CallsStartingWith("ologof").empty());
}

TEST_F(OracleTest, ParenthesisInTheConsoleTitleStopsTheLogOnBeforeTheLibrary)
{
    WQSetConsoleTitle("Scheduler (test)");
    ::testing::internal::CaptureStderr();
    DatabaseConnection& connection = Connect();
    std::string box = ::testing::internal::GetCapturedStderr();
    WQSetConsoleTitle(nullptr);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_NE(box.find("parenthesis"), std::string::npos);
    EXPECT_TRUE(CallsStartingWith("olog").empty());
    EXPECT_EQ(JournalCount("connect"), 0);
}

TEST_F(OracleTest, AutoCommitOnEndsTransactionsWithoutACall)
{
    DatabaseConnection& connection = Connect();
    // With auto-commit on, commit and rollback call nothing; switching it off is one ocof.
    connection.SetAutoCommit(true);
    EXPECT_TRUE(connection.IsUsingAutoCommit());
    ClearCalls();
    EXPECT_TRUE(connection.Commit());
    EXPECT_TRUE(connection.Rollback());
    EXPECT_TRUE(Calls().empty());
    connection.SetAutoCommit(false);
    EXPECT_EQ(CallsStartingWith("oc"), (std::vector<std::string>{"ocof"}));
}

TEST_F(OracleTest, IsolationLevels)
{
    DatabaseConnection& connection = Connect();
    struct Case
    {
        int level;
        bool answer;
        const char* sentP; // null: nothing sent
    };
    const Case cases[] = {{0, true, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"},
                          {1, false, nullptr},
                          {2, true, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"},
                          {3, true, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"},
                          {4, true, "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"}};
    for (const Case& c : cases)
    {
        ClearJournal();
        {
            SQLTransaction scope(&connection);
            EXPECT_EQ(scope.SetIsolationLevel(c.level), c.answer) << c.level;
            EXPECT_TRUE(scope.Rollback());
        }
        std::vector<std::string> journal = Journal();
        if (c.sentP == nullptr)
        {
            EXPECT_TRUE(journal.empty()) << c.level;
        }
        else
        {
            EXPECT_EQ(journal, std::vector<std::string>{c.sentP}) << c.level;
        }
    }
    // Any other level executes the bare prefix, which the server refuses.
    ClearJournal();
    SQLTransaction scope(&connection);
    EXPECT_THROW(scope.SetIsolationLevel(5), SQLException);
    EXPECT_EQ(Journal(), std::vector<std::string>{"SET TRANSACTION ISOLATION LEVEL "});
    (void)scope.Rollback();
}

TEST_F(OracleTest, DisconnectLogsOffOnce)
{
    Connect();
    ClearCalls();
    connectionP_.reset();
    EXPECT_EQ(CallsStartingWith("ologof"), std::vector<std::string>{"ologof"});
    EXPECT_EQ(JournalCount("disconnect"), 1);
}

TEST_F(OracleTest, SequenceConnectionLogsOnAndReservesIdentifiers)
{
    Setup({"CREATE TABLE M_Sequence (TableName VARCHAR2(30), CurVal NUMBER(10))",
           "INSERT INTO M_Sequence (TableName, CurVal) VALUES ('ORDERS', 100)"});
    DatabaseConnection* connectionP = nullptr;
    try
    {
        connectionP = &Connect(true);
    }
    catch (const WQException& prmException)
    {
        FAIL() << prmException.what() << prmException.GetContext();
    }
    DatabaseConnection& connection = *connectionP;
    // Both sessions print their messages and apply the settings.
    std::string once = std::string(CatalogueText(226002, dbPath_.c_str(), "scott")) +
                       std::string(CatalogueText(226001)) + "\n";
    EXPECT_EQ(connectOutput_, once + once);
    EXPECT_EQ(JournalCount("connect"), 2);
    DatabaseConnection* seqP = connection.GetSeqConnection();
    ASSERT_NE(seqP, nullptr);
    EXPECT_TRUE(seqP->IsConnected());
    EXPECT_EQ(seqP->GetBackendIndex(), SQL_BACKEND_ORACLE);
    EXPECT_EQ(seqP->GetProductName(), SQL_PRODUCT_ORACLE);

    ClearJournal();
    EXPECT_EQ(seqP->ReserveIds("orders", 5).GetValue(), 100);
    EXPECT_EQ(Query("SELECT CurVal FROM M_Sequence WHERE TableName = 'ORDERS'"),
              std::vector<std::string>{"105"});
    EXPECT_TRUE(sqltest::Contains(
        Journal(), "SELECT M_Sequence.Curval FROM M_Sequence WHERE M_Sequence.TableName='ORDERS' FOR "
                   "UPDATE NOWAIT"));
    EXPECT_TRUE(sqltest::Contains(
        Journal(), "UPDATE M_Sequence SET M_Sequence.CurVal=105 WHERE M_Sequence.TableName='ORDERS'"));
    EXPECT_GE(JournalCount("commit"), 1);
}

TEST_F(OracleTest, ServerDateComesFromSysdateOfDual)
{
    Connect();
    ClearJournal();
    WQDateTime now;
    DatabaseConnection::GetSystemDate(now, connectionP_.get());
    EXPECT_EQ(Journal(), std::vector<std::string>{"SELECT SYSDATE FROM Dual"});
    // The stand-in's clock is this machine's: the date read is today's.
    std::time_t machineNow = std::time(nullptr);
    EXPECT_GT(now.GetSeconds(), 0);
    EXPECT_LT(std::llabs(static_cast<long long>(now.GetSeconds()) - static_cast<long long>(machineNow)),
              48LL * 3600);
}
