#include <gtest/gtest.h>

#include "engine/options.h"

namespace {

struct WildcardCase {
    const char* name;
    const char* pattern;
    bool ignore_case;
    bool matches;
};

TEST(MatchWildcard, PatternTable)
{
    const WildcardCase cases[] = {
        // literal and case folding
        {"readme.txt", "readme.txt", false, true},
        {"readme.txt", "*.TXT", true, true},
        {"ReadMe.txt", "*.TXT", false, false},
        {"README.TXT", "readme.txt", true, true},
        {"abc", "ab", false, false},
        {"ab", "abc", false, false},
        // ? and *
        {"", "*", false, true},
        {"", "?", false, false},
        {"a", "?", false, true},
        {"abc", "a*c", false, true},
        {"ac", "a*c", false, true},
        {"abcbc", "a*bc", false, true},
        {"abcd", "a*c", false, false},
        {"a", "a*b", false, false},
        {"dir/sub/file.txt", "dir/*", false, true},
        {"x.y.z", "*.*.*", false, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false, false},
        // sets
        {"bx", "[a-c]x", false, true},
        {"bx", "[!a-c]x", false, false},
        {"dx", "[!a-c]x", false, true},
        {"dx", "[^a-c]x", false, true},
        {"-", "[-a]", false, true},
        {"a", "[-a]", false, true},
        {"b", "[-a]", false, false},
        {"b", "[c-a]", false, false},
        {"a", "[a-]", false, false},
        {"-", "[a-]", false, false},
        {"]", "[\\]]", false, true},
        {"B", "[a-c]", true, true},
        {"B", "[a-c]", false, false},
        {"a", "[abc", false, false},
        {"", "[a]", false, false},
        {"\xE9", "[\xE0-\xEF]", false, true},
        // A one-character set names a wildcard character itself: the way a
        // caller selects such a name, as every backslash becomes '/'.
        {"[", "[[]", false, true},
        {"]", "[]]", false, true},
        {"x", "[]]", false, false},
        {"]", "[]a]", false, true},
        {"a", "[]a]", false, true},
        {"x", "[!]]", false, true},
        {"]", "[!]]", false, false},
        {"]", "[]", false, false},
        {"*", "[*]", false, true},
        {"a", "[*]", false, false},
        {"?", "[?]", false, true},
        {"a", "[?]", false, false},
        {"SCRIPT/SAMPLES/RX[1].QRX", "SCRIPT/SAMPLES/RX[[]1[]].QRX", false, true},
        {"script/samples/rx[1].qrx", "SCRIPT/SAMPLES/RX[[]1[]].QRX", true, true},
        {"SCRIPT/SAMPLES/RX1.QRX", "SCRIPT/SAMPLES/RX[[]1[]].QRX", false, false},
        {"SCRIPT/SAMPLES/RX[1].QRX", "SCRIPT/SAMPLES/RX[1].QRX", false, false},
        {"a*b?c", "a[*]b[?]c", false, true},
        {"axbyc", "a[*]b[?]c", false, false},
        // A backslash has no one-character set without a backslash; the set
        // of every other byte, negated, names it alone.
        {"a\\b", "a[!]-\xff\x01-[]b", false, true},
        {"A\\B", "a[!]-\xff\x01-[]b", true, true},
        {"a/b", "a[!]-\xff\x01-[]b", false, false},
        {"a]b", "a[!]-\xff\x01-[]b", false, false},
        {"a[b", "a[!]-\xff\x01-[]b", false, false},
        // backslash
        {"a*", "a\\*", false, true},
        {"ab", "a\\*", false, false},
        {"a", "a\\", false, false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(match_wildcard(c.name, c.pattern, c.ignore_case), c.matches)
            << "name \"" << c.name << "\" pattern \"" << c.pattern << "\" ignore_case " << c.ignore_case;
}

}  // namespace
