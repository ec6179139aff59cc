// MessageText and CatalogueText: how the SQL library fetches catalogue texts by number.
#include "messagelib.h"

#include "wqcoredebug.h"

#include <cstring>

namespace
{

// Fetches a numbered catalogue text, fills in its arguments and keeps the result as a heap copy.
// CatalogueTextOf hands its variable arguments to MessageText::Format, which asks the default
// MessageLib for the text, trims it and stores it through SetText. Each MessageText owns its copy,
// made by CopyText, where null stays null. The pointer from GetText or Format therefore holds only
// until the object is changed or destroyed.
char* CopyText(const char* prmTextP)
{
    if (prmTextP == nullptr)
    {
        return nullptr;
    }
    const std::size_t size = std::strlen(prmTextP) + 1;
    char* copyP = new char[size];
    std::memcpy(copyP, prmTextP, size);
    return copyP;
}

} // namespace

MessageText::MessageText() : itsTextP(nullptr), itsMsgId(-1) {}

MessageText::MessageText(const MessageText& prmOther)
    : itsTextP(CopyText(prmOther.itsTextP)), itsMsgId(prmOther.itsMsgId)
{
}

MessageText& MessageText::operator=(const MessageText& prmOther)
{
    if (this != &prmOther)
    {
        char* copyP = CopyText(prmOther.itsTextP);
        delete[] itsTextP;
        itsTextP = copyP;
        itsMsgId = prmOther.itsMsgId;
    }
    return *this;
}

MessageText::~MessageText()
{
    delete[] itsTextP;
}

const char* MessageText::GetText() const
{
    return itsTextP;
}

void MessageText::SetText(const char* prmTextP)
{
    // Copied before the old text is freed, so prmTextP may point into the current text, and a
    // failed allocation leaves the object unchanged.
    char* copyP = CopyText(prmTextP);
    delete[] itsTextP;
    itsTextP = copyP;
    itsMsgId = -1;
}

const char* MessageText::Format(std::int32_t prmMsgId, const char* prmArgKindsP, va_list prmArgs)
{
    char buffer[MSGFORMATBUFLEN];
    MessageLib* libP = GetDefaultMessageLib();
    if (libP == nullptr)
    {
        std::strcpy(buffer, "Unable to open the message file");
    }
    else
    {
        WQString text;
        libP->GetMessageV(text, prmMsgId, prmArgKindsP, prmArgs);
        const char* sourceP = text.c_str()[0] != '\0' ? text.c_str() : MSG_NOT_FOUND_TEXT;
        std::strncpy(buffer, sourceP, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
    }
    const std::size_t length = std::strlen(buffer);
    // Only one full stop is removed: "Done." becomes "Done", while "Wait..." becomes "Wait..".
    if (length > 0 && buffer[length - 1] == '.')
    {
        buffer[length - 1] = '\0';
    }
    SetText(buffer);
    // Must follow SetText, which resets the number to -1.
    itsMsgId = prmMsgId;
    return itsTextP;
}

WQString CatalogueTextOf(std::int32_t prmMsgId, const char* prmArgKindsP, ...)
{
    if (!IsMessageLibInitialised())
    {
        // Said in words (and short enough to survive the report's cut): the caller has not set up
        // the default instance.
        (void)WQAssertionFailed("InitMessageLib was not called", __FILE__, __LINE__);
    }
    MessageText message;
    va_list args;
    va_start(args, prmArgKindsP);
    message.Format(prmMsgId, prmArgKindsP, args);
    va_end(args);
    return WQString(message.GetText());
}
