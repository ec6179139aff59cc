// SQL dates in the backends' binary forms, their conversions and SQL literals.
#include "sqldate.h"

#include <cstring>

#include <sql.h>
#include <sqltypes.h>

#include "databaseconnection.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

static_assert(sizeof(TIMESTAMP_STRUCT) == 16, "TIMESTAMP_STRUCT is 16 bytes");
static_assert(sizeof(SQLIndicator) == sizeof(SQLLEN), "indicator storage is SQLLEN");

std::uint32_t SQLDate::PRIVATE_DATA_SIZE = sizeof(TIMESTAMP_STRUCT);

namespace
{
// The Oracle date's century byte: 119 for the years 1900 to 1999, 120 for 2000 to 2099; the year
// byte of the 1900s is the year in the century + 100.
constexpr int ORACLE_CENTURY_1900 = 119;
constexpr int ORACLE_CENTURY_2000 = 120;
constexpr int ORACLE_YEAR_OFFSET = 100;
// The two bytes read as one number, century * 100 + year, are 12000 in the year 1900.
constexpr int ORACLE_YEARS_AT_1900 = ORACLE_CENTURY_1900 * 100 + ORACLE_YEAR_OFFSET;

std::int32_t BackendOf(DatabaseConnection* prmConnectionP)
{
    if (prmConnectionP == nullptr)
    {
        prmConnectionP = DatabaseConnection::DefaultConnection();
    }
    return prmConnectionP != nullptr ? prmConnectionP->GetBackendIndex() : SQL_BACKEND_ORACLE;
}

// The fields of a broken-down time that the backend forms do not hold: left for mktime to find.
void ClearDerivedFields(struct tm& prmFields)
{
    prmFields.tm_wday = 0;
    prmFields.tm_yday = 0;
    prmFields.tm_isdst = -1;
}

bool BreakDown(std::int32_t prmTime, struct tm& prmFields)
{
    time_t t = static_cast<time_t>(prmTime);
    return gmtime_r(&t, &prmFields) != nullptr;
}
} // namespace

SQLDate::SQLDate(DatabaseConnection* prmConnectionP)
{
    Construct(BackendOf(prmConnectionP));
    SetNull();
}

SQLDate::SQLDate(const SQLDate& prmOther)
{
    Construct(prmOther.backendIndex_);
    SetNull();
    Assign(prmOther);
}

SQLDate::SQLDate(const WQDateTime& prmDateTime)
{
    Construct(BackendOf(nullptr));
    SetNull();
    SetFromTime(prmDateTime.GetSeconds());
}

SQLDate& SQLDate::operator=(const SQLDate& prmOther)
{
    if (this != &prmOther)
    {
        Assign(prmOther);
    }
    return *this;
}

void SQLDate::Construct(std::int32_t prmBackendIndex)
{
    std::memset(privateDataP, 0, sizeof(privateDataP));
    lengthIndicator_ = SQL_INDICATOR_NULL;
    valueFlag_ = false;
    backendIndex_ = prmBackendIndex;
    if (backendIndex_ == SQL_BACKEND_ORACLE)
    {
        PRIVATE_DATA_SIZE = sizeof(OracleDateFormat);
    }
    else if (backendIndex_ == SQL_BACKEND_ODBC)
    {
        PRIVATE_DATA_SIZE = sizeof(TIMESTAMP_STRUCT);
    }
    WQASSERT(sizeof(privateDataP) >= PRIVATE_DATA_SIZE);
    FillOperationTable();
}

void SQLDate::FillOperationTable()
{
    ops_.Fill<SetFromTimeOp>(DOP_SET_FROM_TIME, &SQLDate::OracleSetFromTime, &SQLDate::OdbcSetFromTime);
    ops_.Fill<SetFromFieldsOp>(DOP_SET_FROM_FIELDS, &SQLDate::OracleSetFromFields,
                               &SQLDate::OdbcSetFromFields);
    ops_.Fill<ToFieldsOp>(DOP_TO_FIELDS, &SQLDate::OracleToFields, &SQLDate::OdbcToFields);
    ops_.Fill<ToSQLTextOp>(DOP_TO_SQL_TEXT, &SQLDate::OracleToSQLText, &SQLDate::OdbcToSQLText);
    ops_.Fill<SetNullOp>(DOP_SET_NULL, &SQLDate::OracleSetNull, &SQLDate::OdbcSetNull);
}

// ---- dispatch

void SQLDate::SetFromTime(std::int32_t prmTime)
{
    (this->*ops_.Get<SetFromTimeOp>(DOP_SET_FROM_TIME, backendIndex_, "SQLDate"))(prmTime);
}

void SQLDate::SetFromFields(const struct tm& prmStructTM)
{
    (this->*ops_.Get<SetFromFieldsOp>(DOP_SET_FROM_FIELDS, backendIndex_, "SQLDate"))(prmStructTM);
}

bool SQLDate::ToFields(struct tm* prmTmTime) const
{
    return (this->*ops_.Get<ToFieldsOp>(DOP_TO_FIELDS, backendIndex_, "SQLDate"))(prmTmTime);
}

WQString SQLDate::ToSQLText() const
{
    return (this->*ops_.Get<ToSQLTextOp>(DOP_TO_SQL_TEXT, backendIndex_, "SQLDate"))();
}

void SQLDate::SetNull()
{
    (this->*ops_.Get<SetNullOp>(DOP_SET_NULL, backendIndex_, "SQLDate"))();
}

// ---- common

void SQLDate::Set(std::int32_t prmTime)
{
    valueFlag_ = true;
    if (prmTime != 0)
    {
        SetFromTime(prmTime);
    }
    else
    {
        SetNull();
    }
}

void SQLDate::Assign(const SQLDate& prmOther)
{
    SetFromTime(prmOther.ToTime());
}

std::int32_t SQLDate::ToTime() const
{
    if (IsNull())
    {
        return 0;
    }
    struct tm fields = {};
    if (!ToFields(&fields))
    {
        return 0;
    }
    // The count whose UTC breakdown gives back the stored wall-clock fields.
    return static_cast<std::int32_t>(timegm(&fields));
}

void SQLDate::ToDateTime(WQDateTime& prmDateTime) const
{
    prmDateTime.SetSeconds(IsNull() ? 0 : ToTime());
}

WQString SQLDate::Format(const char* prmFormatP) const
{
    if (IsNull())
    {
        return WQString();
    }
    return WQString(WQDateTime(ToTime()).Format(prmFormatP));
}

bool SQLDate::IsEqual(const SQLDate& prmObj) const
{
    WQASSERT(!IsNull() && !prmObj.IsNull());
    return Format("%x") == prmObj.Format("%x");
}

bool SQLDate::SetFromText(const char* prmDateTextP, const char* prmFmtP)
{
    WQASSERT(prmDateTextP != 0 && prmFmtP != 0 && strlen(prmFmtP) > 0);
    if (prmDateTextP == nullptr || prmFmtP == nullptr)
    {
        return false;
    }
    if (*prmDateTextP != '\0')
    {
        WQDateTime dateTime;
        dateTime.Parse(prmDateTextP, prmFmtP);
        SetFromTime(dateTime.GetSeconds());
    }
    return Format(prmFmtP) == prmDateTextP;
}

void SQLDate::ClearForm(std::size_t prmFormSize)
{
    std::memset(privateDataP, 0, prmFormSize);
    lengthIndicator_ = SQL_INDICATOR_NULL;
    valueFlag_ = false;
}

WQString SQLDate::LiteralOrNull(const char* prmOpenP, const char* prmFormatP, const char* prmCloseP) const
{
    if (IsNull())
    {
        return WQString("NULL");
    }
    return prmOpenP + Format(prmFormatP) + prmCloseP;
}

bool SQLDate::BreakDownOrSetNull(std::int32_t prmTime, struct tm& prmFields)
{
    // The time value 0 stands for a null date.
    if (prmTime == 0 || !BreakDown(prmTime, prmFields))
    {
        SetNull();
        return false;
    }
    return true;
}

// ---- Oracle form

void SQLDate::OracleSetFromTime(std::int32_t prmTime)
{
    struct tm fields = {};
    if (!BreakDownOrSetNull(prmTime, fields))
    {
        return;
    }
    struct tm* tmpTmDateP = &fields;
    OracleSetFromFields(fields);
    WQASSERT(tmpTmDateP->tm_mday == ((OracleDateFormat*)privateDataP)->day);
}

void SQLDate::OracleSetFromFields(const struct tm& prmStructTM)
{
    valueFlag_ = true;
    lengthIndicator_ = SQL_INDICATOR_VALUE;
    OracleDateFormat* dateP = reinterpret_cast<OracleDateFormat*>(privateDataP);
    int years = prmStructTM.tm_year; // since 1900
    dateP->century = static_cast<unsigned char>(years >= 100 ? ORACLE_CENTURY_2000 : ORACLE_CENTURY_1900);
    dateP->year = static_cast<unsigned char>(years < 100 ? years + ORACLE_YEAR_OFFSET : years);
    dateP->month = static_cast<unsigned char>(prmStructTM.tm_mon + 1);
    dateP->day = static_cast<unsigned char>(prmStructTM.tm_mday);
    dateP->hour = static_cast<unsigned char>(prmStructTM.tm_hour + 1);
    dateP->minute = static_cast<unsigned char>(prmStructTM.tm_min + 1);
    dateP->second = static_cast<unsigned char>(prmStructTM.tm_sec + 1);
    WQASSERT(prmStructTM.tm_mday == ((OracleDateFormat*)privateDataP)->day);
}

bool SQLDate::OracleToFields(struct tm* prmTmTime) const
{
    if (IsNull() || prmTmTime == nullptr)
    {
        return false;
    }
    const OracleDateFormat* dateP = reinterpret_cast<const OracleDateFormat*>(privateDataP);
    prmTmTime->tm_year = dateP->century * 100 + dateP->year - ORACLE_YEARS_AT_1900;
    prmTmTime->tm_mon = dateP->month - 1;
    prmTmTime->tm_mday = dateP->day;
    prmTmTime->tm_hour = dateP->hour - 1;
    prmTmTime->tm_min = dateP->minute - 1;
    prmTmTime->tm_sec = dateP->second - 1;
    ClearDerivedFields(*prmTmTime);
    return true;
}

WQString SQLDate::OracleToSQLText() const
{
    return LiteralOrNull("'", "%d/%m/%Y %H:%M:%S", "'");
}

void SQLDate::OracleSetNull()
{
    ClearForm(sizeof(OracleDateFormat));
}

// ---- ODBC form

void SQLDate::OdbcSetFromTime(std::int32_t prmTime)
{
    struct tm fields = {};
    if (!BreakDownOrSetNull(prmTime, fields))
    {
        return;
    }
    OdbcSetFromFields(fields);
}

void SQLDate::OdbcSetFromFields(const struct tm& prmStructTM)
{
    valueFlag_ = true;
    lengthIndicator_ = SQL_INDICATOR_VALUE;
    TIMESTAMP_STRUCT* stampP = reinterpret_cast<TIMESTAMP_STRUCT*>(privateDataP);
    stampP->year = static_cast<SQLSMALLINT>(prmStructTM.tm_year + 1900);
    stampP->month = static_cast<SQLUSMALLINT>(prmStructTM.tm_mon + 1);
    stampP->day = static_cast<SQLUSMALLINT>(prmStructTM.tm_mday);
    stampP->hour = static_cast<SQLUSMALLINT>(prmStructTM.tm_hour);
    stampP->minute = static_cast<SQLUSMALLINT>(prmStructTM.tm_min);
    stampP->second = static_cast<SQLUSMALLINT>(prmStructTM.tm_sec);
    stampP->fraction = 0;
}

bool SQLDate::OdbcToFields(struct tm* prmTmTime) const
{
    if (IsNull() || prmTmTime == nullptr)
    {
        return false;
    }
    const TIMESTAMP_STRUCT* stampP = reinterpret_cast<const TIMESTAMP_STRUCT*>(privateDataP);
    prmTmTime->tm_sec = stampP->second;
    prmTmTime->tm_min = stampP->minute;
    prmTmTime->tm_hour = stampP->hour;
    prmTmTime->tm_mday = stampP->day;
    prmTmTime->tm_mon = stampP->month - 1;
    prmTmTime->tm_year = stampP->year - 1900;
    ClearDerivedFields(*prmTmTime);
    WQASSERT(((TIMESTAMP_STRUCT*)privateDataP)->second == prmTmTime->tm_sec);
    WQASSERT(((TIMESTAMP_STRUCT*)privateDataP)->day == prmTmTime->tm_mday);
    return true;
}

WQString SQLDate::OdbcToSQLText() const
{
    return LiteralOrNull("{ts '", "%Y-%m-%d %H:%M:%S", "'}");
}

void SQLDate::OdbcSetNull()
{
    ClearForm(sizeof(TIMESTAMP_STRUCT));
}
