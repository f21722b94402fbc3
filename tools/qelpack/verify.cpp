#include "tools/qelpack/verify.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/qelpack/platform.h"
#include "tools/qelpack/rules.h"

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

namespace fs = std::filesystem;

namespace {

constexpr int ENGINE_OK = 0;
constexpr const char* CAUGHT_OUTPUT = "qelpack-engine-output";
constexpr const char* CAUGHT_ERRORS = "qelpack-engine-errors";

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

// The engine on the arguments, "qelpack" as argv[0].
int call_engine(const std::vector<std::string>& arguments)
{
    std::vector<const char*> words = {"qelpack"};
    for (const std::string& argument : arguments)
        words.push_back(argument.c_str());
    return call_engine_main(static_cast<int>(words.size()), words.data());
}

// The engine's two streams caught in files of the folder being verified,
// shown only when verification fails. (The tests' capture helper does the
// like, but a shipped program links no test code.)
struct CaughtStream {
    FILE* stream;
    const char* file_name;
    int saved = -1;
    bool earlier_error = false;
};

bool catch_stream(CaughtStream& caught)
{
    OutputFile file;
    std::fflush(caught.stream);
    caught.earlier_error = std::ferror(caught.stream) != 0;
    if (!create_exclusive(caught.file_name, file))
        return false;
    caught.saved = dup_fd(fileno(caught.stream));
    return caught.saved >= 0 && dup2_fd(file.handle, fileno(caught.stream)) >= 0;
}

void release_stream(CaughtStream& caught)
{
    std::fflush(caught.stream);
    if (caught.saved >= 0) {
        dup2_fd(caught.saved, fileno(caught.stream));
        close_fd(caught.saved);
    }
    // What went wrong in the caught file is no fault of the stream; an earlier fault stays.
    if (!caught.earlier_error)
        std::clearerr(caught.stream);
}

// Shows the first part of what the engine said, its control characters escaped.
void show_caught(const char* file_name)
{
    FILE* in = std::fopen(file_name, "rb");
    if (in == nullptr)
        return;
    static char text[1 << 14];
    size_t got = std::fread(text, 1, sizeof text, in);
    std::fclose(in);
    std::string line;
    for (size_t i = 0; i < got; ++i) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        std::fprintf(stderr, "  engine: %s\n", printable(line).c_str());
        line.clear();
    }
    if (!line.empty())
        std::fprintf(stderr, "  engine: %s\n", printable(line).c_str());
}

bool differs(const std::string& archive, const std::string& what)
{
    std::fprintf(stderr, "qelpack: error: %s: the engine's listing differs from the tree: %s\n", archive.c_str(),
                 printable(what).c_str());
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

bool verify_archive(const std::string& folder, const std::string& name, const std::vector<ProductFile>& files)
{
    std::string shown = printable((fs::path(folder) / name).string());
    // From inside the folder the engine is given the archive's bare name,
    // which no length of the folder's path or character in it can spoil.
    FolderVisit visit(folder);
    if (!visit.entered) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be entered to verify the archive\n", printable(folder).c_str());
        return false;
    }
    CaughtStream output{stdout, CAUGHT_OUTPUT};
    CaughtStream errors{stderr, CAUGHT_ERRORS};
    bool caught = catch_stream(output) && catch_stream(errors);
    int tested = -1, listed = -1;
    if (caught) {
        tested = call_engine({"-tqq", name});
        set_engine_host(&recording_host);
        listed = tested == ENGINE_OK ? call_engine({"-v", name}) : -1;
        set_engine_host(nullptr);
    }
    release_stream(errors);
    release_stream(output);
    bool verified = false;
    if (!caught)
        std::fprintf(stderr, "qelpack: error: %s: the engine's messages cannot be caught beside it\n", shown.c_str());
    else if (tested != ENGINE_OK)
        std::fprintf(stderr, "qelpack: error: %s: the engine's test of the archive fails (result %d)\n", shown.c_str(),
                     tested);
    else if (listed != ENGINE_OK)
        std::fprintf(stderr, "qelpack: error: %s: the engine's listing of the archive fails (result %d)\n",
                     shown.c_str(), listed);
    else
        verified = compare_listing(shown, files);
    if (caught && !verified) {
        show_caught(CAUGHT_ERRORS);
        show_caught(CAUGHT_OUTPUT);
    }
    std::remove(CAUGHT_OUTPUT);
    std::remove(CAUGHT_ERRORS);
    return verified;
}
