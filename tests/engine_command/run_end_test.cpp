// How a run ends when it cannot do all it was asked: an interruption by a
// signal, standard output that takes nothing, "-d" without its directory.
// None of them may end with the status of a complete run.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/io.h"
#include "engine/result_codes.h"
#include "tests/support/engine_capture.h"
#include "tests/support/installer_scratch.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
TEST(RunEnd, ASignalEndsWithTheShellsStatus)
{
    for (int signal_number : {SIGINT, SIGTERM})
        EXPECT_EXIT(signal_handler(signal_number), ::testing::ExitedWithCode(128 + signal_number), "")
            << signal_number;
}
#endif

class RunEndInDirectory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.entered()); }

    EnteredScratchDirectory scratch_;
};

#ifdef __linux__
// /dev/full takes nothing: every write to it fails as on a full disk.
TEST_F(RunEndInDirectory, StandardOutputThatTakesNothingIsADiskFull)
{
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> contents;  // of the entries a.txt, b.txt, ...
        const char* message;
    };
    const Case cases[] = {
        {"piped data", {"-p", "t.zip"}, {"some data", "more"}, "a.txt:  write error (disk full?)"},
        {"data with progress lines", {"-c", "t.zip"}, {"some data"}, "write error (disk full?)"},
        // Only the progress lines go to the stream, and only its last flush fails.
        {"empty entries", {"-c", "t.zip"}, {"", ""}, "error:  cannot write to standard output"},
    };
    const std::string answer_no = "n\n";
    for (const Case& c : cases) {
        ZipArchive zip;
        char name[] = "a.txt";
        for (const std::string& content : c.contents) {
            zip.add(name, content);
            ++name[0];
        }
        ASSERT_TRUE(zip.write_file("t.zip"));
        CapturedRun run = run_engine_captured(c.args, &answer_no, "/dev/full");
        EXPECT_EQ(run.result, RC_DISK) << c.label << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.label << "\n" << run.err;
    }
}
#endif

// Extracting into the current directory instead would put the files where
// nobody asked for them.
TEST_F(RunEndInDirectory, DirectoryOptionWithoutADirectoryExtractsNothing)
{
    ZipArchive zip;
    zip.add("a.txt", "A");
    zip.add("b.txt", "B");
    ASSERT_TRUE(zip.write_file("t.zip"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-qq", "t.zip", "-d"}, {"-qq", "t.zip", "a.txt", "-d"}}) {
        CapturedRun run = run_engine_captured(args);
        EXPECT_EQ(run.result, RC_PARAM) << args.size();
        EXPECT_NE(run.err.find("must specify directory to which to extract with -d option"), std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists("a.txt"));
        EXPECT_FALSE(fs::exists("b.txt"));
    }
}

}  // namespace
