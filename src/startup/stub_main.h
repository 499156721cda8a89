// The program from entry to termination, driven through a DOS layer so that a whole run can take
// place against the fake in tests.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "run/stub_fields.h"

namespace sfx {

// Runs start-up and the archive walk and returns the exit status; the caller terminates with it.
uint8_t StubMain(Dos& dos, const StubFields& fields);

}  // namespace sfx
