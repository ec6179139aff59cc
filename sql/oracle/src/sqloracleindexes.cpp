// Index drop and recreation on Oracle.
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

WQString SQLStatement::OracleDropIndex(const WQString& /*prmIndexName*/, const WQString& /*prmTableName*/)
{
    NotAvailable("DropIndex");
}

void SQLStatement::OracleRecreateIndex(const WQString& /*prmIndexName*/, const WQString& /*prmDefinition*/)
{
    NotAvailable("RecreateIndex");
}
