// The backward search for an archive's end record, and the archive
// comment.
#include <cstdio>
#include <cstring>

#include "engine/archive.h"
#include "engine/archive_file.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/records.h"

int32_t archive_length = 0;
int32_t end_record_offset = 0;
int32_t expected_end_offset = 0;
int zip64_locator_found = 0;
int no_directory_seen = 0;
uint8_t* boundary_bytes = nullptr;

namespace {

constexpr char NOT_FOUND_TEXT[] =
    "  End-of-central-directory signature not found.  Either this file is not\n"
    "  a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
    "  latter case the central directory and zipfile comment will be found on\n"
    "  the last disk(s) of this archive.\n\n";

// Reads size bytes at offset into input_buffer; true when all arrived.
bool read_at(int32_t offset, int32_t size)
{
    if (archive_seek(offset) != offset)
        return false;
    int32_t total = 0;
    while (total < size) {
        int32_t got = archive_read(input_buffer + total, size - total);
        if (got <= 0)
            return false;
        total += static_cast<int32_t>(got);
    }
    return true;
}

// The first three bytes of the block just scanned go behind the next block
// to be scanned (the one before it), so that a signature spanning the two
// blocks is seen. The copy stops at a zero byte, as a string copy would.
void keep_boundary_bytes()
{
    int i = 0;
    for (; i < 3 && input_buffer[i] != 0; ++i)
        boundary_bytes[i] = input_buffer[i];
    for (; i < 3; ++i)
        boundary_bytes[i] = 0;
}

// Position of the last end signature in input_buffer[0..last], or -1. Only
// positions whose 22-byte record fits inside the file count: a signature
// closer to the end can only be stray bytes of the comment.
int32_t scan_block(int32_t last)
{
    for (int32_t p = last; p >= 0; --p) {
        if (input_buffer[p] != 'P' || std::memcmp(input_buffer + p, end_signature, 4) != 0)
            continue;
        if (buffer_file_offset + p + END_RECORD_SIZE <= archive_length)
            return p;
    }
    return -1;
}

// Decodes the record found at input_buffer[p]; data_end bytes are loaded.
int decode_end_record(int32_t p, int32_t data_end)
{
    input_pos = input_buffer + p;
    input_count = data_end - p;
    end_record_offset = buffer_file_offset + p;
    uint8_t raw[END_RECORD_SIZE];
    if (read_input(raw, END_RECORD_SIZE) != END_RECORD_SIZE)
        return RC_EOF;
    end_record.this_disk = get16(raw + 4);
    end_record.central_dir_disk = get16(raw + 6);
    end_record.entries_this_disk = get16(raw + 8);
    end_record.total_entries = get16(raw + 10);
    end_record.central_dir_size = get32(raw + 12);
    end_record.central_dir_offset = get32(raw + 16);
    end_record.comment_length = get16(raw + 20);
    // Stored as 32-bit values; wrap like the format's own arithmetic.
    expected_end_offset = static_cast<int32_t>(end_record.central_dir_offset + end_record.central_dir_size);
    return RC_OK;
}

constexpr int32_t LOCATOR_SIZE = 20;
constexpr int32_t ZIP64_END_SIZE = 56;  // the zip64 end record without extensible data

// Reads size bytes at offset without disturbing the descriptor's position,
// from which sequential reads continue; true when all arrived.
bool read_aside(int64_t offset, uint8_t* dest, int32_t size)
{
    if (offset < 0 || offset > archive_length - size)
        return false;
    int32_t resume = archive_tell();
    bool read = archive_seek(static_cast<int32_t>(offset)) == offset && archive_read(dest, size) == size;
    archive_seek(resume);
    return read;
}

// True when the 4 bytes 20 before the end record found at input_buffer[p]
// are the zip64 locator's signature. They are mostly in the block already
// loaded; otherwise they are read on their own.
bool locator_signature_before(int32_t p)
{
    static const char locator_tail[] = "K\6\7";
    uint8_t found[4] = {};
    if (p >= LOCATOR_SIZE)
        std::memcpy(found, input_buffer + p - LOCATOR_SIZE, 4);
    else if (!read_aside(static_cast<int64_t>(buffer_file_offset) + p - LOCATOR_SIZE, found, 4))
        return false;
    return found[0] == 'P' && std::memcmp(found + 1, locator_tail, 3) == 0;
}

bool zip64_end_signature_at(int64_t offset)
{
    static const char end_tail[] = "K\6\6";
    uint8_t found[4];
    return read_aside(offset, found, 4) && found[0] == 'P' && std::memcmp(found + 1, end_tail, 3) == 0;
}

// True when the locator that ends at the end record points at a zip64 end
// record: at the offset it stores, or, when bytes were put before the
// archive, right before the locator, where writers put it.
bool locator_points_at_zip64_end()
{
    uint8_t locator[LOCATOR_SIZE];
    int64_t locator_offset = static_cast<int64_t>(end_record_offset) - LOCATOR_SIZE;
    if (!read_aside(locator_offset, locator, LOCATOR_SIZE))
        return false;
    uint64_t stored = get32(locator + 8) | static_cast<uint64_t>(get32(locator + 12)) << 32;
    if (stored >= static_cast<uint64_t>(archive_length))
        return false;
    if (zip64_end_signature_at(static_cast<int64_t>(stored)))
        return true;
    int64_t shifted = locator_offset - ZIP64_END_SIZE;
    return shifted > static_cast<int64_t>(stored) && zip64_end_signature_at(shifted);
}

// Values a zip64 writer leaves in the end record for the true ones.
bool end_record_holds_placeholders()
{
    const EndRecord& e = end_record;
    return e.this_disk == 0xFFFF || e.central_dir_disk == 0xFFFF || e.entries_this_disk == 0xFFFF ||
           e.total_entries == 0xFFFF || e.central_dir_size == 0xFFFFFFFFu || e.central_dir_offset == 0xFFFFFFFFu;
}

}  // namespace

int find_end_record(int32_t search_length)
{
    int32_t found = -1, data_end = 0;
    zip64_locator_found = 0;
    std::memset(boundary_bytes, 0, 3);
    if (archive_length <= INPUT_BLOCK) {
        buffer_file_offset = 0;
        if (read_at(0, archive_length)) {
            data_end = archive_length;
            found = scan_block(archive_length - END_RECORD_SIZE);
        }
    } else {
        int32_t tail = archive_length % INPUT_BLOCK;
        buffer_file_offset = archive_length - tail;
        bool readable = true;
        if (tail > 18) {
            readable = read_at(buffer_file_offset, tail);
            if (readable) {
                data_end = tail;
                found = scan_block(tail - END_RECORD_SIZE);
                keep_boundary_bytes();
            }
        }
        int32_t blocks = (search_length - tail + INPUT_BLOCK - 1) / INPUT_BLOCK;
        for (int32_t i = 1; readable && found < 0 && i <= blocks && buffer_file_offset >= INPUT_BLOCK; ++i) {
            buffer_file_offset -= INPUT_BLOCK;
            if (!read_at(buffer_file_offset, INPUT_BLOCK))
                break;
            data_end = INPUT_BLOCK;
            found = scan_block(INPUT_BLOCK - 1);
            keep_boundary_bytes();
        }
    }
    if (found < 0) {
        if (engine_options.quiet_level != 0)
            std::fprintf(stderr, "[%s]\n", archive_name);
        std::fputs(NOT_FOUND_TEXT, stderr);
        return RC_ERR;
    }
    bool locator_signature = locator_signature_before(found);
    int result = decode_end_record(found, data_end);
    // The locator's signature alone may be bytes of the last entry's name
    // or comment; the archive is zip64 when the locator leads to a zip64
    // end record or the end record only stands in for one.
    if (result == RC_OK && locator_signature)
        zip64_locator_found = end_record_holds_placeholders() || locator_points_at_zip64_end();
    return result;
}

int process_zip_comment()
{
    bool wanted = engine_options.comment_only > 0 ||
                  (engine_options.comment_only == 0 && engine_options.quiet_level == 0);
    if (end_record.comment_length == 0 || !wanted)
        return 0;
    if (read_string_field(end_record.comment_length, DISPLAY) != 0) {
        std::fputs("\ncaution:  zipfile comment truncated\n", stderr);
        return 1;
    }
    return 0;
}
