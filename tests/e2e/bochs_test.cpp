// The DOS stub keeps every memory access inside a 64 KB segment: cases of every method, a member
// larger than the buffers among them, run on FreeDOS under Bochs, which enforces real-mode segment
// limits. An access past one is a CPU error that ends Bochs, so the case that made it and every case
// after it fail, with Bochs's report.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "e2e/case_batch.h"
#include "e2e/e2e_check.h"
#include "e2e/freedos_runner.h"

namespace sfx::e2e {
namespace {

const std::set<std::string>& BochsCaseNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> chosen = {"ExpandsEveryMemberWithItsBytesAndTime", "ShowsACommentLongerThanTheBuffersWhole"};
    for (const char* method : {"2", "3", "8", "9", "10", "11"}) {
      chosen.insert(std::string("ExpandsMethod") + method);
      chosen.insert(std::string("ExpandsAMemberLargerThanTheBuffersMethod") + method);
    }
    return chosen;
  }();
  return names;
}

std::vector<size_t> BochsCases() {
  std::vector<size_t> indices;
  for (size_t i = 0; i < AllCases().size(); ++i) {
    if (BochsCaseNames().contains(AllCases()[i].name)) indices.push_back(i);
  }
  return indices;
}

struct BochsResults {
  FreeDosRunner runner{Platform::kFreeDos, SFX_STUB_DIR "/sfxstub-dos.exe", FreeDosRunner::Emulator::kBochs};
  std::map<size_t, CaseResult> results;  // by case index
};

// The first test boots Bochs once for all the cases.
BochsResults& Results() {
  static BochsResults all = [] {
    BochsResults bochs;
    if (!bochs.runner.unavailable().empty()) return bochs;
    std::vector<const E2eCase*> cases;
    for (size_t i : BochsCases()) cases.push_back(&AllCases()[i]);
    std::vector<CaseResult> results = RunCases(bochs.runner, cases);
    for (size_t i = 0; i < results.size(); ++i) bochs.results[BochsCases()[i]] = std::move(results[i]);
    return bochs;
  }();
  return all;
}

class SegmentLimits : public ::testing::TestWithParam<size_t> {};

TEST_P(SegmentLimits, NoAccessPastASegment) {
  BochsResults& bochs = Results();
  if (!bochs.runner.unavailable().empty()) GTEST_SKIP() << "build not available: " << bochs.runner.unavailable();
  CheckCase(Platform::kFreeDos, AllCases()[GetParam()], bochs.results.at(GetParam()));
}

TEST(SegmentLimitsCases, EveryMethodIsAmongThem) {
  EXPECT_EQ(BochsCases().size(), BochsCaseNames().size());
}

INSTANTIATE_TEST_SUITE_P(Bochs, SegmentLimits, ::testing::ValuesIn(BochsCases()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return AllCases()[info.param].name; });

}  // namespace
}  // namespace sfx::e2e
