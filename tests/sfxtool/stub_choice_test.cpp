/*
 * Checks how the tool finds its stub when it runs from an installed layout instead of the build
 * tree. SetUp copies the tool and one stub into a prefix inside the sandbox, and the tests pass
 * tool_ to Run so that this copy is started. One test uses the stub that is there, the other asks
 * for stubs that are not.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "sfxtool/tool_runner.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;

namespace fs = std::filesystem;

// sfxtool as installed: the tool in PREFIX/bin, only the Linux stub in PREFIX/lib/sfxtool.
class InstalledStubTest : public testing::Test {
 protected:
  void SetUp() override {
    // The directories come first because copy_file does not create parents.
    fs::create_directories(box_.Path("prefix/bin"));
    fs::create_directories(box_.Path("prefix/lib/sfxtool"));
    fs::copy_file(SFXTOOL_PATH, tool_);
    fs::copy_file(SFX_STUB_PATH, box_.Path("prefix/lib/sfxtool/sfxstub-linux"));
    box_.Write("a.txt", "hello");
  }

  // Must stay before tool_, whose initializer calls box_.Path; members are initialized in the
  // order of declaration.
  ToolSandbox box_;
  std::string tool_ = box_.Path("prefix/bin/sfxtool").string();
};

TEST_F(InstalledStubTest, FindsTheStubOfEachCommandInLibBesideBin) {
  Bytes stub = ReadBytes(SFX_STUB_PATH);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"create", "one.exe", "a.txt"},
        std::vector<std::string>{"create", "--for", "linux", "two.exe", "a.txt"}}) {
    auto run = box_.Run(args, tool_);
    ASSERT_EQ(run.status, 0) << run.err;
    // The output name is the last argument but one in both commands: index 1 of 3, then index 3 of
    // 5.
    Bytes made = ReadBytes(box_.Path(args[args.size() - 2]));
    ASSERT_GT(made.size(), stub.size());
  }
  ASSERT_EQ(box_.Run({"create", "--archive-only", "a.arc", "a.txt"}, tool_).status, 0);
  auto attached = box_.Run({"attach", "--for", "linux", "a.arc", "three.exe"}, tool_);
  EXPECT_EQ(attached.status, 0) << attached.err;
  EXPECT_EQ(box_.Run({"list", "three.exe"}, tool_).status, 0);
}

TEST_F(InstalledStubTest, NamesThePlatformAndBothPlacesWhenItsStubIsMissing) {
  std::string bin = box_.Path("prefix/bin/").string();
  std::string lib = box_.Path("prefix/lib/sfxtool/").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The attach case passes a.txt, which is no archive, and still expects the stub message, so the
  // stub is looked up before the input is judged. Likewise the clash of --stub and --for is
  // reported although no file x exists.
  const Case cases[] = {
      {{"create", "--for", "dos", "out.exe", "a.txt"},
       "sfxtool: no stub for dos: neither " + bin + "sfxstub-dos.exe nor " + lib +
           "sfxstub-dos.exe exists (--stub PATH names one)\n"},
      {{"attach", "--for", "windows", "a.txt", "out.exe"},
       "sfxtool: no stub for windows: neither " + bin + "sfxstub-win64.exe nor " + lib +
           "sfxstub-win64.exe exists (--stub PATH names one)\n"},
      {{"create", "--for", "amiga", "out.exe", "a.txt"},
       "sfxtool: unknown platform amiga (linux, dos or windows)\n"},
      {{"create", "--for", "linux", "--stub", "x", "out.exe", "a.txt"},
       "sfxtool: give --stub or --for, not both (see sfxtool create --help)\n"},
  };
  for (const Case& c : cases) {
    auto run = box_.Run(c.args, tool_);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(fs::exists(box_.Path("out.exe")));
  }
}

}  // namespace
}  // namespace sfx
