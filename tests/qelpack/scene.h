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
#include "tools/qelpack/report.h"

inline const std::vector<std::string> base_product = {
    "QEL.EXE", "LOG/dummy.tmp", "OPTIONS/STANDARD.QPA", "SCRIPT/QELEVENT.QRX", "UPLOAD/dummy.tmp", "DOWNLOAD/dummy.tmp",
};

// The head of a 32-bit Windows GUI program (MZ, PE for i386, PE32, subsystem
// 2), with tag after it to tell one from another.
inline std::string windows_program(const std::string& tag)
{
    std::string bytes(0x40 + 24 + 72, '\0');
    auto put16 = [&](size_t at, unsigned value) {
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put16(0x3C, 0x40);
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    put16(0x40 + 4, 0x14C);
    put16(0x40 + 24, 0x10B);
    put16(0x40 + 24 + 68, 2);
    return bytes + tag;
}

inline const std::string scene_setup = windows_program("setup of the scene");

struct Scene {
    ScratchDirectory scratch;
    PackOptions options;

    Scene()
    {
        for (const std::string& name : base_product)
            add(name);
        for (const DistFile& file : dist_files)
            scratch.write(std::string("dist/") + file.name, std::string("beside setup: ") + file.name + "\r\n");
        scratch.write("setup.exe", scene_setup);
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
