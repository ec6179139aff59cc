// What the two backends share beyond the inline helpers: the title check of the log-on, the outer
// join form of Oracle, the pause of the schema operations between attempts (which tests may replace),
// the attempts themselves and a silenced execution.
#include "sqlbackendsupport.h"

#include <string>

#include "databaseconnection.h"
#include "sqlstatement.h"
#include "sqlwhere.h"
#include "wqcoreassert.h"
#include "wqplatform.h"

SQLOuterJoinSides SQLOuterJoinCondition(const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                                        const WQString& prmLinkedFieldTable1,
                                        const WQString& prmLinkedFieldTable2)
{
    WQASSERT(prmMainTableName.Length() > 0 && prmOptionalFKTable.Length() > 0 &&
             prmLinkedFieldTable1.Length() > 0);
    const WQString& field2 = prmLinkedFieldTable2.empty() ? prmLinkedFieldTable1 : prmLinkedFieldTable2;
    SQLOuterJoinSides sides;
    sides.mainSide =
        (SQLHasNoDot(prmLinkedFieldTable1) ? prmMainTableName + "." : WQString()) + prmLinkedFieldTable1;
    sides.optionalSide = (SQLHasNoDot(field2) ? prmOptionalFKTable + "." : WQString()) + field2;
    return sides;
}

void SQLAppendOracleOuterJoin(WQString& prmFromClause, WQString& prmWhereText,
                              const WQString& prmMainTableName, const WQString& prmOptionalFKTable,
                              const SQLOuterJoinSides& prmSides)
{
    if (prmFromClause.find(prmMainTableName) == std::string::npos)
    {
        AppendToList(prmFromClause, prmMainTableName);
    }
    if (prmFromClause.find(prmOptionalFKTable) == std::string::npos)
    {
        AppendToList(prmFromClause, prmOptionalFKTable);
    }
    if (!prmWhereText.empty())
    {
        prmWhereText += " AND ";
    }
    prmWhereText += prmSides.mainSide + " = " + prmSides.optionalSide + "(+)";
}

void SQLReserveRowIds(DatabaseConnection* prmConnectionP, const WQString& prmTableName, SQLId* prmRetIdV,
                      int prmRowStride, int prmNumElem, int prmFirstRow)
{
    DatabaseConnection* seqP = prmConnectionP->GetSeqConnection();
    if (seqP == nullptr || !seqP->IsConnected())
    {
        throw SQLException("no sequence connection to reserve identifiers from", nullptr, 0, WQString());
    }
    SQLId first = seqP->ReserveIds(prmTableName, prmNumElem - prmFirstRow);
    for (int row = prmFirstRow; row < prmNumElem; ++row)
    {
        SQLId& element = prmRowStride > 0
                             ? *reinterpret_cast<SQLId*>(reinterpret_cast<unsigned char*>(prmRetIdV) +
                                                         static_cast<std::size_t>(row) *
                                                             static_cast<std::size_t>(prmRowStride))
                             : prmRetIdV[row];
        element = first.GetValue() + (row - prmFirstRow);
    }
}

bool SQLTitleStopsLogOn()
{
    std::string title;
    if (!WQGetConsoleTitle(title) || title.find_first_of("()") == std::string::npos)
    {
        return false;
    }
    (void)WQMessageBox("Error in Application title... The specified name contains parenthesis.\n"
                       "Please change the name under the program manager icon.",
                       "Application name error", WQBoxButtons::Ok);
    return true;
}

SQLSchemaPauseFunction gblSQLSchemaPauseP = nullptr;

void SQLSchemaPause(unsigned prmMilliseconds)
{
    if (gblSQLSchemaPauseP != nullptr)
    {
        gblSQLSchemaPauseP(prmMilliseconds);
    }
    else
    {
        WQSleep(prmMilliseconds);
    }
}

bool SQLAttemptWithPauses(int prmAttempts, unsigned prmPauseMs, const std::function<void()>& prmAttempt,
                          bool prmResultSoFar)
{
    bool result = prmResultSoFar;
    for (int attempt = 1; attempt <= prmAttempts; ++attempt)
    {
        try
        {
            prmAttempt();
            return true;
        }
        catch (const SQLException&)
        {
            // Absorbed: expected while another session holds a lock; wait and try again.
            result = false;
            SQLSchemaPause(prmPauseMs);
        }
    }
    return result;
}

bool SQLExecuteSilenced(SQLStatement& prmStatement)
{
    SQLExceptionHookSilencer silencer;
    try
    {
        prmStatement.Execute();
        return true;
    }
    catch (const SQLException&)
    {
        // Absorbed: the failure is the answer.
        return false;
    }
}
