// Constraint enabling and disabling on the ODBC backend.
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
