/*
 * Prepares a folder for each case on one shared temporary drive, hands the prepared runs to the
 * runner in a single call, then compares and records what is on the disk. Source files for sfxtool
 * live in a second temporary directory, so they never appear in a case's tree or among the strays.
 * Results keep the order of the cases, while runs hold only the cases that could be prepared, and
 * a list of indexes joins the two. The steps cannot be reordered: the program's bytes are saved
 * before the run and the folders are read after it.
 */
#include "e2e/case_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>

#include "support/process.h"

namespace sfx::e2e {

namespace {

namespace fs = std::filesystem;

// Folder names that are 8.3 names, so that every platform can reach them.
std::string FolderName(size_t index) {
  // Index 0 gives C001. The width is a minimum, so index 999 gives C1000, still within eight
  // characters.
  std::ostringstream name;
  name << 'C' << std::setw(3) << std::setfill('0') << index + 1;
  return name.str();
}

void SetSourceTime(const std::string& path) {
  // The first entry is the access time and the second the modification time, which is the one Read
  // reports.
  struct timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void Place(const std::string& folder, const Tree& tree) {
  for (const auto& [path, entry] : tree) {  // a folder sorts before what it holds
    const std::string host = folder + "/" + path;
    // Parents are made here, so a tree may list a file without listing its folder.
    fs::create_directories(fs::path(host).parent_path());
    switch (entry.kind) {
      case Entry::Kind::kFile:
        test::WriteFile(host, entry.bytes);
        // The time is set after the write, which would otherwise replace it with the current time.
        SetSourceTime(host);
        break;
      case Entry::Kind::kFolder:
        fs::create_directories(host);
        break;
      case Entry::Kind::kLink:
        // For a link, the entry's bytes are the target as written: a relative one counts from the
        // link's own folder, and it need not exist.
        fs::create_symlink(entry.bytes, host);
        break;
    }
  }
}

// The bare stub's ArchiveOffset is its own size already; SelfName is the name the program is shipped
// under, which DOS 2, with no path of the program's own, finds it by.
bool SetSelfName(std::string& image, const std::string& selfName) {
  // The length is given because the tag holds a NUL, at which a plain C string would end.
  static const std::string kTag("sfxstub-fields\0\x01", 16);
  constexpr size_t kSelfNameSize = 13;
  const size_t tag = image.find(kTag);
  // The name may have 12 characters at most, so that the 13-byte field keeps a NUL at its end.
  if (tag == std::string::npos || selfName.size() >= kSelfNameSize) return false;
  std::string field = selfName;
  field.resize(kSelfNameSize, '\0');
  // The four bytes after the tag are stepped over, and 13 bytes replace 13, so the image keeps its
  // size and the offset of the archive stays right.
  image.replace(tag + kTag.size() + 4, kSelfNameSize, field);
  return true;
}

// Makes the self-extracting file; returns why it could not be made, or "".
std::string MakeProgram(const Runner& runner, const E2eCase& c, const std::string& sources,
                        const std::string& program) {
  if (c.archive) {
    std::string image = test::ReadFile(runner.stub());
    if (!SetSelfName(image, c.program)) return runner.stub() + " carries no field tag";
    image.append(c.archive->begin(), c.archive->end());
    test::WriteFile(program, image);
  } else {
    fs::create_directories(sources);
    std::vector<std::string> argv = {SFXTOOL_PATH, "create", "--stub", runner.stub()};
    argv.insert(argv.end(), c.toolOptions.begin(), c.toolOptions.end());
    argv.push_back(program);
    for (const auto& [name, bytes] : c.members) {
      test::WriteFile(sources + "/" + name, bytes);
      // Stamped before sfxtool reads the file, so that the member carries this time and the
      // expanded file can be checked against it.
      SetSourceTime(sources + "/" + name);
      argv.push_back(sources + "/" + name);
    }
    test::ProcessResult made = test::RunProcess(argv, sources);
    if (made.exitCode != 0) return "sfxtool create failed: " + made.err;
  }
  chmod(program.c_str(), 0755);
  return "";
}

void Read(const std::string& folder, const std::string& program, CaseResult& result) {
  // The iterator does not enter linked folders, so nothing behind a link is listed as part of the
  // tree.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().lexically_relative(folder).generic_string();
    if (path == program) continue;
    // This looks at the link itself. Testing for a link first keeps a link to a folder from being
    // recorded as a folder.
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      result.tree[path] = Link(fs::read_symlink(it->path()).string());
    } else if (fs::is_directory(status)) {
      result.tree[path] = Folder();
    } else {
      result.tree[path] = File(test::ReadFile(it->path().string()));
      struct stat info;
      if (stat(it->path().c_str(), &info) == 0) result.times[path] = info.st_mtime;
    }
  }
}

// Each search starts again from the beginning, so the value must not contain the placeholder or
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  for (size_t at; (at = text.find(placeholder)) != std::string::npos;) text.replace(at, placeholder.size(), value);
}

std::vector<std::string> Arguments(const Runner& runner, const std::string& root, const E2eCase& c,
                                   const std::string& folder) {
  // A copy is filled in, as the case itself is const and keeps its placeholders.
  std::vector<std::string> arguments = c.arguments;
  for (std::string& argument : arguments) {
    ReplaceAll(argument, kFolderOnItsDrive, runner.PathAsSeen(root, folder));
    ReplaceAll(argument, kFolder, folder);
  }
  return arguments;
}

}  // namespace

std::vector<CaseResult> RunCases(Runner& runner, const std::vector<const E2eCase*>& cases) {
  test::TempDir drive, sources;
  std::vector<CaseResult> results(cases.size());
  std::vector<std::string> programs(cases.size());
  std::vector<Invocation> runs;
  std::vector<size_t> ran;  // the case of each run
  for (size_t i = 0; i < cases.size(); ++i) {
    const E2eCase& c = *cases[i];
    const std::string folder = drive / FolderName(i);
    fs::create_directories(folder);
    Place(folder, c.before);
    // Made after the starting files are placed, so the program is what remains if one of them has
    // its name.
    results[i].failure = MakeProgram(runner, c, sources / FolderName(i), folder + "/" + c.program);
    // A case that failed here keeps its reason and is not run, but its folder is already on the
    // drive.
    if (!results[i].failure.empty()) continue;
    programs[i] = test::ReadFile(folder + "/" + c.program);
    runs.push_back({folder, c.program, Arguments(runner, drive.path(), c, folder), c.keys});
    ran.push_back(i);
  }
  std::vector<Outcome> outcomes = runner.Run(drive.path(), runs);
  // Outcomes are matched to runs by position. If the second of three cases failed to prepare, ran
  // holds 0 and 2, and outcomes[1] goes to results[2].
  for (size_t r = 0; r < ran.size(); ++r) {
    CaseResult& result = results[ran[r]];
    const E2eCase& c = *cases[ran[r]];
    result.outcome = outcomes[r];
    Read(runs[r].folder, c.program, result);
    // Compared with the bytes saved before the run, which shows whether the program altered its
    // own file.
    result.programUnchanged = test::ReadFile(runs[r].folder + "/" + c.program) == programs[ran[r]];
    for (const std::string& path : c.absent) {
      if (test::FileExists(runner.HostPath(drive.path(), path))) result.present.push_back(path);
    }
  }
  // A run that writes outside its own folder cannot be told from the others: every case shows it.
  std::set<std::string> folders;
  // Folders of cases that were not run are included, or they would be reported as strays.
  for (size_t i = 0; i < cases.size(); ++i) folders.insert(FolderName(i));
  std::vector<std::string> strays;
  for (const fs::directory_entry& entry : fs::directory_iterator(drive.path())) {
    const std::string name = entry.path().filename().string();
    if (!folders.contains(name)) strays.push_back(name);
  }
  for (CaseResult& result : results) result.strays = strays;
  return results;
}

}  // namespace sfx::e2e
