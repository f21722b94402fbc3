// The installer's two process-wide records: the settings chosen in the dialog
// (with what is derived from them and the flags of the run) and the table of
// archive entries that the listing fills.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "installer/setup_contract.h"
#include "windowlayer/os_layer.h"

constexpr int PATH_SIZE = 260;          // 259 characters and a terminator
constexpr int VERSION_SIZE = 64;
constexpr int OPTIONS_HEADER_SIZE = 64;  // the options file's header line: 63 characters

// How the worker's run ended; the program's exit status follows from it.
enum InstallOutcome : int32_t {
    OUTCOME_NONE = 0,    // no worker ran, or it has not ended
    OUTCOME_COMPLETE,    // every step done and reported as done
    OUTCOME_FAILED,
    OUTCOME_CANCELLED,   // stopped between entries at the user's request
};

struct InstallSettings {
    char existing_path[PATH_SIZE];
    char destination_path[PATH_SIZE];
    int32_t copy_options;
    int32_t copy_phone_book;
    int32_t copy_scripts;
    char log_path[PATH_SIZE];
    char options_path[PATH_SIZE];
    char script_path[PATH_SIZE];
    char upload_path[PATH_SIZE];
    char download_path[PATH_SIZE];
    char log_dir_name[PATH_SIZE];
    char options_dir_name[PATH_SIZE];
    char script_dir_name[PATH_SIZE];
    char upload_dir_name[PATH_SIZE];
    char download_dir_name[PATH_SIZE];
    char previous_options_dir[PATH_SIZE];
    char previous_script_dir[PATH_SIZE];
    char previous_version[VERSION_SIZE];
    int32_t already_installed;
    int32_t upgrade_from_beta;
    int32_t previous_found;
    // Shared between the dialog thread and the worker without locks.
    std::atomic<int32_t> cancel_requested;
    std::atomic<int32_t> install_failed;
    std::atomic<int32_t> worker_started;
    std::atomic<int32_t> backups_made;
    std::atomic<int32_t> install_outcome;  // an InstallOutcome, set by the worker at its end
    int32_t language_index;
    char archive_file[PATH_SIZE];
    OsWindow dialog_window;
    OsModule module_instance;
};

struct EntryTable {
    char names[ENTRY_SLOTS][ENTRY_SLOT_SIZE];
    uint32_t sizes[ENTRY_SLOTS];
    uint32_t total_size;
    uint32_t declared_entries;  // as the archive's end record declares them
};

extern InstallSettings settings;
extern EntryTable entry_table;

// Puts both records back to their start-of-program values (tests, start-up).
void reset_install_settings();
void reset_entry_table();

// True when the second and third characters are ":\" or the first is "\".
bool is_absolute_path(const char* path);

// Directory, "\" unless it already ends so, then the name. A path that does
// not fit size bytes is never cut short (a cut path names another file): the
// result is then empty and the join false.
[[nodiscard]] bool join_path(char* result, int size, const char* directory, const char* name);

// Copies text into a fixed text field, cut to fit and always terminated.
template <std::size_t N>
void copy_text(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}
