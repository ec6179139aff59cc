// A watch on the constraint operations of SQLStatement: before each statement they would send, the
// observer may let it go or hold it back, and after it hears how it went. A caller can so list what
// an operation would send without changing anything, report each statement's outcome, or stop
// between two statements. Without an observer (the default) the operations run as they always do.
#pragma once

#include <cstdint>

#include "wqcorestring.h"

class DatabaseConnection;
class SQLException;

// One statement of an operation.
struct SQLSchemaStep
{
    WQString table;      // the table it concerns ("" where the catalogue does not say)
    WQString constraint; // the constraint it concerns; "" when it concerns all of the table's
    WQString text;       // the statement; "" when a name was refused and no statement was written
};

enum class SQLSchemaOutcome
{
    Done,     // sent and succeeded
    Failed,   // sent and failed
    Refused,  // not sent: a name could not go into a statement, or could not be read whole
    NotTried, // not sent: the operation stopped at an earlier failure
    NotSent   // not sent: a cancel requested before it started held it back
};

// A constraint that the catalogue shows as not enforced, named as the steps name it.
struct SQLDisabledConstraint
{
    WQString table;
    WQString constraint;
};

class SQLSchemaObserver
{
public:
    virtual ~SQLSchemaObserver() = default;

    // Before a statement is sent: true sends it; false holds it back, and the operation, which then
    // has not done all of its work, answers false.
    virtual bool Send(const SQLSchemaStep& prmStep) = 0;
    // After a statement was sent, or its name refused: the product's code and text on a failure. The
    // code is the product's own error number in decimal, or on PostgreSQL (whose ODBC driver gives
    // every error the same native code) the SQLSTATE; "" or "0" where there is none.
    virtual void Outcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                         const WQString& prmMessage) = 0;
    // Whether steps name their table where the operation's catalogue query does not read it (Informix
    // reads the tables of its constraints once more for this).
    virtual bool NamesTables() const { return false; }
    // Whether enabling also checks the rows already there where the product leaves that to the
    // caller (SQL Server: WITH CHECK, which leaves the constraints trusted).
    virtual bool ChecksExistingRows() const { return false; }
    // Whether an operation that stops at its first failed statement (Oracle) goes on with the next
    // one instead, each failure told as it comes; the operation then answers false, raising nothing.
    virtual bool KeepsGoing() const { return false; }
    // After the statements of one unit of work were sent (those of one constraint; on SQL Server the
    // one statement of a table), whatever their outcome: a caller that commits as it goes commits
    // here, so that the unit's locks go. The operations themselves never commit.
    virtual void UnitDone() {}
    // Before the first statement, where the operation knows them all beforehand (ODBC): how many it
    // will offer to Send.
    virtual void Planned(int /*prmStatements*/) {}
};

// The process's observer (one thread, like SQLExceptionHook); null when none.
SQLSchemaObserver* SQLGetSchemaObserver();

// Installs an observer for the life of the object and puts the previous one back on every way out.
class SQLSchemaObserverScope
{
public:
    explicit SQLSchemaObserverScope(SQLSchemaObserver* prmObserverP);
    ~SQLSchemaObserverScope();
    SQLSchemaObserverScope(const SQLSchemaObserverScope&) = delete;
    SQLSchemaObserverScope& operator=(const SQLSchemaObserverScope&) = delete;

private:
    SQLSchemaObserver* previousP_;
};

// What the operations call: whether to send the step (true without an observer), and its outcome
// (nothing without an observer).
bool SQLSchemaStepSends(const SQLSchemaStep& prmStep);
// Whether the observer asks the operation to go on after a failed statement.
bool SQLSchemaKeepsGoing();
// The end of a unit of work, and the number of statements planned (nothing without an observer).
void SQLSchemaUnitDone();
void SQLSchemaPlanned(int prmStatements);
void SQLSchemaStepOutcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome,
                          std::int32_t prmNativeCode = 0, const WQString& prmMessage = WQString());
void SQLSchemaStepOutcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                          const WQString& prmMessage);

// The code of a failure as the observer hears it (see Outcome): the product's own error number, or on
// PostgreSQL the SQLSTATE.
WQString SQLSchemaErrorCode(const DatabaseConnection& prmConnection, const SQLException& prmError);
