// Configuration of the message library, language selection and the default instance.
#include "messagelib.h"

#include "wqcoredebug.h"
#include "wqinifile.h"
#include "wqplatform.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Picks the ini file of a message library, uses it to turn a language code into a message file or
// a font name, and keeps the process-wide default instance. A constructor settles iniFilePath
// before InitIniFile opens it; SetLanguage then looks up the message file, closes what is open and
// opens the new file for reading. An instance other than the default also brings the default to
// its language through InitMessageLib. Unusable configuration ends in MessageLibFatal, and the
// code after such calls relies on it not returning.
const char* const INI_DEFAULT_NAME = "MsgFile.ini";
const char* const LANGUAGE_FILES_SECTION = "Language Files";
const char* const LANGUAGE_FONTS_SECTION = "Language Fonts";

// The current directory as the fatal texts show it: at most 255 characters.
WQString CurrentDirectory()
{
    std::string dir;
    std::size_t size = 256;
    // The buffer doubles from 256 while getcwd reports ERANGE. The last size tried is 131072,
    // because 65536 still passes the size test and is doubled once more. Other errors give an
    // empty text.
    for (;;)
    {
        dir.assign(size, '\0');
        if (::getcwd(&dir[0], dir.size()) != nullptr)
        {
            dir.resize(dir.find('\0'));
            break;
        }
        if (errno != ERANGE || size > 65536)
        {
            dir.clear();
            break;
        }
        size *= 2;
    }
    if (dir.size() > 255)
    {
        dir.resize(255);
    }
    return WQString(dir.c_str());
}

bool PathExists(const char* prmPathP)
{
    struct stat info;
    return prmPathP != nullptr && ::stat(prmPathP, &info) == 0;
}

// The directory of the running executable ("" when the system does not say).
std::string ExecutableDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
    // readlink adds no terminating zero and cuts a long path without an error, so a result that
    // fills all 4096 bytes may be incomplete and counts as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
    {
        return std::string();
    }
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

// Without MSGLIBINI: "MsgFile.ini" in the current directory, else beside the executable, else in
// the data directory of the installation the executable belongs to; "" when none exists.
WQString FindDefaultConfiguration()
{
    if (PathExists(INI_DEFAULT_NAME))
    {
        return WQString(INI_DEFAULT_NAME);
    }
    const std::string directory = ExecutableDirectory();
    if (directory.empty())
    {
        return WQString();
    }
    for (const std::string& candidate :
         {directory + "/" + INI_DEFAULT_NAME, directory + "/" WQ_MSGLIB_DATA_FROM_BIN "/" + INI_DEFAULT_NAME})
    {
        if (PathExists(candidate.c_str()))
        {
            return WQString(candidate.c_str());
        }
    }
    return WQString();
}

// A message file named by a relative path lies relative to the directory of the configuration file
// that names it, so that a configuration and its catalogue may be moved together; an absolute path
// is kept as it is.
WQString MessageFileOf(const WQString& prmFile, const WQString& prmIniFilePath)
{
    const std::size_t slash = prmIniFilePath.rfind('/');
    if (prmFile.empty() || prmFile[0] == '/' || slash == std::string::npos)
    {
        return prmFile;
    }
    return WQString(prmIniFilePath.substr(0, slash + 1).c_str()) + prmFile;
}

} // namespace

MessageLib* gblMsgLibDefaultInstanceP = nullptr;

void MessageLibFatal(const char* prmTextP)
{
    WQString text(prmTextP != nullptr ? prmTextP : "");
    text += ": stopping program execution";
    WQMessageBox(text.c_str(), "Message Library Fatal Error", WQBoxButtons::Ok);
    std::exit(1);
}

void MessageLibFatal(const WQString& prmText)
{
    // c_str(): texts composed in a WQStringStream end with a zero byte of their own.
    MessageLibFatal(prmText.c_str());
}

MessageLib::MessageLib()
    : IndexP(nullptr), MessageFileToCreateVersion(INVALIDFILEVERSION), writing_(false), iniFileP_(nullptr),
      fatalOnMissingMessage(false)
{
    // A set MSGLIBINI is binding: when its path does not exist, which includes an empty value, the
    // process ends instead of falling back on the search.
    const char* envP = std::getenv("MSGLIBINI");
    if (envP != nullptr)
    {
        if (!PathExists(envP))
        {
            MessageLibFatal(WQString("Environment variable for message lib is invalid: ") + envP);
        }
        iniFilePath = envP;
    }
    else
    {
        iniFilePath = FindDefaultConfiguration();
        if (iniFilePath.empty())
        {
            MessageLibFatal(WQString("MsgFile.ini for message lib is not found in:") + CurrentDirectory());
        }
    }
    InitIniFile();
}

MessageLib::MessageLib(const char* prmIniFilePathP)
    : IndexP(nullptr), MessageFileToCreateVersion(INVALIDFILEVERSION), writing_(false), iniFileP_(nullptr),
      fatalOnMissingMessage(false)
{
    const WQString path(prmIniFilePathP != nullptr ? prmIniFilePathP : "");
    if (!PathExists(path.c_str()))
    {
        MessageLibFatal(path + " for message lib is not found in:" + CurrentDirectory());
    }
    iniFilePath = path;
    InitIniFile();
}

void MessageLib::InitIniFile()
{
    iniFileP_ = new WQIniFile(iniFilePath.c_str());
}

MessageLib::~MessageLib()
{
    if (IsOpen())
    {
        CloseMessageFile();
    }
    delete iniFileP_;
    delete IndexP;
    if (gblMsgLibDefaultInstanceP == this)
    {
        gblMsgLibDefaultInstanceP = nullptr;
    }
}

bool MessageLib::SetLanguage(const WQString& prmCode)
{
    if (prmCode.empty())
    {
        MessageLibFatal("Invalid (empty) language code");
    }
    const WQString file = GetLanguageFile(prmCode);
    if (file.empty())
    {
        WQStringStream text;
        text << "Can't get message file name associated to language code '" << prmCode << "'" << WQEnds;
        MessageLibFatal(text.str());
    }
    if (IsOpen())
    {
        CloseMessageFile();
    }
    SetMessageFileName(file);
    languageCode = prmCode;

    if (this != gblMsgLibDefaultInstanceP)
    {
        // A second instance makes sure the default one exists and speaks the same language.
        if (!InitMessageLib(prmCode, iniFilePath))
        {
            std::cout << "ERROR INITIALIZING DEFAULT MESSAGE LIB" << std::endl;
            WQASSERT(("Default assertion failed", 0));
        }
    }
    return OpenMessageFile(MSGFILE_READ);
}

WQString MessageLib::GetLanguage() const
{
    return languageCode;
}

WQString MessageLib::GetFontName(const WQString& prmCode)
{
    const WQString code = prmCode.empty() ? GetLanguage() : prmCode;
    if (code.empty())
    {
        MessageLibFatal("The current language code is NOT set");
    }
    const WQString font = iniFileP_->GetString(LANGUAGE_FONTS_SECTION, code, "");
    if (font.empty())
    {
        // The text has no closing apostrophe.
        MessageLibFatal(WQString("Can't get font name associated to language code '") + code);
    }
    return font;
}

bool MessageLib::IsLanguageAvailable(const WQString& prmCode)
{
    const WQString file = GetLanguageFile(prmCode);
    return !file.empty() && PathExists(file.c_str());
}

WQString MessageLib::GetLanguageFile(const WQString& prmCode)
{
    return MessageFileOf(iniFileP_->GetString(LANGUAGE_FILES_SECTION, prmCode, ""), iniFilePath);
}

WQString MessageLib::GetIniFilePath() const
{
    return iniFilePath;
}

// iniFilePath counts only when the default instance is created; an existing one keeps its ini file
// and just changes language. If "ENU" is already set, another call for "ENU" returns true without
// reopening the message file.
bool InitMessageLib(const WQString& prmLanguage, const WQString& iniFilePath)
{
    WQASSERT(prmLanguage.Length() == 3);
    if (gblMsgLibDefaultInstanceP != nullptr && gblMsgLibDefaultInstanceP->GetLanguage() == prmLanguage)
    {
        return true;
    }
    if (gblMsgLibDefaultInstanceP == nullptr)
    {
        gblMsgLibDefaultInstanceP =
            iniFilePath.empty() ? new MessageLib() : new MessageLib(iniFilePath.c_str());
    }
    return gblMsgLibDefaultInstanceP->SetLanguage(prmLanguage);
}

void ReleaseMessageLib()
{
    MessageLib* instanceP = gblMsgLibDefaultInstanceP;
    // Cleared before the delete, so IsMessageLibInitialised already answers false while the
    // destructor runs. Without an instance the delete gets a null pointer and does nothing.
    gblMsgLibDefaultInstanceP = nullptr;
    delete instanceP;
}

MessageLib* GetDefaultMessageLib()
{
    WQASSERT(gblMsgLibDefaultInstanceP != NULL);
    return gblMsgLibDefaultInstanceP;
}

bool IsMessageLibInitialised()
{
    return gblMsgLibDefaultInstanceP != nullptr;
}
