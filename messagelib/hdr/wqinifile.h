// Reader of the message library's configuration file: sections of "key = value" lines.
#pragma once

#include "wqcorestring.h"

#include <fstream>

class WQIniFile
{
public:
    // Opens the file for reading; a missing file is not created (IsOpen() is then false).
    explicit WQIniFile(const char* prmPathP);

    WQIniFile(const WQIniFile&) = delete;
    WQIniFile& operator=(const WQIniFile&) = delete;

    bool IsOpen() const;

    // The value of prmKey in section prmSection, or a copy of prmDefault when there is none.
    // Section names and keys match case-insensitively and up to the end of the shorter text.
    WQString GetString(const WQString& prmSection, const WQString& prmKey, const WQString& prmDefault);

    // Longest line examined; a longer line is cut there and the rest of it is skipped.
    static constexpr std::size_t MAXLINELEN = 254;

private:
    bool ReadLine(std::string& prmLine);
    bool Lookup(const WQString& prmSection, const WQString& prmKey, WQString& prmValue);

    std::ifstream itsStream;
};
