// The controls of the install dialog's templates, and what the install steps
// show in them while the worker runs.
#pragma once
#include <cstdint>

// Control ids of the dialog templates.
enum : int {
    ID_INSTALL = 1,
    ID_CANCEL = 2,
    ID_PROGRAM_VERSION = 105,
    ID_PICTURE_LARGE = 200,
    ID_PICTURE_SMALL = 201,
    ID_ALREADY_INSTALLED = 300,
    ID_EXISTING_LABEL = 301,
    ID_EXISTING_PATH = 302,
    ID_COPY_OPTIONS = 303,
    ID_COPY_PHONE_BOOK = 304,
    ID_COPY_SCRIPTS = 305,
    ID_DESTINATION_PATH = 307,
    ID_PROGRESS_BAR = 308,
    ID_STATUS_LINE = 309,
    ID_LOG_PATH = 310,
    ID_OPTIONS_PATH = 311,
    ID_SCRIPT_PATH = 312,
    ID_UPLOAD_PATH = 318,
    ID_DOWNLOAD_PATH = 319,
};

// Puts text in the status line (control 309).
void show_status(const char* text);
// Sends the progress value to the progress bar (control 308) and waits until
// the dialog's thread has repainted it.
void show_progress(uint32_t percent);
