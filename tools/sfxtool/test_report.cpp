#include "test_report.h"

#include "tool_error.h"

namespace sfx {

TestReport TestArchive(const ArchiveFile& file, const CheckProgress& progress) {
  TestReport report{CheckArchive(file, progress), DamageReports(file), "", "", kExitSuccess};
  for (const MemberOutcome& member : report.check.members) {
    report.out += member.failure ? "FAILED  " + member.name + ": " + *member.failure + "\n"
                                 : "ok      " + member.name + "\n";
  }
  for (const std::string& damage : report.damage) {
    report.err += "sfxtool: " + file.path + ": " + damage + "\n";
  }
  if (!report.check.AllGood() || !report.damage.empty()) report.status = kExitDamaged;
  return report;
}

}  // namespace sfx
