#include "installer/file_ops.h"

#include <cstdio>
#include <cstring>

#include "installer/catalogue.h"
#include "installer/dialog_controls.h"
#include "installer/file_system.h"
#include "installer/settings.h"
#include "installer/setup_contract.h"
#include "installer/text_compare.h"
#include "windowlayer/os_layer.h"

namespace {

struct RenamePair {
    const char* legacy_name;
    const char* new_name;
};

// Settings files of earlier versions and their current names, relative to
// the installation directory.
constexpr RenamePair rename_pairs[] = {
    {"options\\standard", "options\\standard.qel"},
    {"options\\qelpath.dat", "options\\standard.qpa"},
    {"options\\qelphone.fee", "options\\standard.fee"},
    {"options\\qel.key", "options\\standard.qky"},
    {"options\\qeltool.bar", "options\\standard.qtb"},
    {"options\\qelphone.opt", "options\\standard.qph"},
    {"script\\qelevent.cmd", "script\\qelevent.qrx"},
};

// Directory and name with one '\' between them unless the directory already
// ends with one. False when the result would not fit a path buffer.
bool child_path(char* out, const char* directory, const char* name)
{
    std::size_t length = std::strlen(directory);
    bool has_separator = length > 0 && directory[length - 1] == '\\';
    int written = std::snprintf(out, PATH_SIZE, "%s%s%s", directory, has_separator ? "" : "\\", name);
    return written >= 0 && written < PATH_SIZE;
}

// The pattern that finds every name in a directory, in the form the find
// operation opens on this platform.
bool start_search(OsFindRecord* record, const char* directory)
{
    char pattern[PATH_SIZE];
    std::memset(record, 0, sizeof *record);
    if (!child_path(pattern, directory, "*.*"))
        return false;
    if (!native_path(record->pattern, sizeof record->pattern, pattern))
        return false;
    return os_FileFindMgr(0, record) == 0;
}

// Both texts name the same directory: equal without regard to letter case,
// either separator, and separators at the end.
bool same_directory(const char* a, const char* b)
{
    auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    std::size_t a_length = std::strlen(a);
    std::size_t b_length = std::strlen(b);
    while (a_length > 1 && is_separator(a[a_length - 1]))
        --a_length;
    while (b_length > 1 && is_separator(b[b_length - 1]))
        --b_length;
    if (a_length != b_length)
        return false;
    for (std::size_t i = 0; i < a_length; ++i) {
        if (is_separator(a[i]) && is_separator(b[i]))
            continue;
        if (compare_nocase(a + i, b + i, 1) != 0)
            return false;
    }
    return true;
}

// The target of a whole tree copy and whether every file of the source
// arrived so far.
struct TreeCopy {
    const char* whole_target;
    bool map;
    bool complete;
};

bool copy_tree_into(const char* source_dir, const char* target_dir, TreeCopy* copy);

// Copies the sub-directories of source_dir into target_dir, depth first.
// When the whole target lies inside the source, the copy made there is
// passed over, or each pass would copy the copy again, without end.
void copy_sub_directories(const char* source_dir, const char* target_dir, TreeCopy* copy)
{
    OsFindRecord record;
    if (!start_search(&record, source_dir)) {
        os_FileFindMgr(2, &record);
        return;
    }
    do {
        // A leading dot passes over ".", ".." and hidden directories alike.
        if (record.name[0] == '.' || (record.attributes & OS_FIND_DIRECTORY) == 0)
            continue;
        char source[PATH_SIZE];
        char target[PATH_SIZE];
        if (!child_path(source, source_dir, record.name) || !child_path(target, target_dir, record.name))
            copy->complete = false;
        else if (!same_directory(source, copy->whole_target))
            copy_tree_into(source, target, copy);
    } while (os_FileFindMgr(1, &record) == 0);
    os_FileFindMgr(2, &record);
}

void copy_files(const char* source_dir, const char* target_dir, TreeCopy* copy)
{
    OsFindRecord record;
    if (!start_search(&record, source_dir)) {
        os_FileFindMgr(2, &record);
        return;
    }
    do {
        if ((record.attributes & OS_FIND_DIRECTORY) != 0)
            continue;
        char source[PATH_SIZE];
        char target[PATH_SIZE];
        if (!child_path(source, source_dir, record.name) || !child_path(target, target_dir, record.name) ||
            !copy_file_mapped(source, target, copy->map))
            copy->complete = false;
    } while (os_FileFindMgr(1, &record) == 0);
    os_FileFindMgr(2, &record);
}

bool copy_tree_into(const char* source_dir, const char* target_dir, TreeCopy* copy)
{
    if (source_dir[0] == '\0' || target_dir[0] == '\0' || equal_nocase(source_dir, target_dir))
        return false;
    if (!path_exists(target_dir) && !make_one_directory(target_dir)) {
        // Only a source that holds something has lost its copy.
        if (is_directory(source_dir))
            copy->complete = false;
        return false;
    }
    copy_sub_directories(source_dir, target_dir, copy);
    copy_files(source_dir, target_dir, copy);
    return true;
}

}  // namespace

bool copy_file_mapped(const char* source, char* target, bool map)
{
    if (map) {
        for (const RenamePair& pair : rename_pairs) {
            if (!ends_with_nocase(target, pair.legacy_name))
                continue;
            std::size_t keep = std::strlen(target) - std::strlen(pair.legacy_name);
            // A new name that does not fit would be cut to another file's name.
            if (keep + std::strlen(pair.new_name) >= PATH_SIZE)
                return false;
            std::snprintf(target + keep, PATH_SIZE - keep, "%s", pair.new_name);
            break;
        }
    }
    return copy_file_replacing(source, target);
}

bool copy_tree(const char* source_dir, const char* target_dir, bool map, bool* complete)
{
    TreeCopy copy = {target_dir, map, true};
    bool attempted = copy_tree_into(source_dir, target_dir, &copy);
    if (complete != nullptr)
        *complete = copy.complete;
    return attempted;
}

bool delete_old_files(const char* directory, int mode)
{
    bool complete = true;
    char first[PATH_SIZE];
    char second[PATH_SIZE];
    // A name that does not fit is passed over: cut short it would name
    // another file, which must be neither replaced nor deleted.
    if (mode == 0) {
        for (const RenamePair& pair : rename_pairs) {
            if (!join_path(first, PATH_SIZE, directory, pair.legacy_name) ||
                !join_path(second, PATH_SIZE, directory, pair.new_name))
                continue;
            // A file under the new name was written by a newer version: the
            // legacy file is older and must not replace it.
            if (path_exists(second) || !regular_file_exists(first))
                continue;
            if (!copy_file_mapped(first, second, false))
                complete = false;
        }
    } else if (mode == 1) {
        show_status(catalogue_text(msg_status_deleting));
        for (const char* name : obsolete_files) {
            bool directory_row = name[0] == '!';
            if (!join_path(first, PATH_SIZE, directory, directory_row ? name + 1 : name))
                continue;
            if (directory_row)
                remove_directory(first);
            else
                remove_file(first);
        }
    }
    return complete;
}
