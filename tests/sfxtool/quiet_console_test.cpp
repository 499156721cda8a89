#include "sfxtool/quiet_console.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_dos.h"
#include "sfx.h"

namespace sfx {
namespace {

void Put(QuietConsole& quiet, const std::string& text, int kind) {
  for (char c : text) quiet.Put(static_cast<uint8_t>(c), kind);
}

TEST(QuietConsole, KeepsFailuresAndQuestionsAndDropsCommentsAndFinishedMembers) {
  FakeDos console;
  {
    QuietConsole quiet(console);
    Put(quiet, "A comment\r\n", SFX_TEXT_COMMENT);
    Put(quiet, "\r\n", SFX_TEXT_MESSAGE);  // an empty comment's line
    Put(quiet, "Expanding A.TXT ", SFX_TEXT_MESSAGE);
    Put(quiet, "\xB0\xB0\b\b\xDB\xDB\b\b", SFX_TEXT_BAR);
    Put(quiet, "Finished. \r\n", SFX_TEXT_MESSAGE);
    Put(quiet, "Expanding B.TXT CRC mismatch, file damaged.\r\n", SFX_TEXT_MESSAGE);
    Put(quiet, "C.TXT exists.  Overwrite it? [Y/N]:", SFX_TEXT_MESSAGE);
    quiet.BeforeKey();
    EXPECT_EQ(console.Console(), "Expanding B.TXT CRC mismatch, file damaged.\r\nC.TXT exists.  Overwrite it? [Y/N]:")
        << "the question is shown before its key";
    Put(quiet, "n", SFX_TEXT_MESSAGE);
    Put(quiet, "\r\n", SFX_TEXT_MESSAGE);
    Put(quiet, "Expanding D.TXT ", SFX_TEXT_MESSAGE);
  }
  EXPECT_EQ(console.Console(),
            "Expanding B.TXT CRC mismatch, file damaged.\r\nC.TXT exists.  Overwrite it? [Y/N]:n\r\n"
            "Expanding D.TXT ")
      << "an unended line is handed on at the end";
}

}  // namespace
}  // namespace sfx
