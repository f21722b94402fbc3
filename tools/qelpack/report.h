// The one-screen report of a distribution: entries, sizes, ratio, where the
// files go, what lies beside setup.exe, and the warnings.
#pragma once
#include <string>
#include <vector>

#include "tools/qelpack/archive_writer.h"
#include "tools/qelpack/rules.h"

// The report written beside each archive.
constexpr const char* REPORT_NAME = "qelpack-report.txt";

// The first line: where the distribution lies and which archive it holds.
std::string report_head(const std::string& folder, const Language& language);
// The rest, the same for every language.
std::string report_body(const PackPlan& plan, const ArchiveTotals& totals, const std::vector<Finding>& findings);
