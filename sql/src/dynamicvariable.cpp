// Bound parameters of a statement.
#include "dynamicvariable.h"

#include "sqldate.h"
#include "wqcoredebug.h"

DynamicVariable::DynamicVariable()
    : valueP(nullptr), position(0), type(SQL_STRING_T), length(-1), externalDataTypeP(nullptr),
      lengthIndicator(0)
{
}

DynamicVariable::DynamicVariable(void* prmValueP, std::int32_t prmType, std::int32_t prmLength,
                                 SQLDate* prmInternalDateP)
    : valueP(prmValueP), position(0), type(prmType), length(prmLength), externalDataTypeP(prmInternalDateP),
      lengthIndicator(prmLength)
{
}

DynamicVariable::DynamicVariable(DynamicVariable&& prmOther) noexcept
    : valueP(prmOther.valueP), position(prmOther.position), type(prmOther.type), length(prmOther.length),
      externalDataTypeP(prmOther.externalDataTypeP), lengthIndicator(prmOther.lengthIndicator)
{
    prmOther.externalDataTypeP = nullptr;
}

DynamicVariable& DynamicVariable::operator=(DynamicVariable&& prmOther) noexcept
{
    if (this != &prmOther)
    {
        Release();
        valueP = prmOther.valueP;
        position = prmOther.position;
        type = prmOther.type;
        length = prmOther.length;
        externalDataTypeP = prmOther.externalDataTypeP;
        lengthIndicator = prmOther.lengthIndicator;
        prmOther.externalDataTypeP = nullptr;
    }
    return *this;
}

DynamicVariable::~DynamicVariable()
{
    Release();
}

void DynamicVariable::Release()
{
    if (externalDataTypeP == nullptr)
    {
        return;
    }
    if (type == SQL_DATETIME_T)
    {
        delete externalDataTypeP;
    }
    else
    {
        // Reported through the assertion path, which may raise; nothing leaves a destructor.
        try
        {
            WQASSERT(("Default assertion failed", 0));
        }
        catch (...)
        {
        }
    }
    externalDataTypeP = nullptr;
}
