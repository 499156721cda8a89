/*
 * Defines the effort options and turns them, once parsed, into a compression level and a thread
 * count.
 */
#include "pack_options.h"

#include <charconv>
#include <thread>

#include "pack/encoder.h"
#include "tool_error.h"

namespace sfx {

namespace {

constexpr const char* kLevelPrefix = "level-";
// More threads than this would only cost memory.
constexpr unsigned kMaxJobs = 1024;

}  // namespace

const std::array<OptionDefinition, 10> kPackEffortOptions = {{
    {"level-1", '1', false}, {"level-2", '2', false}, {"level-3", '3', false},
    {"level-4", '4', false}, {"level-5", '5', false}, {"level-6", '6', false},
    {"level-7", '7', false}, {"level-8", '8', false}, {"level-9", '9', false},
    {"jobs", 'j', true},
}};

int CompressionLevel(const ParsedArgs& parsed) {
  int level = kDefaultLevel;
  // Each level flag overwrites the one before, so -3 -9 gives 9.
  for (const auto& [name, value] : parsed.options) {
    if (name.starts_with(kLevelPrefix)) level = name.back() - '0';
  }
  return level;
}

unsigned JobCount(const ParsedArgs& parsed) {
  const std::string* given = parsed.Single("jobs");
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  if (!given) return std::max(1u, std::thread::hardware_concurrency());
  unsigned jobs = 0;
  const char* end = given->data() + given->size();
  auto [stop, error] = std::from_chars(given->data(), end, jobs);
  // from_chars takes no sign and stop must reach the end, so -1, 4x and an empty value are
  // refused.
  if (error != std::errc() || stop != end || jobs < 1 || jobs > kMaxJobs) {
    throw ToolError("", "-j must be 1 to " + std::to_string(kMaxJobs) + ", not " + *given);
  }
  return jobs;
}

}  // namespace sfx
