// One file as scan sees it: whether it holds an archive, and what the archive holds. The only part
// of scan that knows the reader, so that scan moves to another reader here.
#pragma once

#include <optional>
#include <string>

#include "archive_file.h"
#include "member_check.h"

namespace sfx {

struct ProbedArchive {
  ArchiveFile file;
  std::optional<ArchiveCheck> check;  // when the members were tested
};

// nullopt when the file holds no archive. Only what the decision needs is read: a file that begins
// with 1Ah is judged by its first header and the one behind that member's data, any other file is
// searched to its end for the stub's tag, and then for a member header. A file larger than 4 GiB,
// beyond DOS files, holds none, and so does a stub with nothing behind it, and a file that holds the
// stub's tag without a stub's fields behind it (the stub's object files, a program that searches for
// the tag). Throws ToolError naming the file: status 2 when it cannot be read,
// 1 for a self-extracting file whose ArchiveOffset points nowhere.
std::optional<ProbedArchive> ProbeFile(const std::string& path, bool test);

}  // namespace sfx
