// The bytes each entry occupies in the archive, from its local header to the
// end of its compressed data. Two entries that share bytes would let a small
// archive write the same data many times over (or write data that is also
// another entry's header), so such entries are refused.
#pragma once
#include <cstdint>

// Walks the central directory from the input position (on the first central
// signature), records the span of every entry and puts the input back. The
// span's end counts the local header with the central name and no extra
// field; the extra field is known only once the local header is read.
// RC_OK, or RC_MEM when the record cannot be allocated (message written).
int collect_entry_spans();

// True when the entry whose local header lies at the stored offset start,
// and whose data ends at the stored offset data_end (from its local header),
// shares bytes with another entry.
bool entry_overlaps(uint32_t start, uint64_t data_end);

// Releases the record; safe to call when there is none.
void release_entry_spans();
