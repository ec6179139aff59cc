// The step after a one-row fetch, shared by the backends: NULL columns get their NULL form, texts
// lose their trailing blanks, value objects take the fetched value. A template over the backend's
// NULL test, so that a backend's fetch runs it per column without a dispatch.
#pragma once

#include <cstring>

#include "sqldate.h"
#include "sqlstatement.h"
#include "sqlutilities.h"

template <typename IsNull> void SQLSelect::AfterFetchWith(bool prmDataEnded, IsNull prmIsNull)
{
    if (prmDataEnded)
    {
        for (ColumnBinding& binding : bindingsV_)
        {
            if (binding.dataP != nullptr)
            {
                SetNullForm(binding);
            }
        }
        return;
    }
    for (ColumnBinding& binding : bindingsV_)
    {
        if (binding.dataP == nullptr)
        {
            continue;
        }
        if (prmIsNull(binding.lengthIndicator))
        {
            SetNullForm(binding);
            continue;
        }
        // Numbers arrive as they are; texts lose their trailing blanks; value objects take the value.
        const std::int32_t type = binding.dataType;
        if (type == SQL_STRING_T)
        {
            // A buffer of blanks only becomes empty; the text always ends inside the buffer.
            if (binding.bufferLength > 0)
            {
                char* textP = static_cast<char*>(binding.dataP);
                std::size_t size = static_cast<std::size_t>(binding.bufferLength);
                std::size_t length = strnlen(textP, size);
                while (length > 0 && textP[length - 1] == ' ')
                {
                    --length;
                }
                textP[length < size ? length : size - 1] = '\0';
            }
        }
        else if (type == SQL_DATE_T)
        {
            SQLDate* dateP = static_cast<SQLDate*>(binding.dataP);
            dateP->MarkFetchedValue();
            if (binding.originalWQDateTimeP != nullptr)
            {
                dateP->ToDateTime(*binding.originalWQDateTimeP);
            }
        }
        else if (type == SQL_ID_T || type == SQL_NULLINT_T)
        {
            DeliverFetchedNumber(binding);
        }
    }
}
