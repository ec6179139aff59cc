// The process's schema observer, its scope, and the calls the constraint operations make.
#include "sqlschemaobserver.h"

#include <string>

#include "databaseconnection.h"
#include "sqlexception.h"
#include "sqlproductnames.h"

namespace
{
// Null while nobody observes. The pointer is borrowed and not deleted here, so an observer must
// outlive the scope that installed it.
SQLSchemaObserver* gblSchemaObserverP = nullptr;
} // namespace

SQLSchemaObserver* SQLGetSchemaObserver()
{
    return gblSchemaObserverP;
}

// The old observer is saved before the body replaces it, so scopes can nest, provided they end in
// reverse order of their creation.
SQLSchemaObserverScope::SQLSchemaObserverScope(SQLSchemaObserver* prmObserverP)
    : previousP_(gblSchemaObserverP)
{
    gblSchemaObserverP = prmObserverP;
}

SQLSchemaObserverScope::~SQLSchemaObserverScope()
{
    gblSchemaObserverP = previousP_;
}

// Without an observer each step is sent; with one, its Send decides.
bool SQLSchemaStepSends(const SQLSchemaStep& prmStep)
{
    return gblSchemaObserverP == nullptr || gblSchemaObserverP->Send(prmStep);
}

// The default is the opposite of SQLSchemaStepSends: with no observer the answer is false.
bool SQLSchemaKeepsGoing()
{
    return gblSchemaObserverP != nullptr && gblSchemaObserverP->KeepsGoing();
}

// Writes the number as decimal text, so -243 becomes "-243", and passes it to the overload below.
void SQLSchemaStepOutcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome,
                          std::int32_t prmNativeCode, const WQString& prmMessage)
{
    SQLSchemaStepOutcome(prmStep, prmOutcome, WQString(std::to_string(prmNativeCode).c_str()), prmMessage);
}

void SQLSchemaStepOutcome(const SQLSchemaStep& prmStep, SQLSchemaOutcome prmOutcome, const WQString& prmCode,
                          const WQString& prmMessage)
{
    if (gblSchemaObserverP != nullptr)
    {
        gblSchemaObserverP->Outcome(prmStep, prmOutcome, prmCode, prmMessage);
    }
}

void SQLSchemaUnitDone()
{
    if (gblSchemaObserverP != nullptr)
    {
        gblSchemaObserverP->UnitDone();
    }
}

void SQLSchemaPlanned(int prmStatements)
{
    if (gblSchemaObserverP != nullptr)
    {
        gblSchemaObserverP->Planned(prmStatements);
    }
}

WQString SQLSchemaErrorCode(const DatabaseConnection& prmConnection, const SQLException& prmError)
{
    // PostgreSQL's ODBC driver gives every failure the same native code; its SQLSTATE tells them apart.
    if (prmConnection.GetProductName() == SQL_PRODUCT_POSTGRESQL && !prmError.GetSqlState().empty())
    {
        return prmError.GetSqlState();
    }
    // Also the way out for PostgreSQL when the error carries no SQLSTATE.
    return WQString(std::to_string(prmError.GetNativeCode()).c_str());
}
