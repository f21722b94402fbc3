// The bytes each entry occupies in the archive, from its local header to the
// end of its compressed data. Two entries that share bytes would let a small
// archive write the same data many times over (or write data that is also
// another entry's header), so such entries are refused.
#pragma once
#include <cstdint>

// Allocates the record for the archive's total_entries. RC_OK, or RC_MEM
// when it cannot be allocated (message written).
int begin_entry_spans();

// Records the span of the central header just read (central_header). The
// span's end counts the local header with the central name and no extra
// field; the extra field is known only once the local header is read.
void record_entry_span();

// Completes the record: the remaining central headers are read from the
// input position (the next one), which is restored afterwards, so that the
// directory is read twice only when the first block of entries did not
// take it whole. Later calls of record_entry_span are ignored.
void complete_entry_spans(unsigned remaining);

// True when the entry whose local header lies at the stored offset start,
// and whose data ends at the stored offset data_end (from its local header),
// shares bytes with another entry.
bool entry_overlaps(uint32_t start, uint64_t data_end);

// Releases the record; safe to call when there is none.
void release_entry_spans();
