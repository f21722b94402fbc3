#include "tests/fuzz/write_guard.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The C library's own calls, as the linker's --wrap names them.
extern "C" {
FILE* __real_fopen(const char* path, const char* mode);
FILE* __real_freopen(const char* path, const char* mode, FILE* stream);
int __real_open(const char* path, int flags, ...);
int __real_openat(int directory, const char* path, int flags, ...);
int __real_creat(const char* path, mode_t mode);
int __real_mkdir(const char* path, mode_t mode);
int __real_rename(const char* from, const char* to);
int __real_link(const char* from, const char* to);
int __real_symlink(const char* target, const char* path);
int __real_chmod(const char* path, mode_t mode);
int __real_truncate(const char* path, off_t length);
int __real_unlink(const char* path);
int __real_remove(const char* path);
int __real_rmdir(const char* path);
}

namespace {

bool guarding = false;
std::string guarded_root;    // resolved
std::string report_prefix;   // libFuzzer's artifact prefix, as given

[[noreturn]] void violated(const char* call, const char* path, const char* what)
{
    guarding = false;  // libFuzzer's crash report must still be written
    std::fprintf(stderr, "sandbox violated: %s: %s(%s)\n", what, call, path);
    std::abort();
}

bool below(const std::string& path, const std::string& directory)
{
    return path == directory || (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
                                 path[directory.size()] == '/');
}

// The path the system would touch: the file itself when it exists (links
// followed), else its resolved directory and its last name. Empty when not
// even the directory exists, where the call fails by itself.
std::string resolved_target(const char* path, int directory, const char* call)
{
    std::string full = path;
    if (full.empty())
        return "";
    if (full[0] != '/') {
        char base[PATH_MAX];
        if (directory == AT_FDCWD) {
            if (getcwd(base, sizeof base) == nullptr)
                return "";
        } else {
            std::string link = "/proc/self/fd/" + std::to_string(directory);
            ssize_t length = readlink(link.c_str(), base, sizeof base - 1);
            if (length <= 0)
                return "";
            base[length] = '\0';
        }
        full = std::string(base) + "/" + full;
    }
    struct stat status;
    if (lstat(full.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        violated(call, path, "symbolic link");
    char resolved[PATH_MAX];
    if (realpath(full.c_str(), resolved) != nullptr)
        return resolved;
    std::size_t slash = full.find_last_of('/');
    std::string parent = slash == 0 ? "/" : full.substr(0, slash);
    if (realpath(parent.c_str(), resolved) == nullptr)
        return "";
    return std::string(resolved) + "/" + full.substr(slash + 1);
}

void check_at(int directory, const char* path, const char* call)
{
    if (!guarding || path == nullptr)
        return;
    if (!report_prefix.empty() && std::strncmp(path, report_prefix.c_str(), report_prefix.size()) == 0)
        return;
    std::string target = resolved_target(path, directory, call);
    if (!target.empty() && !below(target, guarded_root))
        violated(call, path, "written outside the extraction root");
}

void check(const char* path, const char* call)
{
    check_at(AT_FDCWD, path, call);
}

bool opens_for_writing(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

bool mode_writes(const char* mode)
{
    return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr;
}

// The mode argument of open and openat, present with O_CREAT or O_TMPFILE.
bool takes_mode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace

void guard_writes_below(const std::string& root)
{
    char resolved[PATH_MAX];
    if (realpath(root.c_str(), resolved) == nullptr)
        violated("realpath", root.c_str(), "no extraction root");
    guarded_root = resolved;
    guarding = true;
}

void stop_guarding_writes()
{
    guarding = false;
}

void allow_fuzzer_reports_at(const std::string& prefix)
{
    report_prefix = prefix;
}

extern "C" {

FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (mode_writes(mode))
        check(path, "fopen");
    return __real_fopen(path, mode);
}

FILE* __wrap_freopen(const char* path, const char* mode, FILE* stream)
{
    if (mode_writes(mode))
        check(path, "freopen");
    return __real_freopen(path, mode, stream);
}

int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (takes_mode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    if (opens_for_writing(flags))
        check(path, "open");
    return __real_open(path, flags, mode);
}

int __wrap_openat(int directory, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (takes_mode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    if (opens_for_writing(flags))
        check_at(directory, path, "openat");
    return __real_openat(directory, path, flags, mode);
}

int __wrap_creat(const char* path, mode_t mode)
{
    check(path, "creat");
    return __real_creat(path, mode);
}

int __wrap_mkdir(const char* path, mode_t mode)
{
    check(path, "mkdir");
    return __real_mkdir(path, mode);
}

int __wrap_rename(const char* from, const char* to)
{
    check(from, "rename");
    check(to, "rename");
    return __real_rename(from, to);
}

int __wrap_link(const char* from, const char* to)
{
    check(from, "link");
    check(to, "link");
    return __real_link(from, to);
}

int __wrap_symlink(const char* target, const char* path)
{
    if (guarding)
        violated("symlink", path, "symbolic link");
    return __real_symlink(target, path);
}

int __wrap_chmod(const char* path, mode_t mode)
{
    check(path, "chmod");
    return __real_chmod(path, mode);
}

int __wrap_truncate(const char* path, off_t length)
{
    check(path, "truncate");
    return __real_truncate(path, length);
}

int __wrap_unlink(const char* path)
{
    check(path, "unlink");
    return __real_unlink(path);
}

int __wrap_remove(const char* path)
{
    check(path, "remove");
    return __real_remove(path);
}

int __wrap_rmdir(const char* path)
{
    check(path, "rmdir");
    return __real_rmdir(path);
}

}  // extern "C"
