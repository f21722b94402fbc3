// The checks qelpack makes before it writes anything. Every rule lives in the
// one table of rules.cpp; a finding names the file and the rule.
#pragma once
#include <string>
#include <vector>

#include "tools/qelpack/product_tree.h"
#include "tools/qelpack/setup_contract.h"

// Everything one run of qelpack reads and writes.
struct PackPlan {
    ProductTree tree;
    DistFolder dist;
    std::string setup_exe;  // empty when none was found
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
bool has_errors(const std::vector<Finding>& findings);
// "qelpack: error [rule]: subject: text"
std::string finding_line(const Finding& finding);
