#include "tools/qelpack/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void append(std::string& text, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        size_t start = text.size();
        text.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[start], static_cast<size_t>(length) + 1, format, again);
        text.resize(start + static_cast<size_t>(length));
    }
    va_end(again);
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

// The time zone the DOS times were taken in: setup.exe gives the files these
// times read as the installing machine's local time.
std::string time_zone()
{
    time_t now = std::time(nullptr);
    const struct tm* local = std::localtime(&now);
    char zone[64] = "";
    if (local == nullptr || std::strftime(zone, sizeof zone, "%Z, UTC%z now", local) == 0)
        std::snprintf(zone, sizeof zone, "unknown");
    const char* variable = std::getenv("TZ");
    std::string text;
    append(text, "local time of TZ=%s (%s)", variable != nullptr ? variable : "unset, the system's", zone);
    return text;
}

}  // namespace

std::string report_head(const std::string& folder, const Language& language)
{
    std::string text;
    append(text, "qelpack: %s in %s, tested and listed by the engine: as the tree\n", language.archive,
           printable(folder).c_str());
    return text;
}

std::string report_body(const PackPlan& plan, const ArchiveTotals& totals, const std::vector<Finding>& findings)
{
    constexpr size_t WARNINGS_SHOWN = 10;  // the report fits one screen
    std::string text;
    append(text, "  entries    %d of at most %d\n", totals.entries, MAX_TABLE_ENTRIES);
    append(text, "  sizes      files %llu bytes, compressed %llu (%s), archive %llu\n",
           static_cast<unsigned long long>(totals.size), static_cast<unsigned long long>(totals.compressed),
           ratio(totals).c_str(), static_cast<unsigned long long>(totals.archive_bytes));
    append(text, "  into       %s\n", places(plan).c_str());
    append(text, "  DOS times  %s\n", time_zone().c_str());
    append(text, "  beside it  %s\n", beside_setup(plan).c_str());
    append(text, "  warnings   %d\n", static_cast<int>(findings.size()));
    for (size_t i = 0; i < findings.size() && i < WARNINGS_SHOWN; ++i)
        append(text, "    [%s] %s\n", findings[i].rule, printable(findings[i].subject).c_str());
    if (findings.size() > WARNINGS_SHOWN)
        append(text, "    and %d more\n", static_cast<int>(findings.size() - WARNINGS_SHOWN));
    return text;
}
