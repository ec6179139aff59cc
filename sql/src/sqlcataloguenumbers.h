// Numbers of the catalogue messages that the SQL library prints or raises; their texts are in the
// message files (messages/enu.msg).
#pragma once

#include <cstdint>

// Printed after a connecting message, on its line, once the log-on and the session set-up succeeded.
constexpr std::int32_t SQL_MSG_CONNECTED = 226001;
// "Connecting to Oracle host ... as user ...": the host, then the user.
constexpr std::int32_t SQL_MSG_CONNECTING_ORACLE = 226002;
// Printed after a connecting message when the log-on failed.
constexpr std::int32_t SQL_MSG_CONNECTION_FAILED = 226003;
// "Connecting to database ... through data source ... as user ...": database, data source, user.
constexpr std::int32_t SQL_MSG_CONNECTING_ODBC = 226004;
// The text of the exception a failed log-on raises.
constexpr std::int32_t SQL_MSG_UNABLE_TO_CONNECT = 226007;
// The text of the exception a failed log-off raises.
constexpr std::int32_t SQL_MSG_UNABLE_TO_LOG_OFF = 226009;
// The caption of an exception's message box.
constexpr std::int32_t SQL_MSG_DATABASE_ERROR = 226010;
// The Oracle client library could not be loaded.
constexpr std::int32_t SQL_MSG_ORACLE_LIBRARY_NOT_LOADED = 226012;
// An entry point is missing in the Oracle client library.
constexpr std::int32_t SQL_MSG_ORACLE_ENTRY_MISSING = 226013;
