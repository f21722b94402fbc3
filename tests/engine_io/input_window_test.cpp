#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/archive_file.h"
#include "engine/io.h"
#include "engine/options.h"
#include "tests/support/zip_writer.h"


namespace {

// An archive file of the given size opened as the engine's input, as an
// archive is: through its buffer of large blocks.
class InputWindow : public ::testing::Test {
protected:
    void open_file(size_t size)
    {
        std::string bytes;
        for (size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(i * 13);
        path_ = ::testing::TempDir() + "input_window.bin";
        ASSERT_TRUE(write_bytes(path_, bytes));
        buffer_.assign(INPUT_BUFFER_SIZE, 0);
        input_buffer = buffer_.data();
        input_pos = input_buffer;
        input_count = 0;
        buffer_file_offset = -INPUT_BLOCK;
        offset_adjust = 0;
        std::snprintf(archive_name, sizeof archive_name, "%s", path_.c_str());
        archive_length = static_cast<int32_t>(size);
        ASSERT_EQ(open_archive(), 0);
    }
    void TearDown() override
    {
        close_archive();
        input_buffer = nullptr;
        std::remove(path_.c_str());
    }
    std::string path_;
    std::vector<uint8_t> buffer_;
};

TEST_F(InputWindow, PositionedReadsWithinAndAcrossBlocks)
{
    open_file(5000);
    uint8_t byte = 0;
    ASSERT_EQ(seek_position(2047), RC_OK);
    ASSERT_EQ(read_input(&byte, 1), 1);
    EXPECT_EQ(byte, static_cast<uint8_t>(2047 * 13));
    ASSERT_EQ(read_input(&byte, 1), 1);  // sequential refill into the next block
    EXPECT_EQ(byte, static_cast<uint8_t>(2048 * 13));
    ASSERT_EQ(seek_position(2100), RC_OK);  // inside the loaded block
    ASSERT_EQ(read_input(&byte, 1), 1);
    EXPECT_EQ(byte, static_cast<uint8_t>(2100 * 13));
    EXPECT_EQ(seek_position(-1), RC_BADERR);
}

// A damaged offset may point past the end of the archive but inside its
// last, partly filled block: that is the end of the data, and later reads
// must neither copy a negative count nor return stale bytes.
TEST_F(InputWindow, SeekPastTheEndInsideTheLastBlockIsTheEnd)
{
    open_file(500);
    uint8_t bytes[64];
    EXPECT_EQ(seek_position(800), RC_EOF);
    EXPECT_EQ(read_input(bytes, 64), 0);
    ASSERT_EQ(seek_position(100), RC_OK);   // loads the block
    EXPECT_EQ(seek_position(800), RC_EOF);  // same block, past its data
    EXPECT_EQ(read_input(bytes, 64), 0);
    ASSERT_EQ(seek_position(480), RC_OK);
    EXPECT_EQ(read_input(bytes, 64), 20);
}

// Stored offsets and the compensation both come from the archive; their sum
// must not overflow into a small, valid-looking position.
TEST_F(InputWindow, CompensatedOffsetsNeverWrapAround)
{
    open_file(500);
    offset_adjust = 0x7FFFFF00;
    EXPECT_EQ(seek_archive(0x7FFFFF00), RC_EOF);
    offset_adjust = -0x7FFFFF00;
    EXPECT_EQ(seek_archive(-0x7FFFFF00), RC_BADERR);
    offset_adjust = 100;
    uint8_t byte = 0;
    ASSERT_EQ(seek_archive(10), RC_OK);
    ASSERT_EQ(read_input(&byte, 1), 1);
    EXPECT_EQ(byte, static_cast<uint8_t>(110 * 13));
    offset_adjust = 0;
}

// The window's blocks come out of larger ones: whatever the order of the
// seeks, and wherever the file ends among them, every read returns the
// file's bytes, and a position past the end is the end.
TEST_F(InputWindow, ReadsAcrossTheLargeBlocksGiveTheFilesBytes)
{
    constexpr int32_t B = ARCHIVE_BLOCK;
    const int32_t sizes[] = {B - 1000, B, B + 1000, 2 * B + 2048};
    for (int32_t size : sizes) {
        open_file(static_cast<size_t>(size));
        // Into the block loaded, past it, back, into the last one, past the end.
        const int32_t positions[] = {5,         B - 2048, B - 3,     B,         B + 4000,
                                     100,       2 * B,    size - 1,  size - 30, size,
                                     size + 10, B - 1,    2 * B + 2047, size + 5000, 0};
        for (int32_t position : positions) {
            SCOPED_TRACE(testing::Message() << "size " << size << " position " << position);
            if (position >= size) {
                // The end itself inside a block read is a position with no data left.
                bool end_in_block = position == size && size % INPUT_BLOCK != 0;
                EXPECT_EQ(seek_position(position), end_in_block ? RC_OK : RC_EOF);
                uint8_t byte = 0;
                EXPECT_EQ(read_input(&byte, 1), 0);
                continue;
            }
            ASSERT_EQ(seek_position(position), RC_OK);
            uint8_t bytes[5000];
            int32_t expected = size - position < 5000 ? size - position : 5000;
            ASSERT_EQ(read_input(bytes, 5000), expected);
            for (int32_t i = 0; i < expected; ++i)
                ASSERT_EQ(bytes[i], static_cast<uint8_t>((position + i) * 13)) << "byte " << i;
        }
        // A read that spans two large blocks, as the locator check may make.
        uint8_t span[4] = {};
        int32_t span_bytes = std::clamp(size - (B - 2), 0, 4);
        ASSERT_EQ(archive_seek(B - 2), B - 2);
        ASSERT_EQ(archive_read(span, 4), span_bytes);
        for (int32_t i = 0; i < span_bytes; ++i)
            EXPECT_EQ(span[i], static_cast<uint8_t>((B - 2 + i) * 13));
        EXPECT_EQ(archive_tell(), B - 2 + span_bytes);
        TearDown();
    }
}

}  // namespace
