// Table locking and emptying, and switching foreign keys off with repeated attempts on the ODBC backend.
// Not written yet: each operation raises a clear SQLException instead.
#include "sqlexception.h"
#include "sqlodbcinternal.h"

namespace
{
[[noreturn]] void NotAvailable(const char* prmOperationP)
{
    WQString message = WQString("schema operation not available yet on the ODBC backend: ") + prmOperationP;
    throw SQLException(message.c_str(), nullptr, 0, WQString());
}
} // namespace

bool SQLStatement::OdbcDisableTableForeignKeysRetry(const WQString& /*prmTableName*/, int /*prmAttempts*/)
{
    NotAvailable("DisableTableForeignKeysRetry");
}

bool SQLStatement::OdbcLockTable(const WQString& /*prmTableName*/)
{
    NotAvailable("LockTable");
}

bool SQLStatement::OdbcEmptyTable(const WQString& /*prmTableName*/)
{
    NotAvailable("EmptyTable");
}
