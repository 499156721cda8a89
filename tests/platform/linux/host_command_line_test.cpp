#include "platform/linux/host_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_dos.h"

namespace sfx {
namespace {

// The arguments as the Linux entry hands them to the core: host paths in DOS form, switches as they
// are typed, --help as /?, and nothing dropped for want of room.
TEST(LinuxCommandLine, ArgumentsBecomeTheCommandTail) {
  struct Case {
    std::vector<std::string> arguments;
    ArgumentsRead read;
    std::string tail;
  };
  const std::string longest(kHostCommandTailRoom, 'D');
  const Case cases[] = {
      {{"out", "/W"}, ArgumentsRead::kTail, "out /W"},
      {{}, ArgumentsRead::kTail, ""},
      {{"/tmp"}, ArgumentsRead::kTail, "\\tmp"},              // an existing directory
      {{"/srv/out/", "/w"}, ArgumentsRead::kTail, "\\srv\\out\\ /w"},
      {{"/nosuchdir"}, ArgumentsRead::kTail, "/nosuchdir"},  // a switch, as under DOS
      {{"out", "/"}, ArgumentsRead::kTail, "out /"},          // never the root
      {{"/?"}, ArgumentsRead::kTail, "/?"},
      {{"out", "--help"}, ArgumentsRead::kTail, "out /?"},
      {{"out", "--version", "--help"}, ArgumentsRead::kVersion, ""},
      {{"--help", "--version"}, ArgumentsRead::kTail, "/? --version"},
      {{longest}, ArgumentsRead::kTail, longest},
      {{"/W", longest.substr(2)}, ArgumentsRead::kTooLong, ""},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("SETUP.EXE")};
    for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    static char tail[kHostCommandTailRoom + 1];
    EXPECT_EQ(CommandTailFromArguments(static_cast<int>(argv.size()), argv.data(), tail, sizeof tail), c.read)
        << (c.arguments.empty() ? "" : c.arguments[0].substr(0, 20));
    if (c.read == ArgumentsRead::kTail) {
      EXPECT_EQ(std::string(tail), c.tail);
    }
  }
}

}  // namespace
}  // namespace sfx
