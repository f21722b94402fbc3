// One-word lookup tables for inflate's fast loop. A wide first level (11
// bits for literal/length codes, 8 for distances) decodes nearly every code
// with one load; a longer code goes through one sub-table. They are built
// from the same code lengths as the multi-level tables of decode_table.h,
// after build_decode_table has judged the code, and decode exactly the same
// symbols. Patterns that decode to no symbol (the unused patterns of an
// incomplete code, literal/length codes 286 and 287, distance codes 30 and
// 31) are marked invalid: the fast loop leaves them to the careful one,
// which reports them.
#pragma once
#include <cstdint>

constexpr int FAST_LITERAL_BITS = 11;
constexpr int FAST_DISTANCE_BITS = 8;

// Entry layout:
//   bit 31      FAST_LITERAL: bits 16-23 hold the byte
//   bits 16-30  base of a length or distance, or a sub-table's offset
//   bits 12-14  FAST_LINK, FAST_END or FAST_INVALID; none for a literal,
//               length or distance
//   bits 8-11   code bits at this level; for a link, the sub-table's width
//   bits 0-7    bits to drop: the code bits and the extra bits of a length
//               or distance, so that one shift takes both (for a link: the
//               first level's width)
// The extra bits of a length or distance are then the bits between the
// two counts, taken from the bits as they were before the drop.
constexpr uint32_t FAST_LITERAL = 0x80000000u;
constexpr uint32_t FAST_LINK = 0x4000;
constexpr uint32_t FAST_END = 0x2000;
constexpr uint32_t FAST_INVALID = 0x1000;
constexpr uint32_t FAST_SPECIAL = FAST_LINK | FAST_END | FAST_INVALID;

// Deflate codes are at most 15 bits long, so a sub-table is at most
// 2^(15 - first level bits) entries, one per code longer than the first level.
constexpr unsigned FAST_LITERAL_TABLE_SIZE = (1u << FAST_LITERAL_BITS) + 288 * (1u << (15 - FAST_LITERAL_BITS));
constexpr unsigned FAST_DISTANCE_TABLE_SIZE = (1u << FAST_DISTANCE_BITS) + 32 * (1u << (15 - FAST_DISTANCE_BITS));

// Fills table (FAST_LITERAL_TABLE_SIZE or FAST_DISTANCE_TABLE_SIZE entries)
// for lengths[0..count-1] of at most 15 bits each, a code that is complete or
// incomplete but not over-subscribed. Symbols below simple_count are
// literals (below 256) or the end of block; symbol v from simple_count on
// has base bases[v - simple_count] and extras[v - simple_count] extra bits,
// where DECODE_INVALID marks a symbol that is no valid code.
void build_fast_table(const unsigned* lengths, unsigned count, unsigned simple_count,
                      const uint16_t* bases, const uint8_t* extras, int first_bits, uint32_t* table);
