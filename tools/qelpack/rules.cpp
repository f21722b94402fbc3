#include "tools/qelpack/rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/qelpack/archive_writer.h"
#include "tools/qelpack/report.h"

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

std::string dist_path(const PackPlan& plan, const DistEntry& entry)
{
    std::string name = entry.name.back() == '/' ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
    return (fs::path(plan.dist.root) / name).string();
}

// The files copied from outside the tree: setup.exe (when found) and those of DIST_DIR.
struct Source {
    std::string path;
    FileIdentity identity;
};

std::vector<Source> copied_sources(const PackPlan& plan)
{
    std::vector<Source> sources;
    if (!plan.setup_exe.empty() && plan.setup_identity.kind != FileKind::missing)
        sources.push_back(Source{plan.setup_exe, plan.setup_identity});
    for (const DistCopy& copy : dist_copies(plan))
        sources.push_back(Source{dist_path(plan, *copy.entry), copy.entry->identity});
    return sources;
}

void unreadable(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& name : plan.tree.unlistable)
        report(findings, rule, name);
    for (const Source& source : copied_sources(plan)) {
        InputFile in;
        if (source.identity.kind == FileKind::regular &&
            open_checked(source.path, source.identity, in) == OpenResult::unreadable)
            report(findings, rule, source.path);
    }
}

void not_a_file(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const std::string& name : plan.tree.not_plain)
        report(findings, rule, name);
    for (const Source& source : copied_sources(plan)) {
        if (source.identity.kind != FileKind::regular)
            report(findings, rule, source.path);
    }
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
    if (files.size() > static_cast<size_t>(MAX_TABLE_ENTRIES))
        report(findings, rule, files[MAX_TABLE_ENTRIES].name, std::to_string(files.size()));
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
    for (const DistFile& file : dist_files) {
        const DistEntry* twin = nullptr;
        const DistEntry* first = find_in_dist(plan.dist, file.name, &twin);
        if (twin != nullptr)
            report(findings, rule, dist_path(plan, *twin), first->name);
    }
    const DistEntry* setup_twin = nullptr;
    const DistEntry* setup_first = find_in_dist(plan.dist, SETUP_NAME, &setup_twin);
    if (setup_twin != nullptr && plan.setup_exe == dist_path(plan, *setup_first))
        report(findings, rule, dist_path(plan, *setup_twin), setup_first->name);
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
    for (const DistEntry& entry : plan.dist.entries) {
        if (!is_used_beside_setup(entry.name))
            report(findings, rule, entry.name);
    }
}

void setup_missing(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    if (plan.setup_exe.empty() || plan.setup_identity.kind == FileKind::missing)
        report(findings, rule, plan.setup_exe.empty() ? SETUP_NAME : plan.setup_exe);
}

uint32_t field(const unsigned char* bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// What keeps the file's first bytes from being a 32-bit Windows GUI
// program's: its MZ header, the PE header it points at, the machine (i386),
// the optional header (PE32) and the subsystem (2, the GUI); "" for none.
std::string program_fault(const unsigned char* bytes, size_t count)
{
    constexpr size_t PE_POINTER = 0x3C, MACHINE = 4, OPTIONAL_HEADER = 24, SUBSYSTEM = 68;
    if (count < PE_POINTER + 4 || bytes[0] != 'M' || bytes[1] != 'Z')
        return "no MZ header";
    size_t pe = field(bytes, PE_POINTER, 4);
    if (pe > count - 4 || std::memcmp(bytes + pe, "PE\0\0", 4) != 0)
        return "no PE header";
    if (pe + OPTIONAL_HEADER + SUBSYSTEM + 2 > count)
        return "a PE header cut short";
    if (field(bytes, pe + MACHINE, 2) != 0x14C)
        return "a program for another machine than i386";
    if (field(bytes, pe + OPTIONAL_HEADER, 2) != 0x10B)
        return "no 32-bit optional header";
    uint32_t subsystem = field(bytes, pe + OPTIONAL_HEADER + SUBSYSTEM, 2);
    if (subsystem != 2)
        return "subsystem " + std::to_string(subsystem) + ", not the Windows GUI";
    return "";
}

void setup_program(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    static unsigned char head[1 << 16];
    InputFile in;
    if (plan.setup_exe.empty() || plan.setup_identity.kind != FileKind::regular ||
        open_checked(plan.setup_exe, plan.setup_identity, in) != OpenResult::opened)
        return;  // refused by another rule
    size_t count = 0;
    for (long got; count < sizeof head && (got = read_some(in, head + count, sizeof head - count)) > 0;)
        count += static_cast<size_t>(got);
    std::string fault = program_fault(head, count);
    if (!fault.empty())
        report(findings, rule, plan.setup_exe, fault);
}

void foreign_archive(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const Language* language : plan.languages) {
        std::string folder = language_folder(plan, *language);
        DistFolder present;
        if (!scan_dist(folder, present))
            continue;  // not made yet
        for (const Language& other : languages) {
            const DistEntry* found = find_in_dist(present, other.archive);
            if (&other != language && found != nullptr)
                report(findings, rule, (fs::path(folder) / found->name).string());
        }
    }
}

// Whether this run puts a file of that name into the language's folder.
bool made_by_run(const PackPlan& plan, const Language& language, const std::string& name)
{
    if (equal_ignoring_case(name, language.archive) || equal_ignoring_case(name, SETUP_NAME) ||
        equal_ignoring_case(name, REPORT_NAME))
        return true;
    for (const DistCopy& copy : dist_copies(plan)) {
        if (equal_ignoring_case(name, copy.file->name))
            return true;
    }
    return false;
}

// Whatever an earlier run (or anyone) left in the output folder that this
// run does not make: the folder is replaced as a whole, so it goes.
void left_over(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const Language* language : plan.languages) {
        std::string folder = language_folder(plan, *language);
        DistFolder present;
        if (!scan_dist(folder, present))
            continue;
        for (const DistEntry& entry : present.entries) {
            if (!made_by_run(plan, *language, entry.name))
                report(findings, rule, (fs::path(folder) / entry.name).string());
        }
    }
}

// Whether inner is outer or lies below it.
bool is_within(const fs::path& inner, const fs::path& outer)
{
    auto in = inner.begin();
    for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
        if (out->empty() && std::next(out) == outer.end())
            break;  // a closing separator
        if (in == inner.end() || *in != *out)
            return false;
    }
    return true;
}

// The output folder must not be or lie inside what is read, and a language
// folder, which is replaced as a whole, must not hold it; links are followed
// to where they lead, and a path that cannot be followed is refused.
void output_in_product(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    std::vector<std::string> read = {plan.tree.root};
    for (const Source& source : copied_sources(plan))
        read.push_back(source.path);
    std::vector<std::string> written = {plan.out_dir};
    for (const Language* language : plan.languages)
        written.push_back(language_folder(plan, *language));
    for (const std::string& source : read) {
        std::error_code error;
        fs::path source_path = fs::weakly_canonical(fs::absolute(source, error), error);
        for (size_t i = 0; !error && i < written.size(); ++i) {
            fs::path out_path = fs::weakly_canonical(fs::absolute(written[i], error), error);
            if (!error && (is_within(out_path, source_path) || (i > 0 && is_within(source_path, out_path)))) {
                report(findings, rule, written[i], source);
                return;
            }
        }
        if (error) {
            report(findings, rule, plan.out_dir, source + " (its real path cannot be told: " + error.message() + ")");
            return;
        }
    }
}

// A product file that the clean-up deletes when the data folders lie at
// their default places (the placeholders it is meant to delete excepted).
void cleaned_up(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const ProductFile& file : plan.tree.files) {
        std::string windows_name = file.name;
        for (char& c : windows_name)
            c = c == '/' ? '\\' : c;
        for (const char* name : obsolete_files) {
            bool placeholder = std::strstr(name, "dummy.tmp") != nullptr && file.size == 0;
            if (name[0] != '!' && !placeholder && equal_ignoring_case(windows_name, name))
                report(findings, rule, file.name);
        }
    }
}

// A top-level product file that setup.exe replaces by DIST_DIR's copy.
void replaced_by_dist(const PackPlan& plan, const Rule& rule, Findings& findings)
{
    for (const ProductFile& file : plan.tree.files) {
        for (const DistCopy& copy : dist_copies(plan)) {
            if (copy.file->role != DistRole::icon && equal_ignoring_case(file.name, copy.file->name))
                report(findings, rule, file.name);
        }
    }
}

constexpr Severity E = Severity::error;
constexpr Severity W = Severity::warning;

// clang-format off
constexpr Rule rules[] = {
    {"no-files", E, "the product tree holds no file, and setup.exe refuses an empty archive", nullptr, no_files},
    {"unreadable", E, "cannot be read", nullptr, unreadable},
    {"not-a-file", E, "not a plain file (a link or a device, a pipe, a folder): put the file itself there", nullptr, not_a_file},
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
    {"setup-program", E, "{}: setup.exe must be a 32-bit Windows GUI program", nullptr, setup_program},
    {"foreign-archive", E, "another language's archive in the output folder; setup.exe takes the first of "
        "INSTALL.FIL, INSTALLD.FIL and INSTALLF.FIL it finds", nullptr, foreign_archive},
    {"output-in-product", E, "the output is, holds or lies inside PRODUCT_DIR or a file qelpack copies ({}): "
        "every file of the tree goes into the archive, and an output folder is replaced as a whole", nullptr, output_in_product},
    {"empty-folder", W, "no file in it, so the installation does not create it: put a placeholder file into it "
        "(the clean-up deletes LOG/, UPLOAD/ and DOWNLOAD/dummy.tmp at their default places)", nullptr, empty_folder},
    {"dos-time", W, "modified outside 1980-2107 (local time), which a DOS time cannot hold: stored as {}", nullptr, dos_time},
    {"document", W, "missing from DIST_DIR: setup.exe copies it into the destination and offers to show it", nullptr, document},
    {"library", W, "missing from DIST_DIR: setup.exe copies it into the destination", nullptr, library},
    {"icon", W, "missing from DIST_DIR: the shortcuts that use it get no icon", nullptr, icon},
    {"left-over", W, "left in the output folder by an earlier run, and not made by this one: "
        "it goes with the earlier folder", nullptr, left_over},
    {"cleaned-up", W, "setup.exe's clean-up deletes it after installing (where the data folders lie at their "
        "default places)", nullptr, cleaned_up},
    {"replaced-by-dist", W, "setup.exe copies DIST_DIR's file of this name over it", nullptr, replaced_by_dist},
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
           finding.rule + "]: " + printable(finding.subject) + ": " + printable(finding.text);
}

std::string printable(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            shown += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += escaped;
    }
    return shown;
}

void check_contents(PackPlan& plan, std::vector<Finding>& findings)
{
    for (ProductFile& file : plan.tree.files) {
        switch (checksum_file(file.path, file.identity, file.crc)) {
        case ReadResult::read: break;
        case ReadResult::not_a_file:
            findings.push_back(Finding{"not-a-file", Severity::error, file.name, "no longer a plain file"});
            break;
        case ReadResult::unreadable:
            findings.push_back(Finding{"unreadable", Severity::error, file.name, "cannot be read"});
            break;
        case ReadResult::changed:
            findings.push_back(Finding{"changed", Severity::error, file.name, "changed while qelpack read the tree"});
            break;
        }
    }
}

std::vector<DistCopy> dist_copies(const PackPlan& plan)
{
    std::vector<DistCopy> copies;
    for (const DistFile& file : dist_files) {
        const DistEntry* found = find_in_dist(plan.dist, file.name);
        if (found != nullptr)
            copies.push_back(DistCopy{&file, found});
    }
    return copies;
}
