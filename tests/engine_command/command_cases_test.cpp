// The engine's command line, case by case: the arguments, the archive they
// run on, the result, a fragment of the messages and the files that must or
// must not exist afterwards. Each run has a fresh directory as its current
// directory, holding the archive "t.zip"; paths in the table are relative to
// it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "engine/options.h"
#include "tests/engine_command/command_run.h"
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
    // For data that runs past the size the entry states: the name as the
    // size message gives it; that message must count more than the stated
    // size and less than the whole data (decoding went past it, then stopped).
    const char* past_stated_size = nullptr;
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

// A destination of 250 characters (two components, each within a
// component's limit): "qel.exe" still fits a 260-character path behind it,
// "readme.doc" does not.
const std::string LONG_DIR = std::string(120, 'd') + "/" + std::string(129, 'e');
const std::string LONG_DIR_EXE = LONG_DIR + "/qel.exe";
const std::string LONG_DIR_CUT = LONG_DIR + "/readme.do";
const std::string LONG_DIR_DOC = LONG_DIR + "/readme.doc";

// Text that several flushes of every decompressor take to write, whose
// entries claim only its first STATED_SIZE bytes.
constexpr uint32_t STATED_SIZE = 1000;
const std::string LARGE_TEXT = [] {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "line " + std::to_string(i) + " of a text larger than its entry says\n";
    return text;
}();
const std::string STATED_PART = LARGE_TEXT.substr(0, STATED_SIZE);

void understated(ZipEntry& e)
{
    e.uncompressed_size = STATED_SIZE;
}

// A user's file in the destination that a refused entry must leave whole.
void users_notes(ZipArchive&)
{
    fs::create_directory("out");
    write_bytes("out/notes.txt", "the user's notes");
}

// The central directory says deflate, the local header a method of its own.
void local_method_12(ZipArchive& z)
{
    z.add_deflated("notes.txt", SAMPLE).local_method = 12;
}

// Two central entries on one local header.
void one_data_twice(ZipArchive& z)
{
    z.add("one.txt", "PAYLOAD");
    z.add("one.txt", "PAYLOAD").local_header_offset = 0;
}

// What a writer of archives with more entries than the end record can
// count leaves: zip64 records, and placeholders in the end record.
void zip64_archive(ZipArchive& z)
{
    z.add("a.txt", "A");
    z.zip64_records = true;
    z.end.total_entries = z.end.entries_this_disk = 0xFFFF;
    z.end.central_dir_size = z.end.central_dir_offset = 0xFFFFFFFFu;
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

    // A path that does not fit is refused, never cut to another name.
    {"LongDestination",
     [](ZipArchive& z) {
         fs::create_directories(LONG_DIR);
         z.add("QEL.EXE", "program");
         z.add("README.DOC", "read me");
     },
     {"-qq", "t.zip", "-d", LONG_DIR}, RC_ERR, "path too long", "truncating", {{LONG_DIR_EXE.c_str(), "program"}},
     {LONG_DIR_CUT.c_str(), LONG_DIR_DOC.c_str()}},

    // The engine writes what it lists: a local header that names another
    // file or another method refuses the entry.
    {"LocalNameDiffers",
     [](ZipArchive& z) { z.add_deflated("listed.txt", SAMPLE).local_name = "other.txt"; },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "listed.txt:  local header names another file (other.txt)", "",
     {}, {"out/other.txt", "out/listed.txt"}},
    {"LocalNameDiffersTested",
     [](ZipArchive& z) { z.add_deflated("listed.txt", SAMPLE).local_name = "other.txt"; },
     {"-t", "-qq", "t.zip"}, RC_ERR, "local header names another file", "", {}, {}},
    {"LocalMethodDiffers", local_method_12, {"-qq", "t.zip", "-d", "out"}, RC_ERR,
     "notes.txt:  local header gives compression method 12, central directory 8", "", {}, {"out/notes.txt"}},
    // Refused before its output is opened: the user's file stays whole.
    {"LocalMethodDiffersOverUsersFile",
     [](ZipArchive& z) {
         users_notes(z);
         local_method_12(z);
     },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "local header gives compression method 12", "",
     {{"out/notes.txt", "the user's notes"}}, {}},

    // Entries that share bytes are refused, however they are read.
    {"TwoEntriesOneData", one_data_twice, {"-qq", "t.zip", "-d", "out"}, RC_ERR,
     "one.txt:  shares its bytes with another entry", "", {}, {"out/one.txt"}},
    {"TwoEntriesOneDataPiped", one_data_twice, {"-p", "t.zip"}, RC_ERR, "shares its bytes", "PAYLOAD", {}, {}},
    {"OtherNamesOneData",
     [](ZipArchive& z) {
         z.add("one.txt", "PAYLOAD");
         z.add("two.txt", "PAYLOAD").local_header_offset = 0;
     },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "two.txt:  local header names another file (one.txt)", "", {},
     {"out/one.txt", "out/two.txt"}},
    // The entry that shares the first one's bytes is in the second block
    // of 64: the first is refused all the same.
    {"SharedWithALaterBlock",
     [](ZipArchive& z) {
         for (int i = 0; i < 70; ++i)
             z.add("f" + std::to_string(i), "data");
         z.entries[69].name = "f0";
         z.entries[69].local_header_offset = 0;
     },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "f0:  shares its bytes", "", {{"out/f1", "data"}, {"out/f68", "data"}},
     {"out/f0", "out/f69"}},
    // A directory entry's local header inside a file's data.
    {"DirectoryInsideData",
     [](ZipArchive& z) {
         z.add("file.txt", "data").compressed_size = 4 + 10;
         z.add_directory("dir/");
     },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "file.txt:  shares its bytes", "", {}, {"out/file.txt"}},
    // Entries of nothing still have headers of their own: no overlap.
    {"EmptyEntriesSideBySide",
     [](ZipArchive& z) {
         z.add("empty1.txt", "");
         z.add_directory("dir/");
         z.add("empty2.txt", "");
     },
     {"-qq", "t.zip", "-d", "out"}, RC_OK, "", "shares", {{"out/empty1.txt", ""}, {"out/empty2.txt", ""}}, {}},

    // Decoding stops once the output passes the size the central directory
    // states: nothing past it is written.
    {"StoredPastStatedSize", [](ZipArchive& z) { understated(z.add("s.txt", LARGE_TEXT)); },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "", "bad CRC", {{"out/s.txt", STATED_PART.c_str()}}, {}, "out/s.txt"},
    {"ShrunkPastStatedSize",
     [](ZipArchive& z) { understated(z.add_raw("s.txt", 1, shrink(LARGE_TEXT).compressed, LARGE_TEXT)); },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "", "", {{"out/s.txt", STATED_PART.c_str()}}, {}, "out/s.txt"},
    {"DeflatedPastStatedSize", [](ZipArchive& z) { understated(z.add_deflated("d.txt", LARGE_TEXT)); },
     {"-qq", "t.zip", "-d", "out"}, RC_ERR, "", "invalid", {{"out/d.txt", STATED_PART.c_str()}}, {}, "out/d.txt"},
    {"DeflatedPastStatedSizePiped", [](ZipArchive& z) { understated(z.add_deflated("d.txt", LARGE_TEXT)); },
     {"-p", "t.zip"}, RC_ERR, STATED_PART + bad_size("d.txt"), "line 99 ", {}, {}, "d.txt"},

    // zip64 archives are refused as a whole, listed or extracted.
    {"Zip64Refused", zip64_archive, {"-qq", "t.zip", "-d", "out"}, RC_BADERR,
     "zipfile is in zip64 format", "bytes", {}, {"out/a.txt"}},
    {"Zip64RefusedListed", zip64_archive, {"-l", "t.zip"}, RC_BADERR, "zip64 archives are not supported", "a.txt",
     {}, {}},
    {"Zip64RecordsWithTrueValues",
     [](ZipArchive& z) {
         z.add("a.txt", "A");
         z.zip64_records = true;
     },
     {"-qq", "t.zip", "-d", "out"}, RC_BADERR, "zip64", "extra 76 bytes", {}, {"out/a.txt"}},
    // Placeholder values without zip64 records are read as they stand.
    {"PlaceholdersWithoutZip64",
     [](ZipArchive& z) {
         z.add("a.txt", "A");
         z.end.total_entries = z.end.entries_this_disk = 0xFFFF;
     },
     {"-qq", "t.zip", "-d", "out"}, RC_BADERR, "expected central file header signature not found", "zip64",
     {{"out/a.txt", "A"}}, {}},
};

class CommandLine : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.entered()); }

    EnteredScratchDirectory scratch_;
};

// "NAME  bad uncompressed size N  (should be 1000)" with 1000 < N < the
// data's size, whatever the decoder's flush sizes make N.
void expect_decoded_past_stated_size(const std::string& messages, const char* name)
{
    std::string start = bad_size(name) + " ";
    std::size_t at = messages.find(start);
    ASSERT_NE(at, std::string::npos) << messages;
    char* end = nullptr;
    unsigned long decoded = std::strtoul(messages.c_str() + at + start.size(), &end, 10);
    EXPECT_GT(decoded, STATED_SIZE) << messages;
    EXPECT_LT(decoded, LARGE_TEXT.size()) << messages;
    EXPECT_EQ(std::string(end).substr(0, 19), "  (should be 1000)\n") << messages;
}

TEST_P(CommandLine, ResultMessagesAndFiles)
{
    const CommandCase& c = GetParam();
    std::string messages = run_command_case(c.build, c.args, c.result, c.message, c.not_message);
    for (const FileCheck& file : c.present) {
        EXPECT_TRUE(fs::is_regular_file(file.path)) << file.path << "\n" << messages;
        if (file.content != nullptr) {
            EXPECT_EQ(read_bytes(file.path), file.content) << file.path;
        }
    }
    for (const char* file : c.absent)
        EXPECT_FALSE(fs::exists(file)) << file << "\n" << messages;
    if (c.past_stated_size != nullptr)
        expect_decoded_past_stated_size(messages, c.past_stated_size);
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
