// The install dialog: the user's choices, the paths derived from them while
// typing, validation on Install, the worker's start and the end of the run.
#pragma once
#include <cstdint>
#include "installer/dialog_controls.h"
#include "windowlayer/os_layer.h"

constexpr const char* PROGRAM_VERSION_SUFFIX = " V3.07";
constexpr int CAPTION_SIZE = 150;

intptr_t install_dialog_proc(OsWindow window, uint32_t message, uintptr_t first, intptr_t second);

void read_dialog_fields(OsWindow dialog);
void limit_path_fields(OsWindow dialog);
void show_data_paths(OsWindow dialog);
void enable_existing_path(OsWindow dialog, int state);
bool validate_fields(OsWindow dialog);
// A path that names a folder wherever the program runs: "X:\..." or
// "\\server\share...", with no ':' after the drive and no character that
// Windows forbids in names.
bool is_full_windows_path(const char* path);
void enable_carry_over(OsWindow dialog);

// Completes a three-character path (d:x, \ab, ..\, abc) against the current
// directory; path is a 260-byte field. A result that would not fit is refused
// and the path left as it is.
void complete_short_path(char* path);
// A data directory below destination for the directory name of an earlier
// installation; result is a 260-byte field, left empty when it would not fit.
void derive_data_path(const char* destination, char* result, const char* name);
bool is_outside_existing(const char* name);
