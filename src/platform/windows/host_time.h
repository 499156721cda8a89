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

// Held to the years DOS knows as DosDateTimeOf holds it.
void FileTimeToDosLocal(const FILETIME& when, uint16_t& date, uint16_t& time);

}  // namespace sfx
