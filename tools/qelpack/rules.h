// The checks qelpack makes before it writes anything. Every rule lives in the
// one table of rules.cpp; a finding names the file and the rule.
#pragma once
#include <string>
#include <vector>

#include "tools/qelpack/product_tree.h"
#include "tools/qelpack/setup_files.h"

// Everything one run of qelpack reads and writes.
struct PackPlan {
    ProductTree tree;
    DistFolder dist;
    std::string setup_exe;  // empty when none was found
    FileIdentity setup_identity;
    std::string out_dir;
    std::vector<const Language*> languages;
};

// The folder that receives one language's distribution.
std::string language_folder(const PackPlan& plan, const Language& language);

enum class Severity { error, warning };

struct Finding {
    const char* rule;  // the rule's key
    Severity severity;
    std::string subject;  // the file or folder concerned
    std::string text;     // what is wrong, in words
};

std::vector<Finding> check_plan(const PackPlan& plan);
// Reads every file of the tree once, through the checks of the open file,
// and fills in its CRC-32; what cannot be read as the scan saw it is a finding.
void check_contents(PackPlan& plan, std::vector<Finding>& findings);
bool has_errors(const std::vector<Finding>& findings);
// "qelpack: error [rule]: subject: text", control characters shown as \xNN
std::string finding_line(const Finding& finding);
// text with its control characters shown as \xNN, safe for a terminal
std::string printable(const std::string& text);

// The files copied beside setup.exe: each found in DIST_DIR, with its name there.
struct DistCopy {
    const DistFile* file;
    const DistEntry* entry;
};
std::vector<DistCopy> dist_copies(const PackPlan& plan);
