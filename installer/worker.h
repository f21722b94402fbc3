// The install worker: lists the archive, extracts its entries one by one,
// carries over the earlier installation's data, copies documents and
// libraries, converts the options file, creates the shortcuts, cleans up and
// reports. It runs on a thread of its own, started by the install dialog.
#pragma once
#include <cstdint>

// Worker state: bytes of the entries extracted so far and the last progress
// value sent to the progress bar (control 308).
extern uint64_t installed_bytes;
extern uint32_t percent_done;

// Percentage of done bytes out of total, in 64-bit arithmetic and at most 100;
// a total of 0 counts as complete.
uint32_t progress_percent(uint64_t done, uint64_t total);

// Thread routine; the parameter is not used.
void install_worker(uint32_t parameter);
