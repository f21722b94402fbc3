// Entry points of the decompressors. Each reads the current entry's data with
// read_byte and writes through the window with flush_output.
#pragma once
#include <cstdint>

// Results of the decoders.
enum : int {
    DECODE_OK = 0,
    DECODE_BAD_DATA = 1,       // damaged or cut-short data: decoding stopped there
    DECODE_BAD_STRUCTURE = 2,  // a deflate block of the reserved type, or a code with more codes than patterns
    DECODE_NO_MEMORY = 3,      // a table or buffer could not be allocated
    DECODE_SIZE_DIFFERS = 4,   // decoded whole, but not from exactly the stated compressed size
};

int inflate_entry();          // DECODE_OK, BAD_DATA, BAD_STRUCTURE
void release_fixed_tables();  // drop the cached fixed-code tables
int explode_entry();          // any DECODE_*; SIZE_DIFFERS sets compressed_used
int unshrink_entry();         // DECODE_OK, DECODE_BAD_DATA, DECODE_NO_MEMORY
int unreduce_entry();         // DECODE_OK, DECODE_BAD_DATA

extern int32_t compressed_used;  // compressed bytes explode consumed

// Bit reader of unshrink and unreduce, least significant bit first. The
// extraction loop clears it (clear_bit_reader) before every entry.
extern uint32_t bit_reservoir;  // buffered bits, next bit at bit 0
extern int reservoir_count;     // bits buffered; below 0 once the input has ended
extern int input_ended;         // the last read_bits found no more input
void clear_bit_reader();
uint32_t refill_and_read_bits(int n);

// n from 1 to 16; missing bits read as 0. Inline for the common case of
// bits already buffered: it runs once per code.
inline uint32_t read_bits(int n)
{
    if (reservoir_count < n)
        return refill_and_read_bits(n);
    uint32_t value = bit_reservoir & ((1u << n) - 1u);
    bit_reservoir >>= n;
    reservoir_count -= n;
    return value;
}
