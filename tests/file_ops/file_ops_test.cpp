// File copies with legacy names, tree copies, the renaming copy and the
// clean-up of obsolete files, on a real scratch directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "installer/catalogue.h"
#include "installer/file_ops.h"
#include "installer/file_system.h"
#include "installer/settings.h"
#include "tests/support/installer_harness.h"
#include "windowlayer/headless/headless.h"
#include "windowlayer/os_layer.h"

namespace fs = std::filesystem;

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override
    {
        headless_reset();
        reset_install_settings();
        std::error_code ignored;
        root = fs::temp_directory_path() / ("qel_file_ops_" + std::to_string(::getpid()) + "_"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root, ignored);
        fs::create_directories(root, ignored);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        headless_reset();
    }

    // An installer path below the scratch directory ('\' separators).
    std::string path(const std::string& relative) const { return root.string() + "\\" + relative; }

    void write(const std::string& relative, const std::string& content)
    {
        fs::path file = root / relative;
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        std::FILE* out = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(out, nullptr) << file;
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    }

    std::string read(const std::string& relative) const
    {
        std::FILE* in = std::fopen((root / relative).string().c_str(), "rb");
        if (in == nullptr)
            return "<missing>";
        std::string content;
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            content.append(buffer, got);
        std::fclose(in);
        return content;
    }

    bool exists(const std::string& relative) const
    {
        std::error_code ignored;
        return fs::exists(root / relative, ignored);
    }
};

TEST_F(FileOpsTest, CopyFileMappedReplacesTargetAndKeepsTimeStamp)
{
    write("a.txt", "new content");
    write("b.txt", "old content that is longer");
    struct stat before;
    ASSERT_EQ(::stat((root / "a.txt").string().c_str(), &before), 0);
    char target[PATH_SIZE];
    std::snprintf(target, sizeof target, "%s", path("b.txt").c_str());
    EXPECT_TRUE(copy_file_mapped(path("a.txt").c_str(), target, false));
    EXPECT_EQ(read("b.txt"), "new content");
    struct stat after;
    ASSERT_EQ(::stat((root / "b.txt").string().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    int files = 0;  // no temporary file is left beside the target
    for (const fs::directory_entry& item : fs::directory_iterator(root)) {
        (void)item;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// A copy that could not take its source's time is not a complete copy: the
// target stays as it was and no temporary file is left behind.
TEST_F(FileOpsTest, CopyThatCannotTakeTheTimeFailsAndKeepsTarget)
{
    write("a.txt", "new content");
    write("b.txt", "kept");
    file_write_calls.set_times = [](const char*, std::int64_t, std::int64_t) { return -1; };
    char target[PATH_SIZE];
    std::snprintf(target, sizeof target, "%s", path("b.txt").c_str());
    bool copied = copy_file_mapped(path("a.txt").c_str(), target, false);
    file_write_calls = runtime_write_calls;
    EXPECT_FALSE(copied);
    EXPECT_EQ(read("b.txt"), "kept");
    int files = 0;
    for (const fs::directory_entry& item : fs::directory_iterator(root)) {
        (void)item;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST_F(FileOpsTest, CopyFileMappedFailsQuietlyWithoutSource)
{
    write("b.txt", "kept");
    char target[PATH_SIZE];
    std::snprintf(target, sizeof target, "%s", path("b.txt").c_str());
    EXPECT_FALSE(copy_file_mapped(path("missing.txt").c_str(), target, false));
    EXPECT_EQ(read("b.txt"), "kept");
}

TEST_F(FileOpsTest, CopyFileOntoItselfKeepsContent)
{
    write("same.txt", "content");
    char target[PATH_SIZE];
    std::snprintf(target, sizeof target, "%s", path("SAME.TXT").c_str());
    EXPECT_TRUE(copy_file_mapped(path("same.txt").c_str(), target, false));
    EXPECT_EQ(read("same.txt"), "content");
}

// The first legacy name that ends the target decides; names are compared in
// any letter case and the new name replaces just that ending.
TEST_F(FileOpsTest, LegacyNamesMapOnlyAsEndingOfTarget)
{
    struct Case {
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\NEW\\OPTIONS\\QELPATH.DAT", "C:\\NEW\\options\\standard.qpa"},
        {"C:\\NEW\\OPTIONS\\STANDARD", "C:\\NEW\\options\\standard.qel"},
        {"C:\\NEW\\options\\qel.key", "C:\\NEW\\options\\standard.qky"},
        {"C:\\NEW\\SCRIPT\\QELEVENT.CMD", "C:\\NEW\\script\\qelevent.qrx"},
        {"C:\\NEW\\SETTINGS\\QELPATH.DAT", "C:\\NEW\\SETTINGS\\QELPATH.DAT"},
        {"C:\\NEW\\OPTIONS\\KEEP.TXT", "C:\\NEW\\OPTIONS\\KEEP.TXT"},
        {"QELPATH.DAT", "QELPATH.DAT"},
    };
    for (const Case& c : cases) {
        char target[PATH_SIZE];
        std::snprintf(target, sizeof target, "%s", c.target);
        copy_file_mapped(path("no such source").c_str(), target, true);
        EXPECT_STREQ(target, c.expected) << c.target;
        std::snprintf(target, sizeof target, "%s", c.target);
        copy_file_mapped(path("no such source").c_str(), target, false);
        EXPECT_STREQ(target, c.target) << "unmapped " << c.target;
    }
}

TEST_F(FileOpsTest, CopyTreeMapsLegacyNamesUnderOptionsDirectory)
{
    write("OLD/OPTIONS/QELPATH.DAT", "path file");
    write("OLD/OPTIONS/KEEP.TXT", "keep");
    write("OLD/OPTIONS/.profile", "dot file");
    write("OLD/OPTIONS/.cache/skip.txt", "hidden directory");
    write("OLD/OPTIONS/SUB/DEEP/inner.txt", "inner");
    fs::create_directories(root / "NEW");
    EXPECT_TRUE(copy_tree(path("OLD\\OPTIONS").c_str(), path("NEW\\OPTIONS").c_str(), true));
    EXPECT_EQ(read("NEW/OPTIONS/standard.qpa"), "path file");
    EXPECT_FALSE(exists("NEW/OPTIONS/QELPATH.DAT"));
    EXPECT_EQ(read("NEW/OPTIONS/KEEP.TXT"), "keep");
    EXPECT_EQ(read("NEW/OPTIONS/.profile"), "dot file");
    EXPECT_FALSE(exists("NEW/OPTIONS/.cache"));
    EXPECT_EQ(read("NEW/OPTIONS/SUB/DEEP/inner.txt"), "inner");
}

TEST_F(FileOpsTest, CopyTreeKeepsNamesOutsideOptionsDirectory)
{
    write("OLD/OPTIONS/QELPATH.DAT", "path file");
    EXPECT_TRUE(copy_tree(path("OLD\\OPTIONS").c_str(), path("SETTINGS").c_str(), true));
    EXPECT_EQ(read("SETTINGS/QELPATH.DAT"), "path file");
    EXPECT_FALSE(exists("SETTINGS/standard.qpa"));
}

TEST_F(FileOpsTest, CopyTreeRefusesEmptyNamesAndItself)
{
    write("DATA/file.txt", "x");
    EXPECT_FALSE(copy_tree("", path("X").c_str(), false));
    EXPECT_FALSE(copy_tree(path("DATA").c_str(), "", false));
    std::string same = root.string() + "\\data";
    std::string upper = root.string() + "\\DATA";
    EXPECT_FALSE(copy_tree(same.c_str(), upper.c_str(), false));
    EXPECT_EQ(read("DATA/file.txt"), "x");
}

// Only one level is created: a target below a missing directory fails, and
// the source's files count as not copied. A missing source has nothing to copy.
TEST_F(FileOpsTest, CopyTreeFailsWhenTargetCannotBeCreated)
{
    write("SRC/file.txt", "x");
    bool complete = true;
    EXPECT_FALSE(copy_tree(path("SRC").c_str(), path("MISSING\\TARGET").c_str(), false, &complete));
    EXPECT_FALSE(complete);
    EXPECT_FALSE(exists("MISSING"));
    EXPECT_FALSE(copy_tree(path("NO SOURCE").c_str(), path("MISSING\\TARGET").c_str(), false, &complete));
    EXPECT_TRUE(complete);
}

// A file under the new name was written by a newer version and stays.
TEST_F(FileOpsTest, RenamingCopyCopiesLegacyFilesToNewNames)
{
    write("QEL/OPTIONS/QELPATH.DAT", "paths");
    write("QEL/OPTIONS/QEL.KEY", "key");
    write("QEL/SCRIPT/QELEVENT.CMD", "event");
    write("QEL/OPTIONS/STANDARD.QKY", "current keys");
    EXPECT_TRUE(delete_old_files(path("QEL").c_str(), 0));
    EXPECT_EQ(read("QEL/OPTIONS/standard.qpa"), "paths");
    EXPECT_EQ(read("QEL/OPTIONS/STANDARD.QKY"), "current keys");
    EXPECT_EQ(read("QEL/OPTIONS/QEL.KEY"), "key");
    EXPECT_EQ(read("QEL/SCRIPT/qelevent.qrx"), "event");
    EXPECT_EQ(read("QEL/OPTIONS/QELPATH.DAT"), "paths") << "the legacy file stays";
    EXPECT_FALSE(exists("QEL/OPTIONS/standard.qel"));
}

TEST_F(FileOpsTest, RenamingCopyWithoutLegacyFilesChangesNothing)
{
    write("QEL/OPTIONS/STANDARD.QPA", "current");
    delete_old_files(path("QEL").c_str(), 0);
    EXPECT_EQ(read("QEL/OPTIONS/STANDARD.QPA"), "current");
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(root / "QEL"); it != fs::recursive_directory_iterator(); ++it)
        ++count;
    EXPECT_EQ(count, 2u);  // OPTIONS and STANDARD.QPA
}

const char* const sample_files[] = {"1_first", "2_ifelse", "3_loop", "4_modem", "5_reply", "6_calbbs", "7_calbbs"};

TEST_F(FileOpsTest, CleanUpRemovesObsoleteFilesAndEmptySampleDirectory)
{
    settings.dialog_window = os_LoadDlg(nullptr, nullptr, plain_dialog, nullptr, 100, nullptr);
    ASSERT_NE(settings.dialog_window, nullptr);
    const char* obsolete[] = {"OPTIONS/QELPATH.DAT", "OPTIONS/STANDARD", "vw_gif.exe", "CHNNPIPE.HLP",
                              "SCRIPT/QELEVENT.CMD", "LOG/dummy.tmp", "UPLOAD/dummy.tmp", "DOWNLOAD/dummy.tmp"};
    for (const char* name : obsolete)
        write(std::string("QEL/") + name, "old");
    for (const char* name : sample_files)
        write(std::string("QEL/SCRIPT/RXSAMPLE/MISC/") + name, "sample");
    write("QEL/OPTIONS/STANDARD.QPA", "current");
    write("QEL/README.DOC", "current");
    delete_old_files(path("QEL").c_str(), 1);
    for (const char* name : obsolete)
        EXPECT_FALSE(exists(std::string("QEL/") + name)) << name;
    EXPECT_FALSE(exists("QEL/SCRIPT/RXSAMPLE/MISC"));
    EXPECT_TRUE(exists("QEL/SCRIPT/RXSAMPLE"));
    EXPECT_TRUE(exists("QEL/LOG"));
    EXPECT_EQ(read("QEL/OPTIONS/STANDARD.QPA"), "current");
    EXPECT_EQ(read("QEL/README.DOC"), "current");
    EXPECT_EQ(headless_control_text(settings.dialog_window, 309), catalogue_text(msg_status_deleting));
}

TEST_F(FileOpsTest, CleanUpKeepsSampleDirectoryWithOtherFiles)
{
    for (const char* name : sample_files)
        write(std::string("QEL/SCRIPT/RXSAMPLE/MISC/") + name, "sample");
    write("QEL/SCRIPT/RXSAMPLE/MISC/mine.qrx", "user's own");
    delete_old_files(path("QEL").c_str(), 1);
    for (const char* name : sample_files)
        EXPECT_FALSE(exists(std::string("QEL/SCRIPT/RXSAMPLE/MISC/") + name)) << name;
    EXPECT_EQ(read("QEL/SCRIPT/RXSAMPLE/MISC/mine.qrx"), "user's own");
}

TEST_F(FileOpsTest, CleanUpLeavesPlaceholdersOutsideDestination)
{
    write("DATA/LOG/dummy.tmp", "placeholder elsewhere");
    write("QEL/LOG/dummy.tmp", "placeholder");
    delete_old_files(path("QEL").c_str(), 1);
    EXPECT_FALSE(exists("QEL/LOG/dummy.tmp"));
    EXPECT_TRUE(exists("DATA/LOG/dummy.tmp"));
}

TEST_F(FileOpsTest, OtherModesDoNothing)
{
    write("QEL/OPTIONS/QELPATH.DAT", "paths");
    delete_old_files(path("QEL").c_str(), 2);
    delete_old_files(path("QEL").c_str(), -1);
    EXPECT_TRUE(exists("QEL/OPTIONS/QELPATH.DAT"));
    EXPECT_FALSE(exists("QEL/OPTIONS/standard.qpa"));
}

}  // namespace
