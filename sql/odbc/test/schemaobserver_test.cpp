// The schema observer on the ODBC table operations: what it is told of each statement, a statement it
// holds back, a refused name, and SQL Server's check of the existing rows on its asking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlschemaobserver.h"
#include "sqlstatement.h"
#include "sqltestsupport.h"

using Texts = std::vector<std::string>;

namespace
{
// Writes down every call as one text: "send TABLE CONSTRAINT TEXT", "done ...", "failed ... CODE",
// "refused TABLE CONSTRAINT".
class RecordingObserver : public SQLSchemaObserver
{
public:
    // The text is recorded before the answer is given, so a statement that is held back still
    // leaves its "send" entry. Returning false holds the statement back.
    bool Send(const SQLSchemaStep& prmStep) override
    {
        events.push_back("send " + Describe(prmStep));
        return sends;
    }
    // Only a failure carries the product's code into the text; the message is dropped, so
    // expectations don't depend on its wording.
    void Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                 const WQString& /*prmMessage*/) override
    {
        switch (prmOutcome)
        {
        case SQLSchemaOutcome::Done:
            events.push_back("done " + Describe(prmStep));
            break;
        case SQLSchemaOutcome::Failed:
            events.push_back("failed " + Describe(prmStep) + " " + prmCode.c_str());
            break;
        case SQLSchemaOutcome::Refused:
            events.push_back("refused " + Describe(prmStep));
            break;
        case SQLSchemaOutcome::NotTried:
            events.push_back("not tried " + Describe(prmStep));
            break;
        case SQLSchemaOutcome::NotSent:
            events.push_back("not sent " + Describe(prmStep));
            break;
        }
    }
    // True asks SQL Server to check the rows already in the table, which shows up as WITH CHECK in
    // the statement sent.
    bool ChecksExistingRows() const override { return checksRows; }

    bool sends = true;
    bool checksRows = false;
    Texts events;

private:
    // Empty parts keep their separators: a whole-table statement gives "a||ALTER TABLE ...", and a
    // refused empty name gives just "||".
    static std::string Describe(const SQLSchemaStep& prmStep)
    {
        return std::string(prmStep.table.c_str()) + "|" + prmStep.constraint.c_str() + "|" +
               prmStep.text.c_str();
    }
};

struct Opened
{
    std::string database;
    std::unique_ptr<DatabaseConnection> connectionP;
};

// The journal is cleared last, after the set-up statements have run, so a test finds in it only
// what its own operations sent.
Opened Open(const std::string& prmProduct, const Texts& prmSetUp)
{
    Opened opened;
    const sqltest::DataSource source = sqltest::StandinSource(prmProduct);
    opened.database = sqltest::FreshDatabase(source);
    opened.connectionP = sqltest::Connect(source, opened.database);
    for (const std::string& text : prmSetUp)
    {
        sqltest::Run(*opened.connectionP, text);
    }
    sqltest::ClearJournal(opened.database);
    return opened;
}

// Leaves out the catalogue queries an operation makes to find constraint names. rfind with
// position 0 is a prefix test, and it is case-sensitive: a text starting with "select" would be
// kept.
Texts DDL(const std::string& prmDatabase)
{
    Texts ddl;
    for (const std::string& text : sqltest::Journal(prmDatabase))
    {
        if (text.rfind("SELECT", 0) != 0)
        {
            ddl.push_back(text);
        }
    }
    return ddl;
}
} // namespace

TEST(SchemaObserverTest, SqlServerTableOperationIsToldItsStatementAndChecksRowsOnRequest)
{
    WQ_REQUIRE_ODBC();
    // NOCHECK switches fk_a off first, so the operation under test starts from a disabled key.
    Opened db = Open("sqlserver", {"create table p (id int primary key)",
                                   "create table a (id int, pid int constraint fk_a references p(id))",
                                   "ALTER TABLE a NOCHECK CONSTRAINT ALL"});
    RecordingObserver observer;
    observer.checksRows = true;
    {
        // The inner block ends the scope before the check below that no observer remains set.
        SQLSchemaObserverScope watch(&observer);
        SQLStatement statement(db.connectionP.get());
        EXPECT_TRUE(statement.EnableTableForeignKeys(WQString("a")));
        // A name that cannot go into a statement is told as refused and never sent.
        EXPECT_FALSE(statement.EnableTableForeignKeys(WQString("")));
    }
    EXPECT_EQ(SQLGetSchemaObserver(), nullptr);
    const std::string text = "ALTER TABLE a WITH CHECK CHECK CONSTRAINT ALL";
    // The first call gives a send and a done; the empty name gives only a refusal, with no send
    // before it.
    EXPECT_EQ(observer.events, (Texts{"send a||" + text, "done a||" + text, "refused ||"}));
    EXPECT_EQ(DDL(db.database), Texts{text});
}

TEST(SchemaObserverTest, InformixStatementsHeldBackAreNotSentAndTheOperationAnswersFalse)
{
    WQ_REQUIRE_ODBC();
    Opened db = Open("informix", {"create table p (id integer primary key)",
                                  "create table a (id integer, pid integer references p(id) constraint fk_a)",
                                  "set constraints fk_a disabled"});
    RecordingObserver observer;
    observer.sends = false;
    // Declared after the observer, so it is destroyed first and the observer outlives its
    // registration.
    SQLSchemaObserverScope watch(&observer);
    SQLStatement statement(db.connectionP.get());
    EXPECT_FALSE(statement.EnableTableForeignKeys(WQString("a")));
    // Holding back adds no outcome entry, and the operation answers false without throwing.
    EXPECT_EQ(observer.events, Texts{"send a|fk_a|set constraints fk_a enabled"});
    EXPECT_EQ(DDL(db.database), Texts{});

    // Sent and failing: the product's code is told, and enabling a table's keys stops there.
    observer.sends = true;
    observer.events.clear();
    // Accepted because fk_a is still disabled. No row 99 exists in p, so enabling the key must now
    // fail.
    sqltest::Run(*db.connectionP, "insert into a values (1, 99)");
    EXPECT_THROW(statement.EnableTableForeignKeys(WQString("a")), SQLException);
    // Stops the test here if an entry is missing, as events[1] is read next.
    ASSERT_EQ(observer.events.size(), 2u);
    // Compares the beginning only, up to the space before the code, so any code value passes.
    EXPECT_EQ(observer.events[1].rfind("failed a|fk_a|set constraints fk_a enabled ", 0), 0u)
        << observer.events[1];
}
