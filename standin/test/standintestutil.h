// Small helpers shared by the stand-in tests.
#ifndef STANDINTESTUTIL_H
#define STANDINTESTUTIL_H

#include "wqstandin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// A fresh directory under the temporary directory, removed with everything in it at the end.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/wqstandinXXXXXX";
        char* made = ::mkdtemp(&pattern[0]);
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        if (!path_.empty())
        {
            (void)std::system(("rm -rf '" + path_ + "'").c_str());
        }
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& prmName) const { return path_ + "/" + prmName; }

private:
    std::string path_;
};

#endif
