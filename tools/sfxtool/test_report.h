// What sfxtool test finds in an archive and says of it, apart from where it is said: the command
// prints it, and the web page's engine hands it to the page from the same walk.
#pragma once

#include <string>
#include <vector>

#include "archive_file.h"
#include "member_check.h"

namespace sfx {

struct TestReport {
  ArchiveCheck check;
  std::vector<std::string> damage;  // the damage met on the way, as DamageReports gives it
  std::string out;                  // the command's standard output
  std::string err;                  // and its standard error
  int status;                       // its exit status
};

// Every member of file expanded in memory and its CRC checked, in one walk; progress as for
// CheckArchive.
TestReport TestArchive(const ArchiveFile& file, const CheckProgress& progress);

}  // namespace sfx
