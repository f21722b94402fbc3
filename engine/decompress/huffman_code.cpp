// Judging a canonical Huffman code by its code lengths, and its canonical order.
#include "engine/decompress/huffman_code.h"

constexpr uint16_t bit_mask[MAX_CODE_BITS + 1] = {
    0x0000, 0x0001, 0x0003, 0x0007, 0x000f, 0x001f, 0x003f, 0x007f, 0x00ff,
    0x01ff, 0x03ff, 0x07ff, 0x0fff, 0x1fff, 0x3fff, 0x7fff, 0xffff,
};

int judge_code(const unsigned* lengths, unsigned count, CodeShape* shape)
{
    *shape = CodeShape{};
    if (count > MAX_CODE_COUNT)
        return TABLE_OVERSUBSCRIBED;
    for (unsigned v = 0; v < count; v++) {
        if (lengths[v] > MAX_CODE_BITS)
            return TABLE_OVERSUBSCRIBED;
        shape->length_count[lengths[v]]++;
    }
    if (shape->length_count[0] == count)
        return TABLE_COMPLETE;

    int shortest = 1, longest = MAX_CODE_BITS;
    while (shape->length_count[shortest] == 0)
        shortest++;
    while (shape->length_count[longest] == 0)
        longest--;
    shape->shortest = shortest;
    shape->longest = longest;

    // Patterns left at each length, down to the longest.
    int patterns = 1 << shortest;
    for (int len = shortest; len <= longest; len++) {
        patterns -= static_cast<int>(shape->length_count[len]);
        if (patterns < 0)
            return TABLE_OVERSUBSCRIBED;
        if (len < longest)
            patterns <<= 1;
    }
    shape->unused_patterns = static_cast<unsigned>(patterns);
    return patterns != 0 && longest != 1 ? TABLE_INCOMPLETE : TABLE_COMPLETE;
}

unsigned sort_by_code(const unsigned* lengths, unsigned count, const CodeShape& shape, unsigned* sorted)
{
    // A counting sort by length keeps the symbols of one length in order.
    unsigned offset[MAX_CODE_BITS + 2] = {};
    for (int len = 1; len <= MAX_CODE_BITS; len++)
        offset[len + 1] = offset[len] + shape.length_count[len];
    const unsigned total = offset[MAX_CODE_BITS + 1];
    for (unsigned v = 0; v < count; v++)
        if (lengths[v] != 0)
            sorted[offset[lengths[v]]++] = v;
    return total;
}
