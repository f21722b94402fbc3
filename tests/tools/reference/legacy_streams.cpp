// Raw entry data of the legacy methods for the reference corpus, made with
// the test encoders: reads the input on standard input and writes the
// compressed data to standard output.
//
//   legacy_streams implode FLAGS            imploded (FLAGS: 0, 2, 4 or 6)
//   legacy_streams shrink [clear-when-full] shrunk
//   legacy_streams reduce FACTOR [literals] reduced (FACTOR 1 to 4)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/support/implode_encoder.h"
#include "tests/support/reduce_encoder.h"
#include "tests/support/shrink_encoder.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: legacy_streams implode FLAGS | shrink [clear-when-full] | reduce FACTOR [literals]\n",
                   stderr);
        return 2;
    }
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::string out;
    if (std::strcmp(argv[1], "implode") == 0 && argc > 2) {
        out = implode(input, static_cast<uint16_t>(std::atoi(argv[2])));
    } else if (std::strcmp(argv[1], "shrink") == 0) {
        ShrinkOptions options;
        options.clear_when_full = argc > 2;
        out = shrink(input, options).compressed;
    } else if (std::strcmp(argv[1], "reduce") == 0 && argc > 2) {
        ReduceOptions options;
        options.matches = argc <= 3;
        out = reduce(input, std::atoi(argv[2]), options).compressed;
    } else {
        std::fputs("legacy_streams: unknown method\n", stderr);
        return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
