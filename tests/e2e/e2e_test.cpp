// Every case of the table against every build: one batch per build, run once, then each case's
// result checked as a test of its own, named Build_Case.
#include <gtest/gtest.h>

#include <map>

#include "e2e/case_batch.h"
#include "e2e/e2e_check.h"
#include "e2e/e2e_case.h"
#include "e2e/runners.h"

namespace sfx::e2e {

namespace {

// Indices into Runners() and AllCases(), which together name one test.
struct Pairing {
  size_t runner;
  size_t c;
};

void PrintTo(const Pairing& pairing, std::ostream* out) {
  *out << Runners()[pairing.runner].name << " " << AllCases()[pairing.c].name;
}

// Gives the reason for the first need the platform lacks, or "" when the case can run there.
// ResultsOf and the test both ask it, so the cases left out of a batch are the ones the test
// skips.
std::string MissingNeed(Platform platform, const E2eCase& c) {
  for (Difference need : c.needs) {
    if (!Has(platform, need)) return WhyNot(platform, need);
  }
  return "";
}

struct RunnerResults {
  std::unique_ptr<Runner> runner;
  std::map<size_t, CaseResult> results;  // by case index
};

// The first test of a build runs the batch of all the cases that build can run.
RunnerResults& ResultsOf(size_t index) {
  // Lives as long as the process, so later tests of a build reuse its batch. Growing a std::map
  // leaves references to its entries valid, so the returned reference stays good when other builds
  // are added.
  static std::map<size_t, RunnerResults> all;
  auto found = all.find(index);
  if (found != all.end()) return found->second;
  RunnerResults& entry = all[index];
  entry.runner = Runners()[index].make();
  // The entry stays in the map with no results, so callers must check unavailable() before they
  // look up a case.
  if (!entry.runner->unavailable().empty()) return entry;
  std::vector<const E2eCase*> cases;
  std::vector<size_t> indices;
  for (size_t i = 0; i < AllCases().size(); ++i) {
    if (!MissingNeed(entry.runner->platform(), AllCases()[i]).empty()) continue;
    cases.push_back(&AllCases()[i]);
    indices.push_back(i);
  }
  std::vector<CaseResult> results = RunCases(*entry.runner, cases);
  // Results come in the order of `cases`, not of the whole table: if only cases 0 and 2 can run,
  // results[1] belongs to case 2.
  for (size_t i = 0; i < results.size(); ++i) entry.results[indices[i]] = std::move(results[i]);
  return entry;
}

class EndToEnd : public ::testing::TestWithParam<Pairing> {};

TEST_P(EndToEnd, Run) {
  RunnerResults& entry = ResultsOf(GetParam().runner);
  if (!entry.runner->unavailable().empty()) GTEST_SKIP() << "build not available: " << entry.runner->unavailable();
  const Platform platform = entry.runner->platform();
  const E2eCase& c = AllCases()[GetParam().c];
  const std::string missing = MissingNeed(platform, c);
  if (!missing.empty()) GTEST_SKIP() << missing;
  CheckCase(platform, c, entry.results.at(GetParam().c));
}

// Pairs that cannot run are included too, so they show up as skipped tests.
std::vector<Pairing> AllPairings() {
  std::vector<Pairing> pairings;
  for (size_t r = 0; r < Runners().size(); ++r) {
    for (size_t c = 0; c < AllCases().size(); ++c) pairings.push_back({r, c});
  }
  return pairings;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(AllPairings()),
                         [](const ::testing::TestParamInfo<Pairing>& info) {
                           // GoogleTest needs these names to be unique and made of letters, digits
                           // and underscores, which binds the names of runners and cases.
                           return Runners()[info.param.runner].name + "_" + AllCases()[info.param.c].name;
                         });

}  // namespace
}  // namespace sfx::e2e
