// One run of qelpack: read and check everything, then for each language
// write the archive, verify it, and lay out the distribution beside it.
#pragma once
#include <string>

#include "tools/qelpack/rules.h"

struct PackOptions {
    std::string product_dir;
    std::string dist_dir;
    std::string out_dir;
    std::string language = "en";  // en, de, fr or all
    std::string setup_exe;        // empty: setup.exe from DIST_DIR
};

// Exit statuses of qelpack.
constexpr int PACK_OK = 0;       // written and verified (warnings may have been shown)
constexpr int PACK_REFUSED = 1;  // a check failed: nothing written
constexpr int PACK_USAGE = 2;    // wrong arguments, or a folder to read is missing
constexpr int PACK_FAILED = 3;   // writing or verification failed

// The report written beside each archive.
constexpr const char* REPORT_NAME = "qelpack-report.txt";

int run_qelpack(const PackOptions& options);

// Reads the folders the options name; false, with a message, when one is
// missing or the language is unknown.
bool make_plan(const PackOptions& options, PackPlan& plan);
