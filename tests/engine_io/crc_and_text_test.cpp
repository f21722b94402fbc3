#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/io.h"
#include "engine/options.h"
#include "engine/records.h"

namespace {

// Published CRC-32 check values, through update_crc and each version behind
// it; the longest input runs through the folding version's 64-byte steps.
TEST(Crc32, GivesTheStandardCheckValues)
{
    std::string counting;
    for (int i = 0; i < 1024; ++i)
        counting += static_cast<char>(i & 0xFF);
    struct Case { std::string text; uint32_t crc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"message digest", 0x20159D7Fu},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
        {counting, 0xB70B4C26u},
    };
    for (const Case& c : cases) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(c.text.data());
        EXPECT_EQ(update_crc(0xFFFFFFFFu, data, c.text.size()) ^ 0xFFFFFFFFu, c.crc) << c.text.size();
        EXPECT_EQ(update_crc_table(0xFFFFFFFFu, data, c.text.size()) ^ 0xFFFFFFFFu, c.crc) << c.text.size();
        if (crc_clmul_available()) {
            EXPECT_EQ(update_crc_clmul(0xFFFFFFFFu, data, c.text.size()) ^ 0xFFFFFFFFu, c.crc) << c.text.size();
        }
    }
}

// The table version's eight-byte steps must agree with the byte-wise definition at every
// length and alignment.
TEST(Crc32, WideStepsAgreeWithTheBitWiseDefinition)
{
    auto bitwise_crc = [](const uint8_t* data, size_t size) {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc;
    };
    uint8_t data[64];
    for (int i = 0; i < 64; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t start = 0; start < 8; ++start)
        for (size_t size = 0; start + size <= 64; ++size)
            ASSERT_EQ(update_crc_table(0xFFFFFFFFu, data + start, size), bitwise_crc(data + start, size))
                << start << "+" << size;
}

// The folding version must agree with the table at every length and
// alignment, across its 64- and 16-byte steps and the bytes left over.
TEST(Crc32, CarrylessFoldingAgreesWithTheTable)
{
    if (!crc_clmul_available())
        GTEST_SKIP() << "this processor has no carry-less multiplication";
    std::vector<uint8_t> data(1200);
    uint32_t seed = 12345;
    for (uint8_t& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 23);
    }
    for (size_t start = 0; start < 16; ++start)
        for (size_t size = 0; start + size <= data.size(); size += size < 300 ? 1 : 37)
            for (uint32_t crc : {0xFFFFFFFFu, 0u, 0x12345678u})
                ASSERT_EQ(update_crc_clmul(crc, data.data() + start, size),
                          update_crc_table(crc, data.data() + start, size))
                    << start << "+" << size;
    std::vector<uint8_t> zeros(100000), ones(100000, 0xFF);
    EXPECT_EQ(update_crc_clmul(0xFFFFFFFFu, zeros.data(), zeros.size()),
              update_crc_table(0xFFFFFFFFu, zeros.data(), zeros.size()));
    EXPECT_EQ(update_crc_clmul(0xFFFFFFFFu, ones.data(), ones.size()),
              update_crc_table(0xFFFFFFFFu, ones.data(), ones.size()));
}

// Text mode is checked through flush_output into a temporary file.
std::string flush_text_chunks(std::initializer_list<std::string> chunks)
{
    static uint8_t out[OUTPUT_BUFFER_SIZE];
    output_buffer = out;
    engine_options = {};
    CurrentEntry entry{};
    entry.text_mode = 1;
    current_entry = &entry;
    output_file = std::tmpfile();
    new_file = 1;
    disk_full = 0;
    for (const std::string& chunk : chunks)
        flush_output(reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<uint32_t>(chunk.size()), false);
    std::fflush(output_file);
    std::rewind(output_file);
    std::string result;
    int c;
    while ((c = std::fgetc(output_file)) != EOF)
        result += static_cast<char>(c);
    std::fclose(output_file);
    output_file = nullptr;
    return result;
}

TEST(TextMode, LineEndsBecomeCrLf)
{
    struct Case { std::initializer_list<std::string> chunks; std::string expected; };
    const Case cases[] = {
        {{"a\rb"}, "a\r\nb"},
        {{"a\nb"}, "a\r\nb"},
        {{"a\r\nb"}, "a\r\nb"},
        {{"a\r\rb"}, "a\r\n\r\nb"},
        {{"a\r", "\nb"}, "a\r\nb"},
        {{"a\x1a"}, "a\x1a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flush_text_chunks(c.chunks), c.expected);
}

}  // namespace
