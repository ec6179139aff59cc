// The statements that set up a session rather than read or change data: SET and ALTER SESSION
// settings (lock time-outs, isolation levels, SQL Server's IDENTITY_INSERT and its options without
// effect here), and LOCK TABLE.
#include "standinsession.h"
#include "standinscripts.h"

#include <cstdlib>

namespace wqstandin
{

namespace
{

// The isolation level that the words at i name (READ COMMITTED, Informix's COMMITTED READ ...), 0 for none.
int IsolationLevelAt(const std::vector<Token>& prmTokens, size_t prmAt)
{
    // Either word order gives the same level: READ COMMITTED and COMMITTED READ both yield 2. No
    // entry may use level 0, because callers take 0 as "no level named here".
    static const struct
    {
        const char* first;
        const char* second; // null when one word names the level
        int level;
    } phrases[] = {{"READ", "UNCOMMITTED", 1},   {"READ", "COMMITTED", 2},  {"REPEATABLE", "READ", 4},
                   {"SERIALIZABLE", nullptr, 8}, {"SNAPSHOT", nullptr, 8},  {"DIRTY", "READ", 1},
                   {"COMMITTED", "READ", 2},     {"CURSOR", "STABILITY", 4}};
    // Answers false past the last token, so a statement cut short falls through to a syntax error
    // instead of reading beyond the vector.
    auto is = [&](size_t i, const char* w) { return i < prmTokens.size() && prmTokens[i].Is(w); };
    for (const auto& phrase : phrases)
    {
        // A two-word phrase needs both words, so READ alone matches nothing and the search goes
        // on. Words after the phrase are not looked at.
        if (is(prmAt, phrase.first) && (!phrase.second || is(prmAt + 1, phrase.second)))
        {
            return phrase.level;
        }
    }
    return 0;
}

} // namespace

// Dispatch comes here for SET (except CONSTRAINTS and INDEXES) and ALTER SESSION, without
// beginning a transaction first. ALTER is settled first, then SET TRANSACTION for all products,
// then the settings of one product. Whatever none of them recognises ends in the syntax error at
// the bottom.
void StatementImpl::RunSession()
{
    const std::vector<Token>& t = tokens_;
    const Product product = session_.GetProduct();
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(0, "ALTER"))
    {
        // The shortest valid form has six tokens: ALTER, SESSION, SET, name, =, value. The size
        // test must come before t[4], which is read without a bounds check, and it also covers the
        // uses of t[3] and t[5] below.
        if (product != Product::Oracle || !is(2, "SET") || t.size() < 6 || !t[4].Is("="))
        {
            throw Error(922, "42000", "ORA-00922: missing or invalid option");
        }
        if (t[3].Is("DDL_LOCK_TIMEOUT"))
        {
            // Seconds, 0 to 1,000,000, as the product takes them.
            const bool number = t.size() == 6 && t[5].kind == TokenKind::Number &&
                                t[5].text.find_first_not_of("0123456789") == std::string::npos &&
                                t[5].text.size() <= 7 && std::atol(t[5].text.c_str()) <= 1000000;
            // The digits-only test turns away 1.5 and 1e3, and a minus sign would be a seventh
            // token. The limit of seven digits, the length of 1000000, is tested before atol so
            // that a very long number cannot overflow it.
            if (!number)
            {
                throw Error(2097, "HY000",
                            "ORA-02097: parameter cannot be modified because specified value is invalid");
            }
            // Kept in milliseconds, the unit of the other lock waits: 30 becomes 30000. The
            // largest value, 1000000 seconds, gives 1000000000, which still fits a 32-bit int.
            session_.SetDdlLockTimeout(static_cast<int>(std::atol(t[5].text.c_str()) * 1000));
            return;
        }
        return; // NLS settings: dates and numbers are always exchanged in the library's forms
    }
    if (is(1, "TRANSACTION"))
    {
        if (is(2, "READ") && (is(3, "ONLY") || is(3, "WRITE")) && product == Product::Oracle)
        {
            return;
        }
        // In SET TRANSACTION ISOLATION LEVEL READ COMMITTED the level starts at token 4. Leaving
        // out ISOLATION LEVEL gives 0 and so fails in the same way as an unknown level.
        const int level = is(2, "ISOLATION") && is(3, "LEVEL") ? IsolationLevelAt(t, 4) : 0;
        // Oracle takes just two of the levels in the table, so REPEATABLE READ is found there as 4
        // and still refused.
        const bool oracleOk = level == 2 || level == 8;
        if (level == 0 || (product == Product::Oracle && !oracleOk))
        {
            if (product == Product::Oracle)
            {
                throw Error(2179, "42000",
                            "ORA-02179: valid options: ISOLATION LEVEL { SERIALIZABLE | READ COMMITTED }");
            }
            throw SyntaxError(product, t.size() > 4 ? t[4].text : t.back().text);
        }
        session_.SetIsolation(level);
        return;
    }
    // Each helper is called for its own product alone and answers false for a setting it does not
    // know. Oracle has no helper, so its remaining SET statements reach the syntax error.
    if ((product == Product::SqlServer && RunSqlServerSetting()) ||
        (product == Product::Informix && RunInformixSetting()))
    {
        return;
    }
    throw SyntaxError(product, t.size() > 1 ? t[1].text : t[0].text);
}

// SET LOCK_TIMEOUT n and the SET options without effect here; false for any other SET.
bool StatementImpl::RunSqlServerSetting()
{
    const std::vector<Token>& t = tokens_;
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(1, "IDENTITY_INSERT"))
    {
        SetIdentityInsert(session_.Db(), t);
        return true;
    }
    if (is(1, "LOCK_TIMEOUT"))
    {
        size_t i = 2;
        bool negative = false;
        // The tokenizer never makes a sign part of a number: -1 arrives as the two tokens "-" and
        // "1".
        if (is(i, "-"))
        {
            negative = true;
            ++i;
        }
        if (i >= t.size() || t[i].kind != TokenKind::Number)
        {
            throw SyntaxError(Product::SqlServer, i < t.size() ? t[i].text : "LOCK_TIMEOUT");
        }
        const int value = std::atoi(t[i].text.c_str());
        // The number is stored as written, without the factor of 1000 used for Informix's seconds.
        // Any negative value becomes -1, the same value that Informix's WAIT without a number
        // stores.
        session_.SetLockTimeout(negative ? -1 : value);
        return true;
    }
    // Recognised by name alone; the ON, OFF or value that follows is not read. A name missing from
    // this list makes the SET fail as a syntax error.
    static const char* const options[] = {"NOCOUNT",           "ANSI_NULLS",
                                          "ANSI_WARNINGS",     "ANSI_PADDING",
                                          "QUOTED_IDENTIFIER", "CONCAT_NULL_YIELDS_NULL",
                                          "ARITHABORT",        "DATEFORMAT",
                                          "LANGUAGE",          "IMPLICIT_TRANSACTIONS",
                                          "XACT_ABORT",        "TEXTSIZE",
                                          "DEADLOCK_PRIORITY", "DATEFIRST",
                                          "ANSI_DEFAULTS"};
    for (const char* o : options)
    {
        if (is(1, o))
        {
            return true;
        }
    }
    return false;
}

// SET LOCK MODE, SET ISOLATION and the settings without effect here; false for any other SET.
bool StatementImpl::RunInformixSetting()
{
    const std::vector<Token>& t = tokens_;
    auto is = [&](size_t i, const char* w) { return i < t.size() && t[i].Is(w); };
    if (is(1, "LOCK") && is(2, "MODE") && is(3, "TO"))
    {
        if (is(4, "NOT") && is(5, "WAIT"))
        {
            session_.SetLockTimeout(0);
        }
        else if (is(4, "WAIT"))
        {
            // Informix counts in seconds: WAIT 5 stores 5000, and WAIT without a number stores -1.
            session_.SetLockTimeout(
                t.size() > 5 && t[5].kind == TokenKind::Number ? std::atoi(t[5].text.c_str()) * 1000 : -1);
        }
        else
        {
            throw SyntaxError(Product::Informix, t.size() > 4 ? t[4].text : "");
        }
        return true;
    }
    if (is(1, "ISOLATION"))
    {
        // TO is optional: the level starts at token 3 in SET ISOLATION TO DIRTY READ and at token
        // 2 in SET ISOLATION DIRTY READ.
        const int level = IsolationLevelAt(t, is(2, "TO") ? 3 : 2);
        if (level == 0)
        {
            throw SyntaxError(Product::Informix, t.size() > 2 ? t[2].text : "");
        }
        session_.SetIsolation(level);
        return true;
    }
    return is(1, "EXPLAIN") || is(1, "PDQPRIORITY") || is(1, "OPTIMIZATION") || is(1, "DEFERRED_PREPARE");
}

// Reads the table names up to IN, then the mode and the wait, and then takes the locks in the
// order written. If a later table fails, the locks already taken stay held when the error leaves
// here; in auto-commit mode Execute then ends the transaction.
void StatementImpl::RunLock()
{
    // LOCK TABLE t [, u] IN SHARE | EXCLUSIVE | ROW SHARE ... MODE [NOWAIT | WAIT n]
    const Product product = session_.GetProduct();
    size_t i = 2;
    std::vector<std::string> tables;
    // A quoted name never matches Is, so a table called "IN" in quotes is read as a name and does
    // not end the list.
    while (i < tokens_.size() && !tokens_[i].Is("IN"))
    {
        if (tokens_[i].kind == TokenKind::Word || tokens_[i].kind == TokenKind::Quoted)
        {
            // A word before a point is a qualifier and is dropped: for sales.orders, i moves by
            // two to orders, and that name alone is kept.
            if (i + 1 < tokens_.size() && tokens_[i + 1].Is("."))
            {
                i += 2;
                continue;
            }
            tables.push_back(StoredName(product, tokens_[i]));
        }
        ++i;
    }
    if (tables.empty() || i >= tokens_.size())
    {
        throw SyntaxError(product, i < tokens_.size() ? tokens_[i].text : "TABLE");
    }
    LockMode mode = LockMode::Exclusive;
    int wait = session_.LockTimeout();
    for (size_t k = i + 1; k < tokens_.size(); ++k)
    {
        // SHARE counts when MODE follows it directly. IN SHARE MODE and IN ROW SHARE MODE
        // therefore give Shared, while SHARE ROW EXCLUSIVE MODE keeps Exclusive because ROW comes
        // after SHARE.
        if (tokens_[k].Is("SHARE") && k + 1 < tokens_.size() && tokens_[k + 1].Is("MODE") &&
            !(k > 0 && tokens_[k - 1].Is("EXCLUSIVE")))
        {
            mode = LockMode::Shared;
        }
        if (tokens_[k].Is("NOWAIT"))
        {
            wait = 0;
        }
        // Given in seconds, so WAIT 5 becomes 5000. WAIT without a number leaves the session's own
        // time-out in force.
        if (tokens_[k].Is("WAIT") && k + 1 < tokens_.size() && tokens_[k + 1].kind == TokenKind::Number)
        {
            wait = std::atoi(tokens_[k + 1].text.c_str()) * 1000;
        }
    }
    for (const std::string& table : tables)
    {
        if (!IsUserTable(session_.Db(), table))
        {
            throw NoSuchTable(product, table);
        }
        // The wait applies to each table separately: two tables with WAIT 5 can take up to ten
        // seconds.
        if (!session_.Locks().Acquire(table, mode, wait))
        {
            throw LockError(product, true, table);
        }
        // Without logging there is no transaction whose end would release the lock, so the session
        // keeps note of it until UNLOCK TABLE.
        if (!session_.Logged())
        {
            session_.KeepTableLock(table);
        }
    }
    // Dispatch did this before the locks were taken, but a session may have ended during the wait
    // and left unfinished work on these tables.
    session_.RecoverEndedSessions();
}

} // namespace wqstandin
