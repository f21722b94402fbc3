#include "installer/shortcuts.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "installer/catalogue.h"
#include "installer/dialog_controls.h"
#include "installer/file_system.h"
#include "installer/install_choices.h"
#include "installer/settings.h"
#include "installer/setup_contract.h"
#include "windowlayer/os_layer.h"

const ShortcutRow shortcut_rows[SHORTCUT_COUNT] = {
    {"QEL", "!QEL.EXE", "", ""},
    {"readme.doc", "NOTEPAD.EXE", document_names[README_DOC], icon_names[DOCUMENT_ICON]},
    {"features.doc", "NOTEPAD.EXE", document_names[FEATURES_DOC], icon_names[DOCUMENT_ICON]},
    {"problems.doc", "NOTEPAD.EXE", document_names[PROBLEMS_DOC], icon_names[DOCUMENT_ICON]},
    {"register.doc", "NOTEPAD.EXE", document_names[REGISTER_DOC], icon_names[DOCUMENT_ICON]},
    {"isdn.doc", "NOTEPAD.EXE", document_names[ISDN_DOC], icon_names[DOCUMENT_ICON]},
    {"develop.doc", "NOTEPAD.EXE", document_names[DEVELOP_DOC], icon_names[DOCUMENT_ICON]},
    {"versions.doc", "NOTEPAD.EXE", document_names[VERSIONS_DOC], icon_names[DOCUMENT_ICON]},
    {"!Delvaro", "!QEL.EXE", "/ORDER:0", icon_names[GERMAN_DEALER_ICON]},
    {"!Quintrel Micro", "!QEL.EXE", "/ORDER:1", icon_names[US_DEALER_ICON]},
    {"!R.Tarsen", "!QEL.EXE", "/ORDER:2", icon_names[AUSTRALIAN_DEALER_ICON]},
    {"!L.Olvenheim", "!QEL.EXE", "/ORDER:3", icon_names[DANISH_DEALER_ICON]},
};

void shortcut_folder_title(char* out, int size, bool windows_nt)
{
    std::snprintf(out, size, catalogue_text(msg_folder_name), windows_nt ? " NT" : "'95");
}

void shortcut_name(char* out, int size, const ShortcutRow& row)
{
    if (row.name[0] == '!')
        std::snprintf(out, size, "%s%s", catalogue_text(msg_order_from), row.name + 1);
    else
        std::snprintf(out, size, "%s", row.name);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
}

void build_shortcut(ShortcutLink* link, const char* folder, const ShortcutRow& row)
{
    const char* destination = install_choices.destination_path;
    std::memset(link, 0, sizeof *link);
    bool target_fits = true;
    if (row.target[0] == '!') {
        target_fits = join_path(link->target, sizeof link->target, destination, row.target + 1);
        std::snprintf(link->arguments, sizeof link->arguments, "%s", row.arguments);
    } else if (find_on_search_path(row.target, link->target, sizeof link->target)) {
        std::snprintf(link->arguments, sizeof link->arguments, "%s", row.arguments);
    } else {
        // No editor on this machine: the shortcut opens the document itself.
        target_fits = join_path(link->target, sizeof link->target, destination, row.arguments);
    }
    shortcut_name(link->description, sizeof link->description, row);
    std::snprintf(link->working_directory, sizeof link->working_directory, "%s", destination);
    if (row.icon_file[0] != '\0') {
        char directory[PATH_SIZE] = "";
        os_QueryCWD(directory, PATH_SIZE);
        // An icon path that does not fit leaves the shortcut without an icon.
        if (!join_path(link->icon, sizeof link->icon, directory, row.icon_file))
            link->icon[0] = '\0';
    }
    int length = std::snprintf(link->file, sizeof link->file, "%s\\%s.LNK", folder, link->description);
    // A cut name would save the shortcut elsewhere, a cut target start
    // another file: no shortcut then.
    if (!target_fits || length < 0 || length >= static_cast<int>(sizeof link->file))
        link->file[0] = '\0';
}

namespace {

// The trace line that names what could not be made; the user's box only
// leaves out the start-menu clause.
bool report_shortcut_failure(const char* what)
{
    if (stderr != nullptr) {
        std::fprintf(stderr, "create_shortcuts: cannot create %s\n", what);
        std::fflush(stderr);
    }
    return false;
}

}  // namespace

bool create_shortcuts()
{
    show_status(catalogue_text(msg_status_folder));
    char title[PATH_SIZE];
    shortcut_folder_title(title, sizeof title, os_QuerySysValue(OS_SV_PLATFORM) == OS_PLATFORM_NT);
    folder_name_from_oem(title, sizeof title);
    char programs[PATH_SIZE] = "";
    query_programs_folder(programs, sizeof programs);
    // Without the programs folder the folder would land at the drive's root.
    if (programs[0] == '\0')
        return report_shortcut_failure("the start menu's programs folder");
    char folder[PATH_SIZE];
    int length = std::snprintf(folder, sizeof folder, "%s\\%s", programs, title);
    if (length < 0 || length >= static_cast<int>(sizeof folder))
        return report_shortcut_failure(programs);
    make_one_directory(folder);  // an existing folder is used as it is
    if (!is_directory(folder))
        return report_shortcut_failure(folder);
    if (!begin_shortcuts())
        return report_shortcut_failure(folder);
    bool complete = true;
    for (const ShortcutRow& row : shortcut_rows) {
        ShortcutLink link;
        build_shortcut(&link, folder, row);
        if (link.file[0] == '\0' || !write_shortcut(link))
            complete = report_shortcut_failure(link.file[0] != '\0' ? link.file : folder);
    }
    end_shortcuts();
    return complete;
}
