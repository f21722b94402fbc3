// The bit buffer of the decoders that take a byte only when they want more
// bits: inflate's careful loop and explode. Read this way, the archive is
// read no further than the codes need. Like zlib's, the macros work on two
// locals: `bits` (uint32_t, next unread bit at bit 0) and `count` (unsigned,
// valid bits). Past the end of the data a byte source gives -1, which fills
// every bit from `count` upward with ones.
#pragma once
#include <cstdint>

// Makes at least n (at most 24) bits valid; the expression next_byte gives
// each further byte.
#define PULL_BITS(n, next_byte)                                \
    while (count < static_cast<unsigned>(n)) {                 \
        bits |= static_cast<uint32_t>(next_byte) << count;     \
        count += 8;                                            \
    }

#define DROP_BITS(n)  \
    do {              \
        bits >>= (n); \
        count -= (n); \
    } while (0)
