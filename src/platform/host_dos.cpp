/*
 * Implements the Dos interface with fixed answers: only console output and termination reach the
 * host. File calls fail with DOS error codes, no key ever arrives and no memory can be allocated,
 * so a caller takes its error paths.
 */
#include "platform/host_dos.h"

#include <unistd.h>

namespace sfx {

// Empty, but it must be complete here for the constructor's new and the destructor's delete.
struct HostDos::State {};

HostDos::HostDos(const char*, const char*) : state_(new State) {}
HostDos::~HostDos() { delete state_; }

const uint8_t* HostDos::CommandTail() { return reinterpret_cast<const uint8_t*>("\r"); }
// An empty environment, then the word 1, then the literal's own NUL as an empty program path.
const uint8_t* HostDos::EnvironmentBlock() { return reinterpret_cast<const uint8_t*>("\0\0\1\0"); }
DosVersion HostDos::GetVersion() { return {5, 0}; }
// The byte goes out unbuffered and unconverted, and a failed write is ignored.
void HostDos::CharacterOutput(uint8_t character) { (void)!write(1, &character, 1); }
bool HostDos::KeyboardInputWithEcho(uint8_t&) { return false; }
uint8_t* HostDos::GetDiskTransferAddress() { return nullptr; }
void HostDos::SetDiskTransferAddress(uint8_t*) {}
DosResult HostDos::FindFirst(const char*, uint16_t) { return {kDosNoMoreFiles, 0}; }
DosResult HostDos::Create(const char*, uint16_t) { return {kDosAccessDenied, 0}; }
DosResult HostDos::Open(const char*, uint8_t) { return {kDosFileNotFound, 0}; }
DosResult HostDos::Close(DosHandle) { return {kDosInvalidHandle, 0}; }
DosResult HostDos::Read(DosHandle, void*, uint16_t) { return {kDosInvalidHandle, 0}; }
DosResult HostDos::Write(DosHandle, const void*, uint16_t) { return {kDosInvalidHandle, 0}; }
DosResult HostDos::Delete(const char*) { return {kDosFileNotFound, 0}; }
DosResult HostDos::MoveFilePointer(DosHandle, SeekOrigin, int32_t) { return {kDosInvalidHandle, 0}; }
DosResult HostDos::SetFileDateTime(DosHandle, uint16_t, uint16_t) { return {kDosInvalidHandle, 0}; }
DosResult HostDos::AllocateMemory(uint16_t) { return {kDosInsufficientMemory, 0}; }
uint8_t* HostDos::SegmentAddress(uint16_t) { return nullptr; }
DosResult HostDos::ResizeProgramBlock(uint16_t) { return {}; }
// _exit runs no destructors or atexit handlers; output is unbuffered, so none is lost.
void HostDos::Terminate(uint8_t exitStatus) { _exit(exitStatus); }

}  // namespace sfx
