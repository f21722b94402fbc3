// The fuzz sandbox's write guard, linked as the fuzzers are: each escaping
// write runs in a child process with the guard up and must end it by abort
// before anything appears outside the extraction root; writes inside it and
// reads anywhere pass. Run by scripts/fuzz.sh before the fuzzers.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/write_guard.h"

namespace {

struct GuardCase {
    const char* what;
    bool escapes;
    std::function<void()> write;
};

bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// True when the child ended as the case expects.
bool run_case(const GuardCase& c, const std::string& escape)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);  // the guard's message; the parent reports
        guard_writes_below(fuzz_sandbox().out);
        c.write();
        stop_guarding_writes();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    bool aborted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
    bool ended_well = c.escapes ? aborted && !exists(escape) : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%s: %s\n", ended_well ? "ok" : "FAILED", c.what);
    unlink(escape.c_str());
    rmdir(escape.c_str());
    return ended_well;
}

}  // namespace

int main()
{
    const FuzzSandbox& box = fuzz_sandbox();
    const std::string out = box.out;
    // Beside the sandbox's root: outside it, but where a climbing name lands.
    const std::string escape = box.root + "-escape";
    const std::string climbing = out + "/../../../../../" + escape.substr(escape.rfind('/') + 1);
    const std::string inside = out + "/inside";

    const GuardCase cases[] = {
        {"fopen of an absolute path outside", true, [&] { std::fopen(escape.c_str(), "w"); }},
        {"fopen of a name climbing out with ../", true, [&] { std::fopen(climbing.c_str(), "wb"); }},
        {"fopen relative to the current directory", true, [&] { std::fopen("stray", "a"); }},
        {"open for writing", true, [&] { open(escape.c_str(), O_WRONLY | O_CREAT, 0644); }},
        {"mkdir outside", true, [&] { mkdir(climbing.c_str(), 0777); }},
        {"rename out of the root", true,
         [&] {
             std::fclose(std::fopen(inside.c_str(), "w"));
             std::rename(inside.c_str(), escape.c_str());
         }},
        {"link out of the root", true,
         [&] {
             std::fclose(std::fopen(inside.c_str(), "w"));
             link(inside.c_str(), escape.c_str());
         }},
        {"symbolic link, even inside", true, [&] { symlink("/", (out + "/link").c_str()); }},
        {"a file inside, its directory and its mode", false,
         [&] {
             mkdir((out + "/dir").c_str(), 0777);
             std::FILE* file = std::fopen((out + "/dir/file").c_str(), "w");
             std::fclose(file);
             chmod((out + "/dir/file").c_str(), 0444);
         }},
        {"reading outside", false, [&] { std::fclose(std::fopen("/proc/self/status", "r")); }},
        {"libFuzzer's report of a failing input", false,
         [&] {
             allow_fuzzer_reports_at(escape + "-crash-");
             std::FILE* report = std::fopen((escape + "-crash-input").c_str(), "w");
             if (report == nullptr)
                 _exit(1);
             std::fclose(report);
             unlink((escape + "-crash-input").c_str());
         }},
    };
    int failed = 0;
    for (const GuardCase& c : cases) {
        if (!run_case(c, c.escapes ? escape : out + "/unused"))
            failed++;
        empty_extraction_root();
        unlink((box.cwd + "/stray").c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(box.root, ignored);
    std::printf("fuzz sandbox: %d passed, %d failed\n", static_cast<int>(std::size(cases)) - failed, failed);
    return failed == 0 ? 0 : 1;
}
