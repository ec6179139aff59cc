// The tool's options, read from among the connection arguments, its usage text and its version.
#include "tooloptions.h"

#include <cstring>

namespace
{
struct OptionName
{
    char shortName; // '\0' when the option has only its long name
    const char* longNameP;
    bool ToolOptions::*flagP;
};

const OptionName gblOptionNames[] = {
    {'h', "help", &ToolOptions::help},
    {'V', "version", &ToolOptions::version},
    {'n', "list", &ToolOptions::list},
    {'v', "verbose", &ToolOptions::verbose},
    {'\0', "strict", &ToolOptions::strict},
    {'\0', "validate", &ToolOptions::validate},
    {'k', "keep-going", &ToolOptions::keepGoing},
    {'W', "password-prompt", &ToolOptions::passwordPrompt},
    {'\0', "single-transaction", &ToolOptions::singleTransaction},
};

// The options that take a number of seconds, as --name=SECONDS or --name SECONDS.
struct SecondsOption
{
    const char* longNameP;
    int ToolOptions::*valueP;
};

const SecondsOption gblSecondsOptions[] = {
    {"lock-timeout", &ToolOptions::lockTimeoutSeconds},
    {"connect-timeout", &ToolOptions::connectTimeoutSeconds},
};

// The most seconds an option takes (the most that every product takes for a lock wait).
constexpr long TOOL_MOST_SECONDS = 1000000;

const SecondsOption* FindSecondsOption(const std::string& prmArgument)
{
    for (const SecondsOption& option : gblSecondsOptions)
    {
        const std::string name = std::string("--") + option.longNameP;
        if (prmArgument == name || prmArgument.rfind(name + "=", 0) == 0)
        {
            return &option;
        }
    }
    return nullptr;
}

// A number of seconds: digits only, at most TOOL_MOST_SECONDS.
bool ReadSeconds(const std::string& prmText, int& prmSeconds)
{
    if (prmText.empty() || prmText.size() > 7 || prmText.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    const long value = std::stol(prmText);
    if (value > TOOL_MOST_SECONDS)
    {
        return false;
    }
    prmSeconds = static_cast<int>(value);
    return true;
}

// Reads an option with seconds from the argument at prmIndex, or from the one after it (then
// prmIndex moves on); false when the value is missing or no number of seconds.
bool ReadSecondsOption(const SecondsOption& prmOption, const std::vector<std::string>& prmArguments,
                       std::size_t& prmIndex, ToolOptions& prmOptions)
{
    const std::string& argument = prmArguments[prmIndex];
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos)
    {
        return ReadSeconds(argument.substr(equals + 1), prmOptions.*prmOption.valueP);
    }
    if (prmIndex + 1 >= prmArguments.size())
    {
        return false;
    }
    ++prmIndex;
    return ReadSeconds(prmArguments[prmIndex], prmOptions.*prmOption.valueP);
}

const OptionName* FindLong(const std::string& prmName)
{
    for (const OptionName& option : gblOptionNames)
    {
        if (prmName == option.longNameP)
        {
            return &option;
        }
    }
    return nullptr;
}

const OptionName* FindShort(char prmName)
{
    for (const OptionName& option : gblOptionNames)
    {
        if (option.shortName != '\0' && option.shortName == prmName)
        {
            return &option;
        }
    }
    return nullptr;
}

// Sets the flags of one option argument; false when any part of it is no option.
bool ReadOption(const std::string& prmArgument, ToolOptions& prmOptions)
{
    if (prmArgument.size() > 2 && prmArgument[1] == '-')
    {
        const OptionName* optionP = FindLong(prmArgument.substr(2));
        if (optionP == nullptr)
        {
            return false;
        }
        prmOptions.*optionP->flagP = true;
        return true;
    }
    if (prmArgument.size() < 2)
    {
        return false;
    }
    // A group of short options is taken only when every letter is one.
    for (std::size_t i = 1; i < prmArgument.size(); ++i)
    {
        if (FindShort(prmArgument[i]) == nullptr)
        {
            return false;
        }
    }
    for (std::size_t i = 1; i < prmArgument.size(); ++i)
    {
        prmOptions.*FindShort(prmArgument[i])->flagP = true;
    }
    return true;
}
} // namespace

bool ParseToolOptions(const std::vector<std::string>& prmArguments, ToolOptions& prmOptions,
                      std::string& prmRefused)
{
    prmOptions = ToolOptions();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < prmArguments.size(); ++i)
    {
        const std::string& argument = prmArguments[i];
        if (i == 0 || optionsEnded || argument.empty() || argument[0] != '-')
        {
            prmOptions.connectionArguments.push_back(argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (const SecondsOption* secondsP = FindSecondsOption(argument))
        {
            const std::size_t at = i;
            if (!ReadSecondsOption(*secondsP, prmArguments, i, prmOptions))
            {
                // The refused value, also when it came as the next argument.
                prmRefused = argument.find('=') != std::string::npos || i == at
                                 ? argument
                                 : argument + "=" + prmArguments[i];
                return false;
            }
            continue;
        }
        if (!ReadOption(argument, prmOptions))
        {
            prmRefused = argument;
            return false;
        }
    }
    return true;
}

std::string RefusedOptionText(const std::string& prmRefused)
{
    const char* const tryHelp = ". Try 'enableconstraints --help'";
    if (const SecondsOption* secondsP = FindSecondsOption(prmRefused))
    {
        return std::string("--") + secondsP->longNameP + " takes a number of seconds from 0 to " +
               std::to_string(TOOL_MOST_SECONDS) + ", not '" +
               (prmRefused.find('=') != std::string::npos ? prmRefused.substr(prmRefused.find('=') + 1)
                                                          : "") +
               "'" + tryHelp;
    }
    return "unknown option " + prmRefused + tryHelp;
}

const char* ToolVersion()
{
    return WQ_TOOL_VERSION;
}

void WriteUsage(std::ostream& prmOut)
{
    prmOut << "Usage: enableconstraints [OPTION]... user:NAME [psw:PASSWORD] dsn:SOURCE [db:DATABASE] "
              "[dbtype:TYPE]\n"
              "Re-enables every disabled integrity constraint of the connected schema.\n"
              "\n"
              "Connection arguments (keys in any case; a value runs to the end of its argument and is\n"
              "read in lower case, except a password):\n"
              "  user:NAME       the user name (also NAME/PASSWORD@HOST on Oracle)\n"
              "  psw:PASSWORD    the password; without it ENABLECONSTRAINTS_PASSWORD, else the user name\n"
              "  dsn:SOURCE      the ODBC data source name, or the Oracle host string\n"
              "  db:DATABASE     the database (may be left out)\n"
              "  dbtype:TYPE     oracle (the default): the Oracle call interface, for Oracle;\n"
              "                  sqlserver, informix, postgresql or postgres: ODBC, for Microsoft SQL\n"
              "                  Server, Informix and PostgreSQL (the product is learnt from the driver)\n"
              "\n"
              "Options:\n"
              "  -h, --help             show this text and exit\n"
              "  -V, --version          show the version and exit\n"
              "  -n, --list             connect, read the catalogue and print each statement the run\n"
              "                         would send, tab-separated: planned, table, constraint,\n"
              "                         statement; change nothing\n"
              "  -v, --verbose          as each statement ends, one tab-separated line: enabled,\n"
              "                         failed (with the product's code and text) or skipped (with\n"
              "                         why), its table, constraint and statement; then a line\n"
              "                         disabled, table, constraint for each constraint that the\n"
              "                         catalogue, read again after the commit, shows still disabled;\n"
              "                         then a totals line (with disabled=N when any is)\n"
              "  -k, --keep-going       Oracle: after a constraint that cannot be enabled, try the\n"
              "                         next ones too (without it the run stops there, and the lines\n"
              "                         show those it did not reach as skipped: not tried). The other\n"
              "                         products always go on\n"
              "      --strict           exit with status 4 when a constraint stays disabled or the\n"
              "                         operation raised a database error\n"
              "      --validate         SQL Server: enable WITH CHECK, so that the rows are checked and\n"
              "                         the constraints become trusted (a violation fails that table's\n"
              "                         statement). PostgreSQL: the server validates again each foreign\n"
              "                         key whose triggers are enabled again; a violation fails it and\n"
              "                         leaves it as it was. Oracle and Informix check the rows whenever\n"
              "                         they enable a constraint, with or without this option\n"
              "  -W, --password-prompt  read the password from the terminal, without echo\n"
              "      --lock-timeout=SECONDS\n"
              "                         how long a statement waits for a lock that another session\n"
              "                         holds before it fails (0: not at all); the run goes on with\n"
              "                         the next. Without it: 2 seconds on SQL Server and PostgreSQL,\n"
              "                         no wait on Informix and Oracle\n"
              "      --single-transaction\n"
              "                         commit once at the end instead of after each constraint (each\n"
              "                         table on SQL Server): every table stays locked until then\n"
              "      --connect-timeout=SECONDS\n"
              "                         how long connecting waits for the server (default 30; 0: no\n"
              "                         limit of the tool's own)\n"

              "  --                     every later argument is a connection argument\n"
              "\n"
              "Environment:\n"
              "  ENABLECONSTRAINTS_PASSWORD  the password when no psw: is given\n"
              "  MSGLIBINI                   the message configuration (else MsgFile.ini in the current\n"
              "                              directory, beside the executable, or in the installed data\n"
              "                              directory)\n"
              "  QUILLDBG, SCHEDULERLOGFILES trace failed statements to QuillDBG.txt in that directory\n"
              "\n"
              "Exit status:\n"
              "  0    the operation ran, whatever its outcome (see --strict)\n"
              "  1    connecting failed, the password could not be read, or the message\n"
              "       configuration is missing or wrong\n"
              "  2    an error of another kind ended the run\n"
              "  3    committing the run's work failed, or the connection was lost before the\n"
              "       commit: nothing of the transaction was kept\n"
              "  4    with --strict: a constraint stayed disabled or the operation failed\n"
              "  64   an unknown option; nothing was done\n"
              "  130  interrupted by SIGINT, 143 by SIGTERM: the statement in progress was cancelled\n"
              "       and what had succeeded was kept\n"
              "\n"
              "Examples:\n"
              "  enableconstraints user:scott dsn:prod -W                       Oracle\n"
              "  enableconstraints user:sa dsn:mssql_prod db:sales dbtype:sqlserver --list\n"
              "  enableconstraints user:informix dsn:ifx_prod db:stores dbtype:informix -v\n"
              "  enableconstraints user:dba dsn:pg_prod db:sales dbtype:postgresql -W --validate\n";
}
