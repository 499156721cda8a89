// One encoder per packing method behind one interface: sfxtool picks an encoder by method number and
// hands it a member's whole contents; the encoder returns the packed data that the stub's decoder for
// that method turns back into exactly those bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace sfx {

// Compression levels: 1 packs fastest, 9 smallest. Every level writes data every decoder reads.
inline constexpr int kFastestLevel = 1;
inline constexpr int kDefaultLevel = 6;
inline constexpr int kSmallestLevel = 9;

// Runs tasks, perhaps several at once on other threads, and returns when all are done. An encoder
// that splits its work this way splits it the same whatever runs the tasks, so that its output
// does not depend on the number of threads.
using TaskRunner = std::function<void(std::span<const std::function<void()>> tasks)>;

struct EncoderOptions {
  uint8_t maxBits = 13;  // method 8: the maximum code width written as the first packed byte
  int level = kDefaultLevel;
  TaskRunner runTasks;   // none: one task after another
};

// Told from time to time how many of the input bytes the encoder has worked through, perhaps from
// several threads at once; the last report, if any, is the whole input.
using ProgressReport = std::function<void(size_t bytesDone)>;

class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual uint8_t Method() const = 0;
  virtual std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                                      const ProgressReport& report = {}) const = 0;
};

// A method sfxtool writes: the row of the stub's method table with the same number, and sfxtool's
// own columns of it.
struct EncoderMethod {
  uint8_t method;
  const char* word;  // the short name that listings show and -m accepts
  std::unique_ptr<Encoder> (*make)(const EncoderOptions& options);
};

// Every method the stub expands, in the order of the stub's table.
std::span<const EncoderMethod> EncoderMethods();

// The encoder for a method, or nullptr when sfxtool cannot write that method.
std::unique_ptr<Encoder> MakeEncoder(uint8_t method, const EncoderOptions& options = {});

}  // namespace sfx
