// The short and verbose listings. Each listed entry and the total are also
// handed to the engine's host, which may keep a record of them (the
// installer lists the archive to fill its entry table).
#include "engine/listing.h"

#include <cstdio>
#include <cstring>

#include "engine/archive.h"
#include "engine/host.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/records.h"
#include "engine/selection.h"

namespace {

constexpr const char* METHOD_NAMES[] = {"Stored", "Shrunk", "Reduce1", "Reduce2", "Reduce3",
                                        "Reduce4", "Implode", "Token"};
constexpr int DEFLATE_METHOD = 8;
char deflate_name[] = "Defl:#";
char unknown_name[16];

constexpr char SHORT_HEADER_1[] = " Length    Date    Time    Name";
constexpr char SHORT_HEADER_2[] = " ------    ----    ----    ----";
constexpr char VERBOSE_HEADER_1[] = " Length  Method   Size  Ratio   Date    Time   CRC-32     Name";
constexpr char VERBOSE_HEADER_2[] = " ------  ------   ----  -----   ----    ----   ------     ----";

// Per-call state of one listing.
struct ListingState {
    uint32_t total_uncompressed;
    uint32_t total_compressed;
    uint16_t members;
    int error_level;
    SelectionMarks marks;        // which patterns matched
};

const char* method_name(uint16_t method, uint16_t flags)
{
    if (method < DEFLATE_METHOD)
        return METHOD_NAMES[method];
    if (method == DEFLATE_METHOD) {
        deflate_name[5] = "NXFS"[(flags >> 1) & 3];
        return deflate_name;
    }
    std::snprintf(unknown_name, sizeof unknown_name, "Unk:%03d", method);
    return unknown_name;
}

void format_ratio(char* text, size_t size, uint32_t uncompressed, uint32_t compressed)
{
    int r = compression_ratio(uncompressed, compressed);
    if (r < 0)
        std::snprintf(text, size, "%c%d%%", '-', (-r + 5) / 10);
    else
        std::snprintf(text, size, "%c%d%%", ' ', (r + 5) / 10);
}

// Hands the entry to the host; a host that cannot record it raises the
// listing's error level.
void record_entry(ListingState& state, uint32_t size, uint32_t crc32)
{
    int result = engine_host->entry_listed(entry_name, size, crc32);
    if (result > state.error_level)
        state.error_level = result;
}

void list_one_entry(ListingState& state)
{
    const CentralHeader& h = central_header;
    uint32_t shown_compressed = h.compressed_size - ((h.flags & 1) ? 12u : 0u);
    unsigned year = ((((h.mod_date >> 9) & 0x7f) + 80) % 100);
    unsigned month = (h.mod_date >> 5) & 0x0f, day = h.mod_date & 0x1f;
    unsigned hour = (h.mod_time >> 11) & 0x1f, minute = (h.mod_time >> 5) & 0x3f;
    char mark = current_entry->lowercase_name ? '^' : ' ';
    if (engine_options.list_level > 1) {
        char ratio[16];
        format_ratio(ratio, sizeof ratio, h.uncompressed_size, shown_compressed);
        std::printf("%7lu  %-7s%7lu %4s  %02u-%02u-%02u  %02u:%02u  %08lx  %c",
                    static_cast<unsigned long>(h.uncompressed_size), method_name(h.method, h.flags),
                    static_cast<unsigned long>(shown_compressed), ratio, month, day, year, hour, minute,
                    static_cast<unsigned long>(h.crc32), mark);
    } else {
        std::printf("%7lu  %02u-%02u-%02u  %02u:%02u  %c", static_cast<unsigned long>(h.uncompressed_size),
                    month, day, year, hour, minute, mark);
    }
    print_entry_name(entry_name);
    record_entry(state, h.uncompressed_size, h.crc32);
    state.total_uncompressed += h.uncompressed_size;
    state.total_compressed += shown_compressed;
    ++state.members;
}

// Keeps a field reader's result; true when the listing must stop.
bool field_failed(ListingState& state, int result, int* stop_code)
{
    if (result == RC_OK)
        return false;
    if (result > state.error_level)
        state.error_level = result;
    *stop_code = result;
    return result > RC_WARN;
}

void print_header()
{
    bool verbose = engine_options.list_level > 1;
    const char* first = verbose ? VERBOSE_HEADER_1 : SHORT_HEADER_1;
    const char* second = verbose ? VERBOSE_HEADER_2 : SHORT_HEADER_2;
    if (engine_options.keep_case)
        std::printf("%s\n%s\n", first, second);
    else
        std::printf("%s (\"^\" ==> case\n%s   conversion)\n", first, second);
}

void print_trailer(const ListingState& state)
{
    if (engine_options.list_level > 1) {
        char ratio[16];
        format_ratio(ratio, sizeof ratio, state.total_uncompressed, state.total_compressed);
        std::printf(" ------          ------  ---                              -------\n"
                    "%7lu         %7lu %4s                              %-7u\n",
                    static_cast<unsigned long>(state.total_uncompressed),
                    static_cast<unsigned long>(state.total_compressed), ratio, state.members);
    } else {
        std::printf(" ------                    -------\n%7lu                    %-7u\n",
                    static_cast<unsigned long>(state.total_uncompressed), state.members);
    }
}

// One central directory entry: 0 to go on, else the code to return.
int list_central_entry(ListingState& state, uint16_t index)
{
    int32_t n = read_input(reinterpret_cast<uint8_t*>(signature), 4);
    if (n < 1)
        return RC_EOF;
    if (n < 4 || std::memcmp(signature, central_signature, 4) != 0) {
        std::fprintf(stderr, "error:  expected central file header signature not found (file #%u).\n",
                     static_cast<unsigned>(index));
        std::fputs(please_check_text, stderr);
        return RC_BADERR;
    }
    int rc = read_central_header();
    if (rc != RC_OK)
        return rc;
    int stop = RC_OK;
    if (field_failed(state, read_string_field(central_header.name_length, FILENAME), &stop))
        return stop;
    if (field_failed(state, read_string_field(central_header.extra_length, EXTRA_FIELD), &stop))
        return stop;
    use_unicode_name();
    if (entry_selected(&state.marks)) {
        list_one_entry(state);
        int mode = engine_options.quiet_level == 0 ? DISPLAY : SKIP;
        if (field_failed(state, read_string_field(central_header.comment_length, mode), &stop))
            return stop;
    } else if (central_header.comment_length != 0) {
        if (field_failed(state, read_string_field(central_header.comment_length, SKIP), &stop))
            return stop;
    }
    return RC_OK;
}

}  // namespace

int compression_ratio(uint32_t u, uint32_t c)
{
    if (u == 0)
        return 0;
    if (u > 2000000) {
        uint32_t d = u / 1000;
        return u >= c ? static_cast<int>((u - c + d / 2) / d) : -static_cast<int>((c - u + d / 2) / d);
    }
    return u >= c ? static_cast<int>(((u - c) * 1000 + u / 2) / u)
                  : -static_cast<int>(((c - u) * 1000 + u / 2) / u);
}

void print_entry_name(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x20) {
            std::putchar('^');
            std::putchar(*p + 0x40);
        } else {
            std::putchar(*p);
        }
    }
    std::putchar('\n');
}

int list_entries()
{
    ListingState state{};
    engine_host->listing_started(archive_name, end_record.total_entries);
    if (engine_options.quiet_level < 2)
        print_header();
    begin_selection(&state.marks);
    for (uint16_t j = 0; j < end_record.total_entries; ++j) {
        int rc = list_central_entry(state, j);
        if (rc != RC_OK)
            return rc;
    }
    // As in extraction: a named entry that is not there is not a success.
    int unmatched = report_unmatched(&state.marks);
    if (unmatched > state.error_level)
        state.error_level = unmatched;
    if (engine_options.quiet_level < 2) {
        print_trailer(state);
        engine_host->listing_totalled(state.total_uncompressed);
    }
    int32_t n = read_input(reinterpret_cast<uint8_t*>(signature), 4);
    if (n < 1)
        return RC_EOF;
    if (n < 4 || std::memcmp(signature, end_signature, 4) != 0) {
        std::fputs("\nnote:  didn't find end-of-central-dir signature at end of central dir.\n", stderr);
        state.error_level = state.error_level > RC_WARN ? state.error_level : RC_WARN;
    }
    return state.error_level;
}
