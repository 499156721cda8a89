// DOS file dates and times, the form the stub hands to DOS when it closes an expanded file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/dos_date_time.h"

namespace sfx {

// The moment in local time, as DOS keeps file times, held to the years DOS knows as DosDateTimeOf
// holds it.
DosDateTime ToDosDateTime(std::time_t moment);

std::string FormatDosDate(uint16_t date);  // YYYY-MM-DD
std::string FormatDosTime(uint16_t time);  // HH:MM:SS

}  // namespace sfx
