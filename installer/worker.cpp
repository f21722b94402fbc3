#include "installer/worker.h"

#include <cstdio>
#include <cstring>

#include "engine/result_codes.h"
#include "installer/catalogue.h"
#include "installer/dialog_controls.h"
#include "installer/driver.h"
#include "installer/file_ops.h"
#include "installer/file_system.h"
#include "installer/imisc.h"
#include "installer/install_choices.h"
#include "installer/probe.h"
#include "installer/settings.h"
#include "installer/setup_contract.h"
#include "installer/shortcuts.h"
#include "windowlayer/os_layer.h"

uint64_t installed_bytes = 0;
uint32_t percent_done = 0;

namespace {

void send_progress(uint32_t percent)
{
    percent_done = percent;
    show_progress(percent);
}

// Trace lines around the engine calls, written only where an error stream exists.
void trace_entry(const char* name)
{
    if (stderr != nullptr) {
        std::fprintf(stderr, "get_zip_name(%s)\n", name);
        std::fflush(stderr);
    }
}

void trace_result(int result)
{
    if (stderr != nullptr) {
        std::fprintf(stderr, "get_zip_name() return=%d\n\n", result);
        std::fflush(stderr);
    }
}

// Number of entries the listing recorded, or -1 when the archive does not fit
// the table: more than 249 entries, or a name of more than 149 characters.
// The listing itself refuses such an archive; this check keeps the worker
// from extracting a partial list whatever the listing did.
int listed_entry_count()
{
    if (entry_table.declared_entries > MAX_TABLE_ENTRIES)
        return -1;
    int count = 0;
    while (count < ENTRY_SLOTS && entry_table.names[count][0] != '\0') {
        if (std::memchr(entry_table.names[count], '\0', ENTRY_SLOT_SIZE) == nullptr)
            return -1;
        ++count;
    }
    return count > MAX_TABLE_ENTRIES ? -1 : count;
}

// The abort box; when files were written, it names the folder where they
// remain.
void show_cancelled(bool files_written)
{
    char text[1024];
    int used = std::snprintf(text, sizeof text, "%s", catalogue_text(msg_install_aborted));
    if (files_written && used >= 0 && static_cast<std::size_t>(used) < sizeof text) {
        char remain[PATH_SIZE + 128];
        std::snprintf(remain, sizeof remain, catalogue_text(msg_files_remain), install_choices.destination_path);
        std::snprintf(text + used, sizeof text - used, "\r\r%s", remain);
    }
    show_info(text);
}

// Lists the archive and extracts its entries; false when the installation
// failed or was cancelled (the box is shown here).
bool extract_all_entries()
{
    int result = list_archive();
    trace_result(result);
    int count = result == RC_OK ? listed_entry_count() : -1;
    // A damaged archive must not replace half of an earlier installation:
    // every entry is decoded and checked before the first file is written.
    if (count >= 0) {
        show_status(catalogue_text(msg_status_checking));
        if (test_archive() != RC_OK)
            count = -1;
    }
    if (count < 0)
        settings.install_failed = 1;
    int extracted = 0;
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += entry_table.sizes[i];
    for (int i = 0; i < count && !settings.install_failed && !settings.cancel_requested; ++i) {
        char status[ENTRY_SLOT_SIZE];
        copy_text(status, entry_table.names[i]);
        for (char* c = status; *c != '\0'; ++c) {
            if (*c == '\\')
                *c = '/';
        }
        show_status(status);
        result = extract_one_entry(entry_table.names[i]);
        // Both lines after the call: the engine's own messages come first.
        trace_entry(entry_table.names[i]);
        trace_result(result);
        if (result != RC_OK) {
            settings.install_failed = 1;
            break;
        }
        ++extracted;
        installed_bytes += entry_table.sizes[i];
        send_progress(progress_percent(installed_bytes, total));
    }
    if (settings.install_failed) {
        show_error(catalogue_text(msg_install_error));
        return false;
    }
    if (settings.cancel_requested) {
        settings.install_outcome = OUTCOME_CANCELLED;
        show_cancelled(extracted > 0);
        return false;
    }
    return true;
}

// A copy whose source is missing is passed over; false only when a source
// exists and its copy failed.
bool copy_if_present(const char* source, char* target)
{
    return copy_file_mapped(source, target, false) || !path_exists(source);
}

// False when a file or directory found in the source was not copied.
bool whole_tree_copied(const char* source_dir, const char* target_dir, bool map)
{
    bool complete = true;
    copy_tree(source_dir, target_dir, map, &complete);
    return complete;
}

// Carries over the earlier installation's options, scripts and phone book,
// then copies the documents and libraries. False when any of them that
// exists could not be copied; the others are copied all the same.
bool copy_carried_over_data()
{
    const InstallChoices& choices = install_choices;
    bool map_legacy_names = needs_legacy_names(choices.previous_version);
    bool complete = true;
    if (choices.copy_options && choices.options_enabled)
        complete = whole_tree_copied(choices.previous_options_dir, choices.options_path, map_legacy_names);
    if (choices.copy_scripts && choices.scripts_enabled)
        complete = whole_tree_copied(choices.previous_script_dir, choices.script_path, map_legacy_names) && complete;
    char source[PATH_SIZE];
    char target[PATH_SIZE];
    // A path that does not fit names no file that could be copied.
    if (choices.copy_phone_book && choices.phone_book_enabled &&
        join_path(source, PATH_SIZE, choices.existing_path, "PHONEBK") &&
        join_path(target, PATH_SIZE, choices.destination_path, "PHONEBK"))
        complete = copy_if_present(source, target) && complete;
    for (const char* name : document_names) {
        if (join_path(target, PATH_SIZE, choices.destination_path, name))
            complete = copy_if_present(name, target) && complete;
    }
    for (const char* name : library_names) {
        if (join_path(target, PATH_SIZE, choices.destination_path, name))
            complete = copy_if_present(name, target) && complete;
    }
    return complete;
}

// menu_made: every start-menu shortcut was made, which the box then says.
void report_success(bool menu_made)
{
    settings.install_outcome = OUTCOME_COMPLETE;
    show_status(catalogue_text(msg_install_complete));
    show_info(catalogue_text(menu_made ? msg_all_done : msg_all_done_no_menu));
    if (settings.backups_made)
        show_info(catalogue_text(msg_backups_made));
    // The note is only of interest where the ISDN programming interface exists.
    OsModule capi = os_LoadModule("CAPI2032.DLL");
    if (capi != nullptr) {
        show_info(catalogue_text(msg_isdn_note));
        os_FreeModule(capi);
    }
}

void fail_installation()
{
    settings.install_failed = 1;
    show_error(catalogue_text(msg_install_error));
}

// The steps after the extraction. Every copy is tried and the shortcuts are
// made; the clean-up, which deletes legacy files, runs only when nothing
// failed, and so does the report of success.
bool finish_installation()
{
    bool complete = copy_carried_over_data();
    send_progress(100);
    complete = convert_options_file("OPTIONS\\STANDARD.QPA") && complete;
    bool menu_made = create_shortcuts();
    if (!complete)
        return false;
    delete_old_files(install_choices.destination_path, 1);
    report_success(menu_made);
    return true;
}

}  // namespace

uint32_t progress_percent(uint64_t done, uint64_t total)
{
    if (total == 0 || done >= total)
        return 100;
    return static_cast<uint32_t>(done * 100 / total);
}

void install_worker(uint32_t /*parameter*/)
{
    OsThreadRecord thread_record{};
    os_InitWinThread(&thread_record, 0, 0);
    if (!install_choices_taken)
        take_install_choices();
    installed_bytes = 0;
    percent_done = 0;
    if (install_choices.renaming_failed)
        fail_installation();  // the legacy settings files stay as they are
    else if (extract_all_entries() && !finish_installation())
        fail_installation();
    if (settings.install_outcome == OUTCOME_NONE)
        settings.install_outcome = OUTCOME_FAILED;
    os_PostMsg(settings.dialog_window, OS_MSG_PROGRESS, 0, 0);
    os_CleanupWinThread(&thread_record);
}
