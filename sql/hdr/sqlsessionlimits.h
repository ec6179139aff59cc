// Limits on what a session waits for: a lock another session holds, and the server's answer to a
// log-on. A connection applies them when it logs on (its session settings).
#pragma once

// The lock time-out that keeps the library's own choice for each product: 2 seconds on Microsoft SQL
// Server and PostgreSQL, no wait on Informix and Oracle (where the products do not wait by default).
constexpr int SQL_LIBRARY_LOCK_TIMEOUT = -1;

struct SQLSessionLimits
{
    // Seconds a statement waits for a lock before it fails with the product's lock error; 0 does not
    // wait; SQL_LIBRARY_LOCK_TIMEOUT keeps the library's default for the product.
    int lockTimeoutSeconds = SQL_LIBRARY_LOCK_TIMEOUT;
    // Seconds a log-on waits for the server to answer; 0 leaves the wait to the driver or client.
    int connectTimeoutSeconds = 0;
};
