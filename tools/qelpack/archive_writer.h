// Writes the product tree as the archive setup.exe reads: one deflated entry
// per file (empty files stored) in the tree's order, DOS times and
// attributes, no extra fields, so that the same tree gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qelpack/product_tree.h"

struct ArchiveTotals {
    int entries = 0;
    uint64_t size = 0;           // of the files
    uint64_t compressed = 0;     // of their data in the archive
    uint64_t archive_bytes = 0;  // of the archive
};

// Writes files into a new file at path, which must not exist; false, with a
// message on standard error, when anything fails. Each file is opened again
// through the checks of the open file and must still have the size and
// CRC-32 recorded in its record.
bool write_archive(const std::string& path, const std::vector<ProductFile>& files, ArchiveTotals& totals);

struct DosStamp {
    uint16_t date;
    uint16_t time;
    bool in_range;  // false: the time lies outside 1980-2107 and was clamped to the nearer end
};

// The DOS date and time of a file time, in local time: the engine gives an
// extracted file its DOS time read as local time. Odd seconds round down.
DosStamp dos_stamp(int64_t mtime);
