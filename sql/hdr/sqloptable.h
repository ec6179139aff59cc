// Per-backend operation tables: pairs of member-function pointers, the Oracle entry first and the ODBC
// entry second, so that operation n of an object is entry 2 * n + backend index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Backend indexes carried by connections, statements, dates and transactions.
enum SQLBackendIndex : std::int32_t
{
    SQL_BACKEND_ORACLE = 0,
    SQL_BACKEND_ODBC = 1
};

// Raises the SQLException for a table entry that the object's backend does not provide, or for a
// backend index other than 0 and 1. Defined with SQLException.
[[noreturn]] void SQLRaiseMissingOperation(const char* prmClassP, std::size_t prmOperation,
                                           std::int32_t prmBackendIndex);

template <typename T> struct SQLSameType
{
    using Type = T;
};

template <typename Class, std::size_t Pairs> class SQLOperationTable
{
public:
    // Every entry is kept as the bytes of its member-function pointer and read back under the same
    // type: callers name the entry's type both when they fill it and when they call it.
    using Entry = void (Class::*)();

    static constexpr std::size_t OPERATION_COUNT = Pairs;

    // The entry type is always named by the caller (never deduced), so that an inherited member is
    // converted to a member of Class before it is stored and is called back under the same type.
    template <typename Member>
    void Fill(std::size_t prmOperation, typename SQLSameType<Member>::Type prmOracle,
              typename SQLSameType<Member>::Type prmOdbc)
    {
        Store(2 * prmOperation, prmOracle);
        Store(2 * prmOperation + 1, prmOdbc);
    }

    // The entry of operation n for the backend, or a clear SQLException when there is none.
    template <typename Member>
    Member Get(std::size_t prmOperation, std::int32_t prmBackendIndex, const char* prmClassP) const
    {
        static_assert(sizeof(Member) == sizeof(Entry), "member-function pointers of one size");
        if (!HasEntry(prmOperation, prmBackendIndex))
        {
            SQLRaiseMissingOperation(prmClassP, prmOperation, prmBackendIndex);
        }
        Member member;
        std::memcpy(&member, entries_[2 * prmOperation + static_cast<std::size_t>(prmBackendIndex)],
                    sizeof(Member));
        return member;
    }

    bool HasEntry(std::size_t prmOperation, std::int32_t prmBackendIndex) const
    {
        return prmOperation < Pairs && (prmBackendIndex == 0 || prmBackendIndex == 1) &&
               filled_[2 * prmOperation + static_cast<std::size_t>(prmBackendIndex)];
    }

private:
    template <typename Member> void Store(std::size_t prmEntry, Member prmMember)
    {
        static_assert(sizeof(Member) == sizeof(Entry), "member-function pointers of one size");
        std::memcpy(entries_[prmEntry], &prmMember, sizeof(Member));
        filled_[prmEntry] = prmMember != nullptr;
    }

    alignas(Entry) unsigned char entries_[2 * Pairs][sizeof(Entry)] = {};
    bool filled_[2 * Pairs] = {};
};
