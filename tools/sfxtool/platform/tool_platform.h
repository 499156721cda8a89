// What sfxtool asks of the system beyond standard C++, with one side per system (platform/posix,
// platform/windows, and platform/web: the POSIX side with a process of its own) chosen by the
// build. Paths are UTF-8 throughout the tool. The whole-file read and
// the atomic write (file_io.h) belong to this module too.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace sfx {

// The command's arguments after the program's name, as UTF-8.
std::vector<std::string> CommandArguments(int argc, char** argv);

// A UTF-8 path as the C++ library's path, and back. On Windows the library would read a narrow
// string in the ANSI code page, which lacks most characters.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// The path of the running executable; empty when the system does not tell.
std::string OwnExecutablePath();

bool PathExists(const std::string& path);

// The words for an error the C++ library reports, as the tool says them on this system.
std::string ErrorText(const std::error_code& error);

// What makes a file the same file under any of its paths: device and inode, or on Windows the
// volume's serial number and the file's index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path names; nullopt when there is none to be learnt.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// What a path names, seen without following a link: a link, a device or a pipe is another kind.
enum class EntryType { kRegular, kDirectory, kOther };

struct DirectoryEntry {
  std::string name;
  EntryType type;
};

// The entries of a directory, without "." and "..", in the system's order. Throws ToolError naming
// it, in the system's words.
std::vector<DirectoryEntry> ListDirectory(const std::string& path);

struct PathKind {
  EntryType type;
  uint64_t volume;  // the device, or on Windows the volume's serial number
};

// What path names, itself and not what a link points to. Throws ToolError naming it.
PathKind LookAt(const std::string& path);

// The characters that end a directory part of a path: "/", and on Windows also "\\" and ":".
const char* PathSeparators();

// Makes path the current directory. Throws ToolError naming it, in the system's words.
void ChangeDirectory(const std::string& path);

// Whether standard output is a terminal (a console).
bool StandardOutputIsTerminal();

// Whether standard error is a terminal; if so, it is made ready for the progress line's carriage
// return and erase-to-end-of-line sequence.
bool PrepareStandardErrorForProgress();

// Whether threads beside the main one run here at all: a WebAssembly module without workers has
// none, and the tool's pools then run their tasks on the thread that hands them over.
bool WorkerThreadsRun();

// A thread for work that leaves the signals which end the program to the main thread, whose cleanup
// of a temporary output (file_io.h) then never runs while that temporary is half kept.
std::thread StartWorkerThread(std::function<void()> body);

}  // namespace sfx
