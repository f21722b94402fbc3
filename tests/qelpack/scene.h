// A product tree that passes every check, the folder beside setup.exe with
// every file setup.exe uses, a setup.exe, and qelpack's options for them;
// each test adds or takes away what it is about.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/installer_scratch.h"
#include "tests/support/zip_writer.h"
#include "tools/qelpack/distribution.h"

inline const std::vector<std::string> base_product = {
    "QEL.EXE", "LOG/dummy.tmp", "OPTIONS/STANDARD.QPA", "SCRIPT/QELEVENT.QRX", "UPLOAD/dummy.tmp", "DOWNLOAD/dummy.tmp",
};

struct Scene {
    ScratchDirectory scratch;
    PackOptions options;

    Scene()
    {
        for (const std::string& name : base_product)
            add(name);
        for (const DistFile& file : dist_files)
            scratch.write(std::string("dist/") + file.name, std::string("beside setup: ") + file.name + "\r\n");
        scratch.write("setup.exe", "MZ not really a program");
        options.product_dir = scratch.file("product");
        options.dist_dir = scratch.file("dist");
        options.out_dir = scratch.file("out");
        options.setup_exe = scratch.file("setup.exe");
    }

    // A file of the product tree; its contents name it (dummy.tmp stays empty).
    void add(const std::string& name)
    {
        bool placeholder = name.size() >= 9 && name.compare(name.size() - 9, 9, "dummy.tmp") == 0;
        scratch.write("product/" + name, placeholder ? "" : "contents of " + name + "\n");
    }
    void remove(const std::string& relative)
    {
        std::error_code error;
        std::filesystem::remove_all(scratch.file(relative), error);
    }

    std::vector<Finding> findings()
    {
        PackPlan plan;
        EXPECT_TRUE(make_plan(options, plan));
        return check_plan(plan);
    }
    std::string out(const std::string& relative) const { return scratch.file("out/" + relative); }
    std::string product(const std::string& relative) const { return scratch.file("product/" + relative); }
};

inline void set_mtime(const std::string& path, int64_t seconds)
{
    using namespace std::chrono;
    std::error_code error;
    auto system = system_clock::time_point(duration_cast<system_clock::duration>(std::chrono::seconds(seconds)));
    std::filesystem::last_write_time(path, file_clock::from_sys(system), error);
    ASSERT_FALSE(error) << path << ": " << error.message();
}

inline bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}
