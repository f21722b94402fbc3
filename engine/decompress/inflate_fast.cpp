// Inflate's hot loop: a bit buffer of a machine word refilled several bytes
// at a time, one-word table entries, extra bits taken without further
// checks, and matches copied inline.
#include "engine/decompress/inflate_fast.h"

#include <bit>
#include <cstring>

#include "engine/decompress/fast_table.h"

namespace {

using BitBuffer = std::size_t;
constexpr unsigned WORD_BITS = sizeof(BitBuffer) * 8;
// Valid bits after a refill, at least.
constexpr unsigned FILL_BITS = WORD_BITS - 8;
constexpr bool WIDE_BUFFER = FILL_BITS >= 48;  // a whole match after one refill

constexpr uint32_t LITERAL_MASK = (1u << FAST_LITERAL_BITS) - 1;
constexpr uint32_t DISTANCE_MASK = (1u << FAST_DISTANCE_BITS) - 1;

template <typename T>
inline T load(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 8)
            value = static_cast<T>(__builtin_bswap64(value));
        else if constexpr (sizeof(T) == 4)
            value = static_cast<T>(__builtin_bswap32(value));
    }
    return value;
}

template <typename T>
inline void store(uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

inline BitBuffer low_bits(BitBuffer bits, unsigned n)
{
    return bits & ((static_cast<BitBuffer>(1) << n) - 1);
}

// Copies length bytes (3 to 258) from src to dst, where src lies either at
// least 8 bytes before dst or wholly apart from it: whole words, the last one
// placed to end exactly at the match's end. Each word's source is final when
// it is read, so a last word that overlaps the one before rewrites a few
// bytes with the same values; no byte past either end is touched.
inline void copy_words(uint8_t* dst, const uint8_t* src, unsigned length)
{
    if (length >= 8) {
        for (unsigned i = 0; i + 8 < length; i += 8)
            store(dst + i, load<uint64_t>(src + i));
        store(dst + length - 8, load<uint64_t>(src + length - 8));
    } else if (length >= 4) {
        uint32_t head = load<uint32_t>(src);
        uint32_t tail = load<uint32_t>(src + length - 4);
        store(dst, head);
        store(dst + length - 4, tail);
    } else {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

// A match whose source lies wholly before its destination in the window.
inline void copy_match(uint8_t* dst, unsigned distance, unsigned length)
{
    const uint8_t* src = dst - distance;
    if (distance >= 8) {
        copy_words(dst, src, length);
    } else if (distance == 1) {
        std::memset(dst, src[0], length);
    } else {
        for (unsigned i = 0; i < length; i++)  // overlap repeats the recent bytes
            dst[i] = src[i];
    }
}

// A match whose source starts behind the window's end (the distance reaches
// back past position 0 into the previous window's bytes), and runs into the
// destination or past the window's end: the part up to the window's end,
// then the rest from its start.
[[gnu::noinline]] void copy_wrapped_match(unsigned pos, unsigned distance, unsigned length)
{
    unsigned source = pos + WINDOW_SIZE - distance;
    unsigned first = WINDOW_SIZE - source;
    if (first > length)
        first = length;
    std::memmove(window + pos, window + source, first);  // older bytes ahead of us
    if (length > first)
        copy_match(window + pos + first, distance, length - first);
}

// Extra bits: mask[n] = 2^n - 1.
constexpr uint32_t extra_mask[16] = {0x0,   0x1,   0x3,   0x7,    0xf,    0x1f,   0x3f,   0x7f,
                                     0xff,  0x1ff, 0x3ff, 0x7ff,  0xfff,  0x1fff, 0x3fff, 0x7fff};

}  // namespace

// Loads a word at the input and accounts the whole bytes that fit above the
// valid bits; bits beyond those are the stream's next bits already, loaded
// again by the next refill.
#define REFILL()                                                    \
    do {                                                            \
        bits |= load<BitBuffer>(in) << count;                       \
        in += (WORD_BITS - 1 - count) >> 3;                         \
        count |= FILL_BITS;                                         \
    } while (0)
#define DROP(n)            \
    do {                   \
        bits >>= (n);      \
        count -= (n);      \
    } while (0)

void inflate_fast(FastLoopState& state, const uint32_t* literals, const uint32_t* distances)
{
    BitBuffer bits = state.bits;
    unsigned count = state.count;
    const uint8_t* in = state.in;
    const uint8_t* const in_start = in;
    const uint8_t* const in_limit = state.in_end - FAST_INPUT_MARGIN;
    unsigned pos = state.pos;
    const bool window_full = state.window_full;

    uint32_t entry = 0;
    bool looked_up = false;  // entry belongs to the next symbol, after a refill
    while (pos <= FAST_WINDOW_LIMIT) {
        if (!looked_up) {
            if (in > in_limit)
                break;
            REFILL();
            entry = literals[bits & LITERAL_MASK];
        }
        looked_up = false;
        if (entry & FAST_LITERAL) {
            // A run of literals, as long as the bits of this refill surely
            // hold the next code and the window has room.
            for (;;) {
                DROP(entry & 0xff);
                window[pos++] = static_cast<uint8_t>(entry >> 16);
                if (count < 15 || pos > FAST_WINDOW_LIMIT)
                    break;
                entry = literals[bits & LITERAL_MASK];
                if (!(entry & FAST_LITERAL))
                    goto not_a_literal;
            }
            continue;
        }
    not_a_literal:
        if (count < (WIDE_BUFFER ? 48u : 20u)) {
            REFILL();
            entry = literals[bits & LITERAL_MASK];
        }
        {
            // Where this symbol starts: a symbol the careful loop must take
            // is left whole to it.
            const BitBuffer bits_at = bits;
            const unsigned count_at = count;
            const uint8_t* const in_at = in;

            if (entry & FAST_SPECIAL) {
                if (!(entry & FAST_LINK))
                    break;  // end of block or an invalid code
                uint32_t sub = literals[(entry >> 16) + (static_cast<uint32_t>(bits >> FAST_LITERAL_BITS) &
                                                         extra_mask[(entry >> 8) & 0xf])];
                DROP(FAST_LITERAL_BITS);
                entry = sub;
                if (entry & FAST_LITERAL) {
                    DROP(entry & 0xff);
                    window[pos++] = static_cast<uint8_t>(entry >> 16);
                    continue;
                }
                if (entry & FAST_SPECIAL) {
                    bits = bits_at;
                    count = count_at;
                    break;
                }
            }

            unsigned code_bits = entry & 0xff;
            unsigned extra = (entry >> 8) & 0xf;
            unsigned length = (entry >> 16) + (static_cast<uint32_t>(bits >> code_bits) & extra_mask[extra]);
            DROP(code_bits + extra);

            if constexpr (!WIDE_BUFFER) {
                if (count < 15)
                    REFILL();
            }
            uint32_t dist = distances[bits & DISTANCE_MASK];
            if (dist & FAST_SPECIAL) {
                if (!(dist & FAST_LINK)) {
                    bits = bits_at;
                    count = count_at;
                    in = in_at;
                    break;
                }
                uint32_t sub = distances[(dist >> 16) + (static_cast<uint32_t>(bits >> FAST_DISTANCE_BITS) &
                                                          extra_mask[(dist >> 8) & 0xf])];
                DROP(FAST_DISTANCE_BITS);
                dist = sub;
                if (dist & FAST_SPECIAL) {
                    bits = bits_at;
                    count = count_at;
                    in = in_at;
                    break;
                }
            }
            code_bits = dist & 0xff;
            extra = (dist >> 8) & 0xf;
            if constexpr (!WIDE_BUFFER) {
                if (count < code_bits + extra)
                    REFILL();
            }
            unsigned distance = (dist >> 16) + (static_cast<uint32_t>(bits >> code_bits) & extra_mask[extra]);
            DROP(code_bits + extra);

            if (distance > pos && !window_full) {
                // Reaches before the entry's first byte: the careful loop
                // reports it.
                bits = bits_at;
                count = count_at;
                in = in_at;
                break;
            }
            // The next symbol's lookup goes ahead of the copy, so that its
            // load does not wait for it.
            if (in <= in_limit) {
                REFILL();
                entry = literals[bits & LITERAL_MASK];
                looked_up = true;
            }
            if (distance <= pos) {
                copy_match(window + pos, distance, length);
            } else {
                // From the previous window's bytes: mostly a plain copy from
                // ahead that neither meets the destination nor the window's end.
                unsigned source = pos + WINDOW_SIZE - distance;
                if (source - pos >= length && source + length <= WINDOW_SIZE)
                    copy_words(window + pos, window + source, length);
                else
                    copy_wrapped_match(pos, distance, length);
            }
            pos += length;
        }
    }

    // Hand back the whole bytes not used, but no more than this loop loaded:
    // the careful loop's own bytes may lie in the previous input block.
    unsigned unused = count >> 3;
    unsigned loaded = static_cast<unsigned>(in - in_start);
    if (unused > loaded)
        unused = loaded;
    in -= unused;
    count -= 8 * unused;
    state.bits = low_bits(bits, count);
    state.count = count;
    state.in = in;
    state.pos = pos;
}
