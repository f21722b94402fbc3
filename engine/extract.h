// Entry selection and extraction: the walk over the central directory in
// blocks, the decision about existing files (the host has the last word on a
// file no option settles), and the extraction or test of one entry.
#pragma once
#include <cstdint>

// Walks total_entries central headers starting at the input position (which
// must be on the first central signature), extracts or tests every selected
// entry and returns the archive's result code.
int extract_entries();

// Records the details of the current central entry in *current_entry.
// 1 when the entry can be handled, 0 when it was refused (message written).
int store_entry_info();

// -1 no such file, 0 the file is older than the entry's local header time,
// 1 the file is as old as the entry or newer.
int check_existing(const char* path);

// True for the compression methods the engine decodes: stored, shrunk,
// reduced, imploded and deflated.
bool method_supported(int method);

// Extracts or tests the current entry; the input stands on its data.
// RC_OK, RC_WARN, RC_ERR, RC_MEM2 (no memory for the decoder) or RC_DISK.
int extract_entry();

// Creates (or truncates) the file named by entry_name as output_file.
// 0, or 1 when it cannot be created (message written).
int open_output_file();

// Decides whether the current entry's output file, named by entry_name
// after mapname, may be written. An existing file that no option settles is
// left to the host, and answer holds its decision ('y' or 'n'). Raises
// *result where the decision is an error or warning. 1 write the entry, 0
// skip it.
int decide_output(int* result);
