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

// Words of a storage clause followed by one value (a name or a number).
bool IsValuedOption(Product prmProduct, const Token& prmToken)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return prmToken.Is("ON") || prmToken.Is("TEXTIMAGE_ON");
    case Product::Informix:
        return prmToken.Is("IN");
    case Product::Oracle:
        break;
    }
    for (const char* w : {"TABLESPACE", "PCTFREE", "PCTUSED", "INITRANS", "MAXTRANS", "ORGANIZATION"})
    {
        if (prmToken.Is(w))
        {
            return true;
        }
    }
    return false;
}

} // namespace

void Schema::TableOptions(size_t i) const
{
    const size_t n = T().size();
    auto value = [&](size_t k)
    {
        if (k >= n || T()[k].kind == TokenKind::Punct || T()[k].kind == TokenKind::String)
        {
            throw SyntaxError(product_, k < n ? T()[k].text : "");
        }
        return k + 1;
    };
    while (i < n)
    {
        const Token& t = T()[i];
        if (IsLoneOption(product_, t))
        {
            ++i;
        }
        else if (IsValuedOption(product_, t))
        {
            i = value(i + 1);
        }
        else if (product_ == Product::Informix && (t.Is("EXTENT") || t.Is("NEXT")) && Is(i + 1, "SIZE"))
        {
            i = value(i + 2);
        }
        else if (product_ == Product::Informix && t.Is("LOCK") && Is(i + 1, "MODE"))
        {
            i = value(i + 2);
        }
        else if (((product_ == Product::Oracle && t.Is("STORAGE")) ||
                  (product_ == Product::SqlServer && t.Is("WITH"))) &&
                 Is(i + 1, "("))
        {
            i = CloseParen(i + 1) + 1;
        }
        else if (product_ == Product::Oracle && t.Is("SEGMENT") && Is(i + 1, "CREATION"))
        {
            i = value(i + 2);
        }
        else if (t.Is(";") && i + 1 == n && product_ != Product::Oracle)
        {
            ++i;
        }
        else if (product_ == Product::Oracle)
        {
            throw Error(922, "42000", "ORA-00922: missing or invalid option");
        }
        else
        {
            throw SyntaxError(product_, t.text, SyntaxFault::NotEnded);
        }
    }
}

} // namespace wqstandin
