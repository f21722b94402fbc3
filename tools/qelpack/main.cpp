// qelpack PRODUCT_DIR DIST_DIR OUT_DIR [--lang en|de|fr|all] [--setup setup.exe]
#include <cstdio>
#include <cstring>

#include "tools/qelpack/distribution.h"

namespace {

constexpr const char* USAGE =
    "usage: qelpack PRODUCT_DIR DIST_DIR OUT_DIR [--lang en|de|fr|all] [--setup setup.exe]\n"
    "  PRODUCT_DIR  the product as it should arrive: top-level files go into the\n"
    "               destination, LOG/ OPTIONS/ SCRIPT/ UPLOAD/ DOWNLOAD/ into the\n"
    "               data directories the user chooses\n"
    "  DIST_DIR     what lies beside setup.exe: documents, libraries, icons\n"
    "  OUT_DIR      receives one folder per language (en, de, fr) holding the\n"
    "               archive, setup.exe, the files of DIST_DIR and a report; each\n"
    "               such folder is replaced as a whole\n"
    "  --lang       the archive's language (default en)\n"
    "  --setup      the setup.exe to ship (default: setup.exe in DIST_DIR)\n"
    "Exit status: 0 written and verified, 1 refused by a check or by another run's\n"
    "lock (nothing written), 2 wrong arguments, 3 writing or verification failed\n"
    "(the output folders as they were).\n";

enum class Parsed { run, help, wrong };

Parsed parse_arguments(int argc, char** argv, PackOptions& options)
{
    std::string* positional[] = {&options.product_dir, &options.dist_dir, &options.out_dir};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return Parsed::help;
        bool takes_value = std::strcmp(argument, "--lang") == 0 || std::strcmp(argument, "--setup") == 0;
        if (takes_value && i + 1 >= argc) {
            std::fprintf(stderr, "qelpack: %s needs a value\n", argument);
            return Parsed::wrong;
        }
        if (std::strcmp(argument, "--lang") == 0) {
            options.language = argv[++i];
        } else if (std::strcmp(argument, "--setup") == 0) {
            options.setup_exe = argv[++i];
        } else if (argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "qelpack: unknown option %s\n", printable(argument).c_str());
            return Parsed::wrong;
        } else if (given == 3) {
            std::fprintf(stderr, "qelpack: one folder too many: %s\n", printable(argument).c_str());
            return Parsed::wrong;
        } else {
            *positional[given++] = argument;
        }
    }
    if (given < 3) {
        std::fprintf(stderr, "qelpack: PRODUCT_DIR, DIST_DIR and OUT_DIR are needed\n");
        return Parsed::wrong;
    }
    if (options.out_dir.empty()) {
        std::fprintf(stderr, "qelpack: OUT_DIR is empty: name the output folder\n");
        return Parsed::wrong;
    }
    return Parsed::run;
}

// Everything written to standard output must have arrived.
int checked_output(int status)
{
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return status;
    std::fprintf(stderr, "qelpack: error: standard output cannot be written\n");
    return status == PACK_OK ? PACK_FAILED : status;
}

}  // namespace

int main(int argc, char** argv)
{
    PackOptions options;
    switch (parse_arguments(argc, argv, options)) {
    case Parsed::help:
        std::fputs(USAGE, stdout);
        return checked_output(PACK_OK);
    case Parsed::wrong:
        std::fputs(USAGE, stderr);
        return PACK_USAGE;
    case Parsed::run:
        break;
    }
    return checked_output(run_qelpack(options));
}
