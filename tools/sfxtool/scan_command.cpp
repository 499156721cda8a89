#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "archive_json.h"
#include "commands.h"
#include "json_text.h"
#include "options.h"
#include "platform/tool_platform.h"
#include "progress_line.h"
#include "scan_probe.h"
#include "scan_walk.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool scan [OPTION]... PATH...\n"
    "Looks at every regular file named and every one in the named folders, and prints a line for\n"
    "each file that holds an archive: the file, how the archive was found, where it begins, its\n"
    "members and its damage. Links are never followed. Lines come in the order of a sorted walk.\n"
    "A summary goes to standard error. Exit status 0 when every archive found is sound, 1 when\n"
    "one is damaged, 2 when a file or folder cannot be read (the scan goes on) or on bad usage.\n"
    "\n"
    "  -r, --recursive         also the files in the folders below the named folders\n"
    "      --cross-devices     also folders on another device (file system) than the named one\n"
    "      --test              expand every member in memory and check its CRC-16\n"
    "      --json              one JSON object per line: the object list --json prints, with\n"
    "                          \"path\", and with --test each member's \"test\"\n"
    "  -j, --jobs N            look at N files at a time (default: one per processor)\n"
    "  -q, --quiet             no progress display\n"
    "  -h, --help              show this help\n";

const OptionDefinition kOptions[] = {{"recursive", 'r', false}, {"cross-devices", 0, false},
                                     {"test", 0, false},      {"json", 0, false},
                                     {"jobs", 'j', true},     {"quiet", 'q', false},
                                     {"help", 'h', false}};

// What scan tells of one file, or of one path the walk could not read.
struct FileReport {
  std::string out;  // the file's line, when it holds an archive
  std::string err;  // messages
  int status = kExitSuccess;
  bool lookedAt = false;
  bool archive = false;
  bool damaged = false;
};

struct ScanSettings {
  bool test = false;
  bool json = false;
};

std::vector<std::string> MemberTests(const ArchiveCheck& check) {
  std::vector<std::string> tests;
  for (const MemberOutcome& member : check.members) {
    tests.push_back(member.failure ? "FAILED: " + *member.failure : "ok");
  }
  return tests;
}

std::string TextLine(const ProbedArchive& probed, const std::vector<std::string>& damage) {
  const sfx_archive* archive = probed.file.handle();
  size_t count = sfx_member_count(archive);
  std::string line = probed.file.path + ": " + sfx_kind_name(sfx_kind(archive)) + " at " +
                     std::to_string(sfx_archive_offset(archive)) + ", " + std::to_string(count) +
                     (count == 1 ? " member" : " members");
  for (size_t i = 0; i < damage.size(); ++i) line += (i == 0 ? ", damaged (" : "; ") + damage[i];
  if (!damage.empty()) line += ")";
  if (probed.check) {
    const char* separator = ", tested: ";
    for (const MemberOutcome& member : probed.check->members) {
      line += separator + member.name + (member.failure ? " FAILED (" + *member.failure + ")" : " ok");
      separator = ", ";
    }
  }
  return line + "\n";
}

FileReport ScanFile(const std::string& path, const ScanSettings& settings) {
  FileReport report;
  report.lookedAt = true;
  std::optional<ProbedArchive> probed;
  try {
    probed = ProbeFile(path, settings.test);
  } catch (const ToolError& error) {
    report.err = "sfxtool: " + path + ": " + error.what() + "\n";
    report.status = error.Status();
    report.archive = report.damaged = error.Status() == kExitDamaged;
    return report;
  }
  if (!probed) return report;
  report.archive = true;
  const std::vector<std::string> damage = DamageReports(probed->file);
  report.damaged = !damage.empty() || (probed->check && !probed->check->AllGood());
  if (report.damaged) report.status = kExitDamaged;
  if (settings.json) {
    ArchiveJsonOptions options;
    options.oneLine = true;
    std::vector<std::string> tests;
    if (probed->check) {
      tests = MemberTests(*probed->check);
      options.memberTests = &tests;
    }
    options.extraFields.push_back("\"path\": " + JsonString(path));
    report.out = ArchiveJson(probed->file, options) + "\n";
  } else {
    report.out = TextLine(*probed, damage);
  }
  return report;
}

unsigned JobCount(const ParsedArgs& parsed) {
  const std::string* given = parsed.Single("jobs");
  if (!given) return std::max(1u, std::thread::hardware_concurrency());
  size_t end = 0;
  unsigned long jobs = 0;
  try {
    jobs = std::stoul(*given, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end != given->size() || jobs < 1 || jobs > 1024) {
    throw ToolError("", "--jobs needs a number from 1 to 1024, not " + *given);
  }
  return static_cast<unsigned>(jobs);
}

// The walk feeds a queue of paths; the workers look at them in any order; the reports are printed
// in the walk's order as soon as each one and all before it are done.
class Scan {
 public:
  Scan(const ScanSettings& settings, unsigned jobs) : settings_(settings), jobs_(jobs) {}

  int Run(std::span<const std::string> paths, const WalkOptions& walkOptions, bool quiet) {
    auto walk = [&] {
      WalkFiles(
          paths, walkOptions, [&](const std::string& path) { Add(path, std::nullopt); },
          [&](const ToolError& error) {
            FileReport report;
            report.err = "sfxtool: " + error.Subject() + ": " + error.what() + "\n";
            report.status = kExitUsage;
            Add(error.Subject(), std::move(report));
          });
      std::lock_guard lock(mutex_);
      walked_ = true;
      work_.notify_all();
      done_.notify_all();
    };
    // Where the system runs no thread beside the main one, the same steps one after the other.
    if (!WorkerThreadsRun()) {
      walk();
      Work();
      return Print(quiet);
    }
    std::vector<std::thread> threads;
    threads.push_back(StartWorkerThread(walk));
    for (unsigned i = 0; i < jobs_; ++i) threads.push_back(StartWorkerThread([this] { Work(); }));
    int status = Print(quiet);
    for (std::thread& thread : threads) thread.join();
    return status;
  }

 private:
  struct Slot {
    std::string path;
    std::optional<FileReport> report;
  };

  void Add(const std::string& path, std::optional<FileReport> report) {
    std::lock_guard lock(mutex_);
    slots_.push_back({path, std::move(report)});
    if (!slots_.back().report) work_.notify_one();
    done_.notify_all();
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // The printer may have taken slots the walk filled in itself before any worker came by.
      claimed_ = std::max(claimed_, first_);
      while (claimed_ - first_ < slots_.size() && slots_[claimed_ - first_].report) ++claimed_;
      if (claimed_ - first_ == slots_.size()) {
        if (walked_) return;
        work_.wait(lock);
        continue;
      }
      Slot& slot = slots_[claimed_++ - first_];
      std::string path = slot.path;
      lock.unlock();
      FileReport report = ScanFile(path, settings_);
      lock.lock();
      slot.report = std::move(report);
      done_.notify_all();
    }
  }

  int Print(bool quiet) {
    ProgressLine progress(!quiet);
    auto shown = std::chrono::steady_clock::now();
    int status = kExitSuccess;
    uint64_t lookedAt = 0, archives = 0, damaged = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      done_.wait(lock, [&] { return (!slots_.empty() && slots_.front().report) || (walked_ && slots_.empty()); });
      if (slots_.empty()) break;
      FileReport report = std::move(*slots_.front().report);
      slots_.pop_front();
      ++first_;
      lock.unlock();
      lookedAt += report.lookedAt;
      archives += report.archive;
      damaged += report.damaged;
      status = std::max(status, report.status);
      if (!report.out.empty() || !report.err.empty()) {
        progress.Clear();
        std::fputs(report.out.c_str(), stdout);
        std::fflush(stdout);
        std::fputs(report.err.c_str(), stderr);
      }
      auto now = std::chrono::steady_clock::now();
      if (progress.Shown() && now - shown >= std::chrono::milliseconds(100)) {
        shown = now;
        progress.Show("sfxtool: scanning: " + std::to_string(lookedAt) + " files looked at, " +
                      std::to_string(archives) + " archives found");
      }
      lock.lock();
    }
    lock.unlock();
    progress.Clear();
    std::fprintf(stderr, "sfxtool: %llu %s looked at, %llu %s found, %llu damaged\n",
                 static_cast<unsigned long long>(lookedAt), lookedAt == 1 ? "file" : "files",
                 static_cast<unsigned long long>(archives), archives == 1 ? "archive" : "archives",
                 static_cast<unsigned long long>(damaged));
    return status;
  }

  const ScanSettings& settings_;
  unsigned jobs_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Slot> slots_;
  size_t first_ = 0;    // the walk's number of the first slot
  size_t claimed_ = 0;  // the walk's number of the next slot to look at
  bool walked_ = false;
};

}  // namespace

int RunScan(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "scan");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.empty()) throw ToolError("", "scan needs a PATH (see sfxtool scan --help)");
  ScanSettings settings{parsed.Has("test"), parsed.Has("json")};
  WalkOptions walk{parsed.Has("recursive"), parsed.Has("cross-devices")};
  Scan scan(settings, JobCount(parsed));
  return scan.Run(parsed.operands, walk, parsed.Has("quiet"));
}

}  // namespace sfx
