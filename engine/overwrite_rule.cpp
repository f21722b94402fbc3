// What happens when an entry's output file already exists: the -f, -u, -n
// and -o options, and otherwise the engine's host decides (the installer
// asks about the user's data files and the default option files and keeps
// backups; the engine alone replaces the file).
#include <sys/stat.h>

#include <cstdio>

#include "engine/dos_time.h"
#include "engine/extract.h"
#include "engine/host.h"
#include "engine/io.h"
#include "engine/options.h"
#include "engine/platform/file_layer.h"
#include "engine/records.h"

int check_existing(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    int64_t modified = static_cast<int64_t>(status.st_mtime);
    if (modified & 1)
        modified += 1;  // DOS times have a two-second resolution
    // An entry whose time names no moment is never taken for the newer one:
    // where age decides (-u, -f), the existing file stays.
    int64_t entry_time = 0;
    if (dos_time_to_seconds(local_header.mod_date, local_header.mod_time, &entry_time) == DOS_TIME_INVALID)
        return 1;
    return modified >= entry_time ? 1 : 0;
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
