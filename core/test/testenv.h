// Test helper: sets and unsets environment variables for one scope and makes the error report
// read them again.
#pragma once

#include "wqcoredebug.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Applies name and value pairs in its constructor, where a null value unsets the name, and puts
// the former state back in its destructor; the report environment is reset after either change.
class EnvironmentGuard
{
public:
    EnvironmentGuard(std::initializer_list<std::pair<const char*, const char*>> prmValues)
    {
        for (const auto& value : prmValues)
        {
            const char* oldP = std::getenv(value.first);
            // Copies the old value, since setenv may invalidate the pointer from getenv; wasSet
            // tells an unset variable from an empty one.
            saved_.push_back({value.first, oldP != nullptr, oldP != nullptr ? oldP : ""});
            if (value.second != nullptr)
            {
                setenv(value.first, value.second, 1);
            }
            else
            {
                unsetenv(value.first);
            }
        }
        WQResetReportEnvironment();
    }
    ~EnvironmentGuard()
    {
        for (const auto& value : saved_)
        {
            if (value.wasSet)
            {
                setenv(value.name.c_str(), value.value.c_str(), 1);
            }
            else
            {
                unsetenv(value.name.c_str());
            }
        }
        WQResetReportEnvironment();
    }

private:
    struct Saved
    {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};
