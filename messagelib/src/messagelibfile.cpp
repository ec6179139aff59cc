// Message files: the big-endian record format, the index from number to record, lookups and the
// writer that produces the records the reader reads.
#include "messagelib.h"

#include "wqcoredebug.h"
#include "wqplatform.h"

#include <cstdio>
#include <cstring>
#include <limits>

const char* const MSG_NOT_FOUND_TEXT = "This message cannot be found, please update your message files";

namespace
{

void PutBigEndian32(char* prmBytesP, std::uint32_t prmValue)
{
    prmBytesP[0] = static_cast<char>((prmValue >> 24) & 0xFFu);
    prmBytesP[1] = static_cast<char>((prmValue >> 16) & 0xFFu);
    prmBytesP[2] = static_cast<char>((prmValue >> 8) & 0xFFu);
    prmBytesP[3] = static_cast<char>(prmValue & 0xFFu);
}

std::uint32_t GetBigEndian32(const char* prmBytesP)
{
    const unsigned char* bytesP = reinterpret_cast<const unsigned char*>(prmBytesP);
    return (std::uint32_t(bytesP[0]) << 24) | (std::uint32_t(bytesP[1]) << 16) |
           (std::uint32_t(bytesP[2]) << 8) | std::uint32_t(bytesP[3]);
}

// Reads exactly four bytes; false (and the stream at its end) when fewer arrive.
bool ReadWord(std::fstream& prmStream, char* prmBytesP)
{
    prmStream.read(prmBytesP, 4);
    return prmStream.gcount() == 4;
}

} // namespace

std::fstream& operator>>(std::fstream& s, MsgStruct& prmMsg)
{
    WQASSERT(s.rdbuf()->is_open());
    WQASSERT(s.good());
    prmMsg.MsgText = "";
    if (!s.good())
    {
        return s;
    }

    const std::streamoff start = s.tellg();
    if (start < 0 || start > std::numeric_limits<std::int32_t>::max())
    {
        // No position a record could be found at again: end the read as at the end of the file.
        s.setstate(std::ios::eofbit | std::ios::failbit);
        return s;
    }
    prmMsg.MsgPos = static_cast<std::int32_t>(start);

    char word[4];
    if (!ReadWord(s, word))
    {
        return s;
    }
    prmMsg.MsgId = static_cast<std::int32_t>(GetBigEndian32(word));
    if (!ReadWord(s, word))
    {
        return s;
    }
    const std::int32_t MsgLen = static_cast<std::int32_t>(GetBigEndian32(word));

    if (MsgLen < 0)
    {
        // A negative length leaves no way to find the next record: report it and treat the rest
        // of the file as cut off.
        WQASSERT(MsgLen >= 0);
        s.setstate(std::ios::eofbit | std::ios::failbit);
        return s;
    }
    if (MsgLen >= MSGRETURNBUFLEN)
    {
        WQStringStream text;
        text << "Message #" << prmMsg.MsgId << " is larger than MessageLib's read buffer..." << WQEnds;
        WQMessageBox(text.str().c_str(), "MessageLib Fatal Error", WQBoxButtons::Ok);
        WQASSERT(MsgLen < MSGRETURNBUFLEN);
        // Step over the text so that a scan goes on with the next record; the text stays "".
        s.ignore(MsgLen);
        return s;
    }

    char buffer[MSGRETURNBUFLEN];
    s.read(buffer, MsgLen);
    if (s.gcount() != MsgLen)
    {
        return s;
    }
    buffer[MsgLen] = '\0';
    prmMsg.MsgText = buffer;
    return s;
}

std::fstream& operator<<(std::fstream& s, const MsgStruct& prmMsg)
{
    char header[8];
    PutBigEndian32(header, static_cast<std::uint32_t>(prmMsg.MsgId));
    PutBigEndian32(header + 4, static_cast<std::uint32_t>(prmMsg.MsgText.Length()));
    s.write(header, sizeof header);
    s.write(prmMsg.MsgText.data(), static_cast<std::streamsize>(prmMsg.MsgText.Length()));
    return s;
}

bool MessageLib::OpenMessageFile(int prmMode)
{
    if (prmMode != MSGFILE_READ && prmMode != MSGFILE_CREATE && prmMode != MSGFILE_APPEND)
    {
        return false;
    }
    WQASSERT(MessageFileName != "");
    if (MessageFileName.empty())
    {
        MessageLibFatal("Invalid (empty) message file name");
    }
    // A stream that is already open cannot be opened again; the caller closes it first.
    WQASSERT(MessageStream.rdbuf()->is_open() == false);
    if (MessageStream.is_open())
    {
        return false;
    }

    MessageStream.clear();
    switch (prmMode)
    {
    case MSGFILE_READ:
        MessageStream.open(MessageFileName.c_str(), std::ios::in | std::ios::binary);
        break;
    case MSGFILE_CREATE:
        (void)WQCreateFile(MessageFileName.c_str(), 0644);
        MessageStream.open(MessageFileName.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
        break;
    default:
        (void)WQCreateFile(MessageFileName.c_str(), 0644);
        MessageStream.open(MessageFileName.c_str(), std::ios::out | std::ios::binary | std::ios::app);
        break;
    }
    if (!MessageStream.is_open())
    {
        MessageLibFatal(WQString("Can't open message file: ") + MessageFileName);
    }

    switch (prmMode)
    {
    case MSGFILE_READ:
        delete IndexP;
        IndexP = new MsgIndex;
        BuildIndex();
        break;
    case MSGFILE_CREATE:
    {
        writing_ = true;
        WQASSERT(MessageFileToCreateVersion != INVALIDFILEVERSION);
        char version[4];
        PutBigEndian32(version, MessageFileToCreateVersion);
        MessageStream.write(version, sizeof version);
        break;
    }
    default:
        writing_ = true;
        break;
    }
    return IsOpen();
}

bool MessageLib::CloseMessageFile()
{
    WQASSERT(MessageStream.rdbuf()->is_open() != false);
    MessageStream.close();
    MessageStream.clear();
    delete IndexP; // present only while the file was open for reading
    IndexP = nullptr;
    fileDamage_ = "";
    writing_ = false;
    MessageFileToCreateVersion = INVALIDFILEVERSION;
    SetMessageFileName("");
    languageCode = "";
    return !MessageStream.is_open();
}

bool MessageLib::IsOpen() const
{
    return MessageStream.is_open();
}

bool MessageLib::IsWriting() const
{
    return writing_;
}

std::uint32_t MessageLib::ReadVersion()
{
    WQASSERT(MessageStream.rdbuf()->is_open() != false);
    WQASSERT(IsWriting() == false);
    if (!MessageStream.is_open())
    {
        MessageLibFatal("Can't read message file version: file is not open");
    }
    MessageStream.clear();
    MessageStream.seekg(0, std::ios::beg);
    char bytes[4] = {0, 0, 0, 0};
    const bool whole = ReadWord(MessageStream, bytes);
    const std::uint32_t Version = GetBigEndian32(bytes);
    WQASSERT(Version != INVALIDFILEVERSION);
    if (!whole)
    {
        MessageLibFatal("Can't read message file version");
    }
    return Version;
}

void MessageLib::SetVersionToCreate(std::uint32_t prmVersion)
{
    WQASSERT(MessageStream.rdbuf()->is_open() == false);
    WQASSERT(MessageFileToCreateVersion == INVALIDFILEVERSION);
    MessageFileToCreateVersion = prmVersion;
}

void MessageLib::BuildIndex()
{
    WQASSERT(MessageStream.rdbuf()->is_open() != false);
    WQASSERT(IsWriting() == false);
    if (!MessageStream.is_open() || IsWriting())
    {
        return;
    }
    if (IndexP == nullptr)
    {
        IndexP = new MsgIndex;
    }
    // The file's size and version tell a damaged file from a sound one.
    MessageStream.clear();
    MessageStream.seekg(0, std::ios::end);
    const std::streamoff size = MessageStream.tellg();
    MessageStream.seekg(0, std::ios::beg);
    char version[4] = {0, 0, 0, 0};
    const bool wholeVersion = ReadWord(MessageStream, version);
    fileDamage_ = "";
    if (size == 0)
    {
        fileDamage_ = "it is empty";
    }
    else if (!wholeVersion)
    {
        fileDamage_ = "it ends inside its version";
    }
    else if (GetBigEndian32(version) == INVALIDFILEVERSION)
    {
        fileDamage_ = "its version is the invalid one";
    }
    MessageStream.clear();
    MessageStream.seekg(4, std::ios::beg);
    while (!MessageStream.eof())
    {
        WQASSERT(MessageStream.good());
        if (!MessageStream.good())
        {
            break;
        }
        const std::streamoff start = MessageStream.tellg();
        MsgStruct MsgStruct;
        MessageStream >> MsgStruct;
        if (!MessageStream.good())
        {
            // The end of the file, or a record cut short (or with a negative length).
            if (fileDamage_.empty() && start >= 0 && start < size)
            {
                WQStringStream text;
                text << "the record at byte " << static_cast<long long>(start)
                     << " runs past the end of the file (" << static_cast<long long>(size) << " bytes)"
                     << WQEnds;
                fileDamage_ = text.str();
            }
            break;
        }
        // insert() keeps an existing entry: the first record of a number wins.
        IndexP->insert(MsgIndex::value_type(MsgStruct.MsgId, MsgStruct.MsgPos));
    }
    if (fileDamage_.empty() && IndexP->empty())
    {
        fileDamage_ = "it holds no message";
    }
}

void MessageLib::GetMessageText(WQString& prmOut, std::int32_t prmMsgId)
{
    WQASSERT(MessageStream.rdbuf()->is_open() != false);
    WQASSERT(IsWriting() == false);
    WQASSERT(IndexP != NULL);
    prmOut = "";
    if (!MessageStream.is_open() || IsWriting() || IndexP == nullptr)
    {
        return;
    }
    MessageStream.clear();
    const MsgIndex::const_iterator itr = IndexP->find(prmMsgId);
    if (itr != IndexP->end())
    {
        MessageStream.seekg((*itr).second, std::ios::beg);
        MsgStruct MsgStruct;
        MessageStream >> MsgStruct;
        WQASSERT(((*itr).first) == MsgStruct.MsgId);
        prmOut = MsgStruct.MsgText;
        return;
    }
    if (fatalOnMissingMessage)
    {
        WQStringStream text;
        text << "Can't read message text (message id: " << prmMsgId << ") from message file" << WQEnds;
        MessageLibFatal(text.str());
    }
}

namespace
{
// The argument kinds that a format's directives take, in order, are read one by one from this list:
// a directive fits when the next kind is there and is its own.
class ArgumentKinds
{
public:
    explicit ArgumentKinds(const char* prmKindsP) : kindP_(prmKindsP != nullptr ? prmKindsP : "") {}

    bool Take(char prmKind)
    {
        if (*kindP_ != prmKind)
        {
            return false;
        }
        ++kindP_;
        return true;
    }

private:
    const char* kindP_;
};

bool IsDigit(char prmChar)
{
    return prmChar >= '0' && prmChar <= '9';
}

// A directive's length modifier: none, hh, h, l or ll (the others are refused by the kind).
enum class Length
{
    None,
    Short,
    Long,
    LongLong
};

// Steps over a directive's width and precision: digits, or '*' taking an int. Digits followed by
// '$' number an argument, which is refused. Answers false when the directive does not fit.
bool SkipWidthAndPrecision(const char*& prmP, ArgumentKinds& prmKinds)
{
    for (int part = 0; part < 2; ++part)
    {
        if (part == 1)
        {
            if (*prmP != '.')
            {
                break;
            }
            ++prmP;
        }
        if (*prmP == '*')
        {
            if (!prmKinds.Take('i'))
            {
                return false;
            }
            ++prmP;
            if (IsDigit(*prmP))
            {
                return false;
            }
        }
        else
        {
            while (IsDigit(*prmP))
            {
                ++prmP;
            }
            if (*prmP == '$')
            {
                return false;
            }
        }
    }
    return true;
}

Length ReadLength(const char*& prmP)
{
    if (*prmP == 'h')
    {
        prmP += prmP[1] == 'h' ? 2 : 1;
        return Length::Short;
    }
    if (*prmP == 'l')
    {
        const Length length = prmP[1] == 'l' ? Length::LongLong : Length::Long;
        prmP += prmP[1] == 'l' ? 2 : 1;
        return length;
    }
    return Length::None;
}

// The kind of argument a conversion with this length takes: 'i', 'l', 'L', 'f', 's' or 'p'; '\0'
// for a conversion that is refused: "%n" (a write through an argument), the end of the text, an
// unknown conversion or a length it cannot have.
char ConversionKind(char prmConversion, Length prmLength)
{
    switch (prmConversion)
    {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return prmLength == Length::Long ? 'l' : prmLength == Length::LongLong ? 'L' : 'i';
    case 'c':
        return prmLength == Length::None ? 'i' : '\0';
    case 's':
    case 'p':
        return prmLength == Length::None ? prmConversion : '\0';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return prmLength == Length::None || prmLength == Length::Long ? 'f' : '\0';
    default:
        return '\0';
    }
}
} // namespace

bool MessageFormatFits(const char* prmFormatP, const char* prmArgKindsP)
{
    if (prmFormatP == nullptr)
    {
        return false;
    }
    // Each directive takes the next argument, which must be there and of its kind.
    ArgumentKinds kinds(prmArgKindsP);
    for (const char* p = prmFormatP; *p != '\0'; ++p)
    {
        if (*p != '%')
        {
            continue;
        }
        ++p;
        if (*p == '%')
        {
            continue;
        }
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr)
        {
            ++p;
        }
        if (!SkipWidthAndPrecision(p, kinds))
        {
            return false;
        }
        const Length length = ReadLength(p);
        const char kind = ConversionKind(*p, length);
        if (kind == '\0' || !kinds.Take(kind))
        {
            return false;
        }
    }
    return true;
}

void MessageLib::GetMessageOf(WQString& prmOut, std::int32_t prmMsgId, const char* prmArgKindsP, ...)
{
    va_list args;
    va_start(args, prmArgKindsP);
    GetMessageV(prmOut, prmMsgId, prmArgKindsP, args);
    va_end(args);
}

void MessageLib::GetMessageV(WQString& prmOut, std::int32_t prmMsgId, const char* prmArgKindsP,
                             va_list prmArgs)
{
    WQString raw;
    GetMessageText(raw, prmMsgId);
    if (raw.c_str()[0] == '\0')
    {
        prmOut = MSG_NOT_FOUND_TEXT;
        return;
    }
    if (!MessageFormatFits(raw.c_str(), prmArgKindsP))
    {
        // The file's text would read or write outside the arguments: it is not used.
        WQStringStream note;
        note << "Message #" << prmMsgId << " does not fit its arguments; the fallback text is used\n"
             << WQEnds;
        WQDebugOutput(note.str().c_str());
        prmOut = MSG_NOT_FOUND_TEXT;
        return;
    }
    char buffer[MSGFORMATBUFLEN];
    buffer[0] = '\0';
    (void)std::vsnprintf(buffer, sizeof buffer, raw.c_str(), prmArgs);
    buffer[sizeof buffer - 1] = '\0';
    prmOut = buffer;
}

bool MessageLib::WriteMessage(std::int32_t prmMsgId, const WQString& prmText)
{
    WQASSERT(MessageStream.rdbuf()->is_open() != false);
    WQASSERT(IsWriting() == true);
    if (!MessageStream.is_open() || !IsWriting())
    {
        MessageLibFatal("Can't write message to file");
    }
    const std::size_t MsgLen = prmText.Length();
    WQASSERT(MsgLen < MSGRETURNBUFLEN);
    if (MsgLen >= static_cast<std::size_t>(MSGRETURNBUFLEN))
    {
        return false;
    }
    MsgStruct record;
    record.MsgId = prmMsgId;
    record.MsgText = prmText;
    MessageStream << record;
    return MessageStream.good();
}

void MessageLib::SetMessageFileName(const WQString& prmFileName)
{
    WQASSERT(MessageStream.rdbuf()->is_open() == false);
    MessageFileName = prmFileName;
}

WQString MessageLib::GetMessageFileName() const
{
    return MessageFileName;
}
