// Every case of the table against every build: one batch per build, run once, then each case's
// result checked as a test of its own, named Build_Case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "e2e/case_batch.h"
#include "e2e/e2e_case.h"
#include "e2e/runners.h"

namespace sfx::e2e {

// For failure messages: what an entry is, and the start of a file's bytes.
void PrintTo(const Entry& entry, std::ostream* out) {
  switch (entry.kind) {
    case Entry::Kind::kFolder:
      *out << "folder";
      break;
    case Entry::Kind::kLink:
      *out << "link to " << entry.bytes;
      break;
    case Entry::Kind::kFile:
      *out << "file of " << entry.bytes.size() << " bytes: "
           << ::testing::PrintToString(entry.bytes.substr(0, 40)) << (entry.bytes.size() > 40 ? "..." : "");
      break;
  }
}

namespace {

struct Pairing {
  size_t runner;
  size_t c;
};

void PrintTo(const Pairing& pairing, std::ostream* out) {
  *out << Runners()[pairing.runner].name << " " << AllCases()[pairing.c].name;
}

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
  static std::map<size_t, RunnerResults> all;
  auto found = all.find(index);
  if (found != all.end()) return found->second;
  RunnerResults& entry = all[index];
  entry.runner = Runners()[index].make();
  if (!entry.runner->unavailable().empty()) return entry;
  std::vector<const E2eCase*> cases;
  std::vector<size_t> indices;
  for (size_t i = 0; i < AllCases().size(); ++i) {
    if (!MissingNeed(entry.runner->platform(), AllCases()[i]).empty()) continue;
    cases.push_back(&AllCases()[i]);
    indices.push_back(i);
  }
  std::vector<CaseResult> results = RunCases(*entry.runner, cases);
  for (size_t i = 0; i < results.size(); ++i) entry.results[indices[i]] = std::move(results[i]);
  return entry;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

template <typename Value>
std::map<std::string, Value> WithoutCase(const std::map<std::string, Value>& byPath) {
  std::map<std::string, Value> upper;
  for (const auto& [path, value] : byPath) upper[Upper(path)] = value;
  return upper;
}

class EndToEnd : public ::testing::TestWithParam<Pairing> {};

TEST_P(EndToEnd, Run) {
  RunnerResults& entry = ResultsOf(GetParam().runner);
  if (!entry.runner->unavailable().empty()) GTEST_SKIP() << "build not available: " << entry.runner->unavailable();
  const Platform platform = entry.runner->platform();
  const E2eCase& c = AllCases()[GetParam().c];
  const std::string missing = MissingNeed(platform, c);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const CaseResult& result = entry.results.at(GetParam().c);
  ASSERT_EQ(result.failure, "");
  ASSERT_EQ(result.outcome.failure, "");
  EXPECT_EQ(result.outcome.console, RedirectedConsole(platform, c.console));
  EXPECT_EQ(result.outcome.exitStatus, c.exitStatus);
  const bool caseKept = Has(platform, Difference::kNameCase);
  const Tree tree = caseKept ? result.tree : WithoutCase(result.tree);
  const Tree after = caseKept ? c.after : WithoutCase(c.after);
  EXPECT_EQ(tree, after);
  EXPECT_TRUE(result.programUnchanged);
  if (Has(platform, Difference::kFileTimes)) {
    const auto times = caseKept ? result.times : WithoutCase(result.times);
    for (const auto& [path, time] : caseKept ? c.times : WithoutCase(c.times)) {
      ASSERT_TRUE(times.contains(path)) << path;
      EXPECT_EQ(times.at(path), time) << path;
    }
  }
  EXPECT_TRUE(result.present.empty()) << result.present.front();
  EXPECT_TRUE(result.strays.empty()) << "beside the cases' folders: " << result.strays.front();
}

std::vector<Pairing> AllPairings() {
  std::vector<Pairing> pairings;
  for (size_t r = 0; r < Runners().size(); ++r) {
    for (size_t c = 0; c < AllCases().size(); ++c) pairings.push_back({r, c});
  }
  return pairings;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(AllPairings()),
                         [](const ::testing::TestParamInfo<Pairing>& info) {
                           return Runners()[info.param.runner].name + "_" + AllCases()[info.param.c].name;
                         });

}  // namespace
}  // namespace sfx::e2e
