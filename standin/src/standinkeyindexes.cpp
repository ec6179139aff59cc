// Oracle's keys over indexes of their own choosing: USING INDEX name, USING INDEX (CREATE INDEX ...),
// and an index of the key's columns that exists already, which the key takes instead of making one.
#include "standinschema.h"

#include <cstdlib>

namespace wqstandin
{

namespace
{

// The indexes that keys took: they stay when the key goes.
const char* const kAdoptedTable =
    "CREATE TABLE IF NOT EXISTS main._wq_adopted_indexes(idxid INTEGER PRIMARY KEY)";

} // namespace

size_t Schema::UsingIndex(size_t i, size_t prmEnd, Constraint& c) const
{
    if (product_ != Product::Oracle)
    {
        throw SyntaxError(product_, "USING");
    }
    if (Is(i, "(") && Is(i + 1, "CREATE"))
    {
        const size_t close = CloseParen(i);
        c.indexStatement.assign(T().begin() + static_cast<long>(i + 1),
                                T().begin() + static_cast<long>(close));
        size_t k = 2;
        while (k < c.indexStatement.size() && !c.indexStatement[k - 1].Is("INDEX"))
        {
            ++k;
        }
        if (k >= c.indexStatement.size())
        {
            throw SyntaxError(product_, "(");
        }
        c.usingIndex = StoredName(product_, c.indexStatement[k]);
        return close + 1;
    }
    if (IsName(i) && !IsStorageWord(i) && !Is(i, "TABLESPACE") && !Is(i, "PCTUSED") && !Is(i, "LOCAL") &&
        !Is(i, "GLOBAL") && !Is(i, "SORT") && !Is(i, "NOSORT"))
    {
        size_t k = i;
        c.usingIndex = NameAt(k);
        return k;
    }
    // Storage options of the index the key makes, taken without effect: TABLESPACE name, STORAGE (...),
    // PCTFREE n ... The first other word ends them.
    while (i < prmEnd)
    {
        const size_t next = IndexStorageOption(i);
        if (next == i)
        {
            break;
        }
        i = next;
    }
    return i;
}

// One storage option of an Oracle index at i, answering where it ends (i when there is none there).
size_t Schema::IndexStorageOption(size_t i) const
{
    const auto number = [&](size_t k)
    {
        if (k >= T().size() || T()[k].kind != TokenKind::Number)
        {
            throw SyntaxError(product_, "", SyntaxFault::MissingParenthesis);
        }
        return k + 1;
    };
    if (Is(i, "TABLESPACE"))
    {
        if (!IsName(i + 1))
        {
            throw TablespaceNameExpected();
        }
        return i + 2;
    }
    if (Is(i, "PCTFREE") || Is(i, "PCTUSED") || Is(i, "INITRANS") || Is(i, "MAXTRANS"))
    {
        return number(i + 1);
    }
    if (Is(i, "STORAGE") && Is(i + 1, "("))
    {
        return CloseParen(i + 1) + 1;
    }
    if (Is(i, "COMPUTE") && Is(i + 1, "STATISTICS"))
    {
        return i + 2;
    }
    if (Is(i, "COMPRESS") || Is(i, "PARALLEL"))
    {
        return i + 1 < T().size() && T()[i + 1].kind == TokenKind::Number ? i + 2 : i + 1;
    }
    for (const char* w : {"LOGGING", "NOLOGGING", "NOCOMPRESS", "NOPARALLEL", "SORT", "NOSORT", "REVERSE"})
    {
        if (Is(i, w))
        {
            return i + 1;
        }
    }
    return i;
}

bool Schema::AdoptIndex(const Constraint& c)
{
    if (product_ != Product::Oracle)
    {
        return false;
    }
    if (!c.indexStatement.empty())
    {
        Schema made(ctx_);
        (void)made.Run(c.indexStatement);
    }
    struct Candidate
    {
        std::string id, name;
        bool taken;
        bool sameColumns;
    };
    std::vector<Candidate> candidates;
    for (const auto& r :
         Query(db_, "SELECT idxid, name, ifnull(constraint_name, '') FROM _wq_indexes WHERE table_name = ?1",
               {c.table}))
    {
        std::vector<std::string> columns;
        for (const auto& col : Query(
                 db_, "SELECT column_name FROM _wq_index_columns WHERE idxid = ?1 ORDER BY position", {r[0]}))
        {
            columns.push_back(col[0]);
        }
        candidates.push_back({r[0], r[1], !r[2].empty(), SameColumns(columns, c.columns)});
    }
    const Candidate* chosen = nullptr;
    for (const Candidate& k : candidates)
    {
        const bool named = !c.usingIndex.empty() && SameStoredName(product_, k.name, c.usingIndex);
        if (named && (k.taken || !k.sameColumns))
        {
            throw Error(14196, "HY000",
                        "ORA-14196: Specified index cannot be used to enforce the constraint.");
        }
        if (named || (c.usingIndex.empty() && !chosen && !k.taken && k.sameColumns))
        {
            chosen = &k;
        }
        if (c.usingIndex.empty() && !k.sameColumns && SameStoredName(product_, k.name, c.name))
        {
            throw NameInUse(product_, c.name);
        }
    }
    if (!chosen && !c.usingIndex.empty())
    {
        throw Error(1418, "42S12", "ORA-01418: specified index does not exist");
    }
    if (!chosen)
    {
        return false;
    }
    Query(db_, "UPDATE _wq_indexes SET constraint_name = ?1 WHERE idxid = ?2", {c.name, chosen->id});
    Exec(db_, kAdoptedTable);
    Query(db_, "INSERT OR REPLACE INTO _wq_adopted_indexes VALUES(?1)", {chosen->id});
    // Made again as the key's index, unique whatever the index was, when the key is enforced.
    Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + chosen->id));
    return true;
}

void Schema::ReleaseAdoptedIndexes(const Constraint& c)
{
    if (product_ != Product::Oracle ||
        Query(db_, "SELECT 1 FROM main.sqlite_master WHERE name = ?1", {"_wq_adopted_indexes"}).empty())
    {
        return;
    }
    for (const auto& r :
         Query(db_,
               "SELECT i.idxid FROM _wq_indexes i JOIN _wq_adopted_indexes a ON a.idxid = i.idxid "
               "WHERE i.constraint_name = ?1",
               {c.name}))
    {
        Query(db_, "UPDATE _wq_indexes SET constraint_name = NULL WHERE idxid = ?1", {r[0]});
        Query(db_, "DELETE FROM _wq_adopted_indexes WHERE idxid = ?1", {r[0]});
        BuildIndex(std::atol(r[0].c_str()));
    }
}

} // namespace wqstandin
