// A date and time of day held in the backend's binary form (ODBC TIMESTAMP_STRUCT, or the 7-byte
// Oracle date), so that it can be bound in place as a parameter or a result column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "sqloptable.h"
#include "sqlutilities.h"
#include "wqcorestring.h"

class DatabaseConnection;
class WQDateTime;

// The Oracle call interface's 7-byte date.
struct OracleDateFormat
{
    unsigned char century; // 119 for 1900-1999, 120 for 2000-2099
    unsigned char year;    // year in century + 100
    unsigned char month;   // 1 to 12
    unsigned char day;
    unsigned char hour;   // hour + 1
    unsigned char minute; // minute + 1
    unsigned char second; // second + 1
};
static_assert(sizeof(OracleDateFormat) == 7, "the Oracle date is 7 bytes");

class SQLDate
{
public:
    // The operations of the per-backend table, in table order.
    enum DateOperation : std::size_t
    {
        DOP_SET_FROM_TIME = 0,
        DOP_SET_FROM_FIELDS = 1,
        DOP_TO_FIELDS = 2,
        DOP_TO_SQL_TEXT = 3,
        DOP_SET_NULL = 4
    };

    explicit SQLDate(DatabaseConnection* prmConnectionP = nullptr);
    SQLDate(const SQLDate& prmOther);
    explicit SQLDate(const WQDateTime& prmDateTime);
    SQLDate& operator=(const SQLDate& prmOther);
    virtual ~SQLDate() = default;

    bool IsNull() const { return !valueFlag_; }
    void Set(std::int32_t prmTime);
    void Assign(const SQLDate& prmOther);
    std::int32_t ToTime() const;
    void ToDateTime(WQDateTime& prmDateTime) const;
    WQString Format(const char* prmFormatP) const;
    bool IsEqual(const SQLDate& prmObj) const;
    bool SetFromText(const char* prmDateTextP, const char* prmFmtP);

    // The five per-backend operations.
    void SetFromTime(std::int32_t prmTime);
    void SetFromFields(const struct tm& prmStructTM);
    bool ToFields(struct tm* prmTmTime) const;
    WQString ToSQLText() const;
    void SetNull();

    // What the bindings hand to the driver: the backend form and its indicator.
    unsigned char* PrivateDataP() { return privateDataP; }
    const unsigned char* PrivateDataP() const { return privateDataP; }
    SQLIndicator* IndicatorP() { return &lengthIndicator_; }
    SQLIndicator GetIndicator() const { return lengthIndicator_; }
    std::int32_t GetBackendIndex() const { return backendIndex_; }
    // After a fetch wrote the backend form: the date holds a value.
    // Inline, as it runs for every fetched row; the indicator of a value is the same under both
    // backends' rules.
    void MarkFetchedValue()
    {
        valueFlag_ = true;
        lengthIndicator_ = SQL_INDICATOR_VALUE;
    }

    // 7 when the last date constructed was an Oracle date, 16 when it was an ODBC date.
    static std::uint32_t PRIVATE_DATA_SIZE;

private:
    void Construct(std::int32_t prmBackendIndex);
    void FillOperationTable();
    // What both backend forms share: a null date's cleared form of that many bytes, and the SQL
    // literal (NULL for a null date).
    void ClearForm(std::size_t prmFormSize);
    WQString LiteralOrNull(const char* prmOpenP, const char* prmFormatP, const char* prmCloseP) const;
    // The UTC breakdown of a time value; false, with the date made null, for 0 or a value without one.
    bool BreakDownOrSetNull(std::int32_t prmTime, struct tm& prmFields);

    void OracleSetFromTime(std::int32_t prmTime);
    void OdbcSetFromTime(std::int32_t prmTime);
    void OracleSetFromFields(const struct tm& prmStructTM);
    void OdbcSetFromFields(const struct tm& prmStructTM);
    bool OracleToFields(struct tm* prmTmTime) const;
    bool OdbcToFields(struct tm* prmTmTime) const;
    WQString OracleToSQLText() const;
    WQString OdbcToSQLText() const;
    void OracleSetNull();
    void OdbcSetNull();

    alignas(8) unsigned char privateDataP[16];
    SQLIndicator lengthIndicator_;
    bool valueFlag_;
    std::int32_t backendIndex_;

    using SetFromTimeOp = void (SQLDate::*)(std::int32_t);
    using SetFromFieldsOp = void (SQLDate::*)(const struct tm&);
    using ToFieldsOp = bool (SQLDate::*)(struct tm*) const;
    using ToSQLTextOp = WQString (SQLDate::*)() const;
    using SetNullOp = void (SQLDate::*)();
    SQLOperationTable<SQLDate, DOP_SET_NULL + 1> ops_;
};
