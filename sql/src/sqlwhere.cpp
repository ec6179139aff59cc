// Clause composition: literal appends, placeholder appends of the where clause, list appends.
#include "sqlwhere.h"

#include <cstring>
#include <string>

#include "sqldate.h"
#include "sqlstatement.h"
#include "sqlstatementtext.h"
#include "wqcoredebug.h"

// Appends the text as it stands, without quotes or blanks around it. Text values have to be quoted
// beforehand, for example with SQLQuoteLiteral, or bound.
WQString& operator<<(WQString& prmTarget, const char* prmTextP)
{
    prmTarget += prmTextP;
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const WQString& prmText)
{
    prmTarget += prmText;
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const int& prmValue)
{
    prmTarget += std::to_string(prmValue);
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const long& prmValue)
{
    prmTarget += std::to_string(prmValue);
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const SQLULongValue& prmValue)
{
    prmTarget += std::to_string(prmValue);
    return prmTarget;
}

// Uses FormatNumber because std::to_string keeps six decimals and would turn 0.0000001 into
// 0.000000.
WQString& operator<<(WQString& prmTarget, const double& prmValue)
{
    char buffer[SQLText::NUMBER_TEXT_SIZE];
    SQLStatement::FormatNumber(prmValue, buffer);
    prmTarget += buffer;
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const SQLDate& prmDate)
{
    prmTarget += prmDate.ToSQLText();
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, const SQLId& prmId)
{
    if (prmId.GetValue() == SQLId::INV_ID)
    {
        // The leading blank keeps the word apart from what precedes it; a number is appended
        // without one.
        prmTarget += " NULL";
    }
    else
    {
        prmTarget += std::to_string(prmId.GetValue());
    }
    return prmTarget;
}

WQString& operator<<(WQString& prmTarget, SQLSelect* prmSubSelectP)
{
    WQASSERT(prmSubSelectP != 0);
    if (prmSubSelectP == nullptr)
    {
        return prmTarget;
    }
    // The sub-select is prepared before its text is read, and the parentheses let it stand as an
    // operand. A null pointer adds nothing.
    prmSubSelectP->Prepare();
    prmTarget += "(";
    prmTarget += prmSubSelectP->GetText();
    prmTarget += ")";
    return prmTarget;
}

// The comma depends on the target alone: "a" goes into an empty list as it is, and "b" after it
// makes "a,b". The target must therefore hold nothing but the list.
void AppendToList(WQString& prmTarget, const WQString& prmStr)
{
    WQASSERT(prmStr.Length() > 0);
    if (!prmTarget.empty())
    {
        prmTarget += ",";
    }
    prmTarget += prmStr;
}

void AppendToList(WQString& prmTarget, const char* prmStr)
{
    WQASSERT(prmStr != 0 && strlen(prmStr) > 0);
    if (!prmTarget.empty())
    {
        prmTarget += ",";
    }
    prmTarget += prmStr;
}

namespace
{
// Registers the variable with the statement and appends the placeholder it returns, so the
// placeholder lands where the clause text has got to. The address is read when the statement
// executes, so the variable must live until then.
void BindInto(SQLWhereClause& o, WQString& prmText, void* prmValueP, std::int32_t prmType,
              std::int32_t prmLength)
{
    WQASSERT(o.itsStatementP != 0);
    if (o.itsStatementP == nullptr)
    {
        return;
    }
    prmText += o.itsStatementP->NewBindVariable(prmValueP, prmType, prmLength, nullptr);
}
} // namespace

// The length -1 goes with types whose size follows from the type code; the text overload is the
// one that passes a real length.
SQLWhereClause& SQLWhereClause::Bind(int* prmValueP)
{
    BindInto(*this, text_, prmValueP, SQL_INT_T, -1);
    return *this;
}

SQLWhereClause& SQLWhereClause::Bind(SQLULongValue* prmValueP)
{
    BindInto(*this, text_, prmValueP, SQL_ULONG_T, -1);
    return *this;
}

SQLWhereClause& SQLWhereClause::BindLong(SQLLongValue* prmValueP)
{
    BindInto(*this, text_, prmValueP, SQL_LONG_T, -1);
    return *this;
}

SQLWhereClause& SQLWhereClause::Bind(SQLId* prmValueP)
{
    BindInto(*this, text_, prmValueP, SQL_ID_T, -1);
    return *this;
}

SQLWhereClause& SQLWhereClause::Bind(SQLDate* prmValueP)
{
    BindInto(*this, text_, prmValueP, SQL_DATE_T, -1);
    return *this;
}

// Binds a copy held by the statement, so later changes to prmValue do not reach it. The length
// counts the terminating zero: "ab" is passed as 3.
SQLWhereClause& SQLWhereClause::Bind(const WQString& prmValue)
{
    SQLWhereClause& o = *this;
    WQASSERT(o.itsStatementP != 0);
    // Tested here as well as in BindInto, because KeepTextCopy already needs the statement.
    if (o.itsStatementP == nullptr)
    {
        return *this;
    }
    char* copyP = o.itsStatementP->KeepTextCopy(prmValue);
    BindInto(*this, text_, copyP, SQL_STRING_T, static_cast<std::int32_t>(prmValue.Length() + 1));
    return *this;
}
