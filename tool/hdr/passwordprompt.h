// Reading a password from the controlling terminal.
#pragma once

#include <string>

// Shows the prompt on the terminal and reads one line with echo switched off (and back on, also
// when a signal ends the read; that signal is then raised again for the handler the prompt found).
// False, with the reason, when there is no terminal, the read fails or a signal ended it.
bool ReadPasswordFromTerminal(const char* prmPromptP, std::string& prmPassword, std::string& prmReason);

// The password for -W: from the terminal as above when there is one, else one line of standard
// input (without its line end). False, with the reason, when neither gives a line.
bool ReadPassword(const char* prmPromptP, std::string& prmPassword, std::string& prmReason);
