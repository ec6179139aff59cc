// Schema maintenance on the ODBC backend: constraints, table locks and emptying, indexes.
// These operations are not written yet; each one raises a clear SQLException instead.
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

bool SQLStatement::OdbcDisableAllConstraints()
{
    NotAvailable("DisableAllConstraints");
}

bool SQLStatement::OdbcEnableAllConstraints()
{
    NotAvailable("EnableAllConstraints");
}

bool SQLStatement::OdbcDisableTableForeignKeys(const WQString& /*prmTableName*/)
{
    NotAvailable("DisableTableForeignKeys");
}

bool SQLStatement::OdbcEnableTableForeignKeys(const WQString& /*prmTableName*/)
{
    NotAvailable("EnableTableForeignKeys");
}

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

WQString SQLStatement::OdbcDropIndex(const WQString& /*prmIndexName*/, const WQString& /*prmTableName*/)
{
    NotAvailable("DropIndex");
}

void SQLStatement::OdbcRecreateIndex(const WQString& /*prmIndexName*/, const WQString& /*prmDefinition*/)
{
    NotAvailable("RecreateIndex");
}
