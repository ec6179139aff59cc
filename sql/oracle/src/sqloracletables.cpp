// Table locking and emptying, and switching foreign keys off with repeated attempts, on Oracle.
// Not written yet: each operation raises a clear SQLException instead.
#include "sqlexception.h"
#include "sqloracleinternal.h"

namespace
{
[[noreturn]] void NotAvailable(const char* prmOperationP)
{
    WQString message = WQString("schema operation not available yet on the Oracle backend: ") + prmOperationP;
    throw SQLException(message.c_str(), nullptr, 0, WQString());
}
} // namespace

bool SQLStatement::OracleDisableTableForeignKeysRetry(const WQString& /*prmTableName*/, int /*prmAttempts*/)
{
    NotAvailable("DisableTableForeignKeysRetry");
}

bool SQLStatement::OracleLockTable(const WQString& /*prmTableName*/)
{
    NotAvailable("LockTable");
}

bool SQLStatement::OracleEmptyTable(const WQString& /*prmTableName*/)
{
    NotAvailable("EmptyTable");
}
