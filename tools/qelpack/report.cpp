#include "tools/qelpack/report.h"

#include <cstdarg>
#include <cstdio>

namespace {

void append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    text += line;
}

// How many of the files go to each place: the destination, then the data folders.
std::string places(const PackPlan& plan)
{
    constexpr int PLACES = 1 + sizeof data_folders / sizeof data_folders[0];
    int count[PLACES] = {};
    for (const ProductFile& file : plan.tree.files) {
        size_t slash = file.name.find('/');
        int place = 0;
        for (int i = 1; slash != std::string::npos && i < PLACES; ++i) {
            if (equal_ignoring_case(file.name.substr(0, slash), data_folders[i - 1]))
                place = i;
        }
        ++count[place];
    }
    std::string text;
    append(text, "destination %d", count[0]);
    for (int i = 1; i < PLACES; ++i)
        append(text, ", %s %d", data_folders[i - 1], count[i]);
    return text;
}

std::string beside_setup(const PackPlan& plan)
{
    static constexpr const char* role_names[] = {"documents", "libraries", "icons"};
    int present[3] = {}, listed[3] = {};
    for (const DistFile& file : dist_files) {
        int role = static_cast<int>(file.role);
        ++listed[role];
        if (find_in_dist(plan.dist, file.name) != nullptr)
            ++present[role];
    }
    std::string text = SETUP_NAME;
    for (int role = 0; role < 3; ++role)
        append(text, ", %s %d of %d", role_names[role], present[role], listed[role]);
    return text;
}

// "63% smaller", in whole percent of the files' size.
std::string ratio(const ArchiveTotals& totals)
{
    if (totals.size == 0)
        return "nothing to compress";
    bool grew = totals.compressed > totals.size;
    uint64_t change = grew ? totals.compressed - totals.size : totals.size - totals.compressed;
    std::string text;
    append(text, "%llu%% %s", static_cast<unsigned long long>((change * 100 + totals.size / 2) / totals.size),
           grew ? "larger" : "smaller");
    return text;
}

}  // namespace

std::string report_head(const std::string& folder, const Language& language)
{
    std::string text;
    append(text, "qelpack: %s in %s, tested and listed by the engine: as the tree\n", language.archive,
           folder.c_str());
    return text;
}

std::string report_body(const PackPlan& plan, const ArchiveTotals& totals, const std::vector<Finding>& findings)
{
    constexpr size_t WARNINGS_SHOWN = 10;  // the report fits one screen
    std::string text;
    append(text, "  entries    %d of at most %d\n", totals.entries, MAX_ENTRIES);
    append(text, "  sizes      files %llu bytes, compressed %llu (%s), archive %llu\n",
           static_cast<unsigned long long>(totals.size), static_cast<unsigned long long>(totals.compressed),
           ratio(totals).c_str(), static_cast<unsigned long long>(totals.archive_bytes));
    append(text, "  into       %s\n", places(plan).c_str());
    append(text, "  beside it  %s\n", beside_setup(plan).c_str());
    append(text, "  warnings   %d\n", static_cast<int>(findings.size()));
    for (size_t i = 0; i < findings.size() && i < WARNINGS_SHOWN; ++i)
        append(text, "    [%s] %s\n", findings[i].rule, findings[i].subject.c_str());
    if (findings.size() > WARNINGS_SHOWN)
        append(text, "    and %d more\n", static_cast<int>(findings.size() - WARNINGS_SHOWN));
    return text;
}
