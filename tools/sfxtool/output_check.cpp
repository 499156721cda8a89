#include "output_check.h"

#include "file_io.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "platform/tool_platform.h"
#include "tool_error.h"

namespace sfx {

void CheckOutput(const std::string& outPath, const std::vector<std::string>& inputs, bool force) {
  std::optional<FileIdentity> output = IdentityOf(outPath);
  if (!output) return;
  for (const std::string& input : inputs) {
    if (IdentityOf(input) == output) {
      throw ToolError(input, "is both the output and an input; give another OUT");
    }
  }
  if (force) return;
  try {
    LocateArchive(ReadWholeFile(outPath));
  } catch (const DamageError&) {
    // A self-extracting file, if a damaged one: the output of an earlier run.
  } catch (const PackError&) {
    throw ToolError(outPath, "exists and is not an archive; give -f to replace it");
  }
}

}  // namespace sfx
