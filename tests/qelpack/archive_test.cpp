// The archives qelpack writes: the same bytes from the same tree, the tree's
// bytes, times and read-only flag when the engine extracts them, and a
// verification that refuses an archive that differs from the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/qelpack/scene.h"
#include "tests/support/engine_capture.h"
#include "tools/qelpack/archive_writer.h"
#include "tools/qelpack/verify.h"

namespace {

namespace fs = std::filesystem;

// Data deflate cannot shrink, across several reads of the writer.
std::string noise(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string text_lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i % 97) + " of a script that repeats itself\r\n";
    return text;
}

struct TreeFile {
    std::string name;
    std::string bytes;
};

std::vector<TreeFile> sample_tree()
{
    return {
        {"QEL.EXE", noise(200000)},
        {"PHONEBK", ""},
        {"OPTIONS/STANDARD.QPA", "QPA3.07\nDownloadPath=\"DOWNLOAD\"\n"},
        {"SCRIPT/RXSAMPLE/MISC/LOOP.QRX", text_lines(5000)},
        {"SCRIPT/SAMPLES/RX[1].QRX", "bracket\n"},
        {"LOG/dummy.tmp", ""},
    };
}

// Makes the files in the given order; each gets a time of its own (odd
// seconds included: DOS times keep even ones).
void make_tree(Scene& scene, bool reversed)
{
    std::vector<TreeFile> files = sample_tree();
    if (reversed)
        std::reverse(files.begin(), files.end());
    for (const TreeFile& file : files)
        scene.scratch.write("product/" + file.name, file.bytes);
    int64_t stamp = 1500000001;  // July 2017, far from a change of summer time
    for (const std::string& name : base_product)
        set_mtime(scene.product(name), stamp);
    for (const TreeFile& file : sample_tree())
        set_mtime(scene.product(file.name), stamp += 3);
}

// Every file of the scene's tree once, sorted.
std::vector<std::string> tree_names()
{
    std::vector<std::string> names = base_product;
    for (const TreeFile& file : sample_tree())
        names.push_back(file.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TEST(QelpackArchive, TheSameTreeGivesTheSameBytes)
{
    Scene first;
    make_tree(first, false);
    ASSERT_EQ(run_qelpack(first.options), PACK_OK);
    std::string archive = read_bytes(first.out("en/INSTALL.FIL"));
    ASSERT_FALSE(archive.empty());
    size_t previous = 0;
    for (const std::string& name : tree_names()) {  // the local headers in the names' byte order
        size_t at = archive.find(name);
        EXPECT_TRUE(at != std::string::npos && at >= previous) << name << " out of order";
        previous = at;
    }

    first.options.out_dir = first.scratch.file("again");
    ASSERT_EQ(run_qelpack(first.options), PACK_OK);
    EXPECT_EQ(read_bytes(first.scratch.file("again/en/INSTALL.FIL")), archive) << "a second run";

    Scene second;  // the same files made in the opposite order
    make_tree(second, true);
    second.options.language = "all";
    ASSERT_EQ(run_qelpack(second.options), PACK_OK);
    EXPECT_EQ(read_bytes(second.out("en/INSTALL.FIL")), archive) << "another tree of the same files";
    EXPECT_EQ(read_bytes(second.out("de/INSTALLD.FIL")), archive);
    EXPECT_EQ(read_bytes(second.out("fr/INSTALLF.FIL")), archive);
}

bool writable(const std::string& path)
{
    std::error_code error;
    return (fs::status(path, error).permissions() & fs::perms::owner_write) != fs::perms::none;
}

void set_read_only(const std::string& path, bool read_only)
{
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    read_only ? fs::perm_options::remove : fs::perm_options::add, error);
}

int64_t mtime_of(const std::string& path)
{
    using namespace std::chrono;
    std::error_code error;
    auto time = file_clock::to_sys(fs::last_write_time(path, error));
    return duration_cast<seconds>(time.time_since_epoch()).count();
}

TEST(QelpackArchive, TheEngineExtractsTheTreeWithItsTimesAndReadOnlyFlag)
{
    Scene scene;
    make_tree(scene, false);
    set_read_only(scene.product("OPTIONS/STANDARD.QPA"), true);
    int result = run_qelpack(scene.options);
    set_read_only(scene.product("OPTIONS/STANDARD.QPA"), false);
    ASSERT_EQ(result, PACK_OK);

    std::string target = scene.scratch.file("extracted");
    CapturedRun run = run_engine_captured({"-o", scene.out("en/INSTALL.FIL"), "-d", target});
    ASSERT_EQ(run.result, 0) << run.err;
    for (const std::string& name : tree_names()) {
        SCOPED_TRACE(name);
        std::string extracted = scene.scratch.file("extracted/" + name);
        EXPECT_EQ(read_bytes(extracted), read_bytes(scene.product(name)));
        int64_t stamp = mtime_of(scene.product(name));
        EXPECT_EQ(mtime_of(extracted), stamp - stamp % 2);
        EXPECT_EQ(writable(extracted), name != "OPTIONS/STANDARD.QPA");
    }
    set_read_only(scene.scratch.file("extracted/OPTIONS/STANDARD.QPA"), false);
}

// A tree read as qelpack reads it, and its archive written where verify may
// be pointed at it.
struct WrittenTree {
    Scene scene;
    PackPlan plan;
    std::string archive;

    WrittenTree()
    {
        make_tree(scene, false);
        EXPECT_TRUE(make_plan(scene.options, plan));
        std::vector<Finding> findings;
        check_contents(plan, findings);
        EXPECT_TRUE(findings.empty());
        archive = scene.scratch.file("written.zip");
        ArchiveTotals totals;
        EXPECT_TRUE(write_archive(archive, plan.tree.files, totals));
        EXPECT_EQ(totals.entries, static_cast<int>(plan.tree.files.size()));
    }
    bool verify(const std::string& path, const std::vector<ProductFile>& files)
    {
        fs::path where(path);
        return verify_archive(where.parent_path().string(), where.filename().string(), files);
    }
};

size_t local_header_of(const std::string& bytes, const std::string& name) { return bytes.find(name) - 30; }
size_t central_header_of(const std::string& bytes, const std::string& name)
{
    return bytes.find(name, bytes.find(name) + 1) - 46;
}

void put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct Damage {
    const char* what;
    void (*to_archive)(std::string& bytes);
    void (*to_tree)(std::vector<ProductFile>& files);
};

ProductFile& file_named(std::vector<ProductFile>& files, const char* name)
{
    return *std::find_if(files.begin(), files.end(), [&](const ProductFile& f) { return f.name == name; });
}

const Damage damages[] = {
    {"a byte of deflated data", [](std::string& b) { b[local_header_of(b, "QEL.EXE") + 30 + 7 + 100] ^= 0x10; },
     nullptr},
    {"the CRC-32 in both headers",
     [](std::string& b) {
         put32(b, local_header_of(b, "QEL.EXE") + 14, 0x12345678);
         put32(b, central_header_of(b, "QEL.EXE") + 16, 0x12345678);
     },
     nullptr},
    {"a name in both headers",
     [](std::string& b) {
         size_t local = local_header_of(b, "QEL.EXE"), central = central_header_of(b, "QEL.EXE");
         b[local + 30] = 'R';
         b[central + 46] = 'R';
     },
     nullptr},
    {"the end record cut off", [](std::string& b) { b.resize(b.size() - 22); }, nullptr},
    {"a file's CRC-32 in the tree", nullptr, [](std::vector<ProductFile>& f) { file_named(f, "QEL.EXE").crc ^= 1; }},
    {"a file's size in the tree", nullptr, [](std::vector<ProductFile>& f) { file_named(f, "PHONEBK").size = 1; }},
    {"a file more in the tree", nullptr, [](std::vector<ProductFile>& f) { f.push_back(f.back()); }},
};

TEST(QelpackVerify, AnArchiveThatDiffersFromTheTreeIsRefused)
{
    WrittenTree written;
    ASSERT_TRUE(written.verify(written.archive, written.plan.tree.files));
    std::string good = read_bytes(written.archive);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string bytes = good;
        std::vector<ProductFile> files = written.plan.tree.files;
        if (damage.to_archive != nullptr)
            damage.to_archive(bytes);
        if (damage.to_tree != nullptr)
            damage.to_tree(files);
        std::string damaged = written.scene.scratch.file("damaged.zip");
        written.scene.scratch.write("damaged.zip", bytes);
        EXPECT_FALSE(written.verify(damaged, files));
    }
}

// The writer reads each file again and refuses one that is no longer what
// was checked.
TEST(QelpackVerify, AFileChangedAfterTheChecksIsNotArchived)
{
    WrittenTree written;
    ArchiveTotals totals;
    for (const std::string& contents : {noise(200001), noise(199999) + "!"}) {
        written.scene.scratch.write("product/QEL.EXE", contents);
        fs::remove(written.archive);
        EXPECT_FALSE(write_archive(written.archive, written.plan.tree.files, totals));
        EXPECT_TRUE(exists(written.archive)) << "the writer got as far as the file";
    }
}

TEST(QelpackDistribution, SetupAndItsFilesLieBesideTheArchiveWithTheReport)
{
    Scene scene;
    scene.scratch.write("out/en/INSTALL.FIL", "an earlier archive");
    ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
    EXPECT_EQ(read_bytes(scene.out("en/setup.exe")), scene_setup);
    for (const DistFile& file : dist_files)
        EXPECT_EQ(read_bytes(scene.out(std::string("en/") + file.name)),
                  std::string("beside setup: ") + file.name + "\r\n");
    EXPECT_NE(read_bytes(scene.out("en/INSTALL.FIL")), "an earlier archive");
    std::string report = read_bytes(scene.out(std::string("en/") + REPORT_NAME));
    EXPECT_NE(report.find("INSTALL.FIL in"), std::string::npos) << report;
    EXPECT_NE(report.find("entries    6 of at most 249"), std::string::npos) << report;
    EXPECT_NE(report.find("destination 1, LOG 1, OPTIONS 1, SCRIPT 1, UPLOAD 1, DOWNLOAD 1"), std::string::npos)
        << report;
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(scene.out("en")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), std::size(dist_files) + 3) << "archive, setup.exe, report and nothing temporary";
}

// The checks pass, but the output folder cannot be made: status 3.
TEST(QelpackDistribution, AnOutputFolderThatCannotBeMadeFails)
{
    Scene scene;
    scene.scratch.write("out", "a file where the folder should be");
    EXPECT_EQ(run_qelpack(scene.options), PACK_FAILED);
    EXPECT_EQ(read_bytes(scene.scratch.file("out")), "a file where the folder should be");
}

}  // namespace
