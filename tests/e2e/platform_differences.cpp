// The one list of what a platform imposes on the end-to-end cases. A case that needs what a
// platform lacks is skipped there with the reason below; a check a platform cannot make is left out
// there. Everything else runs everywhere and expects the same bytes.
#include "e2e/platform_differences.h"

#include <vector>

#include "pack/cp437.h"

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
      {Difference::kSignals, Platform::kFreeDos,
       "DOS has no signals; Ctrl-C on FreeDOS is a key sent through QEMU's monitor, by "
       "tests/freedos/real_kernel_test.sh"},
      {Difference::kTerminal, Platform::kFreeDos,
       "FreeDOS runs under QEMU without a display; its keyboard is not a terminal the tests can drive"},
      {Difference::kSmallDisk, Platform::kFreeDos,
       "the Linux-only tests start the Linux stub; an output drive that refuses writes is tested on "
       "FreeDOS with a write-protected floppy, by tests/freedos/real_kernel_test.sh"},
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
      {Difference::kConsoleAsWritten, Platform::kLinux,
       "when standard output is not a terminal, the Linux build leaves out the progress bar's cells "
       "and backspaces, which garble a log, and writes its text as UTF-8 with LF line ends"},
      {Difference::kConsoleAsWritten, Platform::kWindows,
       "when standard output is not a console, the Windows build leaves out the progress bar's cells "
       "and backspaces; its text stays code page 437 with CR LF, as Windows programs write redirected "
       "console text"},
      {Difference::kConsoleInUtf8, Platform::kDos, "the DOS build writes its code page 437 bytes as they are, always"},
      {Difference::kConsoleInUtf8, Platform::kWindows,
       "redirected, the Windows build writes code page 437 with CR LF, the Windows convention"},
      {Difference::kSmallDisk, Platform::kWindows,
       "a disk that fills up needs a small file system mounted for the run, which the tests cannot "
       "mount; the Windows layer ends a write short on ERROR_DISK_FULL as the Linux one on ENOSPC"},
      {Difference::kStubCommandLine, Platform::kNode,
       "sfxtool-wasm extract has a command line of its own (-d DIR, -o, -n, -q, --help) and reads the "
       "archive in the FILE it is given: the stub's switches, /? and the lone slash are no options of it"},
      {Difference::kHostOptions, Platform::kNode,
       "sfxtool extract's --help shows the command's own usage and its --version is the tool's: the "
       "stub's --help and --version are tested on the Linux and Windows builds"},
      {Difference::kFolderInMessages, Platform::kNode,
       "sfxtool extract enters the folder -d names and opens each file from there, so its messages "
       "name the file alone: Could not open A.TXT, where the stub given out says out\\A.TXT"},
      {Difference::kNoFolderMade, Platform::kNode,
       "sfxtool extract makes the folder -d names when it is missing, as its usage says"},
      {Difference::kDosFormFolders, Platform::kNode,
       "sfxtool's -d is a host path: on Linux a backslash is a character of a name, so -d A\\B\\ makes "
       "and fills one folder of that name"},
      {Difference::kDosPathLimits, Platform::kNode,
       "sfxtool extract enters the output folder and opens each file by its name from there: no limit "
       "of the stub's on the folder's name or the output path applies"},
      {Difference::kHostPathLimits, Platform::kNode,
       "sfxtool extract makes the output folder: a name longer than the host allows fails there with "
       "the host's error on standard error (exit status 2), not with the stub's message, and each file "
       "is opened from inside the folder, so no limit on the output path applies"},
      {Difference::kDeviceNames, Platform::kNode,
       "the Node command runs on the POSIX layer the Linux build uses: a member named CON is an "
       "ordinary file"},
      {Difference::kWindowsNames, Platform::kNode,
       "the Node command runs here on Linux, through the POSIX layer; the Windows name rules are the "
       "Windows build's"},
      {Difference::kWideCommandLine, Platform::kNode, "Node hands the command its arguments as UTF-8 bytes"},
      {Difference::kDriveLetters, Platform::kNode,
       "the output folder is a host path; Linux has no drives"},
      {Difference::kSignals, Platform::kNode, "the Linux-only tests start the Linux stub"},
      {Difference::kTerminal, Platform::kNode, "the Linux-only tests start the Linux stub"},
      {Difference::kSmallDisk, Platform::kNode, "the Linux-only tests start the Linux stub"},
      {Difference::kConsoleAsWritten, Platform::kNode,
       "when standard output is not a terminal, sfxtool extract, like the Linux build, leaves out the "
       "progress bar's cells and backspaces and writes its text as UTF-8 with LF line ends"},
  };
  return lacks;
}

}  // namespace

bool Has(Platform platform, Difference difference) { return WhyNot(platform, difference).empty(); }

std::string WhyNot(Platform platform, Difference difference) {
  for (const Lack& lack : Lacks()) {
    if (lack.difference == difference && lack.platform == platform) return lack.reason;
  }
  const bool dosbox = platform == Platform::kDos2 || platform == Platform::kDos386;
  if (dosbox) return WhyNot(Platform::kDos, difference);
  const bool dosboxAlone = difference == Difference::kFileTimes;
  return platform == Platform::kFreeDos && !dosboxAlone ? WhyNot(Platform::kDos, difference) : "";
}

namespace {

// The bar behind "Expanding NAME ": ten empty cells and ten backspaces, the full cells, and as many
// backspaces as there are full cells when the member completed (none when it stopped on an error).
std::string WithoutProgressBar(const std::string& console) {
  const std::string frame = std::string(10, '\xB0') + std::string(10, '\b');
  std::string left;
  size_t at = 0;
  for (size_t found; (found = console.find(frame, at)) != std::string::npos;) {
    left += console.substr(at, found - at);
    at = found + frame.size();
    size_t cells = 0;
    while (at + cells < console.size() && console[at + cells] == '\xDB') ++cells;
    at += cells;
    if (console.compare(at, cells, std::string(cells, '\b')) == 0) at += cells;
  }
  return left + console.substr(at);
}

// The cases' console texts hold no control bytes but those the screen acts on, which stay as
// they are; every other byte of code page 437 becomes its UTF-8 form.
std::string AsUtf8Lines(const std::string& console) {
  std::string lines;
  for (size_t at = 0; at < console.size(); ++at) {
    if (console.compare(at, 2, "\r\n") == 0) continue;  // the CR of a CR LF; the LF follows
    lines += Cp437ToUtf8(console.substr(at, 1));
  }
  return lines;
}

}  // namespace

std::string RedirectedConsole(Platform platform, const std::string& console, const std::string& outputFolder) {
  std::string shown = console;
  if (!Has(platform, Difference::kFolderInMessages) && !outputFolder.empty()) {
    const bool separated = outputFolder.ends_with('\\') || outputFolder.ends_with('/');
    const std::string prefix = separated ? outputFolder : outputFolder + "\\";
    for (size_t at; (at = shown.find(prefix)) != std::string::npos;) shown.erase(at, prefix.size());
  }
  if (Has(platform, Difference::kConsoleAsWritten)) return shown;
  const std::string withoutBar = WithoutProgressBar(shown);
  return Has(platform, Difference::kConsoleInUtf8) ? AsUtf8Lines(withoutBar) : withoutBar;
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
    case Platform::kFreeDos:
      return "FreeDos";
    case Platform::kWindows:
      return "Windows";
    case Platform::kNode:
      return "Node";
  }
  return "";
}

}  // namespace sfx::e2e
