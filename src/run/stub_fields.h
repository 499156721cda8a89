// The two fields every stub carries in its image, behind the tag by which the tools find them.
#pragma once

#include <cstdint>

namespace sfx {

// The fields the stub carries in its image, as read at run time.
struct StubFields {
  uint32_t archiveOffset = 0;
  uint8_t selfName[13] = {};
};

// The fields as the image holds them now: the copy of the stub that a tool wrote them into.
StubFields ReadStubFields();

}  // namespace sfx
