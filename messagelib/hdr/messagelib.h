// The message library: numbered, language-specific texts read from message files that a
// configuration file names per language, and the process-wide default instance.
#pragma once

#include "wqcorestring.h"

#include <cstdarg>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>

class WQIniFile;

// A file version that is never valid: the value with all bits set.
constexpr std::uint32_t INVALIDFILEVERSION = 0xFFFFFFFFu;

// Size of the record reader's buffer: a message text must be shorter than this.
constexpr std::int32_t MSGRETURNBUFLEN = 2048;

// Size of the buffer a message is formatted into (the result is cut to one less).
constexpr std::size_t MSGFORMATBUFLEN = 3000;

// Modes of OpenMessageFile.
enum MessageFileMode
{
    MSGFILE_READ = 0,
    MSGFILE_CREATE = 1,
    MSGFILE_APPEND = 2
};

// Text returned for a number that the message file does not hold.
extern const char* const MSG_NOT_FOUND_TEXT;

// Message texts are printf formats read from files, so they are checked before use against the
// arguments a caller really passes, described by one letter each: 's' a text, 'i' an int (or a
// smaller integer), 'l' a long, 'L' a long long, 'f' a double, 'p' a pointer. A text fits when its
// directives take, in order, arguments of exactly those kinds and no more than given; "%n",
// numbered arguments ("%1$s") and unknown directives never fit.
bool MessageFormatFits(const char* prmFormatP, const char* prmArgKindsP);

namespace wqmsgarg
{
template <class T> struct Unsupported : std::false_type
{
};

// The kind letter of an argument type.
template <class T> constexpr char KindOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*> ||
                  std::is_base_of_v<std::string, U>)
    {
        return 's';
    }
    else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>)
    {
        return 'f';
    }
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= sizeof(int))
    {
        return 'i';
    }
    else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, unsigned long>)
    {
        return 'l';
    }
    else if constexpr (std::is_same_v<U, long long> || std::is_same_v<U, unsigned long long>)
    {
        return 'L';
    }
    else if constexpr (std::is_pointer_v<U>)
    {
        return 'p';
    }
    else
    {
        static_assert(Unsupported<U>::value, "no message argument of this type");
    }
}

// The argument as it crosses "...": texts as C texts (null as ""), small integers as int.
template <class T> auto Pass(const T& prmValue)
{
    using U = std::decay_t<T>;
    if constexpr (std::is_array_v<T>)
    {
        return static_cast<std::decay_t<const T>>(prmValue);
    }
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
    {
        return static_cast<const char*>(prmValue != nullptr ? prmValue : "");
    }
    else if constexpr (std::is_base_of_v<std::string, U>)
    {
        return prmValue.c_str();
    }
    else if constexpr (std::is_integral_v<U> && sizeof(U) < sizeof(int))
    {
        return static_cast<int>(prmValue);
    }
    else if constexpr (std::is_same_v<U, float>)
    {
        return static_cast<double>(prmValue);
    }
    else if constexpr (std::is_pointer_v<U>)
    {
        return static_cast<const void*>(prmValue);
    }
    else
    {
        return prmValue;
    }
}
} // namespace wqmsgarg

// One message record of a message file, in memory.
struct MsgStruct
{
    std::int32_t MsgId = 0;
    std::int32_t MsgPos = 0; // file position at which the record starts
    WQString MsgText;
};

// Record reading and writing on the binary message file: number and length as 4 big-endian
// bytes each, then the text's bytes without a terminating zero.
std::fstream& operator>>(std::fstream& s, MsgStruct& prmMsg);
std::fstream& operator<<(std::fstream& s, const MsgStruct& prmMsg);

class MessageLib
{
public:
    // Configuration from the file named by MSGLIBINI, or "MsgFile.ini" in the current directory.
    MessageLib();
    // Configuration from the given file.
    explicit MessageLib(const char* prmIniFilePathP);
    ~MessageLib();

    MessageLib(const MessageLib&) = delete;
    MessageLib& operator=(const MessageLib&) = delete;

    // Language selection through the configuration file.
    bool SetLanguage(const WQString& prmCode);
    WQString GetLanguage() const;
    WQString GetFontName(const WQString& prmCode);
    bool IsLanguageAvailable(const WQString& prmCode);
    // The message file the configuration names for a language ("" when none): a relative path is
    // taken from the configuration file's directory.
    WQString GetLanguageFile(const WQString& prmCode);

    // The message file.
    bool OpenMessageFile(int prmMode);
    bool CloseMessageFile();
    bool IsOpen() const;
    bool IsWriting() const;
    std::uint32_t ReadVersion();
    void SetVersionToCreate(std::uint32_t prmVersion);
    void BuildIndex();
    // Why the file open for reading cannot be a whole catalogue: it is empty or shorter than its
    // version, its version is the invalid one, a record runs past the end of the file, or it holds
    // no message. "" for a sound file. The index still holds every whole record before the damage.
    const WQString& GetFileDamage() const { return fileDamage_; }

    // Lookups: the raw text ("" when absent), and the text formatted with printf rules. A text
    // that does not fit the arguments (MessageFormatFits) is not formatted: the fallback text
    // MSG_NOT_FOUND_TEXT stands for it.
    void GetMessageText(WQString& prmOut, std::int32_t prmMsgId);
    template <class... A> void GetMessage(WQString& prmOut, std::int32_t prmMsgId, const A&... prmArgs)
    {
        static const char kinds[] = {wqmsgarg::KindOf<A>()..., '\0'};
        GetMessageOf(prmOut, prmMsgId, kinds, wqmsgarg::Pass(prmArgs)...);
    }
    void GetMessageOf(WQString& prmOut, std::int32_t prmMsgId, const char* prmArgKindsP, ...);
    void GetMessageV(WQString& prmOut, std::int32_t prmMsgId, const char* prmArgKindsP, va_list prmArgs);

    // Appends one record to a file opened for creating or appending. A text of MSGRETURNBUFLEN
    // bytes or more could never be read back and is refused.
    bool WriteMessage(std::int32_t prmMsgId, const WQString& prmText);

    // Names the message file directly (for the message compiler, which creates the files that
    // the configuration names); the file must be closed.
    void SetMessageFileName(const WQString& prmFileName);
    WQString GetMessageFileName() const;
    WQString GetIniFilePath() const;

private:
    typedef std::map<std::int32_t, std::int32_t> MsgIndex;

    void InitIniFile();

    WQString MessageFileName;
    WQString languageCode;
    MsgIndex* IndexP;
    std::fstream MessageStream;
    std::uint32_t MessageFileToCreateVersion;
    bool writing_;
    WQIniFile* iniFileP_;
    bool fatalOnMissingMessage;
    WQString iniFilePath;
    WQString fileDamage_;
};

// The process-wide default instance.
bool InitMessageLib(const WQString& prmLanguage, const WQString& iniFilePath);
void ReleaseMessageLib();
MessageLib* GetDefaultMessageLib();
bool IsMessageLibInitialised();

// Shows the text followed by ": stopping program execution" and ends the process with code 1.
[[noreturn]] void MessageLibFatal(const char* prmTextP);
[[noreturn]] void MessageLibFatal(const WQString& prmText);

// One message fetched from the default instance, as the SQL library uses it.
class MessageText
{
public:
    MessageText();
    MessageText(const MessageText& prmOther);
    MessageText& operator=(const MessageText& prmOther);
    virtual ~MessageText();

    virtual const char* GetText() const;

    // Copies a zero-terminated text (null clears it); the number becomes -1.
    void SetText(const char* prmTextP);
    std::int32_t GetMsgId() const { return itsMsgId; }

    // Fetches and formats message prmMsgId with arguments of the given kinds (MessageFormatFits),
    // drops one trailing period, keeps and returns it.
    const char* Format(std::int32_t prmMsgId, const char* prmArgKindsP, va_list prmArgs);

private:
    char* itsTextP;
    std::int32_t itsMsgId;
};

// The formatted catalogue text of a message number; the default instance must exist.
WQString CatalogueTextOf(std::int32_t prmMsgId, const char* prmArgKindsP, ...);
template <class... A> WQString CatalogueText(std::int32_t prmMsgId, const A&... prmArgs)
{
    static const char kinds[] = {wqmsgarg::KindOf<A>()..., '\0'};
    return CatalogueTextOf(prmMsgId, kinds, wqmsgarg::Pass(prmArgs)...);
}
