// Small file-system operations of the installer on the runtime library, with
// the installer's own path form: '\' separators, compared without regard to
// letter case. On Windows a path is used as it is. The native (POSIX) build
// turns every '\' into '/' and finds each existing component in any letter
// case, so that installer paths mean the same files there as on Windows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "installer/settings.h"

// A file opened for reading, closed when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Converts an installer path into the form the runtime library opens.
// Returns false when the result does not fit into size bytes.
bool native_path(char* out, int size, const char* path);

bool path_exists(const char* path);
// True when path names an existing regular file (not a directory).
bool regular_file_exists(const char* path);
bool is_directory(const char* path);
bool make_one_directory(const char* path);    // one level; false when it fails or exists
bool remove_file(const char* path);
bool remove_directory(const char* path);  // succeeds only when it is empty

// Copies source to target, replacing target, and gives target the source's
// modification time and attributes. The data goes to a temporary file beside
// target first, which then replaces target in one step, so a failed copy
// leaves an existing target as it was, and copying a file onto itself keeps
// its content. False when any of it failed: the data or the time (target then
// as it was), or the attributes (target then holds the data and the time).
bool copy_file_replacing(const char* source, const char* target);

// ---- Checked writing ----

// The runtime calls through which every file of the installer is written
// and a copy gets its source's time. A test puts its own in place to play a
// disk that fills up part way, a runtime whose close reports success after
// its last flush failed, or a file system that keeps no times.
struct FileWriteCalls {
    std::size_t (*write)(const void* data, std::size_t size, std::FILE* file);
    int (*flush)(std::FILE* file);
    int (*close)(std::FILE* file);
    int (*set_times)(const char* path, std::int64_t access_time, std::int64_t modification_time);  // 0: done
};
extern FileWriteCalls file_write_calls;
extern const FileWriteCalls runtime_write_calls;

// A file being written in binary: the bytes handed over are counted and the
// first failure is kept, so one check at the end covers every write.
struct CheckedFile {
    std::FILE* stream;
    char path[PATH_SIZE];  // native
    std::uint64_t bytes_meant;
    bool failed;
};

// The line end of the system's text files, for text written in binary.
#ifdef _WIN32
constexpr char TEXT_LINE_END[] = "\r\n";
#else
constexpr char TEXT_LINE_END[] = "\n";
#endif

// Creates or empties the file at a native path; false when it cannot.
bool open_checked_file(CheckedFile* file, const char* path);
void write_checked(CheckedFile* file, const void* data, std::size_t size);
void write_checked_text(CheckedFile* file, const char* text);
// Flushes and closes the file, then compares its size on disk with the bytes
// handed over. True only when every byte arrived; otherwise (a failure marked
// by the caller included) the file is removed.
bool finish_checked_file(CheckedFile* file);
// Puts the complete file `from` in the place of `to` in one step (native
// paths); when that fails `from` is removed and `to` stays as it was.
bool land_file(const char* from, const char* to);
