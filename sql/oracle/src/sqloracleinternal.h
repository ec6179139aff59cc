// What the Oracle backend's sources share: the call interface's entry points as the loader found
// them, the data areas handed to the library, and the helpers that read their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "databaseconnection.h"
#include "sqlstatement.h"
#include "wqcorestring.h"

// Scalar types of the version 7 call interface.
using OciSword = int;
using OciSb4 = std::int32_t;
using OciUb4 = std::uint32_t;
using OciSb2 = std::int16_t;
using OciUb2 = std::uint16_t;
using OciUb1 = std::uint8_t;
using OciText = unsigned char;

// External type codes the backend uses.
constexpr OciSword OCI_TYPE_INTEGER = 3;
constexpr OciSword OCI_TYPE_FLOAT = 4;
constexpr OciSword OCI_TYPE_STRING = 5;
constexpr OciSword OCI_TYPE_LONG = 8;
constexpr OciSword OCI_TYPE_DATE = 12;
constexpr OciSword OCI_TYPE_UNSIGNED = 68;

// Oracle error numbers that the backend tests.
constexpr int ORA_NO_DATA_FOUND = 1403;
constexpr int ORA_FETCHED_NULL = 1405;
constexpr int ORA_NEXT_PIECE_INSERT = 3129;
constexpr int ORA_NEXT_PIECE_FETCH = 3130;
// A fetched value longer than its buffer: the row came, with the value cut.
constexpr int ORA_FETCHED_TRUNCATED = 1406;

// Whether the error says that the session with the server is gone: killed (28), not logged on
// (1012), the instance ended it (1092), end of file on the channel (3113), not connected (3114),
// contact lost (3135).
constexpr bool OracleIsConnectionLost(int prmCode)
{
    return prmCode == 28 || prmCode == 1012 || prmCode == 1092 || prmCode == 3113 || prmCode == 3114 ||
           prmCode == 3135;
}

// Piece types of long data sent in pieces.
constexpr OciUb1 OCI_FIRST_PIECE = 1;
constexpr OciUb1 OCI_LAST_PIECE = 3;
// Long values travel in pieces of at most this many bytes.
constexpr std::int32_t OCI_PIECE_SIZE = 64000;

// One fetch or one array execution handles at most this many rows.
constexpr int OCI_MAX_ARRAY_ROWS = 32767;

// How a text is parsed: its length is found at its terminator (-1), the parse waits for the first
// execution (1) and follows version 7 rules (2).
constexpr OciSb4 OCI_ZERO_TERMINATED = -1;
constexpr OciSword OCI_PARSE_DEFERRED = 1;
constexpr OciUb4 OCI_PARSE_VERSION_7 = 2;

// Room for the call interface's text of an error.
constexpr std::size_t ORACLE_ERROR_TEXT_BYTES = 512;

// The 64-byte data area of a logon or a cursor. Only the return code and the rows-processed count
// are read here; the other bytes are the library's.
struct OracleDataArea
{
    std::int16_t v2ReturnCode;
    std::uint16_t functionType;
    std::uint32_t rowsProcessed;
    std::uint16_t parseErrorOffset;
    std::uint8_t functionCode;
    std::uint8_t reserved1;
    std::uint16_t returnCode;
    std::uint8_t reserved2[50];
};
static_assert(sizeof(OracleDataArea) == 64, "the cursor data area is 64 bytes");
static_assert(offsetof(OracleDataArea, rowsProcessed) == 4, "rows processed: a 32-bit value at byte 4");
static_assert(offsetof(OracleDataArea, returnCode) == 12, "return code: a 16-bit value at byte 12");
static_assert(sizeof(OracleDataArea::returnCode) == 2 && sizeof(OracleDataArea::rowsProcessed) == 4,
              "field widths of the data area");

// The logon record of a connection: the logon data area, then the host data area.
struct OracleLogonRecord
{
    OracleDataArea lda;
    unsigned char hda[1024];
};
static_assert(sizeof(OracleLogonRecord) == 1088, "the logon record is 1088 bytes");
static_assert(offsetof(OracleLogonRecord, hda) == 64, "the host data area follows the logon data area");

// The data areas that the library's objects hold by a plain pointer: a statement's cursor area and a
// connection's logon record. A holder makes a zero-filled area and puts it into the pointer, and owns
// it until Keep hands it over, so that a failure on the way frees it again; Free takes an area back
// out of its pointer and frees it.
template <typename Area> class OracleAreaHolder
{
public:
    explicit OracleAreaHolder(void*& prmSlot) : slot_(prmSlot), areaP_(std::make_unique<Area>())
    {
        slot_ = areaP_.get();
    }
    ~OracleAreaHolder()
    {
        if (areaP_ != nullptr)
        {
            slot_ = nullptr;
        }
    }
    OracleAreaHolder(const OracleAreaHolder&) = delete;
    OracleAreaHolder& operator=(const OracleAreaHolder&) = delete;

    Area* Get() const { return areaP_.get(); }
    // The pointer owns the area from here on; Free releases it.
    void Keep() { (void)areaP_.release(); }

    static void Free(void*& prmSlot)
    {
        const std::unique_ptr<Area> areaP(static_cast<Area*>(prmSlot));
        prmSlot = nullptr;
    }

private:
    void*& slot_;
    std::unique_ptr<Area> areaP_;
};

using OracleCursorHolder = OracleAreaHolder<OracleDataArea>;
using OracleLogonHolder = OracleAreaHolder<OracleLogonRecord>;

// The library writes and reads 16-bit indicators in the low half of the wider indicator words.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "indicators are read in their low half");
static_assert(sizeof(SQLIndicator) >= sizeof(OciSb2), "an indicator word holds a 16-bit indicator");

// The entry points, in the order the loader looks them up.
struct OracleCalls
{
    OciSword (*olog)(void*, OciUb1*, OciText*, OciSword, OciText*, OciSword, OciText*, OciSword, OciUb4);
    OciSword (*ologof)(void*);
    OciSword (*ocon)(void*);
    OciSword (*ocom)(void*);
    OciSword (*ocof)(void*);
    OciSword (*orol)(void*);
    OciSword (*oerhms)(void*, OciSb2, OciText*, OciSword);
    OciSword (*oopen)(void*, void*, OciText*, OciSword, OciSword, OciText*, OciSword);
    OciSword (*oclose)(void*);
    OciSword (*oparse)(void*, OciText*, OciSb4, OciSword, OciUb4);
    OciSword (*oexec)(void*);
    OciSword (*obndrn)(void*, OciSword, OciUb1*, OciSword, OciSword, OciSword, OciSb2*, OciText*, OciSword,
                       OciSword);
    OciSword (*obindps)(void*, OciUb1, OciText*, OciSb4, OciUb1*, OciSb4, OciSword, OciSword, OciSb2*,
                        OciUb2*, OciUb2*, OciSb4, OciSb4, OciSb4, OciSb4, OciUb4, OciUb4*, OciText*, OciSb4,
                        OciSword);
    OciSword (*ocan)(void*);
    OciSword (*ogetpi)(void*, OciUb1*, void**, OciUb4*, OciUb4*);
    OciSword (*osetpi)(void*, OciUb1, void*, OciUb4*);
    OciSword (*ofen)(void*, OciSword);
    OciSword (*odefin)(void*, OciSword, OciUb1*, OciSword, OciSword, OciSword, OciSb2*, OciText*, OciSword,
                       OciSword, OciUb2*, OciUb2*);
    OciSword (*oexn)(void*, OciSword, OciSword);
};

constexpr std::size_t ORACLE_ENTRY_COUNT = 19;
static_assert(sizeof(OracleCalls) == ORACLE_ENTRY_COUNT * sizeof(void*), "one pointer per entry point");

// The entry points found by the loader. Before a load found every one of them, asking for them
// raises a clear SQLException instead of calling through a null pointer.
const OracleCalls& Oci();

// The failure path of the checked call below: the call's name and return code go to the debugger
// channel, then the statement raises its error (ThrowError).
[[noreturn]] void OracleRaiseFailedCall(SQLStatement& prmStatement, const char* prmCallP, int prmCode);

// The call interface's break call ("obreak"), which cancels what a logon runs from another thread;
// optional, null when the client library has none.
using OracleBreakFunction = OciSword (*)(void*);
OracleBreakFunction OracleBreakCall();

// The file name the loader picks for a value of SCHEDORAVERSION (null: unset).
const char* OracleLibraryFileName(const char* prmVersionP);

inline OracleLogonRecord* OracleLogonOf(const DatabaseConnection* prmConnectionP)
{
    return prmConnectionP != nullptr ? static_cast<OracleLogonRecord*>(prmConnectionP->GetHandles())
                                     : nullptr;
}

inline void* OracleLdaOf(const DatabaseConnection* prmConnectionP)
{
    OracleLogonRecord* recordP = OracleLogonOf(prmConnectionP);
    return recordP != nullptr ? static_cast<void*>(&recordP->lda) : nullptr;
}

inline OracleDataArea* OracleCursorOf(const SQLStatement* prmStatementP)
{
    return static_cast<OracleDataArea*>(prmStatementP->GetCursorP());
}

// Field reads without assuming anything of the library's writes beyond the two fields, at the
// offsets of the pinned layout above.
inline std::uint16_t OracleReturnCode(const void* prmAreaP)
{
    std::uint16_t code = 0;
    if (prmAreaP != nullptr)
    {
        static_assert(sizeof(code) == sizeof(OracleDataArea::returnCode), "the return code's width");
        std::memcpy(&code, static_cast<const unsigned char*>(prmAreaP) + offsetof(OracleDataArea, returnCode),
                    sizeof(code));
    }
    return code;
}

inline std::uint32_t OracleRowsProcessed(const void* prmAreaP)
{
    std::uint32_t count = 0;
    if (prmAreaP != nullptr)
    {
        static_assert(sizeof(count) == sizeof(OracleDataArea::rowsProcessed), "the count's width");
        std::memcpy(&count,
                    static_cast<const unsigned char*>(prmAreaP) + offsetof(OracleDataArea, rowsProcessed),
                    sizeof(count));
    }
    return count;
}

// The backend's one checked call on a statement's cursor. It runs the entry point and answers 0 when
// the entry succeeded, or the cursor's return code when that is one the caller accepts (the end of the
// data, a request for the next piece); any other failure names the call on the debugger channel and
// raises the statement's error, whose text is the call interface's.
template <typename... Params, typename... Args>
int OracleCheckedCall(SQLStatement& prmStatement, const char* prmCallP,
                      std::initializer_list<int> prmAccepted, OciSword (*prmEntryP)(Params...),
                      Args... prmArgs)
{
    if (prmEntryP(prmArgs...) == 0)
    {
        return 0;
    }
    const int code = prmStatement.GetErrorCode();
    for (int accepted : prmAccepted)
    {
        if (code == accepted)
        {
            return code;
        }
    }
    OracleRaiseFailedCall(prmStatement, prmCallP, code);
}

// The checked call that accepts no failure.
template <typename... Params, typename... Args>
void OracleCheckedCall(SQLStatement& prmStatement, const char* prmCallP, OciSword (*prmEntryP)(Params...),
                       Args... prmArgs)
{
    (void)OracleCheckedCall(prmStatement, prmCallP, {}, prmEntryP, prmArgs...);
}

inline OciText* OracleText(const char* prmTextP)
{
    return reinterpret_cast<OciText*>(const_cast<char*>(prmTextP));
}

// Parses a statement's text on its cursor, deferred as every statement of the backend is: most errors
// of the text come at the first execution.
inline void OracleParse(SQLStatement& prmStatement, const WQString& prmText)
{
    OracleCheckedCall(prmStatement, "oparse", Oci().oparse, prmStatement.GetCursorP(),
                      OracleText(prmText.c_str()), OCI_ZERO_TERMINATED, OCI_PARSE_DEFERRED,
                      OCI_PARSE_VERSION_7);
}

inline OciSb2* OracleIndicator(SQLIndicator* prmIndicatorP)
{
    return reinterpret_cast<OciSb2*>(prmIndicatorP);
}

// The call interface's text of an error number on a logon ("ORA-01017: invalid ..."); "" when it
// gives none.
WQString OracleErrorText(void* prmLdaP, int prmCode);
