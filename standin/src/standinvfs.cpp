// The SQLite file layer of the sessions: the system's own, with syncs to the disk left out.
//
// A session's transaction may write the main file and a table file. SQLite commits such a transaction in
// every file or in none through a super-journal, but only when it syncs the files (synchronous not OFF).
// The sessions therefore ask for syncs, and this layer leaves them out: the work outlasts the process
// that did it, however it ends, and a transaction over several files stays whole, though neither
// survives a failure of the machine.
#include "standininternal.h"

#include <mutex>

namespace wqstandin
{

namespace
{

struct NoSyncFile
{
    sqlite3_file base;
    sqlite3_file* real; // the system layer's file, in the storage that follows this one
};

sqlite3_vfs* gblSystemVfs = nullptr;
sqlite3_vfs gblVfs;

sqlite3_file* Real(sqlite3_file* prmFile)
{
    return reinterpret_cast<NoSyncFile*>(prmFile)->real;
}

int Close(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s)
{
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
int Sync(sqlite3_file*, int)
{
    return SQLITE_OK; // left out on purpose: see the top of the file
}
int FileSize(sqlite3_file* f, sqlite3_int64* s)
{
    return Real(f)->pMethods->xFileSize(Real(f), s);
}
int Lock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* r)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
}
int FileControl(sqlite3_file* f, int op, void* a)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, a);
}
int SectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int r, int s, int e, void volatile** p)
{
    return Real(f)->pMethods->iVersion >= 2 ? Real(f)->pMethods->xShmMap(Real(f), r, s, e, p) : SQLITE_IOERR;
}
int ShmLock(sqlite3_file* f, int o, int n, int fl)
{
    return Real(f)->pMethods->iVersion >= 2 ? Real(f)->pMethods->xShmLock(Real(f), o, n, fl) : SQLITE_IOERR;
}
void ShmBarrier(sqlite3_file* f)
{
    if (Real(f)->pMethods->iVersion >= 2)
    {
        Real(f)->pMethods->xShmBarrier(Real(f));
    }
}
int ShmUnmap(sqlite3_file* f, int d)
{
    return Real(f)->pMethods->iVersion >= 2 ? Real(f)->pMethods->xShmUnmap(Real(f), d) : SQLITE_OK;
}
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    if (Real(f)->pMethods->iVersion >= 3)
    {
        return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    }
    *p = nullptr;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p)
{
    return Real(f)->pMethods->iVersion >= 3 ? Real(f)->pMethods->xUnfetch(Real(f), o, p) : SQLITE_OK;
}

const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename prmName, sqlite3_file* prmFile, int prmFlags, int* prmOutFlags)
{
    NoSyncFile* file = reinterpret_cast<NoSyncFile*>(prmFile);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    const int rc = gblSystemVfs->xOpen(gblSystemVfs, prmName, file->real, prmFlags, prmOutFlags);
    // A file the system layer has methods for is closed through them, even when it failed to open.
    prmFile->pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

int Delete(sqlite3_vfs*, const char* prmName, int)
{
    return gblSystemVfs->xDelete(gblSystemVfs, prmName, 0); // nor the directory's sync
}

} // namespace

const char* EngineVfs()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       gblSystemVfs = sqlite3_vfs_find(nullptr);
                       gblVfs = *gblSystemVfs;
                       gblVfs.zName = "wqstandin";
                       gblVfs.szOsFile = static_cast<int>(sizeof(NoSyncFile)) + gblSystemVfs->szOsFile;
                       gblVfs.xOpen = Open;
                       gblVfs.xDelete = Delete;
                       gblVfs.pNext = nullptr;
                       (void)sqlite3_vfs_register(&gblVfs, 0); // on failure the opens report it
                   });
    return gblVfs.zName;
}

} // namespace wqstandin
