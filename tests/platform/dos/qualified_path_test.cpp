#include "platform/dos/qualified_path.h"

#include <gtest/gtest.h>

#include <string>

namespace sfx {
namespace {

TEST(QualifiedPath, SpellingsOfOneFileGiveOneName) {
  struct Case {
    const char* path;
    const char* currentDirectory;  // of drive C
    const char* qualified;
  };
  const Case cases[] = {
      {"SETUP.EXE", "", "C:\\SETUP.EXE"},
      {"setup.exe", "GAMES\\DOOM", "C:\\GAMES\\DOOM\\SETUP.EXE"},
      {"c:setup.exe", "GAMES", "C:\\GAMES\\SETUP.EXE"},
      {".\\SETUP.EXE", "GAMES", "C:\\GAMES\\SETUP.EXE"},
      {"OUT\\..\\SETUP.EXE", "GAMES", "C:\\GAMES\\SETUP.EXE"},
      {"..\\SETUP.EXE", "GAMES\\DOOM", "C:\\GAMES\\SETUP.EXE"},
      {"\\GAMES//SETUP.EXE", "OTHER", "C:\\GAMES\\SETUP.EXE"},
      {"C:\\GAMES\\", "", "C:\\GAMES"},
      {"..", "GAMES", "C:\\"},
  };
  for (const Case& c : cases) {
    char out[128];
    ASSERT_TRUE(QualifyPath(c.path, DriveOfPath(c.path, 'C'), c.currentDirectory, out, sizeof out)) << c.path;
    EXPECT_EQ(std::string(out), c.qualified) << c.path;
  }
}

TEST(QualifiedPath, TheDriveNamedInThePathOrTheCurrentOne) {
  EXPECT_EQ(DriveOfPath("a:FILE", 'C'), 'A');
  EXPECT_EQ(DriveOfPath("D:\\FILE", 'C'), 'D');
  EXPECT_EQ(DriveOfPath("FILE", 'C'), 'C');
  EXPECT_EQ(DriveOfPath("", 'C'), 'C');
}

TEST(QualifiedPath, RefusesToClimbAboveTheRootOrToOverflow) {
  char out[16];
  EXPECT_FALSE(QualifyPath("..\\X", 'C', "", out, sizeof out));
  EXPECT_FALSE(QualifyPath("\\A\\..\\..\\X", 'C', "DIR", out, sizeof out));
  EXPECT_FALSE(QualifyPath("LONGNAME.EXT", 'C', "DIRECTORY", out, sizeof out));
  EXPECT_TRUE(QualifyPath("NAME.EXT", 'C', "DIR", out, sizeof out));
  EXPECT_EQ(std::string(out), "C:\\DIR\\NAME.EXT");
}

}  // namespace
}  // namespace sfx
