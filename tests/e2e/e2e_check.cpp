#include "e2e/e2e_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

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

// The output folder the case gives the stub: its argument that is no switch.
std::string OutputFolder(const E2eCase& c) {
  for (const std::string& argument : c.arguments) {
    if (!argument.starts_with('/')) return argument;
  }
  return "";
}

}  // namespace

void CheckCase(Platform platform, const E2eCase& c, const CaseResult& result) {
  ASSERT_EQ(result.failure, "");
  ASSERT_EQ(result.outcome.failure, "");
  EXPECT_EQ(result.outcome.console, RedirectedConsole(platform, c.console, OutputFolder(c)));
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

}  // namespace sfx::e2e
