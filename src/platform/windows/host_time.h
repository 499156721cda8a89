// DOS dates and times, which are local time without a daylight-saving flag, against the UTC file
// times of Windows: each date takes the daylight-saving rule in force on that date, as the Linux
// build's mktime and localtime do.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sfx {

// Fields out of range carry over as mktime carries them (month 13 is January of the next year).
// False when Windows cannot express the time.
bool DosLocalToFileTime(uint16_t date, uint16_t time, FILETIME& when);

// Before 1980, the earliest DOS date (1 January 1980, 00:00:00); after 2107, the year 2107.
void FileTimeToDosLocal(const FILETIME& when, uint16_t& date, uint16_t& time);

}  // namespace sfx
