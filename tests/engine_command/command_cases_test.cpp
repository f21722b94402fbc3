// The engine's command line, case by case: the arguments, the archive they
// run on, the result, a fragment of the messages and the files that must or
// must not exist afterwards. Each run has a fresh directory as its current
// directory, holding the archive "t.zip"; paths in the table are relative to
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "engine/options.h"
#include "tests/support/engine_capture.h"
#include "tests/support/installer_scratch.h"
#include "tests/support/reduce_encoder.h"
#include "tests/support/shrink_encoder.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

struct FileCheck {
    const char* path;
    const char* content;  // null: only that it is a file
};

struct CommandCase {
    const char* label;
    void (*build)(ZipArchive&);
    std::vector<std::string> args;  // after the program name
    int result;
    std::string message;            // in standard output or error ("" none needed)
    const char* not_message;        // in neither ("" none forbidden)
    std::vector<FileCheck> present;
    std::vector<const char*> absent;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.label;
}

// "./" repeated in front of "t.zip" up to exactly the 263 characters that
// an archive name used to be cut to, then more: cut, it names t.zip.
std::string overlong_archive_name()
{
    std::string name = "t.zip";
    while (name.size() < 263)
        name = "./" + name;
    return name + "/never";
}

// Where the system strips trailing dots and spaces, a component of only
// dots and spaces gains a closing '_'; elsewhere it is kept as it is.
#ifdef _WIN32
constexpr const char* DOTS_DIR = "out/a/..._/b.txt";
constexpr const char* DOT_SPACE_DIR = "out/a/. ._/c.txt";
#else
constexpr const char* DOTS_DIR = "out/a/.../b.txt";
constexpr const char* DOT_SPACE_DIR = "out/a/. ./c.txt";
#endif

// 40 bytes.
const std::string SAMPLE = "sample text, sample text, sample text!!\n";

// The start of the message about a size that does not match, as a quiet
// run writes it: the name padded as "%-22s " does.
std::string bad_size(const std::string& name)
{
    return name + std::string(name.size() < 22 ? 22 - name.size() : 0, ' ') + "  bad uncompressed size";
}

void three_files(ZipArchive& z)
{
    z.add("a.txt", "A");
    z.add("b.txt", "B");
    z.add("c.txt", "C");
}

// A stored size twice the true one, in both headers: the data ends first.
void doubled_size(ZipEntry& e)
{
    e.uncompressed_size = static_cast<uint32_t>(e.data.size() * 2);
}

const CommandCase command_cases[] = {
    // A name the command gives that matches nothing is not a success.
    {"UnmatchedName", three_files, {"-qq", "t.zip", "d.txt", "-d", "out"}, RC_WARN,
     "caution: filename not matched:  d.txt", "", {}, {"out/d.txt"}},
    {"UnmatchedNameTested", three_files, {"-t", "-qq", "t.zip", "a.txt", "d.txt"}, RC_WARN,
     "caution: filename not matched:  d.txt", "", {}, {}},
    {"UnmatchedNameListed", three_files, {"-l", "-qq", "t.zip", "d.txt"}, RC_WARN,
     "caution: filename not matched:  d.txt", "", {}, {}},
    // A pattern that matched an entry another pattern matched first did match.
    {"OverlappingPatterns", three_files, {"-qq", "t.zip", "*.txt", "a.txt", "-d", "out"}, RC_OK, "",
     "not matched", {{"out/a.txt", "A"}, {"out/b.txt", "B"}}, {}},

    // One-character sets name '[', ']', '*' and '?' exactly, also after the
    // command interface turned the backslashes into '/'. (Names from MS-DOS
    // are lower-cased on reading and matched without regard to case.)
    {"BracketNameBySets",
     [](ZipArchive& z) {
         z.add("SCRIPT/SAMPLES/RX[1].QRX", "bracket");
         z.add("SCRIPT/SAMPLES/RX1.QRX", "plain");
     },
     {"-qq", "-j", "t.zip", "SCRIPT\\SAMPLES\\RX[[]1[]].QRX", "-d", "out"}, RC_OK, "", "not matched",
     {{"out/rx[1].qrx", "bracket"}}, {"out/rx1.qrx"}},
    {"WildcardCharactersBySets",
     [](ZipArchive& z) {
         z.add("x]*?.txt", "exact");
         z.add("x]ab.txt", "other");
     },
     {"-t", "t.zip", "x[]][*][?].txt"}, RC_OK, "No errors detected in t.zip for the 1 file tested.", "", {}, {}},

    // An archive name followed by -x selects every entry but the excluded.
    {"ExclusionOnly", three_files, {"-qq", "t.zip", "-x", "b.txt"}, RC_OK, "", "not matched",
     {{"a.txt", "A"}, {"c.txt", "C"}}, {"b.txt"}},
    {"DirectoryThenExclusion", three_files, {"-qq", "t.zip", "-d", "out", "-x", "b.txt"}, RC_OK, "",
     "not matched", {{"out/a.txt", "A"}, {"out/c.txt", "C"}}, {"out/b.txt"}},
    {"ExclusionOnlyTested", three_files, {"-t", "t.zip", "-x", "b.txt"}, RC_OK,
     "No errors detected in t.zip for the 2 files tested.", "not matched", {}, {}},

    // An archive name too long to keep is refused, never cut to another file.
    {"OverlongArchiveName", three_files, {"-qq", overlong_archive_name(), "-d", "out"}, RC_NOZIP,
     "can't find either", "", {}, {"out/a.txt"}},

    // Components of dots and spaces are names: nothing lands on a/b.txt
    // but a/b.txt itself.
    {"DotComponents",
     [](ZipArchive& z) {
         z.add("a/.../b.txt", "dots");
         z.add("a/b.txt", "plain");
         z.add("a/. ./c.txt", "spaced");
     },
     {"-qq", "t.zip", "-d", "out"}, RC_OK, "", "dropped",
     {{"out/a/b.txt", "plain"}, {DOTS_DIR, "dots"}, {DOT_SPACE_DIR, "spaced"}}, {"out/a/c.txt"}},

    // An unsafe directory entry counts as an unsafe file entry does.
    {"UnsafeDirectoryEntry",
     [](ZipArchive& z) {
         z.add_directory("../evil/");
         z.add("ok.txt", "ok");
     },
     {"-qq", "t.zip", "-d", "out"}, RC_WARN, "dropped from ../evil/", "", {{"out/ok.txt", "ok"}}, {"evil"}},

    // An entry that decodes to another size than it claims is damaged,
    // whatever its method, even when its CRC matches.
    {"StoredSizeForged", [](ZipArchive& z) { doubled_size(z.add("s.txt", SAMPLE)); },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, bad_size("out/s.txt") + " 40  (should be 80)", "",
     {{"out/s.txt", nullptr}}, {}},
    {"StoredSizeForgedTested", [](ZipArchive& z) { doubled_size(z.add("s.txt", SAMPLE)); },
     {"-t", "t.zip"}, RC_ERR, " bad uncompressed size 40  (should be 80)", "No errors", {}, {}},
    {"ShrunkSizeForged",
     [](ZipArchive& z) { doubled_size(z.add_raw("s.txt", 1, shrink(SAMPLE).compressed, SAMPLE)); },
     {"-t", "-qq", "t.zip"}, RC_ERR, bad_size("s.txt"), "", {}, {}},
    {"ReducedSizeForged",
     [](ZipArchive& z) { doubled_size(z.add_raw("r.txt", 2, reduce(SAMPLE, 1).compressed, SAMPLE)); },
     {"-t", "-qq", "t.zip"}, RC_ERR, bad_size("r.txt"), "", {}, {}},
    {"DeflatedSizeForged", [](ZipArchive& z) { doubled_size(z.add_deflated("d.txt", SAMPLE)); },
     {"-t", "-qq", "t.zip"}, RC_ERR, bad_size("d.txt"), "", {}, {}},
    {"DeflatedSizeShort",
     [](ZipArchive& z) { z.add_deflated("d.txt", SAMPLE).uncompressed_size = 10; },
     {"-t", "-qq", "t.zip"}, RC_ERR, "bad uncompressed size 40  (should be 10)", "", {}, {}},
    // Streaming writers leave CRC and sizes of the local header 0 and put
    // them in a data descriptor; the central directory has the true size.
    {"DataDescriptorDeflated",
     [](ZipArchive& z) {
         z.add_deflated("streamed.txt", SAMPLE).flags |= 8;
         z.add("after.txt", "after");
     },
     {"-qq", "t.zip", "-d", "out"}, RC_OK, "", "bad", {{"out/streamed.txt", SAMPLE.c_str()}, {"out/after.txt", "after"}},
     {}},
};

class CommandLine : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::current_path(scratch_.path(), ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    // Destroyed in reverse: the run's directory is left before it is removed.
    ScratchDirectory scratch_;
    CurrentDirectoryGuard previous_directory_;
};

TEST_P(CommandLine, ResultMessagesAndFiles)
{
    const CommandCase& c = GetParam();
    ZipArchive zip;
    c.build(zip);
    ASSERT_TRUE(zip.write_file("t.zip"));

    CapturedRun run = run_engine_captured(c.args);
    std::string messages = run.out + run.err;

    EXPECT_EQ(run.result, c.result) << messages;
    if (!c.message.empty()) {
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    if (c.not_message[0] != '\0') {
        EXPECT_EQ(messages.find(c.not_message), std::string::npos) << messages;
    }
    for (const FileCheck& file : c.present) {
        EXPECT_TRUE(fs::is_regular_file(file.path)) << file.path << "\n" << messages;
        if (file.content != nullptr) {
            EXPECT_EQ(read_bytes(file.path), file.content) << file.path;
        }
    }
    for (const char* file : c.absent)
        EXPECT_FALSE(fs::exists(file)) << file << "\n" << messages;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// A vector of argc 0 holds nothing but its terminating null: the engine
// must not read past it (heap-allocated so that a sanitizer sees a read).
TEST(CommandLineVector, NoArgumentsAtAll)
{
    std::vector<char*> argv(1, nullptr);
    CapturedRun run = capture_engine_call(0, argv.data());
    EXPECT_EQ(run.result, RC_OK);
    EXPECT_NE(run.out.find("Usage: unzip"), std::string::npos) << run.out;
}

}  // namespace
