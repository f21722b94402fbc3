#include "tools/qelpack/rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/qelpack/archive_writer.h"

namespace fs = std::filesystem;

namespace {

using Findings = std::vector<Finding>;

struct Rule {
    const char* key;
    Severity severity;
    const char* text;  // "{}" stands for the finding's detail
    // A test of one archive name: the detail of its fault, or "" when the
    // name keeps the rule ...
    std::string (*name_fault)(const std::string& name);
    // ... or a check of the whole plan that reports each subject it finds.
    void (*check)(const PackPlan& plan, const Rule& rule, Findings& findings);
};

void report(Findings& findings, const Rule& rule, const std::string& subject, const std::string& detail = "")
{
    std::string text = rule.text;
    size_t slot = text.find("{}");
    if (slot != std::string::npos)
        text.replace(slot, 2, detail);
    findings.push_back(Finding{rule.key, rule.severity, subject, text});
}

std::vector<std::string> components(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(name.substr(start, slash - start));
    parts.push_back(name.substr(start));
    return parts;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- tests of one name ----

std::string long_name(const std::string& name)
{
    return name.size() > static_cast<size_t>(MAX_NAME_LENGTH) ? std::to_string(name.size()) : "";
}

std::string forbidden_character(const std::string& name)
{
    for (unsigned char c : name) {
        char shown[32];
        if (c < 0x20)
            std::snprintf(shown, sizeof shown, "control character 0x%02X", c);
        else if (std::strchr("<>:\"\\|?*", c) != nullptr)
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            continue;
        return shown;
    }
    return "";
}

std::string not_ascii(const std::string& name)
{
    for (unsigned char c : name) {
        if (c >= 0x7F) {
            char shown[8];
            std::snprintf(shown, sizeof shown, "0x%02X", c);
            return shown;
        }
    }
    return "";
}

std::string dot_or_blank_end(const std::string& name)
{
    for (const std::string& part : components(name)) {
        if (!part.empty() && (part.back() == '.' || part.back() == ' '))
            return quoted(part);
    }
    return "";
}

bool is_device(const std::string& part)
{
    std::string base = upper(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

std::string device_name(const std::string& name)
{
    for (const std::string& part : components(name)) {
        if (is_device(part))
            return quoted(part);
    }
    return "";
}

// The engine cuts a last component at a ';' followed by nothing but digits.
std::string version_suffix(const std::string& name)
{
    size_t slash = name.rfind('/');
    size_t semicolon = name.rfind(';');
    if (semicolon == std::string::npos || (slash != std::string::npos && semicolon < slash))
        return "";
    for (size_t i = semicolon + 1; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return "";
    }
    return quoted(name.substr(semicolon));
}

// ---- checks of the whole plan ----

void no_files(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    if (plan.tree.files.empty())
        report(findings, rule, plan.tree.root);
}

void unreadable(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& name : plan.tree.unlistable)
        report(findings, rule, name);
}

void not_a_file(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& name : plan.tree.not_plain)
        report(findings, rule, name);
}

bool is_data_folder(const std::string& word)
{
    for (const char* folder : data_folders) {
        if (equal_ignoring_case(word, folder))
            return true;
    }
    return false;
}

void top_level_folder(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& dir : plan.tree.directories) {
        if (dir.find('/') == dir.size() - 1 && !is_data_folder(dir.substr(0, dir.size() - 1)))
            report(findings, rule, dir);
    }
}

void too_many_entries(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    const std::vector<ProductFile>& files = plan.tree.files;
    if (files.size() > static_cast<size_t>(MAX_ENTRIES))
        report(findings, rule, files[MAX_ENTRIES].name, std::to_string(files.size()));
}

void total_size(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    uint64_t total = 0;
    for (const ProductFile& file : plan.tree.files) {
        total += file.size;
        if (total > MAX_TOTAL_SIZE) {
            report(findings, rule, file.name);
            return;
        }
    }
}

// Every file and every folder above it, by the name Windows sees (letter
// case ignored); a second spelling of one name is reported once.
void same_name(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    std::map<std::string, std::string> spelling;  // lower-case name -> first spelling ('/' closes a folder)
    for (const ProductFile& file : plan.tree.files) {
        for (size_t end = file.name.find('/');; end = file.name.find('/', end + 1)) {
            bool folder = end != std::string::npos;
            std::string name = folder ? file.name.substr(0, end + 1) : file.name;
            std::string key = lower(folder ? name.substr(0, end) : name);
            auto [first, added] = spelling.emplace(key, name);
            if (!added && first->second != name) {
                report(findings, rule, name, first->second);
                first->second = name;  // report each further spelling once
            }
            if (!folder)
                break;
        }
    }
}

bool has_file_below(const PackPlan& plan, const std::string& folder)
{
    for (const ProductFile& file : plan.tree.files) {
        if (file.name.size() > folder.size() && equal_ignoring_case(file.name.substr(0, folder.size()), folder))
            return true;
    }
    return false;
}

// A folder arrives only with a file in it: the archive holds files alone.
// Each data folder is looked for; of the other folders the topmost empty one
// is named.
void empty_folder(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const char* word : data_folders) {
        std::string folder = std::string(word) + "/";
        for (const std::string& dir : plan.tree.directories) {
            if (equal_ignoring_case(dir, folder))
                folder = dir;
        }
        if (!has_file_below(plan, folder))
            report(findings, rule, folder);
    }
    for (const std::string& dir : plan.tree.directories) {
        size_t parent_end = dir.rfind('/', dir.size() - 2);
        if (parent_end == std::string::npos)
            continue;  // top level: a data folder, or refused
        if (!has_file_below(plan, dir) && has_file_below(plan, dir.substr(0, parent_end + 1)))
            report(findings, rule, dir);
    }
}

void dos_time(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const ProductFile& file : plan.tree.files) {
        DosStamp stamp = dos_stamp(file.mtime);
        if (!stamp.in_range)
            report(findings, rule, file.name, stamp.date < 0x8000 ? "1980-01-01" : "2107-12-31");
    }
}

void missing_dist_file(const PackPlan& plan, const Rule& rule, Findings& findings, DistRole role)
{
    for (const DistFile& file : dist_files) {
        if (file.role == role && find_in_dist(plan.dist, file.name) == nullptr)
            report(findings, rule, file.name);
    }
}

void document(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    missing_dist_file(plan, rule, findings, DistRole::document);
}

void library(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    missing_dist_file(plan, rule, findings, DistRole::library);
}

void icon(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    missing_dist_file(plan, rule, findings, DistRole::icon);
}

bool is_used_beside_setup(const std::string& name)
{
    for (const DistFile& file : dist_files) {
        if (equal_ignoring_case(name, file.name))
            return true;
    }
    return equal_ignoring_case(name, SETUP_NAME);
}

void dist_extra(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& name : plan.dist.names) {
        if (!is_used_beside_setup(name))
            report(findings, rule, name);
    }
}

void setup_missing(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    std::error_code error;
    if (plan.setup_exe.empty() || !fs::is_regular_file(plan.setup_exe, error))
        report(findings, rule, plan.setup_exe.empty() ? SETUP_NAME : plan.setup_exe);
}

void foreign_archive(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const Language* language : plan.languages) {
        std::string folder = language_folder(plan, *language);
        DistFolder present;
        if (!scan_dist(folder, present))
            continue;  // not made yet
        for (const Language& other : languages) {
            const std::string* found = find_in_dist(present, other.archive);
            if (&other != language && found != nullptr)
                report(findings, rule, (fs::path(folder) / *found).string());
        }
    }
}

// A file of setup.exe's that an earlier run left in the output folder and
// that this run does not replace.
void left_over(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const Language* language : plan.languages) {
        std::string folder = language_folder(plan, *language);
        DistFolder present;
        if (!scan_dist(folder, present))
            continue;
        for (const DistFile& file : dist_files) {
            const std::string* found = find_in_dist(present, file.name);
            if (found != nullptr && find_in_dist(plan.dist, file.name) == nullptr)
                report(findings, rule, (fs::path(folder) / *found).string());
        }
    }
}

void output_in_product(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    std::error_code error;
    fs::path product = fs::weakly_canonical(plan.tree.root, error);
    fs::path out = fs::weakly_canonical(plan.out_dir, error);
    for (fs::path up = out; !error && !up.empty(); up = up.parent_path()) {
        if (up == product) {
            report(findings, rule, plan.out_dir);
            return;
        }
        if (up == up.parent_path())
            return;
    }
}

constexpr Severity E = Severity::error;
constexpr Severity W = Severity::warning;

// clang-format off
constexpr Rule rules[] = {
    {"no-files", E, "the product tree holds no file, and setup.exe refuses an empty archive", nullptr, no_files},
    {"unreadable", E, "cannot be read", nullptr, unreadable},
    {"not-a-file", E, "neither a file nor a folder (a link or a device): put the file itself into the tree", nullptr, not_a_file},
    {"top-level-folder", E, "a folder at the top of the tree must be LOG, OPTIONS, SCRIPT, UPLOAD or DOWNLOAD: "
        "setup.exe puts the files of any other folder into the destination without their folders", nullptr, top_level_folder},
    {"entries", E, "the tree holds {} files, setup.exe's entry table 249: this is the first beyond", nullptr, too_many_entries},
    {"name-length", E, "a name of {} characters; setup.exe's entry table holds names of at most 149", long_name, nullptr},
    {"forbidden-character", E, "{}, a character Windows forbids in a name", forbidden_character, nullptr},
    {"not-ascii", E, "byte {} outside printable ASCII: the name would arrive in the customer's code page, or without it", not_ascii, nullptr},
    {"dot-or-blank-end", E, "{} ends in a dot or a blank, which Windows drops", dot_or_blank_end, nullptr},
    {"device-name", E, "{} is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without extension)", device_name, nullptr},
    {"version-suffix", E, "setup.exe cuts {} off the name as a version number", version_suffix, nullptr},
    {"same-name", E, "Windows does not tell this name apart from {}", nullptr, same_name},
    {"total-size", E, "the files pass 4 GiB - 1 bytes in total with this one; setup.exe counts sizes in 32 bits", nullptr, total_size},
    {"setup", E, "not found: give --setup PATH or put setup.exe into DIST_DIR", nullptr, setup_missing},
    {"foreign-archive", E, "another language's archive in the output folder; setup.exe takes the first of "
        "INSTALL.FIL, INSTALLD.FIL and INSTALLF.FIL it finds", nullptr, foreign_archive},
    {"output-in-product", E, "OUT_DIR lies inside PRODUCT_DIR, every file of which goes into the archive", nullptr, output_in_product},
    {"empty-folder", W, "no file in it, so the installation does not create it: put a placeholder file into it "
        "(the clean-up deletes LOG/, UPLOAD/ and DOWNLOAD/dummy.tmp at their default places)", nullptr, empty_folder},
    {"dos-time", W, "modified outside 1980-2107, which a DOS time cannot hold: stored as {}", nullptr, dos_time},
    {"document", W, "missing from DIST_DIR: setup.exe copies it into the destination and offers to show it", nullptr, document},
    {"library", W, "missing from DIST_DIR: setup.exe copies it into the destination", nullptr, library},
    {"icon", W, "missing from DIST_DIR: the shortcuts that use it get no icon", nullptr, icon},
    {"left-over", W, "left in the output folder by an earlier run and not in DIST_DIR: it would be shipped", nullptr, left_over},
    {"dist-extra", W, "in DIST_DIR but not used by setup.exe: not copied", nullptr, dist_extra},
};
// clang-format on

}  // namespace

std::string language_folder(const PackPlan& plan, const Language& language)
{
    return (fs::path(plan.out_dir) / language.code).make_preferred().string();
}

std::vector<Finding> check_plan(const PackPlan& plan)
{
    Findings findings;
    for (const Rule& rule : rules) {
        if (rule.check != nullptr) {
            rule.check(plan, rule, findings);
            continue;
        }
        for (const ProductFile& file : plan.tree.files) {
            std::string detail = rule.name_fault(file.name);
            if (!detail.empty())
                report(findings, rule, file.name, detail);
        }
    }
    return findings;
}

bool has_errors(const std::vector<Finding>& findings)
{
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::error)
            return true;
    }
    return false;
}

std::string finding_line(const Finding& finding)
{
    return std::string("qelpack: ") + (finding.severity == Severity::error ? "error" : "warning") + " [" +
           finding.rule + "]: " + finding.subject + ": " + finding.text;
}
