// The span record: one start and end per central entry (8 bytes each),
// filled while the first block of entries is gathered and sorted by start
// before the first entry is extracted. Entries are marked in a single pass
// over the sorted spans: an entry overlaps when it starts inside an earlier
// span or the next span starts inside it. The record is allocated per
// archive and released after it.
#include "engine/entry_spans.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io.h"
#include "engine/options.h"
#include "engine/records.h"

namespace {

struct Span {
    uint32_t start;
    uint32_t end;  // OVERLAPPING once marked
};

constexpr uint32_t OVERLAPPING = 0xFFFFFFFFu;
constexpr uint32_t LARGEST_END = 0xFFFFFFFEu;
constexpr int CENTRAL_SIZE = 4 + CENTRAL_FIXED;  // central header with its signature

Span* spans = nullptr;
int32_t span_count = 0;
int32_t span_capacity = 0;
bool collecting = false;  // record_entry_span still adds spans

uint32_t clamp_end(uint64_t end)
{
    return end > LARGEST_END ? LARGEST_END : static_cast<uint32_t>(end);
}

int by_start(const void* a, const void* b)
{
    const Span* x = static_cast<const Span*>(a);
    const Span* y = static_cast<const Span*>(b);
    if (x->start != y->start)
        return x->start < y->start ? -1 : 1;
    return x->end < y->end ? -1 : (x->end > y->end ? 1 : 0);
}

// A compressed size of 0xFFFFFFFF only says that the true one is in a zip64
// extra field. Such an entry is skipped as needing a newer version (read as
// it stands it yields no data), so only its local header counts: a size it
// does not have must not condemn the entries after it.
Span make_span(uint32_t start, uint16_t name_length, uint32_t compressed_size)
{
    constexpr uint32_t ZIP64_PLACEHOLDER = 0xFFFFFFFFu;
    uint64_t data_size = compressed_size == ZIP64_PLACEHOLDER ? 0 : compressed_size;
    uint64_t end = static_cast<uint64_t>(start) + LOCAL_HEADER_SIZE + name_length + data_size;
    return Span{start, clamp_end(end)};
}

// Reads up to count central headers from the input position; a damaged
// directory is reported by the walk that extracts, which stops there too.
void read_spans(unsigned count)
{
    uint8_t raw[CENTRAL_SIZE];
    for (unsigned i = 0; i < count && span_count < span_capacity; ++i) {
        if (read_input(raw, CENTRAL_SIZE) != CENTRAL_SIZE || std::memcmp(raw, central_signature, 4) != 0)
            return;
        CentralHeader h;
        parse_central_header(raw + 4, &h);
        spans[span_count++] = make_span(h.local_header_offset, h.name_length, h.compressed_size);
        if (read_string_field(h.name_length + h.extra_length + h.comment_length, SKIP) != RC_OK)
            return;
    }
}

// One pass over the sorted spans: marks every span that starts inside an
// earlier one or holds the start of the next.
void mark_overlaps()
{
    uint32_t reach = 0;  // the furthest end of the spans before
    for (int32_t k = 0; k < span_count; ++k) {
        bool inside_earlier = k > 0 && spans[k].start < reach;
        bool holds_next = k + 1 < span_count && spans[k + 1].start < spans[k].end;
        if (spans[k].end > reach)
            reach = spans[k].end;
        if (inside_earlier || holds_next)
            spans[k].end = OVERLAPPING;
    }
}

// Index of the first span starting at start, or span_count.
int32_t find_span(uint32_t start)
{
    int32_t low = 0, high = span_count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (spans[middle].start < start)
            low = middle + 1;
        else
            high = middle;
    }
    return low < span_count && spans[low].start == start ? low : span_count;
}

}  // namespace

int begin_entry_spans()
{
    release_entry_spans();
    if (end_record.total_entries == 0)
        return RC_OK;
    spans = static_cast<Span*>(std::malloc(sizeof(Span) * end_record.total_entries));
    if (spans == nullptr) {
        std::fprintf(stderr, "error [%s]:  not enough memory to check the entries' places\n", archive_name);
        return RC_MEM;
    }
    span_capacity = end_record.total_entries;
    collecting = true;
    return RC_OK;
}

void record_entry_span()
{
    if (collecting && span_count < span_capacity)
        spans[span_count++] = make_span(central_header.local_header_offset, central_header.name_length,
                                        central_header.compressed_size);
}

void complete_entry_spans(unsigned remaining)
{
    if (!collecting)
        return;
    collecting = false;
    if (remaining > 0) {
        int32_t directory_position = input_position();
        read_spans(remaining);
        seek_position(directory_position);
    }
    std::qsort(spans, static_cast<size_t>(span_count), sizeof(Span), by_start);
    mark_overlaps();
}

bool entry_overlaps(uint32_t start, uint64_t data_end)
{
    int32_t k = find_span(start);
    if (k == span_count)
        return false;  // not in the record: the directory could not be read that far
    if (spans[k].end == OVERLAPPING)
        return true;
    // The local extra field may push the data past the recorded end.
    return k + 1 < span_count && spans[k + 1].start < data_end;
}

void release_entry_spans()
{
    std::free(spans);
    spans = nullptr;
    span_count = 0;
    span_capacity = 0;
    collecting = false;
}
