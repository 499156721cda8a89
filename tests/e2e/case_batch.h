// Runs a batch of cases through one runner: makes each case's folder with its self-extracting file
// and the files it starts with, has the runner run them all at once, and reads back what each run
// left.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_case.h"
#include "e2e/runner.h"

namespace sfx::e2e {

struct CaseResult {
  Outcome outcome;
  Tree tree;                            // the folder afterwards, the program left out
  std::map<std::string, time_t> times;  // of every file in `tree`
  bool programUnchanged = false;
  std::vector<std::string> present;     // the case's `absent` paths that exist
  std::vector<std::string> strays;      // what the batch left beside the cases' folders, in every result
  std::string failure;                  // why the case could not be prepared or read
};

std::vector<CaseResult> RunCases(Runner& runner, const std::vector<const E2eCase*>& cases);

}  // namespace sfx::e2e
