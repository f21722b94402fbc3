// What setup.exe expects of its distribution, and so what qelpack, which
// builds distributions, checks and lays out: the archive names and their
// languages, the files setup.exe takes from beside itself, the folders of the
// archive that go to the data directories, the files its clean-up deletes and
// the limits of its entry table and of its engine. setup.exe and qelpack both
// read these tables; nothing here depends on either of them.
#pragma once
#include <cstdint>

// The entry table the listing fills: the slot after the last entry stays
// empty, and a slot holds a name and its terminator.
constexpr int ENTRY_SLOTS = 250;
constexpr int MAX_TABLE_ENTRIES = ENTRY_SLOTS - 1;
constexpr int ENTRY_SLOT_SIZE = 150;
constexpr int MAX_NAME_LENGTH = ENTRY_SLOT_SIZE - 1;
// Sizes are counted in 32 bits (the entries' and their sum).
constexpr uint64_t MAX_TOTAL_SIZE = 0xFFFFFFFFu;
// The 32-bit engine refuses archives of 2 GiB and more.
constexpr uint64_t MAX_ARCHIVE_SIZE = 0x7FFFFFFFu;

// Archive names in the order setup.exe looks for them beside itself; the
// first found fixes the language of the run (the index is the language).
constexpr int ARCHIVE_COUNT = 3;
inline constexpr const char* archive_names[ARCHIVE_COUNT] = {"INSTALL.FIL", "INSTALLD.FIL", "INSTALLF.FIL"};

constexpr const char* SETUP_NAME = "setup.exe";

// The product's documents, copied from setup.exe's folder into the
// destination (over an extracted file of the same name) and shown after a
// successful installation, in this order.
enum DocumentIndex { DEVELOP_DOC, VERSIONS_DOC, PROBLEMS_DOC, ISDN_DOC, REGISTER_DOC, FEATURES_DOC, README_DOC };
constexpr int DOCUMENT_COUNT = 7;
inline constexpr const char* document_names[DOCUMENT_COUNT] = {
    "DEVELOP.DOC", "VERSIONS.DOC", "PROBLEMS.DOC", "ISDN.DOC", "REGISTER.DOC", "FEATURES.DOC", "README.DOC",
};

// Shared libraries, copied like the documents.
inline constexpr const char* library_names[] = {"FENDRAKE.DLL", "VESKOS2.DLL", "VESKWIN.DLL"};

// Icons of the start-menu shortcuts, taken from setup.exe's folder.
enum IconIndex { DOCUMENT_ICON, GERMAN_DEALER_ICON, US_DEALER_ICON, AUSTRALIAN_DEALER_ICON, DANISH_DEALER_ICON };
inline constexpr const char* icon_names[] = {"inst_doc.ico", "inst_ger.ico", "inst_usa.ico", "inst_aus.ico",
                                             "inst_dk.ico"};

// Top-level folders of the archive whose files go to the data directory the
// dialog chooses (letter case ignored), keeping their sub-folders, in the
// order they are tried. Every other entry goes into the destination without
// its folders.
enum DataFolderIndex { LOG_FOLDER, OPTIONS_FOLDER, SCRIPT_FOLDER, UPLOAD_FOLDER, DOWNLOAD_FOLDER };
inline constexpr const char* data_folders[] = {"LOG", "OPTIONS", "SCRIPT", "UPLOAD", "DOWNLOAD"};

// Files the product no longer uses, deleted by the clean-up after a
// successful installation, relative to the installation directory; '!' marks
// a directory, removed only when it has become empty. The sample files come
// before their directory so that it can go.
inline constexpr const char* obsolete_files[] = {
    "options\\standard",
    "options\\qelpath.dat",
    "options\\qelphone.fee",
    "options\\qel.key",
    "options\\qeltool.bar",
    "options\\qelphone.opt",
    "vw_gif.exe",
    "vw_jpg.exe",
    "xfrcisb.dll",
    "xfrkerm.dll",
    "chnmodem.hlp",
    "chntlnet.hlp",
    "chnnpipe.hlp",
    "script\\rxsample\\misc\\1_first",
    "script\\rxsample\\misc\\2_ifelse",
    "script\\rxsample\\misc\\3_loop",
    "script\\rxsample\\misc\\4_modem",
    "script\\rxsample\\misc\\5_reply",
    "script\\rxsample\\misc\\6_calbbs",
    "script\\rxsample\\misc\\7_calbbs",
    "!script\\rxsample\\misc",
    "script\\qelevent.cmd",
    "log\\dummy.tmp",
    "upload\\dummy.tmp",
    "download\\dummy.tmp",
};
