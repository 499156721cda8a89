#include "decoders/method10_decoder.h"

namespace sfx {

uint16_t Method10WorkSize() { return 40214; }

}  // namespace sfx
