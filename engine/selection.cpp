// Entry selection by include and exclude patterns, with the record of the
// patterns that matched.
#include "engine/selection.h"

#include <cstdio>
#include <new>

#include "engine/options.h"
#include "engine/records.h"

namespace {

std::unique_ptr<int[]> make_marks(int count)
{
    if (count <= 0)
        return nullptr;
    return std::unique_ptr<int[]>(new (std::nothrow) int[static_cast<size_t>(count)]());
}

// Tries every pattern, so that each one that matches is marked; true when
// one matched.
bool match_patterns(char** patterns, int count, int* marks)
{
    if (patterns == nullptr)
        return false;
    bool fold = current_entry->lowercase_name;
    bool any = false;
    for (int i = 0; i < count && patterns[i] != nullptr; ++i) {
        if (match_wildcard(entry_name, patterns[i], fold)) {
            if (marks == nullptr)
                return true;
            marks[i] = 1;
            any = true;
        }
    }
    return any;
}

}  // namespace

void begin_selection(SelectionMarks* marks)
{
    marks->include_matched = make_marks(include_count);
    marks->exclude_matched = make_marks(exclude_count);
}

bool entry_selected(SelectionMarks* marks)
{
    if (process_all)
        return true;
    // No include pattern (the command began with -x, or -d dir -x): every
    // entry is a candidate and only the exclusions decide.
    if (include_count > 0 && !match_patterns(include_patterns, include_count, marks->include_matched.get()))
        return false;
    return !match_patterns(exclude_patterns, exclude_count, marks->exclude_matched.get());
}

int report_unmatched(SelectionMarks* marks)
{
    int result = RC_OK;
    for (int i = 0; marks->include_matched && i < include_count && include_patterns[i] != nullptr; ++i)
        if (!marks->include_matched[i]) {
            std::fprintf(stderr, "caution: filename not matched:  %s\n", include_patterns[i]);
            result = RC_WARN;
        }
    for (int i = 0; marks->exclude_matched && i < exclude_count && exclude_patterns[i] != nullptr; ++i)
        if (!marks->exclude_matched[i])
            std::fprintf(stderr, "caution: excluded filename not matched:  %s\n", exclude_patterns[i]);
    marks->include_matched.reset();
    marks->exclude_matched.reset();
    return result;
}
