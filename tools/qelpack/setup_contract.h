// What setup.exe expects of its distribution: the archive names and their
// languages, the files it takes from beside itself, the folders of the
// archive that it sends to the data directories, and the limits of its entry
// table and of its engine.
#pragma once
#include <cstdint>

// The installer's entry table: 250 slots of 150 bytes, the slot after the
// last entry empty, so 249 entries of at most 149 characters.
constexpr int MAX_ENTRIES = 249;
constexpr int MAX_NAME_LENGTH = 149;
// Sizes are counted in 32 bits (the entries' and their sum).
constexpr uint64_t MAX_TOTAL_SIZE = 0xFFFFFFFFu;
// The 32-bit engine refuses archives of 2 GiB and more.
constexpr uint64_t MAX_ARCHIVE_SIZE = 0x7FFFFFFFu;

// setup.exe takes the first of the three archives it finds beside it; its
// name fixes the language of the run.
struct Language {
    const char* code;     // --lang and the name of the language's output folder
    const char* archive;  // the archive's file name
    const char* name;
};
inline constexpr Language languages[] = {
    {"en", "INSTALL.FIL", "English"},
    {"de", "INSTALLD.FIL", "German"},
    {"fr", "INSTALLF.FIL", "French"},
};

// Files setup.exe takes from its own folder: the documents it copies into the
// destination and shows, the libraries it copies, the shortcuts' icons.
enum class DistRole { document, library, icon };
struct DistFile {
    const char* name;
    DistRole role;
};
inline constexpr DistFile dist_files[] = {
    {"DEVELOP.DOC", DistRole::document},  {"VERSIONS.DOC", DistRole::document},
    {"PROBLEMS.DOC", DistRole::document}, {"ISDN.DOC", DistRole::document},
    {"REGISTER.DOC", DistRole::document}, {"FEATURES.DOC", DistRole::document},
    {"README.DOC", DistRole::document},   {"FENDRAKE.DLL", DistRole::library},
    {"VESKOS2.DLL", DistRole::library},   {"VESKWIN.DLL", DistRole::library},
    {"inst_doc.ico", DistRole::icon},     {"inst_ger.ico", DistRole::icon},
    {"inst_usa.ico", DistRole::icon},     {"inst_aus.ico", DistRole::icon},
    {"inst_dk.ico", DistRole::icon},
};
constexpr const char* SETUP_NAME = "setup.exe";

// Top-level folders of the archive whose files go to the data directory the
// dialog chooses (letter case ignored), keeping their sub-folders. Every
// other entry goes into the destination without its folders.
inline constexpr const char* data_folders[] = {"LOG", "OPTIONS", "SCRIPT", "UPLOAD", "DOWNLOAD"};
