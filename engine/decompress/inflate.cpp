// Inflate: decodes deflated entry data (RFC 1951) into its own decode area
// and flushes the output in the window's 32 KB pieces.
#include <cstdio>
#include <cstring>

#include "engine/decompress/bit_buffer.h"
#include "engine/decompress/decompress.h"
#include "engine/decompress/inflate_fast.h"
#include "engine/decompress/inflate_table.h"
#include "engine/io.h"
#include "engine/options.h"

// The decode area: the bytes decoded so far lie in one piece behind the
// next one, so no match wraps. Output goes out in pieces of WINDOW_SIZE
// bytes, each as soon as it is complete (the flushes fall where a 32 KB
// ring buffer would make them); when the area is full, its last piece
// slides to the front as the history of what follows. Spare room behind the
// area takes a symbol that passes the last flush point and the overrun of
// a match copy.
constexpr unsigned AREA_SIZE = 8 * WINDOW_SIZE;
alignas(64) static uint8_t decode_area[AREA_SIZE + 258 + MATCH_OVERRUN];

// Decoder state, reset at the start of every entry.
static uint32_t inflate_bits = 0;       // bit buffer, next unread bit at bit 0
static unsigned inflate_bit_count = 0;  // valid bits in inflate_bits
static unsigned inflate_pos = 0;        // next free position in decode_area
// Start of the bytes not flushed yet; the next flush comes when inflate_pos
// reaches flush_start + WINDOW_SIZE. From the first slide on, inflate_pos
// is at least WINDOW_SIZE, so that every distance up to 32768 reaches bytes
// of this entry, as it does before whenever it is at most inflate_pos.
static unsigned flush_start = 0;
// End markers fetched in this entry: past the entry's data or the archive's
// end; each one put eight one-bits into the bit buffer.
static unsigned inflate_padding_bytes = 0;

// Literal/length lengths followed by distance lengths of a dynamic block.
static unsigned code_lengths[288 + 32];

// The careful loop's lookup widths (see InflateTable).
constexpr unsigned LITERAL_LOOKUP_BITS = 9;
constexpr unsigned DISTANCE_LOOKUP_BITS = 6;
constexpr unsigned FIXED_LITERAL_LOOKUP_BITS = 7;
constexpr unsigned FIXED_DISTANCE_LOOKUP_BITS = 5;
constexpr unsigned CODE_LENGTH_LOOKUP_BITS = 7;

// The tables of the current dynamic block, built once per block for both
// loops, and of the fixed code (no code is longer than their first level),
// built on first use and kept for the engine run. Code-length codes are at
// most 7 bits long.
template <unsigned SIZE>
struct TableRoom {
    uint32_t entries[SIZE];
    uint8_t fetch[SIZE];
};
static TableRoom<LITERAL_TABLE_SIZE> literal_room;
static TableRoom<DISTANCE_TABLE_SIZE> distance_room;
static TableRoom<1u << CODE_LENGTH_LOOKUP_BITS> code_length_room;
static TableRoom<1u << LITERAL_TABLE_BITS> fixed_literal_room;
static TableRoom<1u << DISTANCE_TABLE_BITS> fixed_distance_room;
static InflateTable fixed_literal_table{fixed_literal_room.entries, fixed_literal_room.fetch, LITERAL_TABLE_BITS,
                                       0, 0};
static InflateTable fixed_distance_table{fixed_distance_room.entries, fixed_distance_room.fetch,
                                        DISTANCE_TABLE_BITS, 0, 0};
static bool fixed_tables_built = false;

// What a code the table builder refused makes of the entry.
static int code_failure(int table_result)
{
    switch (table_result) {
    case TABLE_INCOMPLETE:
        return DECODE_BAD_DATA;
    default:
        return DECODE_BAD_STRUCTURE;  // over-subscribed
    }
}

constexpr unsigned code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                            11, 4, 12, 3, 13, 2, 14, 1, 15};
// Length codes 257-285; 286 and 287 are invalid codes.
constexpr uint16_t length_base[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,
                                      17, 19, 23, 27, 31, 35, 43, 51, 59,  67,  83,
                                      99, 115, 131, 163, 195, 227, 258, 0, 0};
constexpr uint8_t length_extra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, INVALID_SYMBOL, INVALID_SYMBOL};
// Distance codes 0-29; 30 and 31 may get a length in a dynamic block but
// are invalid codes, so the lists carry them as such.
constexpr uint16_t distance_base[32] = {1,    2,    3,    4,    5,    7,     9,     13,
                                        17,   25,   33,   49,   65,   97,    129,   193,
                                        257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 0, 0};
constexpr uint8_t distance_extra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13,
                                        INVALID_SYMBOL, INVALID_SYMBOL};

// The input state of io.h in locals, so that the hot loops keep it in
// registers (stores into the decode area could otherwise alias it). Loaded at the
// start of a decoding function and saved before it returns. flush_output
// changes the input state only when the output passes the entry's stated
// size: it then cuts the entry's input, and decoding ends at the latest where
// the bytes already loaded do. So calls to it need no saving.
struct InputCursor {
    const uint8_t* pos;
    const uint8_t* start;  // input_pos when loaded
    const uint8_t* end;    // end of the bytes both in the block and in the entry
    unsigned padding;      // inflate_padding_bytes
};

static inline InputCursor load_input()
{
    int32_t available = input_count < compressed_left ? input_count : compressed_left;
    if (available < 0)
        available = 0;
    return InputCursor{input_pos, input_pos, input_pos + available, inflate_padding_bytes};
}

// Accounts the bytes taken since load_input as read_byte would have.
static inline void save_input(const InputCursor& in)
{
    int32_t taken = static_cast<int32_t>(in.pos - in.start);
    input_pos = const_cast<uint8_t*>(in.pos);
    input_count -= taken;
    compressed_left -= taken;
    inflate_padding_bytes = in.padding;
}

// read_byte on the cursor: the same result and bookkeeping, with a call
// only at the end of an input block or of the entry's data.
static inline int next_byte(InputCursor& in)
{
    if (in.pos < in.end)
        return *in.pos++;
    save_input(in);
    int byte = read_byte();
    in = load_input();
    if (byte < 0)
        in.padding++;
    return byte;
}

// The bit buffer (bit_buffer.h) on local copies of the state, fed from the
// input cursor.
#define NEED_BITS(n) PULL_BITS(n, next_byte(in))

// True once bits beyond the entry's compressed data (or a truncated
// archive's end) have been consumed: the buffer then holds fewer bits than
// the end markers fetched, which sit above all real bits. Damaged or
// truncated data ends here instead of decoding endless one-bits.
static inline bool consumed_past_end(unsigned padding, unsigned count)
{
    return padding != 0 && static_cast<uint64_t>(padding) * 8 > count;
}

// Flushes the piece that pos has completed (pos may lie up to 258 bytes
// past its end); when the area is full, its last piece and the bytes past
// it slide to the front. Returns the new pos.
static unsigned flush_piece(unsigned pos)
{
    flush_output(decode_area + flush_start, WINDOW_SIZE, false);
    flush_start += WINDOW_SIZE;
    if (flush_start == AREA_SIZE) {
        std::memmove(decode_area, decode_area + AREA_SIZE - WINDOW_SIZE, pos - (AREA_SIZE - WINDOW_SIZE));
        pos -= AREA_SIZE - WINDOW_SIZE;
        flush_start = WINDOW_SIZE;
    }
    return pos;
}

// Takes n (at most 16) bits from the shared state.
static unsigned take_bits(unsigned n)
{
    InputCursor in = load_input();
    uint32_t bits = inflate_bits;
    unsigned count = inflate_bit_count;
    NEED_BITS(n);
    unsigned value = bits & bit_mask[n];
    DROP_BITS(n);
    inflate_bits = bits;
    inflate_bit_count = count;
    save_input(in);
    return value;
}

// Looks up the code at the head of the bits on the careful path: holds the
// table's fetch_bits first, then takes one more byte while the entry found
// wants more bits held than there are. Bits not yet held may lead the
// lookup astray, but only to an entry that wants more of them. Returns the
// entry, with the code's length in *code_bits (not dropped).
static inline uint32_t lookup_code(const InflateTable& table, uint32_t& bits, unsigned& count, InputCursor& in,
                                   unsigned* code_bits)
{
    NEED_BITS(table.fetch_bits);
    for (;;) {
        unsigned index = bits & bit_mask[table.first_bits];
        uint32_t entry = table.entries[index];
        unsigned level_bits = 0;
        if (entry & ENTRY_LINK) {
            index = (entry >> 16) + (bits >> table.first_bits & bit_mask[entry >> 8 & 0xf]);
            entry = table.entries[index];
            level_bits = table.first_bits;
        }
        if (table.fetch[index] <= count) {
            *code_bits = level_bits + (entry >> 8 & 0xf);
            return entry;
        }
        bits |= static_cast<uint32_t>(next_byte(in)) << count;
        count += 8;
    }
}

// The base of a length or distance entry plus its extra bits, which follow
// the code's (already dropped).
static inline unsigned take_base_and_extra(uint32_t entry, uint32_t& bits, unsigned& count, InputCursor& in)
{
    unsigned extra = (entry & 0xff) - (entry >> 8 & 0xf);
    NEED_BITS(extra);
    unsigned value = (entry >> 16) + (bits & bit_mask[extra]);
    DROP_BITS(extra);
    return value;
}

// Runs the fast loop from the careful loop's state while the input block
// leaves it room, flushing each piece it completes. It reads no input, so
// its flushes come where the careful loop's would: right after the symbol
// that completes the piece, before any later read.
static inline void run_fast_loop(uint32_t& bits, unsigned& count, InputCursor& in, unsigned& pos,
                                 const uint32_t* literals, const uint32_t* distances)
{
    while (in.end - in.pos >= FAST_INPUT_MARGIN) {
        unsigned flush_at = flush_start + WINDOW_SIZE;
        FastLoopState state{bits, count, in.pos, in.end, decode_area + pos, decode_area + flush_at, decode_area};
        inflate_fast(state, literals, distances);
        bits = static_cast<uint32_t>(state.bits);
        count = state.count;
        in.pos = state.in;
        pos = static_cast<unsigned>(state.out - decode_area);
        if (pos < flush_at)
            return;
        pos = flush_piece(pos);
    }
}

// Decodes literals and matches up to the end-of-block code: 0 there, 1 on
// an invalid code, a distance before the entry's start, or data past the end.
// The fast loop takes what it can; this loop takes one symbol at a time.
static int decode_codes(const InflateTable& literals, const InflateTable& distances)
{
    if (literals.longest == 0)
        return DECODE_BAD_DATA;  // no literal/length code at all
    InputCursor in = load_input();
    uint32_t bits = inflate_bits;
    unsigned count = inflate_bit_count;
    unsigned pos = inflate_pos;
    int result = DECODE_BAD_DATA;

    for (;;) {
        run_fast_loop(bits, count, in, pos, literals.entries, distances.entries);
        unsigned code_bits;
        uint32_t entry = lookup_code(literals, bits, count, in, &code_bits);
        if (entry & ENTRY_INVALID)
            break;
        DROP_BITS(code_bits);
        if (entry & ENTRY_LITERAL) {
            decode_area[pos++] = static_cast<uint8_t>(entry >> 16);
        } else if (entry & ENTRY_END) {
            result = DECODE_OK;
            break;
        } else {
            unsigned length = take_base_and_extra(entry, bits, count, in);
            if (distances.longest == 0)
                break;  // no distance code at all
            entry = lookup_code(distances, bits, count, in, &code_bits);
            if (entry & ENTRY_INVALID)
                break;
            DROP_BITS(code_bits);
            unsigned distance = take_base_and_extra(entry, bits, count, in);
            if (distance > pos)
                break;  // reaches before the entry's first byte
            copy_match(decode_area + pos, distance, length);
            pos += length;
        }
        if (pos >= flush_start + WINDOW_SIZE)
            pos = flush_piece(pos);
        if (consumed_past_end(in.padding, count))
            break;
    }
    if (result == DECODE_OK && consumed_past_end(in.padding, count))
        result = DECODE_BAD_DATA;
    inflate_bits = bits;
    inflate_bit_count = count;
    inflate_pos = pos;
    save_input(in);
    return result;
}

static int copy_stored_block()
{
    InputCursor in = load_input();
    uint32_t bits = inflate_bits;
    unsigned count = inflate_bit_count;
    DROP_BITS(count & 7);
    NEED_BITS(16);
    unsigned length = bits & 0xffff;
    DROP_BITS(16);
    NEED_BITS(16);
    unsigned complement = bits & 0xffff;
    DROP_BITS(16);
    int result = DECODE_OK;
    if (length != (~complement & 0xffff) || consumed_past_end(in.padding, count)) {
        result = DECODE_BAD_DATA;
        length = 0;
    }

    unsigned pos = inflate_pos;
    while (length > 0) {
        if (count >= 8) {
            // Whole bytes the bit buffer already holds come first.
            decode_area[pos++] = static_cast<uint8_t>(bits);
            DROP_BITS(8);
            length--;
        } else if (in.pos < in.end) {
            // Then straight from the input block, as many as fit.
            unsigned piece = length;
            if (piece > static_cast<unsigned>(in.end - in.pos))
                piece = static_cast<unsigned>(in.end - in.pos);
            if (piece > flush_start + WINDOW_SIZE - pos)
                piece = flush_start + WINDOW_SIZE - pos;
            std::memcpy(decode_area + pos, in.pos, piece);
            in.pos += piece;
            pos += piece;
            length -= piece;
        } else {
            int byte = next_byte(in);
            if (byte < 0) {
                result = DECODE_BAD_DATA;  // the block runs past the entry's data
                break;
            }
            decode_area[pos++] = static_cast<uint8_t>(byte);
            length--;
        }
        if (pos == flush_start + WINDOW_SIZE)
            pos = flush_piece(pos);
    }
    inflate_bits = bits;
    inflate_bit_count = count;
    inflate_pos = pos;
    save_input(in);
    return result;
}

static int decode_fixed_block()
{
    if (!fixed_tables_built) {
        unsigned lengths[288];
        for (unsigned i = 0; i < 288; i++)
            lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        int r = build_inflate_table(lengths, 288, 257, length_base, length_extra, FIXED_LITERAL_LOOKUP_BITS,
                                    &fixed_literal_table);
        if (r != TABLE_COMPLETE)
            return code_failure(r);
        for (unsigned i = 0; i < 30; i++)
            lengths[i] = 5;
        r = build_inflate_table(lengths, 30, 0, distance_base, distance_extra, FIXED_DISTANCE_LOOKUP_BITS,
                                &fixed_distance_table);
        if (r > TABLE_INCOMPLETE)  // two of the 32 patterns are unused
            return code_failure(r);
        fixed_tables_built = true;
    }
    return decode_codes(fixed_literal_table, fixed_distance_table) != 0 ? DECODE_BAD_DATA : DECODE_OK;
}

// Reads the literal/length and distance code lengths of a dynamic block
// into code_lengths with the block's code-length code.
static int read_code_lengths(const InflateTable& table, unsigned total)
{
    InputCursor in = load_input();
    uint32_t bits = inflate_bits;
    unsigned count = inflate_bit_count;
    unsigned previous = 0;
    int result = DECODE_OK;
    for (unsigned i = 0; i < total && result == DECODE_OK;) {
        unsigned code_bits;
        uint32_t entry = lookup_code(table, bits, count, in, &code_bits);
        if (!(entry & ENTRY_LITERAL)) {  // an unused pattern
            result = DECODE_BAD_DATA;
            break;
        }
        DROP_BITS(code_bits);
        unsigned symbol = entry >> 16 & 0xff;
        unsigned repeat = 0, value = 0;
        if (symbol < 16) {
            previous = symbol;
            repeat = 1;
            value = symbol;
        } else if (symbol == 16) {
            NEED_BITS(2);
            repeat = 3 + (bits & 3);
            DROP_BITS(2);
            value = previous;
        } else {
            unsigned extra = symbol == 17 ? 3 : 7;
            NEED_BITS(extra);
            repeat = (symbol == 17 ? 3 : 11) + (bits & bit_mask[extra]);
            DROP_BITS(extra);
            previous = 0;
        }
        if (i + repeat > total || consumed_past_end(in.padding, count)) {
            result = DECODE_BAD_DATA;
            break;
        }
        while (repeat-- > 0)
            code_lengths[i++] = value;
    }
    inflate_bits = bits;
    inflate_bit_count = count;
    save_input(in);
    return result;
}

static int decode_dynamic_block()
{
    unsigned literal_count = 257 + take_bits(5);
    unsigned distance_count = 1 + take_bits(5);
    unsigned length_code_count = 4 + take_bits(4);
    if (literal_count > 288 || distance_count > 32)
        return DECODE_BAD_DATA;

    unsigned lengths[19] = {};
    for (unsigned i = 0; i < length_code_count; i++)
        lengths[code_length_order[i]] = take_bits(3);
    if (consumed_past_end(inflate_padding_bytes, inflate_bit_count))
        return DECODE_BAD_DATA;

    InflateTable length_table{code_length_room.entries, code_length_room.fetch, CODE_LENGTH_LOOKUP_BITS, 0, 0};
    int r = build_inflate_table(lengths, 19, 19, nullptr, nullptr, CODE_LENGTH_LOOKUP_BITS, &length_table);
    if (r != TABLE_COMPLETE)
        return code_failure(r);
    if (length_table.longest == 0)
        return DECODE_BAD_DATA;  // no code-length code at all
    r = read_code_lengths(length_table, literal_count + distance_count);
    if (r != DECODE_OK)
        return r;

    InflateTable literals{literal_room.entries, literal_room.fetch, LITERAL_TABLE_BITS, 0, 0};
    r = build_inflate_table(code_lengths, literal_count, 257, length_base, length_extra, LITERAL_LOOKUP_BITS,
                            &literals);
    if (r != TABLE_COMPLETE) {
        if (r == TABLE_INCOMPLETE && engine_options.quiet_level == 0)
            std::fputs("(incomplete l-tree)  ", stderr);
        return code_failure(r);
    }
    InflateTable distances{distance_room.entries, distance_room.fetch, DISTANCE_TABLE_BITS, 0, 0};
    r = build_inflate_table(code_lengths + literal_count, distance_count, 0, distance_base, distance_extra,
                            DISTANCE_LOOKUP_BITS, &distances);
    if (r == TABLE_INCOMPLETE) {
        if (engine_options.quiet_level == 0)
            std::fputs("(incomplete d-tree)  ", stderr);
    } else if (r != TABLE_COMPLETE) {
        return code_failure(r);
    }
    return decode_codes(literals, distances) != 0 ? DECODE_BAD_DATA : DECODE_OK;
}

static int decode_block(bool* last)
{
    *last = take_bits(1) != 0;
    unsigned type = take_bits(2);
    if (consumed_past_end(inflate_padding_bytes, inflate_bit_count))
        return DECODE_BAD_DATA;
    switch (type) {
    case 0:
        return copy_stored_block();
    case 1:
        return decode_fixed_block();
    case 2:
        return decode_dynamic_block();
    default:
        return DECODE_BAD_STRUCTURE;
    }
}

int inflate_entry()
{
    inflate_pos = 0;
    flush_start = 0;
    inflate_bits = 0;
    inflate_bit_count = 0;
    inflate_padding_bytes = 0;
    bool last = false;
    while (!last) {
        int r = decode_block(&last);
        if (r != DECODE_OK)
            return r;
    }
    flush_output(decode_area + flush_start, inflate_pos - flush_start, false);
    return DECODE_OK;
}

void release_fixed_tables()
{
    fixed_tables_built = false;
}
