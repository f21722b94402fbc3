// Windows drops trailing dots and blanks from every path component, so an
// entry "PHONEBK." opens the user's PHONEBK. The engine's decision about an
// existing file, and the host's question, must be about that file: the host
// sees the path as Windows will open it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/platform_fixture.h"
#include "engine/host.h"
#include "tests/support/engine_capture.h"
#include "tests/support/zip_writer.h"

namespace {

std::vector<std::string> asked_about;

int keep_existing(const char* path, int*)
{
    asked_about.push_back(path);
    return 0;
}

void no_listing(const char*, uint32_t) {}
int no_entry(const char*, uint32_t, uint32_t)
{
    return RC_OK;
}
void no_total(uint32_t) {}

constexpr EngineHost recording_host = {no_listing, no_entry, no_total, keep_existing};

class TrailingDots : public ScratchDirTest {};

TEST_F(TrailingDots, HostDecidesAboutTheFileWindowsOpens)
{
    struct Case {
        const char* entry;     // as the archive names it (NTFS: case kept)
        const char* existing;  // the user's file
    };
    const Case cases[] = {
        {"PHONEBK.", "out/PHONEBK"},
        {"A.TXT ", "out/A.TXT"},
        {"OPTIONS /STANDARD.QPA. .", "out/OPTIONS/STANDARD.QPA"},
    };
    ZipArchive zip;
    std::filesystem::create_directories("out/OPTIONS");
    for (const Case& c : cases) {
        zip.add(c.entry, "from the archive").made_by_host = 11;
        ASSERT_TRUE(write_bytes(c.existing, "the user's"));
    }
    ASSERT_TRUE(zip.write_file("t.zip"));

    asked_about.clear();
    set_engine_host(&recording_host);
    CapturedRun run = run_engine_captured({"-qq", "t.zip", "-d", "out"});
    set_engine_host(nullptr);

    EXPECT_EQ(run.result, RC_OK) << run.err;
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.existing);
    EXPECT_EQ(asked_about, expected) << run.err;
    for (const Case& c : cases)
        EXPECT_EQ(read_bytes(c.existing), "the user's") << c.existing;
}

// A name of dots and blanks alone keeps its closing '_': it would vanish.
TEST_F(TrailingDots, NameOfDotsOnlyStaysAName)
{
    ZipArchive zip;
    zip.add("a/.../b.txt", "dots");
    ASSERT_TRUE(zip.write_file("t.zip"));
    CapturedRun run = run_engine_captured({"-qq", "t.zip", "-d", "out"});
    EXPECT_EQ(run.result, RC_OK) << run.err;
    EXPECT_EQ(read_bytes("out/a/..._/b.txt"), "dots");
}

}  // namespace
