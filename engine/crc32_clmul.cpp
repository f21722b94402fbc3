// CRC-32 by carry-less multiplication: four 128-bit lanes are folded forward
// 64 bytes at a time, then into one lane, reduced to 64 bits and by Barrett
// reduction to the 32-bit register ("Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel, 2009). The constants are
// powers of x modulo the bit-reflected polynomial. Compiled for x86 with
// GCC or Clang, whose target attribute lets this one function use the
// instructions while the rest of the program stays plain; elsewhere only the
// table version exists.
#include "engine/crc32.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>

#define CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

bool crc_clmul_available()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSE4_1) != 0;
}

namespace {

// a * low(k) xor b * high(k) folded onto data.
CLMUL_TARGET inline __m128i fold(__m128i lane, __m128i k, __m128i data)
{
    __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), data);
}

CLMUL_TARGET inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

CLMUL_TARGET uint32_t update_crc_clmul(uint32_t crc, const uint8_t* data, size_t size)
{
    if (size < 64)
        return update_crc_table(crc, data, size);

    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);  // fold 512 bits
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // fold 128 bits
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);                // 64 to 32 bits
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);   // P and Barrett's mu
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64) {
        x1 = fold(x1, k1k2, load(data));
        x2 = fold(x2, k1k2, load(data + 16));
        x3 = fold(x3, k1k2, load(data + 32));
        x4 = fold(x4, k1k2, load(data + 48));
    }

    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; size >= 16; data += 16, size -= 16)
        x1 = fold(x1, k3k4, load(data));

    // 128 to 64 bits.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    // 64 to 32 bits.
    __m128i upper = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), upper);
    // Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    crc = static_cast<uint32_t>(_mm_extract_epi32(x1, 1));

    return update_crc_table(crc, data, size);
}

#else

bool crc_clmul_available()
{
    return false;
}

uint32_t update_crc_clmul(uint32_t crc, const uint8_t* data, size_t size)
{
    return update_crc_table(crc, data, size);
}

#endif
