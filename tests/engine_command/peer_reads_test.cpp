// Archives that other readers take and that writers in the field produce:
// names written with either separator, bytes that only look like zip64
// records, entries whose sizes are zip64 placeholders, directories marked by
// their attribute alone, headers that disagree on CRC-32 or size, and UTF-8
// names in the Unicode path extra field. Each case runs the engine's
// command in a fresh directory holding "t.zip" and checks the result, a
// message and the files afterwards.
#include <gtest/gtest.h>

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
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

struct PeerCase {
    const char* label;
    void (*build)(ZipArchive&);
    std::vector<std::string> args;  // after the program name
    int result;
    std::string message;            // in standard output or error ("" none needed)
    std::string not_message;        // in neither ("" none forbidden)
    std::vector<std::pair<std::string, std::string>> files;  // path, content
    std::vector<std::string> directories;
    std::vector<std::string> absent;
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.label;
}

const std::vector<std::string> EXTRACT = {"-qq", "t.zip", "-d", "out"};

std::string le16(uint16_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

// The zip64 locator's signature and 16 more bytes, the 20 bytes that stand
// right before the end record when they end the central directory.
const std::string LOCATOR_LOOKALIKE = std::string("PK\x06\x07", 4) + std::string(16, 'c');

// The last entry's comment ends the central directory.
void locator_in_comment(ZipArchive& z)
{
    z.add("a.txt", "A");
    z.add("b.txt", "B").comment = LOCATOR_LOOKALIKE;
}

// The last entry's name: its control characters are dropped on the way
// to the file's name, and host 0's names are lower-cased.
void locator_in_name(ZipArchive& z)
{
    z.add("a.txt", "A");
    z.add("bPK\x06\x07" + std::string(16, 'n'), "B");
}

// A zip64 extra field holding both 64-bit sizes.
std::string zip64_sizes(uint64_t uncompressed, uint64_t compressed)
{
    return le16(1) + le16(16) + le32(static_cast<uint32_t>(uncompressed)) +
           le32(static_cast<uint32_t>(uncompressed >> 32)) + le32(static_cast<uint32_t>(compressed)) +
           le32(static_cast<uint32_t>(compressed >> 32));
}

// An entry written as zip64 writers write a large one, with a sound entry
// before and after it; no zip64 end record.
void placeholder_sizes_between(ZipArchive& z)
{
    z.add("before.txt", "before");
    ZipEntry& big = z.add("big.bin", "BIG DATA");
    big.needed_version = 45;
    big.compressed_size = big.uncompressed_size = 0xFFFFFFFFu;
    big.extra = big.local_extra = zip64_sizes(8, 8);
    z.add("after.txt", "after");
}

// An MS-DOS directory entry: attribute 0x10, no data, no closing '/'.
ZipEntry& add_dos_directory(ZipArchive& z, const std::string& name, uint8_t host)
{
    ZipEntry& e = z.add(name, "");
    e.made_by_host = host;
    e.external_attributes = 0x10;
    return e;
}

// Hosts 0, 6 and 11 (MS-DOS, OS/2, NTFS), upper case so that host 0's
// lower-casing shows.
void dos_directories(ZipArchive& z)
{
    add_dos_directory(z, "DOS", 0);
    z.add("DOS/README.TXT", "dos").made_by_host = 0;
    add_dos_directory(z, "os2", 6);
    z.add("os2/a.txt", "os2").made_by_host = 6;
    add_dos_directory(z, "nt/deep", 11);
    z.add("nt/deep/b.txt", "nt").made_by_host = 11;
}

#ifndef _WIN32
const std::string EURO_NAME = "\xE2\x82\xAC_for_dollar.txt";   // "€_for_dollar.txt"
const std::string CHINESE_NAME = "\xE4\xB8\xAD\xE6\x96\x87.txt";  // two Han characters
const std::string CP437_NAME = "\xB4\xE5.txt";                   // what the DOS code page holds

// Names as a Windows writer stores them: the DOS code page in the header,
// UTF-8 in the extra field of both headers. Host 11 keeps letter case.
void unicode_names(ZipArchive& z)
{
    ZipEntry& euro = z.add("%u20ac_for_dollar.txt", "euro");
    euro.made_by_host = 11;
    euro.extra = euro.local_extra = unicode_path_extra(euro.name, EURO_NAME);
    ZipEntry& han = z.add(CP437_NAME, "han");
    han.made_by_host = 11;
    // Other fields before it, as writers add timestamps first.
    han.extra = le16(0x5455) + le16(5) + std::string("\x01\0\0\0\0", 5) + unicode_path_extra(han.name, CHINESE_NAME);
}

// The field for another name: the header's name stands.
void stale_unicode_name(ZipArchive& z)
{
    ZipEntry& e = z.add("renamed.txt", "stale");
    e.made_by_host = 11;
    e.extra = unicode_path_extra("original.txt", EURO_NAME);
}
#endif

const std::vector<PeerCase> peer_cases = {
    // '\' and '/' separate alike: the headers name the same file.
    {"BackslashCentralSlashLocal",
     [](ZipArchive& z) { z.add("test\\Hello.txt", "hello").local_name = "test/Hello.txt"; }, EXTRACT, RC_OK, "",
     "another file", {{"out/test/hello.txt", "hello"}}, {}, {}},
    {"SlashCentralBackslashLocal",
     [](ZipArchive& z) { z.add("test/Hello.txt", "hello").local_name = "test\\Hello.txt"; }, EXTRACT, RC_OK, "",
     "another file", {{"out/test/hello.txt", "hello"}}, {}, {}},
    {"BackslashNamesAnotherFile",
     [](ZipArchive& z) { z.add("test\\Hello.txt", "hello").local_name = "test/Hellp.txt"; }, EXTRACT, RC_ERR,
     "test\\hello.txt:  local header names another file (test/hellp.txt)", "", {}, {}, {"out/test"}},

    // The locator's signature as bytes of the last entry: no zip64 archive.
    {"LocatorSignatureInComment", locator_in_comment, EXTRACT, RC_OK, "", "zip64",
     {{"out/a.txt", "A"}, {"out/b.txt", "B"}}, {}, {}},
    {"LocatorSignatureInCommentListed", locator_in_comment, {"-l", "t.zip"}, RC_OK, "b.txt", "zip64", {}, {}, {}},
    {"LocatorSignatureInName", locator_in_name, EXTRACT, RC_OK, "", "zip64",
     {{"out/a.txt", "A"}, {"out/bpk" + std::string(16, 'n'), "B"}}, {}, {}},
    // Such an archive with a fault of its own is told that fault.
    {"LocatorSignatureWithLongDirectory",
     [](ZipArchive& z) {
         locator_in_comment(z);
         z.build();
         z.end.central_dir_size = z.layout.central_size + 20;
     },
     EXTRACT, RC_ERR, "20 bytes too long", "zip64", {{"out/a.txt", "A"}, {"out/b.txt", "B"}}, {}, {}},
    // Placeholders in the end record make it zip64 all the same.
    {"LocatorSignatureWithPlaceholders",
     [](ZipArchive& z) {
         locator_in_comment(z);
         z.end.central_dir_offset = 0xFFFFFFFFu;
     },
     EXTRACT, RC_BADERR, "zipfile is in zip64 format", "missing", {}, {}, {"out/a.txt"}},
    // A true zip64 archive with bytes before it: its locator's offset is
    // short of the record by the prefix.
    {"Zip64BehindPrefix",
     [](ZipArchive& z) {
         z.prefix = std::string(100, 'S');
         z.add("a.txt", "A");
         z.zip64_records = true;
     },
     EXTRACT, RC_BADERR, "zipfile is in zip64 format", "extra", {}, {}, {"out/a.txt"}},
    // A locator that points at a local header leads to no zip64 record.
    {"LocatorPointsAtLocalHeader",
     [](ZipArchive& z) {
         z.add("a.txt", "A");
         z.add("b.txt", "B").comment = std::string("PK\x06\x07", 4) + std::string(16, '\0');
     },
     EXTRACT, RC_OK, "", "zip64", {{"out/a.txt", "A"}, {"out/b.txt", "B"}}, {}, {}},

    // A skipped zip64-sized entry condemns none of its neighbours.
    {"PlaceholderSizesSkippedAlone", placeholder_sizes_between, EXTRACT, RC_WARN,
     "skipping: big.bin                 need PK compat. v4.5", "shares its bytes",
     {{"out/before.txt", "before"}, {"out/after.txt", "after"}}, {}, {"out/big.bin"}},
    {"PlaceholderSizesTested", placeholder_sizes_between, {"-t", "-qq", "t.zip"}, RC_WARN, "need PK compat. v4.5",
     "shares its bytes", {}, {}, {}},

    // Directories marked by the DOS attribute alone.
    {"AttributeDirectories", dos_directories, EXTRACT, RC_OK, "", "not directory",
     {{"out/dos/readme.txt", "dos"}, {"out/os2/a.txt", "os2"}, {"out/nt/deep/b.txt", "nt"}},
     {"out/dos", "out/os2", "out/nt/deep"}, {}},
    {"AttributeDirectoriesShown", dos_directories, {"t.zip", "-d", "out"}, RC_OK, "   creating: out/os2/", "", {},
     {"out/os2"}, {}},
    {"AttributeDirectoryJunked", dos_directories, {"-qq", "-j", "t.zip", "-d", "out"}, RC_OK, "", "",
     {{"out/readme.txt", "dos"}, {"out/a.txt", "os2"}, {"out/b.txt", "nt"}}, {}, {"out/dos", "out/os2", "out/deep"}},
    {"AttributeDirectoryTested", dos_directories, {"-t", "t.zip"}, RC_OK, "No errors detected", "", {}, {}, {}},
    // With data, or from a host whose attributes are not DOS ones, it is a file.
    {"AttributeWithDataIsFile",
     [](ZipArchive& z) {
         ZipEntry& e = add_dos_directory(z, "notes", 0);
         e.data = e.compressed = "x";
     },
     EXTRACT, RC_OK, "", "", {{"out/notes", "x"}}, {}, {}},
    {"AttributeFromUnixIsFile", [](ZipArchive& z) { add_dos_directory(z, "empty", 3); }, EXTRACT, RC_OK, "", "",
     {{"out/empty", ""}}, {}, {}},

    // Central and local header disagree on the CRC-32 or the compressed size.
    {"LocalCrcDiffers", [](ZipArchive& z) { z.add("a.txt", "A").local_crc32 = 0x12345678u; }, EXTRACT, RC_ERR,
     "a.txt:  local header gives CRC-32 12345678, central directory d3d99e8b", "bad CRC", {}, {}, {"out/a.txt"}},
    {"LocalCrcDiffersTested", [](ZipArchive& z) { z.add("a.txt", "A").local_crc32 = 0x12345678u; },
     {"-t", "-qq", "t.zip"}, RC_ERR, "local header gives CRC-32 12345678", "", {}, {}, {}},
    {"LocalSizeDiffers", [](ZipArchive& z) { z.add_deflated("a.txt", "AAAA").local_compressed_size = 100; }, EXTRACT,
     RC_ERR, "a.txt:  local header gives compressed size 100, central directory ", "", {}, {}, {"out/a.txt"}},
    {"LocalSizeDiffersPiped", [](ZipArchive& z) { z.add("a.txt", "AAAA").local_compressed_size = 2; }, {"-p", "t.zip"},
     RC_ERR, "a.txt:  local header gives compressed size 2, central directory 4", "AA", {}, {}, {}},
    // With a data descriptor the local header may hold zeros.
    {"DescriptorZerosAgree",
     [](ZipArchive& z) {
         ZipEntry& e = z.add_deflated("a.txt", "AAAA");
         e.flags |= 8;
     },
     EXTRACT, RC_OK, "", "local header gives", {{"out/a.txt", "AAAA"}}, {}, {}},
};

// UTF-8 names from the Unicode path field, as POSIX names files by them
// (the Windows side converts them to the ANSI code page and has its own test).
#ifndef _WIN32
const std::vector<PeerCase> unicode_cases = {
    {"UnicodeNames", unicode_names, EXTRACT, RC_OK, "", "",
     {{"out/" + EURO_NAME, "euro"}, {"out/" + CHINESE_NAME, "han"}}, {},
     {"out/%u20ac_for_dollar.txt", "out/" + CP437_NAME}},
    {"UnicodeNamesListed", unicode_names, {"-l", "t.zip"}, RC_OK, EURO_NAME + "\n", "%u20ac", {}, {}, {}},
    {"UnicodeNameSelected", unicode_names, {"-qq", "t.zip", "\xE2\x82\xAC*", "-d", "out"}, RC_OK, "", "",
     {{"out/" + EURO_NAME, "euro"}}, {}, {"out/" + CHINESE_NAME}},
    {"UnicodeNameForAnotherName", stale_unicode_name, EXTRACT, RC_OK, "", "", {{"out/renamed.txt", "stale"}}, {},
     {"out/" + EURO_NAME}},
};
#endif

class PeerReads : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.entered()); }

    EnteredScratchDirectory scratch_;
};

TEST_P(PeerReads, ResultMessagesAndFiles)
{
    const PeerCase& c = GetParam();
    std::string messages = run_command_case(c.build, c.args, c.result, c.message, c.not_message);
    for (const auto& [path, content] : c.files) {
        EXPECT_TRUE(fs::is_regular_file(path)) << path << "\n" << messages;
        EXPECT_EQ(read_bytes(path), content) << path;
    }
    for (const std::string& path : c.directories)
        EXPECT_TRUE(fs::is_directory(path)) << path << "\n" << messages;
    for (const std::string& path : c.absent)
        EXPECT_FALSE(fs::exists(path)) << path << "\n" << messages;
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerReads, ::testing::ValuesIn(peer_cases),
                         [](const auto& info) { return std::string(info.param.label); });
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(Unicode, PeerReads, ::testing::ValuesIn(unicode_cases),
                         [](const auto& info) { return std::string(info.param.label); });
#endif

}  // namespace
