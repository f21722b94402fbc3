// The DOS date and time of a ZIP header: the local clock of the archive's
// writer, to two seconds. One rule for every use (the overwrite decision and
// the extracted file's time): a value that names no moment of the calendar
// is invalid, as Windows' own conversion refuses it. Invalid are month 0 and
// 13 to 15, day 0 and days past the month's end, hour 24 and above, minute 60
// and above, second 60 and above.
#pragma once
#include <cstdint>

enum DosTimeResult {
    DOS_TIME_INVALID,  // no moment: *seconds untouched
    DOS_TIME_LOCAL,    // read as the local clock of that date
    DOS_TIME_AS_UTC,   // the C library cannot place it in the local zone: taken as UTC
};

// Seconds since 1 January 1970 UTC; 64 bits, as DOS dates reach 2107.
DosTimeResult dos_time_to_seconds(uint16_t dos_date, uint16_t dos_time, int64_t* seconds);
