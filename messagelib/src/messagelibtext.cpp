// MessageText and CatalogueText: how the SQL library fetches catalogue texts by number.
#include "messagelib.h"

#include "wqcoredebug.h"

#include <cstring>

namespace
{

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
    char* copyP = CopyText(prmTextP);
    delete[] itsTextP;
    itsTextP = copyP;
    itsMsgId = -1;
}

const char* MessageText::Format(std::int32_t prmMsgId, va_list prmArgs)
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
        libP->GetMessageV(text, prmMsgId, prmArgs);
        const char* sourceP = text.c_str()[0] != '\0' ? text.c_str() : MSG_NOT_FOUND_TEXT;
        std::strncpy(buffer, sourceP, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
    }
    const std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '.')
    {
        buffer[length - 1] = '\0';
    }
    SetText(buffer);
    itsMsgId = prmMsgId;
    return itsTextP;
}

WQString CatalogueText(std::int32_t prmMsgId, ...)
{
    if (!IsMessageLibInitialised())
    {
        WQASSERT(("Default assertion failed", 0));
    }
    MessageText message;
    va_list args;
    va_start(args, prmMsgId);
    message.Format(prmMsgId, args);
    va_end(args);
    return WQString(message.GetText());
}
