// Widths of the tables of the multi-level layout.
#include "engine/decompress/table_layout.h"

int table_width(const unsigned* length_count, int k, int w, unsigned codes_left, int g, int max_bits, int eob)
{
    int j = k - w;
    int limit = g - w < max_bits ? g - w : max_bits;
    unsigned unfilled = 1u << j;
    if (unfilled > codes_left) {
        unfilled -= codes_left;
        int len = k;
        while (j < limit) {
            j++;
            len++;
            unfilled <<= 1;
            if (unfilled <= length_count[len])
                break;  // codes of this length use up the rest
            unfilled -= length_count[len];
        }
    }
    // Let the end-of-block code end exactly at a table's last bit.
    if (w < eob && eob < w + j)
        j = eob - w;
    return j;
}
