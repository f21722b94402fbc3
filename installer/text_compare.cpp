#include "installer/text_compare.h"

#include <cstring>

namespace {

constexpr std::size_t VERSION_COMPARED = 4;

int lower(char c)
{
    return static_cast<unsigned char>(lower_case(c));
}

}  // namespace

char lower_case(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int compare_nocase(const char* a, const char* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        int difference = lower(a[i]) - lower(b[i]);
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    return 0;
}

bool equal_nocase(const char* a, const char* b)
{
    return compare_nocase(a, b, static_cast<std::size_t>(-1)) == 0;
}

bool starts_with_nocase(const char* text, const char* prefix)
{
    return compare_nocase(text, prefix, std::strlen(prefix)) == 0;
}

bool ends_with_nocase(const char* text, const char* tail)
{
    std::size_t text_length = std::strlen(text);
    std::size_t tail_length = std::strlen(tail);
    return text_length >= tail_length && compare_nocase(text + text_length - tail_length, tail, tail_length) == 0;
}

int compare_version(const char* version, const char* limit)
{
    return compare_nocase(version, limit, VERSION_COMPARED);
}
