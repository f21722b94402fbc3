// Inflate's fast loop: decodes literals and matches of one block while the
// current input block holds enough of the entry's bytes and the output has
// not reached the next flush point, and leaves everything else to the
// careful loop of inflate.cpp: block ends, invalid codes, distances before
// the entry's first byte, flushes, input block boundaries and the end of
// the entry's data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fast loop runs while at least this many of the entry's bytes remain
// in the input block: one symbol takes one refill of up to seven bytes with
// a 64-bit buffer, or three of up to three with a 32-bit one, and each
// refill loads a whole word.
constexpr std::ptrdiff_t FAST_INPUT_MARGIN = 16;

// A match copy writes whole words and may write up to this many bytes past
// the match's end; the decode area keeps them as spare room.
constexpr unsigned MATCH_OVERRUN = 15;

inline uint64_t load_word(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline void store_word(uint8_t* p, uint64_t value)
{
    std::memcpy(p, &value, sizeof value);
}

// Copies a match of length bytes (3 to 258) from distance bytes back, where
// every byte before dst is history: no match wraps. The bytes of each
// word's source that it keeps are final when it is read, so the copy
// repeats the recent bytes of an overlapping match as deflate wants.
inline void copy_match(uint8_t* dst, unsigned distance, unsigned length)
{
    const uint8_t* src = dst - distance;
    uint8_t* const end = dst + length;
    if (distance >= 8) {
        store_word(dst, load_word(src));
        store_word(dst + 8, load_word(src + 8));
        for (dst += 16, src += 16; dst < end; dst += 8, src += 8)
            store_word(dst, load_word(src));
    } else if (distance == 1) {
        const uint64_t run = 0x0101010101010101ull * src[0];
        store_word(dst, run);
        store_word(dst + 8, run);
        for (dst += 16; dst < end; dst += 8)
            store_word(dst, run);
    } else {
        // Each word carries `distance` right bytes at its start, the rest
        // rewritten by the next one.
        do {
            store_word(dst, load_word(src));
            dst += distance;
            src += distance;
        } while (dst < end);
    }
}

struct FastLoopState {
    std::size_t bits;       // bit buffer, next bit at bit 0; `count` bits are valid
    unsigned count;
    const uint8_t* in;      // next input byte
    const uint8_t* in_end;  // end of the entry's bytes in the input block
    uint8_t* out;           // next byte to decode
    uint8_t* flush_at;      // the loop stops once out reaches it
    const uint8_t* history; // first byte a distance may reach
};

// Decodes while the margins hold and the next symbol is a literal or a match
// it can copy. On return the state stands at the start of the next symbol,
// and bytes loaded into the bit buffer but not used are handed back to the
// input (never more than the loop itself loaded), so the careful loop reads
// on exactly where the stream stands.
void inflate_fast(FastLoopState& state, const uint32_t* literals, const uint32_t* distances);

// The loop is compiled twice: for any processor of the target, and for
// those with BMI2 where the compiler can; the best one for this processor is
// chosen at start-up. Both give the same results; tests run each.
enum class FastLoopVariant { best, portable };
void select_inflate_fast(FastLoopVariant variant);
