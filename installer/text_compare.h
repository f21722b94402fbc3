// Comparisons of the installer's texts without regard to letter case: file
// and directory names, keys of the product's files and version texts. Only
// the ASCII letters have a case here, as in the runtime's "C" locale.
#pragma once
#include <cstddef>

// Below 0, 0 or above 0 as a sorts before, with or after b over at most count
// characters, each letter taken in lower case; a text ends at its terminator.
int compare_nocase(const char* a, const char* b, std::size_t count);

// The letter in lower case; every other character as it is.
char lower_case(char c);

bool equal_nocase(const char* a, const char* b);
// An empty prefix begins every text.
bool starts_with_nocase(const char* text, const char* prefix);
// A text shorter than tail never ends with it.
bool ends_with_nocase(const char* text, const char* tail);

// A version text ("2.50", "3.07b") compared with limit over its first four
// characters: below 0, 0 or above 0.
int compare_version(const char* version, const char* limit);
