#include "tools/qelpack/verify.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/host.h"

#ifdef _WIN32
#include <io.h>
#define dup_fd _dup
#define dup2_fd _dup2
#define close_fd _close
#else
#include <unistd.h>
#define dup_fd ::dup
#define dup2_fd ::dup2
#define close_fd ::close
#endif

namespace {

constexpr int ENGINE_OK = 0;

// What the engine hands its host while it lists.
struct HostListing {
    std::vector<std::string> names;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> crcs;
    bool totalled = false;
    uint32_t total = 0;
};

HostListing host_listing;

void listing_started(const char*, uint32_t) { host_listing = HostListing{}; }

int entry_listed(const char* name, uint32_t size, uint32_t crc32)
{
    host_listing.names.push_back(name);
    host_listing.sizes.push_back(size);
    host_listing.crcs.push_back(crc32);
    return ENGINE_OK;
}

void listing_totalled(uint32_t total)
{
    host_listing.totalled = true;
    host_listing.total = total;
}

int keep_existing(const char*, int*) { return 0; }  // a listing writes nothing

const EngineHost recording_host = {listing_started, entry_listed, listing_totalled, keep_existing};

// engine_main on writable copies of the arguments ("qelpack" as argv[0]).
int call_engine(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "qelpack");
    std::vector<std::vector<char>> texts;
    std::vector<char*> vector;
    for (const std::string& argument : arguments) {
        texts.emplace_back(argument.begin(), argument.end());
        texts.back().push_back('\0');
    }
    for (std::vector<char>& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);
    return engine_main(static_cast<int>(arguments.size()), vector.data());
}

// Lists the archive into the recording host, with the engine's standard
// output (the listing's lines, of no use to the report) caught in file.
bool list_archive(const std::string& archive, const std::string& file, int& result)
{
    std::fflush(stdout);
    int saved = dup_fd(fileno(stdout));
    FILE* target = saved < 0 ? nullptr : std::fopen(file.c_str(), "wb");
    bool caught = target != nullptr && dup2_fd(fileno(target), fileno(stdout)) >= 0;
    if (target != nullptr)
        std::fclose(target);
    if (!caught) {
        std::fprintf(stderr, "qelpack: error: %s: the engine's listing cannot be caught there\n", file.c_str());
        if (saved >= 0)
            close_fd(saved);
        std::remove(file.c_str());
        return false;
    }
    set_engine_host(&recording_host);
    result = call_engine({"-v", archive});
    set_engine_host(nullptr);
    std::fflush(stdout);
    dup2_fd(saved, fileno(stdout));
    close_fd(saved);
    std::clearerr(stdout);
    std::remove(file.c_str());
    return true;
}

bool differs(const std::string& archive, const std::string& what)
{
    std::fprintf(stderr, "qelpack: error: %s: the engine's listing differs from the tree: %s\n", archive.c_str(),
                 what.c_str());
    return false;
}

bool compare_listing(const std::string& archive, const std::vector<ProductFile>& files)
{
    if (host_listing.names.size() != files.size())
        return differs(archive, std::to_string(host_listing.names.size()) + " entries for " +
                                    std::to_string(files.size()) + " files");
    uint32_t total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const ProductFile& file = files[i];
        if (host_listing.names[i] != file.name)
            return differs(archive, "entry " + host_listing.names[i] + " where " + file.name + " belongs");
        if (host_listing.sizes[i] != file.size)
            return differs(archive, file.name + ": size " + std::to_string(host_listing.sizes[i]) + " for " +
                                        std::to_string(file.size));
        if (host_listing.crcs[i] != file.crc)
            return differs(archive, file.name + ": CRC-32 other than the file's");
        total += static_cast<uint32_t>(file.size);
    }
    if (!host_listing.totalled || host_listing.total != total)
        return differs(archive, "total size");
    return true;
}

}  // namespace

bool verify_archive(const std::string& archive, const std::vector<ProductFile>& files,
                    const std::string& scratch_file)
{
    int result = call_engine({"-tqq", archive});
    if (result != ENGINE_OK) {
        std::fprintf(stderr, "qelpack: error: %s: the engine's test of the archive fails (result %d)\n",
                     archive.c_str(), result);
        return false;
    }
    if (!list_archive(archive, scratch_file, result))
        return false;
    if (result != ENGINE_OK) {
        std::fprintf(stderr, "qelpack: error: %s: the engine's listing of the archive fails (result %d)\n",
                     archive.c_str(), result);
        return false;
    }
    return compare_listing(archive, files);
}
