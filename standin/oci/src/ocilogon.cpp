// Logon entry points: log on and off, auto-commit, commit, rollback and error messages.
#include "ocicall.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <cstring>

namespace wqoci
{

namespace
{

// Text of a call argument: a length of -1 (or any negative one) means zero-terminated.
std::string Argument(const text* prmText, sword prmLength)
{
    // A missing argument becomes an empty string, which olog then tries to fill from the user
    // argument.
    if (!prmText)
    {
        return std::string();
    }
    const char* chars = reinterpret_cast<const char*>(prmText);
    return prmLength < 0 ? std::string(chars) : std::string(chars, static_cast<size_t>(prmLength));
}

} // namespace

// Gate for the calls that need a session: an area that is not registered, or whose session is not
// set, fails with kNotLoggedOn, so callers can use the session without a test.
LogonState& LogonFor(Registry& prmRegistry, void* prmArea)
{
    LogonState* logon = prmRegistry.FindLogon(prmArea);
    if (!logon || !logon->session)
    {
        Throw(kNotLoggedOn);
    }
    return *logon;
}

// The reference holds until the cursor is closed or opened again, or its logon is removed, which
// removes its cursors too.
CursorState& CursorOf(Registry& prmRegistry, void* prmArea)
{
    CursorState* cursor = prmRegistry.FindCursor(prmArea);
    if (!cursor)
    {
        Throw(kInvalidCursor);
    }
    return *cursor;
}

} // namespace wqoci

using namespace wqoci;

namespace
{
// A host string "ADDRESS:PORT" (digits after the last ":", no "/") names a listener on the network
// rather than a database file: the log-on connects there and waits for it to answer. This library
// serves no database over the network, so the wait ends only badly: the break call (ORA-01013), the
// listener closing the connection or answering (ORA-12537), or no listener at all (ORA-12541). It
// models a server that does not answer.
bool IsListenerAddress(const std::string& prmHost, std::string& prmAddress, int& prmPort)
{
    const size_t colon = prmHost.rfind(':');
    if (prmHost.find('/') != std::string::npos || colon == std::string::npos || colon == 0 ||
        colon + 1 == prmHost.size() || prmHost.size() - colon > 6 ||
        prmHost.find_first_not_of("0123456789", colon + 1) != std::string::npos)
    {
        return false;
    }
    prmAddress = prmHost.substr(0, colon);
    prmPort = std::atoi(prmHost.c_str() + colon + 1);
    return prmPort > 0 && prmPort < 65536;
}

void WaitForListener(Registry& prmRegistry, void* prmLda, const std::string& prmHost)
{
    std::string address;
    int port = 0;
    if (!IsListenerAddress(prmHost, address, port))
    {
        return;
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        if (fd >= 0)
        {
            ::close(fd);
        }
        Throw(kNoListener);
    }
    std::atomic<bool> broken{false};
    prmRegistry.SetLoggingOn(prmLda, &broken);
    int code = 0;
    while (code == 0)
    {
        pollfd ready = {fd, POLLIN, 0};
        const int got = ::poll(&ready, 1, 20);
        if (broken.load())
        {
            code = kUserCancel;
        }
        else if (got > 0 || (got < 0 && errno != EINTR))
        {
            code = kConnectionClosed;
        }
    }
    prmRegistry.SetLoggingOn(prmLda, nullptr);
    ::close(fd);
    Throw(code);
}
} // namespace

extern "C" sword olog(void* lda, ub1* hda, text* uid, sword uidl, text* pswd, sword pswdl, text* conn,
                      sword connl, ub4 mode)
{
    (void)mode; // calls always block here
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       if (!lda)
                       {
                           Throw(kNotLoggedOn);
                       }
                       prmRegistry.RemoveLogon(lda);
                       std::string user = Argument(uid, uidl);
                       std::string password = Argument(pswd, pswdl);
                       std::string host = Argument(conn, connl);
                       // The user argument may carry all three: "user/password@host".
                       const size_t at = user.find('@');
                       if (at != std::string::npos)
                       {
                           if (host.empty())
                           {
                               host = user.substr(at + 1);
                           }
                           user.erase(at);
                       }
                       const size_t slash = user.find('/');
                       if (slash != std::string::npos)
                       {
                           if (password.empty())
                           {
                               password = user.substr(slash + 1);
                           }
                           user.erase(slash);
                       }
                       if (user.empty())
                       {
                           Throw(kLogonDenied);
                       }
                       if (password.empty())
                       {
                           Throw(kNullPassword);
                       }
                       WaitForListener(prmRegistry, lda, host);
                       std::unique_ptr<wqstandin::Session> session;
                       try
                       {
                           session = wqstandin::Session::Open(DatabasePathForHost(host), user, password);
                       }
                       catch (const wqstandin::Error& error)
                       {
                           throw CallFailure{FromEngine(error, kUnresolvedHost)};
                       }
                       if (session->GetProduct() != wqstandin::Product::Oracle)
                       {
                           throw CallFailure{CallError{kUnresolvedHost, StandardText(kUnresolvedHost) + " (" +
                                                                            session->DatabasePath() +
                                                                            " does not play Oracle)"}};
                       }
                       // Sessions start in a transaction that only commit ends.
                       session->SetAutoCommit(false);
                       LogonState& logon = prmRegistry.AddLogon(lda);
                       logon.session = std::move(session);
                       prmRegistry.SetBreakTarget(lda, logon.session.get());
                       if (hda)
                       {
                           std::memset(hda, 0, kHostDataAreaSize);
                       }
                       prmRegistry.Succeed(lda);
                       SetRowsProcessed(lda, 0);
                       return 0;
                   });
}

// Commits and ends the logon. The lda is logged off even when the commit fails, and the program
// then gets the error of the commit.
extern "C" sword ologof(void* lda)
{
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       LogonState& logon = LogonFor(prmRegistry, lda);
                       // A normal log-off commits; when the commit fails the work is rolled back as the
                       // session closes.
                       try
                       {
                           logon.session->Commit();
                       }
                       catch (...)
                       {
                           // Removes the session and its cursors, so the logon reference must not
                           // be used afterwards.
                           prmRegistry.RemoveLogon(lda);
                           throw;
                       }
                       prmRegistry.RemoveLogon(lda);
                       prmRegistry.Succeed(lda);
                       return 0;
                   });
}

// Auto-commit is a setting of the session and so applies to all cursors of this lda, until ocof or
// a new logon turns it off.
extern "C" sword ocon(void* lda)
{
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       LogonFor(prmRegistry, lda).session->SetAutoCommit(true);
                       prmRegistry.Succeed(lda);
                       return 0;
                   });
}

extern "C" sword ocof(void* lda)
{
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       LogonFor(prmRegistry, lda).session->SetAutoCommit(false);
                       prmRegistry.Succeed(lda);
                       return 0;
                   });
}

// Commits the work of all cursors opened on this lda, since they share its session.
extern "C" sword ocom(void* lda)
{
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       LogonFor(prmRegistry, lda).session->Commit();
                       prmRegistry.Succeed(lda);
                       return 0;
                   });
}

// Like ocom, this reaches the work of all cursors on the lda, not just the latest statement.
extern "C" sword orol(void* lda)
{
    return Guarded(lda,
                   [&](Registry& prmRegistry) -> sword
                   {
                       LogonFor(prmRegistry, lda).session->Rollback();
                       prmRegistry.Succeed(lda);
                       return 0;
                   });
}

// Copies the text for a return code and answers its length without the terminator. It does not go
// through Guarded but takes the lock itself, and it leaves the return code in the area untouched,
// so asking for a text does not disturb the result being asked about.
extern "C" sword oerhms(void* lda, sb2 rcode, text* buf, sword bufsiz)
{
    Registry& registry = Registry::Instance();
    std::unique_lock<std::mutex> lock = registry.Lock();
    if (!buf || bufsiz <= 0)
    {
        return 0;
    }
    try
    {
        // Return codes are unsigned 16-bit numbers; the argument carries them as a signed one.
        const std::string message = registry.TextFor(registry.FindLogon(lda), static_cast<ub2>(rcode));
        // One byte is kept for the terminator: a buffer of 10 takes at most 9 characters.
        const size_t copied = std::min(message.size(), static_cast<size_t>(bufsiz) - 1);
        std::memcpy(buf, message.data(), copied);
        buf[copied] = 0;
        return static_cast<sword>(copied);
    }
    catch (...)
    {
        // No exception may leave a C entry point; the program gets an empty text instead.
        buf[0] = 0;
        return 0;
    }
}

// The break call: from another thread (or a signal's watcher) while an entry point of the logon runs,
// it cancels the statement in progress, which then fails with ORA-01013. It does not take the lock
// of the entry points, which the running call holds.
extern "C" sword obreak(void* lda)
{
    try
    {
        return Registry::Instance().Break(lda) ? 0 : kNotLoggedOn;
    }
    catch (...)
    {
        return kInternalError;
    }
}
