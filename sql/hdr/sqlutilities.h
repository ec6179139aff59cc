// Value type codes, NULL indicators, identifiers, nullable integers and column bindings, and the
// value-list helpers (IN lists, quoted literals).
#pragma once

#include <cstdint>
#include <vector>

#include "wqcorestring.h"

class SQLDate;
class SQLId;
class WQDateTime;

// The value type codes shared by bindings, variables and both backends.
enum SQLValueType : std::int32_t
{
    SQL_STRING_T = 0,   // character buffer, zero-terminated, with a length
    SQL_INT_T = 1,      // int
    SQL_ULONG_T = 2,    // 32-bit unsigned integer (the "unsigned long" of the original platform)
    SQL_DOUBLE_T = 3,   // double
    SQL_DATE_T = 4,     // SQLDate
    SQL_ID_T = 5,       // SQLId
    SQL_NULLINT_T = 6,  // SQLNullableInt
    SQL_LONGRAW_T = 7,  // long binary buffer with a length
    SQL_DATETIME_T = 8, // WQDateTime, sent through an internal SQLDate
    SQL_LONG_T = 9      // 32-bit signed integer (the "long" of the original platform)
};

// The 32-bit program types of the two "long" forms: they cross the driver boundary as 4 bytes.
using SQLULongValue = std::uint32_t;
using SQLLongValue = std::int32_t;

// Storage for NULL indicators and lengths that a driver writes: the size of the ODBC SQLLEN.
using SQLIndicator = std::int64_t;
constexpr SQLIndicator SQL_INDICATOR_NULL = -1;
constexpr SQLIndicator SQL_INDICATOR_VALUE = 0;

// NULL indicator operations under the process-wide rule of the column bindings (ODBC: -1 is NULL;
// Oracle: a negative low 16-bit half or a negative whole value is NULL).
void SQLSetIndicatorNull(SQLIndicator& prmIndicator);
void SQLSetIndicatorValue(SQLIndicator& prmIndicator);
bool SQLIsIndicatorNull(SQLIndicator prmIndicator);

// An identifier value; -1 (INV_ID) is NULL. The value and its indicator are bound together.
class SQLId
{
public:
    static constexpr std::int32_t INV_ID = -1;

    SQLId();
    SQLId(int prmValue);
    SQLId(const SQLId& prmOther);
    SQLId& operator=(const SQLId& prmOther);
    SQLId& operator=(int prmValue);

    std::int32_t GetValue() const { return value_; }
    operator std::int32_t() const { return value_; }
    bool IsNull() const { return SQLIsIndicatorNull(indicator_); }
    // Sets the indicator from the value (-1 gives NULL), as after a construction or a fetch.
    void SetIndicatorFromValue();

    std::int32_t* ValueP() { return &value_; }
    SQLIndicator* IndicatorP() { return &indicator_; }
    std::int32_t GetBackendIndex() const { return backendIndex_; }

private:
    std::int32_t value_;
    SQLIndicator indicator_;
    std::int32_t backendIndex_;
};

extern const SQLId SQL_NULL_ID; // the constant identifier holding -1

// A 32-bit integer that may be NULL.
class SQLNullableInt
{
public:
    SQLNullableInt();
    explicit SQLNullableInt(int prmValue);

    void SetValue(int prmValue);
    void SetNull();
    bool IsNull() const { return SQLIsIndicatorNull(indicator_); }
    std::int32_t GetValue() const { return value_; }
    // Marks the fetched value as present (the driver wrote a length into the indicator).
    void TakeFetchedValue() { indicator_ = SQL_INDICATOR_VALUE; }

    std::int32_t* ValueP() { return &value_; }
    SQLIndicator* IndicatorP() { return &indicator_; }

private:
    std::int32_t value_;
    SQLIndicator indicator_;
};

// One bound result column of a select.
struct ColumnBinding
{
    ColumnBinding();
    ColumnBinding(std::int32_t prmDataType, void* prmDataP, std::int32_t prmBufferLength,
                  std::int32_t prmBackendIndex);
    ColumnBinding(const ColumnBinding& prmOther);
    ColumnBinding(ColumnBinding&& prmOther) noexcept;
    ColumnBinding& operator=(const ColumnBinding&) = delete;
    ColumnBinding& operator=(ColumnBinding&&) = delete;
    ~ColumnBinding();

    // Stores an owned copy of the value for NULL: 4 bytes for types 1, 2 and 9, 8 for type 3.
    void SetValueIfNull(const void* prmValueP);
    void SetOriginalDateTime(WQDateTime* prmWQDTPtrP);
    void SetTargetId(int* prmUlongPtrP);

    std::int32_t dataType;
    void* dataP;
    std::int32_t bufferLength;
    SQLIndicator lengthIndicator;
    void* valueIfNullP;
    WQDateTime* originalWQDateTimeP;
    int* targetIdP;

    // The backend whose NULL-indicator rule is in force: that of the last binding constructed.
    static std::int32_t gblBackendIndex;
};

// Appends the values as IN lists of at most 254 values each, joined by " OR " column " IN ".
void AppendInList(WQString& prmTarget, const std::vector<std::int32_t>& prmValues, bool prmWithIn,
                  const WQString& prmColumnName);
void AppendInList(WQString& prmTarget, const std::vector<SQLId>& prmValues, bool prmWithIn,
                  const WQString& prmColumnName);
constexpr std::size_t SQL_IN_LIST_CHUNK = 254;

// The text as an SQL character literal: enclosed in "'" with every "'" doubled.
WQString SQLQuoteLiteral(const char* prmTextP);
