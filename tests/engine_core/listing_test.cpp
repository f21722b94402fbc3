#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <vector>

#include "engine/host.h"
#include "engine/listing.h"
#include "engine/options.h"
#include "tests/engine_core/engine_run.h"
#include "tests/support/zip_writer.h"

namespace {

constexpr uint16_t DATE_1997_10_05 = (17 << 9) | (10 << 5) | 5;
constexpr uint16_t TIME_13_45_30 = (13 << 11) | (45 << 5) | 15;

// Six entries that cover every column: case conversion, deflate option
// bits, an empty entry, an unknown method that grew, an encrypted entry and
// a control character in a name. Only the listing reads them.
ZipArchive listing_archive()
{
    ZipArchive zip;
    std::string d1;
    for (int i = 0; i < 1000; ++i)
        d1 += static_cast<char>(i * 7 % 256);
    zip.add("README.TXT", d1);
    zip.add_raw("data/Bin.dat", 8, std::string(250, 'z'), std::string(1000, 'B')).flags = 2;
    zip.add("empty", "");
    zip.add_raw("grow", 12, std::string(110, 'z'), std::string(100, 'g'));
    ZipEntry& secret = zip.add_raw("secret", 0, std::string(112, 'z'), std::string(100, 's'));
    secret.flags = 1;
    zip.add("a\001b", "xy");
    for (size_t i = 0; i < zip.entries.size(); ++i) {
        zip.entries[i].dos_date = DATE_1997_10_05;
        zip.entries[i].dos_time = TIME_13_45_30;
        if (i > 0)
            zip.entries[i].made_by_host = 3;  // keeps the case of names
    }
    return zip;
}

// The CRC-32 of each entry's content, as the archive stores it.
std::vector<uint32_t> entry_crcs()
{
    std::vector<uint32_t> crcs;
    for (const ZipEntry& entry : listing_archive().entries)
        crcs.push_back(zip_crc32(entry.data));
    return crcs;
}

// The verbose listing's line of each entry: the columns before the CRC, the
// CRC, the name.
std::string verbose_entry_lines()
{
    const char* const columns[][2] = {
        {"   1000  Stored    1000   0%  10-05-97  13:45  ", "  ^readme.txt\n"},
        {"   1000  Defl:X     250  75%  10-05-97  13:45  ", "   data/Bin.dat\n"},
        {"      0  Stored       0   0%  10-05-97  13:45  ", "   empty\n"},
        {"    100  Unk:012    110 -10%  10-05-97  13:45  ", "   grow\n"},
        {"    100  Stored     100   0%  10-05-97  13:45  ", "   secret\n"},
        {"      2  Stored       2   0%  10-05-97  13:45  ", "   a^Ab\n"},
    };
    std::vector<uint32_t> crcs = entry_crcs();
    std::string lines;
    for (size_t i = 0; i < crcs.size(); ++i) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crcs[i]));
        lines += std::string(columns[i][0]) + crc + columns[i][1];
    }
    return lines;
}

// A host that keeps what the listing hands it.
struct ListingRecord {
    int listings = 0;
    std::string archive;
    uint32_t declared_entries = 0;
    std::vector<std::string> names;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> crcs;
    int totals = 0;
    uint32_t total = 0;
    int refuse_with = RC_OK;  // what entry_listed answers
};
ListingRecord record;

constexpr EngineHost recording_host = {
    [](const char* archive, uint32_t declared_entries) {
        ++record.listings;
        record.archive = archive;
        record.declared_entries = declared_entries;
        record.names.clear();
        record.sizes.clear();
        record.crcs.clear();
    },
    [](const char* name, uint32_t size, uint32_t crc32) {
        record.names.push_back(name);
        record.sizes.push_back(size);
        record.crcs.push_back(crc32);
        return record.refuse_with;
    },
    [](uint32_t total) {
        ++record.totals;
        record.total = total;
    },
    [](const char*, int*) { return 1; },
};

class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        record = ListingRecord{};
        set_engine_host(&recording_host);
        ASSERT_TRUE(listing_archive().write_file("test.zip"));
    }
    void TearDown() override { set_engine_host(nullptr); }
    EnteredScratchDirectory scratch;
};

TEST_F(Listing, VerboseFormatIsByteExactAndHandsEveryEntryToTheHost)
{
    EngineRun run = run_engine({"-v", "test.zip"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Archive:  test.zip\n"
              " Length  Method   Size  Ratio   Date    Time   CRC-32     Name (\"^\" ==> case\n"
              " ------  ------   ----  -----   ----    ----   ------     ----   conversion)\n"
              + verbose_entry_lines() +
              " ------          ------  ---                              -------\n"
              "   2202            1462  34%                              6      \n");
    // Names as read (case converted, control bytes as they are), not as shown.
    EXPECT_EQ(record.listings, 1);
    EXPECT_EQ(record.archive, "test.zip");
    EXPECT_EQ(record.declared_entries, 6u);
    EXPECT_EQ(record.names,
              (std::vector<std::string>{"readme.txt", "data/Bin.dat", "empty", "grow", "secret", "a\001b"}));
    EXPECT_EQ(record.sizes, (std::vector<uint32_t>{1000, 1000, 0, 100, 100, 2}));
    EXPECT_EQ(record.crcs, entry_crcs());
    EXPECT_EQ(record.totals, 1);
    EXPECT_EQ(record.total, 2202u);
}

TEST_F(Listing, ShortFormatWithKeptCase)
{
    EngineRun run = run_engine({"-lU", "test.zip"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out,
              "Archive:  test.zip\n"
              " Length    Date    Time    Name\n"
              " ------    ----    ----    ----\n"
              "   1000  10-05-97  13:45   README.TXT\n"
              "   1000  10-05-97  13:45   data/Bin.dat\n"
              "      0  10-05-97  13:45   empty\n"
              "    100  10-05-97  13:45   grow\n"
              "    100  10-05-97  13:45   secret\n"
              "      2  10-05-97  13:45   a^Ab\n"
              " ------                    -------\n"
              "   2202                    6      \n");
}

TEST_F(Listing, PatternsSelectWhatIsListedAndRecorded)
{
    EngineRun run = run_engine({"-v", "test.zip", "*.TXT", "e*", "-x", "em*"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(record.names, std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(record.total, 1000u);
}

TEST_F(Listing, QuieterListingShowsNothingAndGivesNoTotal)
{
    EngineRun run = run_engine({"-vqq", "test.zip"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, verbose_entry_lines());
    EXPECT_EQ(record.names.size(), 6u);
    EXPECT_EQ(record.totals, 0);
}

// A host that cannot record an entry raises the listing's result; the
// listing itself goes on to the end.
TEST_F(Listing, AHostThatCannotRecordRaisesTheResult)
{
    for (int refusal : {RC_WARN, RC_ERR}) {
        record = ListingRecord{};
        record.refuse_with = refusal;
        EngineRun run = run_engine({"-v", "test.zip"});
        EXPECT_EQ(run.result, refusal);
        EXPECT_EQ(record.names.size(), 6u);
        EXPECT_NE(run.out.find("   2202            1462  34%"), std::string::npos);
    }
}

TEST(ListingText, MethodLettersCommentsAndTrailingSignature)
{
    EnteredScratchDirectory scratch;
    ZipArchive zip;
    const uint16_t option_bits[] = {0, 2, 4, 6};
    for (int i = 0; i < 4; ++i) {
        ZipEntry& e = zip.add_raw("f" + std::to_string(i), 8, "zz", "abcd");
        e.flags = option_bits[i];
        e.made_by_host = 3;
    }
    zip.entries[0].comment = "first\r\ncomment";
    ASSERT_TRUE(zip.write_file("t.zip"));
    EngineRun run = run_engine({"-v", "t.zip"});
    EXPECT_EQ(run.result, 0);
    for (const char* method : {"Defl:N", "Defl:X", "Defl:F", "Defl:S"})
        EXPECT_NE(run.out.find(method), std::string::npos) << method;
    EXPECT_NE(run.out.find("   f0\nfirst\ncomment\n"), std::string::npos);
    // With -q the entry comment is skipped, and the next entry still lists.
    run = run_engine({"-vq", "t.zip"});
    EXPECT_EQ(run.out.find("first"), std::string::npos);
    EXPECT_NE(run.out.find("   f1\n"), std::string::npos);
}

TEST(ListingText, MissingEndSignatureAfterTheDirectoryIsAWarning)
{
    EnteredScratchDirectory scratch;
    ZipArchive zip;
    zip.add("a", "1").made_by_host = 3;
    zip.add("b", "2").made_by_host = 3;
    zip.end.total_entries = 1;  // the directory holds one more header than announced
    ASSERT_TRUE(zip.write_file("t.zip"));
    EngineRun run = run_engine({"-v", "t.zip"});
    EXPECT_EQ(run.result, 1);
    EXPECT_NE(run.err.find("\nnote:  didn't find end-of-central-dir signature at end of central dir.\n"),
              std::string::npos);
}

TEST(ListingText, BadCentralSignatureIsSevere)
{
    EnteredScratchDirectory scratch;
    ZipArchive zip;
    zip.add("a", "1");
    zip.add("b", "2");
    std::string bytes = zip.build();
    bytes[zip.layout.central_offsets[1] + 2] = 9;
    ASSERT_TRUE(write_bytes("t.zip", bytes));
    EngineRun run = run_engine({"-v", "t.zip"});
    EXPECT_EQ(run.result, 3);
    EXPECT_NE(run.err.find("error:  expected central file header signature not found (file #1).\n"
                           "  (please check that you have transferred or created the zipfile in the\n"),
              std::string::npos);
}

TEST(CompressionRatio, ArithmeticTable)
{
    struct Case { uint32_t u, c; int ratio; };
    const Case cases[] = {
        {0, 0, 0},        {0, 50, 0},        {1000, 1000, 0},   {1000, 250, 750},
        {100, 110, -100}, {3, 1, 667},       {5000000, 2500000, 500},
        {2000000, 1000000, 500}, {4000000000u, 4000000000u, 0}, {3000000, 4500000, -500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compression_ratio(c.u, c.c), c.ratio) << c.u << " " << c.c;
}

// The engine alone has no table to fill: an archive of any number of
// entries and names of any length is listed without complaint.
TEST(ListingWithoutHost, KnowsNoTableLimits)
{
    struct Case { int entries; size_t name_length; };
    const Case cases[] = {{250, 8}, {1, 150}, {1, 255}};
    for (const Case& c : cases) {
        EnteredScratchDirectory scratch;
        set_engine_host(nullptr);
        ZipArchive zip;
        for (int i = 0; i < c.entries; ++i) {
            std::string name = std::to_string(i);
            name += std::string(c.name_length - name.size(), 'n');
            zip.add(name, "").made_by_host = 3;
        }
        ASSERT_TRUE(zip.write_file("big.zip"));
        EngineRun run = run_engine({"-v", "big.zip"});
        EXPECT_EQ(run.result, RC_OK) << c.entries << " " << c.name_length;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(" " + std::to_string(c.entries) + " "), std::string::npos);
    }
}

}  // namespace
