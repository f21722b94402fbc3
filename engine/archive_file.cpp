// Opening and closing the archive, and its reads through held blocks. What a
// read returns is what the same call on the file would: served from a held
// block when one has the bytes, else from the aligned block loaded around
// them, and when loading that block fails, by the one call on the file that
// was asked for, so that a damaged region fails exactly where it did before.
#include "engine/archive_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>

#include "engine/archive.h"
#include "engine/io.h"
#include "engine/options.h"

#ifdef _WIN32
#include <io.h>
#define low_open(name) _open(name, _O_RDONLY | _O_BINARY)
#define low_read(fd, dest, n) _read(fd, dest, static_cast<unsigned>(n))
#define low_seek _lseek
#define low_close _close
#else
#include <unistd.h>
#define low_open(name) ::open(name, O_RDONLY)
#define low_read(fd, dest, n) ::read(fd, dest, static_cast<size_t>(n))
#define low_seek ::lseek
#define low_close ::close
#endif

namespace {

struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

// One aligned block of the archive held in memory.
struct HeldBlock {
    std::unique_ptr<uint8_t, FreeBytes> bytes;  // ARCHIVE_BLOCK bytes, or none
    int32_t start = 0;                          // file offset of bytes[0]
    int32_t count = 0;                          // bytes loaded from start
    bool loaded = false;                        // start and count describe a block read
    bool last = false;                          // the file ends with the loaded bytes
};

// The buffered reads of the archive that open_archive opened. Two blocks are
// held: the central directory's and an entry's data, between which
// extraction goes back and forth. Without buffers (none could be had, or
// the file cannot be positioned) every read goes to the file.
struct ArchiveBlocks {
    int fd = -1;                 // archive_fd while it is the one opened here
    HeldBlock held[2];
    int recent = 0;              // the block used last; a new one replaces the other
    int32_t position = 0;        // where the next read begins
    int32_t descriptor_at = 0;   // the descriptor's own position, -1 unknown
};
ArchiveBlocks blocks;

bool buffered()
{
    return blocks.held[0].bytes != nullptr && archive_fd >= 0 && blocks.fd == archive_fd;
}

// Positions the descriptor at offset unless it is there already.
bool place_descriptor(int32_t offset)
{
    if (blocks.descriptor_at != offset) {
        blocks.descriptor_at = static_cast<int32_t>(low_seek(blocks.fd, offset, SEEK_SET));
        if (blocks.descriptor_at != offset)
            return false;
    }
    return true;
}

// Loads the aligned block around position into block: true when it was
// read without error (to its end or to the file's).
bool load_block(HeldBlock& block, int32_t position)
{
    int32_t start = position - position % ARCHIVE_BLOCK;
    block.loaded = false;
    if (!place_descriptor(start))
        return false;
    int32_t total = 0;
    bool last = false;
    while (total < ARCHIVE_BLOCK && !last) {
        auto got = low_read(blocks.fd, block.bytes.get() + total, ARCHIVE_BLOCK - total);
        if (got < 0) {
            blocks.descriptor_at = -1;
            return false;
        }
        total += static_cast<int32_t>(got);
        // At the archive's known end no second call is needed to learn that
        // nothing follows.
        last = got == 0 || start + total >= archive_length;
    }
    blocks.descriptor_at = start + total;
    block.start = start;
    block.count = total;
    block.last = last;
    block.loaded = true;
    return true;
}

bool holds(const HeldBlock& block, int32_t position)
{
    return block.loaded && position >= block.start && position < block.start + block.count;
}

// Past the end of the file, as the last block loaded shows without another
// read: a position beyond its bytes but within its span.
bool past_end(const HeldBlock& block, int32_t position)
{
    return block.loaded && block.last && position >= block.start + block.count &&
           position < block.start + ARCHIVE_BLOCK;
}

// The request as one call on the file, at the position the reads reached.
int32_t read_directly(uint8_t* dest, int32_t n)
{
    if (!place_descriptor(blocks.position))
        return -1;
    auto got = static_cast<int32_t>(low_read(blocks.fd, dest, n));
    blocks.descriptor_at = got >= 0 ? blocks.position + got : -1;
    if (got > 0)
        blocks.position += got;
    return got;
}

// The block that holds position, loaded when neither does; null at the end
// of the file, and with *failed set when the block could not be read.
const HeldBlock* block_at(int32_t position, bool* failed)
{
    for (int i : {blocks.recent, 1 - blocks.recent}) {
        if (holds(blocks.held[i], position)) {
            blocks.recent = i;
            return &blocks.held[i];
        }
        if (past_end(blocks.held[i], position))
            return nullptr;
    }
    int other = 1 - blocks.recent;
    HeldBlock& block = blocks.held[other].bytes != nullptr ? blocks.held[other] : blocks.held[blocks.recent];
    if (!load_block(block, position)) {
        *failed = true;
        return nullptr;
    }
    blocks.recent = static_cast<int>(&block - blocks.held);
    return holds(block, position) ? &block : nullptr;
}

}  // namespace

int open_archive()
{
    archive_fd = low_open(archive_name);
    if (archive_fd < 0) {
        std::fprintf(stderr, "error:  can't open zipfile [ %s ]\n", archive_name);
        return 1;
    }
    blocks.fd = archive_fd;
    blocks.recent = 0;
    blocks.position = blocks.descriptor_at = 0;
    if (low_seek(archive_fd, 0, SEEK_CUR) == 0) {
        for (HeldBlock& block : blocks.held) {
            block.loaded = false;
            block.bytes.reset(static_cast<uint8_t*>(std::malloc(ARCHIVE_BLOCK)));
        }
    }
    return 0;
}

void close_archive()
{
    for (HeldBlock& block : blocks.held)
        block.bytes.reset();
    blocks.fd = -1;
    if (archive_fd >= 0)
        low_close(archive_fd);
    archive_fd = -1;
}

int32_t archive_read(uint8_t* dest, int32_t n)
{
    if (!buffered())
        return static_cast<int32_t>(low_read(archive_fd, dest, n));
    int32_t done = 0;
    while (done < n) {
        int32_t at = blocks.position + done;
        bool failed = false;
        const HeldBlock* block = block_at(at, &failed);
        if (failed)
            return read_directly(dest, n);
        if (block == nullptr)
            break;  // the file ends before at
        int32_t available = block->start + block->count - at;
        int32_t chunk = n - done < available ? n - done : available;
        std::memcpy(dest + done, block->bytes.get() + (at - block->start), static_cast<size_t>(chunk));
        done += chunk;
    }
    blocks.position += done;
    return done;
}

int32_t archive_seek(int32_t offset)
{
    if (!buffered())
        return static_cast<int32_t>(low_seek(archive_fd, offset, SEEK_SET));
    if (offset < 0)
        return -1;
    blocks.position = offset;
    return offset;
}

int32_t archive_tell()
{
    if (!buffered())
        return static_cast<int32_t>(low_seek(archive_fd, 0, SEEK_CUR));
    return blocks.position;
}
