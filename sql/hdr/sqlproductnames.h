// The upper-case names the connection reports as its product name (GetProductName).
#pragma once

constexpr const char* SQL_PRODUCT_ORACLE = "ORACLE";
constexpr const char* SQL_PRODUCT_SQLSERVER = "MICROSOFT SQL SERVER";
constexpr const char* SQL_PRODUCT_INFORMIX = "INFORMIX";
constexpr const char* SQL_PRODUCT_POSTGRESQL = "POSTGRESQL";
