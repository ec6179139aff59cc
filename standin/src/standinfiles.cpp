// Files beside a stand-in database: the table files, the statement journal, the scripted faults and the
// lock file.
#include "standininternal.h"

#include "wqcorestring.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace wqstandin
{

namespace
{

// Keeps empty fields, so a line with n tabs gives n + 1 entries: "a\t\tb" gives "a", "" and "b",
// and an empty line gives one empty field. ParseFaults relies on this when it counts fields.
std::vector<std::string> SplitTabs(const std::string& prmLine)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true)
    {
        const size_t tab = prmLine.find('\t', start);
        fields.push_back(prmLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
        {
            return fields;
        }
        start = tab + 1;
    }
}

// Holds an exclusive flock on an open file for the life of the object.
class LockedFile
{
public:
    // Waits until the lock is granted. Without prmCreate a missing file is left missing and
    // IsOpen() returns false; callers must check that before ReadAll or Replace.
    explicit LockedFile(const std::string& prmPath, bool prmCreate)
    {
        fd_ = ::open(prmPath.c_str(), O_RDWR | O_CLOEXEC | (prmCreate ? O_CREAT : 0), 0644);
        if (fd_ >= 0)
        {
            (void)::flock(fd_, LOCK_EX);
        }
    }
    ~LockedFile()
    {
        if (fd_ >= 0)
        {
            ::close(fd_); // closing drops the flock
        }
    }
    bool IsOpen() const { return fd_ >= 0; }
    std::string ReadAll()
    {
        std::string data;
        char buf[4096];
        (void)::lseek(fd_, 0, SEEK_SET);
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
        {
            data.append(buf, static_cast<size_t>(n));
        }
        return data;
    }
    // ReadAll leaves the file position at the old end, so the rewind after truncating matters:
    // without it the new text would start there, behind a gap of zero bytes.
    void Replace(const std::string& prmData)
    {
        if (::ftruncate(fd_, 0) != 0)
        {
            return;
        }
        (void)::lseek(fd_, 0, SEEK_SET);
        size_t done = 0;
        while (done < prmData.size())
        {
            // write may take only part of the data, so the loop goes on from what has been
            // accepted so far.
            const ssize_t n = ::write(fd_, prmData.data() + done, prmData.size() - done);
            if (n <= 0)
            {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

private:
    int fd_ = -1;
};

// The field order must match the indexes in ParseFaults. Kind and SQL state are written as they
// are, so neither may hold a tab or a newline; the two free-text fields are escaped.
std::string FaultLine(const Fault& prmFault)
{
    return prmFault.kind + "\t" + WQEscapeField(prmFault.pattern) + "\t" + std::to_string(prmFault.nth) +
           "\t" + std::to_string(prmFault.times) + "\t" + std::to_string(prmFault.native) + "\t" +
           prmFault.sqlState + "\t" + WQEscapeField(prmFault.message) + "\n";
}

std::vector<Fault> ParseFaults(const std::string& prmData)
{
    std::vector<Fault> faults;
    std::istringstream lines(prmData);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> f = SplitTabs(line);
        // Lines with fewer than seven fields are skipped, and extra fields are ignored. Since
        // CheckFault writes back only what was parsed, a skipped line disappears at the next
        // rewrite.
        if (f.size() < 7)
        {
            continue;
        }
        Fault fault;
        fault.kind = f[0];
        fault.pattern = WQUnescapeField(f[1]);
        fault.nth = std::atoi(f[2].c_str());
        fault.times = std::atoi(f[3].c_str());
        fault.native = std::atoi(f[4].c_str());
        fault.sqlState = f[5];
        fault.message = WQUnescapeField(f[6]);
        faults.push_back(fault);
    }
    return faults;
}

} // namespace

std::string FaultsPath(const std::string& prmDatabasePath)
{
    return prmDatabasePath + "-wqfaults";
}
std::string JournalPath(const std::string& prmDatabasePath)
{
    return prmDatabasePath + "-wqjournal";
}

namespace
{
// While it exists, a thread waits at a "hold".
std::string HoldPath(const std::string& prmDatabasePath)
{
    return prmDatabasePath + "-wqhold";
}

bool Exists(const std::string& prmPath)
{
    struct stat st;
    return ::stat(prmPath.c_str(), &st) == 0;
}

// Waits until the test releases the hold, a minute at most: a test that never does must not hang.
void Hold(const std::string& prmDatabasePath)
{
    const std::string path = HoldPath(prmDatabasePath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        ::close(fd);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (Exists(path) && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
} // namespace

bool WaitUntilHeld(const std::string& prmDatabasePath, int prmTimeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(prmTimeoutMs);
    while (!Exists(HoldPath(prmDatabasePath)))
    {
        if (std::chrono::steady_clock::now() >= until)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ReleaseHold(const std::string& prmDatabasePath)
{
    (void)::unlink(HoldPath(prmDatabasePath).c_str());
}

void AddFault(const std::string& prmDatabasePath, const Fault& prmFault)
{
    LockedFile file(FaultsPath(prmDatabasePath), true);
    if (!file.IsOpen())
    {
        throw Error(0, "HY000", "cannot write " + FaultsPath(prmDatabasePath));
    }
    // Reading and rewriting happen under one lock, so faults added by two processes at once are
    // both kept. The new fault goes last, and equal faults stay separate entries.
    file.Replace(file.ReadAll() + FaultLine(prmFault));
}

std::vector<Fault> ListFaults(const std::string& prmDatabasePath)
{
    LockedFile file(FaultsPath(prmDatabasePath), false);
    return file.IsOpen() ? ParseFaults(file.ReadAll()) : std::vector<Fault>();
}

void ClearFaults(const std::string& prmDatabasePath)
{
    (void)::unlink(FaultsPath(prmDatabasePath).c_str());
}

void CheckFault(const std::string& prmDatabasePath, const char* prmKind, const std::string& prmText)
{
    const std::string path = FaultsPath(prmDatabasePath);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0)
    {
        return; // the usual case: nothing scripted
    }
    LockedFile file(path, false);
    if (!file.IsOpen())
    {
        return;
    }
    std::vector<Fault> faults = ParseFaults(file.ReadAll());
    bool fired = false;
    Fault firing;
    std::string kept;
    for (Fault& f : faults)
    {
        const bool textual =
            f.kind == "statement" || f.kind == "fetch" || f.kind == "pause" || f.kind == "hold";
        if (f.kind == prmKind && (!textual || f.pattern.empty() || ContainsNoCase(prmText, f.pattern)))
        {
            if (--f.nth <= 0)
            {
                if (!fired)
                {
                    fired = true;
                    firing = f;
                }
                f.nth = 1;
                if (--f.times <= 0)
                {
                    continue; // used up: dropped from the file
                }
            }
        }
        kept += FaultLine(f);
    }
    file.Replace(kept);
    if (fired && firing.kind == "hold")
    {
        Hold(prmDatabasePath);
        return;
    }
    if (fired && firing.kind == "pause")
    {
        // The process stops where it is, for a test to act while it is stopped and then kill it.
        (void)::raise(SIGSTOP);
        return;
    }
    if (fired)
    {
        throw Error(firing.native, firing.sqlState, firing.message);
    }
}

void AppendJournal(const std::string& prmDatabasePath, const std::string& prmSession, const char* prmKind,
                   const std::string& prmText)
{
    // Session and kind are not escaped and must be free of tabs, because ReadJournal splits at the
    // first two tabs and takes the rest as text.
    const std::string line = prmSession + "\t" + prmKind + "\t" + WQEscapeField(prmText) + "\n";
    const int fd =
        ::open(JournalPath(prmDatabasePath).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        return; // a journal that cannot be written must not fail the statement
    }
    // One write per record, so that records of several processes never interleave.
    (void)::write(fd, line.data(), line.size());
    ::close(fd);
}

std::vector<JournalRecord> ReadJournal(const std::string& prmDatabasePath)
{
    std::vector<JournalRecord> records;
    std::ifstream in(JournalPath(prmDatabasePath));
    std::string line;
    while (std::getline(in, line))
    {
        const size_t a = line.find('\t');
        // A missing first tab is passed on as npos, so one test below covers both. For
        // "s1\tsql\tSELECT 1", a is 2 and b is 6, giving "s1", "sql" and "SELECT 1". A missing
        // journal gives an empty list.
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
        {
            continue;
        }
        records.push_back(
            {line.substr(0, a), line.substr(a + 1, b - a - 1), WQUnescapeField(line.substr(b + 1))});
    }
    return records;
}

std::vector<std::string> JournalStatements(const std::string& prmDatabasePath)
{
    std::vector<std::string> texts;
    for (const JournalRecord& r : ReadJournal(prmDatabasePath))
    {
        if (r.kind == "sql")
        {
            texts.push_back(r.text);
        }
    }
    return texts;
}

// Empties the journal in place and does not create one that is missing. Writers that have it open
// append at the new end.
void ClearJournal(const std::string& prmDatabasePath)
{
    const int fd = ::open(JournalPath(prmDatabasePath).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0)
    {
        ::close(fd);
    }
}

// Ignores case through ToUpper. Both the table file for a new table and the position of its lock
// come from this value, so all processes sharing a database must compute it alike.
std::uint64_t NameHash(const std::string& prmName)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : ToUpper(prmName))
    {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would change the hash
        // where char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// ---- table files ---------------------------------------------------------------------------------

std::string TableFilePath(const std::string& prmDatabasePath, int prmFile)
{
    return prmDatabasePath + "-wqtables." + std::to_string(prmFile);
}

namespace
{
const char kTableFileSchemaPrefix[] = "wqt";
}

std::string TableFileSchema(int prmFile)
{
    return kTableFileSchemaPrefix + std::to_string(prmFile);
}

// Accepts the prefix followed by digits only: "wqt12" passes, "wqt" and "wqtx" do not. The number
// is not checked against kTableFiles.
bool IsTableFileSchema(const std::string& prmSchema)
{
    const size_t prefix = std::strlen(kTableFileSchemaPrefix);
    return prmSchema.size() > prefix && prmSchema.compare(0, prefix, kTableFileSchemaPrefix) == 0 &&
           prmSchema.find_first_not_of("0123456789", prefix) == std::string::npos;
}

std::string NewTableSchema(const std::string& prmTable)
{
    // The remainder is taken before the cast, so the value fits an int; adding 1 gives 1 to
    // kTableFiles, the numbering DatabaseFiles uses.
    return TableFileSchema(static_cast<int>(NameHash(prmTable) % kTableFiles) + 1);
}

std::string FileUri(const std::string& prmPath, const char* prmMode)
{
    static const char kHex[] = "0123456789ABCDEF";
    // An absolute path keeps an empty authority, so that a path starting with "//" stays a path.
    std::string uri = prmPath.compare(0, 1, "/") == 0 ? "file://" : "file:";
    for (unsigned char c : prmPath)
    {
        if (std::isalnum(c) || std::strchr("/-._~", c))
        {
            uri += static_cast<char>(c);
        }
        else
        {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?mode=" + prmMode;
}

// The main file comes first, then table files 1 to kTableFiles, whether or not they exist on disk.
std::vector<std::string> DatabaseFiles(const std::string& prmDatabasePath)
{
    std::vector<std::string> files{prmDatabasePath};
    for (int n = 1; n <= kTableFiles; ++n)
    {
        files.push_back(TableFilePath(prmDatabasePath, n));
    }
    return files;
}

// ---- locks ---------------------------------------------------------------------------------------

namespace
{

// Gives 1 to 2^40, which stays below the slots starting at 2^41.
off_t LockOffset(std::uint64_t prmHash)
{
    return static_cast<off_t>(1 + (prmHash % (1ULL << 40)));
}

struct flock TableLock(short prmType, std::uint64_t prmHash)
{
    struct flock fl;
    // Open file description locks require l_pid to be zero, and clearing the whole struct ensures
    // that.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = prmType;
    fl.l_whence = SEEK_SET;
    fl.l_start = LockOffset(prmHash);
    fl.l_len = 1;
    return fl;
}

// Used when Acquire gets a negative wait. Unset or empty means 60000; text that is not a number
// reads as 0, which means a single try.
int MaxWaitMs()
{
    const char* env = std::getenv("WQSTANDIN_MAX_LOCK_WAIT_MS");
    return env && *env ? std::atoi(env) : 60000;
}

} // namespace

LockFile::LockFile(const std::string& prmDatabasePath) : path_(prmDatabasePath + "-wqlock")
{
    for (int& fd : fds_)
    {
        // Entries have three states: -2 for not tried, -1 for a failed open, and 0 or more for an
        // open descriptor. Only the first file is opened here; FileFor opens the others on first
        // use.
        fd = -2; // not opened yet
    }
    fds_[0] = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A description of its own, so that releasing the table locks leaves the slot held.
    slotFd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
}

LockFile::~LockFile()
{
    ReleaseAll();
    for (int fd : fds_)
    {
        if (fd >= 0)
        {
            ::close(fd);
        }
    }
    if (slotFd_ >= 0)
    {
        ::close(slotFd_);
    }
}

int LockFile::FileFor(std::uint64_t prmHash)
{
    // The offset takes the hash's low bits; the file its high ones.
    int& fd = fds_[(prmHash >> 56) % kLockFiles];
    if (fd == -2)
    {
        // The index is recovered from the position in the array and becomes the file's suffix. A
        // failed open stores -1, so it is not tried again.
        fd = ::open((path_ + "." + std::to_string(&fd - fds_)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    // If the first file could not be opened, locking is off for all names, even where another file
    // did open.
    return fds_[0] < 0 ? -1 : fd;
}

namespace
{
// Slots lie above the table locks' range.
const off_t kFirstSlot = static_cast<off_t>(1) << 41;

struct flock SlotLock(short prmType, long prmSlot)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = prmType;
    fl.l_whence = SEEK_SET;
    fl.l_start = kFirstSlot + prmSlot;
    fl.l_len = 1;
    return fl;
}
} // namespace

// Takes the lowest slot it can lock without waiting. The slot stays held until the destructor
// closes slotFd_, or the system does so when the process ends, so a crashed session frees its
// slot. Locks on one descriptor do not conflict with each other, so a second call on the same
// object can return the slot it already holds.
long LockFile::ClaimSlot()
{
    if (slotFd_ < 0)
    {
        return -1;
    }
    for (long slot = 0;; ++slot)
    {
        struct flock fl = SlotLock(F_WRLCK, slot);
        if (::fcntl(slotFd_, F_OFD_SETLK, &fl) == 0)
        {
            return slot;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        {
            return -1;
        }
    }
}

bool LockFile::SlotInUse(long prmSlot) const
{
    if (slotFd_ < 0 || prmSlot < 0)
    {
        return true; // without lock support no session can be known to be gone
    }
    struct flock fl = SlotLock(F_WRLCK, prmSlot);
    if (::fcntl(slotFd_, F_OFD_GETLK, &fl) != 0)
    {
        return true;
    }
    // F_UNLCK means the lock could have been placed, so nobody else holds the slot. The object's
    // own slot also reads as free, since its own lock is no conflict.
    return fl.l_type != F_UNLCK;
}

bool LockFile::Acquire(const std::string& prmName, LockMode prmMode, int prmWaitMs)
{
    if (prmMode == LockMode::None)
    {
        return true;
    }
    const std::string key = ToUpper(prmName);
    const auto it = held_.find(key);
    if (it != held_.end() && (it->second == LockMode::Exclusive || it->second == prmMode))
    {
        return true; // asking again must not downgrade what is held
    }
    const std::uint64_t hash = NameHash(key);
    const int fd = FileFor(hash);
    if (fd < 0)
    {
        return true; // no lock file: behave as if uncontended
    }
    struct flock fl = TableLock(prmMode == LockMode::Exclusive ? F_WRLCK : F_RDLCK, hash);
    const int limit = prmWaitMs < 0 ? MaxWaitMs() : prmWaitMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
    {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        {
            return true; // no lock support on this file system: behave as if uncontended
        }
        if (std::chrono::steady_clock::now() >= deadline || (stopP_ != nullptr && stopP_->load()))
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    held_[key] = prmMode;
    return true;
}

// Frees the byte but leaves held_ alone; callers must erase the entry themselves.
void LockFile::Unlock(const std::string& prmKey)
{
    const std::uint64_t hash = NameHash(prmKey);
    const int fd = FileFor(hash);
    struct flock fl = TableLock(F_UNLCK, hash);
    if (fd >= 0)
    {
        (void)::fcntl(fd, F_OFD_SETLK, &fl);
    }
}

void LockFile::Release(const std::string& prmName)
{
    const auto it = held_.find(ToUpper(prmName));
    if (it == held_.end())
    {
        return;
    }
    // Must come before the erase, which destroys the key being passed.
    Unlock(it->first);
    held_.erase(it);
}

// Names in prmKept must be in upper case, because they are compared directly with the keys that
// Acquire stored.
void LockFile::ReleaseAllBut(const std::set<std::string>& prmKept)
{
    if (prmKept.empty())
    {
        return ReleaseAll();
    }
    for (auto it = held_.begin(); it != held_.end();)
    {
        if (prmKept.count(it->first) != 0)
        {
            ++it;
            continue;
        }
        Unlock(it->first);
        it = held_.erase(it);
    }
}

void LockFile::ReleaseAll()
{
    held_.clear();
    struct flock fl;
    // Start and length stay zero, and a zero length reaches to the end of any file, so one call
    // per descriptor drops all its table locks, whatever their number.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    for (int fd : fds_)
    {
        if (fd >= 0)
        {
            (void)::fcntl(fd, F_OFD_SETLK, &fl);
        }
    }
}

} // namespace wqstandin
