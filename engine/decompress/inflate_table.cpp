// Canonical Huffman code to inflate's one-word tables.
#include "engine/decompress/inflate_table.h"

#include <cstring>

#include "engine/decompress/table_layout.h"

constexpr int MAX_DEFLATE_BITS = 15;

static uint32_t symbol_entry(unsigned symbol, unsigned drop, unsigned simple_count, const uint16_t* bases,
                             const uint8_t* extras)
{
    if (symbol < simple_count)
        return symbol < 256 ? ENTRY_LITERAL | symbol << 16 | drop << 8 | drop : ENTRY_END | drop << 8 | drop;
    unsigned extra = extras[symbol - simple_count];
    if (extra == INVALID_SYMBOL)
        return ENTRY_INVALID | drop << 8 | drop;
    return static_cast<uint32_t>(bases[symbol - simple_count]) << 16 | drop << 8 | (drop + extra);
}

struct ByteReversal {
    uint8_t of[256];
    constexpr ByteReversal() : of()
    {
        for (unsigned n = 0; n < 256; n++)
            for (unsigned bit = 0; bit < 8; bit++)
                if (n & (1u << bit))
                    of[n] = static_cast<uint8_t>(of[n] | 0x80u >> bit);
    }
};
constexpr ByteReversal byte_reversal;

// Every entry of the byte pattern 0x10 has ENTRY_INVALID set, neither
// ENTRY_LITERAL, ENTRY_LINK nor ENTRY_END, and no code bits; a byte fill is
// the quickest way to write it.
static_assert((0x10101010u & (ENTRY_LITERAL | ENTRY_SPECIAL)) == ENTRY_INVALID);
static_assert((0x10101010u >> 8 & 0xf) == 0);
static void mark_invalid(uint32_t* entries, unsigned count)
{
    std::memset(entries, 0x10, count * sizeof *entries);
}

// The code's bits (at most 16) in the order the stream delivers them.
static unsigned reversed(unsigned code, unsigned length)
{
    unsigned both = static_cast<unsigned>(byte_reversal.of[code & 0xff]) << 8 | byte_reversal.of[code >> 8];
    return both >> (16 - length);
}

// Where the layout of table_layout.h ends the table of each symbol's code,
// and its first-level width.
static unsigned layout_fetch_bits(const CodeShape& shape, const unsigned* lengths, unsigned count,
                                  unsigned lookup_bits, uint8_t* symbol_fetch)
{
    unsigned sorted[MAX_CODE_COUNT];
    const unsigned value_count = sort_by_code(lengths, count, shape, sorted);
    unsigned first_width = 0;
    auto open_table = [&](const TableLevel* levels, int h, unsigned) {
        if (h == 0)
            first_width = static_cast<unsigned>(levels[0].width);
        return true;
    };
    auto place_code = [&](const TableLevel* levels, int h, unsigned index, int, unsigned) {
        if (index < value_count)
            symbol_fetch[sorted[index]] = static_cast<uint8_t>(levels[h].start + levels[h].width);
    };
    walk_table_layout(shape, lengths, count, static_cast<int>(lookup_bits), open_table, place_code);
    return first_width;
}

int build_inflate_table(const unsigned* lengths, unsigned count, unsigned simple_count,
                        const uint16_t* bases, const uint8_t* extras, unsigned lookup_bits,
                        InflateTable* table)
{
    CodeShape shape;
    int judged = judge_code(lengths, count, &shape);
    if (judged == TABLE_OVERSUBSCRIBED)
        return judged;
    const int longest = shape.longest;
    table->longest = static_cast<unsigned>(longest);
    table->fetch_bits = 0;
    if (longest == 0) {
        // No code: the fast loop finds every pattern invalid, and the
        // careful one tests longest before it looks anything up.
        mark_invalid(table->entries, 1u << table->first_bits);
        return judged;
    }
    uint8_t symbol_fetch[MAX_CODE_COUNT];
    table->fetch_bits = layout_fetch_bits(shape, lengths, count, lookup_bits, symbol_fetch);
    // An unused pattern is placed in the layout as a code of the longest
    // length, whose table ends exactly there.
    const auto unused_fetch = static_cast<uint8_t>(longest);

    unsigned* length_count = shape.length_count;
    const bool complete = shape.unused_patterns == 0;
    const int first_bits = static_cast<int>(table->first_bits);
    uint32_t* entries = table->entries;
    uint8_t* fetch = table->fetch;
    const unsigned first_size = 1u << first_bits;
    const unsigned sub_bits = longest > first_bits ? static_cast<unsigned>(longest - first_bits) : 0;
    unsigned next_sub = first_size;

    // First canonical code of each length.
    unsigned next_code[MAX_DEFLATE_BITS + 1] = {};
    unsigned code = 0;
    length_count[0] = 0;
    for (int len = 1; len <= MAX_DEFLATE_BITS; len++) {
        code = (code + length_count[len - 1]) << 1;
        next_code[len] = code;
    }

    // A complete code fills every pattern, but the first-level slots of
    // the codes longer than it must not look like links of an earlier
    // table: those are the last prefixes in code order.
    if (!complete) {
        mark_invalid(entries, first_size);
        std::memset(fetch, unused_fetch, first_size);
    } else if (longest > first_bits) {
        for (unsigned prefix = next_code[first_bits + 1] >> 1; prefix < first_size; prefix++)
            mark_invalid(entries + reversed(prefix, static_cast<unsigned>(first_bits)), 1);
    }

    for (unsigned v = 0; v < count; v++) {
        unsigned len = lengths[v];
        if (len == 0)
            continue;
        unsigned pattern = reversed(next_code[len]++, len);
        if (len <= static_cast<unsigned>(first_bits)) {
            uint32_t entry = symbol_entry(v, len, simple_count, bases, extras);
            for (unsigned i = pattern; i < first_size; i += 1u << len) {
                entries[i] = entry;
                fetch[i] = symbol_fetch[v];
            }
            continue;
        }
        // A longer code: its first bits lead to a sub-table of the width the
        // longest code needs.
        uint32_t& link = entries[pattern & (first_size - 1)];
        if (!(link & ENTRY_LINK)) {
            link = ENTRY_LINK | next_sub << 16 | sub_bits << 8 | static_cast<unsigned>(first_bits);
            if (!complete) {
                mark_invalid(entries + next_sub, 1u << sub_bits);
                std::memset(fetch + next_sub, unused_fetch, 1u << sub_bits);
            }
            next_sub += 1u << sub_bits;
        }
        const unsigned sub_start = link >> 16;
        unsigned rest = len - static_cast<unsigned>(first_bits);
        uint32_t entry = symbol_entry(v, rest, simple_count, bases, extras);
        for (unsigned i = pattern >> first_bits; i < 1u << sub_bits; i += 1u << rest) {
            entries[sub_start + i] = entry;
            fetch[sub_start + i] = symbol_fetch[v];
        }
    }
    return judged;
}
