// Canonical Huffman code to the one-word tables of inflate's fast loop.
#include "engine/decompress/fast_table.h"

#include "engine/decompress/decode_table.h"

constexpr int MAX_DEFLATE_BITS = 15;

static uint32_t symbol_entry(unsigned symbol, unsigned drop, unsigned simple_count, const uint16_t* bases,
                             const uint8_t* extras)
{
    if (symbol < simple_count)
        return symbol < 256 ? FAST_LITERAL | symbol << 16 | drop : FAST_END | drop;
    unsigned extra = extras[symbol - simple_count];
    if (extra == DECODE_INVALID)
        return FAST_INVALID;
    return static_cast<uint32_t>(bases[symbol - simple_count]) << 16 | extra << 8 | drop;
}

// The code's bits in the order the stream delivers them.
static unsigned reversed(unsigned code, unsigned length)
{
    unsigned result = 0;
    for (unsigned i = 0; i < length; i++, code >>= 1)
        result = result << 1 | (code & 1);
    return result;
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

    const unsigned first_size = 1u << first_bits;
    for (unsigned i = 0; i < first_size; i++)
        table[i] = FAST_INVALID;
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
            for (unsigned i = 0; i < 1u << sub_bits; i++)
                table[next_sub + i] = FAST_INVALID;
            next_sub += 1u << sub_bits;
        }
        uint32_t* sub = table + (link >> 16);
        unsigned rest = len - static_cast<unsigned>(first_bits);
        uint32_t entry = symbol_entry(v, rest, simple_count, bases, extras);
        for (unsigned i = pattern >> first_bits; i < 1u << sub_bits; i += 1u << rest)
            sub[i] = entry;
    }
}
