// The tool's options: arguments that begin with "-", anywhere among the connection arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ToolOptions
{
    bool help = false;              // -h, --help
    bool version = false;           // -V, --version
    bool list = false;              // -n, --list
    bool verbose = false;           // -v, --verbose
    bool strict = false;            // --strict
    bool validate = false;          // --validate
    bool keepGoing = false;         // -k, --keep-going
    bool passwordPrompt = false;    // -W, --password-prompt
    bool singleTransaction = false; // --single-transaction: one commit at the end of the run
    int lockTimeoutSeconds = -1;    // --lock-timeout=SECONDS; -1: each product's default
    int connectTimeoutSeconds = 30; // --connect-timeout=SECONDS; 0: no limit
    // The program name, then every argument that is no option, in order: what the connection reads.
    std::vector<std::string> connectionArguments;
};

// Reads the options out of the arguments (the program name first). Short options may be grouped
// ("-nv"); after "--" every argument is a connection argument. Answers false, with the argument in
// prmRefused, for an argument that begins with "-" and is no option.
bool ParseToolOptions(const std::vector<std::string>& prmArguments, ToolOptions& prmOptions,
                      std::string& prmRefused);

// The line that says why an argument that ParseToolOptions refused was refused (after the tool's
// name), pointing at --help.
std::string RefusedOptionText(const std::string& prmRefused);

// The usage text: every key, every option, the environment, the exit statuses and examples.
void WriteUsage(std::ostream& prmOut);

// The version of the build.
const char* ToolVersion();
