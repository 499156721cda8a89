// sfxtool.exe under wine against sfxtool on Linux: the same command lines, run on the same files,
// must give the same standard output, standard error, exit status and files. Where the two differ
// by design (the default stub), the Windows side is checked on its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

constexpr time_t kSourceTime = 1715000000;  // 2024-05-06 12:53:20 UTC, an even second

std::string Binary() {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * i % 251);
  return bytes;
}

// A folder with the inputs every case starts from.
void Prepare(const std::string& folder) {
  const std::map<std::string, std::string> files = {
      {"a.txt", "the first file\r\n"}, {"data.bin", Binary()}, {"Long Name.text", "long\n"},
      {"\u0401\u0436/inner.txt", "inner"}};
  fs::create_directory(folder + "/\u0401\u0436");  // a folder named in Cyrillic letters
  for (const auto& [name, bytes] : files) {
    test::WriteFile(folder + "/" + name, bytes);
    utimbuf times{kSourceTime, kSourceTime};
    utime((folder + "/" + name).c_str(), &times);
  }
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path().string());
  }
  return tree;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
  bool operator==(const ToolRun&) const = default;
};

// The tool's own lines end in CR LF on Windows, as Windows text does; the lines compare without it.
std::string WithoutCarriageReturns(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

ToolRun RunTool(const std::vector<std::string>& tool, const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> argv = tool;
  argv.insert(argv.end(), args.begin(), args.end());
  test::ProcessResult result = test::RunProcess(argv, folder, {"", {"TZ=UTC", "WINEDEBUG=-all"}, 120});
  return {result.exitCode, WithoutCarriageReturns(result.out), WithoutCarriageReturns(result.err)};
}

const std::vector<std::string> kLinuxTool = {SFXTOOL_PATH};
const std::vector<std::string> kWindowsTool = {"wine", SFX_WINDOWS_DIR "/sfxtool.exe"};

// Each case: command lines run one after another in a fresh folder, the stub named explicitly so
// that both tools write the same bytes.
TEST(SfxtoolOnWindows, GivesWhatSfxtoolOnLinuxGives) {
  const std::string stub = "--stub=" SFX_WINDOWS_DIR "/sfxstub-win64.exe";
  const std::vector<std::vector<std::vector<std::string>>> cases = {
      {{"create", "-q", stub, "OUT.EXE", "a.txt", "data.bin", "Long Name.text"},
       {"list", "OUT.EXE"},
       {"list", "--json", "OUT.EXE"},
       {"test", "OUT.EXE"},
       {"extract", "-d", "out", "OUT.EXE"},
       {"extract", "-d", "out", "-n", "OUT.EXE"}},
      {{"create", "-q", "--archive-only", "-m", "11", "PLAIN.ARC", "data.bin"},
       {"attach", stub, "PLAIN.ARC", "SETUP.EXE"},
       {"test", "-q", "SETUP.EXE"}},
      {{"create", "-q", stub, "-r", "R.EXE", "\u0401\u0436"}, {"extract", "-q", "-d", "\u041F\u0430\u043F\u043A\u0430", "R.EXE"}},
      {{"list", "missing.exe"}},
      {{"create", "--strict-names", stub, "X.EXE", "Long Name.text"}},
      {{"test", "a.txt"}},
      {{"create", "-m", "7", "X.EXE", "a.txt"}},
      {{"--version"}},
      {{"extract", "--help"}},
  };
  for (const auto& commands : cases) {
    test::TempDir linux;
    test::TempDir windows;
    Prepare(linux.path());
    Prepare(windows.path());
    for (const auto& args : commands) {
      const ToolRun expected = RunTool(kLinuxTool, args, linux.path());
      const ToolRun got = RunTool(kWindowsTool, args, windows.path());
      EXPECT_EQ(got.status, expected.status) << args[0];
      EXPECT_EQ(got.out, expected.out) << args[0];
      EXPECT_EQ(got.err, expected.err) << args[0];
    }
    EXPECT_EQ(Tree(windows.path()), Tree(linux.path())) << commands[0][0];
  }
}

// On Windows the stub create uses without --for is the Windows one, found beside the tool.
TEST(SfxtoolOnWindows, MakesWindowsSelfExtractingFilesByDefault) {
  test::TempDir folder;
  Prepare(folder.path());
  const ToolRun made = RunTool(kWindowsTool, {"create", "-q", "SETUP.EXE", "a.txt"}, folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string stub = test::ReadFile(SFX_WINDOWS_DIR "/sfxstub-win64.exe");
  const std::string madeFile = test::ReadFile(folder.path() + "/SETUP.EXE");
  ASSERT_GT(madeFile.size(), stub.size());
  EXPECT_EQ(madeFile.substr(0, 2), "MZ");
  fs::create_directory(folder.path() + "/out");
  const ToolRun extracted = RunTool({"wine", folder.path() + "/SETUP.EXE", "out"}, {}, folder.path());
  EXPECT_EQ(extracted.status, 0);
  EXPECT_EQ(test::ReadFile(folder.path() + "/out/A.TXT"), "the first file\r\n");
}

// The download as a user unpacks it: sfxtool.exe finds every platform's stub beside itself.
TEST(SfxtoolOnWindows, TheDownloadMakesSelfExtractingFilesForEveryPlatform) {
  test::TempDir folder;
  Prepare(folder.path());
  test::ProcessResult unpacked =
      test::RunProcess({"unzip", "-q", SFX_WINDOWS_ZIP, "-d", "download"}, folder.path());
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
  const std::vector<std::string> tool = {"wine", folder.path() + "/download/sfxtool.exe"};
  const std::pair<const char*, const char*> platforms[] = {
      {"dos", "MZ"}, {"linux", "\x7F" "ELF"}, {"windows", "MZ"}};
  for (const auto& [platform, magic] : platforms) {
    const std::string out = std::string(platform) + ".exe";
    const ToolRun made = RunTool(tool, {"create", "-q", "--for", platform, out, "a.txt"}, folder.path());
    EXPECT_EQ(made.status, 0) << platform << made.err;
    EXPECT_EQ(test::ReadFile(folder.path() + "/" + out).substr(0, 4).find(magic), 0u) << platform;
  }
}

}  // namespace
}  // namespace sfx
