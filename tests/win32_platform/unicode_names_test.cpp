// Names from the Unicode path extra field on Windows: the engine names files
// through the ANSI calls, so the UTF-8 name is used when every character of
// it has a code in the ANSI code page, and the header's name otherwise. The
// listing shows the name the file gets.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../platform/platform_fixture.h"
#include "tests/support/engine_capture.h"
#include "tests/support/zip_writer.h"

namespace {

const std::string EURO_UTF8 = "\xE2\x82\xAC_for_dollar.txt";   // "€_for_dollar.txt"
const std::string EURO_ANSI = "\x80_for_dollar.txt";           // the same in code page 1252
const std::string CHINESE_UTF8 = "\xE4\xB8\xAD\xE6\x96\x87.txt";  // two Han characters
const std::string HEADER_NAME = "\xB4\xE5.txt";                  // the header's code-page name

bool file_exists_wide(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Host 11 keeps letter case; the Unicode path sits in both headers' extra fields.
void add_unicode_entry(ZipArchive& zip, const std::string& header_name, const std::string& utf8, const char* data)
{
    ZipEntry& e = zip.add(header_name, data);
    e.made_by_host = 11;
    e.extra = e.local_extra = unicode_path_extra(header_name, utf8);
}

class UnicodeNames : public ScratchDirTest {};

TEST_F(UnicodeNames, AnsiNameWhereEveryCharacterMaps)
{
    // The test prefix runs with the Western code page: the euro sign has a
    // code there, Han characters have none.
    ASSERT_EQ(GetACP(), 1252u);
    ZipArchive zip;
    add_unicode_entry(zip, "%u20ac_for_dollar.txt", EURO_UTF8, "euro");
    add_unicode_entry(zip, HEADER_NAME, CHINESE_UTF8, "han");
    ASSERT_TRUE(zip.write_file("t.zip"));

    CapturedRun run = run_engine_captured({"-qq", "t.zip", "-d", "out"});
    EXPECT_EQ(run.result, RC_OK) << run.err;
    EXPECT_TRUE(file_exists_wide(L"out\\\u20ac_for_dollar.txt")) << run.err;
    EXPECT_FALSE(file_exists_wide(L"out\\%u20ac_for_dollar.txt"));
    EXPECT_EQ(read_bytes("out/" + HEADER_NAME), "han");

    CapturedRun listing = run_engine_captured({"-l", "t.zip"});
    EXPECT_EQ(listing.result, RC_OK) << listing.err;
    EXPECT_NE(listing.out.find(" " + EURO_ANSI + "\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find(" " + HEADER_NAME + "\n"), std::string::npos) << listing.out;
}

}  // namespace
