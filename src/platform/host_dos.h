// The DOS services on a Linux host: the real program's layer, the only code that touches the host.
// Paths are mapped as host_paths.h describes, console bytes as host_console.h does. Files are host
// files behind 16-bit handles; memory is a model of 640 KB of conventional memory.
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace sfx {

struct HostCore;

// The room of a host path, the NUL included, as the output prefix and path have it here; the
// command tail takes one byte less, before its carriage return.
inline constexpr uint16_t kHostPathRoom = 4096;
inline constexpr size_t kHostCommandTailRoom = kHostPathRoom - 1;

class HostDos final : public Dos {
 public:
  // commandTail: the arguments joined with single spaces, at most kHostCommandTailRoom bytes (the
  // carriage return is added here).
  // ownPath: the host path of the file the program was started from; it is offered behind the
  // environment block in a form that Open takes back. A tool that runs the same code on an archive
  // passes the archive's path and an empty tail.
  HostDos(const char* commandTail, const char* ownPath);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  const uint8_t* CommandTail() override;
  const uint8_t* EnvironmentBlock() override;
  // kHostPathRoom for the prefix and for the path: the longest path the host takes.
  OutputPathAreas PathAreas() override;
  DosVersion GetVersion() override;
  void CharacterOutput(uint8_t character) override;
  // Left out when standard output is neither a terminal nor a console: in a file or a pipe the cells
  // and backspaces would only garble the line.
  void ProgressBarOutput(uint8_t character) override;
  bool KeyboardInputWithEcho(uint8_t& key) override;
  uint8_t* GetDiskTransferAddress() override;
  void SetDiskTransferAddress(uint8_t* area) override;
  // Finds regular files only, whatever the attributes: the host has no hidden or system files, and a
  // file without write permission is read-only (attribute 01h).
  DosResult FindFirst(const char* path, uint16_t attributes) override;
  // Makes a regular file; attributes are not applied. Refuses with access denied a symbolic link, a
  // directory, a read-only file and a file that is open here for reading. An existing file is left
  // as it is: the new one is written beside it (with its owner and permission bits) and takes its
  // place at Close or CloseOutput kept; only where its directory takes no new file is the file
  // itself emptied and written. Until it is closed, the new file is deleted if a signal ends the
  // program (host_interrupt.h).
  DosResult Create(const char* path, uint16_t attributes) override;
  DosResult Open(const char* path, uint8_t accessMode) override;
  DosResult Close(DosHandle handle) override;
  // Discarded, a file that Create made is deleted, a replacement with it: the file it was to
  // replace stays untouched. The path is the one Create was given.
  DosResult CloseOutput(DosHandle handle, const char* path, bool keep) override;
  // What the system's names cannot hold: nothing beyond the name checks on Linux; on Windows
  // < > : " | ? * anywhere, and a dot or a space at the end.
  const char* BytesNamesCannotHold() override;
  const char* BytesNamesCannotEndIn() override;
  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override;
  DosResult Write(DosHandle handle, const void* buffer, uint16_t count) override;
  DosResult Delete(const char* path) override;
  DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) override;
  // Local time, applied when the file is closed, as DOS does it: a later write does not undo it.
  DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) override;
  DosResult AllocateMemory(uint16_t paragraphs) override;
  uint8_t* SegmentAddress(uint16_t segment) override;
  DosResult ResizeProgramBlock(uint16_t paragraphs) override;
  // Closes the open files and flushes the console before the process ends. On Windows, in a console
  // window made for this program alone (started from Explorer), it first waits for a key, since the
  // window closes with the program.
  void Terminate(uint8_t exitStatus) override;

 private:
  struct State;
  State* state_;
  HostCore* core_;  // the part of state_ that every host keeps alike (host_core.h)
};

}  // namespace sfx
