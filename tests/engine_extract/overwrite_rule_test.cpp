// Existing output files: the dates that -u compares, and the host's part in
// the decision. Without a host the engine replaces a file that no option
// settles; a host is asked exactly then, and its answer decides.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dos_time.h"
#include "engine/extract.h"
#include "engine/host.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/records.h"
#include "tests/engine_extract/extract_fixture.h"
#include "tests/support/dos_values.h"
#include "tests/support/existing_files.h"

namespace {

// A host that notes every question and answers as the test says; it keeps no
// listing record.
struct QuestionLog {
    std::vector<std::string> paths;
    int approve = 1;
    int raise_to = RC_OK;
};
QuestionLog question_log;

int logged_approval(const char* path, int* result)
{
    question_log.paths.push_back(path);
    if (*result < question_log.raise_to)
        *result = question_log.raise_to;
    return question_log.approve;
}

constexpr EngineHost questioned_host = {
    [](const char*, uint32_t) {},
    [](const char*, uint32_t, uint32_t) { return static_cast<int>(RC_OK); },
    [](uint32_t) {},
    logged_approval,
};

using ExistingFileTest = ExistingFilesTest<ExtractTest>;

// What the command line gets: the names the installer guards are files like
// any other, replaced without question and without backup.
TEST_F(ExistingFileTest, WithoutAHostExistingFilesAreReplaced)
{
    struct Case { const char* name; const char* backup; };
    const Case cases[] = {{"PHONEBK", "PHONEB0"}, {"STANDARD.QPA", "STANDARD.0PA"}, {"QEL.EXE", "QEL.0XE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = archive_of({c.name});
        ASSERT_TRUE(write_bytes(in_target(c.name), "old"));
        ASSERT_TRUE(set_file_time(in_target(c.name), 1893456000));  // newer than the entry
        answer[0] = 'n';

        EngineRun run = install_entry(archive, std::string("data/") + c.name, target_);
        EXPECT_EQ(run.result, RC_OK) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(read_bytes(in_target(c.name)), std::string("new ") + c.name);
        EXPECT_FALSE(file_exists(in_target(c.backup)));
        EXPECT_EQ(answer[0], 'y');
    }
}

TEST_F(ExistingFileTest, TheHostIsAskedOnlyWhenNoOptionSettles)
{
    const int64_t year_1990 = 631152000, year_2030 = 1893456000;
    struct Case {
        const char* option;  // "" for none
        bool exists;
        int64_t file_time;
        bool asked;
    };
    const Case cases[] = {
        {"", false, 0, false},        {"", true, year_1990, true},   {"", true, year_2030, true},
        {"-o", true, year_2030, false}, {"-n", true, year_1990, false}, {"-u", true, year_2030, false},
        {"-u", true, year_1990, true},  {"-f", false, 0, false},        {"-f", true, year_1990, true},
    };
    std::string archive = archive_of({"PHONEBK"});
    set_engine_host(&questioned_host);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.exists ? " existing" : " missing"));
        question_log = QuestionLog{};
        std::remove(in_target("PHONEBK").c_str());
        if (c.exists) {
            ASSERT_TRUE(write_bytes(in_target("PHONEBK"), "old"));
            ASSERT_TRUE(set_file_time(in_target("PHONEBK"), c.file_time));
        }
        std::vector<std::string> args = {"-qq", "-j", archive, "data/PHONEBK", "-d", target_};
        if (c.option[0] != '\0')
            args.insert(args.begin(), c.option);
        EngineRun run = run_engine(args);
        EXPECT_EQ(run.result, RC_OK) << run.err;
        if (c.asked)
            EXPECT_EQ(question_log.paths, std::vector<std::string>{in_target("PHONEBK")});
        else
            EXPECT_TRUE(question_log.paths.empty());
    }
}

// The host's no keeps the file and stands as the answer; a result the host
// raises (a backup it could not make, say) is the call's result.
TEST_F(ExistingFileTest, TheHostsAnswerDecides)
{
    struct Case { int approve; int raise_to; const char* content; char answer; };
    const Case cases[] = {
        {1, RC_OK, "new PHONEBK", 'y'},
        {0, RC_OK, "old", 'n'},
        {0, RC_WARN, "old", 'n'},
    };
    std::string archive = archive_of({"PHONEBK", "README.DOC"});
    set_engine_host(&questioned_host);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.approve) + " " + std::to_string(c.raise_to));
        question_log = QuestionLog{};
        question_log.approve = c.approve;
        question_log.raise_to = c.raise_to;
        ASSERT_TRUE(write_bytes(in_target("PHONEBK"), "old"));
        std::remove(in_target("README.DOC").c_str());

        EngineRun run = run_engine({"-qq", "-j", archive, "-d", target_});
        EXPECT_EQ(run.result, c.raise_to) << run.err;
        EXPECT_EQ(question_log.paths.size(), 1u);
        EXPECT_EQ(read_bytes(in_target("PHONEBK")), c.content);
        EXPECT_EQ(answer[0], c.answer);
        EXPECT_EQ(read_bytes(in_target("README.DOC")), "new README.DOC");  // the next entry goes on
    }
}

int64_t entry_seconds(uint16_t date, uint16_t time)
{
    int64_t seconds = -1;
    EXPECT_EQ(dos_time_to_seconds(date, time, &seconds), DOS_TIME_LOCAL);
    return seconds;
}

TEST(DosTime, CountsDaysLikeTheCalendar)
{
    auto at = [](int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return entry_seconds(dos_date(year, month, day), dos_time(hour, minute, second));
    };
    constexpr int64_t DAY = 86400;
    // Differences between winter dates cancel the zone's offset.
    EXPECT_EQ(at(2000, 3, 1) - at(2000, 2, 28), 2 * DAY);  // 2000 is a leap year
    EXPECT_EQ(at(2100, 3, 1) - at(2100, 2, 28), 1 * DAY);  // 2100 is not
    EXPECT_EQ(at(1981, 1, 1) - at(1980, 1, 1), 366 * DAY);
    EXPECT_EQ(at(1980, 1, 1, 13, 45, 58) - at(1980, 1, 1), 13 * 3600 + 45 * 60 + 58);
    // 1980-01-01 00:00 local is 315532800 UTC give or take one zone.
    EXPECT_LE(std::llabs(at(1980, 1, 1) - 315532800), 14 * 3600);
    // DOS dates reach 2107, past the 32-bit second count.
    EXPECT_GT(at(2107, 12, 31), int64_t{0x7FFFFFFF});
}

// One rule for the overwrite decision and the file's time: what names no
// moment of the calendar is invalid, and the last valid values pass.
TEST(DosTime, ValuesThatNameNoMomentAreInvalid)
{
    struct Case {
        const char* label;
        uint16_t date;
        uint16_t time;
        bool valid;
    };
    const Case cases[] = {
        {"month 0", dos_date(1990, 0, 1), 0, false},
        {"month 13", dos_date(1990, 13, 1), 0, false},
        {"month 15", dos_date(1990, 15, 1), 0, false},
        {"day 0", dos_date(1990, 1, 0), 0, false},
        {"29 February of a common year", dos_date(2021, 2, 29), 0, false},
        {"31 April", dos_date(2021, 4, 31), 0, false},
        {"hour 24", dos_date(1990, 1, 1), dos_time(24, 0, 0), false},
        {"minute 60", dos_date(1990, 1, 1), dos_time(0, 60, 0), false},
        {"second 60", dos_date(1990, 1, 1), dos_time(0, 0, 60), false},
        {"29 February of a leap year", dos_date(2020, 2, 29), 0, true},
        {"the last moment DOS can write", dos_date(2107, 12, 31), dos_time(23, 59, 58), true},
        {"the first", dos_date(1980, 1, 1), 0, true},
    };
    for (const Case& c : cases) {
        int64_t seconds = 7;
        DosTimeResult result = dos_time_to_seconds(c.date, c.time, &seconds);
        EXPECT_EQ(result != DOS_TIME_INVALID, c.valid) << c.label;
        if (!c.valid) {
            EXPECT_EQ(seconds, 7) << c.label;
        }
    }
}

TEST_F(ExtractTest, CheckExistingComparesWithTheEntryTime)
{
    std::string file = path("f");
    EXPECT_EQ(check_existing(file.c_str()), -1);
    ASSERT_TRUE(write_bytes(file, "x"));
    // 2002-09-01, and 2100-01-01 past the 32-bit second count.
    for (uint16_t date : {(22 << 9) | (9 << 5) | 1, (120 << 9) | (1 << 5) | 1}) {
        local_header.mod_date = date;
        local_header.mod_time = 12 << 11;
        int64_t entry_time = entry_seconds(local_header.mod_date, local_header.mod_time);
        struct Case { int64_t time; int expected; };
        const Case cases[] = {{entry_time, 1}, {entry_time + 100, 1}, {entry_time - 2, 0}, {entry_time - 1, 1}};
        for (const Case& c : cases) {
            ASSERT_TRUE(set_file_time(file, c.time));
            EXPECT_EQ(check_existing(file.c_str()), c.expected) << "date " << date << ", " << c.time - entry_time;
        }
    }
    // An entry time that names no moment never makes the file the older one,
    // however old it is: where age decides, the existing file stays.
    ASSERT_TRUE(set_file_time(file, 0));
    local_header.mod_date = dos_date(2020, 13, 1);
    EXPECT_EQ(check_existing(file.c_str()), 1);
}

}  // namespace
