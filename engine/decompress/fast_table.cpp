// Canonical Huffman code to the one-word tables of inflate's fast loop.
#include "engine/decompress/fast_table.h"

#include <cstring>

#include "engine/decompress/decode_table.h"

constexpr int MAX_DEFLATE_BITS = 15;

static uint32_t symbol_entry(unsigned symbol, unsigned drop, unsigned simple_count, const uint16_t* bases,
                             const uint8_t* extras)
{
    if (symbol < simple_count)
        return symbol < 256 ? FAST_LITERAL | symbol << 16 | drop << 8 | drop : FAST_END | drop << 8 | drop;
    unsigned extra = extras[symbol - simple_count];
    if (extra == DECODE_INVALID)
        return FAST_INVALID;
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

// Every entry of the byte pattern 0x10 has FAST_INVALID set and neither
// FAST_LITERAL, FAST_LINK nor FAST_END; a byte fill is the quickest way to
// write it.
static_assert((0x10101010u & (FAST_LITERAL | FAST_SPECIAL)) == FAST_INVALID);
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

void build_fast_table(const unsigned* lengths, unsigned count, unsigned simple_count,
                      const uint16_t* bases, const uint8_t* extras, int first_bits, uint32_t* table)
{
    unsigned length_count[MAX_DEFLATE_BITS + 1] = {};
    for (unsigned v = 0; v < count; v++)
        length_count[lengths[v]]++;
    int longest = MAX_DEFLATE_BITS;
    while (longest > 0 && length_count[longest] == 0)
        longest--;
    // Patterns an incomplete code leaves read as invalid.
    unsigned used_patterns = 0;
    for (int len = 1; len <= MAX_DEFLATE_BITS; len++)
        used_patterns += length_count[len] << (MAX_DEFLATE_BITS - len);
    const bool complete = used_patterns == 1u << MAX_DEFLATE_BITS;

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
        mark_invalid(table, first_size);
    } else if (longest > first_bits) {
        for (unsigned prefix = next_code[first_bits + 1] >> 1; prefix < first_size; prefix++)
            mark_invalid(table + reversed(prefix, static_cast<unsigned>(first_bits)), 1);
    }

    for (unsigned v = 0; v < count; v++) {
        unsigned len = lengths[v];
        if (len == 0)
            continue;
        unsigned pattern = reversed(next_code[len]++, len);
        if (len <= static_cast<unsigned>(first_bits)) {
            uint32_t entry = symbol_entry(v, len, simple_count, bases, extras);
            for (unsigned i = pattern; i < first_size; i += 1u << len)
                table[i] = entry;
            continue;
        }
        // A longer code: its first bits lead to a sub-table of the width the
        // longest code needs.
        uint32_t& link = table[pattern & (first_size - 1)];
        if (!(link & FAST_LINK)) {
            link = FAST_LINK | next_sub << 16 | sub_bits << 8 | static_cast<unsigned>(first_bits);
            if (!complete)
                mark_invalid(table + next_sub, 1u << sub_bits);
            next_sub += 1u << sub_bits;
        }
        uint32_t* sub = table + (link >> 16);
        unsigned rest = len - static_cast<unsigned>(first_bits);
        uint32_t entry = symbol_entry(v, rest, simple_count, bases, extras);
        for (unsigned i = pattern >> first_bits; i < 1u << sub_bits; i += 1u << rest)
            sub[i] = entry;
    }
}
