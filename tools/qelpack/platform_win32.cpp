// qelpack on Windows, through the C runtime: files opened and checked with
// _fstat64 (size and time; Windows has no FIFOs to block on, and the scan
// refuses links), _O_EXCL creation, _commit for durable writes, a lock file
// held open without sharing, and the folder swap by two renames with the
// earlier folder put back when the second fails.
#include "tools/qelpack/platform.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

void fill_identity(const struct _stat64& status, FileIdentity& identity)
{
    identity.kind = (status.st_mode & _S_IFMT) == _S_IFREG   ? FileKind::regular
                    : (status.st_mode & _S_IFMT) == _S_IFDIR ? FileKind::directory
                                                             : FileKind::other;
    identity.size = static_cast<uint64_t>(status.st_size);
    identity.mtime = static_cast<int64_t>(status.st_mtime);
    identity.read_only = (status.st_mode & _S_IWRITE) == 0;
}

constexpr int TEMPORARY_SLOTS = 128;
constexpr int TEMPORARY_PATH_SIZE = 1024;
char temporaries[TEMPORARY_SLOTS][TEMPORARY_PATH_SIZE];
volatile int temporary_count = 0;
volatile int held = 0;
volatile int pending_signal = 0;

void remove_temporaries_and_end(int signal_number)
{
    if (held) {
        pending_signal = signal_number;
        return;
    }
    for (int i = temporary_count - 1; i >= 0; --i) {
        if (_unlink(temporaries[i]) != 0)
            _rmdir(temporaries[i]);
    }
    temporary_count = 0;
    _exit(128 + signal_number);
}

}  // namespace

bool inspect_path(const std::string& path, FileIdentity& identity)
{
    identity = FileIdentity{};
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        identity.kind = FileKind::link;
        return true;
    }
    struct _stat64 status;
    if (_stat64(path.c_str(), &status) != 0)
        return errno == ENOENT;
    fill_identity(status, identity);
    return true;
}

InputFile::~InputFile()
{
    if (handle >= 0)
        _close(handle);
}

OpenResult open_checked(const std::string& path, const FileIdentity& expected, InputFile& file)
{
    FileIdentity now;
    if (!inspect_path(path, now) || now.kind == FileKind::link)
        return OpenResult::not_a_file;
    file.handle = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (file.handle < 0)
        return errno == ENOENT ? OpenResult::changed : OpenResult::unreadable;
    struct _stat64 status;
    if (_fstat64(file.handle, &status) != 0)
        return OpenResult::unreadable;
    FileIdentity seen;
    fill_identity(status, seen);
    if (seen.kind != FileKind::regular)
        return OpenResult::not_a_file;
    if (seen.size != expected.size || seen.mtime != expected.mtime)
        return OpenResult::changed;
    return OpenResult::opened;
}

long read_some(InputFile& file, void* buffer, size_t size)
{
    return _read(file.handle, buffer, static_cast<unsigned>(size));
}

OutputFile::~OutputFile()
{
    if (handle >= 0)
        _close(handle);
}

bool create_exclusive(const std::string& path, OutputFile& file)
{
    file.handle = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    return file.handle >= 0;
}

bool write_all(OutputFile& file, const void* bytes, size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        int put = _write(file.handle, next, static_cast<unsigned>(count > (1u << 30) ? (1u << 30) : count));
        if (put <= 0)
            return false;
        next += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

bool write_at(OutputFile& file, uint64_t offset, const void* bytes, size_t count)
{
    int64_t position = _telli64(file.handle);
    return position >= 0 && _lseeki64(file.handle, static_cast<int64_t>(offset), SEEK_SET) >= 0 &&
           write_all(file, bytes, count) && _lseeki64(file.handle, position, SEEK_SET) >= 0;
}

bool finish_output(OutputFile& file)
{
    bool synced = _commit(file.handle) == 0;
    bool closed = _close(file.handle) == 0;
    file.handle = -1;
    return synced && closed;
}

bool set_modified_time(const std::string& path, int64_t mtime)
{
    struct __utimbuf64 times = {mtime, mtime};
    return _utime64(path.c_str(), &times) == 0;
}

bool make_unique_folder(const std::string& parent, const std::string& prefix, std::string& made)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[64];
        std::snprintf(unique, sizeof unique, "%d-%u-%lx", _getpid(), ++counter,
                      static_cast<unsigned long>(std::time(nullptr)) ^ (static_cast<unsigned long>(attempt) << 20));
        made = parent + "\\" + prefix + unique;
        if (_mkdir(made.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool sync_folder(const std::string&) { return true; }  // the C runtime cannot flush a folder

bool swap_folder(const std::string& fresh, const std::string& target, bool& aside)
{
    FileIdentity present;
    inspect_path(target, present);
    aside = present.kind != FileKind::missing;
    if (!aside)
        return std::rename(fresh.c_str(), target.c_str()) == 0;
    std::string earlier = fresh + ".earlier";
    if (std::rename(target.c_str(), earlier.c_str()) != 0)
        return false;
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
        std::rename(earlier.c_str(), target.c_str());
        return false;
    }
    return std::rename(earlier.c_str(), fresh.c_str()) == 0;
}

FolderLock::~FolderLock()
{
    if (handle >= 0)
        _close(handle);
}

std::string lock_name(const std::string& folder) { return "the lock file " + folder + "\\.qelpack-lock"; }

LockResult lock_folder(const std::string& folder, FolderLock& lock)
{
    std::string path = folder + "\\.qelpack-lock";
    // Open without sharing, deleted when the last handle closes.
    lock.handle = _sopen(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY, _SH_DENYRW,
                         _S_IREAD | _S_IWRITE);
    if (lock.handle >= 0)
        return LockResult::locked;
    return errno == EACCES ? LockResult::held_elsewhere : LockResult::failed;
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
    std::signal(SIGINT, remove_temporaries_and_end);
    std::signal(SIGTERM, remove_temporaries_and_end);
}

void hold_ending_signals(bool hold)
{
    held = hold;
    if (!hold && pending_signal != 0)
        remove_temporaries_and_end(pending_signal);
}

FolderVisit::FolderVisit(const std::string& folder)
{
    std::error_code error;
    saved_path = std::filesystem::current_path(error).string();
    entered = !error && _chdir(folder.c_str()) == 0;
}

FolderVisit::~FolderVisit()
{
    if (entered && _chdir(saved_path.c_str()) != 0)
        std::fprintf(stderr, "qelpack: error: cannot return to the folder it started in\n");
}
