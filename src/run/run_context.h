// The state that the parts of one run share, one instance per run, passed by reference: the options
// from the command line, the exit status, the memory blocks, the current member header, the handles
// on the own file, the record stream and the run-length decoder's run-wide variables.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "run/ext_record_header.h"
#include "run/member_header.h"
#include "run/run_state.h"
#include "run/stub_fields.h"

namespace sfx {

struct RunContext {
  RunContext(Dos& dosServices, const StubFields& stubFields) : dos(dosServices), fields(stubFields) {}

  Dos& dos;
  StubFields fields;  // ArchiveOffset and SelfName from the stub's image

  // Start-up
  const uint8_t* environment = nullptr;
  uint8_t overwriteFlag = 0;
  OutputPathAreas pathAreas;  // the DOS layer's
  uint8_t exitStatus = 0;

  // Memory blocks
  uint8_t* workArea = nullptr;
  uint8_t* inputBuffer = nullptr;
  uint16_t inputBufferSize = 0;
  uint8_t* outputBuffer = nullptr;
  uint16_t outputBufferSize = 0;

  // Archive reading
  MemberHeader header = {};
  uint32_t markerEnd = 0;
  DosHandle walkHandle = kNoHandle;
  DosHandle recordHandle = kNoHandle;
  uint8_t quietFlag = 0;
  uint16_t commentIndex = 0;
  ExtRecordHeader record = {};
  bool recordPending = false;
  uint32_t recordRemaining = 0;

  // Member extraction
  DosHandle outputHandle = kNoHandle;
  RunState runState;
};

}  // namespace sfx
