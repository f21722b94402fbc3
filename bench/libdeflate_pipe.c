/* The benchmark's reference decoder: decodes every entry of a ZIP archive
 * with libdeflate, the fastest deflate decoder there is, and writes the
 * bytes to standard output. The archive is mapped; each entry is decoded in
 * one call into a buffer of the entry's size and checked with libdeflate's
 * CRC-32. Stored and deflated entries only; no zip64.
 *
 *   libdeflate_pipe ARCHIVE > /dev/null
 */
#include <fcntl.h>
#include <libdeflate.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static uint32_t le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

static int fail(const char* what)
{
    fprintf(stderr, "libdeflate_pipe: %s\n", what);
    return 1;
}

static int write_all(const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(STDOUT_FILENO, data, size);
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: libdeflate_pipe ARCHIVE");
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 22)
        return fail("cannot open the archive");
    size_t size = (size_t)st.st_size;
    const uint8_t* zip = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (zip == MAP_FAILED)
        return fail("cannot map the archive");

    /* The end record, searched back over a comment of up to 64 KB. */
    const uint8_t* end = NULL;
    for (size_t at = size - 22;; at--) {
        if (le32(zip + at) == 0x06054b50) {
            end = zip + at;
            break;
        }
        if (at == 0 || size - at > 22 + 65535)
            break;
    }
    if (end == NULL)
        return fail("no end record");
    uint32_t entries = le16(end + 10);
    size_t central = le32(end + 16);

    struct libdeflate_decompressor* decoder = libdeflate_alloc_decompressor();
    uint8_t* buffer = NULL;
    size_t buffer_size = 0;
    for (uint32_t i = 0; i < entries; i++) {
        if (central + 46 > size || le32(zip + central) != 0x02014b50)
            return fail("bad central directory");
        const uint8_t* h = zip + central;
        uint32_t method = le16(h + 10), crc = le32(h + 16);
        size_t packed = le32(h + 20), unpacked = le32(h + 24), local = le32(h + 42);
        central += 46 + le16(h + 28) + le16(h + 30) + le16(h + 32);
        if (local + 30 > size || le32(zip + local) != 0x04034b50)
            return fail("bad local header");
        size_t data = local + 30 + le16(zip + local + 26) + le16(zip + local + 28);
        if (data > size || packed > size - data)
            return fail("entry data past the archive's end");

        const uint8_t* out;
        if (method == 0) {
            out = zip + data;
            unpacked = packed;
        } else if (method == 8) {
            if (unpacked > buffer_size) {
                free(buffer);
                buffer_size = unpacked;
                buffer = malloc(buffer_size);
                if (buffer == NULL)
                    return fail("no memory");
            }
            if (libdeflate_deflate_decompress(decoder, zip + data, packed, buffer, unpacked, NULL) !=
                LIBDEFLATE_SUCCESS)
                return fail("invalid deflate data");
            out = buffer;
        } else {
            return fail("method neither stored nor deflated");
        }
        if (libdeflate_crc32(0, out, unpacked) != crc)
            return fail("CRC-32 mismatch");
        if (write_all(out, unpacked) != 0)
            return fail("write error");
    }
    libdeflate_free_decompressor(decoder);
    free(buffer);
    return 0;
}
