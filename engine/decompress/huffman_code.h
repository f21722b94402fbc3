// A canonical Huffman code given by its code lengths, judged and put in
// canonical order before a table is built for it. Explode's multi-level
// tables (decode_table.h) and inflate's one-word tables (inflate_table.h)
// both start here.
#pragma once
#include <cstdint>

constexpr int MAX_CODE_BITS = 16;    // longest code length accepted
constexpr int MAX_CODE_COUNT = 288;  // most codes of one alphabet

// In a list of extra-bit counts: the symbol may have a code, but it is no
// valid code of the alphabet (deflate's length codes 286 and 287, distance
// codes 30 and 31).
constexpr uint8_t INVALID_SYMBOL = 99;

// Results of judging a code, and of building a table for it.
enum : int {
    TABLE_COMPLETE = 0,
    TABLE_INCOMPLETE = 1,      // patterns of the longest length are left over
    TABLE_OVERSUBSCRIBED = 2,  // more codes than patterns
    TABLE_NO_MEMORY = 3,
};

struct CodeShape {
    unsigned length_count[MAX_CODE_BITS + 1];  // codes of each length (0: no code)
    int shortest;              // shortest and longest code length; both 0
    int longest;               //   when no symbol has a code
    unsigned unused_patterns;  // patterns of the longest length no code takes
};

// Judges lengths[0..count-1]: TABLE_COMPLETE (no code at all included),
// TABLE_INCOMPLETE or TABLE_OVERSUBSCRIBED. A code of one 1-bit code counts
// as complete, although one of its two patterns decodes to nothing.
int judge_code(const unsigned* lengths, unsigned count, CodeShape* shape);

// Lists the symbols that have a code in canonical order (by code length,
// then by symbol) into sorted; returns how many there are.
unsigned sort_by_code(const unsigned* lengths, unsigned count, const CodeShape& shape, unsigned* sorted);

// bit_mask[n] = 2^n - 1 for n = 0 to 16.
extern const uint16_t bit_mask[MAX_CODE_BITS + 1];
