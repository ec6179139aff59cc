// A recording layer in front of the stand-in call interface library, for the tests: it is found under
// the library's own file name, forwards every call to the library at WQ_OCI_TARGET, and keeps one line
// per call that the tests read back (what the backend passed, and what the library answered).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using sword = int;
using sb4 = std::int32_t;
using ub4 = std::uint32_t;
using sb2 = std::int16_t;
using ub2 = std::uint16_t;
using ub1 = std::uint8_t;
using text = unsigned char;

// Newline-ended records pile up here across tests and connections until wqocispy_clear, so a test
// that counts calls must clear first or reckon with those of the log-on.
std::string gblCalls;

// Looks an entry point up by name in the forwarded-to library. Failure ends the process instead of
// returning null, so the wrappers call the result without a check.
void* Target(const char* prmNameP)
{
    // A local static, so the library is opened once, at the first forwarded call, and stays
    // loaded. RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
    // RTLD_LOCAL keeps the library's names, which equal the ones exported below, out of the global
    // scope.
    static void* gblLibraryP = dlopen(WQ_OCI_TARGET, RTLD_NOW | RTLD_LOCAL);
    if (gblLibraryP == nullptr)
    {
        std::fprintf(stderr, "ocispy: %s\n", dlerror());
        std::abort();
    }
    // The search goes through this handle and not the global scope, where the same name would lead
    // back to the wrapper and recurse without end.
    void* entryP = dlsym(gblLibraryP, prmNameP);
    if (entryP == nullptr)
    {
        std::abort();
    }
    return entryP;
}

// F comes from decltype of the wrapper itself, so the cast follows when a wrapper's parameter list
// changes. C names carry no types, so nothing checks that the library's function has the same
// list.
template <typename F> F Real(const char* prmNameP)
{
    return reinterpret_cast<F>(Target(prmNameP));
}

// The line break is the only separator: a recorded text that holds one itself would read back as
// two lines.
void Record(const std::string& prmLine)
{
    gblCalls += prmLine;
    gblCalls += '\n';
}

// Reads up to the zero byte and ignores the length passed beside it, so it suits the
// zero-terminated texts that come with length -1.
std::string Str(const text* prmTextP)
{
    return prmTextP != nullptr ? std::string(reinterpret_cast<const char*>(prmTextP)) : std::string("(null)");
}

// Widening to long long lets one function print all the integer types used here. A ub1 comes out
// as a number, not a character, and a comparison as 1 or 0.
std::string N(long long prmValue)
{
    return std::to_string(prmValue);
}
} // namespace

// C linkage keeps the names unmangled, which is how the loader binds the backend's calls to these
// functions. Default visibility exports them even where a build hides symbols.
extern "C"
{
    // The calls recorded since the last clear, one per line.
    __attribute__((visibility("default"))) const char* wqocispy_calls()
    {
        // Points into the live buffer: the next recorded call or a clear may invalidate it, so the
        // reader has to copy the text at once.
        return gblCalls.c_str();
    }
    __attribute__((visibility("default"))) void wqocispy_clear()
    {
        gblCalls.clear();
    }

    // Forwards first, because the line ends with the return code. Of the password only the length
    // is recorded, not the text.
    __attribute__((visibility("default"))) sword olog(void* lda, ub1* hda, text* uid, sword uidl, text* pswd,
                                                      sword pswdl, text* conn, sword connl, ub4 mode)
    {
        sword rc = Real<decltype(&olog)>("olog")(lda, hda, uid, uidl, pswd, pswdl, conn, connl, mode);
        // The hda figure is the distance in bytes from lda, which has a meaning only when both
        // areas lie in one block: a host data area placed straight after 64 bytes gives hda+64.
        Record("olog " + Str(uid) + " " + N(uidl) + " " + N(pswdl) + " " + N(connl) + " " + N(mode) +
               " hda+" +
               N(static_cast<unsigned char*>(static_cast<void*>(hda)) - static_cast<unsigned char*>(lda)) +
               " -> " + N(rc));
        return rc;
    }
    __attribute__((visibility("default"))) sword ologof(void* lda)
    {
        // Recorded before forwarding, as in the other wrappers whose line holds no result, so the
        // line is there whatever the library answers.
        Record("ologof");
        return Real<decltype(&ologof)>("ologof")(lda);
    }
    __attribute__((visibility("default"))) sword ocon(void* lda)
    {
        Record("ocon");
        return Real<decltype(&ocon)>("ocon")(lda);
    }
    __attribute__((visibility("default"))) sword ocof(void* lda)
    {
        Record("ocof");
        return Real<decltype(&ocof)>("ocof")(lda);
    }
    __attribute__((visibility("default"))) sword ocom(void* lda)
    {
        Record("ocom");
        return Real<decltype(&ocom)>("ocom")(lda);
    }
    __attribute__((visibility("default"))) sword orol(void* lda)
    {
        Record("orol");
        return Real<decltype(&orol)>("orol")(lda);
    }
    __attribute__((visibility("default"))) sword oerhms(void* lda, sb2 rcode, text* buf, sword bufsiz)
    {
        // Holds the code asked about and the buffer size, as in "oerhms 900 512"; the message
        // itself is written to buf only by the call that follows.
        Record("oerhms " + N(rcode) + " " + N(bufsiz));
        return Real<decltype(&oerhms)>("oerhms")(lda, rcode, buf, bufsiz);
    }
    __attribute__((visibility("default"))) sword oopen(void* cursor, void* lda, text* dbn, sword dbnl,
                                                       sword arsize, text* uid, sword uidl)
    {
        // The two pointers are recorded as 1 when null, so "oopen 1 -1 -1 1 -1" means that neither
        // dbn nor uid was given.
        Record("oopen " + N(dbn == nullptr) + " " + N(dbnl) + " " + N(arsize) + " " + N(uid == nullptr) +
               " " + N(uidl));
        return Real<decltype(&oopen)>("oopen")(cursor, lda, dbn, dbnl, arsize, uid, uidl);
    }
    __attribute__((visibility("default"))) sword oclose(void* cursor)
    {
        Record("oclose");
        return Real<decltype(&oclose)>("oclose")(cursor);
    }
    __attribute__((visibility("default"))) sword oparse(void* cursor, text* sqlstm, sb4 sqllen, sword defflg,
                                                        ub4 lngflg)
    {
        // The statement goes last because it contains spaces; what follows the third number is the
        // SQL text.
        Record("oparse " + N(sqllen) + " " + N(defflg) + " " + N(lngflg) + " " + Str(sqlstm));
        return Real<decltype(&oparse)>("oparse")(cursor, sqlstm, sqllen, defflg, lngflg);
    }
    __attribute__((visibility("default"))) sword oexec(void* cursor)
    {
        sword rc = Real<decltype(&oexec)>("oexec")(cursor);
        Record("oexec -> " + N(rc));
        return rc;
    }
    __attribute__((visibility("default"))) sword oexn(void* cursor, sword iters, sword rowoff)
    {
        Record("oexn " + N(iters) + " " + N(rowoff));
        return Real<decltype(&oexn)>("oexn")(cursor, iters, rowoff);
    }
    __attribute__((visibility("default"))) sword obndrn(void* cursor, sword sqlvn, ub1* progv, sword progvl,
                                                        sword ftype, sword scale, sb2* indp, text* fmt,
                                                        sword fmtl, sword fmtt)
    {
        // The two flags run opposite ways: indp gives 1 when present, fmt gives 1 when null. In
        // "obndrn 1 4 3 -1 0 1 -1 -1", variable 1 has 4 bytes, type 3, scale -1, no indicator and
        // no format.
        Record("obndrn " + N(sqlvn) + " " + N(progvl) + " " + N(ftype) + " " + N(scale) + " " +
               N(indp != nullptr) + " " + N(fmt == nullptr) + " " + N(fmtl) + " " + N(fmtt));
        return Real<decltype(&obndrn)>("obndrn")(cursor, sqlvn, progv, progvl, ftype, scale, indp, fmt, fmtl,
                                                 fmtt);
    }
    __attribute__((visibility("default"))) sword obindps(void* cursor, ub1 opcode, text* sqlvar, sb4 sqlvl,
                                                         ub1* pvctx, sb4 progvl, sword ftype, sword scale,
                                                         sb2* indp, ub2* alen, ub2* arcode, sb4 pvSkip,
                                                         sb4 indSkip, sb4 alenSkip, sb4 rcSkip, ub4 maxsiz,
                                                         ub4* cursiz, text* fmt, sb4 fmtl, sword fmtt)
    {
        // Leaves out alen, arcode, their skips, maxsiz, cursiz and the format arguments, which are
        // forwarded all the same. A test that needs one of them must extend this line and the
        // expected texts with it.
        Record("obindps " + N(opcode) + " " + Str(sqlvar) + " " + N(sqlvl) + " " + N(progvl) + " " +
               N(ftype) + " " + N(scale) + " " + N(indp != nullptr) + " " + N(pvSkip) + " " + N(indSkip));
        return Real<decltype(&obindps)>("obindps")(cursor, opcode, sqlvar, sqlvl, pvctx, progvl, ftype, scale,
                                                   indp, alen, arcode, pvSkip, indSkip, alenSkip, rcSkip,
                                                   maxsiz, cursiz, fmt, fmtl, fmtt);
    }
    __attribute__((visibility("default"))) sword ocan(void* cursor)
    {
        Record("ocan");
        return Real<decltype(&ocan)>("ocan")(cursor);
    }
    __attribute__((visibility("default"))) sword ogetpi(void* cursor, ub1* piecep, void** ctxpp, ub4* iterp,
                                                        ub4* indexp)
    {
        sword rc = Real<decltype(&ogetpi)>("ogetpi")(cursor, piecep, ctxpp, iterp, indexp);
        // The piece is an output of the call, so it can be read only afterwards; piecep must point
        // to a byte.
        Record("ogetpi -> " + N(*piecep));
        return rc;
    }
    __attribute__((visibility("default"))) sword osetpi(void* cursor, ub1 piece, void* bufp, ub4* lenp)
    {
        // The length is read before forwarding, so the line shows what the caller offered even if
        // the library writes to lenp; a null lenp is recorded as 0.
        Record("osetpi " + N(piece) + " " + N(lenp != nullptr ? *lenp : 0));
        return Real<decltype(&osetpi)>("osetpi")(cursor, piece, bufp, lenp);
    }
    __attribute__((visibility("default"))) sword ofen(void* cursor, sword nrows)
    {
        sword rc = Real<decltype(&ofen)>("ofen")(cursor, nrows);
        Record("ofen " + N(nrows) + " -> " + N(rc));
        return rc;
    }
    __attribute__((visibility("default"))) sword odefin(void* cursor, sword pos, ub1* buf, sword bufl,
                                                        sword ftype, sword scale, sb2* indp, text* fmt,
                                                        sword fmtl, sword fmtt, ub2* rlen, ub2* rcode)
    {
        Record("odefin " + N(pos) + " " + N(bufl) + " " + N(ftype) + " " + N(scale) + " " +
               N(indp != nullptr));
        return Real<decltype(&odefin)>("odefin")(cursor, pos, buf, bufl, ftype, scale, indp, fmt, fmtl, fmtt,
                                                 rlen, rcode);
    }
}
