// The one exception of the SQL library, its optional hook and the statement trace file.
#pragma once

#include <cstdint>

#include "wqcorestring.h"

class SQLStatement;
class SQLException;

// Set by applications that want extra text attached to every SQLException; null at start.
using SQLExceptionHookFunction = WQString (*)(SQLException& prmException);
extern SQLExceptionHookFunction SQLExceptionHook;

class SQLException
{
public:
    // The statement, when given, is described into the exception (its detailed description goes to
    // the trace file, its SQL text is kept); otherwise the statement text argument is kept.
    SQLException(const char* prmMessageP, SQLStatement* prmStatementP, int prmNativeCode,
                 const WQString& prmStatementText = WQString());
    SQLException(const SQLException& prmOther);
    SQLException& operator=(const SQLException& prmOther);
    virtual ~SQLException();

    // The full text: the message, and when a statement text exists a line break, "SQLStatement: "
    // and the statement text with a blank after every comma.
    virtual const char* GetText() const;
    WQString BuildText() const;
    // Shows the full text in a message box (OK / Cancel); Cancel also writes it to the console.
    void Show() const;

    std::int32_t GetNativeCode() const { return nativeCode_; }
    const WQString& GetMessage() const { return message_; }
    const WQString& GetStatementText() const { return statementText_; }
    const WQString& GetExtraText() const { return extraText_; }
    // The ODBC driver's SQLSTATE ("" where the backend has none, as on the Oracle call interface).
    const WQString& GetSqlState() const { return sqlState_; }
    void SetSqlState(const WQString& prmState) { sqlState_ = prmState; }
    // Whether the failure means that the session with the server is gone (its open transaction with
    // it): set by the backend that raised it, from its own codes.
    bool IsConnectionLost() const { return connectionLost_; }
    void SetConnectionLost(bool prmLost) { connectionLost_ = prmLost; }
    // Whether the statement never reached the server: a cancel requested before it started held it
    // back (set by the backend that refused it).
    bool IsNotSent() const { return notSent_; }
    void SetNotSent(bool prmNotSent) { notSent_ = prmNotSent; }

    // Statement tracing, switched on by the environment variable QUILLDBG; the file QuillDBG.txt is
    // written in the directory SCHEDULERLOGFILES names, or in the current directory when unset.
    static bool TraceEnabled();
    static void TraceWrite(const WQString& prmPrefix, const WQString& prmText);
    static void TraceWrite(const char* prmPrefixP, const char* prmTextP);
    // The trace file's path once tracing has been asked for ("" before, or when tracing is off).
    static const WQString& TracePath();
    // Whether the trace holds every line asked for, at least one.
    static bool TraceWritten();
    // Why the trace that QUILLDBG asks for could not be opened or lost a line (a full disk, say): the
    // path and the reason; "" while nothing failed. After a failed write nothing more is written.
    static const WQString& TraceFailure();

private:
    std::int32_t nativeCode_;
    WQString message_;
    WQString statementText_;
    WQString extraText_;
    WQString sqlState_;
    bool connectionLost_ = false;
    bool notSent_ = false;
    mutable WQString fullText_;
};
