// qelpack on POSIX: O_NOFOLLOW | O_NONBLOCK opens checked with fstat, O_EXCL
// creation, fsync, flock on the output folder, renameat2's exchange for the
// folder swap, and signal handlers that remove the run's temporaries.
#include "tools/qelpack/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::link;
    return FileKind::other;
}

void fill_identity(const struct stat& status, FileIdentity& identity)
{
    identity.kind = kind_of(status.st_mode);
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.size = static_cast<uint64_t>(status.st_size);
    identity.mtime = static_cast<int64_t>(status.st_mtime);
    identity.read_only = (status.st_mode & S_IWUSR) == 0;
}

bool same_file(const FileIdentity& seen, const FileIdentity& expected)
{
    return seen.device == expected.device && seen.inode == expected.inode && seen.size == expected.size &&
           seen.mtime == expected.mtime;
}

// The temporaries a signal removes, in storage that needs no allocation.
constexpr int TEMPORARY_SLOTS = 128;
constexpr int TEMPORARY_PATH_SIZE = 4096;
char temporaries[TEMPORARY_SLOTS][TEMPORARY_PATH_SIZE];
volatile sig_atomic_t temporary_count = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGPIPE, SIGHUP};

void remove_temporaries_and_end(int signal_number)
{
    for (int i = temporary_count - 1; i >= 0; --i) {
        if (unlink(temporaries[i]) != 0)
            rmdir(temporaries[i]);
    }
    temporary_count = 0;
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

}  // namespace

bool inspect_path(const std::string& path, FileIdentity& identity)
{
    identity = FileIdentity{};
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    fill_identity(status, identity);
    return true;
}

InputFile::~InputFile()
{
    if (handle >= 0)
        close(handle);
}

OpenResult open_checked(const std::string& path, const FileIdentity& expected, InputFile& file)
{
    // A FIFO would block the open and a link lead elsewhere: neither happens here.
    file.handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.handle < 0)
        return errno == ELOOP ? OpenResult::not_a_file : errno == ENOENT ? OpenResult::changed : OpenResult::unreadable;
    struct stat status;
    if (fstat(file.handle, &status) != 0)
        return OpenResult::unreadable;
    FileIdentity seen;
    fill_identity(status, seen);
    if (seen.kind != FileKind::regular)
        return OpenResult::not_a_file;
    if (!same_file(seen, expected))
        return OpenResult::changed;
    int flags = fcntl(file.handle, F_GETFL);
    if (flags < 0 || fcntl(file.handle, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return OpenResult::unreadable;
    return OpenResult::opened;
}

long read_some(InputFile& file, void* buffer, size_t size)
{
    ssize_t got;
    do
        got = read(file.handle, buffer, size);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

OutputFile::~OutputFile()
{
    if (handle >= 0)
        close(handle);
}

bool create_exclusive(const std::string& path, OutputFile& file)
{
    file.handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return file.handle >= 0;
}

bool write_all(OutputFile& file, const void* bytes, size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t put = write(file.handle, next, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        next += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

bool write_at(OutputFile& file, uint64_t offset, const void* bytes, size_t count)
{
    ssize_t put = pwrite(file.handle, bytes, count, static_cast<off_t>(offset));
    return put == static_cast<ssize_t>(count);
}

bool finish_output(OutputFile& file)
{
    bool synced = fsync(file.handle) == 0;
    bool closed = close(file.handle) == 0;
    file.handle = -1;
    return synced && closed;
}

bool set_modified_time(const std::string& path, int64_t mtime)
{
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(mtime);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool make_unique_folder(const std::string& parent, const std::string& prefix, std::string& made)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[64];
        std::snprintf(unique, sizeof unique, "%ld-%u-%lx", static_cast<long>(getpid()), ++counter,
                      static_cast<unsigned long>(std::time(nullptr)) ^ (static_cast<unsigned long>(attempt) << 20));
        made = parent + "/" + prefix + unique;
        if (mkdir(made.c_str(), 0755) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool sync_folder(const std::string& path)
{
    int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    bool synced = fsync(handle) == 0;
    return close(handle) == 0 && synced;
}

bool swap_folder(const std::string& fresh, const std::string& target, bool& aside)
{
    aside = true;
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT) {
        aside = false;
        return rename(fresh.c_str(), target.c_str()) == 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // No exchange on this file system: two renames, the earlier folder back
    // in place when the second fails.
    std::string earlier = fresh + ".earlier";
    if (rename(target.c_str(), earlier.c_str()) != 0)
        return false;
    if (rename(fresh.c_str(), target.c_str()) != 0) {
        rename(earlier.c_str(), target.c_str());
        return false;
    }
    return rename(earlier.c_str(), fresh.c_str()) == 0;
}

FolderLock::~FolderLock()
{
    if (handle >= 0)
        close(handle);
}

std::string lock_name(const std::string& folder) { return "the lock (flock) on " + folder; }

LockResult lock_folder(const std::string& folder, FolderLock& lock)
{
    lock.handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.handle < 0)
        return LockResult::failed;
    if (flock(lock.handle, LOCK_EX | LOCK_NB) == 0)
        return LockResult::locked;
    LockResult result = errno == EWOULDBLOCK ? LockResult::held_elsewhere : LockResult::failed;
    close(lock.handle);
    lock.handle = -1;
    return result;
}

void remember_temporary(const std::string& path)
{
    if (temporary_count >= TEMPORARY_SLOTS || path.size() >= TEMPORARY_PATH_SIZE)
        return;
    std::memcpy(temporaries[temporary_count], path.c_str(), path.size() + 1);
    temporary_count = temporary_count + 1;
}

void forget_temporaries() { temporary_count = 0; }

void catch_ending_signals()
{
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigfillset(&action.sa_mask);
    for (int signal_number : ending_signals)
        sigaction(signal_number, &action, nullptr);
}

void hold_ending_signals(bool hold)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : ending_signals)
        sigaddset(&set, signal_number);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

FolderVisit::FolderVisit(const std::string& folder)
{
    saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    entered = saved >= 0 && chdir(folder.c_str()) == 0;
}

FolderVisit::~FolderVisit()
{
    if (saved < 0)
        return;
    if (entered && fchdir(saved) != 0)
        std::fprintf(stderr, "qelpack: error: cannot return to the folder it started in\n");
    close(saved);
}
