// What qelpack needs of the operating system: files opened once, without
// following a link and without blocking, and checked to be what the scan saw;
// files created only where nothing was, written durably; folders made under
// unique names and swapped into place; the lock on the output folder; and the
// removal of the run's temporaries when a signal ends it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class FileKind { missing, regular, directory, link, other };

// A path as the scan saw it, a link not followed.
struct FileIdentity {
    FileKind kind = FileKind::missing;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime = 0;  // seconds since 1970, UTC
    bool read_only = false;
};

// False when the path cannot be examined (kind stays missing when it does not exist).
bool inspect_path(const std::string& path, FileIdentity& identity);

enum class OpenResult { opened, not_a_file, unreadable, changed };

// A file opened for reading; closed when it goes.
struct InputFile {
    int handle = -1;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
};

// Opens path for reading if it is still the regular file expected describes
// (device, inode, size and time); the file is examined on the open handle, so
// a swap after the check cannot slip another file in.
OpenResult open_checked(const std::string& path, const FileIdentity& expected, InputFile& file);
// Bytes read into buffer, 0 at the end of the file, -1 on a fault.
long read_some(InputFile& file, void* buffer, size_t size);

// A file created for writing; closed (not removed) when it goes.
struct OutputFile {
    int handle = -1;
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Creates path, which must not exist (a link there is not followed).
bool create_exclusive(const std::string& path, OutputFile& file);
bool write_all(OutputFile& file, const void* bytes, size_t count);
// Writes count bytes at offset, leaving the file's position as it was.
bool write_at(OutputFile& file, uint64_t offset, const void* bytes, size_t count);
// Puts the file's bytes on the disk and closes it; false when either fails.
bool finish_output(OutputFile& file);
bool set_modified_time(const std::string& path, int64_t mtime);

// Makes a new folder parent/prefix<unique>; its path in made.
bool make_unique_folder(const std::string& parent, const std::string& prefix, std::string& made);
// Puts a folder's entries on the disk.
bool sync_folder(const std::string& path);
// Puts folder fresh at target in one step where the platform can, leaving
// what was at target under fresh's name (aside true), or moves fresh to
// target when nothing is there (aside false).
bool swap_folder(const std::string& fresh, const std::string& target, bool& aside);

// The run's lock on the output folder, released when it goes.
struct FolderLock {
    int handle = -1;
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
};
// The name said in messages: what another run holds.
std::string lock_name(const std::string& folder);
enum class LockResult { locked, held_elsewhere, failed };
LockResult lock_folder(const std::string& folder, FolderLock& lock);

// Temporaries that a signal ending the run removes: files, and folders once
// empty, the latest first.
void remember_temporary(const std::string& path);
void forget_temporaries();
// Catches the signals that end a run (interrupt, termination, a closed pipe).
void catch_ending_signals();
// While held, such a signal waits: the folder swaps are not cut in half.
void hold_ending_signals(bool hold);

// Runs in folder and returns to where it was; false when it cannot enter.
struct FolderVisit {
    int saved = -1;
    std::string saved_path;
    bool entered = false;
    FolderVisit(const FolderVisit&) = delete;
    FolderVisit& operator=(const FolderVisit&) = delete;
    explicit FolderVisit(const std::string& folder);
    ~FolderVisit();
};
