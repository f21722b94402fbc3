// ZIP records as the engine decodes them, the per-entry record, and the
// readers of central and local headers and of the variable-length fields.
#pragma once
#include <cstdint>

#include "engine/options.h"

constexpr int ENTRY_BLOCK = 64;
constexpr int LOCAL_HEADER_SIZE = 30;  // fixed part with its signature
constexpr int CENTRAL_FIXED = 42;      // central header after its signature

// Little-endian fields of the archive's records.
inline uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(get16(p)) | static_cast<uint32_t>(get16(p + 2)) << 16;
}

struct EndRecord {
    uint16_t this_disk;
    uint16_t central_dir_disk;
    uint16_t entries_this_disk;
    uint16_t total_entries;
    uint32_t central_dir_size;
    uint32_t central_dir_offset;
    uint16_t comment_length;
};

// The fields a central and a local header share, stored in this order in
// both: the whole local header after its signature.
struct LocalHeader {
    uint8_t needed_version;
    uint8_t needed_host;
    uint16_t flags;
    uint16_t method;
    uint16_t mod_time;
    uint16_t mod_date;
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint16_t name_length;
    uint16_t extra_length;
};

// The central header stores two bytes (made_by_*) before those fields and
// the rest after them.
struct CentralHeader : LocalHeader {
    uint8_t made_by_version;
    uint8_t made_by_host;
    uint16_t comment_length;
    uint16_t disk_start;
    uint16_t internal_attributes;
    uint32_t external_attributes;
    uint32_t local_header_offset;
};

struct CurrentEntry {
    char name[ENTRY_NAME_SIZE];  // the name written and listed: the Unicode path when valid
    char stored_name[ENTRY_NAME_SIZE];  // the central header's own name, which the local one repeats
    uint16_t name_length;        // stored length of that name
    uint16_t method;             // from the central directory
    int32_t local_header_offset;
    uint32_t compressed_size;
    uint32_t uncompressed_size;  // from the central directory, also with a data descriptor
    uint32_t crc32;
    int32_t host;             // made_by_host, 12 for anything above 11
    int32_t file_attributes;  // DOS attribute byte with the archive bit 0x20 set
    uint8_t encrypted : 1;
    uint8_t is_text : 1;
    uint8_t text_mode : 1;
    uint8_t lowercase_name : 1;
    uint8_t is_volume_label : 1;
    uint8_t is_attribute_directory : 1;  // a DOS-attribute directory without data and without closing '/'
};

// Compression methods.
enum : int {
    METHOD_STORED = 0,
    METHOD_SHRUNK = 1,
    METHOD_REDUCED1 = 2,
    METHOD_REDUCED2 = 3,
    METHOD_REDUCED3 = 4,
    METHOD_REDUCED4 = 5,
    METHOD_IMPLODED = 6,
    METHOD_DEFLATED = 8,
};

// Modes of read_string_field. SKIP seeks past the field; an extra field is
// read through, its contents unused.
enum : int { SKIP = 0, DISPLAY = 1, FILENAME = 2, EXTRA_FIELD = 3 };

extern EndRecord end_record;
extern CentralHeader central_header;
extern LocalHeader local_header;
extern CurrentEntry entry_block[ENTRY_BLOCK];
extern CurrentEntry* current_entry;
extern uint32_t uncompressed_size;   // of the current entry, from its local header

// Signatures, assembled at the start of each run; the last one read.
extern char local_signature[4];
extern char central_signature[4];
extern char end_signature[4];
extern char signature[4];
void assemble_signatures();

// Decodes the CENTRAL_FIXED bytes after a central header's signature.
void parse_central_header(const uint8_t* raw, CentralHeader* h);
int read_central_header();
int read_local_header();
int read_string_field(int length, int mode);

// Replaces entry_name, just read with the central header's extra field, by
// the field's Unicode path (0x7075) when that belongs to the stored name
// (its CRC-32 matches) and the platform can name a file by it.
void use_unicode_name();

// An entry from an MS-DOS, OS/2 or NTFS host that marks a directory by the
// directory attribute alone: no data and no closing '/'.
bool is_attribute_directory(const CentralHeader& h, int host);
