#include "startup/stub_main.h"

namespace sfx {

uint8_t StubMain(Dos&, const StubFields&) { return 0; }

}  // namespace sfx
