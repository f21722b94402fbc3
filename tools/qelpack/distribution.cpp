#include "tools/qelpack/distribution.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/qelpack/archive_writer.h"
#include "tools/qelpack/report.h"
#include "tools/qelpack/rules.h"
#include "tools/qelpack/verify.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TEMPORARY_SUFFIX = ".qelpack-new";

// Lands temporary on target in one step.
bool replace_file(const std::string& temporary, const std::string& target)
{
    std::error_code error;
    fs::rename(temporary, target, error);
    if (!error)
        return true;
    std::fprintf(stderr, "qelpack: error: %s: cannot be replaced: %s\n", target.c_str(), error.message().c_str());
    fs::remove(temporary, error);
    return false;
}

// Writes bytes to a temporary file beside target, then puts it in target's place.
bool write_file(const std::string& target, const std::string& bytes)
{
    std::string temporary = target + TEMPORARY_SUFFIX;
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be created: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fflush(out) == 0 && std::ferror(out) == 0 && written;
    written = std::fclose(out) == 0 && written;
    if (!written) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be written\n", temporary.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return replace_file(temporary, target);
}

// A copy that keeps the source's modification time.
bool copy_file(const std::string& source, const std::string& target)
{
    std::string bytes;
    if (!read_whole_file(source, bytes)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be read\n", source.c_str());
        return false;
    }
    if (!write_file(target, bytes))
        return false;
    std::error_code error;
    fs::file_time_type time = fs::last_write_time(source, error);
    if (!error)
        fs::last_write_time(target, time, error);
    return true;
}

// The archive through a temporary file, which lands only once the engine has
// verified it.
bool make_archive(const PackPlan& plan, const std::string& folder, const Language& language, ArchiveTotals& totals)
{
    std::string archive = (fs::path(folder) / language.archive).string();
    std::string temporary = archive + TEMPORARY_SUFFIX;
    std::string listing = (fs::path(folder) / "qelpack-listing").string() + TEMPORARY_SUFFIX;
    if (!write_archive(temporary, plan.tree.files, totals) || !verify_archive(temporary, plan.tree.files, listing)) {
        std::remove(temporary.c_str());
        return false;
    }
    return replace_file(temporary, archive);
}

bool copy_beside(const PackPlan& plan, const std::string& folder)
{
    if (!copy_file(plan.setup_exe, (fs::path(folder) / SETUP_NAME).string()))
        return false;
    for (const DistFile& file : dist_files) {
        const std::string* found = find_in_dist(plan.dist, file.name);
        if (found != nullptr &&
            !copy_file((fs::path(plan.dist.root) / *found).string(), (fs::path(folder) / file.name).string()))
            return false;
    }
    return true;
}

// The language's folder with the archive, the files beside it and the report;
// the report's body is left in body.
bool make_distribution(const PackPlan& plan, const Language& language, const std::vector<Finding>& findings,
                       std::string& body)
{
    std::string folder = language_folder(plan, language);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be made: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    ArchiveTotals totals;
    if (!make_archive(plan, folder, language, totals) || !copy_beside(plan, folder))
        return false;
    std::string head = report_head(folder, language);
    body = report_body(plan, totals, findings);
    std::fputs(head.c_str(), stdout);
    return write_file((fs::path(folder) / REPORT_NAME).string(), head + body);
}

}  // namespace

bool make_plan(const PackOptions& options, PackPlan& plan)
{
    if (!scan_product(options.product_dir, plan.tree)) {
        std::fprintf(stderr, "qelpack: PRODUCT_DIR %s is not a folder\n", options.product_dir.c_str());
        return false;
    }
    if (!scan_dist(options.dist_dir, plan.dist)) {
        std::fprintf(stderr, "qelpack: DIST_DIR %s is not a folder that can be read\n", options.dist_dir.c_str());
        return false;
    }
    plan.out_dir = options.out_dir;
    plan.setup_exe = options.setup_exe;
    if (plan.setup_exe.empty()) {
        const std::string* found = find_in_dist(plan.dist, SETUP_NAME);
        if (found != nullptr)
            plan.setup_exe = (fs::path(options.dist_dir) / *found).string();
    }
    for (const Language& language : languages) {
        if (options.language == "all" || options.language == language.code)
            plan.languages.push_back(&language);
    }
    if (plan.languages.empty()) {
        std::fprintf(stderr, "qelpack: --lang takes en, de, fr or all\n");
        return false;
    }
    return true;
}

int run_qelpack(const PackOptions& options)
{
    PackPlan plan;
    if (!make_plan(options, plan))
        return PACK_USAGE;
    std::vector<Finding> findings = check_plan(plan);
    for (const Finding& finding : findings)
        std::fprintf(stderr, "%s\n", finding_line(finding).c_str());
    if (has_errors(findings) || !read_contents(plan.tree)) {
        std::fprintf(stderr, "qelpack: nothing written\n");
        return PACK_REFUSED;
    }
    std::string body;
    for (const Language* language : plan.languages) {
        if (!make_distribution(plan, *language, findings, body))
            return PACK_FAILED;
    }
    std::fputs(body.c_str(), stdout);
    return PACK_OK;
}
