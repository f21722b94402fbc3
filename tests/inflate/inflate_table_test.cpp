// Inflate's one-word tables against two other decoders. Explode's
// multi-level tables are a second builder of the same canonical codes, but
// both builders share the judgement of a code and the walk over its table
// layout, so they check each other's packing only. Decoding dynamic blocks
// of random complete codes with zlib checks the tables on their own: every
// symbol of every code, as an independent decoder reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/decompress/decode_table.h"
#include "engine/decompress/decompress.h"
#include "engine/decompress/inflate_table.h"
#include "tests/inflate/deflate_stream.h"
#include "tests/support/decoder_harness.h"

namespace {

constexpr int PATTERN_BITS = 15;

struct Decoded {
    unsigned held = 0;   // bits held before the code is taken: where its table ends
    bool valid = false;
    unsigned bits = 0;   // code bits (extra bits not included)
    unsigned kind = 0;   // 0 literal, 1 end of block, 2 base value
    unsigned value = 0;  // literal byte or base
    unsigned extra = 0;
    bool operator==(const Decoded&) const = default;
};

Decoded walk_multi_level(const DecodeEntry* table, int lookup_bits, unsigned pattern)
{
    Decoded d;
    if (table == nullptr)
        return d;
    const DecodeEntry* e = table + (pattern & bit_mask[lookup_bits]);
    unsigned used = 0;
    d.held = static_cast<unsigned>(lookup_bits);
    while (e->op > DECODE_LITERAL) {
        if (e->op == DECODE_INVALID)
            return d;
        used += e->bits;
        unsigned sub = e->op - DECODE_LITERAL;
        d.held = used + sub;
        e = e->next + ((pattern >> used) & bit_mask[sub]);
    }
    if (e->op == DECODE_INVALID)
        return d;
    d.valid = true;
    d.bits = used + e->bits;
    if (e->op == DECODE_LITERAL) {
        d.kind = 0;
        d.value = e->value;
    } else if (e->op == DECODE_END_OF_BLOCK) {
        d.kind = 1;
    } else {
        d.kind = 2;
        d.value = e->value;
        d.extra = e->op;
    }
    return d;
}

Decoded walk_inflate_table(const InflateTable& table, unsigned pattern)
{
    Decoded d;
    if (table.longest == 0)
        return d;  // no code: inflate tests this before any lookup
    unsigned index = pattern & ((1u << table.first_bits) - 1);
    uint32_t e = table.entries[index];
    unsigned used = 0;
    if (e & ENTRY_LINK) {
        used = e & 0xff;
        index = (e >> 16) + ((pattern >> used) & ((1u << ((e >> 8) & 0xf)) - 1));
        e = table.entries[index];
    }
    d.held = table.fetch[index];
    if (e & ENTRY_INVALID || e & ENTRY_LINK)
        return d;
    unsigned code_bits = (e >> 8) & 0xf;
    if ((e & ENTRY_LITERAL || e & ENTRY_END) && (e & 0xff) != code_bits)
        return d;  // a literal or end code drops its code bits alone
    d.valid = true;
    d.bits = used + code_bits;
    if (e & ENTRY_LITERAL) {
        d.kind = 0;
        d.value = (e >> 16) & 0xff;
    } else if (e & ENTRY_END) {
        d.kind = 1;
    } else {
        d.kind = 2;
        d.value = (e >> 16) & 0x7fff;
        d.extra = (e & 0xff) - ((e >> 8) & 0xf);
    }
    return d;
}

// Random code lengths of at most 15 bits that form a complete code when
// asked and the symbols allow it, else an incomplete one; never an
// over-subscribed one.
std::vector<unsigned> random_code(std::mt19937& rng, unsigned count, bool complete)
{
    for (int attempt = 0;; attempt++) {
        std::vector<unsigned> lengths(count, 0);
        uint32_t room = 1u << PATTERN_BITS;  // patterns left, in units of 2^-15
        std::vector<unsigned> order(count);
        for (unsigned i = 0; i < count; i++)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (unsigned symbol : order) {
            if (rng() % 4 == 0)
                continue;
            unsigned len = 1 + rng() % PATTERN_BITS;
            while (len <= PATTERN_BITS && (1u << (PATTERN_BITS - len)) > room)
                len++;
            if (len > PATTERN_BITS)
                break;
            lengths[symbol] = len;
            room -= 1u << (PATTERN_BITS - len);
        }
        // Fill what is left with longer codes of unused symbols, if complete.
        for (unsigned symbol = 0; complete && room > 0 && symbol < count; symbol++) {
            if (lengths[symbol] != 0)
                continue;
            unsigned len = 1;
            while ((1u << (PATTERN_BITS - len)) > room)
                len++;
            lengths[symbol] = len;
            room -= 1u << (PATTERN_BITS - len);
        }
        if (!complete || room == 0 || attempt == 20)
            return lengths;
    }
}

TEST(InflateTables, DecodeLikeTheMultiLevelTables)
{
    // Length and distance lists shaped like inflate's, with invalid symbols.
    std::vector<uint16_t> bases(32);
    std::vector<uint8_t> extras(32);
    for (unsigned i = 0; i < 32; i++) {
        bases[i] = static_cast<uint16_t>(3 + 7 * i);
        extras[i] = static_cast<uint8_t>(i % 6);
    }
    extras[29] = extras[30] = extras[31] = INVALID_SYMBOL;

    std::mt19937 rng(2024);
    std::vector<uint32_t> entries(LITERAL_TABLE_SIZE);
    std::vector<uint8_t> fetch(LITERAL_TABLE_SIZE);
    for (int round = 0; round < 300; round++) {
        bool literal_alphabet = round % 2 == 0;
        unsigned count = literal_alphabet ? 257 + rng() % 32 : 1 + rng() % 32;
        unsigned simple = literal_alphabet ? 257 : 0;
        int first_bits = literal_alphabet ? LITERAL_TABLE_BITS : DISTANCE_TABLE_BITS;
        std::vector<unsigned> lengths = random_code(rng, count, round % 3 != 0);
        SCOPED_TRACE("round " + std::to_string(round));

        DecodeTableOwner multi;
        int lookup_bits = literal_alphabet ? 9 : 6;
        int r = build_decode_table(lengths.data(), count, simple, bases.data(), extras.data(), &multi.table,
                                   &lookup_bits);
        ASSERT_LE(r, TABLE_INCOMPLETE);
        InflateTable table{entries.data(), fetch.data(), static_cast<unsigned>(first_bits), 0, 0};
        ASSERT_EQ(build_inflate_table(lengths.data(), count, simple, bases.data(), extras.data(),
                                      literal_alphabet ? 9 : 6, &table),
                  r);
        ASSERT_EQ(table.fetch_bits, static_cast<unsigned>(lookup_bits));
        for (unsigned pattern = 0; pattern < 1u << PATTERN_BITS; pattern++) {
            Decoded expected = walk_multi_level(multi.table, lookup_bits, pattern);
            Decoded got = walk_inflate_table(table, pattern);
            ASSERT_TRUE(got == expected) << "pattern " << pattern << ": valid " << got.valid << "/"
                                         << expected.valid << ", bits " << got.bits << "/" << expected.bits
                                         << ", held " << got.held << "/" << expected.held;
        }
    }
}

// Raw deflate data decoded by zlib; empty unless zlib ends the stream.
std::string zlib_inflate(const std::string& compressed, bool* ended)
{
    z_stream stream{};
    *ended = false;
    if (inflateInit2(&stream, -15) != Z_OK)
        return "";
    std::string output;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        output.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    *ended = status == Z_STREAM_END;
    return output;
}

// A random complete code over `count` symbols, with `needed` among its
// symbols when it is not negative.
std::vector<int> random_complete_code(std::mt19937& rng, unsigned count, int needed)
{
    for (;;) {
        std::vector<unsigned> lengths = random_code(rng, count, true);
        unsigned long long room = 0;
        for (unsigned len : lengths)
            if (len != 0)
                room += 1ull << (PATTERN_BITS - len);
        if (room == 1ull << PATTERN_BITS && (needed < 0 || lengths[needed] != 0))
            return std::vector<int>(lengths.begin(), lengths.end());
    }
}

// One last dynamic block that sends every symbol of both codes at least
// once, among random literals and matches; empty when the code has no
// literal byte to begin with.
std::string random_dynamic_block(std::mt19937& rng, const BlockCodes& codes)
{
    static const int length_start[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int dist_start[31] = {1,    2,    3,    4,    5,    7,     9,     13,    17,   25,  33,
                                       49,   65,   97,   129,  193,  257,   385,   513,   769,  1025, 1537,
                                       2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769};
    std::vector<int> literals, lengths, distances;
    for (int symbol = 0; symbol < 256; symbol++)
        if (codes.literal_lengths[symbol] != 0)
            literals.push_back(symbol);
    for (int symbol = 257; symbol < static_cast<int>(codes.literal_lengths.size()); symbol++)
        if (codes.literal_lengths[symbol] != 0)
            lengths.push_back(symbol);
    for (int symbol = 0; symbol < static_cast<int>(codes.distance_lengths.size()); symbol++)
        if (codes.distance_lengths[symbol] != 0)
            distances.push_back(symbol);
    if (literals.empty())
        return "";

    BitWriter w;
    write_dynamic_header(w, true, {codes.literal_lengths, codes.distance_lengths, {}, {}});
    codes.literal(w, literals[0]);  // a first byte for matches to copy
    size_t produced = 1;
    bool matches = !lengths.empty() && !distances.empty();
    std::vector<int> unsent_lengths = matches ? lengths : std::vector<int>{};
    std::vector<int> unsent_distances = matches ? distances : std::vector<int>{};
    for (int step = 0; step < 3000 || !unsent_lengths.empty() || !unsent_distances.empty(); step++) {
        if (!matches || rng() % 3 == 0) {
            codes.literal(w, literals[rng() % literals.size()]);
            produced++;
            continue;
        }
        int length_symbol = unsent_lengths.empty() ? lengths[rng() % lengths.size()] : unsent_lengths.back();
        int distance_symbol = unsent_distances.empty() ? distances[rng() % distances.size()] : unsent_distances.back();
        if (static_cast<size_t>(dist_start[distance_symbol]) > produced)
            distance_symbol = distances[0];  // the nearest: its turn comes once the output is long enough
        if (static_cast<size_t>(dist_start[distance_symbol]) > produced) {
            codes.literal(w, literals[rng() % literals.size()]);
            produced++;
            continue;
        }
        int low = length_start[length_symbol - 257];
        int high = length_symbol == 285 ? 258 : length_start[length_symbol - 256] - 1;
        int near = dist_start[distance_symbol];
        int far = static_cast<int>(std::min<size_t>(dist_start[distance_symbol + 1] - 1, produced));
        int length = low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
        int distance = near + static_cast<int>(rng() % static_cast<unsigned>(far - near + 1));
        codes.match(w, length, distance);
        produced += static_cast<size_t>(length);
        if (!unsent_lengths.empty() && unsent_lengths.back() == length_symbol)
            unsent_lengths.pop_back();
        if (!unsent_distances.empty() && unsent_distances.back() == distance_symbol)
            unsent_distances.pop_back();
    }
    for (int symbol : literals)
        codes.literal(w, symbol);
    codes.end_of_block(w);
    return w.finish();
}

TEST(InflateTables, DecodeRandomCodesLikeZlib)
{
    std::mt19937 rng(27);
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        unsigned literal_count = 257 + rng() % 30;
        unsigned distance_count = 2 + rng() % 29;  // one symbol makes no complete code
        BlockCodes codes(random_complete_code(rng, literal_count, 256),
                         random_complete_code(rng, distance_count, -1));
        std::string stream = random_dynamic_block(rng, codes);
        if (stream.empty())
            continue;
        bool zlib_ended = false;
        std::string expected = zlib_inflate(stream, &zlib_ended);
        ASSERT_TRUE(zlib_ended) << "the test wrote a stream zlib does not read";
        DecoderRun run = run_decoder(inflate_entry, stream, static_cast<uint32_t>(expected.size()));
        ASSERT_EQ(run.result, 0);
        ASSERT_TRUE(run.output == expected) << "decoded " << run.output.size() << " of " << expected.size() << " bytes";
    }
}

}  // namespace
