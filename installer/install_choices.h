// What the dialog's user chose, frozen for the installation: the record the
// worker and the steps it runs read, and the copy that fills it.
#pragma once
#include <atomic>
#include <cstdint>

#include "installer/settings.h"

// The validated choices of the dialog, frozen when Install is accepted. The
// dialog keeps editing `settings` while the worker runs; the worker and the
// modules it calls (driver, options conversion, shortcuts) read only this copy,
// so an edit made during the run cannot change an installation under way.
struct InstallChoices {
    char existing_path[PATH_SIZE];
    char destination_path[PATH_SIZE];
    char log_path[PATH_SIZE];
    char options_path[PATH_SIZE];
    char script_path[PATH_SIZE];
    char upload_path[PATH_SIZE];
    char download_path[PATH_SIZE];
    char previous_options_dir[PATH_SIZE];
    char previous_script_dir[PATH_SIZE];
    char previous_version[VERSION_SIZE];
    int32_t copy_options;
    int32_t copy_phone_book;
    int32_t copy_scripts;
    // Enabled states of the carry-over checkboxes 303, 304 and 305 at Install.
    int32_t options_enabled;
    int32_t phone_book_enabled;
    int32_t scripts_enabled;
    // The renaming copy of legacy settings files, run by the dialog at
    // Install, failed: the worker installs nothing and reports the failure.
    int32_t renaming_failed;
};

extern InstallChoices install_choices;
extern std::atomic<int32_t> install_choices_taken;

// Copies the validated fields of `settings` (and the enabled states of the
// carry-over checkboxes of `settings.dialog_window`) into `install_choices`.
// The dialog calls it on its own thread right before it starts the worker;
// the worker takes the copy itself when the dialog has not.
void take_install_choices();
