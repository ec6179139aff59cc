// The tool's options read from among the connection arguments, from a table of cases.
#include "tooloptions.h"
#include "toolprogress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

struct OptionsCase
{
    Texts arguments; // after the program name
    bool accepted;
    std::string flags; // the options set, as their short letters (S strict, C validate)
    Texts connection;  // what the connection reads after the program name
};

std::string Flags(const ToolOptions& prmOptions)
{
    std::string flags;
    const std::pair<bool, char> all[] = {{prmOptions.help, 'h'},           {prmOptions.version, 'V'},
                                         {prmOptions.list, 'n'},           {prmOptions.verbose, 'v'},
                                         {prmOptions.strict, 'S'},         {prmOptions.validate, 'C'},
                                         {prmOptions.passwordPrompt, 'W'}, {prmOptions.keepGoing, 'k'}};
    for (const auto& [set, letter] : all)
    {
        if (set)
        {
            flags += letter;
        }
    }
    return flags;
}

TEST(ParseToolOptionsTest, TakesOptionsAnywhereAndLeavesTheConnectionArguments)
{
    const OptionsCase cases[] = {
        {{"user:a", "dsn:b"}, true, "", {"user:a", "dsn:b"}},
        {{"user:a", "--list", "dsn:b", "-v"}, true, "nv", {"user:a", "dsn:b"}},
        {{"--help", "--version", "--strict", "--validate", "--password-prompt"}, true, "hVSCW", {}},
        {{"-nvW"}, true, "nvW", {}},
        {{"-kv", "--keep-going"}, true, "vk", {}},
        {{"x=-v", "user:-n"}, true, "", {"x=-v", "user:-n"}},
        // After "--" an argument beginning with "-" is a connection argument.
        {{"-n", "--", "-v", "psw:-secret"}, true, "n", {"-v", "psw:-secret"}},
        {{"-q"}, false, "", {}},
        {{"-nq"}, false, "", {}},
        {{"--LIST"}, false, "", {}},
        {{"--list=yes"}, false, "", {}},
        {{"-"}, false, "", {}},
        {{"---"}, false, "", {}},
        // Seconds, as --name=N or --name N.
        {{"--lock-timeout=5", "user:a"}, true, "", {"user:a"}},
        {{"--lock-timeout", "0", "user:a"}, true, "", {"user:a"}},
        {{"--connect-timeout=1000000"}, true, "", {}},
        {{"--connect-timeout=1000001"}, false, "", {}},
        {{"--lock-timeout=-1"}, false, "", {}},
        {{"--lock-timeout="}, false, "", {}},
        {{"--lock-timeout=2s"}, false, "", {}},
        {{"--lock-timeouts=2"}, false, "", {}},
    };
    for (const OptionsCase& c : cases)
    {
        Texts arguments{"enableconstraints"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ToolOptions options;
        std::string refused;
        const bool accepted = ParseToolOptions(arguments, options, refused);
        const std::string name = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(accepted, c.accepted) << name;
        if (!accepted)
        {
            EXPECT_EQ(refused, c.arguments.back()) << name;
            continue;
        }
        EXPECT_EQ(Flags(options), c.flags) << name;
        Texts connection{"enableconstraints"};
        connection.insert(connection.end(), c.connection.begin(), c.connection.end());
        EXPECT_EQ(options.connectionArguments, connection) << name;
    }
}
TEST(ParseToolOptionsTest, ReadsTheSecondsOfTheTimeOuts)
{
    struct Case
    {
        Texts arguments;
        int lockTimeout;
        int connectTimeout;
    };
    const Case cases[] = {
        {{}, -1, 30},
        {{"--lock-timeout=0"}, 0, 30},
        {{"--lock-timeout", "7", "--connect-timeout=0"}, 7, 0},
        {{"--connect-timeout", "120", "--lock-timeout=3", "--lock-timeout=4"}, 4, 120},
    };
    for (const Case& c : cases)
    {
        Texts arguments{"enableconstraints"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ToolOptions options;
        std::string refused;
        ASSERT_TRUE(ParseToolOptions(arguments, options, refused)) << refused;
        EXPECT_EQ(options.lockTimeoutSeconds, c.lockTimeout) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.connectTimeoutSeconds, c.connectTimeout) << ::testing::PrintToString(c.arguments);
    }
    // A value that came as the next argument is named with the option.
    ToolOptions options;
    std::string refused;
    EXPECT_FALSE(ParseToolOptions({"enableconstraints", "--lock-timeout", "soon"}, options, refused));
    EXPECT_EQ(refused, "--lock-timeout=soon");
}
TEST(ProgressLineTest, CountsCarryThousandsSeparators)
{
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {12345, "12,345"}, {1234567, "1,234,567"}, {-1000, "-1,000"}};
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(WithThousands(value), text) << value;
    }
}
} // namespace
