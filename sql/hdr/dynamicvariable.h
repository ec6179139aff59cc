// One bound parameter of a statement: the program variable, its type code and length.
#pragma once

#include <cstdint>

#include "sqlutilities.h"

class SQLDate;

struct DynamicVariable
{
    DynamicVariable();
    DynamicVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength, SQLDate* prmInternalDateP);
    // A variable owns the internal date of a date-time variable, so it moves but is never copied:
    // two copies would both delete it.
    DynamicVariable(const DynamicVariable&) = delete;
    DynamicVariable& operator=(const DynamicVariable&) = delete;
    DynamicVariable(DynamicVariable&& prmOther) noexcept;
    DynamicVariable& operator=(DynamicVariable&& prmOther) noexcept;
    ~DynamicVariable();

    void* valueP;                 // the program variable (for type 8, the WQDateTime)
    std::int32_t position;        // 1-based place in the list, written by the Oracle backend
    std::int32_t type;            // type code
    std::int32_t length;          // buffer length for types 0 and 7, else -1
    SQLDate* externalDataTypeP;   // internal date of a date-time variable, owned
    SQLIndicator lengthIndicator; // length handed to the driver for long binary data

private:
    void Release();
};
