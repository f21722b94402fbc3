// What happens when an entry's output file already exists: the -f, -u, -n
// and -o options, and otherwise the engine's host decides (the installer
// asks about the user's data files and the default option files and keeps
// backups; the engine alone replaces the file).
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "engine/extract.h"
#include "engine/host.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/platform/file_layer.h"
#include "engine/records.h"

namespace {

// Days before each month of a common year.
constexpr int days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Seconds to add to a local clock reading to get UTC at that moment, as the
// C library knows the zone (standard and daylight time alike).
int64_t local_to_utc_offset(int64_t clock_seconds, int year, int month, int day, int hour, int minute,
                            int second)
{
    std::tm clock{};
    clock.tm_year = year - 1900;
    clock.tm_mon = month;
    clock.tm_mday = day;
    clock.tm_hour = hour;
    clock.tm_min = minute;
    clock.tm_sec = second;
    clock.tm_isdst = -1;
    std::time_t utc = std::mktime(&clock);
    if (utc == static_cast<std::time_t>(-1))
        return 0;
    return static_cast<int64_t>(utc) - clock_seconds;
}

}  // namespace

int64_t dos_time_to_seconds(uint16_t dos_date, uint16_t dos_time)
{
    int years = (dos_date >> 9) + 10;  // since 1970
    int month = ((dos_date >> 5) & 0x0F) - 1;
    int day = (dos_date & 0x1F) - 1;
    int hour = dos_time >> 11;
    int minute = (dos_time >> 5) & 0x3F;
    int second = 2 * (dos_time & 0x1F);

    // A month field of 0 or above 12 has no row in the table; such a date
    // counts as January or December of its year.
    if (month < 0)
        month = 0;
    if (month > 11)
        month = 11;

    int64_t days = static_cast<int64_t>(years) * 365 + (years + 1969) / 4 - 492 + days_before_month[month];
    if (month > 1 && (years + 1970) % 4 == 0 && years + 1970 != 2100)
        days += 1;
    int64_t seconds = (days + day) * 86400 + second + minute * 60 + hour * 3600;

    // The stored time is the writer's local clock; file times are UTC.
    return seconds + local_to_utc_offset(seconds, years + 1970, month, day + 1, hour, minute, second);
}

int check_existing(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    int64_t modified = static_cast<int64_t>(status.st_mtime);
    if (modified & 1)
        modified += 1;  // DOS times have a two-second resolution
    return modified >= dos_time_to_seconds(local_header.mod_date, local_header.mod_time) ? 1 : 0;
}

int decide_output(int* result)
{
    int mapped = mapname();
    switch (mapped) {
    case PATH_OK:
        break;
    case PATH_TRUNCATED:
        // Unsafe components were dropped: the file is written, but not
        // where the archive said.
        if (*result < RC_WARN)
            *result = RC_WARN;
        break;
    case PATH_DIR_CREATED:
    case PATH_SKIP:
        // Unsafe components dropped from a directory entry's name count as
        // they do for a file entry.
        if (path_builder.unsafe_dropped && *result < RC_WARN)
            *result = RC_WARN;
        return 0;
    case PATH_VOLUME_LABEL:
        std::fprintf(stderr, "   skipping: %-22s  %svolume label\n", entry_name,
                     engine_options.volume_labels > 0 ? "hard disk " : "");
        return 0;
    default:
        if (*result < RC_ERR)
            *result = RC_ERR;
        return 0;
    }

    bool ask = false;
    switch (check_existing(entry_name)) {
    case -1:
        if (engine_options.freshen)
            return 0;
        break;
    case 0:
        if (engine_options.never_overwrite)
            return 0;
        ask = !engine_options.overwrite_all && !engine_options.overwrite_force;
        break;
    default:
        if (engine_options.never_overwrite || engine_options.update)
            return 0;
        ask = !engine_options.overwrite_all && !engine_options.overwrite_force;
        break;
    }
    if (!ask)
        return 1;
    // The answer also stands for the console questions that cannot be asked.
    answer[0] = 'y';
    if (engine_host->approve_overwrite(entry_name, result))
        return 1;
    answer[0] = 'n';
    return 0;
}
