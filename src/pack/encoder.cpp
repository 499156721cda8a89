#include "pack/encoder.h"

#include "pack/lzw_encoder.h"
#include "pack/method10_encoder.h"
#include "pack/method11_encoder.h"
#include "pack/run_encoder.h"
#include "pack/stored_encoder.h"

namespace sfx {

std::unique_ptr<Encoder> MakeEncoder(uint8_t method, const EncoderOptions& options) {
  switch (method) {
    case 2:
      return std::make_unique<StoredEncoder>();
    case 3:
      return std::make_unique<RunEncoder>();
    case 8:
      return std::make_unique<LzwEncoder>(8, options.maxBits);
    case 9:
      return std::make_unique<LzwEncoder>(9);
    case 10:
      return std::make_unique<Method10Encoder>(options.level);
    case 11:
      return std::make_unique<Method11Encoder>(options.level, options.runTasks);
    default:
      return nullptr;
  }
}

}  // namespace sfx
