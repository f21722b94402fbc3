// What qelpack reads before it writes anything: the product tree that becomes
// the archive, and the folder of files that lie beside setup.exe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One file of the product tree, which becomes one archive entry.
struct ProductFile {
    std::string name;  // archive name: relative to the tree, '/' between components
    std::string path;  // where it lies on disk
    uint64_t size = 0;
    int64_t mtime = 0;  // seconds since 1970, UTC
    bool read_only = false;
    uint32_t crc = 0;  // CRC-32 of the contents, once read_contents has run
};

struct ProductTree {
    std::string root;
    std::vector<ProductFile> files;        // in archive order: by name, byte by byte
    std::vector<std::string> directories;  // every directory below the root, name ending in '/'
    std::vector<std::string> not_plain;    // names of links, devices and the like
    std::vector<std::string> unlistable;   // directories whose contents could not be read
};

// Regular files at the top of the folder beside setup.exe (sub-folders are
// listed with a closing '/'), sorted.
struct DistFolder {
    std::string root;
    std::vector<std::string> names;
};

// False when root is not a directory that can be read.
bool scan_product(const std::string& root, ProductTree& tree);
bool scan_dist(const std::string& root, DistFolder& dist);

// Fills in the CRC-32 of every file and checks its size again; false, with a
// message naming the file on standard error, when one cannot be read whole.
bool read_contents(ProductTree& tree);

// The name of dist that equals name without regard to letter case (setup.exe
// finds its files on Windows, which ignores case), or null.
const std::string* find_in_dist(const DistFolder& dist, const std::string& name);

// The whole contents of a file; false when it cannot be read to its end.
bool read_whole_file(const std::string& path, std::string& bytes);

bool equal_ignoring_case(const std::string& a, const std::string& b);
