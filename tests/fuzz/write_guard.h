// A guard on the fuzzed engine's writes. The fuzz programs are linked with
// --wrap for every C library call that creates, opens for writing, renames,
// links, removes or changes the mode of a file (WRITE_GUARD_WRAPPED in
// tests/fuzz/CMakeLists.txt); while the guard is up, each such call that
// would touch a path outside its root, or would create or follow a symbolic
// link, aborts the process before it happens. libFuzzer's own reports of a
// crash (its artifact prefix) stay writable.
#pragma once
#include <string>

// Guards every write from now on: only `root` and what lies below it may be
// written. The root is resolved once, here.
void guard_writes_below(const std::string& root);

void stop_guarding_writes();

// Where libFuzzer writes a failing input; allowed even while guarded.
void allow_fuzzer_reports_at(const std::string& prefix);
