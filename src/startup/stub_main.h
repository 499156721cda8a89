// The program from entry to termination, driven through a DOS layer so that a whole run can take
// place against the fake in tests.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace sfx {

// The fields the stub carries in its image, as read at run time.
struct StubFields {
  uint32_t archiveOffset = 0;
  uint8_t selfName[13] = {};
};

// Runs start-up and the archive walk and returns the exit status; the caller terminates with it.
uint8_t StubMain(Dos& dos, const StubFields& fields);

}  // namespace sfx
