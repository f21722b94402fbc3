// Inflate's fast loop: decodes literals and matches of one block while the
// current input block holds enough of the entry's bytes and the window
// enough room, and leaves everything else to the careful loop of
// inflate.cpp: block ends, invalid codes, distances before the entry's
// first byte, the window's end, input block boundaries and the end of the
// entry's data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/io.h"

// The fast loop runs while at least this many of the entry's bytes remain
// in the input block: one symbol takes one refill of up to seven bytes with
// a 64-bit buffer, or three of up to three with a 32-bit one, and each
// refill loads a whole word ...
constexpr std::ptrdiff_t FAST_INPUT_MARGIN = 16;
// ... and the window has room for the longest match with at least one byte
// left over: the careful loop flushes a full window before it stores the
// next byte, so the fast loop never fills it.
constexpr unsigned FAST_WINDOW_LIMIT = WINDOW_SIZE - 258 - 1;

struct FastLoopState {
    std::size_t bits;       // bit buffer, next bit at bit 0; `count` bits are valid
    unsigned count;
    const uint8_t* in;      // next input byte
    const uint8_t* in_end;  // end of the entry's bytes in the input block
    unsigned pos;           // next free position in window
    bool window_full;       // every distance up to 32768 reaches bytes of this entry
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
