// One run of qelpack: read and check everything, then for each language
// build the distribution complete in a new folder beside the language's
// folder, verify it, and swap it in, so that the language's folder is always
// either the earlier complete one or the new complete one.
#pragma once
#include <string>

#include "tools/qelpack/platform.h"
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
constexpr int PACK_REFUSED = 1;  // a check failed, or another run holds OUT_DIR: nothing written
constexpr int PACK_USAGE = 2;    // wrong arguments, or a folder to read is missing
constexpr int PACK_FAILED = 3;   // writing or verification failed: OUT_DIR's folders as they were

// Temporary folders in OUT_DIR begin with this.
constexpr const char* TEMPORARY_PREFIX = ".qelpack-";

int run_qelpack(const PackOptions& options);

// Reads the folders the options name; false, with a message, when one is
// missing or the language is unknown.
bool make_plan(const PackOptions& options, PackPlan& plan);

// The two halves of a run, apart for the tests: the checks (PACK_OK or
// PACK_REFUSED, the findings printed) and the writing.
int check_run(PackPlan& plan, std::vector<Finding>& findings);
// lock: the run's lock on OUT_DIR, taken here unless held already.
int write_run(const PackPlan& plan, const std::vector<Finding>& findings, FolderLock& lock);
