// qelpack under careless or hostile input: special files in DIST_DIR, files
// swapped between the checks and the writing, links planted in the output,
// two runs at once, a run cut short, output inside the product, long and odd
// output paths. Each case runs after a good run, in a child process that a
// hang cannot stop for long, and a run that fails must leave the earlier
// output byte for byte as it was, with no temporary beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tests/qelpack/scene.h"
#include "tools/qelpack/archive_writer.h"

namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;  // relative path -> bytes ("<dir>", "<link>")

Snapshot snapshot(const std::string& root)
{
    Snapshot taken;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::string relative = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            taken[relative] = "<link>";
        else if (it->is_directory())
            taken[relative] = "<dir>";
        else
            taken[relative] = read_bytes(it->path().string());
    }
    return taken;
}

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs qelpack's checks, then between (when given), then the writing, in a
// child that is stopped after a while: a hang shows as status -2.
Outcome run_in_child(Scene& scene, void (*between)(Scene&))
{
    std::string errors = scene.scratch.file("child-errors.txt");
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 2);
        alarm(20);
        PackPlan plan;
        std::vector<Finding> findings;
        int status = PACK_USAGE;
        if (make_plan(scene.options, plan)) {
            status = check_run(plan, findings);
            if (status == PACK_OK) {
                if (between != nullptr)
                    between(scene);
                FolderLock lock;
                status = write_run(plan, findings, lock);
            }
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -2;
    outcome.errors = read_bytes(errors);
    return outcome;
}

void fifo_readme(Scene& s)
{
    s.remove("dist/README.DOC");
    ASSERT_EQ(mkfifo(s.scratch.file("dist/README.DOC").c_str(), 0644), 0);
}
void readme_links_to_zero(Scene& s)
{
    s.remove("dist/README.DOC");
    fs::create_symlink("/dev/zero", s.scratch.file("dist/README.DOC"));
}
void setup_is_no_program(Scene& s) { s.scratch.write("setup.exe", "MZ but nothing after it"); }
void setup_is_console_program(Scene& s)
{
    std::string bytes = windows_program("console");
    bytes[0x40 + 24 + 68] = 3;
    s.scratch.write("setup.exe", bytes);
}
void readme_twice(Scene& s) { s.scratch.write("dist/readme.doc", "a second README"); }

// The file QEL.EXE of the tree, replaced after the checks.
void swap_for_fifo(Scene& s)
{
    s.remove("product/QEL.EXE");
    mkfifo(s.product("QEL.EXE").c_str(), 0644);
}
void swap_for_zero(Scene& s)
{
    s.remove("product/QEL.EXE");
    fs::create_symlink("/dev/zero", s.product("QEL.EXE"));
}
void swap_for_outside_file(Scene& s)
{
    std::string same_size(read_bytes(s.product("QEL.EXE")).size(), 'S');
    s.scratch.write("secret.txt", same_size);
    s.remove("product/QEL.EXE");
    fs::create_symlink(s.scratch.file("secret.txt"), s.product("QEL.EXE"));
}
void swap_dist_file(Scene& s)
{
    std::string same_size(read_bytes(s.scratch.file("dist/ISDN.DOC")).size(), 'S');
    s.scratch.write("other.doc", same_size);
    fs::rename(s.scratch.file("other.doc"), s.scratch.file("dist/ISDN.DOC"));
}
void german_folder_in_the_way(Scene& s)
{
    s.scratch.write("out/de", "a file where the German folder goes");
    s.options.language = "all";
}
void readme_is_a_socket_after_the_checks(Scene& s) { swap_for_fifo(s); }

// Links at the names an earlier qelpack used for its temporaries.
void plant_links(Scene& s)
{
    s.scratch.write("precious.txt", "must stay");
    for (const char* name : {"en/INSTALL.FIL.qelpack-new", "en/setup.exe.qelpack-new", "en/qelpack-report.txt.qelpack-new"})
        fs::create_symlink(s.scratch.file("precious.txt"), s.out(name));
}
void out_through_link_into_product(Scene& s)
{
    fs::create_symlink(s.scratch.file("product"), s.scratch.file("product-link"));
    s.options.out_dir = s.scratch.file("product-link/SCRIPT");
}
void product_is_language_folder(Scene& s)
{
    s.options.product_dir = s.out("en");
}
void empty_out_dir(Scene& s) { s.options.out_dir = ""; }
void long_and_backslashed_out(Scene& s)
{
    std::string folder = "out/" + std::string(120, 'L') + "/" + std::string(120, 'M') + "/a\\b";
    s.scratch.make_directory(folder);
    s.options.out_dir = s.scratch.file(folder);
}
void control_characters_in_a_name(Scene& s) { s.add("SCRIPT/\x1b]0;title\x07.QRX"); }

struct TrustCase {
    const char* what;
    void (*prepare)(Scene& scene);   // before the run
    void (*between)(Scene& scene);   // after the checks, before the writing
    int status;
    const char* message;             // a piece of standard error ("" none expected)
};

const TrustCase trust_cases[] = {
    {"a FIFO in DIST_DIR", fifo_readme, nullptr, PACK_REFUSED, "error [not-a-file]: "},
    {"a link to a device in DIST_DIR", readme_links_to_zero, nullptr, PACK_REFUSED, "error [not-a-file]: "},
    {"setup.exe without a PE header", setup_is_no_program, nullptr, PACK_REFUSED, "error [setup-program]: "},
    {"setup.exe a console program", setup_is_console_program, nullptr, PACK_REFUSED, "subsystem 3"},
    {"letter-case twins in DIST_DIR", readme_twice, nullptr, PACK_REFUSED, "error [same-name]: "},
    {"a product file swapped for a FIFO", nullptr, swap_for_fifo, PACK_FAILED, "error [not-a-file]: QEL.EXE"},
    {"a product file swapped for a device link", nullptr, swap_for_zero, PACK_FAILED, "error [not-a-file]: QEL.EXE"},
    {"a product file swapped for a link outside", nullptr, swap_for_outside_file, PACK_FAILED, "QEL.EXE"},
    {"a DIST_DIR file swapped", nullptr, swap_dist_file, PACK_FAILED, "error [changed]: "},
    {"a failing run after a good one", german_folder_in_the_way, nullptr, PACK_FAILED, "out/de"},
    {"a failing run in the middle", nullptr, readme_is_a_socket_after_the_checks, PACK_FAILED, "QEL.EXE"},
    {"links planted at old temporary names", plant_links, nullptr, PACK_OK, ""},
    {"OUT_DIR inside the product through a link", out_through_link_into_product, nullptr, PACK_REFUSED,
     "error [output-in-product]"},
    {"PRODUCT_DIR the language folder", product_is_language_folder, nullptr, PACK_REFUSED, "error [output-in-product]"},
    {"OUT_DIR empty", empty_out_dir, nullptr, PACK_USAGE, "OUT_DIR is empty"},
    {"a long OUT_DIR with a backslash", long_and_backslashed_out, nullptr, PACK_OK, ""},
    {"control characters in a name", control_characters_in_a_name, nullptr, PACK_REFUSED, "SCRIPT/\\x1B]0;title\\x07.QRX"},
};

bool has_temporaries(const Snapshot& taken)
{
    for (const auto& [path, bytes] : taken) {
        if (path.find(TEMPORARY_PREFIX) != std::string::npos || path.find("qelpack-new") != std::string::npos ||
            path.find("qelpack-engine") != std::string::npos)
            return true;
    }
    return false;
}

TEST(QelpackTrust, EachHostileCaseIsRefusedOrDoneSafely)
{
    for (const TrustCase& c : trust_cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
        if (c.prepare != nullptr)
            c.prepare(scene);
        Snapshot earlier = snapshot(scene.scratch.file("out"));
        Outcome outcome = run_in_child(scene, c.between);
        EXPECT_EQ(outcome.status, c.status) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.errors.find('\x1b'), std::string::npos) << "a control character reached the terminal";
        Snapshot after = snapshot(scene.scratch.file("out"));
        EXPECT_FALSE(has_temporaries(after));
        if (c.status != PACK_OK)
            EXPECT_TRUE(after == earlier) << "the earlier output changed";
        if (c.status == PACK_OK)
            EXPECT_EQ(outcome.errors.find("engine"), std::string::npos) << "the engine's messages stay off a good run's error stream";
        if (exists(scene.scratch.file("precious.txt")))
            EXPECT_EQ(read_bytes(scene.scratch.file("precious.txt")), "must stay");
    }
}

// A second run into the same OUT_DIR is refused while the first holds it.
TEST(QelpackTrust, ASecondRunIsRefusedNamingTheLock)
{
    Scene scene;
    ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
    Snapshot earlier = snapshot(scene.scratch.file("out"));
    FolderLock held;
    ASSERT_EQ(lock_folder(scene.scratch.file("out"), held), LockResult::locked);
    Outcome outcome = run_in_child(scene, nullptr);
    EXPECT_EQ(outcome.status, PACK_REFUSED);
    EXPECT_NE(outcome.errors.find("another qelpack run holds the lock"), std::string::npos) << outcome.errors;
    EXPECT_TRUE(snapshot(scene.scratch.file("out")) == earlier);
}

// A run ended by each signal while it writes leaves the earlier folder and
// nothing temporary.
TEST(QelpackTrust, AnInterruptedRunLeavesTheEarlierFolder)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(signal_number);
        Scene scene;
        ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
        Snapshot earlier = snapshot(scene.scratch.file("out"));
        std::string text;
        for (int i = 0; text.size() < (24u << 20); ++i)
            text += "line " + std::to_string(i * 7919LL % 100003) + " of a long and slowly deflated file\n";
        scene.scratch.write("product/BIG.DAT", text);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            alarm(60);
            _exit(run_qelpack(scene.options));
        }
        bool seen = false;
        for (int wait = 0; wait < 20000 && !seen; ++wait) {
            for (const auto& [path, bytes] : snapshot(scene.scratch.file("out")))
                seen = seen || path.find("INSTALL.FIL") != std::string::npos && path.find(TEMPORARY_PREFIX) == 0;
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(seen) << "the run was seen writing its temporary archive";
        kill(child, signal_number);
        int wait_status = 0;
        waitpid(child, &wait_status, 0);
        EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number);
        Snapshot after = snapshot(scene.scratch.file("out"));
        EXPECT_FALSE(has_temporaries(after));
        EXPECT_TRUE(after == earlier);
    }
}

// Items of the report and of the DOS time that a build log depends on.
TEST(QelpackTrust, TimesBeyondLocalTimeAreClampedAndTheZoneIsNamed)
{
    DosStamp stamp = dos_stamp(INT64_C(1) << 60);
    EXPECT_FALSE(stamp.in_range);
    EXPECT_EQ(stamp.date, (127 << 9) | (12 << 5) | 31) << "2107-12-31";
    EXPECT_EQ(dos_stamp(-(INT64_C(1) << 60)).date, (1 << 5) | 1) << "1980-01-01";
    Scene scene;
    ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
    std::string report = read_bytes(scene.out(std::string("en/") + REPORT_NAME));
    EXPECT_NE(report.find("DOS times  local time of TZ="), std::string::npos) << report;
}

}  // namespace
