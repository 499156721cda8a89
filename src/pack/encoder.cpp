#include "pack/encoder.h"

#include "pack/method10_encoder.h"
#include "pack/run_encoder.h"
#include "pack/stored_encoder.h"

namespace sfx {

std::unique_ptr<Encoder> MakeEncoder(uint8_t method, const EncoderOptions&) {
  switch (method) {
    case 2:
      return std::make_unique<StoredEncoder>();
    case 3:
      return std::make_unique<RunEncoder>();
    case 10:
      return std::make_unique<Method10Encoder>();
    default:
      return nullptr;
  }
}

}  // namespace sfx
