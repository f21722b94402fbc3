// Entry selection by the command's include and exclude patterns, shared by
// extraction and listing. Each walk over the central directory records which
// patterns matched, so that a pattern that matched nothing is reported.
#pragma once
#include <memory>

struct SelectionMarks {
    std::unique_ptr<int[]> include_matched;  // per include pattern; null loses only the report
    std::unique_ptr<int[]> exclude_matched;  // per exclude pattern
};

// Fresh marks for one walk (all patterns unmatched).
void begin_selection(SelectionMarks* marks);

// True when the current entry (entry_name, current_entry) is selected: it
// matches an include pattern (any entry when the command named none) and no
// exclude pattern. Every pattern that matches is marked.
bool entry_selected(SelectionMarks* marks);

// Reports the patterns that matched nothing and releases the marks.
// RC_WARN when an include pattern matched nothing, else RC_OK: an entry the
// command named was neither extracted nor tested nor listed.
int report_unmatched(SelectionMarks* marks);
