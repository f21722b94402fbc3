// The bit reader shared by unshrink and unreduce: bits come least significant
// first from read_byte, and past the end of the entry's data they read as 0.
#include "engine/decompress/decompress.h"
#include "engine/io.h"

uint32_t bit_reservoir = 0;
int reservoir_count = 0;
int input_ended = 0;

void clear_bit_reader()
{
    bit_reservoir = 0;
    reservoir_count = 0;
    input_ended = 0;
}

// read_bits when fewer than n bits are buffered: bytes are added until more
// than 24 bits are buffered or the data ends.
uint32_t refill_and_read_bits(int n)
{
    if (reservoir_count < 0)
        reservoir_count = 0;  // the shifted-out bits are zero already
    int wanted = (24 - reservoir_count) / 8 + 1;
    int32_t available = input_count < compressed_left ? input_count : compressed_left;
    if (available >= wanted) {
        // All in the input block: taken at once, with the bookkeeping
        // read_byte would do byte by byte.
        uint32_t reservoir = bit_reservoir;
        int count = reservoir_count;
        for (int i = 0; i < wanted; ++i, count += 8)
            reservoir |= static_cast<uint32_t>(input_pos[i]) << count;
        bit_reservoir = reservoir;
        reservoir_count = count;
        input_pos += wanted;
        input_count -= wanted;
        compressed_left -= wanted;
        input_ended = 0;
    } else {
        // Stays set only when not a single byte could be added.
        input_ended = 1;
        while (reservoir_count <= 24) {
            int byte = read_byte();
            if (byte < 0)
                break;
            bit_reservoir |= static_cast<uint32_t>(byte) << reservoir_count;
            reservoir_count += 8;
            input_ended = 0;
        }
    }
    uint32_t value = bit_reservoir & 0xFFFFu & ((1u << n) - 1u);
    bit_reservoir >>= n;
    reservoir_count -= n;
    return value;
}
