#include <cstdio>

#include "archive_file.h"
#include "commands.h"
#include "file_io.h"
#include "member_names.h"
#include "options.h"
#include "output_check.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "stub_file.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool attach [OPTION]... ARCHIVE OUT\n"
    "Writes the self-extracting file OUT: the stub followed by the archive ARCHIVE, which OUT\n"
    "must not be.\n"
    "\n"
    "      --for PLATFORM      start OUT with the stub for linux, dos or windows (default:\n"
    "                          the platform sfxtool runs on)\n"
    "      --stub PATH         start OUT with the stub file PATH instead\n"
    "      --self-name NAME    the DOS name OUT is shipped under (default: OUT's own name,\n"
    "                          made into an 8.3 name as create does, with a notice)\n"
    "      --strict-names      refuse an OUT whose own name is no 8.3 name\n"
    "  -f, --force             replace OUT even when it exists and is neither an archive nor\n"
    "                          a self-extracting file (one of those is replaced without -f)\n"
    "  -q, --quiet             no notices\n"
    "  -h, --help              show this help\n";

const OptionDefinition kOptions[] = {
    {"stub", 0, true},          {"for", 0, true},    {"self-name", 0, true},
    {"strict-names", 0, false}, {"force", 'f', false}, {"quiet", 'q', false},
    {"help", 'h', false}};

// An archive in which the stub's walk would meet damage is refused rather than shipped.
void CheckArchive(const std::string& path, std::span<const uint8_t> archive) {
  try {
    if (LocateArchive(archive).kind != ArchiveKind::kPlain) {
      throw ToolError(path, "already a self-extracting file; attach takes a plain archive");
    }
  } catch (const PackError& error) {
    throw ToolError(path, error.what());
  }
  std::vector<std::string> damage = DamageReports(OpenArchiveFile(path, archive));
  if (!damage.empty()) throw ToolError(path, "damaged archive: " + damage.front(), kExitDamaged);
}

}  // namespace

int RunAttach(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "attach");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 2) {
    throw ToolError("", "attach needs ARCHIVE and OUT (see sfxtool attach --help)");
  }
  const std::string& archivePath = parsed.operands[0];
  const std::string& outPath = parsed.operands[1];
  std::vector<uint8_t> stub = LoadStub(ChooseStubPath(parsed, "attach"));
  std::string selfName = ChooseSelfName(outPath, parsed.Single("self-name"),
                                        parsed.Has("strict-names"), !parsed.Has("quiet"));
  std::vector<uint8_t> archive = ReadWholeFile(archivePath);
  CheckArchive(archivePath, archive);
  CheckOutput(outPath, {archivePath}, parsed.Has("force"));
  WriteFileAtomically(outPath, MakeSelfExtracting(stub, selfName, archive), 0755);
  return kExitSuccess;
}

}  // namespace sfx
