// CRC-32 of ZIP (reflected polynomial 0xEDB88320) over buffers. The register
// is passed and returned as it runs: start from 0xFFFFFFFF, complement the
// final value.
#pragma once
#include <cstddef>
#include <cstdint>

// The fastest version this processor runs, chosen on the first call.
uint32_t update_crc(uint32_t crc, const uint8_t* data, size_t size);

// The two versions behind update_crc: table lookups, eight bytes a step,
// everywhere; carry-less multiplication (PCLMULQDQ) folding 64 bytes a step,
// on x86 processors that have it (crc_clmul_available).
uint32_t update_crc_table(uint32_t crc, const uint8_t* data, size_t size);
uint32_t update_crc_clmul(uint32_t crc, const uint8_t* data, size_t size);
bool crc_clmul_available();
