#include "tests/support/engine_capture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/engine.h"
#include "tests/support/zip_writer.h"

#ifdef _WIN32
#include <io.h>
#define dup_fd _dup
#define dup2_fd _dup2
#define close_fd _close
#else
#include <unistd.h>
#define dup_fd ::dup
#define dup2_fd ::dup2
#define close_fd ::close
#endif

namespace {

// A file in the temporary directory, which is the test process's own.
std::string scratch_file(const char* role)
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return (dir / ("qel_capture_" + std::string(role) + ".txt")).string();
}

// Puts a file on one standard descriptor while alive. A file the test owns
// is read and removed at the end; a device (owned false) is left alone.
class Redirect {
public:
    Redirect(FILE* stream, int fd, const std::string& file, const char* mode, bool owned = true)
        : stream_(stream), fd_(fd), file_(file), owned_(owned)
    {
        std::fflush(stream_);
        saved_ = dup_fd(fd_);
        FILE* target = std::fopen(file_.c_str(), mode);
        if (target != nullptr) {
            dup2_fd(fileno(target), fd_);
            std::fclose(target);
        }
        std::clearerr(stream_);
    }
    // Restores the descriptor; returns what the file holds.
    std::string finish()
    {
        if (saved_ < 0)
            return {};
        std::fflush(stream_);
        dup2_fd(saved_, fd_);
        close_fd(saved_);
        saved_ = -1;
        std::clearerr(stream_);
        if (!owned_)
            return {};
        std::string text = read_bytes(file_);
        std::remove(file_.c_str());
        return text;
    }
    ~Redirect() { finish(); }

private:
    FILE* stream_;
    int fd_;
    std::string file_;
    bool owned_;
    int saved_ = -1;
};

#ifdef _WIN32
// Text-mode streams add CRs; compare with the engine's own line ends.
void drop_crs(std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    text = plain;
}
#endif

}  // namespace

namespace {

// Runs call() with both output streams caught, and standard input from input
// or standard output on output_device when they are given.
template <typename Call>
CapturedRun capture(Call call, const std::string* input, const char* output_device)
{
    std::unique_ptr<Redirect> in;
    if (input != nullptr) {
        std::string in_file = scratch_file("in");
        write_bytes(in_file, *input);
        in = std::make_unique<Redirect>(stdin, 0, in_file, "rb");
    }
    CapturedRun run;
    {
        Redirect out(stdout, 1, output_device ? output_device : scratch_file("out"), "wb", output_device == nullptr);
        Redirect err(stderr, 2, scratch_file("err"), "wb");
        run.result = call();
        run.err = err.finish();
        run.out = out.finish();
    }
    if (in) {
        // Drain what the engine left unread so that no buffered answer
        // reaches a later run.
        char line[256];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
        }
        in->finish();
    }
#ifdef _WIN32
    drop_crs(run.out);
    drop_crs(run.err);
#endif
    return run;
}

}  // namespace

CapturedRun run_engine_captured(const std::vector<std::string>& args, const std::string* input,
                                const char* output_device)
{
    std::vector<const char*> words = {"unzip"};
    for (const std::string& word : args)
        words.push_back(word.c_str());
    return capture([&] { return call_engine_main(static_cast<int>(words.size()), words.data()); }, input,
                   output_device);
}

CapturedRun capture_engine_call(int argc, char** argv, const std::string* input, const char* output_device)
{
    return capture([&] { return engine_main(argc, argv); }, input, output_device);
}
