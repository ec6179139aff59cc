// Index drop and recreation on the ODBC backend.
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

WQString SQLStatement::OdbcDropIndex(const WQString& /*prmIndexName*/, const WQString& /*prmTableName*/)
{
    NotAvailable("DropIndex");
}

void SQLStatement::OdbcRecreateIndex(const WQString& /*prmIndexName*/, const WQString& /*prmDefinition*/)
{
    NotAvailable("RecreateIndex");
}
