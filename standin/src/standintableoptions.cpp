// What may follow a table's column list: each product's storage clauses, taken without effect here;
// anything else is the product's syntax error.
#include "standinschema.h"

namespace wqstandin
{

namespace
{

// Words of a storage clause that stand alone.
bool IsLoneOption(Product prmProduct, const Token& prmToken)
{
    static const char* const oracle[] = {
        "LOGGING",  "NOLOGGING",  "COMPRESS",   "NOCOMPRESS",   "CACHE",           "NOCACHE",
        "PARALLEL", "NOPARALLEL", "MONITORING", "NOMONITORING", "ROWDEPENDENCIES", "NOROWDEPENDENCIES"};
    if (prmProduct != Product::Oracle)
    {
        return false;
    }
    for (const char* w : oracle)
    {
        if (prmToken.Is(w))
        {
            return true;
        }
    }
    return false;
}

// A number at k, as a storage clause's size or percent.
size_t NumberAt(Product prmProduct, const std::vector<Token>& t, size_t k)
{
    if (k >= t.size() || t[k].kind != TokenKind::Number)
    {
        if (prmProduct == Product::Oracle)
        {
            throw IntegerValueRequired();
        }
        throw SyntaxError(prmProduct, k < t.size() ? t[k].text : "");
    }
    return k + 1;
}

// One of the words at k, each a value of the clause before it.
size_t OneOf(Product prmProduct, const std::vector<Token>& t, size_t k,
             std::initializer_list<const char*> prmWords)
{
    for (const char* w : prmWords)
    {
        if (k < t.size() && t[k].Is(w))
        {
            return k + 1;
        }
    }
    if (prmProduct == Product::Oracle)
    {
        throw Error(922, "42000", "ORA-00922: missing or invalid option");
    }
    throw SyntaxError(prmProduct, k < t.size() ? t[k].text : "");
}

} // namespace

// SQL Server: the filegroup named at i, answering where it ends. The stand-in has the one filegroup
// [PRIMARY] (a reserved word, so named between brackets), and no partition schemes.
size_t Schema::Filegroup(size_t i) const
{
    if (i < T().size() && T()[i].kind == TokenKind::Word && T()[i].Is("PRIMARY"))
    {
        throw SyntaxError(product_, T()[i].text);
    }
    if (!IsName(i) || ToUpper(T()[i].text) != "PRIMARY" || Is(i + 1, "("))
    {
        throw InvalidFilegroup(i < T().size() ? T()[i].text : "");
    }
    return i + 1;
}

// One storage clause of the product at i, answering where it ends (i when there is none there).
size_t Schema::TableOption(size_t i) const
{
    const Token& t = T()[i];
    if (IsLoneOption(product_, t))
    {
        return i + 1;
    }
    switch (product_)
    {
    case Product::SqlServer:
        if (t.Is("ON") || t.Is("TEXTIMAGE_ON"))
        {
            return Filegroup(i + 1);
        }
        return t.Is("WITH") && Is(i + 1, "(") ? CloseParen(i + 1) + 1 : i;
    case Product::Informix:
        if (t.Is("IN") && IsName(i + 1))
        {
            return i + 2;
        }
        if ((t.Is("EXTENT") || t.Is("NEXT")) && Is(i + 1, "SIZE"))
        {
            return NumberAt(product_, T(), i + 2);
        }
        return t.Is("LOCK") && Is(i + 1, "MODE") ? OneOf(product_, T(), i + 2, {"ROW", "PAGE", "TABLE"}) : i;
    case Product::Oracle:
        break;
    }
    if (t.Is("TABLESPACE"))
    {
        if (!IsName(i + 1))
        {
            throw TablespaceNameExpected();
        }
        return i + 2;
    }
    if (t.Is("PCTFREE") || t.Is("PCTUSED") || t.Is("INITRANS") || t.Is("MAXTRANS"))
    {
        return NumberAt(product_, T(), i + 1);
    }
    if (t.Is("STORAGE") && Is(i + 1, "("))
    {
        return CloseParen(i + 1) + 1;
    }
    if (t.Is("ORGANIZATION"))
    {
        return OneOf(product_, T(), i + 1, {"HEAP", "INDEX"});
    }
    return t.Is("SEGMENT") && Is(i + 1, "CREATION") ? OneOf(product_, T(), i + 2, {"IMMEDIATE", "DEFERRED"})
                                                    : i;
}

void Schema::TableOptions(size_t i) const
{
    const size_t n = T().size();
    while (i < n)
    {
        const size_t next = TableOption(i);
        if (next != i)
        {
            i = next;
        }
        else if (T()[i].Is(";") && i + 1 == n && product_ != Product::Oracle)
        {
            ++i;
        }
        else if (product_ == Product::Oracle)
        {
            throw Error(922, "42000", "ORA-00922: missing or invalid option");
        }
        else
        {
            throw SyntaxError(product_, T()[i].text, SyntaxFault::NotEnded);
        }
    }
}

} // namespace wqstandin
