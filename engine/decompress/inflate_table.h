// Inflate's lookup tables, one word per entry, walked by both of its loops.
// A wide first level (11 bits for literal/length codes, 8 for distances)
// decodes nearly every code with one load; a longer code goes through one
// sub-table. Patterns that decode to no symbol (the unused patterns of an
// incomplete code, literal/length codes 286 and 287, distance codes 30 and
// 31) are invalid entries: the fast loop leaves them to the careful one,
// which reports them.
#pragma once
#include <cstdint>

#include "engine/decompress/huffman_code.h"

constexpr unsigned LITERAL_TABLE_BITS = 11;
constexpr unsigned DISTANCE_TABLE_BITS = 8;

// Entry layout:
//   bit 31      ENTRY_LITERAL: bits 16-23 hold the byte
//   bits 16-30  base of a length or distance, or a sub-table's offset
//   bits 12-14  ENTRY_LINK, ENTRY_END or ENTRY_INVALID; none for a literal,
//               length or distance
//   bits 8-11   code bits at this level; for a link, the sub-table's width
//   bits 0-7    bits to drop: the code bits and the extra bits of a length
//               or distance, so that one shift takes both (for a link: the
//               first level's width)
// The extra bits of a length or distance are then the bits between the
// two counts, taken from the bits as they were before the drop. An invalid
// entry of a symbol keeps its code bits; one of an unused pattern has none.
constexpr uint32_t ENTRY_LITERAL = 0x80000000u;
constexpr uint32_t ENTRY_LINK = 0x4000;
constexpr uint32_t ENTRY_END = 0x2000;
constexpr uint32_t ENTRY_INVALID = 0x1000;
constexpr uint32_t ENTRY_SPECIAL = ENTRY_LINK | ENTRY_END | ENTRY_INVALID;

// Deflate codes are at most 15 bits long, so a sub-table is at most
// 2^(15 - first level bits) entries, one per code longer than the first level.
constexpr unsigned LITERAL_TABLE_SIZE = (1u << LITERAL_TABLE_BITS) + 288 * (1u << (15 - LITERAL_TABLE_BITS));
constexpr unsigned DISTANCE_TABLE_SIZE = (1u << DISTANCE_TABLE_BITS) + 32 * (1u << (15 - DISTANCE_TABLE_BITS));

// The careful loop reads ahead as a lookup in the multi-level layout of
// table_layout.h would: first the layout's first-level width, then on to
// the end of the layout's table that holds the code found. So it reads the
// archive in the same 2048-byte blocks at the same moments, even where the
// data breaks off.
struct InflateTable {
    uint32_t* entries;    // room for every entry the code can need
    uint8_t* fetch;       // for each entry, the bits a careful lookup holds before it takes it
    unsigned first_bits;  // width of the first level
    unsigned fetch_bits;  // bits a careful lookup holds before its first look
    unsigned longest;     // longest code length; 0 when no symbol has a code
};

// Judges lengths[0..count-1] as judge_code does and, unless the code is
// over-subscribed, fills the table (entries, fetch and first_bits given by
// the caller) for a careful lookup width of lookup_bits. Symbols below
// simple_count are literals (below 256) or the end of block; symbol v from
// simple_count on has base bases[v - simple_count] and extras[v - simple_count]
// extra bits, where INVALID_SYMBOL marks a symbol that is no valid code.
// Codes of deflate are at most 15 bits long.
int build_inflate_table(const unsigned* lengths, unsigned count, unsigned simple_count,
                        const uint16_t* bases, const uint8_t* extras, unsigned lookup_bits,
                        InflateTable* table);
