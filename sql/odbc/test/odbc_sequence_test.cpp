// Sequence connections, identifier reservation from M_Sequence, identity inserts, the server date,
// and reservation from two processes at once on one stand-in database.
#include <cstdlib>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"
#include "wqstandintest.h"
#include "wqcoredate.h"

// These tests drive identity reservation end to end: a statement asks a connection for
// identifiers, its sequence connection reads and advances the row in M_Sequence, and the value
// goes into the INSERT. The fixture gives each of its tests a new database with the counter at
// 100, so expected identifiers are absolute numbers. What was sent is checked against the
// database's journal, and what was stored through the two query helpers. The last test starts this
// same program twice as a worker and passes the database and an output file through environment
// variables. It merges the two files only after both workers have ended.
extern char** environ;

using sqltest::DataSource;

namespace
{
// With two workers and a counter that starts at 1, the identifiers must be exactly 1 to 2000 and
// the counter must end at 2001.
constexpr int RESERVATIONS_PER_PROCESS = 1000;

// CurVal holds the next identifier to hand out, not the last one used: with 100 here, the first
// reservation returns 100. The key is stored in upper case because reservation looks it up that
// way, whatever case the caller's table name has.
void CreateSequenceTables(DatabaseConnection& prmConnection, int prmOrdersCounter)
{
    sqltest::Run(prmConnection, "CREATE TABLE M_Sequence (TableName VARCHAR(30), CurVal INTEGER)");
    sqltest::Run(prmConnection, "INSERT INTO M_Sequence (TableName, CurVal) VALUES ('ORDERS', " +
                                    std::to_string(prmOrdersCounter) + ")");
    sqltest::Run(prmConnection, "CREATE TABLE orders (id INTEGER, a INTEGER)");
}

// Returns -1 both for a NULL counter and for a missing row, as the result of Fetch is ignored and
// value keeps its initial -1. The name is compared as given, so callers pass the stored upper-case
// form. The commit ends the read's transaction, so this connection has none open on the counter
// row when the sequence connection next updates it.
int Counter(DatabaseConnection& prmConnection, const char* prmTableP)
{
    SQLSelect select(&prmConnection);
    int value = -1;
    const int valueIfNull = -1;
    select.BindColumn("CurVal", &value, &valueIfNull);
    select.AddTable(WQString("M_Sequence"));
    select.WhereClause() << "TableName = " << SQLQuoteLiteral(prmTableP);
    select.Execute();
    (void)select.Fetch();
    (void)prmConnection.Commit();
    return value;
}

// Sorting by id makes the result independent of the order in which rows were stored, so tests can
// compare it with a literal list. A NULL id would appear as -1 at its sorted place rather than
// vanish.
std::vector<int> OrderIds(DatabaseConnection& prmConnection)
{
    SQLSelect select(&prmConnection);
    int id = 0;
    const int idIfNull = -1;
    select.BindColumn("id", &id, &idIfNull);
    select.AddTable(WQString("orders"));
    select.AddOrder(WQString("ORDER BY id"));
    select.Execute();
    std::vector<int> ids;
    while (select.Fetch())
    {
        ids.push_back(id);
    }
    return ids;
}

class SequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WQ_REQUIRE_ODBC();
        itsSource = sqltest::StandinSource("sqlserver");
        itsDatabase = sqltest::FreshDatabase(itsSource);
        // The last argument decides about the sequence connection: false gives the connection one,
        // while tests that pass true get a null pointer from GetSeqConnection.
        itsConnectionP = sqltest::Connect(itsSource, itsDatabase, true, false);
        CreateSequenceTables(*itsConnectionP, 100);
        // Drops the setup statements from the journal, so a test that expects nothing to have been
        // sent can compare it with an empty list.
        sqltest::ClearJournal(itsDatabase);
    }

    DataSource itsSource;
    std::string itsDatabase;
    std::unique_ptr<DatabaseConnection> itsConnectionP;
};

} // namespace

TEST_F(SequenceTest, ConnectionsOfOneLoginShareOneSequenceConnection)
{
    DatabaseConnection* sharedP = itsConnectionP->GetSeqConnection();
    ASSERT_NE(sharedP, nullptr);
    EXPECT_TRUE(sharedP->IsSeqConnection());
    EXPECT_TRUE(sharedP->IsConnected());
    auto secondP = sqltest::Connect(itsSource, itsDatabase, false, false);
    EXPECT_EQ(secondP->GetSeqConnection(), sharedP);
    ASSERT_NE(DatabaseConnection::Registry(), nullptr);
    // Two counts the ordinary connections only; the sequence connection they share has no entry of
    // its own.
    EXPECT_EQ(DatabaseConnection::Registry()->size(), 2u);

    // The first one goes: the shared sequence connection stays for the second, which becomes default.
    itsConnectionP.reset();
    EXPECT_EQ(DatabaseConnection::DefaultConnection(), secondP.get());
    EXPECT_TRUE(secondP->GetSeqConnection()->IsConnected());
    secondP.reset();
    EXPECT_EQ(DatabaseConnection::DefaultConnection(), nullptr);
    // The registry itself goes with the last connection, which is why the tests check the pointer
    // before they ask for its size.
    EXPECT_EQ(DatabaseConnection::Registry(), nullptr);
}

TEST_F(SequenceTest, SequenceConnectionGoesWithItsLastUserBesideALoginWithoutOne)
{
    // The fixture's connection has a sequence connection; a second one of the same login has none.
    auto withoutP = sqltest::Connect(itsSource, itsDatabase, false, true);
    EXPECT_EQ(withoutP->GetSeqConnection(), nullptr);
    sqltest::ClearJournal(itsDatabase);
    // withoutP stays logged on here, yet the sequence connection must go: only connections that
    // use it keep it alive, not every connection of the same login.
    itsConnectionP.reset();
    // The connection and its sequence connection both logged off.
    EXPECT_EQ(sqltest::JournalCount(itsDatabase, "disconnect"), 2);

    // The other order: the connection without one came first.
    auto withP = sqltest::Connect(itsSource, itsDatabase, false, false);
    ASSERT_NE(withP->GetSeqConnection(), nullptr);
    EXPECT_TRUE(withP->GetSeqConnection()->IsConnected());
    sqltest::ClearJournal(itsDatabase);
    withP.reset();
    EXPECT_EQ(sqltest::JournalCount(itsDatabase, "disconnect"), 2);
}

TEST_F(SequenceTest, ReserveIdsHandsOutABlockAndAdvancesTheCounter)
{
    DatabaseConnection* sequenceP = itsConnectionP->GetSeqConnection();
    // A block is contiguous and only its first identifier is returned: 5 from 100 means 100 to
    // 104, and the counter moves to 105.
    SQLId first = sequenceP->ReserveIds(WQString("orders"), 5);
    EXPECT_EQ(first.GetValue(), 100);
    EXPECT_EQ(Counter(*itsConnectionP, "ORDERS"), 105);
    EXPECT_EQ(sequenceP->ReserveIds(WQString("Orders"), 1).GetValue(), 105);
    // The statement texts are compared exactly, including the double space after the lock hint.
    // UPDLOCK makes the read take an update lock, so a second reader with the same hint waits
    // until the first has written the new value and ended its transaction.
    std::vector<std::string> journal = sqltest::Journal(itsDatabase);
    EXPECT_TRUE(sqltest::Contains(journal, "SELECT M_Sequence.Curval FROM M_Sequence (UPDLOCK)  WHERE "
                                           "M_Sequence.TableName='ORDERS'"));
    EXPECT_TRUE(sqltest::Contains(journal, "UPDATE M_Sequence SET M_Sequence.CurVal=105 WHERE "
                                           "M_Sequence.TableName='ORDERS'"));
    // Reservation on a connection that is not a sequence connection breaks the precondition.
    EXPECT_THROW(itsConnectionP->ReserveIds(WQString("orders"), 1), WQException);
}

TEST_F(SequenceTest, ReservationAfterAFailedOneSendsCleanStatements)
{
    DatabaseConnection* sequenceP = itsConnectionP->GetSeqConnection();
    const std::string select = "SELECT M_Sequence.Curval FROM M_Sequence (UPDLOCK)  WHERE "
                               "M_Sequence.TableName='ORDERS'";
    // The two rounds break the reservation at different points: first before the counter is known,
    // then after it was read but before it was advanced. In both, leftover text or conditions in
    // the reused statements would show up in the next journal.
    for (const char* patternP : {"SELECT M_Sequence", "UPDATE M_Sequence"})
    {
        sqltest::AddFault(itsDatabase, "statement", patternP, 1205, "Lock request time out period exceeded.");
        EXPECT_THROW(sequenceP->ReserveIds(WQString("orders"), 1), SQLException) << patternP;
        wqstandin::ClearFaults(itsDatabase);
        (void)sequenceP->Rollback();
        sqltest::ClearJournal(itsDatabase);

        // Getting 100 again shows that the failed attempt used up no identifier.
        EXPECT_EQ(sequenceP->ReserveIds(WQString("orders"), 1).GetValue(), 100) << patternP;
        std::vector<std::string> journal = sqltest::Journal(itsDatabase);
        EXPECT_TRUE(sqltest::Contains(journal, select)) << patternP;
        EXPECT_TRUE(sqltest::Contains(journal, "UPDATE M_Sequence SET M_Sequence.CurVal=101 WHERE "
                                               "M_Sequence.TableName='ORDERS'"))
            << patternP;
        // Back to 100 for the next round.
        sqltest::Run(*itsConnectionP, "UPDATE M_Sequence SET CurVal = 100");
    }
}

TEST_F(SequenceTest, SecondConnectIsRefusedAndLeavesNothingDangling)
{
    // Kept to check below that the refused log-on did not replace or free the sequence connection;
    // the reservation at the end shows it still works.
    DatabaseConnection* sequenceP = itsConnectionP->GetSeqConnection();
    try
    {
        itsConnectionP->Connect(itsSource.user.c_str(), itsSource.password.c_str(), itsSource.dsn.c_str(),
                                itsDatabase.c_str());
        FAIL() << "a second log-on was accepted";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_STREQ(prmException.GetText(),
                     "The connection is already connected: log on with a new DatabaseConnection");
    }
    ASSERT_NE(DatabaseConnection::Registry(), nullptr);
    EXPECT_EQ(DatabaseConnection::Registry()->size(), 1u);
    ASSERT_EQ(itsConnectionP->GetSeqConnection(), sequenceP);
    EXPECT_EQ(sequenceP->ReserveIds(WQString("orders"), 1).GetValue(), 100);
    itsConnectionP.reset();
    EXPECT_EQ(DatabaseConnection::DefaultConnection(), nullptr);
    EXPECT_EQ(DatabaseConnection::Registry(), nullptr);
}

TEST_F(SequenceTest, InsertWhoseGenerationFailedIsGeneratedAgain)
{
    // Reservation is part of generating the insert's text, so a fault on the counter's SELECT
    // stops Execute before any INSERT exists.
    sqltest::AddFault(itsDatabase, "statement", "SELECT M_Sequence", 1222,
                      "Lock request time out period exceeded.");
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    insert.Assign("a", 1);
    EXPECT_THROW(insert.Execute(), SQLException);
    // Being unprepared with an empty text is what makes the next Execute generate everything anew.
    // A half-built text kept here would be sent or extended instead.
    EXPECT_FALSE(insert.IsPrepared());
    EXPECT_EQ(insert.GetText(), "");
    wqstandin::ClearFaults(itsDatabase);
    sqltest::ClearJournal(itsDatabase);
    // The table, identity column and assignment survive a failed Execute, so they are not named
    // again; after a successful one without variables they would be.
    insert.Execute();
    EXPECT_EQ(sqltest::Journal(itsDatabase).back(), "INSERT INTO orders (a,id) VALUES (1,100)");
    EXPECT_EQ(OrderIds(*itsConnectionP), std::vector<int>{100});
}

TEST_F(SequenceTest, SubSelectInsertRefusesIdentityAndLaterAssignmentsBeforeSending)
{
    SQLSelect rows(itsConnectionP.get());
    rows.AddColumn("a");
    rows.AddTable(WQString("orders"));
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    // With a sub-select, Assign only names the target column; the value 0 is a placeholder, as the
    // rows come from the SELECT.
    insert.Assign("a", 0);
    insert.SetSubSelect(&rows);
    // The two refusals come at different moments: an identity column is refused at Execute, a late
    // assignment already at Assign.
    try
    {
        insert.Execute();
        FAIL() << "an identity column went with a sub-select";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_STREQ(prmException.GetText(), "An insert from a sub-select cannot fill an identity column");
    }

    SQLSelect moreRows(itsConnectionP.get());
    moreRows.AddColumn("a");
    moreRows.AddTable(WQString("orders"));
    SQLInsert later(itsConnectionP.get());
    later.AddTable(WQString("orders"));
    later.Assign("a", 0);
    later.SetSubSelect(&moreRows);
    try
    {
        later.Assign("id", 7);
        FAIL() << "an assignment after the sub-select was taken";
    }
    catch (const SQLException& prmException)
    {
        EXPECT_STREQ(prmException.GetText(),
                     "An insert from a sub-select takes no values: assign its columns before SetSubSelect");
    }
    // The journal is checked before Counter runs, because Counter sends a SELECT of its own. The
    // unchanged 100 shows that the refused insert reserved nothing.
    EXPECT_EQ(sqltest::Journal(itsDatabase), std::vector<std::string>{});
    EXPECT_EQ(Counter(*itsConnectionP, "ORDERS"), 100);
    // Reset ends the sub-select: the object takes values again.
    later.Reset();
    later.AddTable(WQString("orders"));
    later.Assign("a", 3);
    later.Execute();
    EXPECT_EQ(sqltest::Journal(itsDatabase).back(), "INSERT INTO orders (a) VALUES (3)");
}

TEST_F(SequenceTest, InsertWithoutVariablesReservesAtPreparationAndResets)
{
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    insert.Assign("a", 1);
    SQLId inserted;
    // GetInsertedId executes the insert itself and then hands out the identifier; there is no
    // separate Execute here.
    insert.GetInsertedId(inserted);
    EXPECT_EQ(inserted.GetValue(), 100);
    EXPECT_EQ(sqltest::Journal(itsDatabase).back(), "INSERT INTO orders (a,id) VALUES (1,100)");
    // Executing reset the statement: the next insert names its assignments again.
    EXPECT_EQ(insert.GetIdentityColumn(), "");
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    insert.Assign("a", 2);
    insert.Execute();
    // The identifier of the last insert stays readable after the reset that clears the identity
    // column.
    EXPECT_EQ(insert.GetIdentifier().GetValue(), 101);
    EXPECT_EQ(OrderIds(*itsConnectionP), (std::vector<int>{100, 101}));
}

TEST_F(SequenceTest, InsertWithVariablesTakesANewIdentifierAtEveryExecution)
{
    SQLInsert insert(itsConnectionP.get());
    int a = 0;
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    // The address is bound, not the value, so each Execute picks up the current loop counter. The
    // variable must outlive the statement's last execution.
    insert.BindAssign("a", &a);
    for (a = 1; a <= 3; ++a)
    {
        insert.Execute();
        // The first pass has a = 1 and expects 99 + 1 = 100, the third 99 + 3 = 102, without
        // preparing the insert again.
        EXPECT_EQ(insert.GetIdentifier().GetValue(), 99 + a);
    }
    EXPECT_EQ(OrderIds(*itsConnectionP), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(Counter(*itsConnectionP, "ORDERS"), 103);
}

TEST_F(SequenceTest, InsertRowsGivesEveryRowAnIdentifier)
{
    // Identifier and value sit side by side, so one stride of sizeof(Row) leads from each row to
    // the next for both.
    struct Row
    {
        SQLId id;
        int a;
    };
    std::vector<Row> rows(4, Row{SQLId(), 0});
    for (int i = 0; i < 4; ++i)
    {
        rows[static_cast<std::size_t>(i)].a = i * 10;
    }
    SQLInsert insert(itsConnectionP.get());
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    // Only the first row's field is bound; InsertRows finds the others by adding the stride. The
    // vector must not be resized between binding and inserting, or the address would dangle.
    insert.BindAssign("a", &rows[0].a);
    EXPECT_EQ(insert.InsertRows(static_cast<int>(sizeof(Row)), 4, 0, &rows[0].id), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].id.GetValue(), 100 + i);
    }
    EXPECT_EQ(OrderIds(*itsConnectionP), (std::vector<int>{100, 101, 102, 103}));

    // Without a stride the identifiers are an array of SQLId objects.
    std::vector<SQLId> ids(3);
    int values[3] = {7, 8, 9};
    SQLInsert plain(itsConnectionP.get());
    plain.AddTable(WQString("orders"));
    plain.SetIdentityColumn(WQString("id"));
    plain.BindAssign("a", values);
    // A stride of 0 means separate packed arrays, each stepped by its own element size. The
    // reservation continues after the four rows above, so these get 104 to 106.
    EXPECT_EQ(plain.InsertRows(0, 3, 0, ids.data()), 3);
    EXPECT_EQ(ids[0].GetValue(), 104);
    EXPECT_EQ(ids[2].GetValue(), 106);
    EXPECT_EQ(OrderIds(*itsConnectionP), (std::vector<int>{100, 101, 102, 103, 104, 105, 106}));

    // The prepared insert again, with identifiers in another array.
    std::vector<SQLId> moreIds(2);
    // The values still come from the array bound earlier, here its first two elements, while the
    // identifiers 107 and 108 go to the new array.
    EXPECT_EQ(plain.InsertRows(0, 2, 0, moreIds.data()), 2);
    EXPECT_EQ(moreIds[1].GetValue(), 108);
    EXPECT_EQ(OrderIds(*itsConnectionP), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
}

TEST_F(SequenceTest, ServerDateComesFromTheOneRowTable)
{
    WQDateTime now;
    // Without a connection argument the query runs on the default connection, here the fixture's,
    // which is why its database's journal shows it.
    DatabaseConnection::GetSystemDate(now);
    // The comparison below allows a gap of under 86400 seconds instead of comparing calendar days,
    // so midnight passing between the two readings does no harm.
    WQDateTime local = WQDateTime::Current();
    EXPECT_NE(now.GetSeconds(), 0);
    // The server is this machine: its date and the local one are the same day.
    EXPECT_LT(std::abs(now.GetSeconds() - local.GetSeconds()), 86400);
    EXPECT_EQ(sqltest::Journal(itsDatabase).back(), "SELECT {fn NOW()} FROM m_dummy");
}

TEST(SequenceConnectionTest, WithoutSequenceConnectionIdentitiesCannotBeReserved)
{
    WQ_REQUIRE_ODBC();
    DataSource source = sqltest::StandinSource("sqlserver");
    std::string database = sqltest::FreshDatabase(source);
    auto connectionP = sqltest::Connect(source, database, true, true);
    EXPECT_EQ(connectionP->GetSeqConnection(), nullptr);
    CreateSequenceTables(*connectionP, 100);
    SQLInsert insert(connectionP.get());
    insert.AddTable(WQString("orders"));
    insert.SetIdentityColumn(WQString("id"));
    insert.Assign("a", 1);
    // An identity column needs a sequence connection to reserve from; the ordinary connection does
    // not step in, even though the counter table exists.
    EXPECT_THROW(insert.Execute(), SQLException);
}

// ---- two processes at once

// The worker: run by the test below in two child processes, never on its own.
TEST(SequenceWorker, ReserveIdentifiers)
{
    const char* databaseP = std::getenv("WQ_RESERVE_DATABASE");
    const char* outputP = std::getenv("WQ_RESERVE_OUTPUT");
    // In a normal run of the whole program these variables are unset and the worker skips.
    if (databaseP == nullptr || outputP == nullptr)
    {
        GTEST_SKIP() << "run by SequenceTwoProcesses.NoIdentifierTwiceNoneLost";
    }
    DataSource source = sqltest::StandinSource("sqlserver");
    auto connectionP = sqltest::Connect(source, databaseP, true, false);
    std::ofstream output(outputP);
    // A reservation that waits too long for the other process's lock fails with the lock timeout, as
    // on the product, and hands out nothing: it is asked again, as an application would.
    constexpr int LOCK_TIMEOUT = 1222;
    // attempts is declared beside i and never reset, so the limit of 50 lock timeouts covers all
    // 1000 reservations together.
    for (int i = 0, attempts = 0; i < RESERVATIONS_PER_PROCESS; ++i)
    {
        try
        {
            // The value is written only once ReserveIds has returned, so a failed attempt leaves
            // no line in the file.
            output << connectionP->GetSeqConnection()->ReserveIds(WQString("orders"), 1).GetValue() << "\n";
        }
        catch (const SQLException& prmException)
        {
            // Another error fails at once and does not count as an attempt, since the right-hand
            // side runs only for lock timeouts. The 51st timeout fails too.
            if (prmException.GetNativeCode() != LOCK_TIMEOUT || ++attempts > 50)
            {
                FAIL() << "reservation " << i << " failed: " << prmException.GetText();
            }
            // Cancels the loop's increment, so the same reservation is repeated and the file still
            // ends with 1000 lines.
            --i;
        }
    }
}

TEST(SequenceTwoProcesses, NoIdentifierTwiceNoneLost)
{
    WQ_REQUIRE_ODBC();
    DataSource source = sqltest::StandinSource("sqlserver");
    std::string database = sqltest::FreshDatabase(source);
    {
        // The inner scope logs this connection off before the workers start, so it cannot hold
        // locks against them.
        auto connectionP = sqltest::Connect(source, database, true, true);
        CreateSequenceTables(*connectionP, 1);
    }
    std::vector<pid_t> children;
    std::vector<std::string> outputs;
    for (int worker = 0; worker < 2; ++worker)
    {
        // One file per worker keeps their output from mixing.
        std::string output = sqltest::TestDirectory() + "/reserved-" + std::to_string(worker) + ".txt";
        outputs.push_back(output);
        std::vector<std::string> environment;
        // posix_spawn replaces the whole environment with the one given, so the current entries
        // are copied to let the children keep the parent's settings.
        for (char** entryP = environ; *entryP != nullptr; ++entryP)
        {
            environment.emplace_back(*entryP);
        }
        environment.push_back("WQ_RESERVE_DATABASE=" + database);
        environment.push_back("WQ_RESERVE_OUTPUT=" + output);
        std::vector<char*> envp;
        // The pointers refer into the strings, so this runs after the last push_back to
        // environment: growing the vector later could move the strings and leave the pointers
        // dangling.
        for (std::string& entry : environment)
        {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        // The filter limits the child to the worker; without it the child would run this test as
        // well and spawn further processes.
        std::string filter = "--gtest_filter=SequenceWorker.ReserveIdentifiers";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t child = 0;
        // Returns without waiting for the child, so both workers run at the same time. A failure
        // comes back as the return value, not through errno.
        ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        children.push_back(child);
    }
    // Waiting in a loop of its own, after both starts, is what makes the workers compete; the
    // files are complete only once both have ended.
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A skipped worker would also exit with 0; the total below would expose it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
    }
    // The set drops duplicates while total counts every line, so an identifier handed out twice
    // leaves the set smaller than total.
    std::set<int> identifiers;
    std::size_t total = 0;
    for (const std::string& output : outputs)
    {
        std::ifstream input(output);
        int id = 0;
        while (input >> id)
        {
            identifiers.insert(id);
            ++total;
        }
    }
    EXPECT_EQ(total, 2u * RESERVATIONS_PER_PROCESS);
    EXPECT_EQ(identifiers.size(), 2u * RESERVATIONS_PER_PROCESS) << "an identifier was handed out twice";
    ASSERT_FALSE(identifiers.empty());
    // 2000 distinct whole numbers with minimum 1 and maximum 2000 leave no room for a gap, so
    // these checks together show that none was lost.
    EXPECT_EQ(*identifiers.begin(), 1);
    EXPECT_EQ(*identifiers.rbegin(), 2 * RESERVATIONS_PER_PROCESS);
    auto connectionP = sqltest::Connect(source, database, true, true);
    EXPECT_EQ(Counter(*connectionP, "ORDERS"), 2 * RESERVATIONS_PER_PROCESS + 1);
}
