// Which product's schema operations serve a connection.
#include "sqlproductoperations.h"

#include "databaseconnection.h"
#include "sqloptable.h"
#include "sqlproductnames.h"

// The backend is asked before the product name, so a connection that is not ODBC counts as Oracle
// whatever name it reports. Over ODBC the name has to equal one of three product constants.
SQLOperationsProduct SQLOperationsProductOf(const DatabaseConnection& prmConnection)
{
    if (prmConnection.GetBackendIndex() != SQL_BACKEND_ODBC)
    {
        return SQLOperationsProduct::Oracle;
    }
    const WQString& name = prmConnection.GetProductName();
    if (name == SQL_PRODUCT_SQLSERVER)
    {
        return SQLOperationsProduct::SqlServer;
    }
    if (name == SQL_PRODUCT_INFORMIX)
    {
        return SQLOperationsProduct::Informix;
    }
    if (name == SQL_PRODUCT_POSTGRESQL)
    {
        return SQLOperationsProduct::PostgreSql;
    }
    // SQLConstraintOperationsServe turns this answer into false.
    return SQLOperationsProduct::None;
}

bool SQLConstraintOperationsServe(const DatabaseConnection& prmConnection)
{
    return SQLOperationsProductOf(prmConnection) != SQLOperationsProduct::None;
}
