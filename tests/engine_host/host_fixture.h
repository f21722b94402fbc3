// Shared set-up of the tests of the installer as the engine's host: a fresh
// directory per test, the installer's records at their start values, and
// engine calls made with the installer's host set, as the driver makes them.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/host.h"
#include "installer/engine_host.h"
#include "installer/overwrite_questions.h"
#include "installer/settings.h"
#include "tests/support/engine_capture.h"
#include "tests/support/zip_writer.h"
#include "windowlayer/headless/headless.h"

class InstallerHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++counter);
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "qel_host_tests" / leaf;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        std::filesystem::create_directories(dir, ignored);
        dir_ = dir.generic_string();

        headless_reset();
        reset_install_settings();
        reset_entry_table();
        options_overwrite_always = 0;
        options_overwrite_never = 0;
        set_engine_host(&installer_engine_host);
    }

    void TearDown() override
    {
        set_engine_host(nullptr);
        std::error_code ignored;
        if (!HasFailure())
            std::filesystem::remove_all(dir_, ignored);
    }

    // Path of a file in the test's directory ('/' separators).
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write_archive(ZipArchive& zip, const std::string& name = "test.zip")
    {
        std::string archive = path(name);
        EXPECT_TRUE(zip.write_file(archive));
        return archive;
    }

    // The engine called with "unzip" and args, both streams caught.
    CapturedRun engine_call(const std::vector<std::string>& args) { return run_engine_captured(args); }

    // The installer's call for one entry: -qq -j <archive> <entry> -d <directory>.
    CapturedRun install_entry(const std::string& archive, const std::string& entry, const std::string& directory)
    {
        return engine_call({"-qq", "-j", archive, entry, "-d", directory});
    }

    std::string dir_;
};
