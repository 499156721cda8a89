#include "pack/encoder.h"

#include <algorithm>

#include "decoders/method_table.h"
#include "pack/lzw_encoder.h"
#include "pack/method10_encoder.h"
#include "pack/method11_encoder.h"
#include "pack/run_encoder.h"
#include "pack/stored_encoder.h"

namespace sfx {

namespace {

template <typename Made>
std::unique_ptr<Encoder> Make(const EncoderOptions&) {
  return std::make_unique<Made>();
}

constexpr EncoderMethod kEncoderMethods[] = {
    {kStoredMethod, "stored", Make<StoredEncoder>},
    {3, "run", Make<RunEncoder>},
    {8, "lzw+run", [](const EncoderOptions& options) -> std::unique_ptr<Encoder> {
       return std::make_unique<LzwEncoder>(8, options.maxBits);
     }},
    {9, "lzw", [](const EncoderOptions&) -> std::unique_ptr<Encoder> { return std::make_unique<LzwEncoder>(9); }},
    {10, "dict", [](const EncoderOptions& options) -> std::unique_ptr<Encoder> {
       return std::make_unique<Method10Encoder>(options.level);
     }},
    {11, "window", [](const EncoderOptions& options) -> std::unique_ptr<Encoder> {
       return std::make_unique<Method11Encoder>(options.level, options.runTasks);
     }},
};

// Row by row the stub's methods: a method the stub gains needs its encoder here.
static_assert(std::size(kEncoderMethods) == std::size(kDecoderMethods));
static_assert([] {
  for (size_t i = 0; i < std::size(kEncoderMethods); ++i) {
    if (kEncoderMethods[i].method != kDecoderMethods[i].method) return false;
  }
  return true;
}());

}  // namespace

std::span<const EncoderMethod> EncoderMethods() { return kEncoderMethods; }

std::unique_ptr<Encoder> MakeEncoder(uint8_t method, const EncoderOptions& options) {
  const auto row = std::find_if(std::begin(kEncoderMethods), std::end(kEncoderMethods),
                                [method](const EncoderMethod& r) { return r.method == method; });
  return row == std::end(kEncoderMethods) ? nullptr : row->make(options);
}

}  // namespace sfx
