// The version 7 call interface as this library exports it: C entry points, their scalar types and the
// layout of the data areas that programs allocate and hand in.
//
// Programs load the library at run time and declare matching pointer types themselves; the tests of
// this library include this header for the same purpose.
#ifndef OCIAPI_H
#define OCIAPI_H

#include <cstddef>
#include <cstdint>

namespace wqoci
{

using sword = int;
using sb4 = std::int32_t;
using ub4 = std::uint32_t;
using sb2 = std::int16_t;
using ub2 = std::uint16_t;
using ub1 = std::uint8_t;
using text = unsigned char;

// External data types the library converts.
enum ExternalType : sword
{
    kTypeVarchar2 = 1,
    kTypeInteger = 3,
    kTypeFloat = 4,
    kTypeString = 5,
    kTypeLong = 8,
    kTypeDate = 12,
    kTypeRaw = 23,
    kTypeLongRaw = 24,
    kTypeUnsigned = 68,
    kTypeChar = 96
};

// Piece types of long data sent in pieces.
enum PieceType : ub1
{
    kOnePiece = 0,
    kFirstPiece = 1,
    kNextPiece = 2,
    kLastPiece = 3
};

// Oracle error numbers the library reports itself (the engine words the statement errors).
enum ErrorNumber : int
{
    kInternalError = 600,
    kInconsistentTypes = 932,
    kInvalidCursor = 1001,
    kFetchOutOfSequence = 1002,
    kNoStatementParsed = 1003,
    kNullPassword = 1005,
    kNotInSelectList = 1007,
    kNotAllBound = 1008,
    kNotLoggedOn = 1012,
    kLogonDenied = 1017,
    kIllegalVariable = 1036,
    kNoDataFound = 1403,
    kFetchedNull = 1405,
    kTruncated = 1406,
    kIntegerOverflow = 1455,
    kInvalidNumber = 1722,
    kNotValidMonth = 1843,
    kDayOfMonth = 1847,
    kHourRange = 1850,
    kMinuteRange = 1851,
    kSecondRange = 1852,
    kDateLiteral = 1861,
    kUnsupportedType = 3115,
    kNextPieceToInsert = 3129,
    kNextPieceToFetch = 3130,
    kIterationCount = 24333,
    kUnresolvedHost = 12154,
    kUserCancel = 1013,
    kConnectionClosed = 12537,
    kNoListener = 12541
};

// The 64-byte data area of a logon or a cursor. Programs read the return code and the rows-processed
// count; the rest is this library's.
struct DataArea
{
    sb2 v2ReturnCode;     // 0 or the negated error number (clamped), as older programs read it
    ub2 functionType;     // 2
    ub4 rowsProcessed;    // 4
    ub2 parseErrorOffset; // 8
    ub1 functionCode;     // 10
    ub1 reserved1;        // 11
    ub2 returnCode;       // 12
    ub1 warningFlags;     // 14
    ub1 reserved2;        // 15
    ub4 serial;           // 16: ties the area to the library's state for it
    ub1 reserved3[44];    // up to 64
};
static_assert(sizeof(DataArea) == 64, "the data areas are 64 bytes");
static_assert(offsetof(DataArea, rowsProcessed) == 4, "rows processed at byte 4");
static_assert(offsetof(DataArea, returnCode) == 12, "return code at byte 12");

// The logon record a program allocates: the logon data area, then the host data area.
constexpr std::size_t kLogonRecordSize = 1088;
constexpr std::size_t kHostDataAreaSize = 1024;
static_assert(sizeof(DataArea) + kHostDataAreaSize == kLogonRecordSize, "logon record layout");

// The 7-byte date: century+100, year+100, month, day, hour+1, minute+1, second+1.
struct OracleDate
{
    ub1 century;
    ub1 year;
    ub1 month;
    ub1 day;
    ub1 hour;
    ub1 minute;
    ub1 second;
};
static_assert(sizeof(OracleDate) == 7, "the date is 7 bytes");

} // namespace wqoci

extern "C"
{
    wqoci::sword olog(void* lda, wqoci::ub1* hda, wqoci::text* uid, wqoci::sword uidl, wqoci::text* pswd,
                      wqoci::sword pswdl, wqoci::text* conn, wqoci::sword connl, wqoci::ub4 mode);
    wqoci::sword ologof(void* lda);
    wqoci::sword ocon(void* lda);
    wqoci::sword ocof(void* lda);
    wqoci::sword ocom(void* lda);
    wqoci::sword orol(void* lda);
    wqoci::sword obreak(void* lda);
    wqoci::sword oerhms(void* lda, wqoci::sb2 rcode, wqoci::text* buf, wqoci::sword bufsiz);
    wqoci::sword oopen(void* cursor, void* lda, wqoci::text* dbn, wqoci::sword dbnl, wqoci::sword arsize,
                       wqoci::text* uid, wqoci::sword uidl);
    wqoci::sword oclose(void* cursor);
    wqoci::sword oparse(void* cursor, wqoci::text* sqlstm, wqoci::sb4 sqllen, wqoci::sword defflg,
                        wqoci::ub4 lngflg);
    wqoci::sword oexec(void* cursor);
    wqoci::sword oexn(void* cursor, wqoci::sword iters, wqoci::sword rowoff);
    wqoci::sword obndrn(void* cursor, wqoci::sword sqlvn, wqoci::ub1* progv, wqoci::sword progvl,
                        wqoci::sword ftype, wqoci::sword scale, wqoci::sb2* indp, wqoci::text* fmt,
                        wqoci::sword fmtl, wqoci::sword fmtt);
    wqoci::sword obindps(void* cursor, wqoci::ub1 opcode, wqoci::text* sqlvar, wqoci::sb4 sqlvl,
                         wqoci::ub1* pvctx, wqoci::sb4 progvl, wqoci::sword ftype, wqoci::sword scale,
                         wqoci::sb2* indp, wqoci::ub2* alenp, wqoci::ub2* rcodep, wqoci::sb4 pvSkip,
                         wqoci::sb4 indSkip, wqoci::sb4 alenSkip, wqoci::sb4 rcSkip, wqoci::ub4 maxsiz,
                         wqoci::ub4* cursiz, wqoci::text* fmt, wqoci::sb4 fmtl, wqoci::sword fmtt);
    wqoci::sword ocan(void* cursor);
    wqoci::sword ogetpi(void* cursor, wqoci::ub1* piecep, void** ctxpp, wqoci::ub4* iterp,
                        wqoci::ub4* indexp);
    wqoci::sword osetpi(void* cursor, wqoci::ub1 piece, void* bufp, wqoci::ub4* lenp);
    wqoci::sword ofen(void* cursor, wqoci::sword nrows);
    wqoci::sword odefin(void* cursor, wqoci::sword pos, wqoci::ub1* buf, wqoci::sword bufl,
                        wqoci::sword ftype, wqoci::sword scale, wqoci::sb2* indp, wqoci::text* fmt,
                        wqoci::sword fmtl, wqoci::sword fmtt, wqoci::ub2* rlen, wqoci::ub2* rcode);
}

#endif
