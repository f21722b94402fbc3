#include "engine/dos_time.h"

#include <ctime>

namespace {

struct DosFields {
    int year, month, day, hour, minute, second;
};

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool decode_fields(uint16_t date, uint16_t time, DosFields* out)
{
    static constexpr int days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    DosFields f = {1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
                   time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.hour > 23 || f.minute > 59 || f.second > 59)
        return false;
    if (f.day > days_in_month[f.month - 1] + ((f.month == 2 && is_leap_year(f.year)) ? 1 : 0))
        return false;
    *out = f;
    return true;
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
int64_t days_since_1970(int year, int month, int day)
{
    year -= month <= 2;
    int64_t era = year / 400;
    int64_t year_of_era = year - era * 400;
    int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

}  // namespace

DosTimeResult dos_time_to_seconds(uint16_t dos_date, uint16_t dos_time, int64_t* seconds)
{
    DosFields f;
    if (!decode_fields(dos_date, dos_time, &f))
        return DOS_TIME_INVALID;
    std::tm clock{};
    clock.tm_year = f.year - 1900;
    clock.tm_mon = f.month - 1;
    clock.tm_mday = f.day;
    clock.tm_hour = f.hour;
    clock.tm_min = f.minute;
    clock.tm_sec = f.second;
    clock.tm_isdst = -1;  // the zone's rules of that date decide
    std::time_t utc = std::mktime(&clock);
    if (utc != static_cast<std::time_t>(-1)) {
        *seconds = static_cast<int64_t>(utc);
        return DOS_TIME_LOCAL;
    }
    *seconds = days_since_1970(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
    return DOS_TIME_AS_UTC;
}
