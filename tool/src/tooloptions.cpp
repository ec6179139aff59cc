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
    {'W', "password-prompt", &ToolOptions::passwordPrompt},
};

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
        if (!ReadOption(argument, prmOptions))
        {
            prmRefused = argument;
            return false;
        }
    }
    return true;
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
              "  -v, --verbose          after the run, one tab-separated line per statement: enabled,\n"
              "                         failed (with the product's code and text) or skipped (with\n"
              "                         why), its table, constraint and statement; then a totals line\n"
              "      --strict           exit with status 4 when a constraint stays disabled or the\n"
              "                         operation raised a database error\n"
              "      --validate         SQL Server: enable WITH CHECK, so that the rows are checked and\n"
              "                         the constraints become trusted (a violation fails that table's\n"
              "                         statement). PostgreSQL: count the rows that violate each foreign\n"
              "                         key whose triggers are enabled again, and report it failed when\n"
              "                         there are any. Oracle and Informix check the rows whenever they\n"
              "                         enable a constraint, with or without this option\n"
              "  -W, --password-prompt  read the password from the terminal, without echo\n"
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
              "  3    committing the run's work failed\n"
              "  4    with --strict: a constraint stayed disabled or the operation failed\n"
              "  64   an unknown option; nothing was done\n"
              "  130  interrupted by SIGINT, 143 by SIGTERM: the run stopped after the statement in\n"
              "       progress and kept what had succeeded\n"
              "\n"
              "Examples:\n"
              "  enableconstraints user:scott dsn:prod -W                       Oracle\n"
              "  enableconstraints user:sa dsn:mssql_prod db:sales dbtype:sqlserver --list\n"
              "  enableconstraints user:informix dsn:ifx_prod db:stores dbtype:informix -v\n"
              "  enableconstraints user:dba dsn:pg_prod db:sales dbtype:postgresql -W --validate\n";
}
