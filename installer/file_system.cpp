#include "installer/file_system.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/file_replace.h"
#include "installer/settings.h"
#include "installer/text_compare.h"

#ifdef _WIN32
#include <direct.h>
#include <sys/utime.h>
#else
#include <dirent.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace {

#ifndef _WIN32
// Appends the component text[0..length) to out (which ends with '/' or is
// empty), spelled as the directory out already holds it in any letter case.
// Returns false once a component is missing, so later ones are kept verbatim.
bool append_existing_component(char* out, int size, const char* text, int length)
{
    int used = static_cast<int>(std::strlen(out));
    if (used + length >= size)
        return false;
    std::memcpy(out + used, text, length);
    out[used + length] = '\0';
    struct stat status;
    if (stat(out, &status) == 0)
        return true;
    out[used] = '\0';
    DIR* directory = opendir(used == 0 ? "." : out);
    bool found = false;
    if (directory != nullptr) {
        while (dirent* item = readdir(directory)) {
            if (std::strlen(item->d_name) == static_cast<std::size_t>(length)
                && compare_nocase(item->d_name, text, length) == 0) {
                std::memcpy(out + used, item->d_name, length);
                found = true;
                break;
            }
        }
        closedir(directory);
    }
    if (!found)
        std::memcpy(out + used, text, length);
    out[used + length] = '\0';
    return found;
}
#endif

}  // namespace

bool native_path(char* out, int size, const char* path)
{
    if (size <= 0)
        return false;
    std::size_t length = std::strlen(path);
    if (length >= static_cast<std::size_t>(size)) {
        out[0] = '\0';
        return false;
    }
#ifdef _WIN32
    std::memcpy(out, path, length + 1);
    return true;
#else
    char slashed[PATH_SIZE * 2];
    if (length >= sizeof slashed) {
        out[0] = '\0';
        return false;
    }
    for (std::size_t i = 0; i <= length; ++i)
        slashed[i] = path[i] == '\\' ? '/' : path[i];
    // Rebuild component by component, keeping every separator as it stands.
    out[0] = '\0';
    bool resolving = true;
    const char* cursor = slashed;
    while (*cursor != '\0') {
        int used = static_cast<int>(std::strlen(out));
        if (*cursor == '/') {
            out[used] = '/';
            out[used + 1] = '\0';
            ++cursor;
            continue;
        }
        const char* end = std::strchr(cursor, '/');
        int part = end ? static_cast<int>(end - cursor) : static_cast<int>(std::strlen(cursor));
        bool special = (part == 1 && cursor[0] == '.') || (part == 2 && cursor[0] == '.' && cursor[1] == '.');
        if (resolving && !special) {
            resolving = append_existing_component(out, size, cursor, part);
        } else {
            std::memcpy(out + used, cursor, part);
            out[used + part] = '\0';
        }
        cursor += part;
    }
    return true;
#endif
}

bool regular_file_exists(const char* path)
{
    char native[PATH_SIZE];
    if (!native_path(native, PATH_SIZE, path))
        return false;
    struct stat status;
    if (stat(native, &status) != 0)
        return false;
    return (status.st_mode & S_IFMT) == S_IFREG;
}

bool path_exists(const char* path)
{
    char native[PATH_SIZE];
    struct stat status;
    return native_path(native, sizeof native, path) && stat(native, &status) == 0;
}

bool is_directory(const char* path)
{
    char native[PATH_SIZE];
    struct stat status;
    return native_path(native, sizeof native, path) && stat(native, &status) == 0
        && (status.st_mode & S_IFMT) == S_IFDIR;
}

bool make_one_directory(const char* path)
{
    char native[PATH_SIZE];
    if (!native_path(native, sizeof native, path))
        return false;
#ifdef _WIN32
    return _mkdir(native) == 0;
#else
    return mkdir(native, 0777) == 0;
#endif
}

bool remove_file(const char* path)
{
    char native[PATH_SIZE];
    return native_path(native, sizeof native, path) && std::remove(native) == 0;
}

bool remove_directory(const char* path)
{
    char native[PATH_SIZE];
    if (!native_path(native, sizeof native, path))
        return false;
#ifdef _WIN32
    return _rmdir(native) == 0;
#else
    return rmdir(native) == 0;
#endif
}

namespace {

// A name for the copy's temporary file beside target (a native path): no file
// of that name exists, and the whole path fits size bytes whatever the length
// of target's own name. False when no such name is found.
bool temporary_beside(char* out, int size, const char* target)
{
    constexpr char stem[] = "~QELCOPY";
    constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int base = sizeof digits - 1;
    const char* name = target;
    for (const char* c = target; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    int directory_length = static_cast<int>(name - target);
    int length = std::min(size - 1 - directory_length, static_cast<int>(sizeof stem - 1));
    if (length < 1)
        return false;
    int numbered = std::min(length, 2);  // the last one or two characters count attempts
    int attempts = numbered == 1 ? base : base * base;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::memcpy(out, target, directory_length);
        char* cursor = out + directory_length;
        std::memcpy(cursor, stem, length - numbered);
        for (int i = length - 1, value = attempt; i >= length - numbered; --i, value /= base)
            cursor[i] = digits[value % base];
        cursor[length] = '\0';
        struct stat status;
        if (stat(out, &status) != 0 && errno == ENOENT)
            return true;
    }
    return false;
}

// Copies every byte of source into target; false when the source could not
// be read (write failures are kept in target).
bool copy_stream(std::FILE* source, CheckedFile* target)
{
    char buffer[16384];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, source)) > 0 && !target->failed)
        write_checked(target, buffer, got);
    return !std::ferror(source);
}

std::size_t runtime_write(const void* data, std::size_t size, std::FILE* file)
{
    return std::fwrite(data, 1, size, file);
}

int runtime_flush(std::FILE* file)
{
    return std::fflush(file);
}

int runtime_close(std::FILE* file)
{
    return std::fclose(file);
}

int runtime_set_times(const char* path, std::int64_t access_time, std::int64_t modification_time)
{
    struct utimbuf times;
    times.actime = static_cast<time_t>(access_time);
    times.modtime = static_cast<time_t>(modification_time);
    return utime(path, &times);
}

}  // namespace

const FileWriteCalls runtime_write_calls = {runtime_write, runtime_flush, runtime_close, runtime_set_times};
FileWriteCalls file_write_calls = runtime_write_calls;

bool open_checked_file(CheckedFile* file, const char* path)
{
    *file = CheckedFile{};
    int written = std::snprintf(file->path, sizeof file->path, "%s", path);
    if (written < 0 || written >= static_cast<int>(sizeof file->path))
        return false;
    file->stream = std::fopen(file->path, "wb");
    return file->stream != nullptr;
}

void write_checked(CheckedFile* file, const void* data, std::size_t size)
{
    if (file->failed || size == 0)
        return;
    file->bytes_meant += size;
    if (file_write_calls.write(data, size, file->stream) != size)
        file->failed = true;
}

void write_checked_text(CheckedFile* file, const char* text)
{
    write_checked(file, text, std::strlen(text));
}

bool finish_checked_file(CheckedFile* file)
{
    // Some runtimes' close returns 0 although its last flush found the disk
    // full: flush and look for errors first, then count what arrived.
    bool complete = !file->failed && file_write_calls.flush(file->stream) == 0 && !std::ferror(file->stream);
    complete = file_write_calls.close(file->stream) == 0 && complete;
    file->stream = nullptr;
    struct stat status;
    complete = complete && stat(file->path, &status) == 0 &&
               static_cast<std::uint64_t>(status.st_size) == file->bytes_meant;
    if (!complete)
        std::remove(file->path);
    return complete;
}

bool land_file(const char* from, const char* to)
{
    if (replace_file(from, to))
        return true;
    std::remove(from);
    return false;
}

bool copy_file_replacing(const char* source, const char* target)
{
    char from[PATH_SIZE];
    char to[PATH_SIZE];
    char temporary[PATH_SIZE];
    if (!native_path(from, sizeof from, source) || !native_path(to, sizeof to, target))
        return false;
    struct stat status;
    if (stat(from, &status) != 0 || (status.st_mode & S_IFMT) != S_IFREG)
        return false;
    if (!temporary_beside(temporary, sizeof temporary, to))
        return false;
    std::FILE* input = std::fopen(from, "rb");
    if (input == nullptr)
        return false;
    CheckedFile output;
    if (!open_checked_file(&output, temporary)) {
        std::fclose(input);
        return false;
    }
    if (!copy_stream(input, &output) || output.bytes_meant != static_cast<std::uint64_t>(status.st_size))
        output.failed = true;  // a source that could not be read whole
    std::fclose(input);
    if (!finish_checked_file(&output))
        return false;
    // A copy without the source's time is incomplete: a later run could no
    // longer tell an old file from a new one by it.
    if (file_write_calls.set_times(temporary, status.st_atime, status.st_mtime) != 0) {
        std::remove(temporary);
        return false;
    }
    if (!land_file(temporary, to))
        return false;
    // Last, as the system's copy does: a read-only file takes no new time, and
    // a read-only temporary file could not be removed after a failed replace.
    return copy_file_attributes(from, to);
}
