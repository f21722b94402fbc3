#include "installer/driver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "installer/engine_host.h"
#include "installer/file_system.h"
#include "installer/install_choices.h"
#include "installer/settings.h"
#include "installer/setup_contract.h"
#include "installer/text_compare.h"

namespace {

struct PrefixRow {
    const char* word;
    const char* (*base)();
};

// Leading components of entries that belong in a data directory, tried in
// this order.
constexpr PrefixRow prefix_table[] = {
    {data_folders[LOG_FOLDER], [] { return static_cast<const char*>(install_choices.log_path); }},
    {data_folders[OPTIONS_FOLDER], [] { return static_cast<const char*>(install_choices.options_path); }},
    {data_folders[SCRIPT_FOLDER], [] { return static_cast<const char*>(install_choices.script_path); }},
    {data_folders[UPLOAD_FOLDER], [] { return static_cast<const char*>(install_choices.upload_path); }},
    {data_folders[DOWNLOAD_FOLDER], [] { return static_cast<const char*>(install_choices.download_path); }},
};

// One engine call, with the installer as the engine's host: it fills the
// entry table and asks before the user's files are replaced.
int call_engine(int argc, const char* const* arguments)
{
    set_engine_host(&installer_engine_host);
    int result = call_engine_main(argc, arguments);
    set_engine_host(nullptr);
    return result;
}

// The engine takes the entry name as a selection pattern, and it turns every
// backslash of its arguments into '/', so a backslash cannot quote there.
// Each wildcard character of a name becomes a set of that one character; a
// ']' outside a set is plain already. No set can name a backslash without
// writing one, so a backslash becomes the negated set of every other byte
// (a ']' that opens a set is a member of it). A name that begins with '-'
// would be read as options: its '-' becomes a set of that one character.
constexpr const char* BACKSLASH_SET = "[!]-\xff\x01-[]";
constexpr int LONGEST_PIECE = std::char_traits<char>::length(BACKSLASH_SET);
constexpr int PATTERN_SIZE = (ENTRY_SLOT_SIZE - 1) * LONGEST_PIECE + 1;

// False when the pattern does not fit size bytes.
bool entry_pattern(char* out, int size, const char* entry)
{
    int used = 0;
    for (const char* c = entry; *c != '\0'; ++c) {
        const char* piece;
        char plain[2] = {*c, '\0'};
        switch (*c) {
        case '[': piece = "[[]"; break;
        case '*': piece = "[*]"; break;
        case '?': piece = "[?]"; break;
        case '\\': piece = BACKSLASH_SET; break;
        case '-': piece = c == entry ? "[-]" : "-"; break;
        default: piece = plain; break;
        }
        int length = static_cast<int>(std::strlen(piece));
        if (used + length >= size)
            return false;
        std::memcpy(out + used, piece, length);
        used += length;
    }
    out[used] = '\0';
    return true;
}

// Creates the missing parents of target level by level; the last component is
// left to the engine, which makes it when it sets its extraction root. A
// separator at position 2 is the root of a drive path and creates nothing.
void create_parent_directories(const char* target)
{
    char path[PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", target);
    for (int i = 0; path[i] != '\0'; ++i) {
        if ((path[i] != '\\' && path[i] != '/') || i == 2)
            continue;
        path[i] = '\0';
        if (i > 0)
            make_one_directory(path);  // existing or impossible levels are passed over
        path[i] = '\\';
    }
}

}  // namespace

int list_archive()
{
    const char* arguments[] = {"unzip", "-v", settings.archive_file};
    return call_engine(3, arguments);
}

int test_archive()
{
    const char* arguments[] = {"unzip", "-t", "-qq", settings.archive_file};
    return call_engine(4, arguments);
}

bool target_for_prefix(char* out, int size, const char* entry, const char* base)
{
    const char* slash = std::strchr(entry, '/');
    if (!join_path(out, size, base, slash ? slash + 1 : ""))
        return false;
    std::size_t length = std::strlen(out);
    if (length > 0 && (out[length - 1] == '/' || out[length - 1] == '\\')) {
        out[length - 1] = '\0';
        return true;
    }
    while (length > 0 && out[length - 1] != '/' && out[length - 1] != '\\')
        --length;
    if (length > 0)
        out[length - 1] = '\0';
    return true;
}

bool target_for_entry(char* out, int size, const char* entry)
{
    // Only an entry below one of the folders counts, the word being the whole
    // first component: LOGO.BMP and LOGBOOK/X.TXT go to the destination like
    // any other.
    for (const PrefixRow& row : prefix_table) {
        std::size_t length = std::strlen(row.word);
        if (starts_with_nocase(entry, row.word) && (entry[length] == '/' || entry[length] == '\\'))
            return target_for_prefix(out, size, entry, row.base());
    }
    int written = std::snprintf(out, size, "%s", install_choices.destination_path);
    return written >= 0 && written < size;
}

int extract_one_entry(const char* entry)
{
    char target[PATH_SIZE];
    if (!target_for_entry(target, sizeof target, entry))
        return RC_PARAM;  // the entry's path does not fit: it cannot be written
    if (!path_exists(target))
        create_parent_directories(target);
    char native_target[PATH_SIZE];
    if (!native_path(native_target, sizeof native_target, target))
        return RC_PARAM;
    char pattern[PATTERN_SIZE];
    if (!entry_pattern(pattern, sizeof pattern, entry))
        return RC_PARAM;
    const char* arguments[] = {"unzip", "-qq", "-j", settings.archive_file, pattern, "-d", native_target};
    return call_engine(7, arguments);
}
