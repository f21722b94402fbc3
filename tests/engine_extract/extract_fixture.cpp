#include "tests/engine_extract/extract_fixture.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tests/support/engine_capture.h"
#include "engine/host.h"

namespace fs = std::filesystem;

EngineRun run_engine(const std::vector<std::string>& args)
{
    CapturedRun captured = run_engine_captured(args);
    return {captured.result, std::move(captured.out), std::move(captured.err)};
}

std::string sample_data(size_t size, unsigned seed)
{
    std::string s;
    s.reserve(size + 64);
    uint32_t state = seed * 2654435761u + 1;
    while (s.size() < size) {
        state = state * 1103515245u + 12345u;
        s += "record " + std::to_string((state >> 8) % 5000) + " value " + std::to_string(state % 97) + "\n";
    }
    s.resize(size);
    return s;
}

void ExtractTest::SetUp()
{
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path base = fs::temp_directory_path() / "qel_extract_tests";
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++counter);
    for (char& c : leaf)
        if (c == '/')
            c = '_';
    fs::path dir = base / leaf;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir, ignored);
    dir_ = dir.generic_string();

    set_engine_host(nullptr);  // the engine's own behaviour unless a test sets a host
}

void ExtractTest::TearDown()
{
    set_engine_host(nullptr);
    std::error_code ignored;
    if (!HasFailure())
        fs::remove_all(dir_, ignored);
}

std::string ExtractTest::write_archive(ZipArchive& zip, const std::string& name)
{
    std::string archive = path(name);
    EXPECT_TRUE(zip.write_file(archive));
    return archive;
}

EngineRun ExtractTest::install_entry(const std::string& archive, const std::string& entry,
                                     const std::string& directory)
{
    return run_engine({"-qq", "-j", archive, entry, "-d", directory});
}
