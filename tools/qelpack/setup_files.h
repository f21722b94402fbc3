// The contract with setup.exe as qelpack lays it out: one output folder per
// language, and the files copied beside setup.exe with the part each plays.
#pragma once
#include <array>
#include <iterator>

#include "installer/setup_contract.h"

struct Language {
    const char* code;     // --lang and the name of the language's output folder
    const char* archive;  // the archive's file name
    const char* name;
};
inline constexpr Language languages[ARCHIVE_COUNT] = {
    {"en", archive_names[0], "English"},
    {"de", archive_names[1], "German"},
    {"fr", archive_names[2], "French"},
};

enum class DistRole { document, library, icon };
struct DistFile {
    const char* name;
    DistRole role;
};

constexpr size_t DIST_FILE_COUNT = std::size(document_names) + std::size(library_names) + std::size(icon_names);

constexpr std::array<DistFile, DIST_FILE_COUNT> make_dist_files()
{
    std::array<DistFile, DIST_FILE_COUNT> files{};
    size_t next = 0;
    for (const char* name : document_names)
        files[next++] = DistFile{name, DistRole::document};
    for (const char* name : library_names)
        files[next++] = DistFile{name, DistRole::library};
    for (const char* name : icon_names)
        files[next++] = DistFile{name, DistRole::icon};
    return files;
}

// Every file setup.exe takes from its own folder.
inline constexpr std::array<DistFile, DIST_FILE_COUNT> dist_files = make_dist_files();
