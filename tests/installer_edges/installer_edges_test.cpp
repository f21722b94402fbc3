// Installations at the edges, each run through the headless window layer as
// the user would start it: names holding wildcard characters, an entry call
// that extracts nothing, a carry-over into its own source tree, paths that no
// longer fit the path buffer, the file copy's attributes and temporary name,
// an earlier installation whose options file is a directory, the order of
// the trace lines, entry names that look like options, a disk that fills up
// during the backup or the options conversion, copies that cannot replace
// their target, and the renaming copy of legacy settings files. Every case
// states what the user must find afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "installer/catalogue.h"
#include "installer/dialog.h"
#include "installer/file_system.h"
#include "installer/install_choices.h"
#include "installer/overwrite_questions.h"
#include "installer/settings.h"
#include "installer/worker.h"
#include "tests/support/disk_faults.h"
#include "tests/support/installer_harness.h"
#include "tests/support/installer_scratch.h"
#include "tests/support/zip_writer.h"
#include "windowlayer/headless/headless.h"
#include "windowlayer/os_layer.h"

namespace fs = std::filesystem;

namespace {

// Called with the number of each progress message the worker sends; lets a
// case act between two entries.
std::function<void(int)> on_progress;
int progress_messages = 0;

intptr_t progress_bar(OsWindow window, uint32_t message, uintptr_t first, intptr_t second)
{
    if (message != OS_MSG_PROGRESS)
        return os_DefaultWindowProc(window, message, first, second);
    ++progress_messages;
    if (on_progress)
        on_progress(progress_messages);
    return 0;
}

// One installation's surroundings: a scratch root with the program's
// directory "dist" (the current directory) and the destination "QEL".
struct Installation {
    ScratchDirectory scratch;
    fs::path root{scratch.path()};
    std::string trace;  // the error stream of the run

    // An installer path below the root ('\' separators).
    std::string path(const std::string& relative) const
    {
        std::string text = root.string() + "\\" + relative;
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    // The file an installer path names on this system, in any letter case.
    std::string native(const std::string& installer_path) const
    {
        char out[PATH_SIZE * 2];
        return native_path(out, sizeof out, installer_path.c_str()) ? out : installer_path;
    }
    bool exists(const std::string& installer_path) const
    {
        std::error_code ignored;
        return fs::exists(native(installer_path), ignored);
    }
    std::string read(const std::string& installer_path) const
    {
        return exists(installer_path) ? read_bytes(native(installer_path)) : "<missing>";
    }
    // Writes a file at an installer path, creating its directories; false when
    // this system cannot hold it.
    bool write(const std::string& installer_path, const std::string& content) const
    {
        std::string file = installer_path;
        std::replace(file.begin(), file.end(), '\\', static_cast<char>(fs::path::preferred_separator));
        std::error_code error;
        fs::create_directories(fs::path(file).parent_path(), error);
        return write_bytes(file, content) && fs::exists(file, error);
    }
    // An installer path below the root of exactly `length` characters, made of
    // components short enough for every file system.
    std::string path_of_length(std::size_t length) const
    {
        std::string text = root.string();
        while (text.size() < length) {
            std::size_t room = length - text.size() - 1;
            text += "\\" + std::string(std::min<std::size_t>(room, 60), 'D');
        }
        return text;
    }
    void write_archive(ZipArchive& zip) const
    {
        if (!zip.write_file((root / "dist" / "INSTALL.FIL").string()))
            ADD_FAILURE() << "the archive could not be written";
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const HeadlessMessageBox& box : headless_boxes())
            texts.push_back(box.text);
        return texts;
    }
    bool all_done() const { return boxes() == std::vector<std::string>{catalogue_text(msg_all_done)}; }
    bool failed() const
    {
        return boxes() == std::vector<std::string>{catalogue_text(msg_install_error)} && settings.install_failed == 1;
    }
    // The error box last, after any questions, and no success box.
    bool failed_after_questions() const
    {
        std::vector<std::string> texts = boxes();
        return !texts.empty() && texts.back() == catalogue_text(msg_install_error) &&
               std::count(texts.begin(), texts.end(), catalogue_text(msg_all_done)) == 0 &&
               settings.install_failed == 1;
    }
};

// The dialog's part at Install (with template 100 standing in for the
// dialog), then the worker on this thread.
void run_worker(Installation& run)
{
    settings.dialog_window = os_LoadDlg(nullptr, nullptr, plain_dialog, nullptr, 100, nullptr);
    ASSERT_NE(settings.dialog_window, nullptr);
    take_install_choices();
    ::testing::internal::CaptureStdout();  // the listing
    ::testing::internal::CaptureStderr();
    install_worker(0);
    run.trace = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
}

struct EdgeCase {
    const char* label;
    // Prepares settings, archive and files; false when that failed, which
    // fails the case.
    std::function<bool(Installation&)> arrange;
    std::function<void(Installation&)> act;
    std::function<void(Installation&)> check;
    // Names that only POSIX file systems can hold: skipped on Windows, and
    // the test's name says so.
    bool posix_names_only = false;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.label;
}

// Settings of a plain installation into root\QEL.
void default_settings(Installation& run)
{
    set(settings.archive_file, (run.root / "dist" / "INSTALL.FIL").string());
    set(settings.destination_path, run.path("QEL"));
    set(settings.log_path, run.path("QEL\\LOG"));
    set(settings.options_path, run.path("QEL\\OPTIONS"));
    set(settings.script_path, run.path("QEL\\SCRIPT"));
    set(settings.upload_path, run.path("QEL\\UPLOAD"));
    set(settings.download_path, run.path("QEL\\DOWNLOAD"));
}

// --- Names with wildcard characters -----------------------------------------------

// Each entry is extracted by its own call, and each call selects exactly its
// own entry: RX[1].QRX is not read as the set "[1]" (which would select
// RX1.QRX), nor A*B.TXT as "A, anything, B".
const EdgeCase bracket_names = {
    "names holding '[' and ']' are installed, each with its own bytes",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("SCRIPT/SAMPLES/RX[1].QRX", "bracket one");
        zip.add("SCRIPT/SAMPLES/RX1.QRX", "plain one");
        zip.add("SCRIPT/SAMPLES/RX]2[.QRX", "reversed");
        zip.add("[README].DOC", "bracketed").made_by_host = 11;  // NTFS: the name keeps its case
        zip.add("R.DOC", "single letter").made_by_host = 11;
        zip.add("DOCS\\GUIDE.TXT", "backslash separator");  // as some Windows tools write
        run.write_archive(zip);
        return true;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        EXPECT_EQ(run.read(run.path("QEL\\SCRIPT\\SAMPLES\\RX[1].QRX")), "bracket one");
        EXPECT_EQ(run.read(run.path("QEL\\SCRIPT\\SAMPLES\\RX1.QRX")), "plain one");
        EXPECT_EQ(run.read(run.path("QEL\\SCRIPT\\SAMPLES\\RX]2[.QRX")), "reversed");
        EXPECT_EQ(run.read(run.path("QEL\\[README].DOC")), "bracketed");
        EXPECT_EQ(run.read(run.path("QEL\\R.DOC")), "single letter");
        EXPECT_EQ(run.read(run.path("QEL\\GUIDE.TXT")), "backslash separator");
    },
};

// Only POSIX file systems can hold '*' and '?' in names.
const EdgeCase star_and_question_names = {
    "names holding '*' and '?' select only themselves",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("AXB.TXT", "letter x").made_by_host = 3;
        zip.add("A*B.TXT", "star").made_by_host = 3;
        zip.add("Q?.TXT", "question").made_by_host = 3;
        zip.add("QQ.TXT", "two q").made_by_host = 3;
        run.write_archive(zip);
        return true;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        EXPECT_EQ(read_bytes((run.root / "QEL" / "AXB.TXT").string()), "letter x");
        EXPECT_EQ(read_bytes((run.root / "QEL" / "A*B.TXT").string()), "star");
        EXPECT_EQ(read_bytes((run.root / "QEL" / "Q?.TXT").string()), "question");
        EXPECT_EQ(read_bytes((run.root / "QEL" / "QQ.TXT").string()), "two q");
    },
    true,
};

// The archive loses its second entry between the listing and that entry's
// call: the call extracts nothing, and that is a failed installation.
const EdgeCase entry_not_extracted = {
    "an entry call that extracts nothing fails the installation",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("FIRST.DAT", "first");
        zip.add("SECOND.DAT", "second");
        run.write_archive(zip);
        on_progress = [&run](int message) {
            if (message != 1)
                return;
            ZipArchive changed;
            changed.add("FIRST.DAT", "first");
            run.write_archive(changed);
        };
        return true;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.failed()) << ::testing::PrintToString(run.boxes());
        EXPECT_FALSE(run.exists(run.path("QEL\\SECOND.DAT")));
    },
};

// --- Carry-over into its own source tree -------------------------------------

const EdgeCase scripts_into_own_subtree = {
    "a script directory inside the earlier one is copied once, not into itself",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("README.DOC", "r");
        run.write_archive(zip);
        set(settings.existing_path, run.path("OLD"));
        set(settings.previous_script_dir, run.path("OLD\\SCRIPT"));
        set(settings.previous_version, "3.00");
        set(settings.script_path, run.path("OLD\\SCRIPT\\NEW"));
        return run.write(run.path("OLD\\SCRIPT\\A.QRX"), "a") && run.write(run.path("OLD\\SCRIPT\\SUB\\B.QRX"), "b");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        EXPECT_EQ(run.read(run.path("OLD\\SCRIPT\\NEW\\A.QRX")), "a");
        EXPECT_EQ(run.read(run.path("OLD\\SCRIPT\\NEW\\SUB\\B.QRX")), "b");
        EXPECT_FALSE(run.exists(run.path("OLD\\SCRIPT\\NEW\\NEW")));
    },
};

// --- Paths that do not fit 260 bytes -----------------------------------------------

// With a destination of 232 characters the clean-up's name
// ...\script\rxsample\misc\1_first does not fit; cut to 259 characters it
// would name ...\1_fir, another file, which must stay.
const EdgeCase clean_up_on_long_destination = {
    "the clean-up deletes no file that a cut name would hit",
    [](Installation& run) {
        std::string destination = run.path_of_length(232);
        set(settings.destination_path, destination);
        ZipArchive zip;
        zip.add("QEL.EXE", "program");
        run.write_archive(zip);
        return run.write(destination + "\\SCRIPT\\RXSAMPLE\\MISC\\1_FIR", "unrelated");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        std::string destination = settings.destination_path;
        EXPECT_EQ(run.read(destination + "\\QEL.EXE"), "program");
        EXPECT_EQ(run.read(destination + "\\SCRIPT\\RXSAMPLE\\MISC\\1_FIR"), "unrelated");
    },
};

// The earlier path of 253 characters leaves no room for "\PHONEBK"; cut to
// 259 characters, the name would copy the file PHONE into the new
// installation's phone book.
const EdgeCase phone_book_of_long_earlier_path = {
    "no phone book is copied from a name that was cut",
    [](Installation& run) {
        std::string earlier = run.path_of_length(253);
        set(settings.existing_path, earlier);
        ZipArchive zip;
        zip.add("QEL.EXE", "program");
        run.write_archive(zip);
        return run.write(earlier + "\\PHONE", "not the phone book");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        EXPECT_FALSE(run.exists(run.path("QEL\\PHONEBK")));
    },
};

// An entry whose path below the script directory does not fit: cut inside
// its directory name, the entry would land in the script directory itself.
const EdgeCase entry_path_too_long = {
    "an entry whose path does not fit is not put into another directory",
    [](Installation& run) {
        std::string scripts = run.path_of_length(190);
        set(settings.script_path, scripts);
        ZipArchive zip;
        zip.add("SCRIPT/" + std::string(70, 'L') + "/X.QRX", "deep");
        run.write_archive(zip);
        return true;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.failed()) << ::testing::PrintToString(run.boxes());
        EXPECT_FALSE(run.exists(std::string(settings.script_path) + "\\X.QRX"));
    },
};

// The earlier options file STANDARD of a version before 2.90 is carried over
// as standard.qel; in an options directory of 248 characters that name does
// not fit, and cut to 259 characters it would replace the file standard.q.
// The file that could not be carried over makes the installation fail.
const EdgeCase legacy_name_past_the_limit = {
    "a legacy name that does not fit once mapped replaces no other file and fails the run",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("QEL.EXE", "program");
        run.write_archive(zip);
        if (!run.write(run.path("OLD\\OPTIONS\\STANDARD"), "legacy options"))
            return false;
        set(settings.existing_path, run.path("OLD"));
        set(settings.previous_options_dir, run.path("OLD\\OPTIONS"));
        set(settings.previous_version, "2.51");
        std::string options = run.path_of_length(240) + "\\OPTIONS";
        set(settings.options_path, options);
        return run.write(options + "\\standard.q", "unrelated");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.failed()) << ::testing::PrintToString(run.boxes());
        std::string options = settings.options_path;
        EXPECT_EQ(run.read(options + "\\standard.q"), "unrelated");
        EXPECT_FALSE(run.exists(options + "\\STANDARD"));
    },
};

// --- The file copy ---------------------------------------------------------------------

// A read-only phone book stays read-only in the new installation, as the
// system's own copy keeps attributes.
const EdgeCase read_only_phone_book = {
    "a copied file keeps the source's read-only attribute",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("QEL.EXE", "program");
        run.write_archive(zip);
        set(settings.existing_path, run.path("OLD"));
        std::string phone_book = run.path("OLD\\PHONEBK");
        if (!run.write(phone_book, "numbers"))
            return false;
        std::error_code error;
        fs::permissions(run.native(phone_book), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        return !error;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        std::string copy = run.native(run.path("QEL\\PHONEBK"));
        EXPECT_EQ(run.read(copy), "numbers");
        std::error_code error;
        fs::perms permissions = fs::status(copy, error).permissions();
        EXPECT_EQ(permissions & fs::perms::owner_write, fs::perms::none);
        // Writable again, so that the scratch directory can go.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, error);
        fs::permissions(run.native(run.path("OLD\\PHONEBK")), fs::perms::owner_write, fs::perm_options::add, error);
    },
};

// A document copied into a destination of 246 characters gets a path of 259,
// the most a path may have; the copy's temporary file must not pass it.
const EdgeCase document_at_path_limit = {
    "a copy whose target has 259 characters succeeds",
    [](Installation& run) {
        std::string destination = run.path_of_length(246);
        set(settings.destination_path, destination);
        ZipArchive zip;
        zip.add("LOG/dummy.tmp", "");
        run.write_archive(zip);
        std::error_code error;
        fs::create_directories(run.native(destination), error);
        return !error && run.write(run.path("dist\\FEATURES.DOC"), "features");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done());
        std::string target = std::string(settings.destination_path) + "\\FEATURES.DOC";
        ASSERT_EQ(target.size(), 259u);
        EXPECT_EQ(run.read(target), "features");
    },
};

// --- The earlier installation's options file ------------------------------------

// The dialog first reads an earlier installation whose options file names
// F:\DL for downloads; then the user names one whose OPTIONS\STANDARD.QPA is
// a directory. Neither file opens there, so the names read before stay.
const EdgeCase options_file_is_a_directory = {
    "an options file that is a directory keeps the directory names",
    [](Installation& run) {
        if (!run.write(run.path("FIRST\\OPTIONS\\STANDARD.QPA"), "QPA3.07\nDownloadPath=\"F:\\DL\"\n"))
            return false;
        std::error_code error;
        fs::create_directories(run.native(run.path("SECOND\\OPTIONS")) + "/STANDARD.QPA", error);
        headless_set_profile("Quellane ", "HomePath", run.path("FIRST").c_str());
        headless_set_cwd(run.path("dist").c_str());
        return !error;
    },
    [](Installation& run) {
        OsWindow dialog = os_LoadDlg(nullptr, nullptr, install_dialog_proc, nullptr, 100, nullptr);
        ASSERT_NE(dialog, nullptr);
        settings.dialog_window = dialog;
        ASSERT_EQ(headless_control_text(dialog, ID_DOWNLOAD_PATH), "F:\\DL");
        os_SetWindowText(os_SubWin(dialog, ID_EXISTING_PATH), run.path("SECOND").c_str());
    },
    [](Installation&) {
        EXPECT_EQ(settings.previous_found, 0);
        EXPECT_STREQ(settings.download_dir_name, "F:\\DL");
        EXPECT_EQ(headless_control_text(settings.dialog_window, ID_DOWNLOAD_PATH), "F:\\DL");
    },
};

// --- Trace lines --------------------------------------------------------------------

// The engine's own messages about an entry come before both trace lines.
// The entry is sound but cannot be written: a directory holds its name.
const EdgeCase trace_after_engine_messages = {
    "both trace lines of an entry follow the engine's messages",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("BAD.DAT", "sound data").made_by_host = 11;
        run.write_archive(zip);
        std::error_code error;
        fs::create_directories(run.native(run.path("QEL\\BAD.DAT")), error);
        return !error;
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.failed());
        std::size_t message = run.trace.find("cannot create");
        std::size_t lines = run.trace.find("get_zip_name(BAD.DAT)\nget_zip_name() return=50\n\n");
        ASSERT_NE(message, std::string::npos) << run.trace;
        ASSERT_NE(lines, std::string::npos) << run.trace;
        EXPECT_LT(message, lines) << run.trace;
    },
};

// --- Entry names that look like options ---------------------------------------------

// Each entry call selects its own entry even when the name begins with '-':
// "-x" is not the start of an exclusion list (which would extract every other
// entry flat into the destination), "-d" not a second target directory.
const EdgeCase names_like_options = {
    "entries named -x and -d are installed as themselves",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("-x", "named like an option").made_by_host = 11;
        zip.add("-d", "named like the target option").made_by_host = 11;
        zip.add("SCRIPT/A.QRX", "sample script");
        zip.add("OPTIONS/STANDARD.QPA", "QPA3.00\n");
        zip.add("LOG/dummy.tmp", "");
        run.write_archive(zip);
        return run.write(run.path("QEL\\A.QRX"), "user's own script");
    },
    run_worker,
    [](Installation& run) {
        EXPECT_TRUE(run.all_done()) << ::testing::PrintToString(run.boxes());
        EXPECT_EQ(run.read(run.path("QEL\\-x")), "named like an option");
        EXPECT_EQ(run.read(run.path("QEL\\-d")), "named like the target option");
        EXPECT_EQ(run.read(run.path("QEL\\SCRIPT\\A.QRX")), "sample script");
        EXPECT_EQ(run.read(run.path("QEL\\A.QRX")), "user's own script");
        EXPECT_FALSE(run.exists(run.path("QEL\\STANDARD.QPA")));
        EXPECT_FALSE(run.exists(run.path("QEL\\dummy.tmp")));
        EXPECT_FALSE(run.exists(run.path("dist\\-d")));
    },
};

// --- Full disk ----------------------------------------------------------------------------

// The user's options file of 10,753 bytes, naming directories of its own.
std::string users_options()
{
    std::string text = "QPA3.00\nDownloadPath=\"D:\\OLD\\DL\"\nScriptPath=\"D:\\OLD\\SCRIPT\"\n";
    for (int i = 0; text.size() < 10753; ++i)
        text += "Setting" + std::to_string(1000 + i) + "=\"user value\"\n";
    text.resize(10752);
    return text + "\n";
}

// Only the user's file is left in the options directory: no backup, no
// temporary file.
void expect_options_untouched(Installation& run)
{
    EXPECT_TRUE(run.failed_after_questions()) << ::testing::PrintToString(run.boxes());
    EXPECT_EQ(run.read(run.path("QEL\\OPTIONS\\STANDARD.QPA")), users_options());
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& item : fs::directory_iterator(run.native(run.path("QEL\\OPTIONS")), ignored))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"STANDARD.QPA"});
}

// Yes to the options question: the backup of the user's file does not fit.
// A backup cut short is no backup, so the file is not replaced.
EdgeCase backup_on_full_disk(DiskFault fault)
{
    return {
        fault == DiskFault::SHORT_WRITE ? "backup cut short by a short write"
        : fault == DiskFault::CLOSE_HIDES_FLUSH ? "backup cut short, the close hiding the failed flush"
                                                : "backup cut short without any call failing",
        [fault](Installation& run) {
            ZipArchive zip;
            zip.add("OPTIONS/STANDARD.QPA", "QPA3.00\nDownloadPath=\"DOWNLOAD\"\n").made_by_host = 11;
            run.write_archive(zip);
            inject_disk_fault(fault, 8192);
            return run.write(run.path("QEL\\OPTIONS\\STANDARD.QPA"), users_options());
        },
        run_worker,
        expect_options_untouched,
    };
}

// No to the options question: the user's file is converted, and the
// converted file does not fit (room 8192) or nothing fits (room 0).
EdgeCase conversion_on_full_disk(DiskFault fault, std::size_t room)
{
    return {
        room == 0 ? "converted options file without room"
        : fault == DiskFault::SHORT_WRITE ? "converted options file cut short by a short write"
        : fault == DiskFault::CLOSE_HIDES_FLUSH ? "converted options file cut short, the close hiding the failed flush"
                                                : "converted options file cut short without any call failing",
        [fault, room](Installation& run) {
            ZipArchive zip;
            zip.add("OPTIONS/STANDARD.QPA", "QPA3.00\nDownloadPath=\"DOWNLOAD\"\n").made_by_host = 11;
            run.write_archive(zip);
            headless_set_default_answer(0);
            inject_disk_fault(fault, room);
            return run.write(run.path("QEL\\OPTIONS\\STANDARD.QPA"), users_options());
        },
        run_worker,
        expect_options_untouched,
    };
}

// --- Failed copies are reported -------------------------------------------------------

// A copy that cannot replace its target (here a directory of that name, as a
// library held open by a running program cannot be replaced) fails the run;
// the clean-up, which deletes files, does not run then.
EdgeCase copy_blocked(const char* label, const char* source, const char* blocked_target)
{
    return {
        label,
        [source, blocked_target](Installation& run) {
            ZipArchive zip;
            zip.add("LOG/dummy.tmp", "");
            run.write_archive(zip);
            set(settings.existing_path, run.path("OLD"));
            set(settings.previous_options_dir, run.path("OLD\\OPTIONS"));
            set(settings.previous_version, "3.00");
            std::error_code error;
            fs::create_directories(run.native(run.path(blocked_target)), error);
            return !error && run.write(run.path(source), "data");
        },
        run_worker,
        [blocked_target](Installation& run) {
            EXPECT_TRUE(run.failed()) << ::testing::PrintToString(run.boxes());
            EXPECT_TRUE(is_directory(run.path(blocked_target).c_str()));
            EXPECT_TRUE(run.exists(run.path("QEL\\LOG\\dummy.tmp"))) << "no clean-up after a failure";
        },
    };
}

// --- The renaming copy of legacy settings files -------------------------------------

// Install pressed in the dialog on the destination, which then runs the
// worker on a thread of its own.
void press_install(Installation& run)
{
    OsWindow dialog = os_LoadDlg(nullptr, nullptr, install_dialog_proc, nullptr, 100, nullptr);
    ASSERT_NE(dialog, nullptr);
    settings.dialog_window = dialog;
    ASSERT_TRUE(headless_type_text(dialog, ID_DESTINATION_PATH, run.path("QEL").c_str()));
    ::testing::internal::CaptureStdout();  // the listing
    os_SendMsg(dialog, OS_RAW_COMMAND, ID_INSTALL, 0);
    headless_join_threads();
    ::testing::internal::GetCapturedStdout();
}

const char* const old_path_file = "QEL2.07\nDOWNLOAD\nx\nUPLOAD\nx\nLOG\nSCRIPT\nOPTIONS\n";

// An old path file beside the current options file: the current one is the
// newer and is what the options question backs up.
const EdgeCase renaming_keeps_newer_file = {
    "the renaming copy keeps the current options file",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("OPTIONS/STANDARD.QPA", "QPA3.00\nDownloadPath=\"DOWNLOAD\"\n").made_by_host = 11;
        run.write_archive(zip);
        headless_set_cwd(run.path("dist").c_str());
        return run.write(run.path("QEL\\OPTIONS\\QELPATH.DAT"), old_path_file) &&
               run.write(run.path("QEL\\OPTIONS\\STANDARD.QPA"), users_options());
    },
    press_install,
    [](Installation& run) {
        std::vector<std::string> expected = {catalogue_text(msg_overwrite_options), catalogue_text(msg_all_done),
                                             catalogue_text(msg_backups_made)};
        EXPECT_EQ(run.boxes(), expected);
        EXPECT_EQ(run.read(run.path("QEL\\OPTIONS\\STANDARD.0PA")), users_options());
        EXPECT_FALSE(run.exists(run.path("QEL\\OPTIONS\\QELPATH.DAT")));
    },
};

// The legacy path file cannot be copied to its new name: nothing is
// installed, the legacy file stays, and the run ends with the error box.
const EdgeCase renaming_copy_fails = {
    "a failed renaming copy fails the run before anything is installed",
    [](Installation& run) {
        ZipArchive zip;
        zip.add("QEL.EXE", "program");
        run.write_archive(zip);
        headless_set_cwd(run.path("dist").c_str());
        inject_disk_fault(DiskFault::SHORT_WRITE, 0);
        return run.write(run.path("QEL\\OPTIONS\\QELPATH.DAT"), old_path_file);
    },
    press_install,
    [](Installation& run) {
        EXPECT_TRUE(run.failed()) << ::testing::PrintToString(run.boxes());
        EXPECT_EQ(run.read(run.path("QEL\\OPTIONS\\QELPATH.DAT")), old_path_file);
        EXPECT_FALSE(run.exists(run.path("QEL\\OPTIONS\\STANDARD.QPA")));
        EXPECT_FALSE(run.exists(run.path("QEL\\QEL.EXE")));
    },
};

const EdgeCase edge_cases[] = {
    bracket_names,
    star_and_question_names,
    entry_not_extracted,
    scripts_into_own_subtree,
    clean_up_on_long_destination,
    phone_book_of_long_earlier_path,
    entry_path_too_long,
    legacy_name_past_the_limit,
    read_only_phone_book,
    document_at_path_limit,
    options_file_is_a_directory,
    trace_after_engine_messages,
    names_like_options,
    backup_on_full_disk(DiskFault::SHORT_WRITE),
    backup_on_full_disk(DiskFault::CLOSE_HIDES_FLUSH),
    backup_on_full_disk(DiskFault::SILENT_LOSS),
    conversion_on_full_disk(DiskFault::SHORT_WRITE, 8192),
    conversion_on_full_disk(DiskFault::CLOSE_HIDES_FLUSH, 8192),
    conversion_on_full_disk(DiskFault::SILENT_LOSS, 8192),
    conversion_on_full_disk(DiskFault::SHORT_WRITE, 0),
    copy_blocked("a document that cannot be copied fails the run", "dist\\README.DOC", "QEL\\README.DOC"),
    copy_blocked("a library that cannot be copied fails the run", "dist\\VESKWIN.DLL", "QEL\\VESKWIN.DLL"),
    copy_blocked("a phone book that cannot be carried over fails the run", "OLD\\PHONEBK", "QEL\\PHONEBK"),
    copy_blocked("an options file that cannot be carried over fails the run", "OLD\\OPTIONS\\KEEP.TXT",
                 "QEL\\OPTIONS\\KEEP.TXT"),
    renaming_keeps_newer_file,
    renaming_copy_fails,
};

class InstallerEdge : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override
    {
        headless_reset();
        reset_install_settings();
        reset_entry_table();
        install_choices_taken = 0;
        options_overwrite_always = 0;
        options_overwrite_never = 0;
        on_progress = nullptr;
        progress_messages = 0;
        std::error_code ignored;
        fs::create_directories(run.root / "dist", ignored);
        fs::create_directories(run.root / "xdg" / "applications", ignored);
        set_environment("XDG_DATA_HOME", (run.root / "xdg").string().c_str());
        fs::current_path(run.root / "dist", ignored);  // the program's directory
        os_RegisterClass("ProgressBar", progress_bar, 0, 0);
        default_settings(run);
    }
    void TearDown() override
    {
        on_progress = nullptr;
        remove_disk_fault();
        headless_reset();
        reset_install_settings();
    }

    CurrentDirectoryGuard cwd;
    Installation run;
};

TEST_P(InstallerEdge, EndsAsTheUserMustFindIt)
{
    const EdgeCase& edge = GetParam();
#ifdef _WIN32
    if (edge.posix_names_only)
        GTEST_SKIP() << "only POSIX file systems hold these names";
#endif
    ASSERT_TRUE(edge.arrange(run)) << "the case could not be arranged";
    edge.act(run);
    edge.check(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerEdge, ::testing::ValuesIn(edge_cases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return "case" + std::to_string(info.index) +
                                    (info.param.posix_names_only ? "_PosixFileSystemsOnly" : "");
                         });

}  // namespace
