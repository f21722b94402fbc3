#include "tools/qelpack/distribution.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/qelpack/archive_writer.h"
#include "tools/qelpack/platform.h"
#include "tools/qelpack/report.h"
#include "tools/qelpack/verify.h"

namespace fs = std::filesystem;

namespace {

// One language's distribution, built in folder and swapped into target.
struct LanguageBuild {
    const Language* language;
    std::string target;
    std::string folder;
};

std::string shown(const std::string& path) { return printable(path); }

const char* open_fault(OpenResult result)
{
    return result == OpenResult::not_a_file   ? "[not-a-file]: %s: no longer a plain file\n"
           : result == OpenResult::unreadable ? "[unreadable]: %s: cannot be read\n"
                                              : "[changed]: %s: changed since it was checked\n";
}

// Copies the file the scan saw as identity into the new file target, in
// bounded pieces, exactly its checked size, keeping its time.
bool copy_checked(const std::string& source, const FileIdentity& identity, const std::string& target)
{
    static unsigned char buffer[1 << 16];
    InputFile in;
    OpenResult opened = open_checked(source, identity, in);
    if (opened != OpenResult::opened) {
        std::fputs("qelpack: error ", stderr);
        std::fprintf(stderr, open_fault(opened), shown(source).c_str());
        return false;
    }
    OutputFile out;
    remember_temporary(target);
    if (!create_exclusive(target, out)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be created\n", shown(target).c_str());
        return false;
    }
    uint64_t left = identity.size;
    while (left > 0) {
        long got = read_some(in, buffer, left < sizeof buffer ? static_cast<size_t>(left) : sizeof buffer);
        if (got <= 0) {
            std::fprintf(stderr, "qelpack: error [%s]: %s: %s\n", got < 0 ? "unreadable" : "changed",
                         shown(source).c_str(), got < 0 ? "cannot be read to its end" : "shorter than when checked");
            return false;
        }
        if (!write_all(out, buffer, static_cast<size_t>(got))) {
            std::fprintf(stderr, "qelpack: error: %s: cannot be written\n", shown(target).c_str());
            return false;
        }
        left -= static_cast<uint64_t>(got);
    }
    if (read_some(in, buffer, 1) != 0) {
        std::fprintf(stderr, "qelpack: error [changed]: %s: longer than when checked\n", shown(source).c_str());
        return false;
    }
    if (!finish_output(out) || !set_modified_time(target, identity.mtime)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be written to its end\n", shown(target).c_str());
        return false;
    }
    return true;
}

bool write_text(const std::string& target, const std::string& text)
{
    OutputFile out;
    remember_temporary(target);
    if (create_exclusive(target, out) && write_all(out, text.data(), text.size()) && finish_output(out))
        return true;
    std::fprintf(stderr, "qelpack: error: %s: cannot be written\n", shown(target).c_str());
    return false;
}

// The archive: written and verified once, copied for every further language.
bool place_archive(const PackPlan& plan, const LanguageBuild& build, const LanguageBuild* written,
                   ArchiveTotals& totals)
{
    std::string archive = (fs::path(build.folder) / build.language->archive).string();
    if (written == nullptr) {
        remember_temporary(archive);
        return write_archive(archive, plan.tree.files, totals) &&
               verify_archive(build.folder, build.language->archive, plan.tree.files);
    }
    std::string source = (fs::path(written->folder) / written->language->archive).string();
    FileIdentity identity;
    return inspect_path(source, identity) && copy_checked(source, identity, archive);
}

// The language's folder complete: the archive, setup.exe, DIST_DIR's files
// and the report, each on the disk, and the folder's entries too.
bool build_folder(const PackPlan& plan, LanguageBuild& build, const LanguageBuild* written, ArchiveTotals& totals,
                  const std::vector<Finding>& findings, std::string& report)
{
    FileIdentity present;
    if (!inspect_path(build.target, present) ||
        (present.kind != FileKind::missing && present.kind != FileKind::directory)) {
        std::fprintf(stderr, "qelpack: error: %s: in the way of the language's folder, and not a folder\n",
                     shown(build.target).c_str());
        return false;
    }
    std::string prefix = std::string(TEMPORARY_PREFIX) + build.language->code + "-";
    if (!make_unique_folder(plan.out_dir, prefix, build.folder)) {
        std::fprintf(stderr, "qelpack: error: %s: no temporary folder can be made in it\n", shown(plan.out_dir).c_str());
        build.folder.clear();
        return false;
    }
    remember_temporary(build.folder);
    if (!place_archive(plan, build, written, totals) ||
        !copy_checked(plan.setup_exe, plan.setup_identity, (fs::path(build.folder) / SETUP_NAME).string()))
        return false;
    for (const DistCopy& copy : dist_copies(plan)) {
        std::string source = (fs::path(plan.dist.root) / copy.entry->name).string();
        if (!copy_checked(source, copy.entry->identity, (fs::path(build.folder) / copy.file->name).string()))
            return false;
    }
    report = report_head(build.target, *build.language) + report_body(plan, totals, findings);
    if (!write_text((fs::path(build.folder) / REPORT_NAME).string(), report))
        return false;
    if (!sync_folder(build.folder)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be put on the disk\n", shown(build.folder).c_str());
        return false;
    }
    return true;
}

void remove_folders(const std::vector<LanguageBuild>& builds)
{
    for (const LanguageBuild& build : builds) {
        std::error_code error;
        if (!build.folder.empty())
            fs::remove_all(build.folder, error);
    }
}

// Swaps every new folder in, each in one step where the platform can, and
// removes the earlier folders; no signal cuts this short.
bool swap_in(const PackPlan& plan, std::vector<LanguageBuild>& builds)
{
    hold_ending_signals(true);
    bool swapped = true;
    for (LanguageBuild& build : builds) {
        bool aside = false;
        if (swapped && !swap_folder(build.folder, build.target, aside)) {
            std::fprintf(stderr, "qelpack: error: %s: the new folder cannot take its place\n",
                         shown(build.target).c_str());
            swapped = false;
        }
        std::error_code error;
        fs::remove_all(build.folder, error);  // the earlier folder, or the new one that did not land
        build.folder.clear();
    }
    if (swapped && !sync_folder(plan.out_dir)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be put on the disk\n", shown(plan.out_dir).c_str());
        swapped = false;
    }
    forget_temporaries();
    hold_ending_signals(false);
    return swapped;
}

void tell_held(const PackPlan& plan)
{
    std::fprintf(stderr, "qelpack: error: %s: another qelpack run holds %s; nothing written\n",
                 shown(plan.out_dir).c_str(), shown(lock_name(plan.out_dir)).c_str());
}

// OUT_DIR made if need be and locked for the run (unless it is already).
int take_out_dir(const PackPlan& plan, FolderLock& lock)
{
    std::error_code error;
    fs::create_directories(plan.out_dir, error);
    if (error || !fs::is_directory(plan.out_dir, error)) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be made a folder\n", shown(plan.out_dir).c_str());
        return PACK_FAILED;
    }
    if (lock.handle >= 0)
        return PACK_OK;
    LockResult locked = lock_folder(plan.out_dir, lock);
    if (locked == LockResult::held_elsewhere) {
        tell_held(plan);
        return PACK_REFUSED;
    }
    if (locked == LockResult::failed) {
        std::fprintf(stderr, "qelpack: error: %s: cannot be locked (%s)\n", shown(plan.out_dir).c_str(),
                     shown(lock_name(plan.out_dir)).c_str());
        return PACK_FAILED;
    }
    return PACK_OK;
}

}  // namespace

bool make_plan(const PackOptions& options, PackPlan& plan)
{
    if (options.out_dir.empty()) {
        std::fprintf(stderr, "qelpack: OUT_DIR is empty: name the output folder\n");
        return false;
    }
    if (!scan_product(options.product_dir, plan.tree)) {
        std::fprintf(stderr, "qelpack: PRODUCT_DIR %s is not a folder\n", shown(options.product_dir).c_str());
        return false;
    }
    if (!scan_dist(options.dist_dir, plan.dist)) {
        std::fprintf(stderr, "qelpack: DIST_DIR %s is not a folder that can be read\n", shown(options.dist_dir).c_str());
        return false;
    }
    plan.out_dir = options.out_dir;
    plan.setup_exe = options.setup_exe;
    if (plan.setup_exe.empty()) {
        const DistEntry* found = find_in_dist(plan.dist, SETUP_NAME);
        if (found != nullptr)
            plan.setup_exe = (fs::path(options.dist_dir) / found->name).string();
    }
    if (!plan.setup_exe.empty())
        inspect_path(plan.setup_exe, plan.setup_identity);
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

int check_run(PackPlan& plan, std::vector<Finding>& findings)
{
    findings = check_plan(plan);
    // The files are read only when nothing else refuses the run.
    if (!has_errors(findings))
        check_contents(plan, findings);
    for (const Finding& finding : findings)
        std::fprintf(stderr, "%s\n", finding_line(finding).c_str());
    if (has_errors(findings)) {
        std::fprintf(stderr, "qelpack: nothing written\n");
        return PACK_REFUSED;
    }
    return PACK_OK;
}

int write_run(const PackPlan& plan, const std::vector<Finding>& findings, FolderLock& lock)
{
    int status = take_out_dir(plan, lock);
    if (status != PACK_OK)
        return status;
    catch_ending_signals();
    std::vector<LanguageBuild> builds;
    for (const Language* language : plan.languages)
        builds.push_back(LanguageBuild{language, language_folder(plan, *language), ""});
    std::string report;
    ArchiveTotals totals;
    for (size_t i = 0; i < builds.size(); ++i) {
        if (!build_folder(plan, builds[i], i == 0 ? nullptr : &builds[0], totals, findings, report)) {
            remove_folders(builds);
            forget_temporaries();
            return PACK_FAILED;
        }
    }
    if (!swap_in(plan, builds))
        return PACK_FAILED;
    for (const LanguageBuild& build : builds)
        std::fputs(report_head(build.target, *build.language).c_str(), stdout);
    std::fputs(report_body(plan, totals, findings).c_str(), stdout);
    return PACK_OK;
}

int run_qelpack(const PackOptions& options)
{
    PackPlan plan;
    if (!make_plan(options, plan))
        return PACK_USAGE;
    // A run already at work on OUT_DIR is told before this one reads anything.
    FolderLock lock;
    std::error_code error;
    if (fs::is_directory(plan.out_dir, error) && lock_folder(plan.out_dir, lock) == LockResult::held_elsewhere) {
        tell_held(plan);
        return PACK_REFUSED;
    }
    std::vector<Finding> findings;
    int status = check_run(plan, findings);
    return status != PACK_OK ? status : write_run(plan, findings, lock);
}
