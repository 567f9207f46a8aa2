/*
 * Converts between seconds since 1970 and the packed MS-DOS time and date fields of zip records,
 * both read in local time.
 */
#include "foundation/zip/ZipFormat.h"

int64_t ZipFormat::timeFromDos (uint16_t dosTime, uint16_t dosDate)
{
    std::tm parts {};
    // -1 lets mktime decide whether daylight saving applies.
    parts.tm_isdst = -1;
    parts.tm_year = ((dosDate >> 9) & 127) + 80;
    parts.tm_mon = ((dosDate >> 5) & 15) - 1;
    parts.tm_mday = dosDate & 31;
    parts.tm_hour = (dosTime >> 11) & 31;
    parts.tm_min = (dosTime >> 5) & 63;
    // Seconds are stored halved in five bits, so a stored 7 becomes 14.
    parts.tm_sec = (dosTime << 1) & 62;
    return static_cast<int64_t> (std::mktime (&parts));
}

uint32_t ZipFormat::dosFromTime (std::time_t moment)
{
    std::tm parts {};
    localtime_r (&moment, &parts);
    const int year = parts.tm_year < 80 ? 80 : parts.tm_year;   // the format starts in 1980
    // Odd seconds are lost: 15 is stored as 7.
    const auto dosTime = static_cast<uint32_t> ((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec >> 1));
    const auto dosDate = static_cast<uint32_t> (((year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    return dosTime | (dosDate << 16);
}
