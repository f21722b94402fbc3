// What qelpack reads before it writes anything: the product tree that becomes
// the archive, and the folder of files that lie beside setup.exe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qelpack/platform.h"

// One file of the product tree, which becomes one archive entry.
struct ProductFile {
    std::string name;  // archive name: relative to the tree, '/' between components
    std::string path;  // where it lies on disk
    uint64_t size = 0;
    int64_t mtime = 0;  // seconds since 1970, UTC
    bool read_only = false;
    uint32_t crc = 0;  // CRC-32 of the contents, once read
    FileIdentity identity;  // as the scan saw it: every later open must find the same file
};

struct ProductTree {
    std::string root;
    std::vector<ProductFile> files;        // in archive order: by name, byte by byte
    std::vector<std::string> directories;  // every directory below the root, name ending in '/'
    std::vector<std::string> not_plain;    // names of links, devices and the like
    std::vector<std::string> unlistable;   // what could not be examined or listed
};

// One entry at the top of the folder beside setup.exe.
struct DistEntry {
    std::string name;  // sub-folders end in '/'
    FileIdentity identity;
};

// The folder beside setup.exe, sorted by name.
struct DistFolder {
    std::string root;
    std::vector<DistEntry> entries;
};

// False when root is not a directory that can be read.
bool scan_product(const std::string& root, ProductTree& tree);
bool scan_dist(const std::string& root, DistFolder& dist);

// Reads a checked file to its checked size once; a file that is no longer
// what the scan saw gives the reason.
enum class ReadResult { read, not_a_file, unreadable, changed };
ReadResult checksum_file(const std::string& path, const FileIdentity& identity, uint32_t& crc);

// The entry of dist whose name equals name without regard to letter case
// (setup.exe finds its files on Windows, which ignores case), or null; the
// second such entry, if any, in twin.
const DistEntry* find_in_dist(const DistFolder& dist, const std::string& name, const DistEntry** twin = nullptr);

bool equal_ignoring_case(const std::string& a, const std::string& b);
