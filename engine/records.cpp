// ZIP record state and the readers of headers and variable-length fields.
#include "engine/records.h"

#include <cstdio>
#include <cstring>

#include "engine/crc32.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/platform/file_layer.h"

EndRecord end_record;
CentralHeader central_header;
LocalHeader local_header;
CurrentEntry entry_block[ENTRY_BLOCK];
CurrentEntry* current_entry = entry_block;
uint32_t uncompressed_size = 0;

char local_signature[4];
char central_signature[4];
char end_signature[4];
char signature[4];

namespace {

// The signatures are kept apart from their 'P' so that the engine's own
// binary does not hold complete signatures that a scan could mistake.
constexpr char LOCAL_TAIL[] = "K\3\4";
constexpr char CENTRAL_TAIL[] = "K\1\2";
constexpr char END_TAIL[] = "K\5\6";

constexpr int LOCAL_FIXED = 26;    // local header after its signature: the shared fields
constexpr int NAME_KEEP = ENTRY_NAME_MAX;
constexpr int32_t COMMENT_CHUNK = OUTPUT_BLOCK;

// The Unicode path extra field: tag, size, then a version byte (1), the
// CRC-32 of the header's own name and the name in UTF-8.
constexpr uint16_t UNICODE_PATH_TAG = 0x7075;
constexpr int UNICODE_PATH_HEAD = 5;
constexpr int EXTRA_HEAD = 4;  // tag and size of each field in an extra field

// The name field read last, as the header stores it: its CRC-32, and
// whether it was read whole (a cut name matches no Unicode path).
uint32_t stored_name_crc = 0;
bool stored_name_whole = false;

// The Unicode path met in the extra field read last, if any.
struct UnicodePath {
    bool found;
    uint32_t name_crc;
    int length;
    char text[ENTRY_NAME_MAX + 1];
};
UnicodePath unicode_path = {};

// The fields both headers hold, from their first byte (needed_version).
void parse_shared_fields(const uint8_t* raw, LocalHeader* h)
{
    h->needed_version = raw[0];
    h->needed_host = raw[1];
    h->flags = get16(raw + 2);
    h->method = get16(raw + 4);
    h->mod_time = get16(raw + 6);
    h->mod_date = get16(raw + 8);
    h->crc32 = get32(raw + 10);
    h->compressed_size = get32(raw + 14);
    h->uncompressed_size = get32(raw + 18);
    h->name_length = get16(raw + 22);
    h->extra_length = get16(raw + 24);
}

// Hosts whose names are lower-cased, and hosts with DOS attributes.
bool lowercases_names(int host)
{
    return host == 0 || host == 4 || host == 5 || host == 9 || host == 10;
}

bool has_dos_attributes(int host)
{
    return host == 0 || host == 5 || host == 6 || host == 11;
}

// Advances the read position by length bytes; the target is an absolute
// file position, so no offset_adjust applies.
int skip_bytes(int32_t length)
{
    return seek_position(input_position() + length);
}

// Shows the archive comment: CRs dropped, ESC as "^[".
int display_field(int32_t length)
{
    int32_t remaining = length;
    size_t shown = 1;
    while (remaining > 0 && shown > 0) {
        int32_t chunk = remaining < COMMENT_CHUNK ? remaining : COMMENT_CHUNK;
        int32_t got = read_input(output_buffer, chunk);
        if (got <= 0)
            return RC_EOF;
        remaining -= got;
        int32_t out = 0;
        for (int32_t in = 0; in < got; ++in) {
            if (output_buffer[in] == '\r') {
                if (++in < got)
                    output_buffer[out++] = output_buffer[in];
            } else {
                output_buffer[out++] = output_buffer[in];
            }
        }
        output_buffer[out] = '\0';
        shown = std::strlen(reinterpret_cast<char*>(output_buffer));
        for (size_t i = 0; i < shown; ++i) {
            if (output_buffer[i] == 27)
                std::fputs("^[", stdout);
            else
                std::putchar(output_buffer[i]);
        }
    }
    std::putchar('\n');
    return RC_OK;
}

// What the entry's host asks of its names: DOS names in lower case, and a
// DOS label stored as 8.3 (LABELNAM.EXT) without its dot.
void adapt_entry_name()
{
    if (current_entry->lowercase_name)
        for (char* p = entry_name; *p; ++p)
            if (*p >= 'A' && *p <= 'Z')
                *p = static_cast<char>(*p - 'A' + 'a');
    if (current_entry->is_volume_label && std::strlen(entry_name) > 8 && entry_name[8] == '.')
        std::memmove(entry_name + 8, entry_name + 9, std::strlen(entry_name + 9) + 1);
}

int read_name_field(int32_t length)
{
    int32_t excess = 0;
    if (length > NAME_KEEP) {
        std::fputs("warning:  filename too long--truncating.\n", stderr);
        excess = length - NAME_KEEP;
        length = NAME_KEEP;
    }
    if (read_input(reinterpret_cast<uint8_t*>(entry_name), length) != length)
        return RC_EOF;
    entry_name[length] = '\0';
    stored_name_crc = ~update_crc(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(entry_name), length);
    stored_name_whole = excess == 0;
    unicode_path.found = false;
    adapt_entry_name();
    if (excess == 0)
        return RC_OK;
    std::fprintf(stderr, "[ %s ]\n", entry_name);
    int result = skip_bytes(excess);
    return result != RC_OK ? result : RC_WARN;
}

// Reads and drops length bytes.
int discard_bytes(int32_t length)
{
    uint8_t discard[256];
    while (length > 0) {
        int32_t chunk = length < static_cast<int32_t>(sizeof discard) ? length : static_cast<int32_t>(sizeof discard);
        if (read_input(discard, chunk) != chunk)
            return RC_EOF;
        length -= chunk;
    }
    return RC_OK;
}

// Keeps the Unicode path field of `size` bytes (after its tag and size)
// when it is version 1 and its name fits an entry name.
int read_unicode_path(int32_t size)
{
    uint8_t field[UNICODE_PATH_HEAD + ENTRY_NAME_MAX];
    if (size < UNICODE_PATH_HEAD || size > static_cast<int32_t>(sizeof field))
        return discard_bytes(size);
    if (read_input(field, size) != size)
        return RC_EOF;
    int length = size - UNICODE_PATH_HEAD;
    const char* text = reinterpret_cast<const char*>(field + UNICODE_PATH_HEAD);
    // A NUL would end the name early; an empty name names nothing.
    if (field[0] != 1 || length == 0 || std::memchr(text, '\0', length) != nullptr)
        return RC_OK;
    unicode_path.found = true;
    unicode_path.name_crc = get32(field + 1);
    unicode_path.length = length;
    std::memcpy(unicode_path.text, text, length);
    unicode_path.text[length] = '\0';
    return RC_OK;
}

// Only the Unicode path of an extra field is used. The field is read rather
// than sought past, so that the archive is read in one sequence of block
// reads and a read error within the field is reported as one.
int read_extra_field(int32_t length)
{
    unicode_path.found = false;
    while (length >= EXTRA_HEAD) {
        uint8_t head[EXTRA_HEAD];
        if (read_input(head, EXTRA_HEAD) != EXTRA_HEAD)
            return RC_EOF;
        length -= EXTRA_HEAD;
        int32_t size = get16(head + 2);
        if (size > length)
            size = length;  // a field that overruns the extra field: the rest is dropped
        int r = get16(head) == UNICODE_PATH_TAG ? read_unicode_path(size) : discard_bytes(size);
        if (r != RC_OK)
            return r;
        length -= size;
    }
    return discard_bytes(length);
}

}  // namespace

void assemble_signatures()
{
    local_signature[0] = central_signature[0] = end_signature[0] = 'P';
    std::memcpy(local_signature + 1, LOCAL_TAIL, 3);
    std::memcpy(central_signature + 1, CENTRAL_TAIL, 3);
    std::memcpy(end_signature + 1, END_TAIL, 3);
}

void parse_central_header(const uint8_t* raw, CentralHeader* h)
{
    h->made_by_version = raw[0];
    h->made_by_host = raw[1];
    parse_shared_fields(raw + 2, h);
    h->comment_length = get16(raw + 28);
    h->disk_start = get16(raw + 30);
    h->internal_attributes = get16(raw + 32);
    h->external_attributes = get32(raw + 34);
    h->local_header_offset = get32(raw + 38);
}

int read_central_header()
{
    uint8_t raw[CENTRAL_FIXED];
    if (read_input(raw, CENTRAL_FIXED) != CENTRAL_FIXED)
        return RC_EOF;
    CentralHeader& h = central_header;
    parse_central_header(raw, &h);

    CurrentEntry& e = *current_entry;
    e.host = h.made_by_host > 11 ? 12 : h.made_by_host;
    e.lowercase_name = !engine_options.keep_case && lowercases_names(e.host);
    e.is_volume_label = (h.external_attributes & 8) != 0 && has_dos_attributes(e.host);
    if (e.is_volume_label)
        e.lowercase_name = 0;
    return RC_OK;
}

int read_local_header()
{
    uint8_t raw[LOCAL_FIXED];
    if (read_input(raw, LOCAL_FIXED) != LOCAL_FIXED)
        return RC_EOF;
    LocalHeader& h = local_header;
    parse_shared_fields(raw, &h);

    uncompressed_size = h.uncompressed_size;
    // With a data descriptor the local CRC and sizes may be zero; the
    // central directory has the true ones.
    if (h.flags & 8) {
        h.crc32 = current_entry->crc32;
        h.compressed_size = current_entry->compressed_size;
    }
    compressed_left = static_cast<int32_t>(h.compressed_size);
    return RC_OK;
}

int read_string_field(int length, int mode)
{
    if (length <= 0) {
        // An empty name must not leave the previous entry's name behind:
        // its data would be written over that entry's file.
        if (mode == FILENAME) {
            entry_name[0] = '\0';
            stored_name_crc = 0;
            stored_name_whole = true;
        }
        if (mode == FILENAME || mode == EXTRA_FIELD)
            unicode_path.found = false;
        return RC_OK;
    }
    switch (mode) {
    case DISPLAY:
        return display_field(length);
    case FILENAME:
        return read_name_field(length);
    case EXTRA_FIELD:
        return read_extra_field(length);
    case SKIP:
        return skip_bytes(length);
    default:
        return RC_OK;
    }
}

void use_unicode_name()
{
    if (!unicode_path.found || !stored_name_whole || unicode_path.name_crc != stored_name_crc)
        return;
    char name[ENTRY_NAME_SIZE];
    if (!native_name_from_utf8(unicode_path.text, name, sizeof name))
        return;
    std::memcpy(entry_name, name, sizeof name);
    adapt_entry_name();
}

bool is_attribute_directory(const CentralHeader& h, int host)
{
    constexpr uint32_t DIRECTORY_ATTRIBUTE = 0x10, VOLUME_ATTRIBUTE = 0x08;
    bool dos_host = host == 0 || host == 6 || host == 11;
    return dos_host && (h.external_attributes & DIRECTORY_ATTRIBUTE) != 0 &&
           (h.external_attributes & VOLUME_ATTRIBUTE) == 0 && h.uncompressed_size == 0;
}
