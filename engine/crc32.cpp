// CRC-32 by table lookups, and the choice of the version update_crc runs.
#include "engine/crc32.h"

namespace {

constexpr uint32_t make_crc_entry(uint32_t n)
{
    for (int step = 0; step < 8; ++step)
        n = (n & 1) ? (n >> 1) ^ 0xEDB88320u : n >> 1;
    return n;
}

// entry[0] is the standard byte-wise table; entry[k][n] is the CRC of byte n
// followed by k zero bytes, so eight bytes are folded in with eight lookups
// (still one lookup per byte) without a dependency chain between them.
struct CrcTables {
    uint32_t entry[8][256];
    constexpr CrcTables() : entry()
    {
        for (uint32_t n = 0; n < 256; ++n)
            entry[0][n] = make_crc_entry(n);
        for (int k = 1; k < 8; ++k)
            for (uint32_t n = 0; n < 256; ++n)
                entry[k][n] = (entry[k - 1][n] >> 8) ^ entry[0][entry[k - 1][n] & 0xFF];
    }
};

constexpr CrcTables crc_tables;
static_assert(crc_tables.entry[0][1] == 0x77073096u && crc_tables.entry[0][255] == 0x2D02EF8Du);

using CrcFunction = uint32_t (*)(uint32_t, const uint8_t*, size_t);

CrcFunction fastest_crc()
{
    return crc_clmul_available() ? update_crc_clmul : update_crc_table;
}

}  // namespace

uint32_t update_crc_table(uint32_t crc, const uint8_t* data, size_t size)
{
    const auto& t = crc_tables.entry;
    for (; size >= 8; data += 8, size -= 8) {
        uint32_t low = crc ^ (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    }
    for (; size > 0; ++data, --size)
        crc = t[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t update_crc(uint32_t crc, const uint8_t* data, size_t size)
{
    static const CrcFunction chosen = fastest_crc();
    return chosen(crc, data, size);
}
