// The installer's record of a listing: every listed entry in the entry table
// with its size, the total, and the refusal of archives the table cannot hold.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/options.h"
#include "installer/driver.h"
#include "tests/engine_host/host_fixture.h"

namespace {

using EntryTableTest = InstallerHostTest;

TEST_F(EntryTableTest, ListingFillsTheTableInDirectoryOrder)
{
    ZipArchive zip;
    zip.add("README.TXT", std::string(100, 'r'));          // from MS-DOS: read in lower case
    zip.add("data/Empty", "").made_by_host = 3;
    zip.add("a\001b", std::string(250, 'b')).made_by_host = 3;  // stored unchanged, shown as a^Ab
    std::string archive = write_archive(zip);

    CapturedRun listing = engine_call({"-v", archive});
    EXPECT_EQ(listing.result, RC_OK) << listing.err;
    const char* names[] = {"readme.txt", "data/Empty", "a\001b"};
    const uint32_t sizes[] = {100, 0, 250};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(entry_table.names[i], names[i]);
        EXPECT_EQ(entry_table.sizes[i], sizes[i]);
    }
    EXPECT_EQ(entry_table.names[3][0], '\0');
    EXPECT_EQ(entry_table.total_size, 350u);
}

TEST_F(EntryTableTest, PatternsSelectWhatIsRecorded)
{
    ZipArchive zip;
    zip.add("one.txt", "1").made_by_host = 3;
    zip.add("two.doc", "22").made_by_host = 3;
    std::string archive = write_archive(zip);
    EXPECT_EQ(engine_call({"-v", archive, "*.doc"}).result, RC_OK);
    EXPECT_STREQ(entry_table.names[0], "two.doc");
    EXPECT_EQ(entry_table.names[1][0], '\0');
    EXPECT_EQ(entry_table.total_size, 2u);
}

TEST_F(EntryTableTest, QuieterListingRecordsTheEntriesAndKeepsTheTotal)
{
    ZipArchive zip;
    zip.add("a", "1").made_by_host = 3;
    std::string archive = write_archive(zip);
    entry_table.total_size = 77;
    EXPECT_EQ(engine_call({"-vqq", archive}).result, RC_OK);
    EXPECT_STREQ(entry_table.names[0], "a");
    EXPECT_EQ(entry_table.total_size, 77u);
}

// The entry table holds 249 entries of at most 149 characters; an archive
// beyond that is listed but refused, and the table is left empty.
TEST_F(EntryTableTest, ArchivesBeyondTheTableAreRefused)
{
    struct Case { int entries; size_t name_length; int result; bool recorded; };
    const Case cases[] = {
        {249, 8, 0, true},
        {250, 8, 2, false},
        {1, 149, 0, true},
        {1, 150, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " " + std::to_string(c.name_length));
        reset_entry_table();
        ZipArchive zip;
        for (int i = 0; i < c.entries; ++i) {
            std::string name = std::to_string(i);
            name += std::string(c.name_length - name.size(), 'n');
            zip.add(name, "").made_by_host = 3;
        }
        std::string archive = write_archive(zip, "big.zip");
        CapturedRun listing = engine_call({"-v", archive});
        EXPECT_EQ(listing.result, c.result);
        EXPECT_EQ(entry_table.names[0][0] != '\0', c.recorded);
        if (c.recorded) {
            EXPECT_EQ(std::strlen(entry_table.names[c.entries - 1]), c.name_length);
            EXPECT_EQ(entry_table.names[c.entries][0], '\0');
            EXPECT_EQ(listing.err, "");
        } else {
            std::string expected = c.entries > 249
                ? "error [" + archive + "]:  more than 249 entries; the entry table cannot hold them\n"
                : "error [" + archive + "]:  entry name longer than 149 characters; the entry table cannot hold it:\n  " +
                      std::string("0") + std::string(149, 'n') + "\n";
            EXPECT_EQ(listing.err.find(expected), 0u) << listing.err;
            EXPECT_EQ(entry_table.total_size, 0u);
        }
    }
}

TEST_F(EntryTableTest, ALaterShorterListingEndsTheTable)
{
    ZipArchive three;
    three.add("a", "1");
    three.add("b", "22");
    three.add("c", "333");
    std::string first = write_archive(three, "three.zip");
    ZipArchive one;
    one.add("z", "1");
    std::string second = write_archive(one, "one.zip");
    EXPECT_EQ(engine_call({"-v", first}).result, 0);
    EXPECT_EQ(entry_table.total_size, 6u);
    EXPECT_EQ(engine_call({"-v", second}).result, 0);
    EXPECT_STREQ(entry_table.names[0], "z");
    EXPECT_EQ(entry_table.names[1][0], '\0');
}

// The driver makes the installer the host of its own call only: the engine
// called afterwards on its own leaves the table alone.
TEST_F(EntryTableTest, TheDriversListingFillsTheTable)
{
    set_engine_host(nullptr);
    ZipArchive zip;
    zip.add("x", "12345").made_by_host = 3;
    std::string archive = write_archive(zip);
    std::snprintf(settings.archive_file, PATH_SIZE, "%s", archive.c_str());
    EXPECT_EQ(list_archive(), RC_OK);
    EXPECT_STREQ(entry_table.names[0], "x");
    EXPECT_EQ(entry_table.total_size, 5u);

    ZipArchive other;
    other.add("y", "1").made_by_host = 3;
    EXPECT_EQ(engine_call({"-v", write_archive(other, "other.zip")}).result, RC_OK);
    EXPECT_STREQ(entry_table.names[0], "x");
    EXPECT_EQ(entry_table.total_size, 5u);
}

}  // namespace
