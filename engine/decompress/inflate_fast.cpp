// Inflate's hot loop: a bit buffer of a machine word refilled several bytes
// at a time, one-word table entries, extra bits taken without further
// checks, and matches copied inline.
#include "engine/decompress/inflate_fast.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "engine/decompress/inflate_table.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace {

using BitBuffer = std::size_t;
constexpr unsigned WORD_BITS = sizeof(BitBuffer) * 8;
// Valid bits after a refill, at least.
constexpr unsigned FILL_BITS = WORD_BITS - 8;
constexpr bool WIDE_BUFFER = FILL_BITS >= 48;  // a whole match after one refill

constexpr uint32_t LITERAL_MASK = (1u << LITERAL_TABLE_BITS) - 1;
constexpr uint32_t DISTANCE_MASK = (1u << DISTANCE_TABLE_BITS) - 1;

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

inline BitBuffer low_bits(BitBuffer bits, unsigned n)
{
    return bits & ((static_cast<BitBuffer>(1) << n) - 1);
}

// The extra bits of a length or distance entry, from the bits as they stand
// before its drop: those above its code bits, up to all it drops.
inline uint32_t extra_bits(BitBuffer bits, uint32_t entry)
{
    return static_cast<uint32_t>(low_bits(bits, entry & 0xff) >> ((entry >> 8) & 0xf));
}

}  // namespace

// In the loop only the low byte of `count` is the count of valid bits: a
// drop subtracts a whole entry, whose low byte is the bits it drops, which
// saves taking that byte out first.
//
// Loads a word at the input and accounts the whole bytes that fit above the
// valid bits; bits beyond those are the stream's next bits already, loaded
// again by the next refill. After a refill every bit of the buffer is a
// stream bit, FILL_BITS of them at least accounted.
#define REFILL()                                                                 \
    do {                                                                         \
        bits |= load<BitBuffer>(in) << (count & (WORD_BITS - 1));                \
        in += WORD_BITS / 8 - 1 - ((count >> 3) & (WORD_BITS / 8 - 1));          \
        count |= FILL_BITS;                                                      \
    } while (0)
// Drops the bits an entry's low byte gives (at most 28, so that the mask
// below keeps them whole).
#define DROP(entry)                                \
    do {                                           \
        bits >>= (entry) & (WORD_BITS - 1);        \
        count -= (entry);                          \
    } while (0)
// The lookup of the next symbol and the refill that follows each symbol. A
// wide buffer still holds the lookup's bits after the longest match (48
// bits), so the lookup goes first and does not wait for the refill.
#define LOOKUP_AND_REFILL()                              \
    do {                                                 \
        if constexpr (WIDE_BUFFER) {                     \
            entry = literals[bits & LITERAL_MASK];       \
            REFILL();                                    \
        } else {                                         \
            REFILL();                                    \
            entry = literals[bits & LITERAL_MASK];       \
        }                                                \
    } while (0)

namespace {

// The loop itself, inlined into each compilation of it below.
[[gnu::always_inline]] inline void decode_fast(FastLoopState& state, const uint32_t* literals,
                                               const uint32_t* distances)
{
    BitBuffer bits = state.bits;
    unsigned count = state.count;
    const uint8_t* in = state.in;
    const uint8_t* const in_start = in;
    const uint8_t* const in_limit = state.in_end - FAST_INPUT_MARGIN;
    uint8_t* out = state.out;
    uint8_t* const out_limit = state.flush_at - 1;
    const uint8_t* const history = state.history;

    // Each round starts refilled, with the lookup of its first symbol done.
    REFILL();
    uint32_t entry = literals[bits & LITERAL_MASK];
    for (;;) {
        // Where this symbol starts: a symbol the careful loop must take is
        // left whole to it.
        const BitBuffer bits_at = bits;
        const unsigned count_at = count;
        const uint8_t* const in_at = in;

        BitBuffer before = bits;  // for the extra bits of the entry dropped last
        DROP(entry);
        if (entry & ENTRY_LITERAL) {
            // A literal of the first level takes at most 11 bits, so the
            // bits of the refill still hold the next lookup's.
            uint8_t byte = static_cast<uint8_t>(entry >> 16);
            entry = literals[bits & LITERAL_MASK];
            *out++ = byte;
            if constexpr (WIDE_BUFFER) {
                // Up to three more literals of the first level: four codes
                // of at most 11 bits and the next lookup take 55 of the 64
                // stream bits of a refill, and the area has room for them.
                if (entry & ENTRY_LITERAL) {
                    DROP(entry);
                    byte = static_cast<uint8_t>(entry >> 16);
                    entry = literals[bits & LITERAL_MASK];
                    *out++ = byte;
                    if (entry & ENTRY_LITERAL) {
                        DROP(entry);
                        byte = static_cast<uint8_t>(entry >> 16);
                        entry = literals[bits & LITERAL_MASK];
                        *out++ = byte;
                        if (entry & ENTRY_LITERAL) {
                            DROP(entry);
                            byte = static_cast<uint8_t>(entry >> 16);
                            entry = literals[bits & LITERAL_MASK];
                            *out++ = byte;
                        }
                    }
                }
            }
            REFILL();
            if (in > in_limit || out > out_limit)
                break;
            continue;
        }
        if (entry & ENTRY_SPECIAL) {
            if (!(entry & ENTRY_LINK)) {
                bits = bits_at;  // end of block or an invalid code
                count = count_at;
                break;
            }
            entry = literals[(entry >> 16) + static_cast<uint32_t>(low_bits(bits, (entry >> 8) & 0xf))];
            before = bits;
            DROP(entry);
            if (entry & ENTRY_LITERAL) {
                *out++ = static_cast<uint8_t>(entry >> 16);
                LOOKUP_AND_REFILL();
                if (in > in_limit || out > out_limit)
                    break;
                continue;
            }
            if (entry & ENTRY_SPECIAL) {
                bits = bits_at;
                count = count_at;
                break;
            }
        }

        // A match: at most 20 bits of length, then at most 28 of distance.
        const unsigned length = (entry >> 16) + extra_bits(before, entry);
        if constexpr (!WIDE_BUFFER)
            REFILL();
        entry = distances[bits & DISTANCE_MASK];
        before = bits;
        DROP(entry);
        if (entry & ENTRY_SPECIAL) {
            if (!(entry & ENTRY_LINK)) {
                bits = bits_at;  // an invalid distance code
                count = count_at;
                in = in_at;
                break;
            }
            entry = distances[(entry >> 16) + static_cast<uint32_t>(low_bits(bits, (entry >> 8) & 0xf))];
            if constexpr (!WIDE_BUFFER) {
                if ((count & 0xff) < (entry & 0xff))
                    REFILL();
            }
            before = bits;
            DROP(entry);
            if (entry & ENTRY_SPECIAL) {
                bits = bits_at;
                count = count_at;
                in = in_at;
                break;
            }
        }
        const unsigned distance = (entry >> 16) + extra_bits(before, entry);
        if (distance > static_cast<std::size_t>(out - history)) {
            // Reaches before the entry's first byte: the careful loop
            // reports it.
            bits = bits_at;
            count = count_at;
            in = in_at;
            break;
        }

        // The next symbol's lookup goes ahead of the copy, so that its
        // load does not wait for it.
        LOOKUP_AND_REFILL();
        copy_match(out, distance, length);
        out += length;
        if (in > in_limit || out > out_limit)
            break;
    }

    // Hand back the whole bytes not used, but no more than this loop loaded:
    // the careful loop's own bytes may lie in the previous input block.
    count &= 0xff;
    unsigned unused = count >> 3;
    unsigned loaded = static_cast<unsigned>(in - in_start);
    if (unused > loaded)
        unused = loaded;
    in -= unused;
    count -= 8 * unused;
    state.bits = low_bits(bits, count);
    state.count = count;
    state.in = in;
    state.out = out;
}

using FastLoop = void (*)(FastLoopState&, const uint32_t*, const uint32_t*);

void decode_fast_portable(FastLoopState& state, const uint32_t* literals, const uint32_t* distances)
{
    decode_fast(state, literals, distances);
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The loop's variable shifts and masks take one instruction each with BMI2
// (shrx, bzhi) and up to three without; the processor is asked once.
[[gnu::target("bmi2")]] void decode_fast_bmi2(FastLoopState& state, const uint32_t* literals,
                                              const uint32_t* distances)
{
    decode_fast(state, literals, distances);
}

FastLoop best_fast_loop()
{
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_BMI2) != 0)
        return decode_fast_bmi2;
    return decode_fast_portable;
}
#else
FastLoop best_fast_loop()
{
    return decode_fast_portable;
}
#endif

std::atomic<FastLoop> chosen_fast_loop{best_fast_loop()};

}  // namespace

void select_inflate_fast(FastLoopVariant variant)
{
    chosen_fast_loop.store(variant == FastLoopVariant::portable ? decode_fast_portable : best_fast_loop(),
                           std::memory_order_relaxed);
}

void inflate_fast(FastLoopState& state, const uint32_t* literals, const uint32_t* distances)
{
    chosen_fast_loop.load(std::memory_order_relaxed)(state, literals, distances);
}
