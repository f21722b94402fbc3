// Canonical Huffman code to multi-level lookup tables.
#include "engine/decompress/decode_table.h"

#include <cstdlib>

#include "engine/decompress/table_layout.h"

// Symbols sorted by code length, then by symbol.
static unsigned code_values[MAX_CODE_COUNT];

void free_decode_table(DecodeEntry* table)
{
    while (table != nullptr) {
        DecodeEntry* allocation = table - 1;  // the hidden chain slot
        table = allocation->next;
        std::free(allocation);
    }
}

// The slot that decodes the idx-th symbol of the sorted list.
static DecodeEntry symbol_slot(unsigned idx, unsigned value_count, unsigned simple_count,
                               const uint16_t* bases, const uint8_t* extras)
{
    DecodeEntry slot{};
    if (idx >= value_count) {
        slot.op = DECODE_INVALID;  // pattern of an incomplete code
        return slot;
    }
    unsigned symbol = code_values[idx];
    if (symbol < simple_count) {
        slot.op = symbol < 256 ? DECODE_LITERAL : DECODE_END_OF_BLOCK;
        slot.value = static_cast<uint16_t>(symbol);
    } else {
        slot.op = extras[symbol - simple_count];
        slot.value = bases[symbol - simple_count];
    }
    return slot;
}

int build_decode_table(const unsigned* lengths, unsigned count, unsigned simple_count,
                       const uint16_t* bases, const uint8_t* extras,
                       DecodeEntry** table, int* lookup_bits)
{
    *table = nullptr;
    CodeShape shape;
    int judged = judge_code(lengths, count, &shape);
    if (judged == TABLE_OVERSUBSCRIBED)
        return judged;
    if (shape.longest == 0) {
        *lookup_bits = 0;
        return TABLE_COMPLETE;
    }
    const unsigned value_count = sort_by_code(lengths, count, shape, code_values);

    // The tables open at each level; every allocation joins the chain.
    DecodeEntry* level_table[MAX_CODE_BITS];
    DecodeEntry** chain_end = table;
    int first_width = 0;
    auto open_table = [&](const TableLevel* levels, int h, unsigned code) {
        size_t slots = (static_cast<size_t>(1) << levels[h].width) + 1;
        auto* allocation = static_cast<DecodeEntry*>(std::malloc(slots * sizeof(DecodeEntry)));
        if (allocation == nullptr)
            return false;
        allocation->op = 0;
        allocation->bits = 0;
        allocation->next = nullptr;
        *chain_end = allocation + 1;
        chain_end = &allocation->next;
        if (h > 0) {
            const TableLevel& parent = levels[h - 1];
            DecodeEntry link{};
            link.op = static_cast<uint8_t>(DECODE_LITERAL + levels[h].width);
            link.bits = static_cast<uint8_t>(parent.width);
            link.next = allocation + 1;
            level_table[h - 1][(code >> parent.start) & bit_mask[parent.width]] = link;
        }
        level_table[h] = allocation + 1;
        if (h == 0)
            first_width = levels[0].width;
        return true;
    };
    auto place_code = [&](const TableLevel* levels, int h, unsigned index, int k, unsigned code) {
        DecodeEntry slot = symbol_slot(index, value_count, simple_count, bases, extras);
        int w = levels[h].start;
        slot.bits = static_cast<uint8_t>(k - w);
        unsigned size = 1u << levels[h].width;
        for (unsigned i = code >> w; i < size; i += 1u << (k - w))
            level_table[h][i] = slot;
    };
    if (!walk_table_layout(shape, lengths, count, *lookup_bits, open_table, place_code)) {
        free_decode_table(*table);
        *table = nullptr;
        return TABLE_NO_MEMORY;
    }
    *lookup_bits = first_width;
    return judged;
}
