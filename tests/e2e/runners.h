// Every build the end-to-end cases run against, each as a runner. A new build is one more entry in
// Runners() (runners.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/runner.h"

namespace sfx::e2e {

struct RunnerEntry {
  std::string name;  // the prefix of its tests' names: Linux_..., Dos_...
  std::function<std::unique_ptr<Runner>()> make;
};

const std::vector<RunnerEntry>& Runners();

}  // namespace sfx::e2e
