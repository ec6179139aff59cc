// What the tests on the private PostgreSQL server share: a database of each test's own, connections
// to it as its ordinary owner or as a superuser, catalogue reads, and the statements that the server
// logged for one session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "databaseconnection.h"
#include "sqltestsupport.h"

namespace pgtest
{
using Texts = std::vector<std::string>;

// The constraints whose internal triggers are switched off (keys left disabled), by name.
inline constexpr const char* kDisabledKeyTriggers =
    "SELECT DISTINCT c.conname FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint WHERE "
    "g.tgisinternal AND g.tgenabled = 'D' ORDER BY 1";

// Whether the server that scripts/with-services starts runs; when not, why (and under CI=true the
// test fails).
bool Available(std::string& prmReason);

// A database of the test's own on the private server, owned by the ordinary user u, dropped at the end.
class Database : private sqltest::NotCopied
{
public:
    Database();
    // A database that scripts/with-services made, kept at the end.
    explicit Database(const std::string& prmExistingName);
    ~Database();

    const std::string& Name() const { return name_; }
    // A new connection to the database, as u or as the superuser; auto-commit off, as the library runs.
    std::unique_ptr<DatabaseConnection> Connect(bool prmSuperuser, bool prmMakeDefault = false) const;
    // Runs each text in a session of its own that commits it at once (the set-up of a test).
    void Run(bool prmSuperuser, const Texts& prmTexts) const;
    // One text per row: the first column of the query, read by a fresh connection.
    Texts Column(const std::string& prmQuery) const;

private:
    std::string name_;
    bool owned_ = true;
};

// Per constraint, "NAME STATES": the distinct states (tgenabled) of all its internal triggers and
// those of its partitions' copies, so that a key half on reads "DO" (or "OD").
constexpr const char* KEY_TRIGGER_STATES =
    "SELECT t.conname || ' ' || string_agg(DISTINCT g.tgenabled::text, '' ORDER BY g.tgenabled::text) "
    "FROM pg_trigger g JOIN pg_constraint c ON c.oid = g.tgconstraint, LATERAL (WITH RECURSIVE up(oid, "
    "parent) AS (SELECT c.oid, c.conparentid UNION ALL SELECT p.oid, p.conparentid FROM pg_constraint p, up "
    "WHERE p.oid = up.parent) SELECT oid FROM up WHERE parent = 0) top(oid) JOIN pg_constraint t ON t.oid = "
    "top.oid WHERE g.tgisinternal GROUP BY t.conname ORDER BY 1";

// Whether the text is the pattern, where each "#" of the pattern stands for one or more digits (the
// object identifiers in the names of internal triggers).
bool MatchesWithNumbers(const std::string& prmText, const std::string& prmPattern);

// The server process of the connection's session.
int BackendPid(DatabaseConnection& prmConnection);

// The statements the server logged for the session of that process, in order, without those the
// driver adds around them (its session set-up, BEGIN, and the savepoints of each statement).
Texts LoggedStatements(int prmBackendPid);
} // namespace pgtest

#define WQ_REQUIRE_POSTGRESQL() WQ_REQUIRE(pgtest::Available)
