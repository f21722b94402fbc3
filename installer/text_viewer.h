// Text windows ("ShowTextWindow") that show the product's documents after a
// successful installation; closing the last one dismisses the install dialog.
#pragma once
#include <cstdint>
#include "installer/setup_contract.h"
#include "windowlayer/os_layer.h"

// The most a text window's edit holds (its limit is lifted to the system's);
// a longer document is refused with a box rather than cut.
constexpr long MAX_DOCUMENT_SIZE = 0x7FFFFFFE;
constexpr int TEXT_EDIT_ID = 257;

extern int text_windows_created;  // never decreases; also the cascade index
extern int text_windows_open;

// One text window per document that lies in the current directory.
void show_documents();
void show_text_window(const char* text, const char* title);
intptr_t text_window_proc(OsWindow window, uint32_t message, uintptr_t first, intptr_t second);
