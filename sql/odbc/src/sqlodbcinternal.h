// What the ODBC backend's sources share: the handle records, the diagnostics reader and the product
// names behind a data source.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "databaseconnection.h"
#include "sqlstatement.h"
#include "wqcorestring.h"

static_assert(sizeof(SQLIndicator) == sizeof(SQLLEN), "indicator storage is SQLLEN");
static_assert(std::is_same<SQLIndicator, SQLLEN>::value, "indicators are handed to the driver as SQLLEN");

// The products served behind ODBC, as the connection's upper-case DBMS name reads them.
constexpr const char* ODBC_SQLSERVER = "MICROSOFT SQL SERVER";
constexpr const char* ODBC_INFORMIX = "INFORMIX";
constexpr const char* ODBC_ORACLE = "ORACLE";
constexpr const char* ODBC_POSTGRESQL = "POSTGRESQL";

// The connection's handle record: environment, then connection.
struct OdbcHandles
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
};

inline OdbcHandles* OdbcHandlesOf(const DatabaseConnection* prmConnectionP)
{
    return prmConnectionP != nullptr ? static_cast<OdbcHandles*>(prmConnectionP->GetHandles()) : nullptr;
}

inline SQLHSTMT OdbcStatementHandle(const SQLStatement* prmStatementP)
{
    SQLHSTMT* holderP = static_cast<SQLHSTMT*>(prmStatementP->GetCursorP());
    return holderP != nullptr ? *holderP : SQL_NULL_HSTMT;
}

// The cursor a statement's next result set is read through; the driver's answers do not matter.
inline void OdbcSetCursor(SQLHSTMT prmStatement, SQLULEN prmType, SQLULEN prmConcurrency)
{
    (void)SQLSetStmtAttr(prmStatement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(prmType), 0);
    (void)SQLSetStmtAttr(prmStatement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(prmConcurrency), 0);
}

inline bool OdbcSucceeded(SQLRETURN prmResult)
{
    return prmResult == SQL_SUCCESS || prmResult == SQL_SUCCESS_WITH_INFO;
}

// One diagnostic record, as SQLError hands it out (at most 511 bytes of text).
struct OdbcDiagnostic
{
    WQString message;
    SQLINTEGER nativeCode = 0;
    bool found = false;
};

OdbcDiagnostic OdbcReadError(const DatabaseConnection* prmConnectionP, SQLHSTMT prmStatement);
