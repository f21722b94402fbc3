// Program start and end: the program's directory becomes the current
// directory, the archive found there fixes the language, old Windows NT
// versions are refused, and the install dialog runs until it is dismissed.
#pragma once
#include "installer/setup_contract.h"
#include "windowlayer/os_layer.h"

// Dialog template of each language: 100 English, 101 German, 102 French.
extern const int dialog_resource_ids[ARCHIVE_COUNT];

// The program's exit status, so that a calling program or a deployment
// script can tell how the run ended.
enum : int {
    SETUP_EXIT_DONE = 0,       // a complete installation, or the dialog ended before Install
    SETUP_EXIT_REFUSED = 1,    // no archive, an older Windows or no dialog: nothing was done
    SETUP_EXIT_FAILED = 2,     // the installation failed
    SETUP_EXIT_CANCELLED = 3,  // the user stopped a running installation
};

// The whole run; returns the program's exit status.
int program_start(OsModule module_instance);

// Non-zero when the profile holds "WindowPos" under "Quellane ": the product
// has run on this machine before.
int probe_earlier_product();

// Makes the directory of the program's own path the current directory.
// Returns false when the path cannot be read or the directory not entered.
bool enter_program_directory(OsModule module_instance);

