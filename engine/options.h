// Engine options and entry selection state: the configuration of
// one engine call, set by engine_main and read by every other engine module.
#pragma once
#include <cstdint>

#include "engine/host.h"
#include "engine/result_codes.h"

struct EngineOptions {
    int32_t text_level;            // -a (count), -b, -p: 0 none, 1 text entries, 2 all
    int32_t to_stdout;             // -c, -p
    int32_t directory_given;       // a "-d" argument was taken in this call
    int32_t freshen;               // -f
    int32_t junk_paths;            // -j
    int32_t never_overwrite;       // -n
    int32_t overwrite_all;         // -o (count)
    int32_t overwrite_force;       // -o (second count), survives the -n/-o conflict
    int32_t quiet_level;           // -q (count), -p (+999)
    int32_t spaces_to_underscore;  // -s
    int32_t volume_labels;         // -$ (count)
    int32_t test_only;             // -t
    int32_t update;                // -u, -f
    int32_t keep_case;             // -U
    int32_t list_level;            // -l 1, -v 2 or more
    int32_t keep_versions;         // -V
    int32_t comment_only;          // -z (count; may become negative)
    int32_t extracting;            // none of to_stdout, test_only, list_level
};

extern EngineOptions engine_options;

// Selection state, set by engine_main for each call.
constexpr int ARCHIVE_NAME_SIZE = 264;
extern char* archive_spec;                  // archive argument (may hold wildcards)
extern char archive_name[ARCHIVE_NAME_SIZE];  // archive being processed
extern char** include_patterns;             // null-terminated; {"*"} when none given
extern int include_count;
extern char** exclude_patterns;             // null-terminated, after "-x"
extern int exclude_count;
extern int process_all;                     // no entry names given

// Name of the current entry: at most 260 characters kept, NUL-terminated.
constexpr int ENTRY_NAME_SIZE = HOST_PATH_SIZE;
constexpr int ENTRY_NAME_MAX = 260;
extern char entry_name[ENTRY_NAME_SIZE];

// True when the whole name matches the whole pattern (* ? [set] \x).
bool match_wildcard(const char* name, const char* pattern, bool ignore_case);
