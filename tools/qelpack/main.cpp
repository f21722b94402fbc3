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
    "               archive, setup.exe, the files of DIST_DIR and a report\n"
    "  --lang       the archive's language (default en)\n"
    "  --setup      the setup.exe to ship (default: setup.exe in DIST_DIR)\n"
    "Exit status: 0 written and verified, 1 refused by a check (nothing written),\n"
    "2 wrong arguments, 3 writing or verification failed.\n";

bool parse_arguments(int argc, char** argv, PackOptions& options)
{
    std::string* positional[] = {&options.product_dir, &options.dist_dir, &options.out_dir};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            options.language = argv[++i];
        } else if (std::strcmp(argv[i], "--setup") == 0 && i + 1 < argc) {
            options.setup_exe = argv[++i];
        } else if (argv[i][0] == '-' || given == 3) {
            return false;
        } else {
            *positional[given++] = argv[i];
        }
    }
    return given == 3;
}

}  // namespace

int main(int argc, char** argv)
{
    PackOptions options;
    if (!parse_arguments(argc, argv, options)) {
        std::fputs(USAGE, stderr);
        return PACK_USAGE;
    }
    return run_qelpack(options);
}
