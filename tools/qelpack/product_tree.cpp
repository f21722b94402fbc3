#include "tools/qelpack/product_tree.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool stat_file(const std::string& path, ProductFile& file)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    file.size = static_cast<uint64_t>(status.st_size);
    file.mtime = static_cast<int64_t>(status.st_mtime);
    file.read_only = (status.st_mode & S_IWUSR) == 0;
    return true;
}

// Adds what lies in dir (whose archive name is prefix) to the tree, depth first.
void scan_directory(const fs::path& dir, const std::string& prefix, ProductTree& tree)
{
    std::error_code error;
    fs::directory_iterator entry(dir, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = prefix + entry->path().filename().string();
        fs::file_status status = entry->symlink_status(error);
        if (error)
            break;
        if (fs::is_directory(status)) {
            tree.directories.push_back(name + "/");
            scan_directory(entry->path(), name + "/", tree);
        } else if (fs::is_regular_file(status)) {
            ProductFile file;
            file.name = name;
            file.path = entry->path().string();
            if (stat_file(file.path, file))
                tree.files.push_back(file);
            else
                tree.unlistable.push_back(name);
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
        std::string name = entry->path().filename().string();
        dist.names.push_back(entry->is_directory(error) ? name + "/" : name);
    }
    std::sort(dist.names.begin(), dist.names.end());
    return !error;
}

bool read_contents(ProductTree& tree)
{
    static unsigned char buffer[1 << 16];
    for (ProductFile& file : tree.files) {
        FILE* in = std::fopen(file.path.c_str(), "rb");
        if (in == nullptr) {
            std::fprintf(stderr, "qelpack: error: %s: cannot be read: %s\n", file.name.c_str(), std::strerror(errno));
            return false;
        }
        uLong crc = crc32(0L, Z_NULL, 0);
        uint64_t count = 0;
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            crc = crc32(crc, buffer, static_cast<uInt>(got));
            count += got;
        }
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed || count != file.size) {
            std::fprintf(stderr, "qelpack: error: %s: %s\n", file.name.c_str(),
                         failed ? "cannot be read to its end" : "changed while qelpack read the tree");
            return false;
        }
        file.crc = static_cast<uint32_t>(crc);
    }
    return true;
}

bool read_whole_file(const std::string& path, std::string& bytes)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string* find_in_dist(const DistFolder& dist, const std::string& name)
{
    for (const std::string& present : dist.names) {
        if (equal_ignoring_case(present, name))
            return &present;
    }
    return nullptr;
}
