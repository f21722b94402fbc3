// Inflate's one-word tables must decode every bit pattern to the same
// symbol, with the same number of bits, as explode's multi-level tables (an
// independent builder of the same canonical codes), and hold as many bits
// before they take it as a lookup in those tables walks; patterns without
// a symbol must be invalid in both, and both must judge a code alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/decompress/decode_table.h"
#include "engine/decompress/inflate_table.h"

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

}  // namespace
