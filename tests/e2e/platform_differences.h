// The builds the end-to-end cases run against, and everything that makes a case run or be checked
// differently on one of them. The reasons are in platform_differences.cpp, the one list of them.
#pragma once

#include <string>

namespace sfx::e2e {

// kDos is the DOS stub under DOSBox; kDos2 the same where DOS reports version 2.11, kDos386 the same
// on a 386: each lacks all that kDos lacks, kDos2 more. kFreeDos is the DOS stub on FreeDOS under
// QEMU, which lacks what kDos lacks but what DOSBox alone lacks. kNode is not a stub: it is the
// WebAssembly build's Node command, sfxtool-wasm extract, given the stub's command line as options.
enum class Platform { kLinux, kDos, kDos2, kDos386, kFreeDos, kWindows, kNode };

enum class Difference {
  kFileTimes,           // the times a run gives the files are checked
  kNameCase,            // a name created keeps its case (else trees are compared without case)
  kDeviceNames,         // names such as CON and LPT1 name devices, and members of those names are refused
  kReplaceBeside,       // a file being replaced stays as it was until its member is complete
  kHostPaths,           // the command line can name a folder by its host path (/srv/out)
  kSymbolicLinks,       // a case can place symbolic links in its folder
  kUnicodeNames,        // code page 437 letters of a stored name become Unicode in the host's name
  kLongNameCharacters,  // names may hold characters an 8.3 name may not (; ] and the like)
  kWindowsNames,        // names hold no < > : " | ? * and end in no dot or space; CONIN$ is a device
  kWideCommandLine,     // the command line is read as Unicode, and a folder code page 437 cannot write is refused
  kDriveLetters,        // a drive letter names a drive of the host (wine's Z: is the host's root)
  kSignals,             // a run can be interrupted by a signal (tests/e2e/linux_only_test.cpp)
  kTerminal,            // a run can be given a terminal (tests/e2e/linux_only_test.cpp)
  kSmallDisk,           // a run can be given a disk that fills up (tests/e2e/linux_only_test.cpp)
  kDosPathLimits,       // the output folder's name and each output path are held to 80 bytes
  kHostPathLimits,      // the output folder's name and each output path may be 4095 bytes long
  kHostOptions,         // --help and --version are options
  kConsoleAsWritten,    // redirected output holds the console bytes as written: the bar, code page 437, CR LF
  kConsoleInUtf8,       // redirected output is UTF-8 text with LF line ends
  kStubCommandLine,     // the program run is the stub, reading its own command line (its switches, /?)
  kFolderInMessages,    // messages name a file by the output folder as given and its name (out\A.TXT)
  kNoFolderMade,        // a missing output folder is not made: each member fails to open in it
  kDosFormFolders,      // an output folder in DOS form, with backslashes between its names, is read so
};

// Whether the platform has what the difference names, and the reason when it does not.
bool Has(Platform platform, Difference difference);
std::string WhyNot(Platform platform, Difference difference);

std::string PlatformName(Platform platform);

// The standard output a case's console text becomes on the platform, where the runners capture it
// (redirected): the console bytes as written, or without the progress bar, and as UTF-8 with LF
// line ends where kConsoleInUtf8 holds; without `outputFolder` in front of the names where
// kFolderInMessages does not hold.
std::string RedirectedConsole(Platform platform, const std::string& console, const std::string& outputFolder);

}  // namespace sfx::e2e
