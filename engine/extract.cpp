// The walk over the central directory: entries are gathered 64 at a time,
// selected by the include and exclude patterns and checked, then reached one
// by one through their local headers and extracted or tested.
#include <cstdio>
#include <cstring>

#include "engine/entry_spans.h"
#include "engine/extract.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/platform/file_layer.h"
#include "engine/records.h"
#include "engine/selection.h"

namespace {

// State of one extract_entries call.
struct ExtractionPass {
    SelectionMarks marks;        // which patterns matched
    unsigned remaining;          // central entries not yet read (16-bit count)
    int block_number;
    int entry_number;            // block_number * 64 + index; -1 before the first extraction
    unsigned entries_skipped;    // refused by store_entry_info (16-bit count)
    int result;
};

void raise_result(int* result, int code)
{
    if (code > *result)
        *result = code;
}

// Reads one variable-length field (read_string_field's mode) and raises the
// result; false when it failed worse than a warning.
bool read_field(ExtractionPass* pass, int length, int mode)
{
    int r = read_string_field(length, mode);
    raise_result(&pass->result, r);
    return r <= RC_WARN;
}

// Reads the name and extra field after a header of the kind `header`
// ("central" or "local"); false when they cannot be read (message written).
bool read_name_and_extra(ExtractionPass* pass, const LocalHeader& fields, const char* header)
{
    if (!read_field(pass, fields.name_length, FILENAME)) {
        std::fprintf(stderr, "%s:  bad filename length (%s)\n", entry_name, header);
        return false;
    }
    if (!read_field(pass, fields.extra_length, EXTRA_FIELD)) {
        std::fprintf(stderr, "%s:  bad extra field length (%s)\n", entry_name, header);
        return false;
    }
    return true;
}

// Reads the name, extra field and comment after a central header; false
// when gathering must stop (message written, result raised).
bool read_central_fields(ExtractionPass* pass)
{
    if (!read_name_and_extra(pass, central_header, "central"))
        return false;
    std::memcpy(current_entry->stored_name, entry_name, sizeof current_entry->stored_name);
    use_unicode_name();
    if (!read_field(pass, central_header.comment_length, SKIP)) {
        std::fprintf(stderr, "\n%s:  bad file comment length\n", entry_name);
        return false;
    }
    return true;
}

// Fills entry_block with up to 64 selected entries; their number.
int gather_block(ExtractionPass* pass)
{
    int gathered = 0;
    while (pass->remaining > 0 && gathered < ENTRY_BLOCK) {
        pass->remaining -= 1;
        current_entry = &entry_block[gathered];
        bool stop = false;
        if (read_input(reinterpret_cast<uint8_t*>(signature), 4) != 4) {
            raise_result(&pass->result, RC_EOF);
            stop = true;
        } else if (std::memcmp(signature, central_signature, 4) != 0) {
            std::fprintf(stderr, "error:  expected central file header signature not found (file #%u).\n%s",
                         static_cast<unsigned>(gathered), please_check_text);
            raise_result(&pass->result, RC_BADERR);
            stop = true;
        } else {
            int r = read_central_header();
            if (r != 0) {
                raise_result(&pass->result, r);
                stop = true;
            } else if (!read_central_fields(pass)) {
                stop = true;
            } else {
                record_entry_span();
            }
        }
        if (stop) {
            pass->remaining = 0;
            break;
        }
        if (!entry_selected(&pass->marks))
            continue;
        if (store_entry_info())
            ++gathered;
        else
            pass->entries_skipped = (pass->entries_skipped + 1) & 0xFFFF;
    }
    return gathered;
}

void report_bad_offset(int entry_number, const char* reason, long offset)
{
    std::fprintf(stderr, "file #%d:  bad zipfile offset (%s):  %ld\n", entry_number, reason, offset);
}

// Brings the input onto the current entry's local signature, re-compensating
// the archive's offsets when the very first entry is not where the directory
// says. 0 go on, 1 skip this entry, 2 end extract_entries.
int reach_local_header(ExtractionPass* pass)
{
    int32_t offset = current_entry->local_header_offset;
    int r = seek_archive(offset);
    if (r == RC_BADERR) {
        raise_result(&pass->result, RC_BADERR);
        return 1;
    }
    // Computed wide: a damaged offset plus the adjustment may not fit 32 bits.
    int64_t position = static_cast<int64_t>(offset) + offset_adjust;
    long first_offset = static_cast<long>(position);
    if (r != 0) {
        report_bad_offset(pass->entry_number, "lseek", static_cast<long>(position - position % INPUT_BLOCK));
        raise_result(&pass->result, RC_BADERR);
        return 1;
    }
    if (read_input(reinterpret_cast<uint8_t*>(signature), 4) != 4) {
        report_bad_offset(pass->entry_number, "EOF", first_offset);
        raise_result(&pass->result, RC_BADERR);
        return 1;
    }
    if (std::memcmp(signature, local_signature, 4) == 0)
        return 0;

    report_bad_offset(pass->entry_number, "local header sig", first_offset);
    raise_result(&pass->result, RC_ERR);
    if (pass->entry_number != 0)
        return 0;  // a later entry: its header is read where it stands

    std::fputs("  (attempting to re-compensate)\n", stderr);
    offset_adjust = 0;
    r = seek_archive(offset);
    if (r != 0) {
        raise_result(&pass->result, r == RC_BADERR ? RC_BADERR : RC_EOF);
        return 2;
    }
    if (read_input(reinterpret_cast<uint8_t*>(signature), 4) != 4) {
        report_bad_offset(pass->entry_number, "EOF", first_offset);
        raise_result(&pass->result, RC_BADERR);
        return 1;
    }
    if (std::memcmp(signature, local_signature, 4) != 0) {
        report_bad_offset(pass->entry_number, "local header sig", first_offset);
        raise_result(&pass->result, RC_BADERR);
        return 1;
    }
    return 0;
}

// Reads the local header with its name and extra field; false skips the entry.
bool read_local_fields(ExtractionPass* pass)
{
    int r = read_local_header();
    if (r != 0) {
        std::fprintf(stderr, "\nfile #%d:  bad local header\n", pass->entry_number);
        raise_result(&pass->result, r);
        return false;
    }
    return read_name_and_extra(pass, local_header, "local");
}

// '\\' and '/' both separate the components of an entry name, so a name
// written with one and read back with the other names the same file.
bool same_entry_name(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        bool both_separators = (*a == '/' || *a == '\\') && (*b == '/' || *b == '\\');
        if (*a != *b && !both_separators)
            return false;
    }
    return *a == *b;
}

// The local header must describe the entry the central directory lists: a
// name or method of its own would write another file than the one listed,
// and a CRC-32 or size of its own would check or read other data than the
// listed entry's. The data may share no byte with another entry. False
// refuses the entry (message written, result raised); nothing has been
// opened for it yet.
bool local_header_agrees(ExtractionPass* pass)
{
    const CurrentEntry& e = *current_entry;
    if (local_header.name_length != e.name_length || !same_entry_name(entry_name, e.stored_name)) {
        std::fprintf(stderr, "%s:  local header names another file (%s)\n", e.name, entry_name);
        raise_result(&pass->result, RC_ERR);
        return false;
    }
    if (local_header.method != e.method) {
        std::fprintf(stderr, "%s:  local header gives compression method %u, central directory %u\n", e.name,
                     static_cast<unsigned>(local_header.method), static_cast<unsigned>(e.method));
        raise_result(&pass->result, RC_ERR);
        return false;
    }
    // With a data descriptor the local header took both values from the
    // central directory (read_local_header), so they agree by then.
    if (local_header.crc32 != e.crc32) {
        std::fprintf(stderr, "%s:  local header gives CRC-32 %08lx, central directory %08lx\n", e.name,
                     static_cast<unsigned long>(local_header.crc32), static_cast<unsigned long>(e.crc32));
        raise_result(&pass->result, RC_ERR);
        return false;
    }
    if (local_header.compressed_size != e.compressed_size) {
        std::fprintf(stderr, "%s:  local header gives compressed size %lu, central directory %lu\n", e.name,
                     static_cast<unsigned long>(local_header.compressed_size),
                     static_cast<unsigned long>(e.compressed_size));
        raise_result(&pass->result, RC_ERR);
        return false;
    }
    uint32_t start = static_cast<uint32_t>(e.local_header_offset);
    uint64_t data_end = static_cast<uint64_t>(start) + LOCAL_HEADER_SIZE + local_header.name_length +
                        local_header.extra_length + local_header.compressed_size;
    if (entry_overlaps(start, data_end)) {
        std::fprintf(stderr, "%s:  shares its bytes with another entry of the archive\n", e.name);
        raise_result(&pass->result, RC_ERR);
        return false;
    }
    return true;
}

// One gathered entry. False when the archive must end at once.
bool process_entry(ExtractionPass* pass)
{
    int reached = reach_local_header(pass);
    if (reached == 2)
        return false;
    if (reached == 1 || !read_local_fields(pass) || !local_header_agrees(pass))
        return true;
    // From here on the entry goes by the name the central directory lists.
    std::memcpy(entry_name, current_entry->name, sizeof current_entry->name);
    if (!engine_options.test_only && !engine_options.to_stdout && !decide_output(&pass->result))
        return true;
    disk_full = 0;
    raise_result(&pass->result, extract_entry());
    return disk_full <= 1;
}

void print_test_summary(const ExtractionPass* pass)
{
    int tested = pass->entry_number + 1;
    if (pass->result != 0)
        std::printf("At least one %serror was detected in %s.\n", pass->result == 1 ? "warning-" : "", archive_name);
    else if (tested == 0)
        std::printf("Caution:  zero files tested in %s.\n", archive_name);
    else if (process_all && pass->entries_skipped == 0)
        std::printf("No errors detected in compressed data of %s.\n", archive_name);
    else
        std::printf("No errors detected in %s for the %d file%s tested.\n", archive_name, tested,
                    tested == 1 ? "" : "s");
    if (pass->entries_skipped > 0)
        std::printf("%d file%s skipped because of unsupported compression or encoding.\n",
                    static_cast<int>(pass->entries_skipped), pass->entries_skipped == 1 ? "" : "s");
}

}  // namespace

int store_entry_info()
{
    current_entry->encrypted = central_header.flags & 1;
    current_entry->is_text = central_header.internal_attributes & 1;
    current_entry->crc32 = central_header.crc32;
    current_entry->compressed_size = central_header.compressed_size;
    current_entry->uncompressed_size = central_header.uncompressed_size;
    int text_level = engine_options.text_level;
    current_entry->text_mode = text_level >= 2 || (text_level == 1 && current_entry->is_text);

    unsigned version = central_header.needed_version;
    if (central_header.needed_host == 2) {
        if (version > 42) {
            std::fprintf(stderr, "   skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)\n", entry_name, "VMS",
                         version / 10, version % 10, 4u, 2u);
            return 0;
        }
        if (!engine_options.test_only && !engine_options.overwrite_force) {
            std::fprintf(stderr, "\n%s:  stored in VMS format.  Extract anyway? (y/n) ", entry_name);
            std::fflush(stderr);
            char line[ANSWER_SIZE];
            if (std::fgets(line, sizeof line, stdin) != nullptr)
                std::memcpy(answer, line, sizeof answer);  // without a console the previous answer decides
            if (answer[0] != 'y' && answer[0] != 'Y')
                return 0;
        }
    } else if (version > 20) {
        std::fprintf(stderr, "   skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)\n", entry_name, "PK",
                     version / 10, version % 10, 2u, 0u);
        return 0;
    }
    if (!method_supported(central_header.method)) {
        std::fprintf(stderr, "   skipping: %-22s  compression method %d\n", entry_name, central_header.method);
        return 0;
    }
    if (current_entry->encrypted) {
        std::fprintf(stderr, "   skipping: %-22s  encrypted (not supported)\n", entry_name);
        return 0;
    }
    map_attributes();
    current_entry->is_attribute_directory = is_attribute_directory(central_header, current_entry->host);
    current_entry->local_header_offset = static_cast<int32_t>(central_header.local_header_offset);
    std::memcpy(current_entry->name, entry_name, sizeof current_entry->name);
    current_entry->name_length = central_header.name_length;
    current_entry->method = central_header.method;
    return 1;
}

namespace {

// The walk over the central directory, block by block; the archive's result.
int walk_central_directory()
{
    ExtractionPass pass{};
    current_entry = entry_block;
    pass.remaining = end_record.total_entries;
    pass.entry_number = -1;
    begin_selection(&pass.marks);

    while (pass.remaining > 0) {
        int gathered = gather_block(&pass);
        complete_entry_spans(pass.remaining);  // before the first entry is extracted
        // The place in the central directory, to come back to after the block.
        int32_t directory_position = input_position();
        for (int i = 0; i < gathered; ++i) {
            pass.entry_number = pass.block_number * ENTRY_BLOCK + i;
            current_entry = &entry_block[i];
            if (!process_entry(&pass))
                return pass.result;
        }
        if (gathered > 0)
            seek_position(directory_position);
        pass.block_number += 1;
    }

    // A named entry that is not there leaves the call unsuccessful.
    raise_result(&pass.result, report_unmatched(&pass.marks));

    if (read_input(reinterpret_cast<uint8_t*>(signature), 4) != 4) {
        std::memset(signature, 0, sizeof signature);  // no stale signature may pass
        raise_result(&pass.result, RC_EOF);
    }
    if (std::memcmp(signature, end_signature, 4) != 0) {
        std::fprintf(stderr, "\nnote:  didn't find end-of-central-dir signature at end of central dir.\n%s",
                     please_check_text);
        raise_result(&pass.result, RC_WARN);
    }

    if (engine_options.test_only && engine_options.quiet_level < 2)
        print_test_summary(&pass);
    if (pass.entries_skipped > 0)
        raise_result(&pass.result, RC_WARN);
    return pass.result;
}

}  // namespace

int extract_entries()
{
    int spans_result = begin_entry_spans();
    if (spans_result != RC_OK)
        return spans_result;
    int result = walk_central_directory();
    release_entry_spans();
    return result;
}
