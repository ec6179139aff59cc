// Parsing, binding of every external type, fetching, long data in pieces and array execution.
#include "ocitestsupport.h"

#include "wqstandintest.h"

#include <algorithm>

namespace wqocitest
{
namespace
{

// Gives each test a logged-on session and one open cursor, with short forms of the parse, define
// and bind calls on it. Binds and defines hand over addresses of the test's own variables, which
// are read or written later by oexec, oexn and ofen, so those variables must live until the last
// such call.
class OciStatementTest : public OciTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the cursor is opened on the logon it provides.
        OciTest::SetUp();
        Open(cursor_);
    }
    void TearDown() override
    {
        // The cursor closes before the base class tears down its logon, since logging off removes
        // a logon's cursors. The close must return 0, so a test may not close cursor_ itself.
        EXPECT_EQ(Oci().oclose(cursor_.Data()), 0);
        OciTest::TearDown();
    }
    void* C() { return cursor_.Data(); }
    // The parse is deferred, so 0 here does not mean the SQL is valid. A failed ASSERT leaves only
    // this helper, and the calling test carries on.
    void Parse(const char* prmSql) { ASSERT_EQ(Oci().oparse(C(), Text(prmSql), -1, 1, 2), 0) << prmSql; }
    sword Define(sword prmPosition, void* prmBuffer, sword prmLength, sword prmType, sb2* prmIndicator,
                 ub2* prmReturnLength = nullptr, ub2* prmReturnCode = nullptr)
    {
        // A null indicator is allowed, but a NULL value then makes the fetch return 1405.
        return Oci().odefin(C(), prmPosition, static_cast<ub1*>(prmBuffer), prmLength, prmType, -1,
                            prmIndicator, nullptr, -1, -1, prmReturnLength, prmReturnCode);
    }
    sword BindNumber(sword prmNumber, void* prmValue, sword prmLength, sword prmType,
                     sb2* prmIndicator = nullptr)
    {
        return Oci().obndrn(C(), prmNumber, static_cast<ub1*>(prmValue), prmLength, prmType, -1, prmIndicator,
                            nullptr, -1, -1);
    }
    // Array bind as the array insert makes it: value and indicator strides of one row.
    sword BindArray(const char* prmName, void* prmValue, sb4 prmLength, sword prmType, sb2* prmIndicator,
                    sb4 prmStride, sb4 prmIndicatorStride)
    {
        // The leading 1 makes an ordinary bind that reads from the given address; the long-data
        // test passes 0 to send the value in pieces. A stride of 0 means elements lie one after
        // another.
        return Oci().obindps(C(), 1, Text(prmName), static_cast<sb4>(std::strlen(prmName)),
                             static_cast<ub1*>(prmValue), prmLength, prmType, -1, prmIndicator, nullptr,
                             nullptr, prmStride, prmIndicatorStride, 0, 0, 0, nullptr, nullptr, 0, 0);
    }

    Area cursor_;
};

// Century and year are stored plus 100, and hour, minute and second plus 1; month and day are
// stored as they are. So 120, 124 is 2024, and 11, 6, 8 is 10:05:07.
const ub1 kJan31[7] = {120, 124, 1, 31, 11, 6, 8};    // 2024-01-31 10:05:07
// The upper limits of the time fields: 24, 60, 60 stands for 23:59:59, and 119, 199 for 1999.
const ub1 kDec31[7] = {119, 199, 12, 31, 24, 60, 60}; // 1999-12-31 23:59:59

// One row of values and one of NULLs make the round trip through all five types, each type bound
// on the way in and defined on the way out.
TEST_F(OciStatementTest, BindsEveryTypeAndFetchesItBack)
{
    Run(cursor_, "CREATE TABLE t (i NUMBER(10), f NUMBER, s VARCHAR2(30), l LONG, d DATE)");
    Parse("INSERT INTO t (i, f, s, l, d) VALUES (:1, :2, :3, :4, :5)");
    std::int32_t i = 42;
    double f = 2.5;
    char s[31] = "hello";
    char l[16] = "long text";
    ub1 d[7];
    std::memcpy(d, kJan31, 7);
    sb2 nullIndicator = 0;
    ASSERT_EQ(BindNumber(1, &i, 4, kTypeInteger), 0);
    ASSERT_EQ(BindNumber(2, &f, 8, kTypeFloat, &nullIndicator), 0);
    ASSERT_EQ(BindNumber(3, s, sizeof s, kTypeString, &nullIndicator), 0);
    // The length is 9, the characters of "long text" without the terminator, because a LONG takes
    // exactly the bytes it is told. The string bind above passes the whole buffer size and ends at
    // its terminator.
    ASSERT_EQ(BindNumber(4, l, 9, kTypeLong, &nullIndicator), 0);
    ASSERT_EQ(BindNumber(5, d, 7, kTypeDate, &nullIndicator), 0);
    ASSERT_EQ(Oci().oexec(C()), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(cursor_.RowsProcessed(), 1u);
    // Values are read when the statement executes: the same binds insert the second row, all NULL.
    i = 43;
    // Binds 2 to 5 share this one indicator, so a single assignment turns four columns NULL. Bind
    // 1 has no indicator and stays a value.
    nullIndicator = -1;
    ASSERT_EQ(Oci().oexec(C()), 0) << Message(cursor_.ReturnCode());

    Parse("SELECT i, f, s, l, d FROM t ORDER BY i");
    std::int32_t gotI = 0;
    double gotF = 0;
    char gotS[31];
    char gotL[32];
    ub1 gotD[7];
    // The starting 9 is neither 0 nor -1, so a later 0 proves that the fetch wrote the indicator.
    sb2 ind[5] = {9, 9, 9, 9, 9};
    ub2 lengths[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(Define(1, &gotI, 4, kTypeInteger, &ind[0], &lengths[0]), 0);
    ASSERT_EQ(Define(2, &gotF, 8, kTypeFloat, &ind[1], &lengths[1]), 0);
    ASSERT_EQ(Define(3, gotS, sizeof gotS, kTypeString, &ind[2], &lengths[2]), 0);
    ASSERT_EQ(Define(4, gotL, sizeof gotL, kTypeLong, &ind[3], &lengths[3]), 0);
    ASSERT_EQ(Define(5, gotD, 7, kTypeDate, &ind[4], &lengths[4]), 0);
    ASSERT_EQ(Oci().oexec(C()), 0) << Message(cursor_.ReturnCode());
    ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(gotI, 42);
    EXPECT_EQ(gotF, 2.5);
    EXPECT_STREQ(gotS, "hello");
    // A LONG arrives without a terminator, so the returned length has to bound the text.
    EXPECT_EQ(std::string(gotL, lengths[3]), "long text");
    EXPECT_EQ(std::vector<ub1>(gotD, gotD + 7), std::vector<ub1>(kJan31, kJan31 + 7));
    EXPECT_EQ(std::vector<sb2>(ind, ind + 5), std::vector<sb2>(5, 0));
    EXPECT_EQ(lengths[2], 5);
    EXPECT_EQ(cursor_.RowsProcessed(), 1u);

    ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(gotI, 43);
    EXPECT_EQ(std::vector<sb2>(ind + 1, ind + 5), std::vector<sb2>(4, -1));
    EXPECT_EQ(Oci().ofen(C(), 1), kNoDataFound);
    EXPECT_EQ(cursor_.ReturnCode(), kNoDataFound);
    // The count is the total since the execution, and the fetch that found nothing leaves it at 2.
    EXPECT_EQ(cursor_.RowsProcessed(), 2u);
    // Fetching again after the end repeats the same answer and is not treated as a call out of
    // order.
    EXPECT_EQ(Oci().ofen(C(), 1), kNoDataFound);
}

TEST_F(OciStatementTest, DatesTravelInTheSevenByteForm)
{
    Run(cursor_, "CREATE TABLE t (n NUMBER(10), d DATE)");
    Parse("INSERT INTO t VALUES (:1, :2)");
    std::int32_t n = 1;
    ub1 d[7];
    ASSERT_EQ(BindNumber(1, &n, 4, kTypeInteger), 0);
    ASSERT_EQ(BindNumber(2, d, 7, kTypeDate), 0);
    // The date is filled in after the bind, which works because the bind keeps the address and the
    // bytes are read at execution.
    std::memcpy(d, kDec31, 7);
    ASSERT_EQ(Oci().oexec(C()), 0) << Message(cursor_.ReturnCode());
    // A date in the session's text form and SYSDATE arrive as dates too.
    Run(cursor_, "INSERT INTO t VALUES (2, '31/01/2024 10:05:07')");
    Run(cursor_, "INSERT INTO t VALUES (3, SYSDATE)");

    // An impossible date is refused with Oracle's number.
    Parse("INSERT INTO t VALUES (:1, :2)");
    ASSERT_EQ(BindNumber(1, &n, 4, kTypeInteger), 0);
    ASSERT_EQ(BindNumber(2, d, 7, kTypeDate), 0);
    // This is 2024-02-30 at midnight: every byte is within its own range, so only a check of the
    // day against the month can refuse it. The refusal comes from oexec, not from the bind.
    const ub1 feb30[7] = {120, 124, 2, 30, 1, 1, 1};
    std::memcpy(d, feb30, 7);
    EXPECT_EQ(Oci().oexec(C()), kDayOfMonth);

    // The same column is selected twice so that one fetch delivers it both as seven bytes and as
    // text in the day-first format.
    Parse("SELECT d, d FROM t ORDER BY n");
    ub1 got[7];
    char asText[32];
    sb2 ind = 0, textInd = 0;
    ASSERT_EQ(Define(1, got, 7, kTypeDate, &ind), 0);
    ASSERT_EQ(Define(2, asText, sizeof asText, kTypeString, &textInd), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(std::vector<ub1>(got, got + 7), std::vector<ub1>(kDec31, kDec31 + 7));
    EXPECT_STREQ(asText, "31/12/1999 23:59:59");
    ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(std::vector<ub1>(got, got + 7), std::vector<ub1>(kJan31, kJan31 + 7));
    ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
    // 120 is century 20 plus 100. The current date is not fixed, so beyond the century only the
    // month's range can be checked.
    EXPECT_EQ(got[0], 120); // this century
    EXPECT_GE(got[2], 1);
    EXPECT_LE(got[2], 12);
    EXPECT_EQ(Oci().ofen(C(), 1), kNoDataFound);
}

// Five rows are fetched two at a time, giving running totals of 2, 4 and 5. A caller finds the
// size of the last batch by subtracting the previous total: 5 - 4 = 1.
TEST_F(OciStatementTest, ArrayFetchCountsRowsAcrossCalls)
{
    Run(cursor_, "CREATE TABLE t (n NUMBER(10))");
    for (int v = 1; v <= 5; ++v)
    {
        Run(cursor_, "INSERT INTO t VALUES (" + std::to_string(v) + ")");
    }
    Parse("SELECT n FROM t ORDER BY n");
    std::int32_t values[2] = {0, 0};
    sb2 ind[2] = {0, 0};
    // The define gives the size of one element, and row k of a batch lands k elements further on,
    // so the array must have room for the whole batch.
    ASSERT_EQ(Define(1, values, 4, kTypeInteger, ind), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    EXPECT_EQ(cursor_.RowsProcessed(), 0u);
    ASSERT_EQ(Oci().ofen(C(), 2), 0);
    EXPECT_EQ(cursor_.RowsProcessed(), 2u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    ASSERT_EQ(Oci().ofen(C(), 2), 0);
    EXPECT_EQ(cursor_.RowsProcessed(), 4u);
    EXPECT_EQ(values[1], 4);
    // The last, short batch delivers its row and reports the end at once.
    values[0] = 0;
    // The end-of-data code does not mean that nothing came: the row in this batch is valid and
    // must be processed before stopping.
    EXPECT_EQ(Oci().ofen(C(), 2), kNoDataFound);
    EXPECT_EQ(cursor_.RowsProcessed(), 5u);
    EXPECT_EQ(values[0], 5);

    // 32767 rows are allowed in one call, more are not.
    ASSERT_EQ(Oci().oexec(C()), 0);
    std::vector<std::int32_t> many(32767, 0);
    // The new define replaces the two-element array before the large fetch, so the target has room
    // for the full 32767 rows.
    ASSERT_EQ(Define(1, many.data(), 4, kTypeInteger, nullptr), 0);
    EXPECT_EQ(Oci().ofen(C(), 32768), kIterationCount);
    // Both refused calls leave the open query untouched, as the next fetch still delivers all five
    // rows.
    EXPECT_EQ(Oci().ofen(C(), 0), kIterationCount);
    EXPECT_EQ(Oci().ofen(C(), 32767), kNoDataFound);
    EXPECT_EQ(cursor_.RowsProcessed(), 5u);
    EXPECT_EQ(many[4], 5);
}

// Separates warnings from errors: after 1405 the row counts as processed, while a failed
// conversion leaves the count at 0.
TEST_F(OciStatementTest, FetchWarningsAndConversionErrors)
{
    Run(cursor_, "CREATE TABLE t (n NUMBER(10), s VARCHAR2(30))");
    Run(cursor_, "INSERT INTO t VALUES (1, NULL)");
    Run(cursor_, "INSERT INTO t VALUES (2, 'hello')");
    // 3000000000 fits NUMBER(10) but exceeds 2147483647, the largest signed 4-byte integer, and so
    // provides the overflow case.
    Run(cursor_, "INSERT INTO t VALUES (3000000000, 'x')");

    // A NULL into a column without an indicator: 1405, and the row still counts.
    Parse("SELECT s FROM t WHERE n = 1");
    char s[8] = "keep";
    ASSERT_EQ(Define(1, s, sizeof s, kTypeString, nullptr), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    EXPECT_EQ(Oci().ofen(C(), 1), kFetchedNull);
    EXPECT_EQ(cursor_.RowsProcessed(), 1u);
    // A NULL does not touch the buffer, so without an indicator the old content looks like data;
    // only the return code tells.
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(Oci().ofen(C(), 1), kNoDataFound);

    // A value longer than the buffer: cut, terminated, 1406, the indicator holds the full length.
    Parse("SELECT s FROM t WHERE n = 2");
    char small[4];
    sb2 ind = 0;
    ub2 rcode = 0;
    ASSERT_EQ(Define(1, small, sizeof small, kTypeString, &ind, nullptr, &rcode), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    EXPECT_EQ(Oci().ofen(C(), 1), kTruncated);
    // Four bytes hold three characters and the terminator, so "hello" becomes "hel" while the
    // indicator reports 5.
    EXPECT_STREQ(small, "hel");
    EXPECT_EQ(ind, 5);
    EXPECT_EQ(rcode, kTruncated);

    struct Case
    {
        const char* sql;
        sword length;
        sword type;
        int code;
    };
    // The same stored values are asked for in types they cannot take: "hello" as a number or a
    // date, and 3000000000 as a 4-byte integer or a date. A number asked for as a date is a type
    // mismatch, while text is first tried as a date and fails on its content.
    const Case cases[] = {
        {"SELECT s FROM t WHERE n = 2", 4, kTypeInteger, kInvalidNumber},
        {"SELECT n FROM t WHERE n > 100", 4, kTypeInteger, kIntegerOverflow},
        {"SELECT n FROM t WHERE n > 100", 7, kTypeDate, kInconsistentTypes},
        {"SELECT s FROM t WHERE n = 2", 7, kTypeDate, kDateLiteral},
    };
    for (const Case& c : cases)
    {
        Parse(c.sql);
        ub1 buffer[16];
        ASSERT_EQ(Define(1, buffer, c.length, c.type, &ind), 0);
        ASSERT_EQ(Oci().oexec(C()), 0);
        EXPECT_EQ(Oci().ofen(C(), 1), c.code) << c.sql << " as type " << c.type;
        EXPECT_EQ(cursor_.RowsProcessed(), 0u) << c.sql;
    }

    // A column past the select list.
    Parse("SELECT n FROM t");
    std::int32_t n;
    // The define accepts position 2 although the query has one column, since the select list is
    // not checked until the fetch.
    ASSERT_EQ(Define(2, &n, 4, kTypeInteger, &ind), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    EXPECT_EQ(Oci().ofen(C(), 1), kNotInSelectList);
}

// Each call is made before the step it depends on, and each must answer with its own code instead
// of a general failure.
TEST_F(OciStatementTest, CallsOutOfOrderFail)
{
    Area closed;
    EXPECT_EQ(Oci().oexec(closed.Data()), kInvalidCursor);
    // The code is written even into an area that was never opened, so callers that look only at
    // the area still see the error.
    EXPECT_EQ(closed.ReturnCode(), kInvalidCursor);
    EXPECT_EQ(Oci().oexec(C()), kNoStatementParsed);

    Run(cursor_, "CREATE TABLE t (n NUMBER(10))");
    // The parse is deferred: an error of the text appears at execution.
    EXPECT_EQ(Oci().oparse(C(), Text("SELEC n FROM t"), -1, 1, 2), 0);
    EXPECT_EQ(Oci().oexec(C()), 900);
    EXPECT_EQ(Message(cursor_.ReturnCode()), "ORA-00900: invalid SQL statement");

    Parse("INSERT INTO t VALUES (:1)");
    EXPECT_EQ(Oci().oexec(C()), kNotAllBound);
    std::int32_t n = 1;
    // The statement has one placeholder, so position 2 does not exist. Unlike a wrong define
    // position, this is reported by the bind call itself.
    EXPECT_EQ(BindNumber(2, &n, 4, kTypeInteger), kIllegalVariable);
    EXPECT_EQ(BindNumber(1, &n, 4, 99), kUnsupportedType);
    // The parsed statement is an insert that never ran, so there is no open query to fetch from.
    EXPECT_EQ(Oci().ofen(C(), 1), kFetchOutOfSequence);

    // A cancelled query delivers no more rows.
    Run(cursor_, "INSERT INTO t VALUES (1)");
    Parse("SELECT n FROM t");
    ASSERT_EQ(Define(1, &n, 4, kTypeInteger, nullptr), 0);
    ASSERT_EQ(Oci().oexec(C()), 0);
    // Cancelling ends the query but keeps the cursor: the next fetch is out of sequence, not on an
    // invalid cursor, and tear-down can still close it.
    EXPECT_EQ(Oci().ocan(C()), 0);
    EXPECT_EQ(Oci().ofen(C(), 1), kFetchOutOfSequence);

    Area other;
    Open(other);
    EXPECT_EQ(Oci().oclose(other.Data()), 0);
    EXPECT_EQ(Oci().oclose(other.Data()), kInvalidCursor);
}

// The value is collected over several oexec calls, each returning 3129 until the piece marked last
// has been given; only then does the statement run. One case needs three pieces, the other fits in
// one.
TEST_F(OciStatementTest, LongDataGoesInPieces)
{
    Run(cursor_, "CREATE TABLE t (id NUMBER(10), body LONG)");
    struct Case
    {
        size_t size;
        std::vector<size_t> pieces;
        std::vector<int> expected; // piece types the library asks for
    };
    // 150000 bytes split into 64000, 64000 and 22000. The second case is exactly one full piece,
    // the boundary where the first piece is also the last.
    const Case cases[] = {{150000, {64000, 64000, 22000}, {kFirstPiece, kNextPiece, kNextPiece}},
                          {64000, {64000}, {kFirstPiece}}};
    std::int32_t id = 0;
    for (const Case& c : cases)
    {
        ++id;
        std::string data(c.size, '\0');
        for (size_t k = 0; k < data.size(); ++k)
        {
            // The k / 1000 term shifts the pattern every thousand bytes, so pieces do not start
            // alike: offsets 0, 64000 and 128000 begin with 'a', 'g' and 'm'. A swapped or
            // repeated piece would therefore show in the comparison.
            data[k] = static_cast<char>('a' + (k * 7 + k / 1000) % 26);
        }
        wqstandin::ClearJournal(path_);
        Parse("INSERT INTO t VALUES (:1, :2)");
        ASSERT_EQ(BindNumber(1, &id, 4, kTypeInteger), 0);
        // The opening 0 and the null value announce data in pieces, and the length given is that
        // of the whole value, not of one piece.
        ASSERT_EQ(Oci().obindps(C(), 0, Text(":2"), -1, nullptr, static_cast<sb4>(c.size), kTypeLong, 0,
                                nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0),
                  0);
        // The program's loop: ask which piece, send at most 64000 bytes, execute again.
        ASSERT_EQ(Oci().oexec(C()), kNextPieceToInsert);
        EXPECT_EQ(Message(cursor_.ReturnCode()), "ORA-03129: the next piece to be inserted is required");
        std::vector<int> asked;
        std::vector<size_t> sent;
        size_t offset = 0;
        sword rc = kNextPieceToInsert;
        // The offset test ends the loop if the library keeps asking after all data has been sent;
        // the check on rc below then fails.
        while (rc == kNextPieceToInsert && offset < data.size())
        {
            ub1 piece = kFirstPiece;
            // The context starts non-null and the two numbers at 9, so the checks below prove that
            // ogetpi overwrote them.
            void* context = reinterpret_cast<void*>(1);
            ub4 iteration = 9, index = 9;
            ASSERT_EQ(Oci().ogetpi(C(), &piece, &context, &iteration, &index), 0);
            asked.push_back(piece);
            EXPECT_EQ(context, nullptr);
            EXPECT_EQ(iteration, 0u);
            EXPECT_EQ(index, 0u);
            ub4 length = static_cast<ub4>(std::min<size_t>(64000, data.size() - offset));
            // The library asks for a first or next piece and cannot know which is the last, so the
            // sender has to say so. With 150000 bytes, 22000 remain at offset 128000 and the third
            // piece is marked last.
            if (data.size() - offset <= 64000)
            {
                piece = kLastPiece;
            }
            // The length is passed by address, and the piece type set here may differ from the one
            // just asked for.
            ASSERT_EQ(Oci().osetpi(C(), piece, &data[offset], &length), 0);
            sent.push_back(length);
            offset += length;
            rc = Oci().oexec(C());
        }
        ASSERT_EQ(rc, 0) << Message(cursor_.ReturnCode());
        EXPECT_EQ(sent, c.pieces);
        EXPECT_EQ(asked, c.expected);
        EXPECT_EQ(cursor_.RowsProcessed(), 1u);
        // One execution reached the database.
        EXPECT_EQ(wqstandin::JournalStatements(path_),
                  std::vector<std::string>{"INSERT INTO t VALUES (:1, :2)"});

        Parse("SELECT body, body FROM t WHERE id = :1");
        ASSERT_EQ(BindNumber(1, &id, 4, kTypeInteger), 0);
        // The LONG buffer has exactly the size of the data, while the string buffer needs one byte
        // more for its terminator; without it the value would be cut.
        std::vector<char> asLong(c.size), asString(c.size + 1);
        sb2 ind[2] = {9, 9};
        ASSERT_EQ(Define(1, asLong.data(), static_cast<sword>(asLong.size()), kTypeLong, &ind[0]), 0);
        ASSERT_EQ(Define(2, asString.data(), static_cast<sword>(asString.size()), kTypeString, &ind[1]), 0);
        ASSERT_EQ(Oci().oexec(C()), 0);
        ASSERT_EQ(Oci().ofen(C(), 1), 0) << Message(cursor_.ReturnCode());
        EXPECT_EQ(ind[0], 0);
        EXPECT_EQ(ind[1], 0);
        EXPECT_TRUE(std::string(asLong.data(), asLong.size()) == data);
        EXPECT_TRUE(std::string(asString.data()) == data);
    }
}

// Drives oexn over an array of structs, then over a plain array, and checks how far it got from
// the count it leaves in the cursor.
TEST_F(OciStatementTest, ArrayInsertAndUpdate)
{
    Run(cursor_, "CREATE TABLE t (id NUMBER(10) PRIMARY KEY, name VARCHAR2(12), v NUMBER(10))");
    // Rows laid out as the array insert lays them out: a value followed by its 32-bit indicator word.
    struct Row
    {
        std::int32_t id;
        char name[12];
        std::int32_t v;
        std::int32_t vIndicator;
    };
    Row rows[5];
    for (int k = 0; k < 5; ++k)
    {
        rows[k].id = k + 1;
        std::snprintf(rows[k].name, sizeof rows[k].name, "row%d", k + 1);
        rows[k].v = (k + 1) * 10;
        // Only the row with id 2 gets a NULL, which is why 20 is missing from the sum checked
        // below: 10 + 30 + 40 + 50 = 130.
        rows[k].vIndicator = k == 1 ? -1 : 0;
    }
    Parse("INSERT INTO t (id, name, v) VALUES (:1, :2, :3)");
    // Each row takes 4 + 12 + 4 + 4 = 24 bytes, and every bind steps by this amount from its own
    // field in row 0.
    const sb4 stride = sizeof(Row);
    ASSERT_EQ(BindArray(":1", &rows[0].id, 4, kTypeInteger, nullptr, stride, 0), 0);
    ASSERT_EQ(BindArray(":2", rows[0].name, sizeof rows[0].name, kTypeString, nullptr, stride, 0), 0);
    // The indicator is read as two bytes of a 32-bit word. That works because -1 has all bits set
    // and 0 has none, so either half gives the right value.
    ASSERT_EQ(BindArray(":3", &rows[0].v, 4, kTypeInteger, reinterpret_cast<sb2*>(&rows[0].vIndicator),
                        stride, stride),
              0);
    wqstandin::ClearJournal(path_);
    ASSERT_EQ(Oci().oexn(C(), 5, 0), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(cursor_.RowsProcessed(), 5u);
    // Each row is journalled as an execution of its own, unlike the long value above, whose pieces
    // lead to a single one.
    EXPECT_EQ(wqstandin::JournalStatements(path_).size(), 5u);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t WHERE v IS NULL"), 1);
    EXPECT_EQ(QueryInt("SELECT SUM(v) FROM t"), 10 + 30 + 40 + 50);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t WHERE name = 'row4'"), 1);

    // From row 2 on: row 2 goes in, row 3 repeats a key and stops the call; the count tells.
    rows[2].id = 12;
    rows[3].id = 3;
    rows[4].id = 15;
    // The second argument is the end index and not a number of rows, so 5 and 2 cover indexes 2, 3
    // and 4. Id 12 goes in, id 3 already exists and stops the call with error 1, and id 15 is
    // never tried.
    EXPECT_EQ(Oci().oexn(C(), 5, 2), 1);
    EXPECT_EQ(cursor_.RowsProcessed(), 1u);
    EXPECT_EQ(Message(cursor_.ReturnCode()).rfind("ORA-00001: unique constraint", 0), 0u)
        << Message(cursor_.ReturnCode());
    // Five earlier rows plus id 12 make 6: the row inserted before the failure stays in place.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t"), 6);
    EXPECT_EQ(Oci().oexn(C(), 32768, 0), kIterationCount);

    // Plain binds with oexn read contiguous arrays; the count is of rows changed.
    Parse("UPDATE t SET v = 0 WHERE id = :1");
    // Ids 1 and 12 exist and 99 does not, so three executions change two rows. An update that
    // matches nothing is not an error and adds 0 to the count.
    std::int32_t ids[3] = {1, 12, 99};
    ASSERT_EQ(BindNumber(1, ids, 4, kTypeInteger), 0);
    ASSERT_EQ(Oci().oexn(C(), 3, 0), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(cursor_.RowsProcessed(), 2u);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM t WHERE v = 0"), 2);
}

// Names match regardless of case, as placeholders are kept in upper case: ":NUM" finds ":num".
TEST_F(OciStatementTest, NamedPlaceholdersBindByName)
{
    Run(cursor_, "CREATE TABLE t (a NUMBER(10), b VARCHAR2(10))");
    Parse("INSERT INTO t (a, b) VALUES (:num, :txt)");
    std::int32_t a = 5;
    char b[10] = "five";
    ASSERT_EQ(BindArray(":NUM", &a, 4, kTypeInteger, nullptr, 0, 0), 0);
    ASSERT_EQ(BindArray(":txt", b, sizeof b, kTypeString, nullptr, 0, 0), 0);
    // An unknown name is refused at the bind, and the two binds already made stay usable for the
    // execution that follows.
    EXPECT_EQ(BindArray(":other", b, sizeof b, kTypeString, nullptr, 0, 0), kIllegalVariable);
    ASSERT_EQ(Oci().oexec(C()), 0) << Message(cursor_.ReturnCode());
    EXPECT_EQ(QueryInt("SELECT a FROM t WHERE b = 'five'"), 5);
}

} // namespace
} // namespace wqocitest
