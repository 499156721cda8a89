// The engine's calls beside the tool's main: an archive opened from the module's files as the tool
// reads them, its members tested and expanded with the library's walk, what the walk meets told to the page's
// script through the module (engineProgress, engineChunk).
#include <emscripten.h>

#include <vector>

#include "file_io.h"
#include "open_archive.h"
#include "sfx.h"
#include "test_report.h"

namespace {

EM_JS(void, TellProgress, (double bytesRead, double totalBytes), {
  if (Module["engineProgress"]) Module["engineProgress"](bytesRead, totalBytes);
});

// Hands a piece of a member's expanded bytes over; nonzero when the script refused it.
EM_JS(int, HandOverChunk, (const void* data, size_t size), {
  return Module["engineChunk"](data, size) === false ? 1 : 0;
});

// sfxtool test's findings, handed over as they are made.
EM_JS(void, TellMember, (size_t index, const char* name, int code, const char* failure), {
  Module["engineMember"](index, UTF8ToString(name), code, failure ? UTF8ToString(failure) : "");
});

EM_JS(void, TellDamage, (int type, double offset, double skipped, const char* text), {
  Module["engineDamage"](type, offset, skipped, UTF8ToString(text));
});

EM_JS(void, TellTestText, (const char* out, const char* err), {
  Module["engineTestText"](UTF8ToString(out), UTF8ToString(err));
});

void Progress(void*, uint64_t bytesRead, uint64_t archiveSize) {
  TellProgress(static_cast<double>(bytesRead), static_cast<double>(archiveSize));
}

int Chunk(void*, const void* data, size_t size) { return HandOverChunk(data, size); }

}  // namespace

extern "C" {

// A handle for the file at path, or null with the code in *code. A handle of a file that holds no
// archive comes with its code too: sfx_message tells why.
EMSCRIPTEN_KEEPALIVE sfx_archive* engine_open(const char* path, int* code) {
  sfx_archive* archive = nullptr;
  *code = sfx::OpenArchive(&archive, [&](std::vector<uint8_t>& bytes) {
    try {
      bytes = sfx::ReadWholeFile(path);
    } catch (...) {
      return SFX_E_READ;
    }
    return bytes.size() > sfx::kLargestArchiveFile ? SFX_E_TOO_LARGE : SFX_OK;
  });
  if (archive) {
    sfx_callbacks callbacks = {};
    callbacks.progress = Progress;
    sfx_set_callbacks(archive, &callbacks);
  }
  return archive;
}

// sfxtool test on the file at path (as the command names it), in one walk: its text, each member's
// outcome and the damage met, told through the module as they come, and its exit status; -1 when
// the file cannot be read as an archive, which the tool itself then reports in its own words.
EMSCRIPTEN_KEEPALIVE int engine_test_file(const char* path) {
  try {
    const sfx::ArchiveFile file = sfx::ReadArchiveFile(path);
    const sfx::TestReport report = sfx::TestArchive(file, [](uint64_t read, uint64_t size) {
      TellProgress(static_cast<double>(read), static_cast<double>(size));
    });
    for (size_t i = 0; i < report.check.members.size(); ++i) {
      const sfx::MemberOutcome& member = report.check.members[i];
      TellMember(i, member.name.c_str(), member.code, member.failure ? member.failure->c_str() : nullptr);
    }
    for (size_t i = 0; i < sfx_damage_count(file.handle()); ++i) {
      sfx_damage damage;
      sfx_damage_get(file.handle(), i, &damage);
      TellDamage(damage.type, static_cast<double>(damage.offset), static_cast<double>(damage.skipped),
                 damage.text);
    }
    TellTestText(report.out.c_str(), report.err.c_str());
    return report.status;
  } catch (...) {
    return -1;
  }
}

// Member index's expanded bytes, handed over piece by piece.
EMSCRIPTEN_KEEPALIVE int engine_extract(sfx_archive* archive, size_t index) {
  return sfx_member_extract(archive, index, Chunk, nullptr);
}

// The fields of sfx_member_info the script reads, one call each: a struct's layout
// stays the C++ side's business.
EMSCRIPTEN_KEEPALIVE const char* engine_member_name(sfx_archive* archive, size_t index) {
  struct sfx_member_info info;
  return sfx_member_info(archive, index, &info) == SFX_OK ? info.name_utf8 : nullptr;
}

EMSCRIPTEN_KEEPALIVE int engine_member_dos_date(sfx_archive* archive, size_t index) {
  struct sfx_member_info info;
  return sfx_member_info(archive, index, &info) == SFX_OK ? info.dos_date : 0;
}

EMSCRIPTEN_KEEPALIVE int engine_member_dos_time(sfx_archive* archive, size_t index) {
  struct sfx_member_info info;
  return sfx_member_info(archive, index, &info) == SFX_OK ? info.dos_time : 0;
}

}  // extern "C"
