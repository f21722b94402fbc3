// The multi-level layout of a canonical code: a first-level table indexed by
// the next bits of the stream, and sub-tables for longer codes, each as wide
// as the codes it holds want (at most max_bits). Explode's tables are built
// in this layout; inflate's careful loop reads ahead as far as a lookup in it
// would, so that it reads the archive in the same blocks.
#pragma once
#include "engine/decompress/huffman_code.h"

struct TableLevel {
    int start;        // code bits decoded before this table
    int width;        // bits that index it
    unsigned prefix;  // the low `start` bits of every code in it
};

// Width of a table opened at depth w for the first code of length k, of
// which codes_left (this one included) are still to place; g is the longest
// length, eob the end-of-block code's length (or above g when there is none).
int table_width(const unsigned* length_count, int k, int w, unsigned codes_left, int g, int max_bits, int eob);

// Places the codes of shape (judged, not over-subscribed, with at least one
// code) in canonical order, then the unused patterns of an incomplete code
// as codes of the longest length. Before a code that needs a new table it
// calls open_table(levels, h, code), where levels[h] is the new table and
// levels[h - 1] its parent; then place_code(levels, h, index, k, code) for
// the code at position index of the canonical order, of length k, in the
// table at level h (positions from the number of codes on: unused patterns). `code` holds the code's bits in stream
// order. max_bits: the wanted first-level width; it is kept within the
// code's lengths and limits the sub-tables too.
// Deflate's end-of-block code (symbol 256 of a bigger alphabet) ends at the
// last bit of its table. Stops and returns false when open_table does.
template <typename OpenTable, typename PlaceCode>
bool walk_table_layout(const CodeShape& shape, const unsigned* lengths, unsigned count, int max_bits,
                       OpenTable&& open_table, PlaceCode&& place_code)
{
    unsigned length_count[MAX_CODE_BITS + 1];
    for (int len = 0; len <= MAX_CODE_BITS; len++)
        length_count[len] = shape.length_count[len];
    const int g = shape.longest;
    length_count[g] += shape.unused_patterns;
    if (max_bits < shape.shortest)
        max_bits = shape.shortest;
    if (max_bits > g)
        max_bits = g;
    const int eob = count > 256 && lengths[256] != 0 ? static_cast<int>(lengths[256]) : MAX_CODE_BITS + 1;

    TableLevel levels[MAX_CODE_BITS];
    int h = -1;
    unsigned code = 0;  // current code, bit-reversed as it is read
    unsigned index = 0;
    for (int k = shape.shortest; k <= g; k++) {
        for (unsigned left = length_count[k]; left > 0; left--) {
            while (h < 0 || k > levels[h].start + levels[h].width) {
                int w = h < 0 ? 0 : levels[h].start + levels[h].width;
                h++;
                levels[h] = TableLevel{w, table_width(length_count, k, w, left, g, max_bits, eob), code & bit_mask[w]};
                if (!open_table(levels, h, code))
                    return false;
            }
            place_code(levels, h, index++, k, code);

            // Next code of length k, incremented in bit-reversed form.
            unsigned bit = 1u << (k - 1);
            while (code & bit) {
                code ^= bit;
                bit >>= 1;
            }
            code ^= bit;

            // Leave the tables whose patterns are all used.
            while (h > 0 && (code & bit_mask[levels[h].start]) != levels[h].prefix)
                h--;
        }
    }
    return true;
}
