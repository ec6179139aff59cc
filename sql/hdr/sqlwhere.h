// Composition of clause texts: literal appends on any WQString, placeholder appends (Bind) on a
// statement's where clause, and the comma-separated list append.
#pragma once

#include <cstdint>

#include "sqlutilities.h"
#include "wqcorestring.h"

class SQLDate;
class SQLSelect;
class SQLStatement;

// Literal appends; each returns the same text for chaining.
WQString& operator<<(WQString& prmTarget, const char* prmTextP);
WQString& operator<<(WQString& prmTarget, const WQString& prmText);
WQString& operator<<(WQString& prmTarget, const int& prmValue);
WQString& operator<<(WQString& prmTarget, const long& prmValue);
WQString& operator<<(WQString& prmTarget, const SQLULongValue& prmValue);
WQString& operator<<(WQString& prmTarget, const double& prmValue);
WQString& operator<<(WQString& prmTarget, const SQLDate& prmDate);
WQString& operator<<(WQString& prmTarget, const SQLId& prmId);
// A parenthesised sub-select: the select is prepared (its text generated) and appended.
WQString& operator<<(WQString& prmTarget, SQLSelect* prmSubSelectP);

// Appends "," when the target is not empty, then the item.
void AppendToList(WQString& prmTarget, const WQString& prmStr);
void AppendToList(WQString& prmTarget, const char* prmStr);

// The where clause of a statement: its condition text (without WHERE) and the owning statement.
class SQLWhereClause
{
public:
    SQLWhereClause() : itsStatementP(nullptr) {}

    WQString& Text() { return text_; }
    const WQString& Text() const { return text_; }
    bool IsEmpty() const { return text_.empty(); }

    // Literal appends to the condition text.
    template <typename T> SQLWhereClause& operator<<(const T& prmValue)
    {
        text_ << prmValue;
        return *this;
    }
    SQLWhereClause& operator<<(const char* prmTextP)
    {
        text_ << prmTextP;
        return *this;
    }
    SQLWhereClause& operator<<(SQLSelect* prmSubSelectP)
    {
        text_ << prmSubSelectP;
        return *this;
    }

    // Placeholder appends: the variable is registered with the statement and its placeholder
    // appended. The program variables must outlive the statement's executions.
    SQLWhereClause& Bind(int* prmValueP);
    SQLWhereClause& Bind(SQLULongValue* prmValueP);
    SQLWhereClause& BindLong(SQLLongValue* prmValueP);
    SQLWhereClause& Bind(SQLId* prmValueP);
    SQLWhereClause& Bind(SQLDate* prmValueP);
    // The text is copied; the copy lives until the statement is reset or destroyed.
    SQLWhereClause& Bind(const WQString& prmValue);
    // 8-byte integers cannot be bound: the drivers write 4 bytes.
    SQLWhereClause& Bind(long*) = delete;
    SQLWhereClause& Bind(unsigned long*) = delete;

    SQLStatement* itsStatementP;

private:
    WQString text_;
};
