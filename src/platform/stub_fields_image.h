// The two fields every stub carries in its image, behind the tag by which the tools find them.
#pragma once

#include "startup/stub_main.h"

namespace sfx {

// The fields as the image holds them now: the copy of the stub that a tool wrote them into.
StubFields ReadStubFields();

}  // namespace sfx
