// Value types, NULL indicators, column bindings and the value-list helpers.
#include "sqlutilities.h"

#include <cstring>
#include <utility>

#include "databaseconnection.h"
#include "sqldate.h"
#include "wqcoredate.h"
#include "wqcoredebug.h"

// The indicator functions below read this shared index to choose a convention. The default and the
// value constructors of ColumnBinding set it; copying or moving a binding leaves it alone.
std::int32_t ColumnBinding::gblBackendIndex = SQL_BACKEND_ORACLE;

const SQLId SQL_NULL_ID;

namespace
{
// Falls back to Oracle when there is no default connection, so that objects such as SQL_NULL_ID
// can be built during static initialisation.
std::int32_t DefaultBackendIndex()
{
    DatabaseConnection* connectionP = DatabaseConnection::DefaultConnection();
    return connectionP != nullptr ? connectionP->GetBackendIndex() : SQL_BACKEND_ORACLE;
}
} // namespace

void SQLSetIndicatorNull(SQLIndicator& prmIndicator)
{
    switch (ColumnBinding::gblBackendIndex)
    {
    case SQL_BACKEND_ORACLE:
    case SQL_BACKEND_ODBC:
        prmIndicator = SQL_INDICATOR_NULL;
        break;
    default:
        // An unknown backend is reported, yet the indicator is still written, so the caller does
        // not go on with an undefined one.
        WQASSERT(("Default assertion failed", 0));
        prmIndicator = SQL_INDICATOR_NULL;
        break;
    }
}

void SQLSetIndicatorValue(SQLIndicator& prmIndicator)
{
    switch (ColumnBinding::gblBackendIndex)
    {
    case SQL_BACKEND_ORACLE:
    case SQL_BACKEND_ODBC:
        prmIndicator = SQL_INDICATOR_VALUE;
        break;
    default:
        WQASSERT(("Default assertion failed", 0));
        prmIndicator = SQL_INDICATOR_VALUE;
        break;
    }
}

// The two backends need different tests. Under Oracle 0x0000FFFF reads as NULL, because its low
// half is -1 although the whole word is positive. Under ODBC an indicator may hold a length, and
// 40000 (0x9C40) would look negative in 16 bits, so there the whole value is compared.
bool SQLIsIndicatorNull(SQLIndicator prmIndicator)
{
    switch (ColumnBinding::gblBackendIndex)
    {
    case SQL_BACKEND_ORACLE:
        // Oracle writes a 16-bit indicator into the low half of the word.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(prmIndicator & 0xFFFF)) < 0 ||
               prmIndicator < 0;
    case SQL_BACKEND_ODBC:
        return prmIndicator == SQL_INDICATOR_NULL;
    default:
        WQASSERT(("Default assertion failed", 0));
        return prmIndicator == SQL_INDICATOR_NULL;
    }
}

// ---- SQLId

SQLId::SQLId() : value_(INV_ID), indicator_(SQL_INDICATOR_NULL), backendIndex_(DefaultBackendIndex()) {}

SQLId::SQLId(int prmValue)
    : value_(prmValue), indicator_(SQL_INDICATOR_VALUE), backendIndex_(DefaultBackendIndex())
{
    // Corrects the indicator set in the initialiser list when the number is INV_ID, so
    // SQLId(SQLId::INV_ID) is as NULL as SQLId().
    SetIndicatorFromValue();
}

SQLId::SQLId(const SQLId& prmOther)
    : value_(prmOther.value_), indicator_(prmOther.indicator_), backendIndex_(prmOther.backendIndex_)
{
}

SQLId& SQLId::operator=(const SQLId& prmOther)
{
    value_ = prmOther.value_;
    indicator_ = prmOther.indicator_;
    backendIndex_ = prmOther.backendIndex_;
    return *this;
}

// Keeps the backend index, unlike assignment from another SQLId, and derives the indicator again,
// so a NULL id becomes a value once it is given a real number.
SQLId& SQLId::operator=(int prmValue)
{
    value_ = prmValue;
    SetIndicatorFromValue();
    return *this;
}

// Keeps the rule that INV_ID and a NULL indicator go together. It has to run after a change of
// value_ made through a plain number.
void SQLId::SetIndicatorFromValue()
{
    if (value_ == INV_ID)
    {
        SQLSetIndicatorNull(indicator_);
    }
    else
    {
        SQLSetIndicatorValue(indicator_);
    }
}

// ---- SQLNullableInt

SQLNullableInt::SQLNullableInt() : value_(0), indicator_(SQL_INDICATOR_NULL) {}

SQLNullableInt::SQLNullableInt(int prmValue) : value_(prmValue), indicator_(SQL_INDICATOR_VALUE) {}

void SQLNullableInt::SetValue(int prmValue)
{
    value_ = prmValue;
    SQLSetIndicatorValue(indicator_);
}

// Changes the indicator alone; value_ keeps its last number, so the indicator has to be asked
// whether there is a value.
void SQLNullableInt::SetNull()
{
    SQLSetIndicatorNull(indicator_);
}

// ---- ColumnBinding

ColumnBinding::ColumnBinding()
    : dataType(SQL_ID_T), dataP(nullptr), bufferLength(0), lengthIndicator(0), valueIfNullP(nullptr),
      originalWQDateTimeP(nullptr), targetIdP(nullptr)
{
    gblBackendIndex = DefaultBackendIndex();
}

// Takes the caller's variable by address without owning it. Ownership of dataP begins when
// SetOriginalDateTime or SetTargetId is called.
ColumnBinding::ColumnBinding(std::int32_t prmDataType, void* prmDataP, std::int32_t prmBufferLength,
                             std::int32_t prmBackendIndex)
    : dataType(prmDataType), dataP(prmDataP), bufferLength(prmBufferLength), lengthIndicator(0),
      valueIfNullP(nullptr), originalWQDateTimeP(nullptr), targetIdP(nullptr)
{
    gblBackendIndex = prmBackendIndex;
}

namespace
{
// Gives the number of bytes SetValueIfNull copies, so it must match the variable type bound under
// that data type. A result of 0 means the type takes no substitute for NULL.
std::size_t ValueIfNullSize(std::int32_t prmDataType)
{
    switch (prmDataType)
    {
    case SQL_INT_T:
    case SQL_ULONG_T:
    case SQL_LONG_T:
        return 4;
    case SQL_DOUBLE_T:
        return 8;
    default:
        return 0;
    }
}
} // namespace

// A plain variable stays shared between both bindings, while the substitute value is duplicated.
// valueIfNullP starts as null because SetValueIfNull frees whatever it finds there.
ColumnBinding::ColumnBinding(const ColumnBinding& prmOther)
    : dataType(prmOther.dataType), dataP(prmOther.dataP), bufferLength(prmOther.bufferLength),
      lengthIndicator(prmOther.lengthIndicator), valueIfNullP(nullptr),
      originalWQDateTimeP(prmOther.originalWQDateTimeP), targetIdP(prmOther.targetIdP)
{
    if (prmOther.valueIfNullP != nullptr)
    {
        SetValueIfNull(prmOther.valueIfNullP);
    }
    // Internal objects are the binding's own: the copy gets fresh ones.
    if (originalWQDateTimeP != nullptr)
    {
        // Without its own object both destructors would delete the same one. The contents are not
        // carried over, just the kind of object.
        dataP = new SQLDate();
    }
    else if (targetIdP != nullptr)
    {
        dataP = new SQLId();
    }
}

ColumnBinding::ColumnBinding(ColumnBinding&& prmOther) noexcept
    : dataType(prmOther.dataType), dataP(prmOther.dataP), bufferLength(prmOther.bufferLength),
      lengthIndicator(prmOther.lengthIndicator), valueIfNullP(prmOther.valueIfNullP),
      originalWQDateTimeP(prmOther.originalWQDateTimeP), targetIdP(prmOther.targetIdP)
{
    // Emptying the source leaves the state its destructor checks for: no data pointer and nothing
    // else set. It then frees nothing that now belongs to this binding.
    prmOther.dataP = nullptr;
    prmOther.valueIfNullP = nullptr;
    prmOther.originalWQDateTimeP = nullptr;
    prmOther.targetIdP = nullptr;
}

ColumnBinding::~ColumnBinding()
{
    // The checks report through the assertion path, which may raise; nothing leaves a destructor.
    try
    {
        if (dataP == nullptr)
        {
            WQASSERT(originalWQDateTimeP == 0 && targetIdP == 0);
            WQASSERT(valueIfNullP == 0);
        }
        if (dataP != nullptr && originalWQDateTimeP != nullptr)
        {
            WQASSERT(dataType == SQL_DATE_T);
        }
        if (dataP != nullptr && targetIdP != nullptr)
        {
            WQASSERT(dataType == SQL_ID_T);
        }
    }
    catch (...)
    {
    }
    // The substitute was allocated as an array of unsigned char, so it is released as one; a null
    // pointer is allowed here.
    delete[] static_cast<unsigned char*>(valueIfNullP);
    // A set target pointer marks dataP as the binding's own object. The cast back to the real type
    // is needed because deleting through a void pointer would run no destructor.
    if (dataP != nullptr && originalWQDateTimeP != nullptr)
    {
        delete static_cast<SQLDate*>(dataP);
    }
    else if (dataP != nullptr && targetIdP != nullptr)
    {
        delete static_cast<SQLId*>(dataP);
    }
}

// Copies the substitute, so the caller's variable may go away afterwards. A null pointer or a type
// without a substitute leaves an earlier one in place.
void ColumnBinding::SetValueIfNull(const void* prmValueP)
{
    std::size_t size = ValueIfNullSize(dataType);
    if (prmValueP == nullptr || size == 0)
    {
        return;
    }
    delete[] static_cast<unsigned char*>(valueIfNullP);
    unsigned char* copyP = new unsigned char[size];
    std::memcpy(copyP, prmValueP, size);
    valueIfNullP = copyP;
}

// From here on the destructor deletes dataP as an SQLDate, so dataP must already point to one made
// with new.
void ColumnBinding::SetOriginalDateTime(WQDateTime* prmWQDTPtrP)
{
    WQASSERT(prmWQDTPtrP != 0 && dataType == SQL_DATE_T);
    originalWQDateTimeP = prmWQDTPtrP;
}

// Hands dataP over to the binding in the same way, here as an SQLId made with new.
void ColumnBinding::SetTargetId(int* prmUlongPtrP)
{
    WQASSERT(prmUlongPtrP != 0 && dataType == SQL_ID_T);
    targetIdP = prmUlongPtrP;
}

// ---- IN lists

namespace
{
// Writes the values in groups of at most SQL_IN_LIST_CHUNK, joined by OR. If the chunk were 2, the
// values 1, 2, 3 for column c would give " IN (1,2) OR c IN (3)".
template <typename Value, typename Get>
void AppendInListOf(WQString& prmTarget, const std::vector<Value>& prmValues, bool prmWithIn,
                    const WQString& prmColumnName, Get prmGet)
{
    // One scratch text for every call, with room for a short list reserved once.
    constexpr std::size_t scratchReserve = 100;
    static WQString gblScratch;
    gblScratch.reserve(scratchReserve);
    gblScratch.clear();
    std::size_t index = 0;
    do
    {
        std::size_t inChunk = 0;
        while (index < prmValues.size() && inChunk < SQL_IN_LIST_CHUNK)
        {
            if (inChunk > 0)
            {
                gblScratch += ",";
            }
            gblScratch += std::to_string(prmGet(prmValues[index]));
            ++index;
            ++inChunk;
        }
        if (prmWithIn)
        {
            prmTarget += " IN ";
            prmTarget += "(";
        }
        else
        {
            prmTarget += " (";
        }
        prmTarget += gblScratch;
        prmTarget += ")";
        if (index < prmValues.size())
        {
            prmTarget += " OR ";
            prmTarget += prmColumnName;
            // Without prmWithIn the caller has written the first IN, and the branch above adds
            // just the parenthesis, so later groups need their IN from here.
            if (!prmWithIn)
            {
                prmTarget += " IN ";
            }
            gblScratch.clear();
        }
    } while (index < prmValues.size());
}
} // namespace

void AppendInList(WQString& prmTarget, const std::vector<std::int32_t>& prmValues, bool prmWithIn,
                  const WQString& prmColumnName)
{
    AppendInListOf(prmTarget, prmValues, prmWithIn, prmColumnName, [](std::int32_t v) { return v; });
}

void AppendInList(WQString& prmTarget, const std::vector<SQLId>& prmValues, bool prmWithIn,
                  const WQString& prmColumnName)
{
    AppendInListOf(prmTarget, prmValues, prmWithIn, prmColumnName,
                   [](const SQLId& v) { return v.GetValue(); });
}

// Doubles quotes inside the text so that they do not end the literal: O'Brien becomes 'O''Brien'.
// A null pointer gives the empty literal ''.
WQString SQLQuoteLiteral(const char* prmTextP)
{
    WQString result("'");
    for (const char* p = prmTextP != nullptr ? prmTextP : ""; *p != '\0'; ++p)
    {
        if (*p == '\'')
        {
            result += '\'';
        }
        result += *p;
    }
    result += '\'';
    return result;
}
