// DOS dates and times as ZIP headers store them, from calendar fields (no
// check: tests build impossible values with them too).
#pragma once
#include <cstdint>

constexpr uint16_t dos_date(int year, int month, int day)
{
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

constexpr uint16_t dos_time(int hour, int minute, int second)
{
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
