// The installer's questions before an existing file is replaced, and the
// backups it keeps. Its answer about the option files is kept for the whole
// process, across engine calls, so the question is asked once per setup run.
#include "installer/overwrite_questions.h"

#include <cstdio>
#include <cstring>

#include "engine/host.h"
#include "installer/catalogue.h"
#include "installer/file_system.h"
#include "installer/settings.h"
#include "installer/text_compare.h"

int options_overwrite_always = 0;
int options_overwrite_never = 0;

namespace {

// The user's own data: each file is replaced only after its own question.
constexpr const char* ask_overwrite_list[] = {
    "PHONEBK", "FAXCALL.QRX", "MINIHOST.QRX", "QELEVENT.QRX", "QELXFER.QRX",
};

// The default option files: one question covers all of them.
constexpr const char* option_files_list[] = {
    "STANDARD.QEL", "STANDARD.FEE", "STANDARD.QKY", "STANDARD.QPA",
    "STANDARD.QPH", "STANDARD.QTB", "STANDARD.QTR",
};

constexpr int QUESTION_SIZE = 512;

// Puts name in place of the first "%s" of the catalogue text. The text is
// not used as a format, so a '%' in a file name is harmless.
void fill_in_name(char* out, int size, const char* text, const char* name)
{
    const char* mark = std::strstr(text, "%s");
    if (mark == nullptr) {
        std::snprintf(out, static_cast<size_t>(size), "%s", text);
        return;
    }
    std::snprintf(out, static_cast<size_t>(size), "%.*s%s%s", static_cast<int>(mark - text), text, name,
                  mark + 2);
}

// Copies the existing file to its backup name, replacing an older backup.
// False when no backup could be made; the caller then keeps the file.
bool back_up_existing_file(const char* path)
{
    char backup[HOST_PATH_SIZE];
    if (!make_backup_name(path, backup, sizeof backup))
        return false;
    // A name that already carries the '0' would be copied onto itself.
    if (std::strcmp(backup, path) == 0)
        return false;
    if (!copy_file_replacing(path, backup))
        return false;
    settings.backups_made = 1;
    return true;
}

}  // namespace

bool make_backup_name(const char* path, char* backup, int size)
{
    int length = static_cast<int>(std::strlen(path));
    if (length + 2 > size)
        return false;
    std::memcpy(backup, path, static_cast<size_t>(length) + 1);
    int component = length;
    while (component > 0 && backup[component - 1] != '/' && backup[component - 1] != '\\' &&
           backup[component - 1] != ':')
        --component;
    if (component == length)
        return false;  // the path ends in a separator: no file name
    char* dot = std::strchr(backup + component, '.');
    if (dot == nullptr) {
        backup[length - 1] = '0';
    } else if (dot[1] == '\0') {
        dot[1] = '0';  // "NAME." gives "NAME.0"; the terminator is not overwritten
        dot[2] = '\0';
    } else {
        dot[1] = '0';
    }
    return true;
}

int approve_overwrite(const char* path, int* result)
{
    char question[QUESTION_SIZE];
    bool approved = true;
    bool special = false;

    for (const char* tail : ask_overwrite_list) {
        if (!ends_with_nocase(path, tail))
            continue;
        special = true;
        fill_in_name(question, sizeof question, catalogue_text(msg_overwrite_file), path);
        approved = ask_yes_no(settings.dialog_window, catalogue_text(msg_title_info), question, MB_STYLE_WARNING);
        break;
    }
    for (const char* tail : option_files_list) {
        if (!ends_with_nocase(path, tail))
            continue;
        special = true;
        if (!options_overwrite_always && !options_overwrite_never) {
            approved = ask_yes_no(settings.dialog_window, catalogue_text(msg_title_info),
                                  catalogue_text(msg_overwrite_options), MB_STYLE_WARNING);
            if (approved)
                options_overwrite_always = 1;
            else
                options_overwrite_never = 1;
        } else {
            approved = options_overwrite_always != 0;
        }
        break;
    }

    if (!approved)
        return 0;
    if (special && !back_up_existing_file(path)) {
        // Replacing the user's file without its backup would lose it.
        std::fprintf(stderr, "warning:  cannot back up %s; existing file kept\n", path);
        if (*result < RC_WARN)
            *result = RC_WARN;
        return 0;
    }
    return 1;
}
