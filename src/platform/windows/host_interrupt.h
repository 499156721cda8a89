// What Ctrl-C, Ctrl-Break or closing the console window must still undo: the new file of the member
// being expanded is deleted, so that no partial file is left behind (an old file it would replace
// stays as it was), a console taken out of its line mode for a key read is put back, and the console
// output still buffered is written out. The
// process then ends with STATUS_CONTROL_C_EXIT, as Windows ends a console program on Ctrl-C.
// Windows runs the handler on a thread of its own: the registrations below are guarded by a lock
// that the handler takes too.
#pragma once

#include <windows.h>

namespace sfx {

class HostConsole;

// Installs the console event handler. Only the first call acts.
void InstallInterruptHandlers();

// Holds the handler off while it lives, so that a file is never half registered when it runs.
// Not to be nested.
class InterruptBlock {
 public:
  InterruptBlock();
  ~InterruptBlock();
  InterruptBlock(const InterruptBlock&) = delete;
  InterruptBlock& operator=(const InterruptBlock&) = delete;
};

// The file just created for writing, opened with delete access: marked for deletion by its handle,
// so that only that very file goes, whatever its name names by then. Call inside an InterruptBlock.
void KeepPartialOutput(HANDLE file);
void ForgetPartialOutput(HANDLE file);

// The console input mode to put back while a key is read in single-key mode; the line is ended on a
// console output when the program ends there.
void KeepConsoleModeToRestore(HANDLE input, DWORD mode);
void ForgetConsoleModeToRestore();

// The console whose buffered output the handler writes out before the process ends.
void KeepConsoleToFlush(HostConsole* console);
void ForgetConsoleToFlush(HostConsole* console);

// Deletes the file by its handle when the handle closes.
bool MarkForDeletion(HANDLE file);

}  // namespace sfx
