// Which product's schema operations serve a connection: the call interface backend has its own for
// every product it reaches; behind ODBC, those of Microsoft SQL Server, Informix and PostgreSQL.
#pragma once

class DatabaseConnection;

enum class SQLOperationsProduct
{
    Oracle, // the call interface backend, whatever product name it reports
    SqlServer,
    Informix,
    PostgreSql,
    None // behind ODBC, a product that no operations serve
};

// The operations that serve the connection's product (read from its backend and product name).
SQLOperationsProduct SQLOperationsProductOf(const DatabaseConnection& prmConnection);

// Whether the connection's product is one the constraint operations serve.
bool SQLConstraintOperationsServe(const DatabaseConnection& prmConnection);
