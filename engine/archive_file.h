// The open archive's file: opened and closed once per archive, and read
// through two held blocks of ARCHIVE_BLOCK bytes, so that the engine's
// 2048-byte window costs one system call per block rather than one per
// window, and a return to a block still held costs none.
#pragma once
#include <cstdint>

// Bytes the archive is read in, aligned to multiples of themselves; a
// multiple of INPUT_BLOCK, so that no window block spans two of them.
constexpr int32_t ARCHIVE_BLOCK = 128 * 1024;

// As read and lseek (from the start) on archive_fd: the bytes read (0 at the
// end, below 0 on a read error), the new position (below 0 on failure), the
// current position. A descriptor not opened by open_archive is read directly.
int32_t archive_read(uint8_t* dest, int32_t n);
int32_t archive_seek(int32_t offset);
int32_t archive_tell();
