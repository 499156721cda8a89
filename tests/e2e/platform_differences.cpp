// The one list of what a platform imposes on the end-to-end cases. A case that needs what a
// platform lacks is skipped there with the reason below; a check a platform cannot make is left out
// there. Everything else runs everywhere and expects the same bytes.
#include "e2e/platform_differences.h"

#include <vector>

namespace sfx::e2e {

namespace {

struct Lack {
  Difference difference;
  Platform platform;
  const char* reason;
};

const std::vector<Lack>& Lacks() {
  static const std::vector<Lack> lacks = {
      {Difference::kFileTimes, Platform::kDos,
       "DOSBox 0.74 answers set file date and time (5701h) with success but leaves the file's time "
       "as it was, so the times are not checked under DOSBox"},
      {Difference::kNameCase, Platform::kDos,
       "DOS names have no case: DOSBox gives a file it creates an upper-case host name, so the "
       "trees are compared without case"},
      {Difference::kDeviceNames, Platform::kLinux,
       "Linux has no device names: a member named CON is an ordinary file there"},
      {Difference::kHostPaths, Platform::kDos,
       "under DOS an argument that begins with / is a switch; only the Linux build reads /srv/out as "
       "a folder"},
      {Difference::kSymbolicLinks, Platform::kDos, "DOS has no symbolic links"},
      {Difference::kReplaceBeside, Platform::kDos2,
       "DOS 2 cannot create a file under a made-up name (5Ah), so the stub writes a file it replaces "
       "in place there, and a member that fails loses it"},
      {Difference::kUnicodeNames, Platform::kDos,
       "a DOS name is code page 437 bytes, not converted; DOSBox 0.74 moreover refuses to create a "
       "name with bytes above 7Fh (\"Could not open \", exit status 1)"},
      {Difference::kLongNameCharacters, Platform::kDos,
       "an 8.3 name cannot hold ; ] and the like: DOS refuses to create it (\"Could not open \", "
       "exit status 1)"},
      {Difference::kSignals, Platform::kDos,
       "DOS has no signals; DOSBox never raises Ctrl-C (INT 23h) by itself, so the DOS stub's Ctrl-C is "
       "tested with a resident helper that raises it, by tests/platform/dos/control_break_test.sh"},
      {Difference::kTerminal, Platform::kDos,
       "DOSBox is run without a window; its keyboard is not a terminal the tests can drive"},
      {Difference::kSmallDisk, Platform::kDos,
       "DOSBox's drive is a host folder; the tests cannot make it fill up"},
      {Difference::kHostPaths, Platform::kWindows,
       "under Windows, as under DOS, an argument that begins with / is a switch; a folder is named "
       "out, C:\\out or \\out"},
      {Difference::kSymbolicLinks, Platform::kWindows,
       "wine 8.0 shows a host symbolic link as the file it points to, not as a reparse point, so the "
       "Windows build's refusal of reparse points cannot be seen under wine"},
      {Difference::kWindowsNames, Platform::kLinux,
       "Linux names may hold < > : \" | ? * and end in dots; the Windows name rules are the Windows "
       "build's"},
      {Difference::kWindowsNames, Platform::kDos,
       "DOS names are 8.3 names; the Windows name rules are the Windows build's"},
      {Difference::kWideCommandLine, Platform::kLinux,
       "the Linux build takes its arguments as the bytes they are"},
      {Difference::kWideCommandLine, Platform::kDos, "a DOS command tail is bytes"},
      {Difference::kDriveLetters, Platform::kLinux,
       "the Linux build drops a drive letter: C:\\TMP\\ is TMP under the current folder"},
      {Difference::kDriveLetters, Platform::kDos,
       "the case names its folder through wine's drive Z:, the host's root; DOSBox's drives are its "
       "own mounts"},
      {Difference::kSignals, Platform::kWindows,
       "the Linux-only tests start the Linux stub; Ctrl-C reaches the Windows stub as a console "
       "event, tested on a terminal through wine in tests/wine/console_test.cpp"},
      {Difference::kTerminal, Platform::kWindows,
       "the Linux-only tests start the Linux stub; the Windows stub on wine's console is tested in "
       "tests/wine/console_test.cpp"},
      {Difference::kDosPathLimits, Platform::kLinux,
       "a Linux path may be 4095 bytes long: the Linux build keeps that room for the output folder's "
       "name, each output path and the command line it builds from its arguments"},
      {Difference::kDosPathLimits, Platform::kWindows,
       "Windows paths longer than 260 characters work: the Windows build keeps 4095 bytes for the "
       "output folder's name, each output path and the command line it builds from its arguments"},
      {Difference::kHostPathLimits, Platform::kDos,
       "a DOS path is at most 80 bytes with its NUL and the command tail 127 bytes, which the shell "
       "cuts a longer command line to: the DOS build keeps those limits"},
      {Difference::kHostOptions, Platform::kDos,
       "a DOS program takes switches that begin with /, so under DOS --help is a folder's name; /? "
       "asks for the usage on every build"},
      {Difference::kSmallDisk, Platform::kWindows,
       "a disk that fills up needs a small file system mounted for the run, which the tests cannot "
       "mount; the Windows layer ends a write short on ERROR_DISK_FULL as the Linux one on ENOSPC"},
  };
  return lacks;
}

}  // namespace

bool Has(Platform platform, Difference difference) { return WhyNot(platform, difference).empty(); }

std::string WhyNot(Platform platform, Difference difference) {
  for (const Lack& lack : Lacks()) {
    if (lack.difference == difference && lack.platform == platform) return lack.reason;
  }
  const bool dos = platform == Platform::kDos2 || platform == Platform::kDos386;
  return dos ? WhyNot(Platform::kDos, difference) : "";
}

std::string PlatformName(Platform platform) {
  switch (platform) {
    case Platform::kLinux:
      return "Linux";
    case Platform::kDos:
      return "Dos";
    case Platform::kDos2:
      return "Dos2";
    case Platform::kDos386:
      return "Dos386";
    case Platform::kWindows:
      return "Windows";
  }
  return "";
}

}  // namespace sfx::e2e
