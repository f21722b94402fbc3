#include "tools/qelpack/product_tree.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Adds what lies in dir (whose archive name is prefix) to the tree, depth
// first; links are examined, never followed.
void scan_directory(const fs::path& dir, const std::string& prefix, ProductTree& tree)
{
    std::error_code error;
    fs::directory_iterator entry(dir, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = prefix + entry->path().filename().string();
        FileIdentity identity;
        if (!inspect_path(entry->path().string(), identity) || identity.kind == FileKind::missing) {
            tree.unlistable.push_back(name);
        } else if (identity.kind == FileKind::directory) {
            tree.directories.push_back(name + "/");
            scan_directory(entry->path(), name + "/", tree);
        } else if (identity.kind == FileKind::regular) {
            ProductFile file;
            file.name = name;
            file.path = entry->path().string();
            file.size = identity.size;
            file.mtime = identity.mtime;
            file.read_only = identity.read_only;
            file.identity = identity;
            tree.files.push_back(file);
        } else {
            tree.not_plain.push_back(name);
        }
    }
    if (error)
        tree.unlistable.push_back(prefix.empty() ? "./" : prefix);
}

bool is_directory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

bool scan_product(const std::string& root, ProductTree& tree)
{
    tree = ProductTree{};
    tree.root = root;
    if (!is_directory(root))
        return false;
    scan_directory(root, "", tree);
    std::sort(tree.files.begin(), tree.files.end(),
              [](const ProductFile& a, const ProductFile& b) { return a.name < b.name; });
    std::sort(tree.directories.begin(), tree.directories.end());
    std::sort(tree.not_plain.begin(), tree.not_plain.end());
    std::sort(tree.unlistable.begin(), tree.unlistable.end());
    return true;
}

bool scan_dist(const std::string& root, DistFolder& dist)
{
    dist = DistFolder{};
    dist.root = root;
    if (!is_directory(root))
        return false;
    std::error_code error;
    fs::directory_iterator entry(root, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        DistEntry found;
        found.name = entry->path().filename().string();
        inspect_path(entry->path().string(), found.identity);
        if (found.identity.kind == FileKind::directory)
            found.name += "/";
        dist.entries.push_back(found);
    }
    std::sort(dist.entries.begin(), dist.entries.end(),
              [](const DistEntry& a, const DistEntry& b) { return a.name < b.name; });
    return !error;
}

ReadResult checksum_file(const std::string& path, const FileIdentity& identity, uint32_t& crc)
{
    static unsigned char buffer[1 << 16];
    InputFile in;
    switch (open_checked(path, identity, in)) {
    case OpenResult::opened: break;
    case OpenResult::not_a_file: return ReadResult::not_a_file;
    case OpenResult::unreadable: return ReadResult::unreadable;
    case OpenResult::changed: return ReadResult::changed;
    }
    uLong sum = crc32(0L, Z_NULL, 0);
    uint64_t left = identity.size;
    while (left > 0) {
        long got = read_some(in, buffer, left < sizeof buffer ? static_cast<size_t>(left) : sizeof buffer);
        if (got < 0)
            return ReadResult::unreadable;
        if (got == 0)
            return ReadResult::changed;
        sum = crc32(sum, buffer, static_cast<uInt>(got));
        left -= static_cast<uint64_t>(got);
    }
    if (read_some(in, buffer, 1) != 0)  // grown since the check
        return ReadResult::changed;
    crc = static_cast<uint32_t>(sum);
    return ReadResult::read;
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const DistEntry* find_in_dist(const DistFolder& dist, const std::string& name, const DistEntry** twin)
{
    const DistEntry* first = nullptr;
    if (twin != nullptr)
        *twin = nullptr;
    for (const DistEntry& present : dist.entries) {
        std::string bare = present.name.back() == '/' ? present.name.substr(0, present.name.size() - 1) : present.name;
        if (!equal_ignoring_case(bare, name))
            continue;
        if (first == nullptr)
            first = &present;
        else if (twin != nullptr && *twin == nullptr)
            *twin = &present;
    }
    return first;
}
