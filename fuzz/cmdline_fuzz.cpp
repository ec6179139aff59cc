// The tool's command line: ParseConnectionArguments agrees with a model of its rules, what the
// messages show of each value has no byte that a password was read from, and after
// HidePasswordArguments no byte of any password is left in the arguments.
//
// The input is the argument vector after the program name, arguments separated by zero bytes.
//
// The model mirrors the rules of ParseConnectionArguments in sql/src/connectionsettings.cpp (the keys,
// their order, the user's password and the database types that choose a backend): a change there is
// made here too.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "connectionsettings.h"
#include "programrun.h"

namespace
{
// Cuts the fuzzer's input into arguments, parses them with ModelParse and with
// ParseConnectionArguments, and compares the two results field by field. Require turns a
// difference into a trap, which the fuzzer records as a crash. The model works on argsV, while the
// functions under test get separate writable copies in storageV. Parsing has to come before
// HidePasswordArguments, which overwrites those copies in place.
void Require(bool prmCondition)
{
    if (!prmCondition)
    {
        __builtin_trap();
    }
}

// Where a value was read from: its argument and the byte its value begins at.
struct Origin
{
    std::size_t argument = 0;
    std::size_t start = std::string::npos; // npos: never given
};

struct Model
{
    std::string user, password, dsn, db, dbtype;
    bool passwordFromUserName = false;
    // Per argument, the byte ranges that hold a password.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> secretsV;
    Origin userFrom, dsnFrom, dbFrom, dbtypeFrom;
};

std::string Lower(std::string prmText)
{
    for (char& c : prmText)
    {
        // tolower needs a value in the range of unsigned char; a negative char would be undefined.
        // The length stays the same, so offsets found in the lowered text also fit the given one.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return prmText;
}

// Every key is looked for in the lower-cased argument, in this order; its value is the rest of the
// argument, lower-cased but for a password (the "/password" of a user value name/password@host
// included), and a later argument wins.
Model ModelParse(const std::vector<std::string>& prmArgsV)
{
    Model model;
    for (const std::string& given : prmArgsV)
    {
        const std::string low = Lower(given);
        std::vector<std::pair<std::size_t, std::size_t>> secretsV;
        struct Key
        {
            const char* keyP;
            std::string* valueP;
            Origin* originP;
        };
        const Key keys[] = {{"user:", &model.user, &model.userFrom},
                            {"psw:", &model.password, nullptr},
                            {"dsn:", &model.dsn, &model.dsnFrom},
                            {"db:", &model.db, &model.dbFrom},
                            {"dbtype:", &model.dbtype, &model.dbtypeFrom}};
        for (const Key& key : keys)
        {
            const std::size_t at = low.find(key.keyP);
            if (at == std::string::npos)
            {
                continue;
            }
            const std::size_t start = at + std::string(key.keyP).size();
            if (key.originP != nullptr)
            {
                *key.originP = Origin{model.secretsV.size(), start};
            }
            const bool isPassword = key.valueP == &model.password;
            std::string value = (isPassword ? given : low).substr(start);
            if (isPassword)
            {
                secretsV.emplace_back(start, given.size());
            }
            const std::size_t slash = value.find('/');
            if (key.valueP == &model.user && slash != std::string::npos)
            {
                const std::size_t begin = slash + 1;
                const std::size_t atSign = value.find('@', begin);
                const std::size_t end = atSign == std::string::npos ? value.size() : atSign;
                value = value.substr(0, begin) + given.substr(start + begin, end - begin) + value.substr(end);
                secretsV.emplace_back(start + begin, start + end);
            }
            *key.valueP = value;
        }
        model.secretsV.push_back(secretsV);
    }
    if (model.password.empty())
    {
        model.password = model.user;
        model.passwordFromUserName = true;
    }
    for (char& c : model.dbtype)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return model;
}

// The backend the upper-cased database type chooses: none given or one naming Oracle anywhere, the
// call interface; a type of the ODBC products, ODBC; any other keeps the connection's backend, which
// the tool warns about.
BackendChoice ModelBackend(const std::string& prmDbtype)
{
    if (prmDbtype.empty() || prmDbtype.find("ORACLE") != std::string::npos)
    {
        return BackendChoice::OracleCallInterface;
    }
    for (const char* odbcTypeP : {"INFORMIX", "SQLSERVER", "POSTGRESQL", "POSTGRES"})
    {
        if (prmDbtype == odbcTypeP)
        {
            return BackendChoice::Odbc;
        }
    }
    return BackendChoice::Unchanged;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmDataP, std::size_t prmSize)
{
    std::vector<std::string> argsV;
    std::string current;
    for (std::size_t i = 0; i < prmSize && argsV.size() < 16; ++i)
    {
        if (prmDataP[i] == 0)
        {
            argsV.push_back(current);
            current.clear();
        }
        else
        {
            current += static_cast<char>(prmDataP[i]);
        }
    }
    argsV.push_back(current);

    std::vector<std::vector<char>> storageV;
    std::vector<char*> argvV{const_cast<char*>("enableconstraints")};
    for (const std::string& arg : argsV)
    {
        storageV.emplace_back(arg.begin(), arg.end());
        storageV.back().push_back('\0');
    }
    for (std::vector<char>& arg : storageV)
    {
        argvV.push_back(arg.data());
    }
    const int argc = static_cast<int>(argvV.size());

    const Model model = ModelParse(argsV);
    const ConnectionSettings settings = ParseConnectionArguments(argc, argvV.data());
    Require(model.user == settings.userName.c_str());
    Require(model.password == settings.password.c_str());
    Require(model.dsn == settings.dataSource.c_str());
    Require(model.db == settings.database.c_str());
    Require(model.dbtype == settings.databaseType.c_str());
    Require(model.passwordFromUserName == settings.passwordFromUserName);
    Require(ModelBackend(model.dbtype) == settings.backendChoice);

    // What messages show of a value has '*' on every byte of its argument that holds a password.
    const std::pair<const Origin*, const WQString*> shownV[] = {
        {&model.userFrom, &settings.shown.userName},
        {&model.dsnFrom, &settings.shown.dataSource},
        {&model.dbFrom, &settings.shown.database},
        {&model.dbtypeFrom, &settings.shown.databaseType}};
    for (const auto& [originP, shownP] : shownV)
    {
        if (originP->start == std::string::npos)
        {
            Require(shownP->Length() == 0);
            continue;
        }
        const std::string shown(shownP->c_str());
        Require(shown.size() == argsV[originP->argument].size() - originP->start);
        for (const auto& range : model.secretsV[originP->argument])
        {
            for (std::size_t k = std::max(range.first, originP->start); k < range.second; ++k)
            {
                Require(shown[k - originP->start] == '*');
            }
        }
    }

    HidePasswordArguments(argc, argvV.data());
    for (std::size_t i = 0; i < argsV.size(); ++i)
    {
        const std::string hidden(storageV[i].data());
        Require(hidden.size() == argsV[i].size());
        for (const auto& range : model.secretsV[i])
        {
            for (std::size_t k = range.first; k < range.second; ++k)
            {
                Require(hidden[k] == '*');
            }
        }
    }
    return 0;
}
