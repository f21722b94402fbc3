#include "tools/qelpack/archive_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "installer/setup_contract.h"
#include "tools/qelpack/platform.h"
#include "tools/qelpack/rules.h"

namespace {

constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;
constexpr uint16_t FLAG_MAXIMUM = 0x0002;  // deflate option bits: maximum compression
constexpr uint16_t VERSION_NEEDED = 20;    // deflate
// Made by version 2.0 on an NTFS host: names are kept as written (the engine
// lower-cases names from FAT hosts) and the low byte of the external
// attributes is read as DOS attributes.
constexpr uint16_t MADE_BY = (11 << 8) | 20;
constexpr uint32_t DOS_READ_ONLY = 0x01;
constexpr uint32_t DOS_ARCHIVE = 0x20;
constexpr int LOCAL_HEADER_SIZE = 30;
constexpr int CRC_FIELD = 14;  // in the local header: CRC, compressed size, size

// What the central directory repeats of one written entry.
struct EntryRecord {
    const ProductFile* file;
    uint16_t method;
    uint16_t flags;
    DosStamp stamp;
    uint32_t compressed;
    uint32_t offset;
};

struct ArchiveOutput {
    OutputFile file;
    const char* path;
    uint64_t position = 0;
    bool failed = false;
};

void put16(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

void write_bytes(ArchiveOutput& out, const void* bytes, size_t count)
{
    if (out.failed || count == 0)
        return;
    if (!write_all(out.file, bytes, count)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be written: %s\n", out.path, std::strerror(errno));
        out.failed = true;
    }
    out.position += count;
    if (!out.failed && out.position > MAX_ARCHIVE_SIZE) {
        std::fprintf(stderr, "qelpack: error: %s: the archive reaches 2 GiB, which setup.exe's engine refuses\n",
                     out.path);
        out.failed = true;
    }
}

// Sets the compressed size into the local header of an entry whose data is written.
void patch_compressed_size(ArchiveOutput& out, const EntryRecord& entry)
{
    unsigned char size[4];
    put32(size, entry.compressed);
    if (out.failed)
        return;
    if (!write_at(out.file, entry.offset + CRC_FIELD + 4, size, sizeof size)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be written: %s\n", out.path, std::strerror(errno));
        out.failed = true;
    }
}

void write_local_header(ArchiveOutput& out, const EntryRecord& entry)
{
    const ProductFile& file = *entry.file;
    unsigned char header[LOCAL_HEADER_SIZE] = {0x50, 0x4B, 0x03, 0x04};
    put16(header + 4, VERSION_NEEDED);
    put16(header + 6, entry.flags);
    put16(header + 8, entry.method);
    put16(header + 10, entry.stamp.time);
    put16(header + 12, entry.stamp.date);
    put32(header + CRC_FIELD, file.crc);
    put32(header + CRC_FIELD + 4, 0);  // the compressed size, set once the data is written
    put32(header + CRC_FIELD + 8, static_cast<uint32_t>(file.size));
    put16(header + 26, static_cast<uint32_t>(file.name.size()));
    put16(header + 28, 0);
    write_bytes(out, header, sizeof header);
    write_bytes(out, file.name.data(), file.name.size());
}

void write_central_header(ArchiveOutput& out, const EntryRecord& entry)
{
    const ProductFile& file = *entry.file;
    unsigned char header[46] = {0x50, 0x4B, 0x01, 0x02};
    put16(header + 4, MADE_BY);
    put16(header + 6, VERSION_NEEDED);
    put16(header + 8, entry.flags);
    put16(header + 10, entry.method);
    put16(header + 12, entry.stamp.time);
    put16(header + 14, entry.stamp.date);
    put32(header + 16, file.crc);
    put32(header + 20, entry.compressed);
    put32(header + 24, static_cast<uint32_t>(file.size));
    put16(header + 28, static_cast<uint32_t>(file.name.size()));
    // extra field, comment, disk number and internal attributes: none
    put32(header + 38, DOS_ARCHIVE | (file.read_only ? DOS_READ_ONLY : 0));
    put32(header + 42, entry.offset);
    write_bytes(out, header, sizeof header);
    write_bytes(out, file.name.data(), file.name.size());
}

void write_end_record(ArchiveOutput& out, uint16_t entries, uint32_t directory_size, uint32_t directory_offset)
{
    unsigned char record[22] = {0x50, 0x4B, 0x05, 0x06};
    put16(record + 8, entries);
    put16(record + 10, entries);
    put32(record + 12, directory_size);
    put32(record + 16, directory_offset);
    write_bytes(out, record, sizeof record);
}

// Sends what deflate has made to the archive; false when it fails.
bool drain(z_stream& stream, unsigned char* buffer, size_t size, ArchiveOutput& out, uint64_t& compressed)
{
    size_t made = size - stream.avail_out;
    write_bytes(out, buffer, made);
    compressed += made;
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(size);
    return !out.failed;
}

// Deflates the file's contents into the archive, checking that they are still
// what was read before; false with a message when anything differs or fails.
bool write_deflated(z_stream& stream, const ProductFile& file, ArchiveOutput& out, uint64_t& compressed)
{
    static unsigned char input[1 << 16];
    static unsigned char output[1 << 16];
    InputFile in;
    OpenResult opened = open_checked(file.path, file.identity, in);
    if (opened != OpenResult::opened) {
        std::fprintf(stderr, "qelpack: error [%s]: %s: %s\n", opened == OpenResult::unreadable ? "unreadable" :
                     opened == OpenResult::not_a_file ? "not-a-file" : "changed", printable(file.name).c_str(),
                     opened == OpenResult::unreadable ? "cannot be read" : opened == OpenResult::not_a_file ?
                     "no longer a plain file" : "changed while qelpack wrote the archive");
        return false;
    }
    deflateReset(&stream);
    stream.next_out = output;
    stream.avail_out = sizeof output;
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t count = 0;
    int status = Z_OK;
    int flush = Z_NO_FLUSH;
    bool read_failed = false;
    uint64_t left = file.size;
    while (status == Z_OK && flush != Z_FINISH) {
        // Exactly the size that was checked, in bounded pieces.
        long got = left == 0 ? 0 : read_some(in, input, left < sizeof input ? static_cast<size_t>(left) : sizeof input);
        if (got < 0) {
            read_failed = true;
            break;
        }
        left -= static_cast<uint64_t>(got);
        crc = crc32(crc, input, static_cast<uInt>(got));
        count += got;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(got);
        flush = got == 0 || left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            status = deflate(&stream, flush);
            if (stream.avail_out == 0 && !drain(stream, output, sizeof output, out, compressed))
                status = Z_ERRNO;
        } while (status == Z_OK && (stream.avail_in > 0 || flush == Z_FINISH));
    }
    unsigned char beyond;
    bool grown = !read_failed && read_some(in, &beyond, 1) != 0;
    if (status == Z_STREAM_END)
        drain(stream, output, sizeof output, out, compressed);
    if (out.failed)
        return false;
    if (status != Z_STREAM_END || read_failed || grown || count != file.size || static_cast<uint32_t>(crc) != file.crc) {
        std::fprintf(stderr, "qelpack: error [%s]: %s: %s\n", read_failed ? "unreadable" : "changed",
                     printable(file.name).c_str(),
                     read_failed ? "cannot be read to its end" : "changed while qelpack wrote the archive");
        return false;
    }
    return true;
}

bool write_entries(ArchiveOutput& out, const std::vector<ProductFile>& files, std::vector<EntryRecord>& entries,
                   ArchiveTotals& totals)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::fprintf(stderr, "qelpack: error: zlib cannot start deflate\n");
        return false;
    }
    bool ok = true;
    for (const ProductFile& file : files) {
        bool empty = file.size == 0;
        EntryRecord entry{&file, empty ? METHOD_STORED : METHOD_DEFLATED, empty ? uint16_t{0} : FLAG_MAXIMUM,
                          dos_stamp(file.mtime), 0, static_cast<uint32_t>(out.position)};
        write_local_header(out, entry);
        uint64_t compressed = 0;
        ok = !out.failed && (empty || write_deflated(stream, file, out, compressed));
        entry.compressed = static_cast<uint32_t>(compressed);
        if (!empty)
            patch_compressed_size(out, entry);
        if (!ok || out.failed)
            break;
        entries.push_back(entry);
        totals.size += file.size;
        totals.compressed += compressed;
    }
    deflateEnd(&stream);
    return ok && !out.failed;
}

}  // namespace

DosStamp dos_stamp(int64_t mtime)
{
    time_t seconds = static_cast<time_t>(mtime);
    const struct tm* local = std::localtime(&seconds);
    // A time local time cannot express lies beyond either end: its sign tells which.
    if ((local == nullptr && mtime < 0) || (local != nullptr && local->tm_year < 80))
        return DosStamp{(1 << 5) | 1, 0, false};  // 1980-01-01 00:00:00
    if (local == nullptr || local->tm_year > 207)
        return DosStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, false};
    uint16_t date = static_cast<uint16_t>(((local->tm_year - 80) << 9) | ((local->tm_mon + 1) << 5) | local->tm_mday);
    uint16_t time = static_cast<uint16_t>((local->tm_hour << 11) | (local->tm_min << 5) | (local->tm_sec / 2));
    return DosStamp{date, time, true};
}

bool write_archive(const std::string& path, const std::vector<ProductFile>& files, ArchiveTotals& totals)
{
    totals = ArchiveTotals{};
    ArchiveOutput out;
    out.path = path.c_str();
    if (!create_exclusive(path, out.file)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be created: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<EntryRecord> entries;
    bool ok = write_entries(out, files, entries, totals);
    uint64_t directory_offset = out.position;
    if (ok) {
        for (const EntryRecord& entry : entries)
            write_central_header(out, entry);
        write_end_record(out, static_cast<uint16_t>(entries.size()),
                         static_cast<uint32_t>(out.position - directory_offset), static_cast<uint32_t>(directory_offset));
    }
    // Every byte must have reached the disk.
    if (ok && !out.failed && !finish_output(out.file)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be written to its end\n", path.c_str());
        out.failed = true;
    }
    totals.entries = static_cast<int>(entries.size());
    totals.archive_bytes = out.position;
    return ok && !out.failed;
}
