// Cursor entry points: open, parse, bind, define, execute, long data in pieces, fetch, cancel, close.
#include "ocicall.h"

#include <cstring>

namespace wqoci
{

namespace
{

// A null pointer gives an empty string. A negative length means zero-terminated text; any other
// length is taken exactly, so the text needs no terminator and length 2 of "abc" gives "ab".
std::string Argument(const text* prmText, sb4 prmLength)
{
    if (!prmText)
    {
        return std::string();
    }
    const char* chars = reinterpret_cast<const char*>(prmText);
    return prmLength < 0 ? std::string(chars) : std::string(chars, static_cast<size_t>(prmLength));
}

// Used by the calls that need a prepared statement. An area that is no open cursor fails with
// kInvalidCursor in CursorOf; an open cursor without a completed oparse fails here with
// kNoStatementParsed.
CursorState& ParsedCursor(Registry& prmRegistry, void* prmArea)
{
    CursorState& cursor = CursorOf(prmRegistry, prmArea);
    if (!cursor.parsed || !cursor.statement)
    {
        Throw(kNoStatementParsed);
    }
    return cursor;
}

// Position of a placeholder named in a bind call (":name" or ":n").
int PlaceholderPosition(const CursorState& prmCursor, const std::string& prmName)
{
    // A colon alone or a name without its colon is refused before the lookup.
    if (prmName.size() < 2 || prmName[0] != ':')
    {
        Throw(kIllegalVariable);
    }
    std::string key = prmName.substr(1);
    // Names match without regard to case: ":dept" and ":DEPT" both look up "DEPT", so the map's
    // keys have to be in upper case. The cast to unsigned char is needed because toupper is
    // undefined for negative char values.
    for (char& c : key)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    auto it = prmCursor.placeholders.find(key);
    if (it == prmCursor.placeholders.end())
    {
        Throw(kIllegalVariable);
    }
    return it->second;
}

// Forgets the open result and any half-collected long data. The statement, binds, defines and
// pieceData stay, so the cursor can be executed again without a new parse; oparse clears those
// itself.
void ResetExecution(CursorState& prmCursor)
{
    prmCursor.queryOpen = false;
    prmCursor.endOfData = false;
    prmCursor.rowsFetched = 0;
    prmCursor.collecting = false;
    prmCursor.pieceGiven = false;
    prmCursor.givenPiece.clear();
}

} // namespace

// Runs the prepared statement once for each row from prmFirst up to, but not including, prmEnd.
// oexec passes 0 and 1, oexn its row offset and array size. Bind values are read from the
// program's variables here, not when they were bound, so that memory must still be valid now.
void ExecuteRows(CursorState& prmCursor, sb4 prmFirst, sb4 prmEnd)
{
    // Checked before any state changes, so a missing bind leaves an earlier result and its row
    // count as they were.
    for (const auto& placeholder : prmCursor.placeholders)
    {
        if (prmCursor.binds.find(placeholder.second) == prmCursor.binds.end())
        {
            Throw(kNotAllBound);
        }
    }
    // A statement with result columns is a query. With rows 2 to 9 asked for, prmEnd becomes 3 and
    // the binds of row 2 alone are used.
    if (!prmCursor.statement->Columns().empty())
    {
        prmEnd = prmFirst + 1; // a query runs once, whatever the count
    }
    // The old result is given up before the first run; queryOpen becomes true again only after a
    // query has executed, so a failed execution leaves nothing to fetch.
    prmCursor.queryOpen = false;
    prmCursor.endOfData = false;
    prmCursor.rowsFetched = 0;
    ub4 processed = 0;
    SetRowsProcessed(prmCursor.area, 0);
    for (sb4 row = prmFirst; row < prmEnd; ++row)
    {
        try
        {
            // Values of the previous row must not carry over into this one.
            prmCursor.statement->ClearParameters();
            for (const auto& bind : prmCursor.binds)
            {
                // Long data collected by oexec is stored under the same position as its bind. A
                // bind without such data passes a null pointer and is read from its variable.
                auto pieces = prmCursor.pieceData.find(bind.first);
                prmCursor.statement->Bind(
                    bind.first, ReadBind(bind.second, row,
                                         pieces == prmCursor.pieceData.end() ? nullptr : &pieces->second));
            }
            prmCursor.statement->Execute();
        }
        catch (...)
        {
            // The count tells the program how far an array got: if rows 0 to 2 change one record
            // each and row 3 fails, it reads 3. The failure itself goes on to the entry point.
            SetRowsProcessed(prmCursor.area, processed);
            throw;
        }
        // A query stops here with a count of 0; ofen fetches its rows and counts them.
        if (!prmCursor.statement->Columns().empty())
        {
            prmCursor.queryOpen = true;
            break;
        }
        const std::int64_t changed = prmCursor.statement->RowsAffected();
        // A count of zero or below adds nothing. Without the test, -1 cast to ub4 would add
        // 4294967295.
        processed += changed > 0 ? static_cast<ub4>(changed) : 0;
        SetRowsProcessed(prmCursor.area, processed);
    }
}

} // namespace wqoci

using namespace wqoci;

// Ties the program's cursor area to a logged-on lda. Opening an area that is already a cursor
// replaces its state, so its statement, binds and defines are gone.
extern "C" sword oopen(void* cursor, void* lda, text* dbn, sword dbnl, sword arsize, text* uid, sword uidl)
{
    // The database name, area size and user of older versions are not used.
    (void)dbn;
    (void)dbnl;
    (void)arsize;
    (void)uid;
    (void)uidl;
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       // Tested first because AddCursor writes a serial number into the area.
                       if (!cursor)
                       {
                           Throw(kInvalidCursor);
                       }
                       // Fails with kNotLoggedOn before anything is registered for the cursor.
                       LogonState& logon = LogonFor(prmRegistry, lda);
                       prmRegistry.AddCursor(cursor, logon);
                       SetRowsProcessed(cursor, 0);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// The lookup is made for its check: closing an area that is not an open cursor fails with
// kInvalidCursor instead of passing unnoticed.
extern "C" sword oclose(void* cursor)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       (void)CursorOf(prmRegistry, cursor);
                       prmRegistry.RemoveCursor(cursor);
                       // The area is the program's memory and outlives the registry entry, so the
                       // return code can still be written after the removal.
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Replaces whatever the cursor held with a new statement. Binds and defines belong to the old
// text's positions, so the program has to repeat them after each parse.
extern "C" sword oparse(void* cursor, text* sqlstm, sb4 sqllen, sword defflg, ub4 lngflg)
{
    // Parsing is always deferred: the engine reports errors of the text when it executes, which is
    // when a deferred parse reports them too. Every language version behaves as version 7.
    (void)defflg;
    (void)lngflg;
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = CursorOf(prmRegistry, cursor);
                       // Cleared first and set again as the last step: if scanning or preparing
                       // throws, ParsedCursor refuses the cursor until a later oparse succeeds.
                       state.parsed = false;
                       state.statement.reset();
                       state.binds.clear();
                       state.defines.clear();
                       state.pieceData.clear();
                       ResetExecution(state);
                       state.text = Argument(sqlstm, sqllen);
                       // The map made here is what obndrn and obindps resolve names with, and what
                       // ExecuteRows compares with the binds.
                       state.placeholders = ScanPlaceholders(state.text);
                       // The statement is prepared on the session of the logon, which all cursors
                       // of that lda share, and so do their transactions.
                       state.statement = state.logon->session->Prepare(state.text);
                       state.parsed = true;
                       SetRowsProcessed(cursor, 0);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Binds a variable to a numbered placeholder. Only the addresses are kept; value and indicator are
// read when the statement executes, so the program can change them between executions without
// binding again.
extern "C" sword obndrn(void* cursor, sword sqlvn, ub1* progv, sword progvl, sword ftype, sword scale,
                        sb2* indp, text* fmt, sword fmtl, sword fmtt)
{
    (void)scale; // numbers travel as binary integers and floats, packed decimals are not supported
    (void)fmt;
    (void)fmtl;
    (void)fmtt;
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       // The number goes through the same lookup as a name: 3 becomes ":3" and
                       // finds the key "3". A number that the text does not use fails with
                       // kIllegalVariable.
                       const int position = PlaceholderPosition(state, ":" + std::to_string(sqlvn));
                       if (!IsSupportedType(ftype))
                       {
                           Throw(kUnsupportedType);
                       }
                       Bind bind;
                       bind.value = progv;
                       bind.length = progvl;
                       bind.type = ftype;
                       bind.indicator = indp;
                       // A second bind of the same position replaces the first.
                       state.binds[position] = bind;
                       // Pieces left from an earlier piecewise bind would otherwise be handed to
                       // ReadBind together with the new variable.
                       state.pieceData.erase(position);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Binds by name, with a choice of two modes: opcode 0 announces long data to be sent in pieces,
// opcode 1 binds a variable or an array whose rows lie a given distance apart.
extern "C" sword obindps(void* cursor, ub1 opcode, text* sqlvar, sb4 sqlvl, ub1* pvctx, sb4 progvl,
                         sword ftype, sword scale, sb2* indp, ub2* alenp, ub2* rcodep, sb4 pvSkip,
                         sb4 indSkip, sb4 alenSkip, sb4 rcSkip, ub4 maxsiz, ub4* cursiz, text* fmt, sb4 fmtl,
                         sword fmtt)
{
    // Actual lengths, column return codes, PL/SQL tables and formats are not supported.
    (void)scale;
    (void)alenp;
    (void)rcodep;
    (void)alenSkip;
    (void)rcSkip;
    (void)maxsiz;
    (void)cursiz;
    (void)fmt;
    (void)fmtl;
    (void)fmtt;
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       const int position = PlaceholderPosition(state, Argument(sqlvar, sqlvl));
                       // An unknown opcode is answered with the same code as an unsupported type.
                       if (!IsSupportedType(ftype) || opcode > 1)
                       {
                           Throw(kUnsupportedType);
                       }
                       Bind bind;
                       bind.length = progvl;
                       bind.type = ftype;
                       bind.indicator = indp;
                       if (opcode == 0)
                       {
                           // The value is asked for piece by piece when the statement executes.
                           bind.piecewise = true;
                           // Here pvctx is not data but a context pointer of the program's, which
                           // ogetpi hands back so that the program knows which bind wants a piece.
                           bind.pieceContext = pvctx;
                       }
                       else
                       {
                           bind.value = pvctx;
                           // The strides go to ReadBind with the row number, for arrays whose
                           // elements are not simply adjacent.
                           bind.valueStride = pvSkip;
                           bind.indicatorStride = indSkip;
                       }
                       state.binds[position] = bind;
                       state.pieceData.erase(position);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Names the buffer for one column of the select list, counted from 1. Nothing is written to it
// until ofen stores a row.
extern "C" sword odefin(void* cursor, sword pos, ub1* buf, sword bufl, sword ftype, sword scale, sb2* indp,
                        text* fmt, sword fmtl, sword fmtt, ub2* rlen, ub2* rcode)
{
    (void)scale;
    (void)fmt;
    (void)fmtl;
    (void)fmtt;
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       // Only the lower bound is checked here; ofen compares the position with the
                       // number of columns.
                       if (pos < 1)
                       {
                           Throw(kNotInSelectList);
                       }
                       if (!IsSupportedType(ftype))
                       {
                           Throw(kUnsupportedType);
                       }
                       Define define;
                       define.buffer = buf;
                       define.length = bufl;
                       define.type = ftype;
                       define.indicator = indp;
                       define.returnLength = rlen;
                       define.returnCode = rcode;
                       state.defines[pos] = define;
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Executes once, or drives the collection of long data. With piecewise binds each call answers
// kNextPieceToInsert until all pieces are in, and the program calls osetpi before calling oexec
// again. For two such binds, the first sent in two pieces and the second in one, the fourth oexec
// call runs the statement.
extern "C" sword oexec(void* cursor)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       // Not collecting means a new execution starts; otherwise this call takes
                       // over the piece that osetpi left.
                       if (!state.collecting)
                       {
                           state.pieceBinds.clear();
                           for (const auto& bind : state.binds)
                           {
                               if (bind.second.piecewise)
                               {
                                   state.pieceBinds.push_back(bind.first);
                               }
                           }
                           if (!state.pieceBinds.empty())
                           {
                               // Long data comes first, piece by piece, before the statement runs.
                               ResetExecution(state);
                               // Has to follow ResetExecution, which clears this flag.
                               state.collecting = true;
                               state.pieceIndex = 0;
                               state.expectedPiece = kFirstPiece;
                               // Pieces are appended, so data of an earlier execution would
                               // otherwise stay in front of the new data.
                               state.pieceData.clear();
                               SetRowsProcessed(cursor, 0);
                               // This code is a request, not a fault. The state set above stays in
                               // the cursor and the next call continues from it.
                               Throw(kNextPieceToInsert);
                           }
                       }
                       else
                       {
                           // A repeated oexec without an osetpi in between asks again and moves
                           // nothing on.
                           if (!state.pieceGiven)
                           {
                               Throw(kNextPieceToInsert);
                           }
                           state.pieceData[state.pieceBinds[state.pieceIndex]] += state.givenPiece;
                           // The piece is used up; the next oexec needs a new one from osetpi.
                           state.givenPiece.clear();
                           state.pieceGiven = false;
                           // Only a last or single piece completes the value. After any other type
                           // the same bind is asked for its next piece.
                           if (state.givenPieceType != kLastPiece && state.givenPieceType != kOnePiece)
                           {
                               state.expectedPiece = kNextPiece;
                               Throw(kNextPieceToInsert);
                           }
                           // The value is complete, so the next piecewise bind starts with its
                           // first piece. Past the last bind the code falls through to the
                           // execution.
                           if (++state.pieceIndex < state.pieceBinds.size())
                           {
                               state.expectedPiece = kFirstPiece;
                               Throw(kNextPieceToInsert);
                           }
                           // Cleared before the statement runs: if it fails, the next oexec starts
                           // a new collection instead of waiting for a piece.
                           state.collecting = false;
                       }
                       ExecuteRows(state, 0, 1);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Tells the program which piece oexec waits for and for which bind. It changes no state, and each
// output pointer may be null.
extern "C" sword ogetpi(void* cursor, ub1* piecep, void** ctxpp, ub4* iterp, ub4* indexp)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       // Valid only between a kNextPieceToInsert answer and the end of the
                       // collection.
                       if (!state.collecting)
                       {
                           Throw(kFetchOutOfSequence);
                       }
                       if (piecep)
                       {
                           *piecep = state.expectedPiece;
                       }
                       if (ctxpp)
                       {
                           *ctxpp = state.binds[state.pieceBinds[state.pieceIndex]].pieceContext;
                       }
                       if (iterp)
                       {
                           *iterp = 0;
                       }
                       if (indexp)
                       {
                           *indexp = 0;
                       }
                       return 0;
                   });
}

// Hands over one piece for the next oexec. The bytes are copied, so the program can reuse its
// buffer at once; a second call before oexec replaces the piece instead of adding to it.
extern "C" sword osetpi(void* cursor, ub1 piece, void* bufp, ub4* lenp)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       if (!state.collecting)
                       {
                           Throw(kFetchOutOfSequence);
                       }
                       if (piece > kLastPiece)
                       {
                           Throw(kUnsupportedType);
                       }
                       // A null length pointer counts as 0. An empty piece is accepted, which lets
                       // a program end a value with an empty last piece.
                       const ub4 length = lenp ? *lenp : 0;
                       if (length > 0 && !bufp)
                       {
                           Throw(kUnsupportedType);
                       }
                       state.givenPiece.assign(static_cast<const char*>(bufp), length);
                       state.givenPieceType = piece;
                       state.pieceGiven = true;
                       return 0;
                   });
}

// Stores up to nrows rows into the defined buffers, starting at array row 0 in each call. The
// area's row count is the total since the execution, so the program finds the size of a batch from
// the difference to the previous count.
extern "C" sword ofen(void* cursor, sword nrows)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       CursorState& state = ParsedCursor(prmRegistry, cursor);
                       if (nrows < 1 || nrows > 32767)
                       {
                           Throw(kIterationCount);
                       }
                       if (!state.queryOpen)
                       {
                           Throw(kFetchOutOfSequence);
                       }
                       // Once the end was seen, further calls give the same answer without asking
                       // the statement again.
                       if (state.endOfData)
                       {
                           Throw(kNoDataFound);
                       }
                       const std::vector<wqstandin::ColumnInfo>& columns = state.statement->Columns();
                       // Checked before the first row is fetched, so a wrong define costs no data.
                       // Positions below 1 were refused by odefin.
                       for (const auto& define : state.defines)
                       {
                           if (static_cast<size_t>(define.first) > columns.size())
                           {
                               Throw(kNotInSelectList);
                           }
                       }
                       int warning = 0;
                       sword row = 0;
                       try
                       {
                           std::vector<wqstandin::Value> values;
                           for (; row < nrows; ++row)
                           {
                               // A short batch still delivers: with 7 rows left and nrows 10, rows
                               // 0 to 6 are stored, the count grows by 7 and the call answers
                               // kNoDataFound.
                               if (!state.statement->Fetch(values))
                               {
                                   state.endOfData = true;
                                   break;
                               }
                               for (const auto& define : state.defines)
                               {
                                   const size_t column = static_cast<size_t>(define.first) - 1;
                                   // A row with fewer values than columns gives NULL for the rest.
                                   const wqstandin::Value value =
                                       column < values.size() ? values[column] : wqstandin::Value::Null();
                                   const int code = StoreColumn(define.second, row, value, columns[column]);
                                   // One code has to stand for the whole batch, and truncation
                                   // outranks NULL: NULL then truncated gives kTruncated, and a
                                   // later NULL does not change it back.
                                   if (code == kTruncated || (code == kFetchedNull && warning == 0))
                                   {
                                       warning = code;
                                   }
                               }
                           }
                       }
                       catch (...)
                       {
                           // The rows before the failing one were delivered.
                           state.rowsFetched += static_cast<ub4>(row);
                           SetRowsProcessed(cursor, state.rowsFetched);
                           throw;
                       }
                       // Two calls that deliver 10 and 4 rows leave 14 in the area.
                       state.rowsFetched += static_cast<ub4>(row);
                       SetRowsProcessed(cursor, state.rowsFetched);
                       // The end of the data outranks a warning from the same batch.
                       if (state.endOfData)
                       {
                           Throw(kNoDataFound);
                       }
                       if (warning != 0)
                       {
                           // The rows are stored and counted although the call answers with a
                           // code; the next ofen goes on with the following row.
                           Throw(warning);
                       }
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}

// Ends the query or abandons a collection of long data. Binds and defines are kept, so oexec can
// follow directly; ofen fails with kFetchOutOfSequence until then.
extern "C" sword ocan(void* cursor)
{
    return Guarded(cursor,
                   [&](Registry& prmRegistry) -> sword
                   {
                       // CursorOf instead of ParsedCursor: cancelling a cursor that has no
                       // statement yet succeeds.
                       CursorState& state = CursorOf(prmRegistry, cursor);
                       if (state.statement)
                       {
                           state.statement->CloseCursor();
                       }
                       ResetExecution(state);
                       prmRegistry.Succeed(cursor);
                       return 0;
                   });
}
